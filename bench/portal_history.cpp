// A portal history search whose page lists jobs of the largest records a job may send: 10,000
// patches each, close to the 32 MiB a reply may take, none of them cached yet. The search runs
// as its worker runs it (fetching, caching, decoding the page's jobs), here on the benchmark's
// thread against the stand-in portal. Each case reports the jobs the page shows and leaves out,
// the megabytes fetched, and the resident memory the search added at its peak and still holds
// once it returned (the page's decoded jobs, which the history browser shows).
//
// Arguments: the records the page lists, and whether the bytes a search may fetch are raised
// past them all (then every record is fetched, one held at a time). The memory figures are the
// process's resident memory, which keeps what an earlier case freed: run one case a process
// (--benchmark_filter) to compare them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>
#include <malloc.h>

#include "BenchColourScience.h"
#include "BenchPortalHome.h"
#include "BenchStartedOnce.h"
#include "history_values/HistoryValuesSession.h"
#include "history_values/QVDPortalHistoryValueRecords.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_history/JobHistory.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"

namespace {

constexpr int kPatches = 10000;
constexpr qint64 kRecordBytes = 31 * 1024 * 1024;  // short of the 32 MiB a reply may take

class LargestRecordsHome : public StartedOnce<LargestRecordsHome> {
  friend class StartedOnce<LargestRecordsHome>;

public:
  // `records` jobs of the largest records, listed by a search for `comment` alone.
  bool addJobs(int records, const QString& comment, QString& message) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < records; ++i) {
      const QJsonObject added = mHome.portal().addQcJob(
          mHome.demo().workspaceID, mHome.demo().accountID,
          {.captureID = QVDPortal::JobCaptureID(QUuid::createUuid().toString(QUuid::Id128)),
           .name = QStringLiteral("%1 %2").arg(comment).arg(i + 1),
           .comments = comment,
           .measuredAt = now.addSecs(-60 * i),
           .patches = patchNames()});
      if (i == 0) mLastRecordBytes = QJsonDocument(added).toJson(QJsonDocument::Compact).size();
    }
    if (mLastRecordBytes > kRecordBytes + 1024 * 1024) return benchFail(message, "The records are past what a reply may take.");
    return true;
  }
  qint64 recordBytes() const { return mLastRecordBytes; }
  QVDPortal::PortalState& portalState() { return mHome.portalState(); }
  QVDPortal::PortalClient& portalClient() { return mHome.portalClient(); }
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues; }

private:
  bool start(QString& message) {
    if (!mHome.start(message)) return false;
    mHome.jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(
        mHome.path("history.db"), StorageSettings::historyDatabaseKey(), T7NApp::HistoryDB::kVersion));
    if (!mHome.jobStore().history()) return benchFail(message, "The history could not be opened.");
    while (QVDPortal::GeneralWorker(mHome.portalClient()) || QVDPortal::BackgroundRefreshPending(mHome.portalClient()))
      QGuiApplication::processEvents(QEventLoop::AllEvents, 5);
    QVDPortal::HoldContentSyncBack(mHome.portalClient(), true);
    return true;
  }

  // Names long enough that a job of kPatches patches takes about kRecordBytes.
  static QStringList patchNames() {
    constexpr qsizetype kBesidesTheName = 330;  // what the stand-in writes of a patch besides its name
    const qsizetype length = std::max<qsizetype>(8, kRecordBytes / kPatches - kBesidesTheName);
    QStringList names;
    for (int i = 0; i < kPatches; ++i) names << QStringLiteral("Spot %1 ").arg(i).leftJustified(int(length), u'x');
    return names;
  }

  BenchPortalHome mHome;
  // As the shell makes one beside its state, with the program's pool.
  QVDPortal::HistoryValuesSession mHistoryValues{mHome.portalState(), HandedWorkPool::handed()};
  qint64 mLastRecordBytes = 0;
};

void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double memoryMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

void SearchAPageOfTheLargestRecords(benchmark::State& state) {
  LargestRecordsHome& home = LargestRecordsHome::instance();
  QString message;
  if (!home.ready(message)) return state.SkipWithError(qPrintable(message));
  const int records = int(state.range(0));
  const bool raised = state.range(1) != 0;
  const QString comment = QStringLiteral("Largest%1x%2").arg(records).arg(raised ? "raised" : "default");
  if (!home.addJobs(records, comment, message)) return state.SkipWithError(qPrintable(message));
  QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
  const qint64 defaultBytes = QVDPortal::ConnectionSettings().historySearchFetchBytes;
  settings.historySearchFetchBytes = raised ? std::max<qint64>(defaultBytes, (records + 1) * 32LL * 1024 * 1024) : defaultBytes;
  QVDPortal::setSettings(settings);
  qsizetype shown = 0, leftOut = 0;
  double before = 0, peak = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    before = memoryMiB("VmRSS:");
    resetPeakMemory();
    state.ResumeTiming();
    T7NApp::HistoryQuery query{{.comment = comment}, home.portalState().HistoryWorkspaceID(), 0, QVDPortal::kHistoryPageSize};
    const auto page = QVDPortal::RunHistorySearch(home.portalClient(), query, message);
    if (!page) return state.SkipWithError(qPrintable("the search failed: " + message));
    state.PauseTiming();
    peak = memoryMiB("VmHWM:");
    // What the search still holds: its freed memory handed back, as the program does once a
    // search ended.
    malloc_trim(0);
    after = memoryMiB("VmRSS:");
    shown = home.portalState().RemoteHistoryJobs(page).size();
    leftOut = message.isEmpty() ? 0 : message.count(QLatin1Char('\n')) + 1;
    state.ResumeTiming();
  }
  state.counters["listed"] = records;
  state.counters["shown"] = double(shown);
  state.counters["left_out"] = double(leftOut);
  state.counters["record_MiB"] = double(home.recordBytes()) / (1024 * 1024);
  state.counters["fetch_limit_MiB"] = double(settings.historySearchFetchBytes) / (1024 * 1024);
  state.counters["peak_added_MiB"] = peak - before;
  state.counters["held_after_MiB"] = after - before;
  settings.historySearchFetchBytes = defaultBytes;
  QVDPortal::setSettings(settings);
}
BENCHMARK(SearchAPageOfTheLargestRecords)
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->ArgNames({"records", "raised"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The cloud history values of the workspace when its newest jobs are the largest records: the
// collection fetches each record it needs within the page's budget, as the search does, and
// leaves out (and names) the jobs past it. Run it in a process of its own: the jobs that other
// cases added are the workspace's too.
void CollectTheValuesOfAPageOfTheLargestRecords(benchmark::State& state) {
  LargestRecordsHome& home = LargestRecordsHome::instance();
  QString message;
  if (!home.ready(message)) return state.SkipWithError(qPrintable(message));
  const int records = int(state.range(0));
  if (!home.addJobs(records, QStringLiteral("Values%1").arg(records), message))
    return state.SkipWithError(qPrintable(message));
  QVDPortal::setHistoryListener(home.portalClient(), {.Changed = [] {}, .SuggestionsChanged = [](bool) {}});
  qint64 collected = 0, leftOut = 0;
  double before = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QVDPortal::ClearHistorySuggestions(home.portalState());
    malloc_trim(0);
    before = memoryMiB("VmRSS:");
    resetPeakMemory();
    state.ResumeTiming();
    if (!QVDPortal::BeginHistorySuggestions(home.portalClient(), home.historyValues(), true))
      return state.SkipWithError("The collection did not start.");
    while (QVDPortal::HistorySuggestionsInProgress(home.historyValues())) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    peak = memoryMiB("VmHWM:");
    const auto values = home.portalState().CloudHistoryValues();
    if (!values) return state.SkipWithError(qPrintable(QVDPortal::HistorySuggestionStatus(home.historyValues())));
    collected = values->jobCount();
    leftOut = values->value(QVDPortal::ValueRecords::kLeftOutCount).toInteger(0);
    state.ResumeTiming();
  }
  state.counters["largest_listed"] = records;
  state.counters["collected"] = double(collected);
  state.counters["left_out"] = double(leftOut);
  state.counters["fetch_limit_MiB"] = double(QVDPortal::Settings().historySearchFetchBytes) / (1024 * 1024);
  state.counters["peak_added_MiB"] = peak - before;
}
BENCHMARK(CollectTheValuesOfAPageOfTheLargestRecords)
    ->Arg(8)
    ->ArgNames({"records"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QGuiApplication>(argc, argv); }
