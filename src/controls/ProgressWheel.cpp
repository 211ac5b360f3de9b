/*
 * Paints a ring of spokes and advances it by one step per timer tick. The timer runs between the
 * show and hide events, so a hidden wheel costs no repaints, and mStep keeps its value to go on
 * from when shown again.
 */
#include "controls/ProgressWheel.h"

#include <QPainter>
#include <algorithm>

#include "colour/T7NGUI.h"

namespace {
constexpr int kSpokes = 12;
// Twelve steps of 80 ms make a full turn in about 960 ms.
constexpr int kTurnMs = 80;
}  // namespace

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  mTimer.setInterval(kTurnMs);
  connect(&mTimer, &QTimer::timeout, this, [this] {
    mStep = (mStep + 1) % kSpokes;
    update();
  });
}

void ProgressWheel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  mTimer.start();
}

void ProgressWheel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  mTimer.stop();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto ink = T7NGUI::SmartBlack();
  // Without a theme group the palette's text colour serves.
  QColor colour = ink ? ink->color() : palette().windowText().color();
  const double radius = std::min(width(), height()) / 2.0;
  painter.translate(width() / 2.0, height() / 2.0);
  // At radius 16 the pen is 4 wide; below radius 6 the floor of 1.5 holds.
  const double penWidth = std::max(1.5, radius / 4);
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // The spoke at mStep is full strength; those behind it fade.
    colour.setAlphaF(0.15 + 0.85 * double((spoke - mStep + kSpokes) % kSpokes) / (kSpokes - 1));
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
    painter.rotate(360.0 / kSpokes);
  }
}
