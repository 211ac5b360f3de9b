// Speed of the history browser's searches and page turns on bench_history's 100,000 jobs
// (BenchHistory.h) with the portal's first page of a name search held: every kind of search as
// the browser runs it once the portal's page has arrived (the page merged with its local copies,
// and the count of the local pages), turning to a portal page (its first search) and to a local
// page, the first search after a save, and the step of the file from version 4; and in the
// history browser itself, from the portal's answer to the first record on screen (with the
// creator list filled again), the turn to a local page drawn, and the opening of the search page
// with its suggestions. The file's
// size and the program's peak memory are printed at the end.
#include <sys/resource.h>

#include <QApplication>
#include <QFileInfo>

#include "BenchHistory.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"

namespace {

using namespace BenchHistory;
using Criteria = T7NApp::JobHistory::SearchCriteria;

// What the browser asks of the history when a portal page has arrived: the page merged with its
// local copies, and how many local jobs follow the portal's pages.
qsizetype searchAsTheBrowserDoes(const Criteria& c, const T7NApp::PortalPage& portalPage) {
  const auto page = T7NApp::JobHistory::Search(c, portalPage);
  return page.size() + qsizetype(T7NApp::JobHistory::LocalOnlyCount(c, portalPage));
}

void SearchKind(benchmark::State& state, const Criteria& criteria) {
  const T7NApp::PortalPage page = holdPortalPage();
  QVDPortal::RemoteHistoryJobs(page);  // the page's jobs decoded, as the first search after it arrived did
  qsizetype found = 0;
  for (auto _ : state) found = searchAsTheBrowserDoes(criteria, page);
  state.counters["jobs found"] = double(found);
}

// Each turn a new portal page arrives: its records filed again and its jobs decoded anew on the
// search's worker (not timed); what is timed is the browser's part on its own thread.
void TurnToPortalPage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const T7NApp::PortalPage page = holdPortalPage();
    state.ResumeTiming();
    benchmark::DoNotOptimize(searchAsTheBrowserDoes({.name = kName}, page));
  }
}

// The last local page: the deepest offset the query walks.
void TurnToLocalPage(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  const qint64 count = T7NApp::JobHistory::LocalOnlyCount({}, page);
  const qint64 last = QVDPortal::kHistoryPageSize * ((count - 1) / QVDPortal::kHistoryPageSize);
  const T7NApp::HistoryQuery everything{{}, kWorkspace, state.range(0) ? last : 50};
  for (auto _ : state) benchmark::DoNotOptimize(T7NApp::JobHistory::LocalOnlyPage(everything, page));
  state.counters["local jobs"] = double(count);
}

void FirstSearchAfterASave(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  QVDPortal::RemoteHistoryJobs(page);
  const T7NApp::PatchSetPtr job = measuredJob(kJobs + 2);
  QStringList added;
  for (auto _ : state) {
    state.PauseTiming();
    const T7NApp::PatchSetPtr saved = T7NApp::saveMeasuredJob(job);
    if (!saved) return state.SkipWithError("the job was not saved");
    added << saved->ID;
    state.ResumeTiming();
    benchmark::DoNotOptimize(searchAsTheBrowserDoes({.name = kName}, page));
  }
  Sqlite::Connection& database = *T7NApp::history();
  Sqlite::Transaction transaction(database);
  for (const QString& id : added) {
    for (const char* table : {"history where id", "metadata where job_id", "colors where job_id"})
      run(database, QStringLiteral("delete from %1 = ?").arg(QLatin1String(table)), {id});
  }
  transaction.commit();
}

// The file taken back to version 4 (its job keys dropped) and opened again, which steps it. The
// taking back is one transaction: cut short, it would leave the kept file neither version.
void SchemaStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    T7NApp::reset();
    {
      Sqlite::Connection database(historyFile(), StorageSettings::historyDatabaseKey(),
                                  Sqlite::Connection::OpenMode::OpenExisting);
      Sqlite::Transaction transaction(database);
      database.exec(QStringLiteral("drop trigger job_keys_insert; drop trigger job_keys_update; "
                                   "drop trigger job_keys_delete; drop table job_keys; delete from version where vers >= 5; "
                                   "insert into version (vers) select 4 where not exists (select 1 from version);"));
    for (const char* table : {"creators", "colors", "metadata"}) {
      database.exec(QStringLiteral("drop table usage_%1").arg(QLatin1String(table)));
      for (const char* event : {"insert", "update", "delete"})
        database.exec(QStringLiteral("drop trigger usage_%1_%2")
                          .arg(QLatin1String(table == QLatin1String("creators") ? "history" : table), QLatin1String(event)));
    }
    for (const char* index : {"search_job_id", "search_job_date", "search_title", "search_comment", "search_color_name",
                              "search_color_job", "search_metadata_job", "search_metadata_value"})
      database.exec(QStringLiteral("drop index %1").arg(QLatin1String(index)));
      transaction.commit();
    }
    state.ResumeTiming();
    openHistory();
  }
}

// The press of the search button up to the first record shown, without the portal's round trip:
// the browser's handling of the arrived page (its search, the count of the local pages, the first
// job decoded and shown).
void PressToFirstRecord(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  HistoryControl history;
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.resize(1440, 801);
  for (auto _ : state) {
    history.PortalHistorySearchFinished(true, {}, page);
    if (history.RecordNumber()->text() == QLatin1String("0/0")) state.SkipWithError("no record shown");
  }
  state.counters["records"] = double(history.records.size());
}

// In the history browser, from the last record of the portal's page to the first local page
// (next) or to the last local page (last), the record drawn: what the user waits for at a press
// of the record view's next or last button.
void TurnToLocalPageInTheBrowser(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  HistoryControl history;
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.resize(1440, 801);
  SimpleButton* press = state.range(0) ? history.LastRecord() : history.nextRecord();
  for (auto _ : state) {
    state.PauseTiming();
    history.PortalHistorySearchFinished(true, {}, page);
    history.currentRecordIdx = history.records.size() - 1;
    history.updateHistoryControls();
    const QString portalRecord = history.RecordNumber()->text();
    state.ResumeTiming();
    emit press->Pressed();
    benchmark::DoNotOptimize(history.grab());
    if (history.RecordNumber()->text() == portalRecord) state.SkipWithError("no local page shown");
  }
}

// The press of "Modify search filters": the creator list, the metadata keys and values and the
// colour usage filled for the search page.
void OpenSearchPage(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  HistoryControl history;
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.historyPage = page;
  history.resize(1440, 801);
  for (auto _ : state) {
    state.PauseTiming();
    history.PagePanel2()->setCurrentIndex(0);
    state.ResumeTiming();
    emit history.ModifyFIlterButton()->Pressed();
    if (history.PagePanel2()->currentIndex() == 0) state.SkipWithError("the search page did not open");
  }
}

// What the run leaves behind: the history file and the most memory the program held.
void printFileAndMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "History file: %.1f MB for %d jobs; peak memory %.1f MB\n",
               double(QFileInfo(historyFile()).size()) / 1e6, kJobs, double(usage.ru_maxrss) / 1024);
}

}  // namespace

BENCHMARK(OpenSearchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(PressToFirstRecord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, NoFilter, Criteria{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Name, Criteria{.name = kName})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Colour, Criteria{.colorNames = {QStringLiteral("pantone 1234 c")}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Metadata, Criteria{.metadata = {{QStringLiteral("operator"), QStringLiteral("operator 17")}}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Date,
                  Criteria{.dates = T7NApp::DateConstraint::Range(stampOf(kJobs / 2), stampOf(kJobs / 2).addDays(30))})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Creator, Criteria{.creator = kUser})->Unit(benchmark::kMillisecond);
BENCHMARK(TurnToPortalPage)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnToLocalPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnToLocalPageInTheBrowser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSearchAfterASave)->Unit(benchmark::kMillisecond);
BENCHMARK(SchemaStep)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const int result = runHistoryBenchmarks<QApplication>(argc, argv);
  printFileAndMemory();
  return result;
}
