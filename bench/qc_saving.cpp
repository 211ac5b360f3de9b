// Saving a measured job of 500 patches from the QC panel: storing it in the history database
// and, with the hot folder on the desktop, writing its CSV file too. Every iteration stores a new
// record, as pressing Save again would.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "model/ColorBarPatchDefinition.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/FolderRemoval.h"

namespace {

constexpr int kPatches = 500;

// Signed in to a workspace, with a history database and preferences of their own under the
// scratch root, the hot folder present or not.
void prepareStorage(bool hotFolder) {
  T7NApp::reset();
  QVDPortal::reset();
  const QString data = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
  QDir().mkpath(data);
  static T7NDictionary preferences(QDir(data).filePath(QStringLiteral("bench.prefs")), QString());
  T7NApp::setPreferences(&preferences);
  QFile::remove(QDir(data).filePath(QStringLiteral("history.db")));
  T7NApp::setHistory(T7NApp::OpenHistoryDatabase(data));

  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = QStringLiteral("bench-workspace");
  workspace->Role = QStringLiteral("owner");
  QVDPortal::setWorkspaces({workspace});
  QVDPortal::setSelectedWorkspaceID(workspace->ID);
  QVDPortal::setWorkspaceContentID(workspace->ID);
  QVDPortal::setSignedInUser(QStringLiteral("bench-user"), QStringLiteral("bench@example.com"));
  QVDPortal::setCache(std::make_shared<QVDCache>());

  QDir hot(QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")));
  removeTestFolder(hot.path());
  if (hotFolder) QDir().mkpath(hot.path());
}

void SaveJob500(benchmark::State& state) {
  prepareStorage(state.range(0) != 0);
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
  T7NCM::setDefaultTolerance(tolerances);
  ColorTool tool;
  tool.TheColorBar()->setPatchSet(measuredJob(kPatches));
  for (auto _ : state) {
    if (!tool.doSave()) state.SkipWithError("the job was not saved");
  }
  state.SetLabel(state.range(0) ? "with hot folder" : "history only");
}
BENCHMARK(SaveJob500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 500 patches with the paper measured last, as a press sheet carries it: every patch then
// has the paper it is judged against, and with it its optimal-density curves to work out.
std::shared_ptr<PatchSet> measuredSheet() {
  auto sheet = measuredJob(kPatches - 1);
  auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
  paper->Title = QStringLiteral("Paper");
  sheet->addPatch(paper, false);
  sheet->setMeasurement(paper, benchSpectrum(550, 0.1));
  return sheet;
}

// A sheet measured afresh for every save, as the operator saves each sheet once: what a job works
// out only when it is first written is paid by every such save, and by none of SaveJob500's after
// its first.
void SaveNewJob500(benchmark::State& state) {
  prepareStorage(false);
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
  T7NCM::setDefaultTolerance(tolerances);
  ColorTool tool;
  for (auto _ : state) {
    state.PauseTiming();
    tool.TheColorBar()->setPatchSet(measuredSheet());
    state.ResumeTiming();
    if (!tool.doSave()) state.SkipWithError("the job was not saved");
  }
  state.SetLabel("history only");
}
BENCHMARK(SaveNewJob500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
