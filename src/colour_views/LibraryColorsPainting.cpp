// The rows of the library colour list: the colour across the row with its name and values, and
// for a list ordered against a reference the reference colour and the difference at the right.
#include <QDebug>
#include <QFontMetricsF>
#include <QPixmap>
#include <algorithm>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "colour_views/LibraryColors.h"
#include "platform/ShapedText.h"
#include "controls/TextContrast.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/NumberFormat.h"
#include "platform/T7NExtensions.h"

namespace {

QFont face(const QString& name, double size, bool bold = false) {
  QFont font = Fonts::font(name, size);
  font.setBold(bold);
  return font;
}

// The Lab value a row shows: the colour's own, or a spectrum's under the current tolerance
// set's illuminant and observer. None for colours that have no Lab value.
std::shared_ptr<CMLab> shownLab(const LibraryColors::Colour& colour) {
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    const auto tolerances = T7NCM::defaultTolerance();
    return spectral->ToLab(tolerances ? tolerances->defaultIll : QString(),
                           tolerances ? tolerances->DefaultObs : QString());
  }
  return std::dynamic_pointer_cast<CMLab>(colour);
}

// The colour across the row, square at its right end; round at the top left of row 0 only.
void drawColourBand(Graphics& g, double W, double H, double h, const QColor& screen, bool firstRow) {
  g.setColor(screen);
  g.fillRoundRect(2, 0, W - 2, h, 50, 50);
  g.fillRect(W - 50, 0, 50, H);
  if (firstRow) {
    g.fillOval(3, 1, 48, 48);
    g.fillRect(2, h / 2, 50, h / 2);
    g.fillRect(28, 0, 24, h);
    g.fillRect(3, 24, 49, h - 48);
  } else {
    g.fillRect(2, 0, 50, h);
  }
}

// The band of a row below the first on whole pixels, with the background around it. There the
// band's rounded ends lie under its square ends, so the opaque band is one rectangle from the
// margin to the right end, as high as the cell for its last 50 units, and only the margin and
// the cell below the row show the background. Filled so, and without antialiasing, which
// rectangles on whole pixels do not need, every pixel ends as the rounded band over a filled
// cell leaves it, at a fraction of the cost on each fresh row.
void fillSquareBand(QPainter& painter, double W, double H, double h, const QColor& screen, const QColor& background) {
  OwnerDrawnList::fillWholePixels(painter, QRectF(0, 0, 2, H), background);
  if (H > h) OwnerDrawnList::fillWholePixels(painter, QRectF(2, h, W - 2, H - h), background);
  OwnerDrawnList::fillWholePixels(painter, QRectF(2, 0, W - 2, h), screen);
  OwnerDrawnList::fillWholePixels(painter, QRectF(W - 50, 0, 50, H), screen);
}

// The name, the kind of data with its measurement mode, the Lab value and the screen colour.
void drawTexts(Graphics& g, double right, double y, const LibraryColors::RowLook& look) {
  const QFont narrow = face(QStringLiteral("Arial Narrow"), 12);
  OwnerDrawnList::DrawText(g, look.name, look.contrast, 57, y, right, face(QStringLiteral("Arial"), 18));
  y += 0.8 * g.metrics().height();
  OwnerDrawnList::DrawText(g, look.data, look.contrast, 57, y, right, narrow);
  y += g.metrics().height();
  OwnerDrawnList::DrawText(g, look.lab, look.contrast, 57, y, right, narrow);
  y += g.metrics().height();
  OwnerDrawnList::DrawText(g, look.hex, look.contrast, 57, y, right, narrow);
}

// At the right end, the reference's swatch with the formula's name and the difference on it,
// wide enough for both and clear of the row's edge and outline, so that neither is cut.
void drawReferenceDifference(Graphics& g, QPainter& painter, double W, double h, const QString& difference,
                             const QColor& referenceScreen, const QString& method, const QColor& contrast) {
  constexpr double kFromEdge = 6, kPadding = 6;
  const QFont methodFont = face(QStringLiteral("Arial Narrow"), 10);
  const QFont differenceFont = face(QStringLiteral("Arial Narrow"), 14, true);
  const double textWidth =
      std::max(ShapedText::advance(methodFont, method), ShapedText::advance(differenceFont, difference));
  const double width = std::max(h / 2 + 5, textWidth + 2 * kPadding);
  const QRectF swatch(W - kFromEdge - width, h / 4, width, h / 2);
  constexpr double kCorner = 10;
  GraphicsEffects::roundedRectWithHalo(painter, swatch, kCorner / 2, {2, contrast}, [&](QPainter& target) {
    Graphics shape(target);
    shape.setColor(referenceScreen);
    shape.fillRoundRect(swatch.x(), swatch.y(), swatch.width(), swatch.height(), kCorner, kCorner);
  });
  const double right = swatch.right() - kPadding;
  g.setColor(TextContrast::onPatch(referenceScreen));
  g.setFont(methodFont);
  g.drawText(method, right - g.textWidth(method), h / 2 - g.metrics().height() / 2);
  g.setFont(differenceFont);
  g.drawText(difference, right - g.textWidth(difference), h / 2 + g.metrics().height() / 2 + 5);
}

}  // namespace

// The view's rows are drawn from pictures kept between fills: a refill that shows a colour again
// as it was shown (the same texts, colours, difference and state) copies its picture instead of
// drawing the texts and swatches again, as each keystroke of a search does for the rows it
// brings back. The look holds everything a row's picture shows, so a picture is never reused
// for a row that would be drawn otherwise.
bool LibraryColors::paintRow(QPainter& painter, const QSize& size, int row) {
  painter.setFont(rowFont());
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (row < 0 || row > RowCount() - 1) return PaintRow(painter, size, row);
  const std::optional<RowLook> look = lookOf(painter, size, row);
  if (!look) {
    fillBackground(painter, size);
    return false;
  }
  const auto kept =
      std::find_if(mPictures.begin(), mPictures.end(), [&](const auto& picture) { return picture.first == *look; });
  if (kept != mPictures.end()) {
    painter.drawPixmap(0, 0, kept->second);
    return true;
  }
  // Two screens of rows: those on show and those the last fill showed. The oldest picture's
  // room is drawn over for the new one: a fresh one would be mapped and faulted in page by page.
  const size_t room = size_t(2 * (viewport()->height() / std::max(DefaultRowHeight(), 1) + 2));
  QPixmap picture;
  if (mPictures.size() >= room) {
    picture = std::move(mPictures.front().second);
    mPictures.erase(mPictures.begin(), mPictures.begin() + qsizetype(mPictures.size() - room + 1));
  }
  if (picture.size() != size * look->ratio) picture = QPixmap(size * look->ratio);
  picture.setDevicePixelRatio(look->ratio);
  {
    QPainter onPicture(&picture);
    onPicture.setFont(painter.font());
    onPicture.setRenderHint(QPainter::Antialiasing, true);
    drawRow(onPicture, *look);
  }
  painter.drawPixmap(0, 0, picture);
  mPictures.emplace_back(*look, std::move(picture));
  return true;
}

bool LibraryColors::PaintRow(QPainter& painter, const QSize& size, int row) {
  fillBackground(painter, size);
  if (row < 0 || row > RowCount() - 1) {
    grayLines.draw(painter, size.width(), size.height(), DefaultRowHeight(), 2);
    return true;
  }
  const std::optional<RowLook> look = lookOf(painter, size, row);
  if (!look) return false;
  drawRow(painter, *look);
  return true;
}

QColor LibraryColors::backgroundColour() { return Appearance::isDarkMode() ? QColor(0, 0, 0) : QColor(255, 255, 255); }

void LibraryColors::fillBackground(QPainter& painter, const QSize& size) {
  Graphics g(painter);
  g.setColor(backgroundColour());
  g.fillRect(0, 0, size.width(), size.height());
}

std::optional<LibraryColors::RowLook> LibraryColors::lookOf(const QPainter& painter, const QSize& size, int row) const {
  if (row < 0 || row > RowCount() - 1) return std::nullopt;
  orderRowsTo(row);
  const Colour colour = colourAt(row);
  if (!colour) return std::nullopt;
  const std::shared_ptr<CMLab> lab = shownLab(colour);
  const bool spectral = std::dynamic_pointer_cast<cmSpectral>(colour) != nullptr;
  if (!lab) {
    // CMYK, density and the like have no Lab value of their own to show.
    if (!spectral) qWarning() << "LibraryColors.PaintRow: row" << row << "holds neither a Lab nor a spectral value";
    return std::nullopt;
  }
  RowLook look;
  look.size = size;
  look.rowHeight = DefaultRowHeight();
  look.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  look.textHeight = QFontMetricsF(painter.font()).height();
  look.dark = Appearance::isDarkMode();
  look.screen = T7NCM::ScreenSimulation(lab);
  look.contrast = TextContrast::onPatch(look.screen);
  look.name = colour->name;
  look.data =
      (spectral ? QStringLiteral("Data: Spectral ") : QStringLiteral("Data: Lab ")) + lab->MeasurementMode.toUpper();
  look.lab = QStringLiteral("Lab ") + lab->Illuminant() + "/" + lab->Observer() + ": " + lab->roundedText();
  look.hex = QStringLiteral("HEX ") + T7NExtensions::HexColor(look.screen);
  look.firstRow = row == 0;
  look.selected = RowSelectedAt(row);
  look.nextRowSelected = row + 1 == SelectedRowIndex();
  look.outline = T7NGUI::themeColor(T7NGUI::SmartBlack());
  const ReferenceDifference cell = cellTag(row);
  look.withReference = HasFilter && cell.reference;
  if (look.withReference) {
    look.difference = NumberFormat::format(cell.difference, QStringLiteral("##0.00"));
    look.referenceScreen = T7NCM::ScreenSimulation(cell.reference);
    look.method = demethname;
  }
  return look;
}

void LibraryColors::drawRow(QPainter& painter, const RowLook& look) {
  const double W = look.size.width(), H = look.size.height(), h = look.rowHeight;
  Graphics g(painter);
  if (!look.firstRow && look.screen.alpha() == 255 && onWholePixels(painter)) {
    fillSquareBand(painter, W, H, h, look.screen, backgroundColour());
  } else {
    fillBackground(painter, look.size);
    drawColourBand(g, W, H, h, look.screen, look.firstRow);
  }
  drawSelectionRing(g, H, look.contrast, look.selected);
  // The texts end before the reference's swatch when it is shown, else just clear of the row's
  // outline: a narrow list, as the builder's beside the QC panel's bar, has no room to spare.
  drawTexts(g, look.withReference ? W - 61 : W - 8, look.textHeight + 8, look);
  if (look.withReference)
    drawReferenceDifference(g, painter, W, h, look.difference, look.referenceScreen, look.method, look.contrast);
  outlineSwatch(g, painter, W, 2, look.outline, look.selected, look.firstRow, look.nextRowSelected);
}
