// One spot reading in auto select on a shown QC panel whose bar holds 500 patches: a defined
// substrate and spot solids with reference spectra. Each reading is a fresh copy, so that its Lab
// is computed anew as for a reading from the instrument; it is nearest to a patch mid-bar.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "controls/ColorBar.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace {

constexpr int kPatches = 500;
constexpr int kCentres = 25;  // absorption peaks from 400 to 700 nm; strengths make up the rest

// An ink on paper absorbing around `centre` nm at a film strength, 1 a typical solid.
std::shared_ptr<cmSpectral> ink(double centre, double strength) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) {
    const double paper = 0.86 + 0.04 * (nm - 380) / 350.0;
    bands << paper * std::pow(10.0, -strength * (0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2))));
  }
  return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
}

double centreOf(int patch) { return 400 + 300.0 * (patch % kCentres) / (kCentres - 1); }
double strengthOf(int patch) { return 0.3 + 0.05 * (patch / kCentres); }

std::shared_ptr<PatchSet> referencedBar() {
  auto bar = std::make_shared<PatchSet>();
  bar->addPatch(ColorBarPatchDefinition::CreateSubstrate(true, T7NCM::defaultTolerance()), false);
  for (int i = 1; i < kPatches; ++i)
    bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(ink(centreOf(i), strengthOf(i)), 100), false);
  return bar;
}

void BM_AutoSelectReadingOn500Patches(benchmark::State& state) {
  QTemporaryDir home;
  T7NDictionary preferences(QDir(home.path()).filePath(QStringLiteral("Orvel.prefs")), QString());
  T7NApp::setPreferences(&preferences);
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoSelect);
  ColorTool tool;
  tool.show();
  QApplication::processEvents();
  tool.TheColorBar()->setPatchSet(referencedBar());
  constexpr int kTarget = kPatches / 2;
  const auto measured = ink(centreOf(kTarget), strengthOf(kTarget) * 1.01);
  for (auto _ : state) {
    tool.SetMeasurement(cmSpectralSet(measured->Copy()));
    benchmark::DoNotOptimize(tool.TheColorBar()->SelectedRowIndex());
  }
  if (tool.TheColorBar()->SelectedRowIndex() != kTarget) state.SkipWithError("the reading went to another patch");
  T7NApp::setPreferences(nullptr);
}
BENCHMARK(BM_AutoSelectReadingOn500Patches)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
