#include "controls/RoundRectangle.h"

#include <QPainter>

#include "controls/Graphics.h"

RoundRectangle::RoundRectangle(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

void RoundRectangle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("RoundRectangle paint", [&] {
    Graphics graphics(painter);
    if (FillColor) {
      graphics.setColor(FillColor);
      graphics.fillRoundRect(0, 0, width(), height(), CornerSize, CornerSize);
    }
    if (BorderColor && BorderThickness > 0) {
      graphics.setColor(BorderColor);
      graphics.setPenSize(BorderThickness);
      graphics.drawRoundRect(0, 0, width(), height(), CornerSize, CornerSize);
    }
  });
}
