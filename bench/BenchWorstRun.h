#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

// The slowest pass, beside the mean Google Benchmark prints: an operator waits for every save and
// every report, not for their average, so a goal holds for the worst of them.
//
// `WorstPass` times each pass of a benchmark's loop on the wall clock and leaves the slowest in
// the counter `worst_ms`; a case of one pass a run is given `repeatedForTheWorst` instead, whose "max" row
// is the slowest of its repetitions.
class WorstPass {
public:
  explicit WorstPass(benchmark::State& state) : mState(state) {}
  ~WorstPass() { mState.counters["worst_ms"] = mWorstMs; }
  WorstPass(const WorstPass&) = delete;
  WorstPass& operator=(const WorstPass&) = delete;

  // Runs one pass, timed.
  template <class Pass>
  void time(Pass pass) {
    QElapsedTimer timer;
    timer.start();
    pass();
    mWorstMs = std::max(mWorstMs, double(timer.nsecsElapsed()) / 1e6);
  }

private:
  benchmark::State& mState;
  double mWorstMs = 0;
};

// Repeats a case of one pass a run five times and adds the slowest repetition to its statistics:
// `->Apply(repeatedForTheWorst)`.
inline void repeatedForTheWorst(benchmark::internal::Benchmark* bench) {
  bench->Repetitions(5)->ComputeStatistics("max", [](const std::vector<double>& runs) {
    return runs.empty() ? 0.0 : *std::max_element(runs.begin(), runs.end());
  });
}
