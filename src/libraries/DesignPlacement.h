#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "controls/LockingLayout.h"

// The tools give every control's frame in their own design coordinates, also for a control that
// lies inside another one: the frame is moved into the parent's coordinates, then the control is
// locked from there, so that it follows its parent's edges from the design size on.
template <typename Control>
Control* placeInDesign(const QWidget* container, Control* control, const QRect& frame, LockingLayout::Locks locks) {
  control->setGeometry(frame.translated(-control->parentWidget()->mapTo(container, QPoint(0, 0))));
  LockingLayout::lock(control, locks);
  return control;
}
