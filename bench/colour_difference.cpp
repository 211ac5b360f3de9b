// Colour-difference formulas and spectrum-to-Lab against Little CMS, on the same random Lab
// pairs in one run. After the usual table it prints our time over Little CMS's per formula:
// below 1 means ours is faster.
//
// Little CMS's cmsCIE94DeltaE is the symmetric variant (geometric mean chroma, textile
// constants), not the graphic-arts form; the two cost the same kind of work.

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <QList>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMTristimulus.h"

namespace {

// Both pair loops and itemsPerIteration use this count, so the time per pair stays right if it
// changes.
constexpr int kPairs = 4096;

struct Pairs {
  std::vector<cmsCIELab> first, second;
  std::vector<std::shared_ptr<CMLab>> firstLab, secondLab;
  std::vector<QList<double>> spectra;

  // The fixed seed gives the generator the same sequence in every run, and all the pair benchmarks
  // read this one set, so their times compare like with like.
  Pairs() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> L(0.0, 100.0), ab(-100.0, 100.0), reflectance(0.02, 0.95);
    for (int i = 0; i < kPairs; ++i) {
      first.push_back({L(random), ab(random), ab(random)});
      // The second colour is a small step from the first: L rises by 0 to 5, a and b move by up to
      // 5 either way. L is not clamped, so 98 with a draw of 60 becomes 101.
      second.push_back({first.back().L + L(random) / 20, first.back().a + ab(random) / 20, first.back().b + ab(random) / 20});
      // The same numbers again as shared CMLab objects, so that byType measures the very colours
      // the plain formulas get.
      firstLab.push_back(std::make_shared<CMLab>(first.back().L, first.back().a, first.back().b, "D50", "2"));
      secondLab.push_back(std::make_shared<CMLab>(second.back().L, second.back().a, second.back().b, "D50", "2"));
    }
    for (int i = 0; i < 256; ++i) {
      QList<double> spectrum;
      for (int band = 0; band < 36; ++band) spectrum.append(reflectance(random));
      spectra.push_back(spectrum);
    }
  }
};

const Pairs& pairs() {
  // Built at the first call and then kept. The benchmarks call this before their timed loop, so
  // the building is not measured.
  static const Pairs shared;
  return shared;
}

// Taking the lambda's own type lets the compiler inline it, so no indirect call is added to either
// side's time.
template <class Formula>
void overAllPairs(benchmark::State& state, Formula formula) {
  const Pairs& p = pairs();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPairs; ++i) sum += formula(p.first[i], p.second[i]);
    // Using the sum keeps the compiler from dropping formula calls whose results nobody reads.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

void Ours_CIEDE2000(benchmark::State& state) {
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return T7NCM::dE2000(x.L, x.a, x.b, y.L, y.a, y.b); });
}
void LittleCMS_CIEDE2000(benchmark::State& state) {
  // The three ones are the lightness, chroma and hue weights, which leave the formula unweighted.
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return cmsCIE2000DeltaE(&x, &y, 1, 1, 1); });
}
void Ours_CMC(benchmark::State& state) {
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return T7NCM::dECMC21(x.L, x.a, x.b, y.L, y.a, y.b); });
}
void LittleCMS_CMC(benchmark::State& state) {
  // Lightness weight 2 and chroma weight 1, the 2:1 form.
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return cmsCMCdeltaE(&x, &y, 2, 1); });
}
void Ours_CIE94(benchmark::State& state) {
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return T7NCM::dE1994_GA(x.L, x.a, x.b, y.L, y.a, y.b); });
}
void LittleCMS_CIE94(benchmark::State& state) {
  overAllPairs(state, [](const cmsCIELab& x, const cmsCIELab& y) { return cmsCIE94DeltaE(&x, &y); });
}

// The call a patch makes: by type, on Lab values.
void byType(benchmark::State& state, T7NCM::DeltaETypes type) {
  const Pairs& p = pairs();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPairs; ++i) sum += T7NCM::calculateDeltaE(type, p.firstLab[i], p.secondLab[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
void calculateDeltaE_CIEDE2000(benchmark::State& state) { byType(state, T7NCM::DeltaETypes::CIE2000); }
void calculateDeltaE_CMC(benchmark::State& state) { byType(state, T7NCM::DeltaETypes::CMC); }
void calculateDeltaE_CIE94(benchmark::State& state) { byType(state, T7NCM::DeltaETypes::CIE94); }

// A reflectance spectrum to L*, a*, b* under D50 2°: weighting tables, then CIELAB.
void SpectrumToLab(benchmark::State& state) {
  const Pairs& p = pairs();
  // Made once outside the loop, so that building the strings is not part of the time per spectrum.
  const QString illuminant = QStringLiteral("D50"), observer = QStringLiteral("2");
  for (auto _ : state) {
    double sum = 0;
    for (const QList<double>& spectrum : p.spectra) {
      double X, Y, Z, L = 0, a = 0, b = 0;
      T7NCM::Spectral_ISO_Tristimulus_XYZ(spectrum, X, Y, Z, illuminant, observer);
      T7NCM::XYZ2Lab(X, Y, Z, L, a, b, illuminant, observer);
      sum += L + a + b;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * qint64(p.spectra.size()));
}

// printRatios finds results by these function names, a prefix plus the formula. After a rename,
// time() returns 0 and that formula's line is silently left out.
BENCHMARK(Ours_CIEDE2000);
BENCHMARK(LittleCMS_CIEDE2000);
BENCHMARK(calculateDeltaE_CIEDE2000);
BENCHMARK(Ours_CMC);
BENCHMARK(LittleCMS_CMC);
BENCHMARK(calculateDeltaE_CMC);
BENCHMARK(Ours_CIE94);
BENCHMARK(LittleCMS_CIE94);
BENCHMARK(calculateDeltaE_CIE94);
BENCHMARK(SpectrumToLab);

// Keeps each benchmark's time per item beside the console table: the median when repetitions
// are asked for (--benchmark_repetitions), else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string& name = run.run_name.function_name;
      // A median replaces single runs and, once noted in mFromMedian, is not overwritten by a
      // later one. Without a median the last single run stays. Runs with no iterations carry no
      // usable time and are passed over.
      if (median || (run.run_type == Run::RT_Iteration && run.iterations > 0 && !mFromMedian.count(name))) {
        // The adjusted time is per iteration, in the benchmark's time unit, nanoseconds by
        // default. For example, 409,600 ns over 4,096 pairs is stored as 100 ns. Registering a
        // benchmark with another unit would make the printed "ns" wrong.
        mNanosecondsPerItem[name] = run.GetAdjustedCPUTime() / itemsPerIteration(name);
        if (median) mFromMedian.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    std::printf("\nTime per pair, ours / Little CMS (below 1: ours faster)\n");
    for (const char* formula : {"CIEDE2000", "CMC", "CIE94"}) {
      const double theirs = time(std::string("LittleCMS_") + formula);
      const double ours = time(std::string("Ours_") + formula), byType = time(std::string("calculateDeltaE_") + formula);
      // All three times are needed for a line, and the check also keeps the division off zero.
      if (theirs == 0 || ours == 0 || byType == 0) continue;  // left out by --benchmark_filter
      std::printf("  %-10s formula %7.2f ns / %7.2f ns = %.2f;  calculateDeltaE on Lab values %7.2f ns = %.2f\n", formula,
                  ours, theirs, ours / theirs, byType, byType / theirs);
    }
    if (time("SpectrumToLab") > 0)
      std::printf("Spectrum to Lab (D50, 2 degrees): %.1f ns per spectrum\n", time("SpectrumToLab"));
  }

private:
  // Must agree with the items each benchmark handles per iteration: 256 spectra or 4,096 pairs. A
  // benchmark with another count needs its own case here.
  static double itemsPerIteration(const std::string& name) { return name == "SpectrumToLab" ? pairs().spectra.size() : kPairs; }
  // Returns 0 for a benchmark that stored no time, which printRatios reads as not run.
  double time(const std::string& name) const {
    const auto found = mNanosecondsPerItem.find(name);
    return found == mNanosecondsPerItem.end() ? 0.0 : found->second;
  }

  std::map<std::string, double> mNanosecondsPerItem;
  std::set<std::string> mFromMedian;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever remains is a mistyped or foreign
  // argument and ends the program before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Only after the run, since ReportRuns fills the times as benchmarks finish.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
