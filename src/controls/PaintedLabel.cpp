/*
 * Draws a result panel's texts on a rounded card, either straight onto a widget's painter or into
 * a picture for reports. Both ways first pass the labels through readableOn, which hands back
 * copies with adjusted colours, so the caller's labels stay as they were. They share textLeft for
 * the horizontal place but set the baseline differently.
 */
#include "controls/PaintedLabel.h"

#include <QFontMetricsF>

#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"

namespace {

constexpr double kCardArc = 10;

// Where a text of `textWidth` starts in the label's box by its alignment.
double textLeft(const PaintedLabel& label, double textWidth) {
  // With Left 10, Width 100 and a text 45 wide, right alignment starts at 65 and centring at 37.5.
  // AlignRight wins when both flags are set.
  if (label.alignment & Qt::AlignRight) return label.Left + label.Width - textWidth;
  if (label.alignment & Qt::AlignHCenter) return label.Left + label.Width / 2.0 - textWidth / 2;
  return label.Left;
}

// The labels' colours on the card's fill, each moved only as far as it must be to read there.
// The smallest text sets the contrast for all, so that texts of one colour stay one colour.
QList<PaintedLabel> readableOn(const QColor& fill, const QList<const PaintedLabel*>& labels) {
  // The strictest need among the labels is found before any colour is moved, hence two passes.
  double minimum = 0;
  for (const PaintedLabel* label : labels) minimum = std::max(minimum, TextContrast::needed(true, label->size, label->face.endsWith(QLatin1String(" Bold"))));
  QList<PaintedLabel> readable;
  for (const PaintedLabel* label : labels) {
    readable.append(*label);
    // A label without a colour group is copied unchanged.
    if (label->TextColor)
      readable.last().TextColor =
          PaintedLabels::fixedColour(TextContrast::readable(label->TextColor, fill, minimum));
  }
  return readable;
}

}  // namespace

namespace PaintedLabels {

void paintCard(QPainter& painter, const QRectF& card, const std::shared_ptr<const T7NGUI::ColorGroup>& fill,
               const QList<const PaintedLabel*>& labels) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  Graphics g(painter);
  g.setColor(fill);
  g.fillRoundRect(card.x(), card.y(), card.width(), card.height(), kCardArc, kCardArc);
  g.setColor(T7NGUI::SmartBlack());
  g.drawRoundRect(card.x(), card.y(), card.width(), card.height(), kCardArc, kCardArc);
  // The fill group is resolved at each paint, so the contrast follows the current appearance.
  for (const PaintedLabel& label : readableOn(T7NGUI::themeColor(fill), labels)) drawLabel(painter, label);
}

void drawLabel(QPainter& painter, const PaintedLabel& label) {
  Graphics g(painter);
  g.setColor(label.TextColor);
  g.setFont(Fonts::font(label.face, label.size));
  // Truncated only after aligning: a start of 37.5 becomes 37.
  const double x = std::trunc(textLeft(label, g.textWidth(label.Text)));
  // The y is the baseline: Top 20, Height 30 and ascent 12 give 41, so the ascent spans 29 to 41
  // around the middle, 35.
  g.drawText(label.Text, x, label.Top + label.Height / 2.0 + g.metrics().ascent() / 2);
}

QImage toPicture(const QSize& size, const QColor& fill, const QList<const PaintedLabel*>& labels) {
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels; clearing them keeps the corners outside the arcs
  // transparent.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  Graphics g(painter);
  g.setColor(fill);
  g.fillRoundRect(0, 0, size.width(), size.height(), kCardArc, kCardArc);
  g.setColor(QColor(0, 0, 0));
  g.setPenSize(2);
  g.drawRoundRect(0, 0, size.width(), size.height(), kCardArc, kCardArc);
  for (const PaintedLabel& label : readableOn(fill, labels)) {
    g.setColor(label.TextColor);
    g.setFont(Fonts::font(label.face, label.size));
    const QFontMetricsF metrics = g.metrics();
    g.drawText(label.Text, textLeft(label, metrics.horizontalAdvance(label.Text)), label.Top + metrics.ascent());
  }
  return picture;
}

}  // namespace PaintedLabels
