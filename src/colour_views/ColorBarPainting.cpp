// The rows of the colour-bar list: the full-size and the compact row, the correction picture
// and hint, and the placeholder of rows without a patch.
#include <QDebug>
#include <QPainterPath>
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/StripReference.h"
#include "platform/Fonts.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

using Values = ColorBarPatchDefinition::PatchValueTypes;
using Kinds = ColorBarPatchDefinition::RGBTypes;

QFont arial(double size, bool bold = false) {
  QFont font = Fonts::font(QStringLiteral("Arial"), size);
  font.setBold(bold);
  return font;
}

// A colour difference, weighted difference or tolerance at or below this is no value.
bool missing(double value) { return value <= T7NCM::kUncomputable; }

QString rounded(double value, double factor, const QString& pattern) {
  // Tested before rounding, so the marker for an uncomputable value is not formatted as if it were
  // a number.
  if (missing(value)) return QStringLiteral("N/A");
  return NumberFormat::format(T7NCM::roundTo(value, factor), pattern);
}
QString tenths(double value) { return rounded(value, 10, QStringLiteral("##0.0")); }
QString hundredths(double value) { return rounded(value, 100, QStringLiteral("##0.00")); }

// The colours of one row, worked out once per paint.
struct RowColours {
  QColor reference;
  // For what is drawn over the reference swatch: the selection ring and the "SCCA" mark.
  QColor referenceContrast;
  QColor sample;
  // For what is drawn over the sample's colour: the text lines, the large figures and the edge of
  // the strip row's tab.
  QColor sampleContrast;
};

RowColours rowColours(const ColorBarPatchDefinition& patch) {
  const QColor reference = patch.toRGB(Values::Reference, Kinds::Display);
  RowColours colours{reference, TextContrast::onPatch(reference), {}, {}};
  if (patch.SampleValue()) {
    colours.sample = patch.toRGB(Values::Sample, Kinds::Display);
    colours.sampleContrast = TextContrast::onPatch(colours.sample);
  } else {
    // An unmeasured patch has no sample colour to fill the row with, so the row stays in the
    // theme's white and its text in the theme's black.
    colours.sample = T7NGUI::themeColor(T7NGUI::SmartWhite());
    colours.sampleContrast = T7NGUI::themeColor(T7NGUI::SmartBlack());
  }
  return colours;
}

bool graded(T7NCM::DEResults result) { return result != T7NCM::DEResults::None; }

}  // namespace

// The branches go from the special kinds to the general one, and their order matters: gray is
// settled before any tint test, and a black tint before the tests for other tints. A simulated
// tint that is neither gray nor black leaves all texts empty. Value and density stay empty
// wherever a branch does not set them, and drawFigures then skips them.
ColorBar::ResultTexts ColorBar::resultTexts(const ColorBarPatchDefinition& patch) {
  const QString method = T7NCM::DeltaETypeToString(patch.getDEMethod());
  const double deltaE = patch.computedDE;
  const bool hasDeltaE = !missing(deltaE);
  ResultTexts texts;
  if (patch.PatchType == PatchTypes::Gray) {
    // A gray patch is judged by its weighted lightness and chroma-hue differences, so the line
    // names both against one tolerance and no large figure is set.
    texts.differenceLine = QStringLiteral("w∆LCH ≤ ") + tenths(patch.getTolerance()) + QStringLiteral(", w∆L: ") +
                           tenths(patch.ComputedWL) + QStringLiteral(", w∆CH: ") + tenths(patch.ComputedWCH);
  } else if (patch.PatchType == PatchTypes::Black && !patch.isTint()) {
    // Solid black has a tolerance of its own and shows its difference in tenths, where the general
    // case below uses hundredths.
    texts.differenceLine =
        method + QStringLiteral(" ≤ ") + tenths(patch.getTolerances()->ToleranceBlack) + ": " + tenths(deltaE);
    // The right side is built in full before it is assigned, so differenceLine can be read from
    // the object that is being replaced.
    if (hasDeltaE) texts = {texts.differenceLine, tenths(deltaE), patch.GetMeasuredDensityString(), true};
  } else if (patch.PatchType == PatchTypes::Black) {
    texts.differenceLine = QStringLiteral("w∆L ≤ ") + tenths(patch.getTolerances()->ToleranceGrayMax) + ": " +
                           tenths(patch.ComputedWL);
    // A black tint shows its measured dot as the large figure, for example "52.3%". The prefixes
    // stay off, since "DE " in front of a percentage would be false. A dot of 0 or less, or a
    // missing lightness difference, leaves the figure out.
    const double dot = patch.getMeasuredDot();
    if (!missing(patch.ComputedWL) && dot > 0) texts.value = tenths(dot) + "%";
  } else if (patch.isTint() && patch.isSimulated()) {
  } else if (patch.isTint()) {
    // Other tints show the difference alone, with no tolerance beside it.
    texts.differenceLine = method + ": " + hundredths(deltaE);
    const double dot = patch.getMeasuredDot();
    if (hasDeltaE && dot > 0) texts.value = tenths(dot) + "%";
  } else {
    texts.differenceLine = method + QStringLiteral(" ≤ ") + tenths(patch.getTolerance()) + ": " + hundredths(deltaE);
    // Without a reference there is nothing to differ from, so only the line of text is given and
    // the large figures stay out.
    if (hasDeltaE && patch.hasReference())
      texts = {texts.differenceLine, hundredths(deltaE), patch.GetMeasuredDensityString(), true};
  }
  return texts;
}

namespace {

// The plain picture's size: the smallest rendition.
QSizeF pictureSize(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  // An icon without sizes yields an invalid QSizeF, for which isEmpty() is true; the callers test
  // that before they divide by the width.
  return sizes.isEmpty() ? QSizeF() : QSizeF(*std::min_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
    return a.width() < b.width();
  }));
}

void drawPicture(QPainter& painter, const QIcon& icon, const QRectF& box) {
  // The pixmap is asked for at the device's pixel ratio so that it stays sharp: a box of 40 by 40
  // at ratio 2 may get 80 by 80 pixels. The source rectangle below is in the pixmap's own pixels
  // and so covers all of it, whatever size came back.
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QPixmap pixmap = icon.pixmap(box.size().toSize().expandedTo(QSize(1, 1)), ratio);
  painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
}

// Whether a density change would help, and which way: +1 up, -1 down, 0 not at all.
int correctionArrow(const ColorBarPatchDefinition& patch) {
  // Both callers rely on 0 for a patch without a prediction, so the null test has to come first.
  if (!patch.optimal || !patch.optimal->canImprove()) return 0;
  switch (patch.optimal->direction()) {
    case DensityDE::Directions::Increase: return 1;
    case DensityDE::Directions::Reduce: return -1;
    default: return 0;
  }
}

}  // namespace

bool ColorBar::paintRow(QPainter& painter, const QSize& size, int row) {
  // PaintRow_9 reads this font back from the painter to place its first line of text, so it must
  // be set before the call.
  painter.setFont(rowFont());
  painter.setRenderHint(QPainter::Antialiasing, true);
  // mTinyRows alone chooses the layout, while Setup gives the height of 40 only in mode 7; the
  // compact row can therefore also be painted at a height of 60.
  return mTinyRows ? PaintRowSmall(painter, size, row) : PaintRow_9(painter, size, row);
}

void ColorBar::drawGrayLines(QPainter& painter, const QSize& size, double height, double inset) {
  grayLines.draw(painter, size.width(), size.height(), height, inset);
}

QIcon ColorBar::GetCorrectionIcon(const Patch& patch) {
  if (!patch || patch->PatchType == PatchTypes::Substrate) return {};
  // The grade shown with an arrow is the one that can be reached, not the present one.
  if (patch->optimal && patch->optimal->canImprove())
    return T7NCM::getCorrectionIcon(correctionArrow(*patch), patch->optimal->optimalResult);
  return T7NCM::getCorrectionIcon(0, patch->Result);
}

QString ColorBar::drawCorrection(QPainter& painter, double x, double width, const Patch& patch) const {
  if (!patch || patch->PatchType == PatchTypes::Substrate) return {};
  const bool improvable = patch->optimal && patch->optimal->canImprove();
  // Unlike GetCorrectionIcon, a patch without a grade of its own shows its reachable grade.
  QIcon icon = T7NCM::getCorrectionIcon(correctionArrow(*patch),
                                        patch->optimal ? patch->optimal->optimalResult : patch->Result);
  // When a density change would not help, the patch's own grade takes the place of the predicted
  // one, without an arrow.
  if (!improvable && graded(patch->Result)) icon = T7NCM::getCorrectionIcon(0, patch->Result);
  if (const QSizeF picture = pictureSize(icon); !icon.isNull() && !picture.isEmpty()) {
    // The picture takes 80% of the span's width and keeps its proportions: in a span of 50, a
    // picture 20 wide is scaled by 2 to 40, which leaves 5 on each side.
    const double scale = 0.8 * width / picture.width();
    const QSizeF drawn = picture * scale;
    drawPicture(painter, icon,
                QRectF(x + width / 2 - drawn.width() / 2, DefaultRowHeight() / 2.0 - drawn.height() / 2, drawn.width(),
                       drawn.height()));
  }
  // The picture is already drawn at this point; only the hint depends on the patch being
  // improvable.
  if (!improvable) return {};
  const QString channelAndDensity = QStringLiteral(" ") + patch->optimal->Channel + QStringLiteral(" den to ") +
                                    hundredths(patch->optimal->OptimalDensity);
  switch (patch->optimal->direction()) {
    case DensityDE::Directions::Increase: return Translations::kIncrease() + channelAndDensity;
    case DensityDE::Directions::Reduce: return Translations::kReduce() + channelAndDensity;
    default: return {};
  }
}

QString ColorBar::stripRowLabel(int row) const {
  // The row count must be tested as well, because firstOfStrip answers true for row 0 even when
  // there is no strip reference.
  if (!CurrentStripReference || CurrentStripReference->RowCount <= 1 || !firstOfStrip(row)) return {};
  const qint64 perRow = qMax<qint64>(1, CurrentStripReference->PatchesPerRow);
  // With 3 patches per strip row, list row 6 gives 6 / 3 + 1 and is labelled as row 3.
  return Translations::kRow() + " " + QString::number(row / perRow + 1);
}

bool ColorBar::paintPlaceholder(Graphics& g, QPainter& painter, const QSize& size, int row) {
  // The background is filled for real rows too: false tells the caller to go on and paint the
  // patch over it.
  g.setColor(T7NGUI::themeColor(backgroundColor));
  g.fillRect(0, 0, size.width(), size.height());
  if (row >= 0 && row <= RowCount() - 1) return false;
  drawGrayLines(painter, size, DefaultRowHeight(), 2);
  return true;
}

namespace {

// The sample's colour across the row and the reference's swatch from 2 to 52, both with a round
// top left corner on the first row of a strip.
void drawSwatches(Graphics& g, double W, double rh, const ColorBarPatchDefinition& patch, const RowColours& colours,
                  bool first) {
  g.setColor(colours.sample);
  if (first) {
    g.fillRoundRect(2, 0, W - 2, rh, 50, 50);
    // The rounded rectangle rounds all four corners. This strip squares the two on the right
    // again, and the reference swatch painted later covers the one at the bottom left.
    g.fillRect(W - 52, 0, 52, rh);
  } else {
    g.fillRect(52, 0, W - 52, rh);
  }
  // A substrate without a reference has no colour to show, so its swatch is plain white.
  const bool blankSubstrate = patch.PatchType == ColorBarPatchDefinition::PatchTypes::Substrate && !patch.hasReference();
  g.setColor(blankSubstrate ? QColor(255, 255, 255) : colours.reference);
  if (first)
    g.fillOval(3, 1, 48, 48);
  else
    g.fillRect(2, 0, 50, rh / 2);
  // On the first row of a strip only the circle's upper left quarter is to remain visible. These
  // three rectangles fill the lower half, the part right of the circle's middle, and the gap on
  // the left between the circle's widest point and the lower half. At a row height of 94 the last
  // one reaches from 24 to 70, across the half at 47. On other rows the swatch is already full and
  // they repaint it in the same colour.
  g.fillRect(2, rh / 2, 50, rh / 2);
  g.fillRect(28, 0, 24, rh);
  g.fillRect(3, 24, 49, rh - 48);
}

// The title and, for a process patch, its CMYK values; answers the baseline of the last line.
double drawTitle(Graphics& g, double right, const ColorBarPatchDefinition& patch, const QColor& colour, double y) {
  OwnerDrawnList::DrawText(g, patch.Title, colour, 57, y, right, arial(18));
  if (patch.ProcessValue && patch.PatchType != ColorBarPatchDefinition::PatchTypes::Substrate) {
    // Read before the CMYK line is drawn, so the step is the height of the title's font.
    y += g.metrics().height();
    OwnerDrawnList::DrawText(
        g, QStringLiteral("CMYK ") + patch.ProcessValue->ToString(QStringLiteral("##0"), QStringLiteral(", ")), colour,
        57, y, right, arial(14));
  }
  return y;
}

// The grade's colour in the block at the right end, parted from the row by a line.
void drawResultBlock(Graphics& g, double W, double rh, T7NCM::DEResults result) {
  g.setColor(T7NCM::DEResultToColor(result, false));
  g.fillRect(W - 50, 0, 50, rh);
  g.setColor(T7NGUI::themeColor(T7NGUI::SmartBlack()));
  g.setPenSize(2);
  g.drawLine(W - 52, 0, W - 52, rh);
  // The pen width stays on g, so it is put back for whatever is drawn next.
  g.setPenSize(1);
}

// The result value in the row's middle and the density under it, before the result block.
void drawFigures(Graphics& g, double W, double rh, const ColorBar::ResultTexts& texts) {
  if (!texts.value.trimmed().isEmpty()) {
    g.setFont(arial(30, true));
    // Right-aligned to end at W - 60, clear of the line at W - 52 that parts off the result block.
    // In a row 400 wide, a figure 80 wide starts at 260 and ends at 340.
    const double vx = W - 60 - g.metrics().horizontalAdvance(texts.value);
    // The y given to drawText is the baseline, so half the ascent below the middle centres the
    // digits.
    const double vy = rh / 2 + g.metrics().ascent() / 2;
    g.drawText(texts.value, vx, vy);
    if (texts.prefixes) {
      // The small font is set before the prefix is measured, so that "DE " ends exactly where the
      // figure begins and both share one baseline.
      g.setFont(arial(12, true));
      g.drawText(QStringLiteral("DE "), vx - g.metrics().horizontalAdvance(QStringLiteral("DE ")), vy);
    }
  }
  if (!texts.density.isEmpty()) {
    g.setFont(arial(20));
    const double dx = W - 60 - g.metrics().horizontalAdvance(texts.density);
    const double dy = rh - 10;
    g.drawText(texts.density, dx, dy);
    if (texts.prefixes) {
      g.setFont(arial(12));
      g.drawText(QStringLiteral("Den "), dx - g.metrics().horizontalAdvance(QStringLiteral("Den ")), dy);
    }
  }
}

// The strip row's name in a black tab at the top right.
void drawRowTab(Graphics& g, double W, const QString& label, const QColor& edge) {
  g.setFont(Fonts::font(QStringLiteral("Arial Bold"), 12));
  const double tw = g.metrics().horizontalAdvance(label);
  const double a = g.metrics().ascent();
  // Leaves 10 on each side of the label: a label 30 wide gets a tab 50 wide from W - 52 to W - 2,
  // with its text from W - 42 to W - 12.
  const double b = 20 + tw;
  g.setPenSize(1);
  g.setColor(T7NGUI::themeColor(T7NGUI::SmartBlack()));
  g.fillRoundRect(W - b - 2, 1, b, 6 + a, 4, 4);
  g.setColor(edge);
  g.drawRoundRect(W - b - 2, 1, b, 6 + a, 4, 4);
  g.setColor(T7NGUI::themeColor(T7NGUI::SmartWhite()));
  g.drawText(label, W - b / 2 - tw / 2 - 2, a + 3 + a / 2 - 12 / 2.0);
}

}  // namespace

// Paints in layers, each over the one before: background, swatches, selection ring, title, result
// block with its picture, further text, figures, strip line, outline and tab. Moving a step
// changes what covers what. rh is the list's row height and places the contents, while H, the
// height handed in, places the ring and the strip line.
bool ColorBar::PaintRow_9(QPainter& painter, const QSize& size, int row) {
  try {
    const double W = size.width(), H = size.height(), rh = DefaultRowHeight();
    const double handedTextHeight = QFontMetricsF(painter.font()).height();
    Graphics g(painter);
    // A row past the end counts as painted once the placeholder is drawn, while a real row without
    // a patch answers false.
    if (paintPlaceholder(g, painter, size, row)) return true;
    const Patch patch = mRows->rowTag(row);
    if (!patch) return false;
    const RowColours colours = rowColours(*patch);
    const bool first = firstOfStrip(row);
    drawSwatches(g, W, rh, *patch, colours, first);
    drawSelectionRing(g, H, colours.referenceContrast, RowSelectedAt(row));

    // The lines of text: each steps down by the height of the font of the line before it.
    const double right = W - 61;
    double y = drawTitle(g, right, *patch, colours.sampleContrast, 10 + handedTextHeight);
    if (graded(patch->Result)) drawResultBlock(g, W, rh, patch->Result);
    // Drawn after the result block because the picture lies on it. The call also runs for an
    // ungraded patch, since the hint it returns can come from the prediction alone.
    const QString hint = drawCorrection(painter, W - 52, 50, patch);
    const ResultTexts texts = resultTexts(*patch);
    for (const QString& line : {texts.differenceLine, hint}) {
      if (line.isEmpty()) continue;
      // The metrics are those of the last text drawn, so a font set on g between the title and
      // this loop would shift the lines. An empty line takes no step, and the hint then moves up
      // into its place.
      y += g.metrics().height();
      DrawText(g, line, colours.sampleContrast, 57, y, right, arial(12));
    }
    if (patch->isAdapted) {
      g.setColor(colours.referenceContrast);
      // Centred on x = 25, within the reference swatch, and hence in the colour that contrasts
      // with the reference.
      g.drawText(QStringLiteral("SCCA"), 25 - g.metrics().horizontalAdvance(QStringLiteral("SCCA")) / 2, rh - 8);
    }
    // drawFigures sets fonts but no colour and relies on this one.
    g.setColor(colours.sampleContrast);
    if (patch->measured()) drawFigures(g, W, rh, texts);

    const QColor black = T7NGUI::themeColor(T7NGUI::SmartBlack());
    if (lastOfStrip(row)) {
      g.setColor(black);
      g.setPenSize(5);
      g.drawLine(2, H - 5, W - 2, H - 5);
    }
    const int selectedRow = SelectedRowIndex();
    outlineSwatch(g, painter, W, 2, black, row == selectedRow, first, row + 1 == selectedRow);
    if (const QString label = stripRowLabel(row); !label.isEmpty()) drawRowTab(g, W, label, colours.sampleContrast);
    return true;
  } catch (const std::exception& failure) {
    // Caught here because Qt does not support exceptions that leave an event handler, and painting
    // runs inside one. What was drawn before the failure stays on the painter.
    qWarning() << "Exception in ColorBar.PaintRow_9:" << failure.what();
    return false;
  }
}

namespace {

// The reference as a square swatch, its upper right triangle the measured colour.
void drawSplitSwatch(Graphics& g, QPainter& painter, double H, const ColorBarPatchDefinition& patch) {
  // The reference fills the whole swatch first and the triangle is laid over it, so the lower left
  // part is what remains of the reference. Without a sample the triangle is white.
  g.setColor(patch.toRGB(Values::Reference, Kinds::Display));
  g.fillRect(4, 4, 50, H - 8);
  QPainterPath measuredHalf(QPointF(4, 4));
  measuredHalf.lineTo(54, 4);
  measuredHalf.lineTo(54, H - 8);
  measuredHalf.closeSubpath();
  painter.fillPath(measuredHalf, patch.SampleValue() ? patch.toRGB(Values::Sample, Kinds::Display)
                                                     : T7NGUI::themeColor(T7NGUI::SmartWhite()));
  g.setColor(T7NGUI::themeColor(T7NGUI::SmartBlack()));
  g.setPenSize(1);
  g.drawRect(4, 4, 50, H - 8);
}

// The grade's colour in a square of side s at the right end, with the correction picture on it
// when the patch has a density prediction.
void drawResultSquare(Graphics& g, QPainter& painter, double W, double s, const ColorBar::Patch& patch) {
  g.setColor(T7NCM::DEResultToColor(patch->Result, false));
  g.fillRect(W - 4 - s, 4, s, s);
  g.setColor(T7NGUI::themeColor(T7NGUI::SmartBlack()));
  g.setPenSize(2);
  g.drawRect(W - 4 - s, 4, s, s);
  // Without a prediction the square shows the grade by its colour alone.
  if (!patch->optimal) return;
  const QIcon icon = ColorBar::GetCorrectionIcon(patch);
  if (const QSizeF picture = pictureSize(icon); !icon.isNull() && !picture.isEmpty()) {
    // The smaller of the two ratios makes the picture fit both ways with a margin of 4: in a
    // square of 32 the room is 24, so a picture of 48 by 24 is halved to 24 by 12.
    const double scale = qMin((s - 8) / picture.width(), (s - 8) / picture.height());
    const QSizeF drawn = picture * scale;
    drawPicture(painter, icon,
                QRectF(W - 4 - s / 2 - drawn.width() / 2, 4 + s / 2 - drawn.height() / 2, drawn.width(),
                       drawn.height()));
  }
}

}  // namespace

bool ColorBar::PaintRowSmall(QPainter& painter, const QSize& size, int row) {
  try {
    const double W = size.width(), H = size.height();
    Graphics g(painter);
    if (paintPlaceholder(g, painter, size, row)) return true;
    const Patch patch = mRows->rowTag(row);
    if (!patch) return false;
    const QColor black = T7NGUI::themeColor(T7NGUI::SmartBlack());
    drawSplitSwatch(g, painter, H, *patch);
    g.setFont(Fonts::font(QStringLiteral("Arial Bold"), 16));
    // Drawn in the black that drawSplitSwatch leaves on g, as no colour is set in between. The 16
    // is the font size: half of it above the middle is taken as the top of the text, and the
    // ascent leads from there to the baseline.
    g.drawText(patch->Title, 60, H / 2 - 16 / 2.0 + g.metrics().ascent());
    if (patch->hasResult()) drawResultSquare(g, painter, W, H - 8, patch);

    if (const QString label = stripRowLabel(row); !label.isEmpty()) {
      g.setColor(black);
      g.setFont(Fonts::font(QStringLiteral("Arial Bold"), 11));
      g.drawText(label, W / 2 - g.metrics().horizontalAdvance(label) / 2, g.metrics().ascent());
    }
    // The selected row gets a full frame in place of the thin gray line that otherwise parts it
    // from the next row.
    if (row == SelectedRowIndex()) {
      g.setColor(black);
      g.setPenSize(2);
      g.drawRect(0, 0, W, H);
    } else {
      g.setColor(T7NGUI::themeColor(T7NGUI::smartGray()));
      g.setPenSize(1);
      g.drawLine(0, H - 1, W, H - 1);
    }
    // The row count has to be tested here because lastOfStrip is also true for the last row of an
    // undivided bar, which gets no heavy lines. They come last so that they lie over the frame or
    // the gray line, and row 0 gets one at the top to close the first strip.
    if (CurrentStripReference && CurrentStripReference->RowCount > 1) {
      g.setColor(black);
      g.setPenSize(3);
      if (lastOfStrip(row)) g.drawLine(0, H - 2, W, H - 2);
      if (row == 0) g.drawLine(0, 0, W, 0);
    }
    return true;
  } catch (const std::exception& failure) {
    qWarning() << "Exception in ColorBar.PaintRowSmall:" << failure.what();
    return false;
  }
}
