#pragma once

#include <QPainter>
#include <QRectF>

// Small shapes drawn again and again at the same place within a pixel, a list's selection ring
// and difference swatch on every row, are laid from a picture kept of them rather than rasterized
// afresh: an antialiased ellipse or rounded rectangle costs Qt a path, its stroke and its spans at
// every call. A shape is kept from its second drawing, per thread, the latest two megabytes of them.
namespace KeptShapes {

// What painter.drawEllipse(box) draws with the painter's pen and brush.
void drawEllipse(QPainter& painter, const QRectF& box);

// What painter.drawRoundedRect(box, xRadius, yRadius) draws with the painter's pen and brush.
void drawRoundedRect(QPainter& painter, const QRectF& box, double xRadius, double yRadius);

}  // namespace KeptShapes
