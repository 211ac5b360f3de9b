#pragma once

#include <QRect>

#include "controls/LockingLayout.h"

// The controls of the trend page stand at their designed frames and keep their distances to the
// edges they are locked to.
namespace TrendLayout {

using L = LockingLayout::Lock;

template <class Control>
Control* place(Control* control, const QRect& frame, LockingLayout::Locks locks) {
  control->setGeometry(frame);
  LockingLayout::lock(control, locks);
  return control;
}

}  // namespace TrendLayout
