/*
 * Draws two triangles and turns a press into the signal of its half. Painting and pressing both
 * split at half the height, so they must change together.
 */
#include "controls/UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "colour/T7NGUI.h"

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
}

void UpDownArrows::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(T7NGUI::themeColor(isEnabled() ? T7NGUI::SmartBlack() : T7NGUI::smartGray()));
  const double w = width(), middle = height() / 2.0;
  // In a widget 12 wide and 20 high: base from (1, 8) to (11, 8), tip at (6, 1).
  painter.drawPolygon(QPolygonF({{1, middle - 2}, {w - 1, middle - 2}, {w / 2, 1}}));
  painter.drawPolygon(QPolygonF({{1, middle + 2}, {w - 1, middle + 2}, {w / 2, height() - 1.0}}));
}

void UpDownArrows::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return QWidget::mousePressEvent(event);
  // The exact middle counts as lower.
  if (event->position().y() < height() / 2.0)
    emit UpPressed();
  else
    emit DownPressed();
}
