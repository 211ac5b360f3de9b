#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

// The slowest pass, beside the mean Google Benchmark prints: an operator waits for every save and
// every report, not for their average, so a goal holds for the worst of them.
//
// `WorstPass` times each pass of a benchmark's loop on the wall clock and leaves the slowest in
// the counter `worst_ms`; a case of one pass a run is given `repeatedForTheWorst` instead, whose "max" row
// is the slowest of its repetitions.
// The machine's load while a case ran, in its counter `load` (the system's one-minute average at
// its end): on a busy machine the worst pass is mostly waiting for a processor, and a figure means
// little without the load it was taken at.
inline void noteLoad(benchmark::State& state) {
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

// How long the calling thread has waited for a processor while ready to run, in milliseconds (the
// kernel's scheduling statistics; 0 where it keeps none).
inline double processorWaitMs() {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (!file) return 0;
  unsigned long long running = 0, waiting = 0;
  const bool read = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
  std::fclose(file);
  return read ? double(waiting) / 1e6 : 0;
}

class WorstPass {
public:
  explicit WorstPass(benchmark::State& state) : mState(state) {}
  // The worst pass's wall time, and how much of it the timing thread spent waiting for a processor.
  ~WorstPass() {
    mState.counters["worst_ms"] = mWorstMs;
    mState.counters["worst_waited_ms"] = mWorstWaitMs;
    noteLoad(mState);
  }
  WorstPass(const WorstPass&) = delete;
  WorstPass& operator=(const WorstPass&) = delete;

  // Runs one pass, timed.
  template <class Pass>
  void time(Pass pass) {
    const double waitedBefore = processorWaitMs();
    QElapsedTimer timer;
    timer.start();
    pass();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (ms > mWorstMs) {
      mWorstMs = ms;
      mWorstWaitMs = processorWaitMs() - waitedBefore;
    }
  }

private:
  benchmark::State& mState;
  double mWorstMs = 0;
  double mWorstWaitMs = 0;
};

// Repeats a case of one pass a run five times and adds the slowest repetition to its statistics:
// `->Apply(repeatedForTheWorst)`.
inline void repeatedForTheWorst(benchmark::internal::Benchmark* bench) {
  bench->Repetitions(5)->ComputeStatistics("max", [](const std::vector<double>& runs) {
    return runs.empty() ? 0.0 : *std::max_element(runs.begin(), runs.end());
  });
}
