#pragma once

#include "platform/SideBySide.h"
#include "platform/WorkPool.h"

// The pool the program splits its work on, made and handed over as the application object hands
// the shell's, and taken back when it goes.
struct HandedWorkPool {
  WorkPool work;
  HandedWorkPool() { SideBySide::hand(&work); }
  ~HandedWorkPool() { SideBySide::hand(nullptr); }
  HandedWorkPool(const HandedWorkPool&) = delete;
  HandedWorkPool& operator=(const HandedWorkPool&) = delete;
};
