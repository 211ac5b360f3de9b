#pragma once

// The own thread of a simulated instrument library: the instrument's work and the library's
// callbacks run there, not on the caller's thread, as a real library's do. Timed tasks run in
// order of their due time, then of posting.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class SimulatorThread {
public:
  SimulatorThread() = default;
  SimulatorThread(const SimulatorThread&) = delete;
  SimulatorThread& operator=(const SimulatorThread&) = delete;

  ~SimulatorThread() {
    {
      std::lock_guard<std::mutex> locked(mLock);
      mStopping = true;
      mTasks.clear();
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
  }

  void schedule(int delayMs, std::function<void()> task) {
    std::lock_guard<std::mutex> locked(mLock);
    if (!mThread.joinable()) mThread = std::thread([this] { run(); });
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    auto place = std::upper_bound(mTasks.begin(), mTasks.end(), due,
                                  [](Clock::time_point when, const Task& t) { return when < t.due; });
    mTasks.insert(place, Task{due, std::move(task)});
    mWake.notify_all();
  }

  // Drops every task not yet started and waits for the one running, if any. Never call it from
  // a task, nor while holding a lock that a task takes.
  void cancelAll() {
    std::lock_guard<std::mutex> quiet(mRunning);
    std::lock_guard<std::mutex> locked(mLock);
    mTasks.clear();
    ++mEpoch;
    mIdle.notify_all();
  }

  // Waits until no task is left to run; false after the time-out.
  bool waitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> locked(mLock);
    return mIdle.wait_for(locked, std::chrono::milliseconds(timeoutMs), [this] { return mTasks.empty() && !mBusy; });
  }

private:
  using Clock = std::chrono::steady_clock;

  struct Task {
    Clock::time_point due;
    std::function<void()> run;
  };

  void run() {
    std::unique_lock<std::mutex> locked(mLock);
    while (!mStopping) {
      if (mTasks.empty()) {
        mWake.wait(locked);
        continue;
      }
      const Clock::time_point due = mTasks.front().due;  // the queue may change while waiting
      if (mWake.wait_until(locked, due) == std::cv_status::no_timeout) continue;
      if (mTasks.empty() || mTasks.front().due > Clock::now()) continue;
      std::function<void()> task = std::move(mTasks.front().run);
      mTasks.pop_front();
      mBusy = true;
      const std::uint64_t epoch = mEpoch;
      locked.unlock();
      {
        // Locks in the order cancelAll takes them; a task cancelled meanwhile does not run.
        std::lock_guard<std::mutex> running(mRunning);
        bool cancelled;
        {
          std::lock_guard<std::mutex> relocked(mLock);
          cancelled = epoch != mEpoch;
        }
        if (!cancelled) task();
      }
      locked.lock();
      mBusy = false;
      mIdle.notify_all();
    }
  }

  std::mutex mLock;
  std::mutex mRunning;  // held while a task runs
  std::condition_variable mWake;
  std::condition_variable mIdle;
  std::deque<Task> mTasks;
  std::thread mThread;
  std::uint64_t mEpoch = 0;  // counts cancellations
  bool mBusy = false;        // a task was taken from the queue and has not ended
  bool mStopping = false;
};

// Sets the delay of the named step of an instrument's work, or of every step for "all"; false
// when no step has that name.
inline bool setSimulatorDelay(std::initializer_list<std::pair<const char*, int*>> steps, const std::string& name,
                              int milliseconds) {
  bool known = false;
  for (const auto& [step, delay] : steps) {
    if (name != step && name != "all") continue;
    *delay = milliseconds;
    known = true;
  }
  return known;
}
