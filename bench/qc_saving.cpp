// Saving a measured job from the QC panel: storing it in the history database and, with the hot
// folder on the desktop, writing its CSV file too. Every iteration stores a new record, as
// pressing Save again would. The user's jobs have about 24 patches; 500 is the large sheet whose
// save is bounded too. The goals hold for the slowest save (`worst_ms`, or the "max" row of a case
// run once a repetition), not only for the mean.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "BenchWorstRun.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/ColorBar.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/SideBySide.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/FolderRemoval.h"
#include "cloud_libraries/TintoryCatalogue.h"

namespace {

constexpr int kPatches = 500;
constexpr int kUsersPatches = 24;

// Signed in to a workspace, with a history database and preferences of their own under the
// scratch root, the hot folder present or not.
void prepareStorage(QVDPortal::PortalState& portal, bool hotFolder) {
  T7NApp::reset();
  T7NApp::setPortalState(&portal);
  const QString data = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
  QDir().mkpath(data);
  static T7NDictionary preferences(QDir(data).filePath(QStringLiteral("bench.prefs")), QString());
  T7NApp::setPreferences(&preferences);
  QFile::remove(QDir(data).filePath(QStringLiteral("history.db")));
  T7NApp::setHistory(T7NApp::OpenHistoryDatabase(data));

  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = QStringLiteral("bench-workspace");
  workspace->Role = QStringLiteral("owner");
  portal.setWorkspaces({workspace});
  portal.setSelectedWorkspaceID(workspace->ID);
  portal.setWorkspaceContentID(workspace->ID);
  portal.setSignedInUser(QStringLiteral("bench-user"), QStringLiteral("bench@example.com"));
  portal.setCache(std::make_shared<QVDCache>());

  QDir hot(QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")));
  removeTestFolder(hot.path());
  if (hotFolder) QDir().mkpath(hot.path());
}

// A case's own portal state, as the shell owns the program's, handed to the store while the case
// runs.
struct SignedInStore {
  explicit SignedInStore(bool hotFolder) { prepareStorage(portal, hotFolder); }
  ~SignedInStore() { T7NApp::setPortalState(nullptr); }
  SignedInStore(const SignedInStore&) = delete;
  SignedInStore& operator=(const SignedInStore&) = delete;
  QVDPortal::PortalState portal;
};

void useDefaultTolerances() {
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
  T7NCM::setDefaultTolerance(tolerances);
}

// Arguments: the patches, and whether the hot folder is there.
void SaveJob(benchmark::State& state) {
  const SignedInStore store(state.range(1) != 0);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  ColorTool tool(colorBars, catalogue);
  tool.TheColorBar()->setPatchSet(measuredJob(int(state.range(0))));
  WorstPass worst(state);
  for (auto _ : state) {
    worst.time([&] {
      if (!tool.doSave()) state.SkipWithError("the job was not saved");
    });
  }
  state.SetLabel(state.range(1) ? "with hot folder" : "history only");
}
BENCHMARK(SaveJob)->ArgsProduct({{kUsersPatches, kPatches}, {0, 1}})->Unit(benchmark::kMillisecond);

// A reading the instrument started, as the operator presses its button on the patch.
cmSpectralSet instrumentReading(const std::shared_ptr<cmSpectral>& spectrum) {
  cmSpectralSet reading(spectrum);
  reading.HardwareDriven = true;
  return reading;
}

// A press sheet measured on the QC panel as the operator measures it: the paper first, then each
// patch in turn, the panel advancing to the next; every patch then has the paper it is judged
// against, and with it its optimal-density curves. The readings are not timed: between two of
// them the panel's events are processed and a pause lets the work the panel leaves to the
// background run, far shorter than an operator takes to move the instrument. The save is timed
// right after the last reading.
void SaveNewJob(benchmark::State& state) {
  constexpr int kBetweenReadingsMs = 20;
  const int patches = int(state.range(0));
  const SignedInStore store(false);
  useDefaultTolerances();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  ColorTool tool(colorBars, catalogue);
  for (auto _ : state) {
    state.PauseTiming();
    auto sheet = std::make_shared<PatchSet>();
    sheet->Name = QStringLiteral("IT8.7/4 press check");
    auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
    paper->Title = QStringLiteral("Paper");
    sheet->addPatch(paper, false);
    for (int i = 0; i < patches - 1; ++i) {
      auto patch = ColorBarPatchDefinition::CreateGenericReference(benchSpectrum(400 + (i * 37) % 300, 0), 100);
      patch->Title = QStringLiteral("Patch %1").arg(i + 1);
      sheet->addPatch(patch, false);
    }
    tool.TheColorBar()->setPatchSet(sheet);
    tool.TheColorBar()->setSelectedPatch(paper);
    tool.SetMeasurement(instrumentReading(benchSpectrum(550, 0.1)));
    for (int i = 0; i < patches - 1; ++i) {
      QApplication::processEvents();
      QThread::msleep(kBetweenReadingsMs);
      tool.SetMeasurement(instrumentReading(benchSpectrum(400 + (i * 37) % 300, 0.01 * (i % 5))));
    }
    const auto last = sheet->getAllPatches().last();
    if (!last->SampleValue()) state.SkipWithError("the readings did not reach every patch");
    if (!last->optimal) state.SkipWithError("the patches have no optimal density, so no curves");
    state.ResumeTiming();
    if (!tool.doSave()) state.SkipWithError("the job was not saved");
  }
  state.SetLabel("measured patch by patch");
}
BENCHMARK(SaveNewJob)
    ->Arg(kUsersPatches)
    ->Arg(kPatches)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(repeatedForTheWorst);

// The 500 patches with the paper measured last, as an import brings a whole sheet at once: every
// patch is judged against the paper in the same moment, and the save finds all their curves still
// to be worked out.
std::shared_ptr<PatchSet> importedSheet() {
  auto sheet = measuredJob(kPatches - 1);
  auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
  paper->Title = QStringLiteral("Paper");
  sheet->addPatch(paper, false);
  sheet->setMeasurement(paper, benchSpectrum(550, 0.1));
  return sheet;
}

void SaveImportedJob500(benchmark::State& state) {
  const SignedInStore store(false);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  ColorTool tool(colorBars, catalogue);
  WorstPass worst(state);
  for (auto _ : state) {
    state.PauseTiming();
    tool.TheColorBar()->setPatchSet(importedSheet());
    state.ResumeTiming();
    worst.time([&] {
      if (!tool.doSave()) state.SkipWithError("the job was not saved");
    });
  }
  state.SetLabel("saved right after an import");
}
BENCHMARK(SaveImportedJob500)->Unit(benchmark::kMillisecond);

// Where splitting a save pays: the same save with its work split on the program's pool and on
// the saving thread alone. The sheet is judged against its paper and its curves are worked out
// before the save, as they are for a sheet measured patch by patch, so that the save writes and
// decodes the curves of every patch in its record (the large record); without the paper the
// record holds no curves (the small one).
// Arguments: the patches, whether they carry curves, and whether the work is split.
void SaveSplitOrNot(benchmark::State& state) {
  const int patches = int(state.range(0));
  const bool withCurves = state.range(1) != 0, split = state.range(2) != 0;
  const SignedInStore store(false);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  ColorTool tool(colorBars, catalogue);
  WorkPool* const pool = SideBySide::hand(nullptr);
  if (split) SideBySide::hand(pool);
  WorstPass worst(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto sheet = measuredJob(withCurves ? patches - 1 : patches);
    if (withCurves) {
      auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
      paper->Title = QStringLiteral("Paper");
      sheet->addPatch(paper, false);
      sheet->setMeasurement(paper, benchSpectrum(550, 0.1));
      for (const auto& patch : sheet->getAllPatches()) {
        if (!patch->optimal) continue;
        patch->optimal->getCurve();
        patch->optimal->getDLCurve();
      }
    }
    tool.TheColorBar()->setPatchSet(sheet);
    state.ResumeTiming();
    worst.time([&] {
      if (!tool.doSave()) state.SkipWithError("the job was not saved");
    });
  }
  SideBySide::hand(pool);
  state.SetLabel(QStringLiteral("%1, %2")
                     .arg(withCurves ? "curves" : "no curves", split ? "split on the pool" : "on the saving thread")
                     .toStdString());
}
BENCHMARK(SaveSplitOrNot)
    ->ArgsProduct({{kUsersPatches, kPatches}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
