// Throughput of turning reflectance spectra into colour: every patch of every reading goes
// through the tristimulus computation, and most on to Lab.
#include <benchmark/benchmark.h>

#include <QList>
#include <QString>
#include <random>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/WeightingTables.h"

namespace {

// Smooth, printed-ink-like spectra (reflectance between 0.02 and 0.95), fixed by the seed so
// that runs compare.
const QList<QList<double>>& sampleSpectra() {
  static const QList<QList<double>> spectra = [] {
    std::mt19937 random(20261113);
    std::uniform_real_distribution<double> level(0.02, 0.95);
    QList<QList<double>> result;
    for (int n = 0; n < 256; ++n) {
      const double low = level(random), high = level(random), edge = 5 + n % 26;
      QList<double> spectrum;
      for (int i = 0; i < 36; ++i) spectrum.append(i < edge ? low : high);
      result.append(spectrum);
    }
    return result;
  }();
  return spectra;
}

void SpectrumToXYZ(benchmark::State& state, const char* illuminantName, const char* observerName) {
  const QString illuminant = QString::fromLatin1(illuminantName), observer = QString::fromLatin1(observerName);
  const QList<QList<double>>& spectra = sampleSpectra();
  qsizetype next = 0;
  for (auto _ : state) {
    double X, Y, Z;
    T7NCM::Spectral_ISO_Tristimulus_XYZ(spectra[next], X, Y, Z, illuminant, observer);
    benchmark::DoNotOptimize(X);
    benchmark::DoNotOptimize(Y);
    benchmark::DoNotOptimize(Z);
    next = (next + 1) % spectra.size();
  }
  state.SetItemsProcessed(state.iterations());
}
// The default pair, the last table of the lookup, and names in lower case.
BENCHMARK_CAPTURE(SpectrumToXYZ, D50_2, "D50", "2");
BENCHMARK_CAPTURE(SpectrumToXYZ, F12_10, "F12", "10");
BENCHMARK_CAPTURE(SpectrumToXYZ, d50_2_lower_case, "d50", "2");

void SpectrumToLab(benchmark::State& state) {
  const QString illuminant = QStringLiteral("D50"), observer = QStringLiteral("2");
  const QList<QList<double>>& spectra = sampleSpectra();
  qsizetype next = 0;
  for (auto _ : state) {
    double X, Y, Z, L, a, b;
    T7NCM::Spectral_ISO_Tristimulus_XYZ(spectra[next], X, Y, Z, illuminant, observer);
    T7NCM::XYZ2Lab(X, Y, Z, L, a, b, illuminant, observer);
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    next = (next + 1) % spectra.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpectrumToLab);

// The share of the lookup in the figures above.
void WeightingTableLookup(benchmark::State& state, const char* illuminantName, const char* observerName) {
  const QString illuminant = QString::fromLatin1(illuminantName), observer = QString::fromLatin1(observerName);
  for (auto _ : state) benchmark::DoNotOptimize(T7NCM::FindWeightingTable(illuminant, observer));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(WeightingTableLookup, D50_2, "D50", "2");
BENCHMARK_CAPTURE(WeightingTableLookup, F12_10, "F12", "10");

}  // namespace

BENCHMARK_MAIN();
