#include "platform/FreedMemory.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

namespace FreedMemory {

namespace {

// Long enough for the objects that held the work's results to be deleted (they go with the
// events that follow its end), short enough that the operator never sees the peak linger.
constexpr int kDelayMs = 1000;

// Enough that the threads decoding a page of jobs side by side seldom wait on each other.
constexpr int kPools = 4;

std::atomic<qint64> gReturnedNow{0};

}  // namespace

void keepFewPools() {
  if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kPools);
}

void returnSoon() {
  // Made anew for each application object, whose end takes the timer with it.
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setInterval(kDelayMs);
    QObject::connect(timer, &QTimer::timeout, [] {
      // Walking the heap takes some 15 ms at 300 MB: not on the user-interface thread.
      QThreadPool::globalInstance()->start([] { malloc_trim(0); });
    });
  }
  if (!timer->isActive()) timer->start();
}

void returnNow() {
  malloc_trim(0);
  ++gReturnedNow;
}

qint64 returnedNow() { return gReturnedNow; }

}  // namespace FreedMemory
