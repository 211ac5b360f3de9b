// The rows of the library colour list: the colour across the row with its name and values, and
// for a list ordered against a reference the reference colour and the difference at the right.
#include <QDebug>
#include <QFontMetricsF>
#include <algorithm>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "colour_views/LibraryColors.h"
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

// The name, the kind of data with its measurement mode, the Lab value and the screen colour.
void drawTexts(Graphics& g, double right, double y, const CMColor& colour, const CMLab& lab, bool spectral,
               const QColor& screen, const QColor& contrast) {
  const QFont narrow = face(QStringLiteral("Arial Narrow"), 12);
  OwnerDrawnList::DrawText(g, colour.name, contrast, 57, y, right, face(QStringLiteral("Arial"), 18));
  y += 0.8 * g.metrics().height();
  OwnerDrawnList::DrawText(
      g, (spectral ? QStringLiteral("Data: Spectral ") : QStringLiteral("Data: Lab ")) + lab.MeasurementMode.toUpper(),
      contrast, 57, y, right, narrow);
  y += g.metrics().height();
  OwnerDrawnList::DrawText(g, QStringLiteral("Lab ") + lab.Illuminant() + "/" + lab.Observer() + ": " + lab.roundedText(),
                           contrast, 57, y, right, narrow);
  y += g.metrics().height();
  OwnerDrawnList::DrawText(g, QStringLiteral("HEX ") + T7NExtensions::HexColor(screen), contrast, 57, y, right, narrow);
}

// At the right end, the reference's swatch with the formula's name and the difference on it,
// wide enough for both and clear of the row's edge and outline, so that neither is cut.
void drawReferenceDifference(Graphics& g, QPainter& painter, double W, double h,
                             const LibraryColors::ReferenceDifference& cell, const QString& method,
                             const QColor& contrast) {
  constexpr double kFromEdge = 6, kPadding = 6;
  const QString difference = NumberFormat::format(cell.difference, QStringLiteral("##0.00"));
  const QFont methodFont = face(QStringLiteral("Arial Narrow"), 10);
  const QFont differenceFont = face(QStringLiteral("Arial Narrow"), 14, true);
  const double textWidth = std::max(QFontMetricsF(methodFont).horizontalAdvance(method),
                                    QFontMetricsF(differenceFont).horizontalAdvance(difference));
  const double width = std::max(h / 2 + 5, textWidth + 2 * kPadding);
  const QRectF swatch(W - kFromEdge - width, h / 4, width, h / 2);
  const QColor referenceScreen = T7NCM::ScreenSimulation(cell.reference);
  constexpr double kCorner = 10;
  GraphicsEffects::roundedRectWithHalo(painter, swatch, kCorner / 2, {2, contrast}, [&](QPainter& target) {
    Graphics shape(target);
    shape.setColor(referenceScreen);
    shape.fillRoundRect(swatch.x(), swatch.y(), swatch.width(), swatch.height(), kCorner, kCorner);
  });
  const double right = swatch.right() - kPadding;
  g.setColor(TextContrast::onPatch(referenceScreen));
  g.setFont(methodFont);
  g.drawText(method, right - g.metrics().horizontalAdvance(method), h / 2 - g.metrics().height() / 2);
  g.setFont(differenceFont);
  g.drawText(difference, right - g.metrics().horizontalAdvance(difference), h / 2 + g.metrics().height() / 2 + 5);
}

}  // namespace

bool LibraryColors::paintRow(QPainter& painter, const QSize& size, int row) {
  painter.setFont(rowFont());
  painter.setRenderHint(QPainter::Antialiasing, true);
  return PaintRow(painter, size, row);
}

bool LibraryColors::PaintRow(QPainter& painter, const QSize& size, int row) {
  const double W = size.width(), H = size.height(), h = DefaultRowHeight();
  const double handedTextHeight = QFontMetricsF(painter.font()).height();
  Graphics g(painter);
  g.setColor(Appearance::isDarkMode() ? QColor(0, 0, 0) : QColor(255, 255, 255));
  g.fillRect(0, 0, W, H);
  if (row < 0 || row > RowCount() - 1) {
    grayLines.draw(painter, W, H, h, 2);
    return true;
  }
  orderRowsTo(row);
  const Colour colour = colourAt(row);
  if (!colour) return false;
  const std::shared_ptr<CMLab> lab = shownLab(colour);
  const bool spectral = std::dynamic_pointer_cast<cmSpectral>(colour) != nullptr;
  if (!lab) {
    // CMYK, density and the like have no Lab value of their own to show.
    if (!spectral) qWarning() << "LibraryColors.PaintRow: row" << row << "holds neither a Lab nor a spectral value";
    return false;
  }
  const QColor screen = T7NCM::ScreenSimulation(lab);
  const QColor contrast = TextContrast::onPatch(screen);
  drawColourBand(g, W, H, h, screen, row == 0);
  const bool selected = RowSelectedAt(row);
  drawSelectionRing(g, H, contrast, selected);
  drawTexts(g, W - 61, handedTextHeight + 8, *colour, *lab, spectral, screen, contrast);
  const ReferenceDifference cell = cellTag(row);
  if (HasFilter && cell.reference) drawReferenceDifference(g, painter, W, h, cell, demethname, contrast);

  outlineSwatch(g, painter, W, 2, T7NGUI::themeColor(T7NGUI::SmartBlack()), selected, row == 0,
                row + 1 == SelectedRowIndex());
  return true;
}
