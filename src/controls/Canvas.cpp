#include "controls/Canvas.h"

#include "controls/Graphics.h"

void Canvas::paintEvent(QPaintEvent*) {
  if (!Paint) return;
  QPainter painter(this);
  runHandler("Canvas paint", [&] { Paint(painter); });
}
