#pragma once

#include "platform/WorkPool.h"

// The pool the program splits its work on, made by a bench program as the shell's application
// makes its own, for the stores, sessions, caches and painters it makes to be handed as the
// shell hands them its pool.
struct HandedWorkPool {
  WorkPool work;
  HandedWorkPool() { handed() = &work; }
  ~HandedWorkPool() { handed() = nullptr; }
  HandedWorkPool(const HandedWorkPool&) = delete;
  HandedWorkPool& operator=(const HandedWorkPool&) = delete;

  // The bench program's pool while one is made, for the benches that hand it down as the shell
  // does; null otherwise.
  static WorkPool*& handed() {
    static WorkPool* pool = nullptr;
    return pool;
  }
};
