/*
 * Stateless drawing steps for plots on the a*b* plane, with the arithmetic that sizes them. The
 * result of extentOf feeds scale, whose factor turns a*b* offsets into drawing units for the
 * marks. The picture from roundedBackground lies underneath, and drawFrame strokes along the edge
 * it was cut to.
 */
#include "graphs/ABPlaneMarks.h"

#include <QPainterPath>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ResultPictures.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "platform/Appearance.h"

namespace ABPlaneMarks {

// Offsets are taken per axis, so the two maxima may come from different points; an empty list
// leaves both at zero, which scale answers with nothing.
Extent extentOf(const QList<QPointF>& points, const QPointF& centre) {
  Extent extent;
  for (const QPointF& point : points) {
    extent.a = std::max(extent.a, std::abs(point.x() - centre.x()));
    extent.b = std::max(extent.b, std::abs(point.y() - centre.y()));
  }
  return extent;
}

std::optional<double> scale(double size, double margin, const Extent& extent) {
  const double largest = std::max(extent.a, extent.b);
  // With size 400, margin 50 and largest 10 this gives 300 / 30 = 10, so the contour reaches 100
  // of the usable half of 150.
  const double k = (size - 2 * margin) / (largest * 2 * 1.5);
  // The negated comparisons also reject NaN, and a margin of half the size or more ends here too.
  if (!(largest > 0) || !std::isfinite(k) || !(k > 0)) return std::nullopt;
  return k;
}

QImage roundedBackground(const QSizeF& size, double ratio, const std::function<void(QPainter&)>& draw) {
  QImage picture(QSize(int(size.width() * ratio), int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    // The painter must end with this block, before keepOnly works on the same picture.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    draw(painter);
  }
  QPainterPath rounded;
  // The same inset rectangle as in drawFrame, so the frame covers the cut edge; addRoundedRect
  // takes radii, hence half the arc.
  rounded.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), kCornerArc / 2, kCornerArc / 2);
  GraphicsEffects::keepOnly(picture, rounded);
  return picture;
}

void drawContour(QPainter& painter, const QList<QPointF>& points, const std::function<QPointF(QPointF)>& plotted) {
  if (points.isEmpty()) return;
  QPainterPath outline;
  outline.moveTo(plotted(points.first()));
  for (const QPointF& point : points) outline.lineTo(plotted(point));
  outline.closeSubpath();
  painter.setPen(QPen(T7NCM::DEResultToColor(T7NCM::DEResults::Pass, false), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}

void drawDisc(QPainter& painter, const QPointF& at, double diameter, T7NCM::DEResults result) {
  Graphics g(painter);
  g.setPenSize(2);
  g.setColor(T7NCM::DEResultToColor(result, false));
  g.fillOval(at.x() - diameter / 2, at.y() - diameter / 2, diameter, diameter);
  g.setColor(T7NCM::DEResultToColor(result, true));
  g.drawOval(at.x() - diameter / 2, at.y() - diameter / 2, diameter, diameter);
}

void drawBeyond(QPainter& painter, const QPointF& centre, double radius, double da, double db, double markerSide) {
  const double hue = T7NCM::Hue(std::make_shared<CMLab>(50, da, db, QStringLiteral("D50"), QStringLiteral("2")));
  // A colour of chroma 1 has the cosine and sine of its hue as a* and b*, which makes it a
  // direction of length one.
  const auto unit = T7NCM::LCH2Lab(50, 1, hue);
  const QPointF rim(centre.x() + radius * unit->a(), centre.y() - radius * unit->b());
  Graphics g(painter);
  g.setPenSize(2);
  g.setColor(T7NGUI::ColorFail());
  g.drawLine(centre.x(), centre.y(), rim.x(), rim.y());

  const QIcon marker = Appearance::isDarkMode() ? colorbarredXddown1x() : colorbarredXldown1x();
  const QList<QSize> sizes = marker.availableSizes();
  QSizeF shape(markerSide, markerSide);
  // Keeps the icon's proportions: 20 by 10 with a markerSide of 30 becomes 30 by 15. Without a
  // usable size the square stands.
  if (!sizes.isEmpty() && !sizes.first().isEmpty())
    shape = QSizeF(sizes.first()) * (markerSide / std::max(sizes.first().width(), sizes.first().height()));
  painter.save();
  painter.translate(rim);
  // Hue grows anticlockwise but rotate turns clockwise, hence the minus. The picture's bottom
  // points outwards: hue 270, straight down, gives a full turn, and hue 0 swings the bottom to the
  // right.
  painter.rotate(-(hue + 90));
  marker.paint(&painter, QRectF(QPointF(-shape.width() / 2, -shape.height() / 2), shape).toRect());
  painter.restore();
}

void drawFrame(QPainter& painter, double W, double H) {
  Graphics g(painter);
  g.setColor(T7NGUI::SmartBlack());
  g.setPenSize(2);
  g.drawRoundRect(1, 1, W - 2, H - 2, kCornerArc, kCornerArc);
}

}  // namespace ABPlaneMarks
