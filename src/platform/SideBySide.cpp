/*
 * Forwards split work to the pool held in one atomic pointer, read afresh at each call, and does
 * without a pool while that pointer is null.
 */
#include "platform/SideBySide.h"

#include <atomic>

namespace SideBySide {

namespace {

std::atomic<WorkPool*>& handed() {
  static std::atomic<WorkPool*> pool = nullptr;
  return pool;
}

}  // namespace

WorkPool* hand(WorkPool* pool) { return handed().exchange(pool); }

qsizetype shares(qsizetype size, qsizetype smallest) {
  WorkPool* pool = handed().load();
  return pool ? pool->shares(size, smallest) : 1;
}

void run(qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers) {
  // Loaded once into a local, so a hand() on another thread cannot make it null between test and
  // use.
  if (WorkPool* pool = handed().load()) return pool->run(count, share, mostHelpers);
  for (qsizetype i = 0; i < count; ++i) share(i);
}

WorkPool::Shares start(qsizetype count, std::function<void(qsizetype)> share, int mostHelpers) {
  if (WorkPool* pool = handed().load()) return pool->start(count, std::move(share), mostHelpers);
  return WorkPool::Shares::onWaiting(count, std::move(share));
}

}  // namespace SideBySide
