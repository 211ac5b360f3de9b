#pragma once

#include "platform/SideBySide.h"
#include "platform/WorkPool.h"

// The pool the program splits its work on, made and handed over as the application object hands
// the shell's, and taken back when it goes.
struct HandedWorkPool {
  WorkPool work;
  HandedWorkPool() {
    SideBySide::hand(&work);
    handed() = &work;
  }
  ~HandedWorkPool() {
    SideBySide::hand(nullptr);
    handed() = nullptr;
  }
  HandedWorkPool(const HandedWorkPool&) = delete;
  HandedWorkPool& operator=(const HandedWorkPool&) = delete;

  // The bench program's pool while one is made, for the benches that hand it down as the shell
  // does; null otherwise.
  static WorkPool*& handed() {
    static WorkPool* pool = nullptr;
    return pool;
  }
};
