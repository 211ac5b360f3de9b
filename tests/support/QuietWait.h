#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

// Waits until work that may start more work has ended: `busy` false, and staying false for
// `quietMs` at a stretch (an answer may ask again at once, or from a timer a little later).
// Measured by the clock rather than by rounds of the event loop, so that a loaded machine, which
// runs timers late, does not end the wait early. False when the work is still going at the limit.
inline bool waitUntilQuiet(const std::function<bool()>& busy, int quietMs = 250, int limitMs = 20000) {
  const QDeadlineTimer deadline(limitMs);
  while (!deadline.hasExpired()) {
    if (!QTest::qWaitFor([&] { return !busy(); }, int(deadline.remainingTime()))) return false;
    if (!QTest::qWaitFor(busy, quietMs)) return true;
  }
  return false;
}
