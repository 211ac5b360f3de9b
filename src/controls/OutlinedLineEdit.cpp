#include "controls/OutlinedLineEdit.h"

#include <QPainter>

#include "controls/BoundaryStyle.h"
#include "controls/TextContrast.h"

void OutlinedLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!hasFrame()) return;
  QPainter painter(this);
  // Along whole screen pixels, one wide: where the window is drawn smaller, an edge of one unit
  // would fall between two rows of pixels and fade.
  const QRectF edge = BoundaryStyle::pixelCentresIn(painter, QRectF(rect()));
  if (edge.isEmpty()) return;
  painter.setPen(QPen(TextContrast::boundary(), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(edge);
}
