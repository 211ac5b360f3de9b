/*
 * Keeps one borrowed pointer for the whole test program: setTestWorkPool stores it, testWorkPool
 * dereferences it, and neither owns the pool.
 */
#include "support/TestWorkPool.h"

#include <QtGlobal>

namespace {

WorkPool* theTestWorkPool = nullptr;

}  // namespace

WorkPool& testWorkPool() {
  Q_ASSERT_X(theTestWorkPool, "testWorkPool", "no pool was handed before a fixture asked for it");
  return *theTestWorkPool;
}

void setTestWorkPool(WorkPool* pool) { theTestWorkPool = pool; }
