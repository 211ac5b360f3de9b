#include "instruments/DeferredCalls.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

#include "platform/Errors.h"
#include "platform/ProcessState.h"

namespace {

// Set once at start-up on the user-interface thread, read there when a call fails.
DeferredCalls::ErrorHandler& unhandledErrorHandler() {
  static DeferredCalls::ErrorHandler handler;
  return handler;
}

using Clock = std::chrono::steady_clock;

struct Call {
  Clock::time_point due;
  std::function<void()> run;
};

// Lives on the user-interface thread; its timer fires when the first call falls due.
class Queue {
public:
  Queue() {
    mTimer = new QTimer(&mContext);
    mTimer->setSingleShot(true);
    mTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(mTimer, &QTimer::timeout, &mContext, [this] { runDueCalls(); });
    mContext.moveToThread(QCoreApplication::instance()->thread());
  }

  void post(int delayMs, std::function<void()> run) {
    {
      QMutexLocker locked(&mLock);
      // Never due before an earlier call: one queue, one order.
      mLastDue = std::max(Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0)), mLastDue);
      mCalls.push_back({mLastDue, std::move(run)});
    }
    QMetaObject::invokeMethod(&mContext, [this] { armTimer(); }, Qt::QueuedConnection);
  }

  int pending() {
    QMutexLocker locked(&mLock);
    return int(mCalls.size());
  }

  void clear() {
    QMutexLocker locked(&mLock);
    mCalls.clear();
  }

private:
  void armTimer() {
    QMutexLocker locked(&mLock);
    if (mCalls.empty()) return mTimer->stop();
    const auto wait = std::chrono::duration<double, std::milli>(mCalls.front().due - Clock::now()).count();
    mTimer->start(std::max(0, int(std::ceil(wait))));
  }

  void runDueCalls() {
    for (;;) {
      std::function<void()> run;
      {
        QMutexLocker locked(&mLock);
        if (mCalls.empty() || mCalls.front().due > Clock::now()) break;
        run = std::move(mCalls.front().run);
        mCalls.pop_front();
      }
      try {
        run();
      } catch (const std::exception& error) {
        if (const DeferredCalls::ErrorHandler handler = unhandledErrorHandler())
          handler(error);
        else
          qWarning().noquote() << "Uncaught error in a deferred instrument call:" << error.what();
      }
    }
    armTimer();
  }

  QObject mContext;
  QTimer* mTimer;
  QMutex mLock;
  std::deque<Call> mCalls;
  Clock::time_point mLastDue;
};

Queue& queue() {
  // Made on first use and kept for the whole run: library threads may post until the end.
  static Queue* instance = new Queue;
  return *instance;
}

}  // namespace

namespace DeferredCalls {

void post(int delayMs, std::function<void()> call) { queue().post(delayMs, std::move(call)); }
int pending() { return queue().pending(); }
void clear() { queue().clear(); }
const ProcessState::OnReset kResetWithTheProcess([] {
  clear();
  setUnhandledErrorHandler({});
});

void setUnhandledErrorHandler(ErrorHandler handler) { unhandledErrorHandler() = std::move(handler); }

}  // namespace DeferredCalls
