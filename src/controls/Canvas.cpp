/*
 * Runs the owner's functions for painting, a left press and its release; mPressTaken carries
 * MouseDown's answer over to the release.
 */
#include "controls/Canvas.h"

#include <QMouseEvent>

#include "controls/Graphics.h"

void Canvas::paintEvent(QPaintEvent*) {
  if (!Paint) return;
  QPainter painter(this);
  runHandler("Canvas paint", [&] { Paint(painter); });
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  // Cleared first, so a press that never reaches MouseDown counts as untaken.
  mPressTaken = false;
  if (MouseDown && event->button() == Qt::LeftButton) runHandler("Canvas press", [&] { mPressTaken = MouseDown(); });
  event->setAccepted(mPressTaken);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!std::exchange(mPressTaken, false) || event->button() != Qt::LeftButton) return event->ignore();
  if (MouseUp) runHandler("Canvas release", [&] { MouseUp(); });
}
