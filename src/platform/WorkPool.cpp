#include "platform/WorkPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/CryptoThreadState.h"

// The shares of one start or run, held by every helper that was lent to them, so that a helper
// that comes to them after the last share was taken finds nothing left and lets go.
struct WorkPool::Work {
  Work(qsizetype count, std::function<void(qsizetype)> share) : count(count), share(std::move(share)) {}

  // Takes shares until none is left.
  void workWhileLeft() {
    for (qsizetype taken = next.fetch_add(1); taken < count; taken = next.fetch_add(1)) {
      std::exception_ptr failed;
      try {
        share(taken);
      } catch (...) {
        failed = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      if (failed && !failure) failure = failed;
      if (++ended == count) allEnded.notify_all();
    }
  }

  // Works what is left, waits for the shares under way on helpers, and lets go of the work's
  // function here: a helper that comes late holds the shares, never what the work reads.
  void finish() {
    workWhileLeft();
    std::unique_lock lock(mutex);
    allEnded.wait(lock, [this] { return ended == count; });
    share = nullptr;
  }

  std::exception_ptr takeFailure() {
    const std::lock_guard lock(mutex);
    return std::exchange(failure, nullptr);
  }

  const qsizetype count;
  std::function<void(qsizetype)> share;  // called only for a share taken, so never once all ended
  std::atomic<qsizetype> next = 0;
  std::mutex mutex;
  std::condition_variable allEnded;
  qsizetype ended = 0;  // under the mutex
  std::exception_ptr failure;  // the first, under the mutex
};

WorkPool::WorkPool(int helpers) : mHelpers(std::max(helpers, 1)) {
  mThreads.setObjectName(QStringLiteral("WorkPool"));
  mThreads.setMaxThreadCount(mHelpers);
  mThreads.setExpiryTimeout(-1);  // kept: a save a minute would otherwise start its threads anew
}

WorkPool::~WorkPool() { mThreads.waitForDone(); }

int WorkPool::helpersLeavingRoom() {
  const int processors = int(std::thread::hardware_concurrency());
  return std::max(processors - 2, 1);
}

qsizetype WorkPool::shares(qsizetype size, qsizetype smallest) const {
  return std::clamp(size / std::max(smallest, qsizetype(1)), qsizetype(1), qsizetype(mHelpers) + 1);
}

void WorkPool::lend(const std::shared_ptr<Work>& work, qsizetype wanted) {
  const qsizetype lent = std::min(wanted, qsizetype(mHelpers));
  for (qsizetype helper = 0; helper < lent; ++helper) {
    const bool taken = mThreads.tryStart([work] {
      work->workWhileLeft();
      // A share that deciphered leaves no OpenSSL state behind on a thread that outlives it.
      CryptoThreadState::release();
    });
    if (!taken) break;  // every helper busy: the asking thread does the rest
    mLent.fetch_add(1, std::memory_order_relaxed);
  }
}

void WorkPool::run(qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers) {
  if (count <= 0) return;
  if (count == 1) return share(0);
  // The shares end before this returns, so the work may call the caller's function by reference.
  const auto work = std::make_shared<Work>(count, [&share](qsizetype i) { share(i); });
  lend(work, std::min(count - 1, qsizetype(std::max(mostHelpers, 0))));
  work->finish();
  if (const std::exception_ptr failure = work->takeFailure()) std::rethrow_exception(failure);
}

WorkPool::Shares WorkPool::start(qsizetype count, std::function<void(qsizetype)> share, int mostHelpers) {
  const auto work = std::make_shared<Work>(std::max(count, qsizetype(0)), std::move(share));
  lend(work, std::min(work->count, qsizetype(std::max(mostHelpers, 0))));
  return Shares(work);
}

WorkPool::Shares WorkPool::Shares::onWaiting(qsizetype count, std::function<void(qsizetype)> share) {
  return Shares(std::make_shared<Work>(std::max(count, qsizetype(0)), std::move(share)));
}

WorkPool::Shares& WorkPool::Shares::operator=(Shares&& other) noexcept {
  if (this != &other) {
    waitQuietly();
    mWork = std::move(other.mWork);
  }
  return *this;
}

WorkPool::Shares::~Shares() { waitQuietly(); }

void WorkPool::Shares::wait() {
  if (!mWork) return;
  mWork->finish();
  if (const std::exception_ptr failure = mWork->takeFailure()) std::rethrow_exception(failure);
}

void WorkPool::Shares::waitQuietly() noexcept {
  if (mWork) mWork->finish();
}

qsizetype WorkPool::sharesOn(const WorkPool* pool, qsizetype size, qsizetype smallest) {
  return pool ? pool->shares(size, smallest) : 1;
}

void WorkPool::runOn(WorkPool* pool, qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers) {
  if (pool) return pool->run(count, share, mostHelpers);
  for (qsizetype i = 0; i < count; ++i) share(i);
}

WorkPool::Shares WorkPool::startOn(WorkPool* pool, qsizetype count, std::function<void(qsizetype)> share,
                                   int mostHelpers) {
  if (pool) return pool->start(count, std::move(share), mostHelpers);
  return Shares::onWaiting(count, std::move(share));
}
