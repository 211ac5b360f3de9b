// One spot reading in auto select on a shown QC panel whose bar holds 500 patches: a defined
// substrate and spot solids with reference spectra. Each reading is a fresh copy, so that its Lab
// is computed anew as for a reading from the instrument; it is nearest to a patch mid-bar. Timed
// once as the panel takes it, and once until it is drawn on every view on show.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/ColorBar.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "qc/ColorTool.h"
#include "portal_state/QVDPortal.h"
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

// The panel at its design size, shown with the theme loaded, holding the 500-patch bar in auto
// select, in a home of its own; and the reading that is nearest to the patch mid-bar.
class ShownPanel {
public:
  static constexpr int kTarget = kPatches / 2;

  ShownPanel() : mPreferences(QDir(mHome.path()).filePath(QStringLiteral("Orvel.prefs")), QString()) {
    T7NGUI::loadColors();
    T7NApp::setPreferences(&mPreferences);
    ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoSelect);
    mTool = std::make_unique<ColorTool>(mJobs, mColorBars, mCatalogue);
    mTool->resize(1440, 801);
    mTool->show();
    QApplication::processEvents();
    mTool->TheColorBar()->setPatchSet(referencedBar());
    QApplication::processEvents();
  }
  ~ShownPanel() {
    mTool.reset();
    T7NApp::setPreferences(nullptr);
  }

  void read() { mTool->SetMeasurement(cmSpectralSet(mMeasured->Copy())); }
  int selectedRow() const { return mTool->TheColorBar()->SelectedRowIndex(); }

private:
  QTemporaryDir mHome;
  T7NDictionary mPreferences;
  QVDPortal::PortalState mPortal;  // nobody signed in
  T7NApp::JobStore mJobs{mPortal, HandedWorkPool::handed()};
  T7NApp::ColorBarRegistry mColorBars{mPortal};
  Tintory::Catalogue mCatalogue;
  std::unique_ptr<ColorTool> mTool;
  const std::shared_ptr<cmSpectral> mMeasured = ink(centreOf(kTarget), strengthOf(kTarget) * 1.01);
};

// The reading as the panel takes it: the search for the patch, storing it and pushing the patch
// into every view; what those views then draw is left to the next benchmark.
void BM_AutoSelectReadingOn500Patches(benchmark::State& state) {
  ShownPanel panel;
  for (auto _ : state) {
    panel.read();
    benchmark::DoNotOptimize(panel.selectedRow());
  }
  if (panel.selectedRow() != ShownPanel::kTarget) state.SkipWithError("the reading went to another patch");
}
BENCHMARK(BM_AutoSelectReadingOn500Patches)->Unit(benchmark::kMillisecond);

// The same reading until the operator sees it: the patch on the panel's views, its list row and
// the status tile drawn, the paint events the reading left pending processed before the next.
void BM_AutoSelectReadingShownEverywhereOn500Patches(benchmark::State& state) {
  ShownPanel panel;
  for (auto _ : state) {
    panel.read();
    QApplication::processEvents();
  }
  if (panel.selectedRow() != ShownPanel::kTarget) state.SkipWithError("the reading went to another patch");
}
BENCHMARK(BM_AutoSelectReadingShownEverywhereOn500Patches)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
