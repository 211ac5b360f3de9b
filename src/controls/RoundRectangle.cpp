/*
 * Paints a rounded panel and tells its children when they stand on one plain colour. Both the
 * quick repaint and plainFillUnder rest on interior(), the area that corners and border cannot
 * touch. A repaint reaching outside it, or a fill that is not opaque, takes the full rounded
 * drawing instead.
 */
#include "controls/RoundRectangle.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"

RoundRectangle::RoundRectangle(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

QRegion RoundRectangle::interior() const {
  const double border = BorderColor && BorderThickness > 0 ? BorderThickness : 0;
  // One pixel more on every side than the shapes reach, for their anti-aliased edges.
  const int edge = int(std::ceil(border)) + 1;
  // CornerSize is the arc's full width, so half of it is the radius.
  const int corner = int(std::ceil(CornerSize / 2 + border)) + 1;
  const int w = width(), h = height();
  QRegion inside;
  // Two overlapping strips form a cross that leaves out the corners. At 100 by 40 with border 2
  // and CornerSize 10, edge is 3 and corner 8: strips of 94 by 24 and 84 by 34. A strip without
  // room is skipped.
  if (w > 2 * edge && h > 2 * corner) inside += QRect(edge, corner, w - 2 * edge, h - 2 * corner);
  if (w > 2 * corner && h > 2 * edge) inside += QRect(corner, edge, w - 2 * corner, h - 2 * edge);
  return inside;
}

bool RoundRectangle::fillInteriorPlainly(QPainter& painter, const QRegion& region) const {
  if (!FillColor) return false;
  const QColor fill = T7NGUI::themeColor(FillColor);
  if (fill.alpha() != 255 || !GraphicsEffects::movesByWholePixels(painter) || !region.subtracted(interior()).isEmpty())
    return false;
  for (const QRect& part : region) painter.fillRect(part, fill);
  return true;
}

std::optional<QColor> RoundRectangle::plainFillUnder(const QWidget& child) const {
  if (!FillColor || child.parentWidget() != this || !QRegion(child.geometry()).subtracted(interior()).isEmpty())
    return std::nullopt;
  // Qt keeps children in stacking order, lowest first, so only siblings ahead of the child can lie
  // beneath it.
  for (const QObject* sibling : children()) {
    if (sibling == &child) break;
    const auto* before = qobject_cast<const QWidget*>(sibling);
    // isHidden() rather than !isVisible(): a sibling still counts while the panel itself is not
    // yet shown.
    if (before && !before->isHidden() && before->geometry().intersects(child.geometry())) return std::nullopt;
  }
  const QColor fill = T7NGUI::themeColor(FillColor);
  if (fill.alpha() != 255) return std::nullopt;
  return fill;
}

void RoundRectangle::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  runHandler("RoundRectangle paint", [&] {
    if (fillInteriorPlainly(painter, event->region())) return;
    Graphics graphics(painter);
    if (FillColor) {
      graphics.setColor(FillColor);
      graphics.fillRoundRect(0, 0, width(), height(), CornerSize, CornerSize);
    }
    // Drawn after the fill, so that the border lies on top of it.
    if (BorderColor && BorderThickness > 0) {
      graphics.setColor(BorderColor);
      graphics.setPenSize(BorderThickness);
      graphics.drawRoundRect(0, 0, width(), height(), CornerSize, CornerSize);
    }
  });
}
