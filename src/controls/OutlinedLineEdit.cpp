#include "controls/OutlinedLineEdit.h"

#include <QPainter>

#include "controls/TextContrast.h"

void OutlinedLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!hasFrame()) return;
  QPainter painter(this);
  painter.setPen(TextContrast::boundary());
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
