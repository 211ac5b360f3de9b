#pragma once

#include <QThreadPool>
#include <QtGlobal>
#include <climits>
#include <functional>
#include <memory>

// The threads that work which pays to split runs on: one pool for the whole program, made by the
// shell and handed down, so that a save, a large document's deciphering and a count of the
// portal's jobs running at once share the processors instead of each starting threads of its own.
// Its threads are made as work first asks for them and kept until the pool goes.
//
// Work is given as numbered shares that need nothing of one another. Helpers take shares one by
// one as they come free, and the thread that waits takes the ones left over, so that nothing
// waits on a busy pool: when every helper is taken by other work, the asking thread does the
// work alone, as it would without a pool, and a share may itself split its work on the same pool.
class WorkPool {
public:
  class Shares;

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

  // How many shares `size` splits into, at most one for each `smallest` of it, and at most as
  // many as the helpers and the asking thread can work at once; at least one.
  qsizetype shares(qsizetype size, qsizetype smallest) const;

  // Runs share(0) to share(count - 1) on the calling thread and up to `mostHelpers` helpers, and
  // returns when all have ended. The first failure of a share is raised here, once all ended.
  void run(qsizetype count, const std::function<void(qsizetype)>& share, int mostHelpers = INT_MAX);

  // Starts share(0) to share(count - 1) on up to `mostHelpers` helpers and returns at once; the
  // shares no helper took are worked by the thread that waits for them.
  Shares start(qsizetype count, std::function<void(qsizetype)> share, int mostHelpers = INT_MAX);

private:
  struct Work;
  // Lends up to `wanted` helpers that are free now to the work; queues nothing, so no helper is
  // later taken by shares already worked.
  void lend(const std::shared_ptr<Work>& work, qsizetype wanted);

  const int mHelpers;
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
