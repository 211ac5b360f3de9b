// The rows of the library colour list: the colour across the row with its name and values, and
// for a list ordered against a reference the reference colour and the difference at the right.
#include <QDebug>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "controls/LibraryColors.h"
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

}  // namespace

bool LibraryColors::paintRow(QPainter& painter, const QSize& size, int row) {
  painter.setFont(rowFont());
  painter.setRenderHint(QPainter::Antialiasing, true);
  return PaintRow(painter, size, row);
}

// Returns false when the row's tag is null, is neither Lab nor spectral, or gives no Lab value; by
// then only the background is filled. A row outside the list is drawn and returns true.
bool LibraryColors::PaintRow(QPainter& painter, const QSize& size, int row) {
  const double W = size.width();
  const double H = size.height();
  const double h = DefaultRowHeight();
  // Read before the faces below are set: the first text line is placed by the height of the font
  // the painter came with, which is rowFont() when called through paintRow.
  const double handedTextHeight = QFontMetricsF(painter.font()).height();
  Graphics g(painter);
  g.setColor(Appearance::isDarkMode() ? QColor(0, 0, 0) : QColor(255, 255, 255));
  g.fillRect(0, 0, W, H);
  if (row < 0 || row > RowCount() - 1) {
    grayLines.draw(painter, W, H, h, 2);
    return true;
  }
  const Colour colour = mRows->rowTag(row);
  if (!colour) return false;
  std::shared_ptr<CMLab> lab = std::dynamic_pointer_cast<CMLab>(colour);
  const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour);
  // A spectral value is converted under the default tolerance's illuminant and observer, so that
  // everything below works on a Lab value alone.
  if (spectral) {
    const auto tolerances = T7NCM::defaultTolerance();
    lab = spectral->ToLab(tolerances ? tolerances->defaultIll : QString(),
                          tolerances ? tolerances->DefaultObs : QString());
  } else if (!lab) {
    // CMYK, density and the like have no Lab value of their own to show.
    qWarning() << "LibraryColors.PaintRow: row" << row << "holds neither a Lab nor a spectral value";
    return false;
  }
  if (!lab) return false;
  const QColor screen = T7NCM::ScreenSimulation(lab);
  const QColor contrast = lab->Contrastcolor();

  // The colour across the row, square at its right end; round at the top left of row 0 only.
  g.setColor(screen);
  g.fillRoundRect(2, 0, W - 2, h, 50, 50);
  g.fillRect(W - 50, 0, 50, H);
  // The oval gives row 0 its curve and the rectangles square off the rest: at h = 60 the lower one
  // starts at y = 30, the right one at x = 28, and the last fills y 24 to 36, closing the gap
  // between curve and lower half.
  if (row == 0) {
    g.fillOval(3, 1, 48, 48);
    g.fillRect(2, h / 2, 50, h / 2);
    g.fillRect(28, 0, 24, h);
    g.fillRect(3, 24, 49, h - 48);
  } else {
    g.fillRect(2, 0, 50, h);
  }

  const bool selected = RowSelectedAt(row);
  g.setColor(contrast);
  g.setPenSize(2);
  // Ring and dot share a centre: at H = 60 they span y 20 to 40 and 23 to 37.
  g.drawOval(15, H / 2 - 10, 20, 20);
  g.setPenSize(1);
  if (selected) g.fillOval(18, H / 2 - 7, 14, 14);

  const double right = W - 61;
  const QFont narrow = face(QStringLiteral("Arial Narrow"), 12);
  double y = handedTextHeight + 8;
  DrawText(g, colour->name, contrast, 57, y, right, face(QStringLiteral("Arial"), 18));
  y += 0.8 * g.metrics().height();
  DrawText(g,
           (spectral ? QStringLiteral("Data: Spectral ") : QStringLiteral("Data: Lab ")) +
               lab->MeasurementMode.toUpper(),
           contrast, 57, y, right, narrow);
  y += g.metrics().height();
  DrawText(g, QStringLiteral("Lab ") + lab->Illuminant() + "/" + lab->Observer() + ": " + lab->roundedText(), contrast,
           57, y, right, narrow);
  y += g.metrics().height();
  DrawText(g, QStringLiteral("HEX ") + T7NExtensions::HexColor(screen), contrast, 57, y, right, narrow);

  const ReferenceDifference cell = mRows->cellTag(row);
  if (HasFilter && cell.reference) {
    // At h = 60 the swatch is 35 wide and 30 high, starts at y = 15 and ends at the row's right
    // edge.
    const double d = h / 2 + 5;
    const QRectF swatch(W - d, h / 4, d, h / 2);
    const QColor referenceScreen = T7NCM::ScreenSimulation(cell.reference);
    GraphicsEffects::withHalo(painter, swatch, {2, contrast}, [&](QPainter& target) {
      Graphics shape(target);
      shape.setColor(referenceScreen);
      shape.fillRoundRect(swatch.x(), swatch.y(), swatch.width(), swatch.height(), 10, 10);
    });
    // The texts lie on the reference swatch, so they take its contrast colour and not the row's.
    const QColor referenceContrast = cell.reference->Contrastcolor();
    g.setColor(referenceContrast);
    g.setFont(face(QStringLiteral("Arial Narrow"), 10));
    g.drawText(demethname, W - 8 - g.metrics().horizontalAdvance(demethname), h / 2 - g.metrics().height() / 2);
    const QString difference = NumberFormat::format(cell.difference, QStringLiteral("##0.00"));
    // Set before measuring, as the text is right-aligned by its advance in this font: at W = 400
    // an advance of 30 starts it at 362, ending 8 before the edge.
    g.setFont(face(QStringLiteral("Arial Narrow"), 14, true));
    g.drawText(difference, W - 8 - g.metrics().horizontalAdvance(difference), h / 2 + g.metrics().height() / 2 + 5);
  }

  const int selectedRow = SelectedRowIndex();
  // Drawn last, so that the fills above cannot cover it. The final flag is true for the row just
  // above the selected one: row 2 when selectedRow is 3.
  outlineSwatch(g, painter, W, 2, T7NGUI::themeColor(T7NGUI::SmartBlack()), selected, row == 0,
                row + 1 == selectedRow);
  return true;
}
