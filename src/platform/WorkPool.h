#pragma once

#include <QThreadPool>
#include <QtGlobal>
#include <atomic>
#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The threads that work which pays to split runs on: one pool for the whole program, made by the
// shell's application object and handed down to the objects whose work splits (the job store, the
// history values session, the portal cache, the report's painters), so that a save, a large
// document's deciphering and a count of the portal's jobs running at once share the processors
// instead of each starting threads of its own. Its threads are made as work first asks for them
// and kept until the pool goes; nothing starts a thread for one call.
//
// Work is given as numbered shares that need nothing of one another. Helpers take shares one by
// one as they come free, and the thread that waits takes the ones left over, so that nothing
// waits on a busy pool: when every helper is taken by other work, the asking thread does the
// work alone, as it would without a pool, and a share may itself split its work on the same pool.
class WorkPool {
public:
  class Shares;
  template <class T>
  class Later;

  // A pool of `helpers` threads, at least one.
  explicit WorkPool(int helpers = helpersLeavingRoom());
  // Waits for the shares its helpers took.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The processors less two: one for the user-interface thread, which works the shares of what it
  // asks for itself, and one left free for the rest of the system; at least one.
  static int helpersLeavingRoom();
  int helpers() const { return mHelpers; }
  // How many times a helper has been lent to work so far, whether or not a share was left for it
  // when it came: what tells whether the work of an object handed this pool reached it.
  qint64 helpersLent() const { return mLent.load(std::memory_order_relaxed); }

  // How many shares `size` splits into, at most one for each `smallest` of it, and at most as
  // many as the helpers and the asking thread can work at once; at least one.
  qsizetype shares(qsizetype size, qsizetype smallest) const;

  // Runs share(0) to share(count - 1) on the calling thread and up to `mostHelpers` helpers, and
  // returns when all have ended. The first failure of a share is raised here, once all ended.
  void run(qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers = INT_MAX);

  // Starts share(0) to share(count - 1) on up to `mostHelpers` helpers and returns at once; the
  // shares no helper took are worked by the thread that waits for them.
  Shares start(qsizetype count, std::function<void(qsizetype)> share, int mostHelpers = INT_MAX);

  // The same for work whose owner may have been handed no pool (a tool, a test or a fuzz program
  // that means none): on `pool` when there is one, else every share on the asking thread, since
  // a share then waits for nothing but the one before it.
  static qsizetype sharesOn(const WorkPool* pool, qsizetype size, qsizetype smallest);
  static void runOn(WorkPool* pool, qsizetype count, const std::function<void(qsizetype)>& share,
                    int mostHelpers = INT_MAX);
  static Shares startOn(WorkPool* pool, qsizetype count, std::function<void(qsizetype)> share,
                        int mostHelpers = INT_MAX);

private:
  struct Work;
  // Lends up to `wanted` helpers that are free now to the work; queues nothing, so no helper is
  // later taken by shares already worked.
  void lend(const std::shared_ptr<Work>& work, qsizetype wanted);

  const int mHelpers;
  std::atomic<qint64> mLent = 0;
  QThreadPool mThreads;
};

// Shares under way. Waited for on every way out: a share reads what its starter handed it.
class WorkPool::Shares {
public:
  // Shares worked by the thread that waits for them, for work without a pool.
  static Shares onWaiting(qsizetype count, std::function<void(qsizetype)> share);

  Shares() = default;
  Shares(Shares&&) noexcept = default;
  Shares& operator=(Shares&& other) noexcept;
  ~Shares();

  // Works the shares no helper has taken, waits for those under way, and raises the first
  // failure of a share (once; a later wait returns at once).
  void wait();

private:
  friend class WorkPool;
  explicit Shares(std::shared_ptr<Work> work) : mWork(std::move(work)) {}
  void waitQuietly() noexcept;

  std::shared_ptr<Work> mWork;
};

// One value worked out on the pool, shared by every copy: begun at once on a helper that is free,
// else worked by the first thread that asks for it, as Shares are. Made without a pool, it is
// worked by the first thread that asks, which suits work that must run on that thread.
template <class T>
class WorkPool::Later {
public:
  Later() = default;  // no value: not valid
  Later(WorkPool* pool, std::function<T()> work) : mState(std::make_shared<State>()), mOnPool(pool != nullptr) {
    auto share = [state = mState.get(), work = std::move(work)](qsizetype) { state->value.emplace(work()); };
    mState->shares = pool ? pool->start(1, std::move(share), 1) : Shares::onWaiting(1, std::move(share));
  }

  bool valid() const { return mState != nullptr; }
  // Whether it was begun on the pool, so that the thread which asks for it may be any.
  bool onPool() const { return mOnPool; }

  // Works the value here unless a helper took it, waits for the helper that did, and raises what
  // the work raised, on every call.
  const T& get() const {
    const std::lock_guard lock(mState->mutex);
    if (!mState->value && !mState->failure) {
      try {
        mState->shares.wait();
      } catch (...) {
        mState->failure = std::current_exception();
      }
    }
    if (mState->failure) std::rethrow_exception(mState->failure);
    return *mState->value;
  }

private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    std::exception_ptr failure;
    Shares shares;  // last: waited for before the value it writes goes
  };
  std::shared_ptr<State> mState;
  bool mOnPool = false;
};
