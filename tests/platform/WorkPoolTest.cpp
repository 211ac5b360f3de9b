#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/WorkPool.h"

namespace {

// Counts the threads that ever ran a share: a thread's own flag starts unset on every new thread,
// so a thread made anew for a call counts again even where the system gives it a used id.
std::atomic<int> threadsSeen = 0;
void noteThread() {
  thread_local bool seen = false;
  if (!std::exchange(seen, true)) ++threadsSeen;
}

// Holds the shares that reach it until it is opened.
class Gate {
public:
  void pass() {
    std::unique_lock lock(mMutex);
    ++mWaiting;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mOpen; });
  }
  void waitForWaiting(int count) {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mWaiting >= count; });
  }
  void open() {
    const std::lock_guard lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mWaiting = 0;
  bool mOpen = false;
};

}  // namespace

TEST(WorkPoolTest, RunsEveryShareOnceAndReturnsWhenAllEnded) {
  WorkPool pool(3);
  for (const qsizetype count : {0, 1, 2, 4, 100}) {
    std::vector<std::atomic<int>> runs(size_t(count + 1));
    pool.run(count, [&](qsizetype share) {
      QThread::usleep(share % 7 == 0 ? 2000 : 0);  // a few slow ones, ended before run returns
      ++runs[size_t(share)];
    });
    for (qsizetype share = 0; share < count; ++share) EXPECT_EQ(runs[size_t(share)], 1) << share << " of " << count;
    EXPECT_EQ(runs[size_t(count)], 0) << count;
  }
}

TEST(WorkPoolTest, KeepsItsThreadsFromCallToCall) {
  WorkPool pool(3);
  threadsSeen = 0;
  noteThread();  // the asking thread
  for (int call = 0; call < 50; ++call) {
    pool.run(8, [](qsizetype) {
      noteThread();
      QThread::usleep(200);
    });
  }
  EXPECT_GE(threadsSeen, 2) << "the work was split";
  EXPECT_LE(threadsSeen, 4) << "the three helpers and the asking thread, whatever the number of calls";
}

TEST(WorkPoolTest, TheAskingThreadWorksAloneWhenEveryHelperIsTaken) {
  WorkPool pool(2);
  Gate gate;
  WorkPool::Shares holding = pool.start(2, [&](qsizetype) { gate.pass(); });
  gate.waitForWaiting(2);

  std::set<std::thread::id> workers;
  pool.run(6, [&](qsizetype) { workers.insert(std::this_thread::get_id()); });  // one thread: no lock needed
  EXPECT_EQ(workers, std::set{std::this_thread::get_id()});
  gate.open();
  holding.wait();
}

TEST(WorkPoolTest, AShareMaySplitItsOwnWorkOnThePool) {
  WorkPool pool(1);
  std::atomic<int> inner = 0;
  pool.run(4, [&](qsizetype) { pool.run(4, [&](qsizetype) { ++inner; }); });
  EXPECT_EQ(inner, 16);
}

TEST(WorkPoolTest, RaisesTheFirstFailureOnceEveryShareEnded) {
  WorkPool pool(3);
  std::atomic<int> ended = 0;
  const auto share = [&](qsizetype i) {
    QThread::usleep(500);
    ++ended;
    if (i == 1) throw std::runtime_error("share 1 failed");
  };
  EXPECT_THROW(pool.run(8, share), std::runtime_error);
  EXPECT_EQ(ended, 8);

  ended = 0;
  WorkPool::Shares started = pool.start(8, share);
  EXPECT_THROW(started.wait(), std::runtime_error);
  EXPECT_EQ(ended, 8);
  EXPECT_NO_THROW(started.wait()) << "raised once";
}

TEST(WorkPoolTest, StartedSharesNoHelperTookAreWorkedByTheWaiter) {
  WorkPool pool(1);
  Gate gate;
  WorkPool::Shares holding = pool.start(1, [&](qsizetype) { gate.pass(); });
  gate.waitForWaiting(1);

  std::vector<std::thread::id> workers(3);
  {
    WorkPool::Shares started = pool.start(3, [&](qsizetype i) { workers[size_t(i)] = std::this_thread::get_id(); });
  }  // waited for as it goes, on this thread
  EXPECT_EQ(workers, std::vector(3, std::this_thread::get_id()));
  gate.open();
}

TEST(WorkPoolTest, LeavesTheUserInterfaceThreadAndOneProcessorFree) {
  const int processors = int(std::thread::hardware_concurrency());
  EXPECT_EQ(WorkPool::helpersLeavingRoom(), std::max(processors - 2, 1));
  EXPECT_EQ(WorkPool(0).helpers(), 1);

  const WorkPool pool(3);
  EXPECT_EQ(pool.shares(100, 10), 4) << "the helpers and the asking thread";
  EXPECT_EQ(pool.shares(25, 10), 2);
  EXPECT_EQ(pool.shares(5, 10), 1) << "small work stays on the asking thread";
}

// A value later is worked once, by a free helper or else by the first to ask, copies share it, and
// a failure is raised on every ask; without a pool it is worked by the thread that asks.
TEST(WorkPoolTest, AValueLaterIsWorkedOnceWhereverItIsAskedFor) {
  WorkPool pool(1);
  std::atomic<int> worked = 0;
  Gate gate;
  const WorkPool::Later<std::thread::id> onHelper(&pool, [&] {
    ++worked;
    gate.pass();
    return std::this_thread::get_id();
  });
  gate.waitForWaiting(1);
  const WorkPool::Later<std::thread::id> leftOver(&pool, [&] { return std::this_thread::get_id(); });
  EXPECT_TRUE(onHelper.onPool());
  gate.open();
  const WorkPool::Later<std::thread::id> copy = onHelper;
  EXPECT_NE(copy.get(), std::this_thread::get_id());
  EXPECT_EQ(onHelper.get(), copy.get());
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(leftOver.get(), std::this_thread::get_id()) << "the only helper was taken: worked by the asker";

  std::thread::id worker;
  const WorkPool::Later<int> here(nullptr, [&] {
    worker = std::this_thread::get_id();
    return 7;
  });
  EXPECT_FALSE(here.onPool());
  EXPECT_EQ(worker, std::thread::id()) << "not worked before it is asked for";
  EXPECT_EQ(here.get(), 7);
  EXPECT_EQ(worker, std::this_thread::get_id());

  const WorkPool::Later<int> failing(&pool, []() -> int { throw std::runtime_error("no value"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_THROW(failing.get(), std::runtime_error) << "raised again, not a value left unset";
  EXPECT_FALSE(WorkPool::Later<int>().valid());
}

// Work whose owner was handed a pool splits on it; without one, on the asking thread alone.
TEST(WorkPoolTest, WorkOnAPoolGivenOrNone) {
  WorkPool pool(2);
  EXPECT_EQ(WorkPool::sharesOn(&pool, 100, 1), 3);
  std::atomic<int> runs = 0;
  WorkPool::runOn(&pool, 5, [&](qsizetype) { ++runs; });
  EXPECT_EQ(runs, 5);
  EXPECT_GT(pool.helpersLent(), 0) << "an idle pool lends its helpers";

  EXPECT_EQ(WorkPool::sharesOn(nullptr, 100, 1), 1);
  std::set<std::thread::id> workers;
  WorkPool::runOn(nullptr, 5, [&](qsizetype) { workers.insert(std::this_thread::get_id()); });
  WorkPool::startOn(nullptr, 3, [&](qsizetype) { workers.insert(std::this_thread::get_id()); }).wait();
  EXPECT_EQ(workers, std::set{std::this_thread::get_id()});
}
