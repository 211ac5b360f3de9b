// Saving a measured job from the QC panel: storing it in the history database and, with the hot
// folder on the desktop, writing its CSV file too. Every iteration stores a new record, as
// pressing Save again would. The user's jobs have about 24 patches; 500 is the large sheet whose
// save is bounded too. The goals hold for the slowest save (`worst_ms`, or the "max" row of a case
// run once a repetition), not only for the mean. Last, the save and the save with its report into
// a history of 10,000 jobs at either cipher page size, side by side: 4 KiB pages, as a history
// made now has them, and 1 KiB, as every history made before keeps them.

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
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/CipherPageCopy.h"
#include "support/FolderRemoval.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "colour/T7NGUI.h"
#include "graphs/ReportPictures.h"
#include "job_history/HistoryJobKeys.h"
#include "database/Sqlite.h"
#include "storage/StorageSettings.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPatches = 500;
constexpr int kUsersPatches = 24;

QString dataFolder() { return QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2")); }

// Signed in to a workspace, with a history database and preferences of their own under the
// scratch root, the hot folder present or not. The history is a new one unless a folder is named.
void prepareStorage(T7NApp::JobStore& jobs, bool hotFolder, const QString& historyFolder = {}) {
  T7NApp::reset();
  QVDPortal::PortalState& portal = jobs.portal();
  const QString data = dataFolder();
  QDir().mkpath(data);
  static T7NDictionary preferences(QDir(data).filePath(QStringLiteral("bench.prefs")), QString());
  T7NApp::setPreferences(&preferences);
  if (historyFolder.isEmpty()) {
    QFile::remove(QDir(data).filePath(QStringLiteral("history.db")));
    jobs.setHistory(T7NApp::OpenHistoryDatabase(data));
  } else {
    jobs.setHistory(T7NApp::OpenHistoryDatabase(historyFolder));
  }

  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = QStringLiteral("bench-workspace");
  workspace->Role = QStringLiteral("owner");
  portal.setWorkspaces({workspace});
  portal.setSelectedWorkspaceID(workspace->ID);
  portal.setWorkspaceContentID(workspace->ID);
  portal.setSignedInUser(QStringLiteral("bench-user"), QStringLiteral("bench@example.com"));
  portal.setCache(std::make_shared<QVDCache>(HandedWorkPool::handed()));

  QDir hot(QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")));
  removeTestFolder(hot.path());
  if (hotFolder) QDir().mkpath(hot.path());
}

// A case's own portal state and the job store made with it, as the shell owns the program's, for
// as long as the case runs: with the program's pool unless the case means none.
struct SignedInStore {
  explicit SignedInStore(bool hotFolder, const QString& historyFolder = {}, WorkPool* work = HandedWorkPool::handed())
      : jobs(portal, work) {
    prepareStorage(jobs, hotFolder, historyFolder);
  }
  ~SignedInStore() {
    T7NApp::reset();
    jobs.setHistory(nullptr);  // closes the history, noting its clean close for the next open
  }
  SignedInStore(const SignedInStore&) = delete;
  SignedInStore& operator=(const SignedInStore&) = delete;
  QVDPortal::PortalState portal;
  T7NApp::JobStore jobs;
};

void useDefaultTolerances() {
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
  T7NCM::setDefaultTolerance(tolerances);
}

// Arguments: the patches, and whether the hot folder is there.
void SaveJob(benchmark::State& state) {
  SignedInStore store(state.range(1) != 0);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars{store.portal};
  Tintory::Catalogue catalogue;
  ColorTool tool(store.jobs, colorBars, catalogue);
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
  SignedInStore store(false);
  useDefaultTolerances();
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  T7NApp::ColorBarRegistry colorBars{store.portal};
  Tintory::Catalogue catalogue;
  ColorTool tool(store.jobs, colorBars, catalogue);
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
    const double waitedBefore = processorWaitMs();
    if (!tool.doSave()) state.SkipWithError("the job was not saved");
    state.counters["waited_ms"] = processorWaitMs() - waitedBefore;
  }
  noteLoad(state);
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
  SignedInStore store(false);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars{store.portal};
  Tintory::Catalogue catalogue;
  ColorTool tool(store.jobs, colorBars, catalogue);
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
  SignedInStore store(false, {}, split ? HandedWorkPool::handed() : nullptr);
  useDefaultTolerances();
  T7NApp::ColorBarRegistry colorBars{store.portal};
  Tintory::Catalogue catalogue;
  ColorTool tool(store.jobs, colorBars, catalogue);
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
  state.SetLabel(QStringLiteral("%1, %2")
                     .arg(withCurves ? "curves" : "no curves", split ? "split on the pool" : "on the saving thread")
                     .toStdString());
}
// The processor time is the whole program's, the pool's threads counted.
BENCHMARK(SaveSplitOrNot)
    ->ArgsProduct({{kUsersPatches, kPatches}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// --- Into a history of many jobs, at either page size ------------------------------------------

constexpr int kHistoryJobs = 10000;
constexpr int kHistoryRuns = 20;

// Built once in the system's temporary folder (TMPDIR) and reused by later runs, rebuilt when
// incomplete: some 2 GB for each page size.
QString historyFolder(int pageSize) {
  return QDir::temp().filePath(QStringLiteral("orvel-bench-saving-%1-jobs-%2-byte-pages").arg(kHistoryJobs).arg(pageSize));
}
QString historyIn(const QString& folder) { return QDir(folder).filePath(QLatin1String(T7NApp::kHistoryFileName)); }
QString completeMarker(const QString& folder) { return QDir(folder).filePath(QStringLiteral("complete")); }

// The files a build leaves in its folder, each by name: the folder lies outside the run's scratch root.
void removeHistoryFiles(const QString& folder) {
  for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral(".closed"), QStringLiteral(".lock")})
    QFile::remove(historyIn(folder) + suffix);
  QFile::remove(completeMarker(folder));
}

// One job saved through the QC panel's store, copied by SQL with identifiers of their own until
// there are kHistoryJobs, as the user's history of the same jobs would hold them.
void buildLargePageHistory(const QString& folder) {
  std::fprintf(stderr, "Building a history of %d jobs in %s ...\n", kHistoryJobs, qPrintable(folder));
  removeHistoryFiles(folder);
  QDir().mkpath(folder);
  SignedInStore store(false, folder);
  if (!store.jobs.saveMeasuredJob(measuredJob(kUsersPatches)))
    throw RuntimeException(QStringLiteral("The first job was not saved."));
  Sqlite::Connection& history = *store.jobs.history();
  const QString copies = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ")
                             .arg(kHistoryJobs - 1);
  {
    Sqlite::Transaction transaction(history);
    history.exec(copies + QStringLiteral(
        "insert into history (id, stamp, title, comment, data, workspace_id, created_by_user_id, created_by_email) "
        "select printf('%032x', i), datetime(stamp, '-' || i || ' hours'), title || ' ' || i, comment, data, "
        "workspace_id, created_by_user_id, created_by_email from n, history where history.rowid = 1"));
    history.exec(copies + QStringLiteral("insert into metadata (job_id, key, value) select printf('%032x', i), key, value "
                                         "from n, metadata where job_id = (select id from history where rowid = 1)"));
    history.exec(copies + QStringLiteral("insert into colors (job_id, color) select printf('%032x', i), color "
                                         "from n, colors where job_id = (select id from history where rowid = 1)"));
    transaction.commit();
  }
  T7NApp::HistoryJobKeys::fillMissing(history);
}

// The same history at the 1 KiB pages of the files made before, copied by SQLCipher itself.
void copyToSmallPages(const QString& from, const QString& folder) {
  std::fprintf(stderr, "Copying it to 1 KiB pages in %s ...\n", qPrintable(folder));
  removeHistoryFiles(folder);
  QDir().mkpath(folder);
  if (!copyAtPageSize(historyIn(from), historyIn(folder), StorageSettings::historyDatabaseKey(), Sqlite::Connection::kSmallPages))
    throw RuntimeException(QStringLiteral("The history could not be copied to 1 KiB pages."));
}

// The folder of the history at that page size, built when it is not complete.
QString largeHistory(int pageSize) {
  const QString folder = historyFolder(pageSize);
  if (QFile::exists(completeMarker(folder)) && QFile::exists(historyIn(folder))) return folder;
  if (pageSize == Sqlite::Connection::kLargePages) buildLargePageHistory(folder);
  else copyToSmallPages(largeHistory(Sqlite::Connection::kLargePages), folder);
  QFile(completeMarker(folder)).open(QIODevice::WriteOnly);
  return folder;
}

// Takes the jobs a case saved out again, so that every case meets a history of kHistoryJobs.
void removeJobsAfter(Sqlite::Connection& history, qint64 lastRow) {
  const QStringList tables{QStringLiteral("metadata"), QStringLiteral("colors")};
  Sqlite::Transaction transaction(history);
  for (const QString& table : tables)
    history.prepare(QStringLiteral("delete from %1 where job_id in (select id from history where rowid > ?1)").arg(table))
        .bindInt64(1, lastRow)
        .step();
  history.prepare(QStringLiteral("delete from history where rowid > ?1")).bindInt64(1, lastRow).step();
  transaction.commit();
}

// Arguments: the patches, the history's page size, and whether the report is built after the
// save (the Save button with the automatic print). One save a repetition, each a new job.
void SaveIntoHistory(benchmark::State& state) {
  const int patches = int(state.range(0));
  const int pageSize = int(state.range(1));
  const bool report = state.range(2) != 0;
  // Built before the store is signed in, which would open the history half-built.
  const QString folder = largeHistory(pageSize);
  SignedInStore store(false, folder);
  if (!store.jobs.history() || store.jobs.history()->cipherPageSize() != pageSize) {
    state.SkipWithError("the history did not open at its page size");
    return;
  }
  if (report) {
    T7NGUI::loadColors();
    ReportPictures::install(HandedWorkPool::handed());
  }
  useDefaultTolerances();
  qint64 lastRow = 0;
  {
    Sqlite::Statement last = store.jobs.history()->prepare(QStringLiteral("select max(rowid) from history"));
    if (last.step()) lastRow = last.columnInt64(0);
  }
  T7NApp::ColorBarRegistry colorBars{store.portal};
  Tintory::Catalogue catalogue;
  ColorTool tool(store.jobs, colorBars, catalogue);
  tool.TheColorBar()->setPatchSet(measuredJob(patches));
  for (auto _ : state) {
    const double waitedBefore = processorWaitMs();
    if (report ? !tool.doSaveGetPDF() : !tool.doSave()) state.SkipWithError("the job was not saved");
    state.counters["waited_ms"] = processorWaitMs() - waitedBefore;
  }
  noteLoad(state);
  removeJobsAfter(*store.jobs.history(), lastRow);
  state.SetLabel(QStringLiteral("%1 jobs, %2-byte pages%3")
                     .arg(kHistoryJobs)
                     .arg(pageSize)
                     .arg(report ? QStringLiteral(", with report") : QString())
                     .toStdString());
}
BENCHMARK(SaveIntoHistory)
    ->ArgsProduct({{kUsersPatches, kPatches}, {Sqlite::Connection::kLargePages, Sqlite::Connection::kSmallPages}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kHistoryRuns)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& runs) {
      return runs.empty() ? 0.0 : *std::max_element(runs.begin(), runs.end());
    });

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
