// Speed of the history browser's searches and page turns on bench_history's 100,000 jobs
// (BenchHistory.h) with the portal's first page of a name search held: every kind of search as
// the browser runs it once the portal's page has arrived (the page merged with its local copies,
// and the count of the local pages), turning to a portal page (its first search) and to a local
// page, the first search after a save, and the step of the file from version 4; and in the
// history browser itself, from the portal's answer to the first record on screen (with the
// creator list filled again), the turn to a local page drawn, and the opening of the search page
// with its suggestions, the portal's history values holding copies of local jobs; the search
// answered from the local history alone while the portal is away, the first opening of the
// browser drawn; and through the stand-in portal's round trip (stubs/portal's program on
// 127.0.0.1, signed in as the program signs in): the search to its first record drawn, the turns to the portal's
// next page, back to its first and on to the local-only page, the search page until its lists
// have settled with the portal's history values, the first search after their first collection
// has ended, the search again while the content sync uploads
// a backlog of the history's jobs (also of a history on this computer only), and a click while
// the check after an unclean end reads the history, with that check's whole time. The bytes a
// job takes in the history and in every
// cache, the resident and the peak memory are printed at the end (the stand-in's apart), and the
// memory held after each case with its peak (ResidentReporter: what the cases before it freed, and
// the benchmark's own preparation of it, left out).
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <sys/resource.h>

#include <QApplication>
#include <QDateEdit>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

#include "BenchHistory.h"
#include "BenchPortalSeed.h"
#include "BenchStartedOnce.h"
#include "PortalStandIn.h"
#include "controls/CanvasButton.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"
#include "history_values/HistorySuggestions.h"
#include "history_values/HistoryValuesSession.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "job_history/HistorySalvage.h"
#include "platform/UserActivity.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"
#include "preferences/T7NDictionary.h"
#include "support/HistorySchemaForms.h"

namespace {

// The portal client of the run, made with the run's portal state as the shell makes the
// program's (runHistoryBenchmarks hands the state over, and takes it back).
std::unique_ptr<QVDPortal::PortalClient> gBenchClient;
QVDPortal::PortalClient& benchClient() {
  if (!gBenchClient) throw RuntimeException(QStringLiteral("The benchmark's portal client is made with its state."));
  return *gBenchClient;
}

using namespace BenchHistory;
using Criteria = T7NApp::JobHistory::SearchCriteria;

// The filter values' session of the run's portal state, made and let go with it as the shell
// makes one beside its state.
std::unique_ptr<QVDPortal::HistoryValuesSession> gBenchValues;
QVDPortal::HistoryValuesSession& benchHistoryValues() {
  if (!gBenchValues) throw RuntimeException(QStringLiteral("The benchmark's values session is made with its portal state."));
  return *gBenchValues;
}

// The processor time of the whole process so far, every thread's, in seconds.
double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the browser asks of the history when a portal page has arrived: the page merged with its
// local copies, and how many local jobs follow the portal's pages.
qsizetype searchAsTheBrowserDoes(const Criteria& c, const T7NApp::PortalPage& portalPage) {
  const auto page = T7NApp::JobHistory::Search(benchPortal(), {c}, portalPage);
  return page.size() + qsizetype(T7NApp::JobHistory::LocalOnlyCount(benchPortal(), {c}, portalPage));
}

void SearchKind(benchmark::State& state, const Criteria& criteria) {
  const T7NApp::PortalPage page = holdPortalPage();
  benchPortal().RemoteHistoryJobs(page);  // the page's jobs decoded, as the first search after it arrived did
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
  const qint64 count = T7NApp::JobHistory::LocalOnlyCount(benchPortal(), {}, page);
  const qint64 last = QVDPortal::kHistoryPageSize * ((count - 1) / QVDPortal::kHistoryPageSize);
  const T7NApp::HistoryQuery everything{{}, kWorkspace, state.range(0) ? last : 50};
  for (auto _ : state)
    benchmark::DoNotOptimize(T7NApp::JobHistory::LocalOnlyPage(benchPortal(), everything, page));
  state.counters["local jobs"] = double(count);
}

// Jobs saved during a run, taken out of the history again at its end.
class SavedJobs {
public:
  ~SavedJobs() { removeSavedJobs(mAdded); }
  // False when the job was not saved.
  bool save() {
    const T7NApp::PatchSetPtr saved = benchJobs().saveMeasuredJob(mJob);
    if (saved) mAdded << saved->ID;
    return bool(saved);
  }

private:
  T7NApp::PatchSetPtr mJob = measuredJob(kJobs + 2);
  QStringList mAdded;
};

void FirstSearchAfterASave(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  benchPortal().RemoteHistoryJobs(page);
  SavedJobs saved;
  for (auto _ : state) {
    state.PauseTiming();
    if (!saved.save()) return state.SkipWithError("the job was not saved");
    state.ResumeTiming();
    benchmark::DoNotOptimize(searchAsTheBrowserDoes({.name = kName}, page));
  }
}

// The file taken back to version 4 (its job keys dropped) and opened again as the program's start
// opens it, which steps it, its close not noted (the check of what a crash leaves is the case
// CheckAfterACrashWhole's). "processor s" is the processor time it took, whatever the load, and
// "step peak MB" the most the program held while it ran. The
// taking back is one transaction: cut short, it would leave the kept file neither version. The
// notes of the jobs the portal holds live in the job keys, which a file of version 4 never had:
// they are noted again after the step, untimed, as the seeding noted them, or every case after
// this one, in this run and the next, would find the history's jobs unknown to the portal. The
// stepped file is then put back, untimed, in the form earlier copies of the program gave it
// (support/HistorySchemaForms.h), in which every copy opens and searches it as before.
double statusMB(const char* field);
void startPeakAgain();

qint64 versionOf(Sqlite::Connection& database) {
  const auto lock = database.lock();
  Sqlite::Statement version = database.prepare(QStringLiteral("select max(vers) from version"));
  return version.step() ? version.columnInt64(0) : 0;
}

void SchemaStep(benchmark::State& state) {
  double processorSeconds = 0;
  double stepPeakMB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    T7NApp::reset();
    T7NApp::resetColorBars();
    QList<T7NApp::UploadedHistoryJob> uploaded;
    {
      Sqlite::Connection database(historyFile(), StorageSettings::historyDatabaseKey(),
                                  Sqlite::Connection::OpenMode::OpenExisting);
      {
        Sqlite::Statement notes = database.prepare(QStringLiteral(
            "select job_id, portal_job_id, portal_updated_at from job_keys where portal_job_id is not null"));
        while (notes.step()) uploaded.append({notes.columnText(0), notes.columnText(1), notes.columnText(2)});
      }
      Sqlite::Transaction transaction(database);
      HistorySchemaForms::takeBackToVersion4(database);
      transaction.commit();
    }
    malloc_trim(0);
    startPeakAgain();
    state.ResumeTiming();
    const double before = processSeconds();
    // As the program's start opens it: a file not noted closed is checked behind the window.
    T7NApp::HistoryRecovery recovery;
    benchJobs().setHistory(T7NApp::OpenHistoryDatabase(benchFolder(), {}, &recovery, T7NApp::HistoryCheck::Behind,
                                                       benchJobs().work()));
    if (!benchJobs().history()) return state.SkipWithError("the history did not open");
    if (versionOf(*benchJobs().history()) != T7NApp::HistoryDB::kVersion)
      return state.SkipWithError("the history was not upgraded");
    processorSeconds += processSeconds() - before;
    stepPeakMB = std::max(stepPeakMB, statusMB("VmHWM"));
    state.PauseTiming();
    if (T7NApp::MarkHistoryJobsUploaded(benchPortal(), kWorkspace, uploaded) != uploaded.size())
      return state.SkipWithError("The jobs on the portal could not be noted again after the step.");
    HistorySchemaForms::toTheEarlierForm(*benchJobs().history());
    state.ResumeTiming();
  }
  state.counters["processor s"] = benchmark::Counter(processorSeconds, benchmark::Counter::kAvgIterations);
  // The most the program held during the step itself, from what it held before it.
  state.counters["step peak MB"] = stepPeakMB;
}

// The press of the search button up to the first record drawn, without the portal's round trip:
// the browser's handling of the arrived page (its search, the local pages' count read, the first
// job decoded and shown) and the panel drawn. The search's worker counts the local pages before
// the page arrives; that count is made here first, untimed.
void PressToFirstRecord(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.resize(1440, 801);
  T7NApp::JobHistory::CountLocalOnlyAhead(benchPortal(), history.historyQuery->criteria);
  for (auto _ : state) {
    history.PortalHistorySearchFinished(true, {}, page);
    benchmark::DoNotOptimize(history.grab());
    if (history.RecordNumber()->text() == QLatin1String("0/0")) state.SkipWithError("no record shown");
  }
  state.counters["records"] = double(history.records.size());
}

// Stepping with the next-record button through the first local page of a search answered from
// the local history alone, each record drawn: the time of a step, and the memory a page keeps of
// the jobs it showed.
void StepThroughALocalPage(benchmark::State& state) {
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
  history.resize(1440, 801);
  benchPortal().setUsingOfflineCache(true);
  qint64 steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    history.doRunFilters(true, 0, false);
    while (history.searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.ResumeTiming();
    for (qsizetype i = 1; i < history.records.size(); ++i, ++steps) {
      emit history.nextRecord()->Pressed();
      benchmark::DoNotOptimize(history.grab());
    }
  }
  benchPortal().setUsingOfflineCache(false);
  if (history.records.isEmpty()) state.SkipWithError("no record shown");
  state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
  qsizetype held = 0;
  for (const auto& record : history.records) held += record->holdsJob();
  state.counters["jobs held"] = double(held);
}

// The History tab opened for the first time in a run: the browser made, laid out and drawn.
void OpenHistoryFirstTime(benchmark::State& state) {
  for (auto _ : state) {
    T7NApp::ColorBarRegistry colorBars{benchPortal()};
    HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
    history.resize(1440, 801);
    benchmark::DoNotOptimize(history.grab());
  }
}

// In the history browser, from the last record of the portal's page to the first local page
// (next) or to the last local page (last), the record drawn: what the user waits for at a press
// of the record view's next or last button.
void TurnToLocalPageInTheBrowser(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.resize(1440, 801);
  SimpleButton* press = state.range(0) ? history.LastRecord() : history.nextRecord();
  // A history put on the portal whole (ORVEL_BENCH_HISTORY_ON_PORTAL) leaves no job to this
  // computer alone, and the buttons then turn through the portal's pages.
  if (T7NApp::JobHistory::LocalOnlyCount(benchPortal(), *history.historyQuery, page) == 0)
    return state.SkipWithError("every job of the history is on the portal: no local page to turn to");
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

// The portal's history values as their collection gives them, a job at a time: the newest jobs,
// as many per hundred of the history as given, all of them uploaded from here (copies of local
// jobs), and at the top a colleague's job the portal alone holds when asked for.
QVDPortal::HistoryValues portalHistoryValues(int perHundred, bool withColleaguesJob = false) {
  QVDPortal::HistoryValues::Builder records;
  if (withColleaguesJob) {
    records.append(QJsonObject{{"capture_id", QStringLiteral("c011ea90-0000-4000-8000-000000000001")},
                               {"created_by", QStringLiteral("colleague")},
                               {"colors", QJsonArray{QStringLiteral("PANTONE 186 C")}},
                               {"fields", QJsonArray{QJsonObject{{"key", "press"}, {"value", "press 2"}}}}});
  }
  for (int n = kJobs - 1; n >= 0 && records.size() < qsizetype(kJobs) * perHundred / 100; --n) {
    QJsonArray fields;
    for (const auto& [key, value] : metadataOf(n)) fields << QJsonObject{{"key", key}, {"value", value}};
    records.append(QJsonObject{{"capture_id", QVDPortal::CaptureIDForHistoryJob(jobID(n))},
                               {"created_by", kUser},
                               {"colors", QJsonArray::fromStringList(coloursOf(n))},
                               {"fields", fields}});
  }
  return std::move(records).finish({{"scope", benchPortal().HistorySuggestionAccessKey()}});
}

// Another program's edit of a job's metadata value, which this program learns of only from the file;
// the value is written back at the end.
class OtherProgramsEdit {
public:
  ~OtherProgramsEdit() {
    if (mDatabase) write(mValue);
  }
  void next() {
    if (!mDatabase) {
      mDatabase = std::make_unique<Sqlite::Connection>(historyFile(), StorageSettings::historyDatabaseKey(),
                                                       Sqlite::Connection::OpenMode::OpenExisting);
      Sqlite::Statement first =
          mDatabase->prepare(QStringLiteral("select rowid, value from metadata order by rowid limit 1"));
      if (first.step()) {
        mRow = first.columnInt64(0);
        mValue = first.columnText(1);
      }
    }
    mEdited = !mEdited;
    write(mEdited ? mValue + QStringLiteral(" b") : mValue);
  }

private:
  void write(const QString& value) {
    run(*mDatabase, QStringLiteral("update metadata set value = ? where rowid = ?"), {value, QString::number(mRow)});
  }

  std::unique_ptr<Sqlite::Connection> mDatabase;
  qint64 mRow = 0;
  QString mValue;
  bool mEdited = false;
};

// The press of "Modify search filters" and the arrival of the portal's history values it asks
// for: the creator list, the metadata keys and values and the colour usage filled for the search
// page, first from the local history alone, then with the values (counted, as their collection
// counts them, on its own thread and not timed). The first argument is how many jobs per hundred
// the values hold; the second what changes before every press: nothing (0), a job saved here (1),
// a job's metadata edited by another program (2) or the portal's values, which hold a colleague's
// job at every other press (3). The local counts that such a change outdates are made on a worker
// thread, not timed ("counted ahead"), and the lists filled when they arrive.
void OpenSearchPage(benchmark::State& state) {
  const T7NApp::PortalPage page = holdPortalPage();
  const QVDPortal::HistoryValues alone = portalHistoryValues(int(state.range(0)));
  const QVDPortal::HistoryValues withColleaguesJob = portalHistoryValues(int(state.range(0)), true);
  bool colleaguesJobShown = false;
  SavedJobs saved;
  OtherProgramsEdit edit;
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
  history.historyQuery = T7NApp::HistoryQuery{{}, kWorkspace};
  history.historyPage = page;
  history.resize(1440, 801);
  double countedAhead = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QVDPortal::ClearHistorySuggestions(benchPortal());  // the collection the last press started
    history.PagePanel2()->setCurrentIndex(0);
    if (state.range(1) == 1 && !saved.save()) return state.SkipWithError("the job was not saved");
    if (state.range(1) == 2) edit.next();
    if (state.range(1) == 3) colleaguesJobShown = !colleaguesJobShown;
    const QVDPortal::HistoryValues& values = colleaguesJobShown ? withColleaguesJob : alone;
    state.ResumeTiming();
    emit history.ModifyFIlterButton()->Pressed();
    if (history.PagePanel2()->currentIndex() == 0) return state.SkipWithError("the search page did not open");
    state.PauseTiming();
    signIn();  // the collection's start read this machine's sign-in, which the benchmark has not
    // On the collection's thread.
    const auto counted = T7NApp::CountPortalHistoryValues(benchHistoryValues(), values);
    state.ResumeTiming();
    benchPortal().setHistorySuggestionData(values);
    T7NApp::TakePortalHistoryValueCounts(benchHistoryValues(), counted);
    history.PortalHistorySuggestionsChanged(true);
    state.PauseTiming();
    QElapsedTimer counting;
    counting.start();
    T7NApp::CountSuggestionsAhead(benchHistoryValues()).waitForFinished();
    countedAhead += double(counting.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
    // The lists filled with the counts made ahead; nothing else the press started is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
  }
  if (!benchPortal().CloudHistoryValues()) state.SkipWithError("the portal's values were not taken");
  if (history.ColorUsage()->topLevelItemCount() == 0) state.SkipWithError("the colour usage was not filled");
  state.counters["counted ahead ms"] = benchmark::Counter(countedAhead, benchmark::Counter::kAvgIterations);
  state.counters["colours"] = double(T7NApp::getColorUsage(benchHistoryValues(), {}).size());
  QVDPortal::ClearHistorySuggestions(benchPortal());
}

// A figure of a program's status file in MB: VmRSS (all the program holds now), RssAnon (its own
// memory) or RssFile (pages of mapped files, the history's memory map among them).
double statusMB(const QString& file, const char* field) {
  QFile status(file);
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray name = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').first().toDouble() / 1024;
  }
  return 0;
}
double statusMB(const char* field) { return statusMB(QStringLiteral("/proc/self/status"), field); }
double residentMB() { return statusMB("VmRSS"); }

// The most the program held in the whole run, the peaks started again along the way included.
double gHighestPeakMB = 0;
double highestPeakMB() { return std::max(gHighestPeakMB, statusMB("VmHWM")); }

// Starts the peak of resident memory again from what is resident now, so that what comes next is
// not charged with what went before (Linux does so at a "5" written to the process's clear_refs);
// the peak so far is kept for the whole run's.
void startPeakAgain() {
  gHighestPeakMB = highestPeakMB();
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

// The case's road starts once the benchmark's preparation of it is done: what the preparation
// freed is handed back and the peak started again, so that the case's peak is what its road
// adds to what the preparation left held. The preparation's own peak is printed instead.
void startCaseAfterPreparing(const char* preparation) {
  std::fprintf(stderr, "%s: peak memory %.1f MB\n", preparation, statusMB("VmHWM"));
  malloc_trim(0);
  startPeakAgain();
}

// --- The history on this computer only -----------------------------------------------------------

// The notes that the history's jobs are on the portal, kept aside in the history itself while a
// case has them taken away, so that taking them and putting them back are one transaction each
// and a run cut short between the two leaves them for the next run to put back.
const QString kNotesTakenAway = QStringLiteral("bench_upload_notes_taken_away");

bool notesAreTakenAway(Sqlite::Connection& history) {
  Sqlite::Statement table = history.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?"));
  table.bindText(1, kNotesTakenAway);
  return table.step();
}

// The history as on this computer only, as a history none of whose jobs were ever uploaded is: no
// job noted as on the portal, so that the content sync walks all of them and the local pages list
// them. The shared bench histories are seeded onto the portal whole, and a second history of
// 100,000 jobs does not fit on the disk beside them.
void takeUploadNotesAway() {
  Sqlite::Connection& history = *benchJobs().history();
  {
    Sqlite::Transaction transaction(history);
    if (notesAreTakenAway(history)) return;
    history.exec(QStringLiteral("create table %1 (job_id text primary key, portal_job_id text, "
                                "portal_record_cached integer, portal_updated_at text)")
                     .arg(kNotesTakenAway));
    history.exec(QStringLiteral("insert into %1 select job_id, portal_job_id, portal_record_cached, portal_updated_at "
                                "from job_keys where portal_job_id is not null or portal_record_cached is not null "
                                "or portal_updated_at is not null")
                     .arg(kNotesTakenAway));
    history.exec(QStringLiteral("update job_keys set portal_job_id = null, portal_record_cached = null, "
                                "portal_updated_at = null where job_id in (select job_id from %1)")
                     .arg(kNotesTakenAway));
    transaction.commit();
  }
  T7NApp::HistoryJobKeys::renewLocalPagesStatistics(history);
}

// Every job's notes as they were before takeUploadNotesAway; nothing when none are taken away.
// Run at every start and at the end of a run. A job the sync put on the portal for the first
// time meanwhile keeps the notes it made: the stand-in keeps the job, and without them every
// later collection of the values would fetch its record from there.
void putUploadNotesBack() {
  Sqlite::Connection& history = *benchJobs().history();
  {
    Sqlite::Transaction transaction(history);
    if (!notesAreTakenAway(history)) return;
    history.exec(QStringLiteral("update job_keys set (portal_job_id, portal_record_cached, portal_updated_at) = "
                                "(select portal_job_id, portal_record_cached, portal_updated_at from %1 taken "
                                "where taken.job_id = job_keys.job_id) where job_id in (select job_id from %1)")
                     .arg(kNotesTakenAway));
    history.exec(QStringLiteral("drop table %1").arg(kNotesTakenAway));
    transaction.commit();
  }
  T7NApp::HistoryJobKeys::renewLocalPagesStatistics(history);
  std::fprintf(stderr, "The notes of the history's jobs on the portal were put back.\n");
}

// --- Through the stand-in portal's round trip ----------------------------------------------------

// Where a long step of the user-interface thread spends its time: with ORVEL_BENCH_LONG_STEP_MS
// set, a watcher thread takes the thread's stack every few milliseconds once a step has run that
// long, and the step's end prints what it was and those stacks (addresses in the bench program
// are relative to its load address, for addr2line).
class LongSteps {
public:
  static LongSteps& instance() {
    static LongSteps steps;
    return steps;
  }
  bool watching() const { return mThresholdNs > 0; }
  void begin() {
    if (!watching()) return;
    mSamples.store(0);
    mWhat[0] = 0;
    mStartNs.store(nowNs());
  }
  void name(QObject* receiver, QEvent* event) {
    std::snprintf(mWhat, sizeof mWhat, "%s \"%s\" event %d", receiver->metaObject()->className(),
                  receiver->objectName().toUtf8().constData(), int(event->type()));
  }
  void end(qint64 ns) {
    if (!watching()) return;
    mStartNs.store(0);
    if (ns < mThresholdNs) return;
    const int samples = std::min(mSamples.load(), kMostSamples);
    std::fprintf(stderr, "LONG STEP %.1f ms: %s, %d stacks\n", double(ns) / 1e6, mWhat[0] ? mWhat : "(outside the loop)",
                 samples);
    for (int i = 0; i < samples; ++i) {
      std::fprintf(stderr, "  stack %d at %.1f ms:\n", i, double(mSampleAtNs[i]) / 1e6);
      for (int f = 0; f < mDepths[i]; ++f) {
        Dl_info info{};
        const auto address = reinterpret_cast<quintptr>(mStacks[i][f]);
        if (dladdr(mStacks[i][f], &info) && info.dli_fname)
          std::fprintf(stderr, "    %s+0x%llx %s\n", info.dli_fname,
                       (unsigned long long)(address - reinterpret_cast<quintptr>(info.dli_fbase)),
                       info.dli_sname ? info.dli_sname : "");
        else
          std::fprintf(stderr, "    0x%llx\n", (unsigned long long)address);
      }
    }
    std::fflush(stderr);
  }

private:
  static constexpr int kMostSamples = 16, kMostFrames = 48;
  LongSteps() {
    const QByteArray ms = qgetenv("ORVEL_BENCH_LONG_STEP_MS");
    if (ms.isEmpty()) return;
    mThresholdNs = qint64(ms.toDouble() * 1e6);
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder before any signal needs it
    mMainThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = [](int) { instance().sample(); };
    action.sa_flags = SA_RESTART;
    sigaction(SIGURG, &action, nullptr);
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const qint64 start = mStartNs.load();
        if (start == 0 || nowNs() - start < mThresholdNs / 2) continue;
        if (mSamples.load() < kMostSamples) pthread_kill(mMainThread, SIGURG);
      }
    }).detach();
  }
  void sample() {
    const int i = mSamples.load();
    if (i >= kMostSamples) return;
    mDepths[i] = backtrace(mStacks[i], kMostFrames);
    mSampleAtNs[i] = nowNs() - mStartNs.load();
    mSamples.store(i + 1);
  }
  static qint64 nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  qint64 mThresholdNs = 0;
  pthread_t mMainThread{};
  std::atomic<qint64> mStartNs{0};
  std::atomic<int> mSamples{0};
  void* mStacks[kMostSamples][kMostFrames];
  int mDepths[kMostSamples]{};
  qint64 mSampleAtNs[kMostSamples]{};
  char mWhat[256]{};
};

// The steps of the user-interface thread while a press is timed: every event the program's loop
// hands out (the search's end, timers, sockets, drawing) and the work done outside the loop, each
// outermost one a step. Their sum is the thread's time in the press; the longest is what the
// operator meets as a window that does not answer.
class UserInterfaceSteps {
public:
  static UserInterfaceSteps& instance() {
    static UserInterfaceSteps steps;
    return steps;
  }
  // What an outermost step was, for the report of a long one (ORVEL_BENCH_LONG_STEP_MS).
  void nameStep(QObject* receiver, QEvent* event) {
    if (mDepth == 1 && LongSteps::instance().watching()) LongSteps::instance().name(receiver, event);
  }
  bool timing() const { return mTiming; }
  void setTiming(bool on) { mTiming = on; }
  // Runs the work as a step of its own unless it is part of one already.
  template <class Work>
  decltype(auto) step(Work&& work) {
    // Other threads' events are theirs; only this thread reads the clock's state.
    if (QThread::currentThread() != qApp->thread() || !mTiming || mDepth > 0) return work();
    ++mDepth;
    QElapsedTimer timer;
    timer.start();
    LongSteps::instance().begin();
    const auto ended = qScopeGuard([&] {
      --mDepth;
      const qint64 ns = timer.nsecsElapsed();
      LongSteps::instance().end(ns);
      mTotalNs += ns;
      mLongestNs = std::max(mLongestNs, ns);
    });
    return work();
  }
  qint64 takeTotalNs() { return std::exchange(mTotalNs, 0); }
  qint64 takeLongestNs() { return std::exchange(mLongestNs, 0); }

private:
  bool mTiming = false;
  int mDepth = 0;
  qint64 mTotalNs = 0, mLongestNs = 0;
};

// The program's application object, each event it hands out on the user-interface thread timed
// as a step while a press is timed.
class StepTimedApplication : public QApplication {
public:
  StepTimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override {
    return UserInterfaceSteps::instance().step([&] {
      UserInterfaceSteps::instance().nameStep(receiver, event);
      return QApplication::notify(receiver, event);
    });
  }
};

// A press of the left mouse button on the control and its release, sent as the window system's
// are, so that the application sees the user act (UserActivity) as it sees an operator's click.
void click(QWidget& control) {
  const QPointF centre = QRectF(control.rect()).center();
  const QPointF global = control.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&control, &press);
  QApplication::sendEvent(&control, &release);
}

constexpr qsizetype kJobsOnThePortal = 60;  // the portal's first page and part of its second
constexpr int kReadingMs = 600;             // between searches in the backlog case
constexpr int kToTheButtonMs = 500;         // from the History tab's opening to a press in it
constexpr int kLongestWaitMs = 60000;

// The stand-in portal on 127.0.0.1 holding the benchmark's account and workspace, run as its own
// program as the program meets it, so that the memory printed is the program's alone (the
// stand-in keeps every job it holds parsed); its data kept in the bench folder beside the
// history, so that the jobs uploaded there stay on it for later runs as their marks stay in the
// history. Signed in as the program signs in, and a browser that hears its own searches' ends
// and, as the main window tells it, each change of the portal's history.
class RoundTrip : public StartedOnce<RoundTrip> {
  friend class StartedOnce<RoundTrip>;

public:
  HistoryControl& browser() { return *mBrowser; }

  // Presses the button and turns the event loop as the program's does until the search it
  // started, if any, has ended and its first record is drawn. False when no record is shown.
  // The user-interface thread's steps meanwhile are the browser's time (takeBrowserMs): the
  // press, the search's end and whatever else the loop hands out, and the drawing; the loop's
  // waiting for the search is not. The longest step is kept apart (takeLongestStepMs).
  // As a click (asAClick), the press reaches the button as the window system's mouse events do.
  bool press(SimpleButton* button, bool asAClick = false) {
    timeEveryStep([&] {
      UserInterfaceSteps& steps = UserInterfaceSteps::instance();
      steps.step([&] {
        if (asAClick) click(*button);
        else emit button->Pressed();
      });
      turnTheLoopWhile([] { return benchPortal().HistorySearchInProgress(); }, kLongestWaitMs);
      // Drawn as the window draws it, through its backing store; a picture of it would be drawn
      // besides.
      steps.step([&] { mBrowser->repaint(); });
    });
    const QString shown = mBrowser->RecordNumber()->text();
    return !shown.startsWith(QLatin1String("0/")) && !benchPortal().HistorySearchInProgress();
  }
  // Opens the search page as the operator does before a search, and turns the loop until the
  // collection of history values the opening starts has ended. False when the page is not shown.
  bool openSearchPage() {
    emit mBrowser->ModifyFIlterButton()->Pressed();
    turnTheLoopWhile([] { return QVDPortal::HistorySuggestionsInProgress(benchHistoryValues()); }, kLongestWaitMs);
    constexpr int kSearchPage = 1;
    return mBrowser->PagePanel2()->currentIndex() == kSearchPage;
  }
  // The longest step of the user-interface thread in the presses since the last call, in ms.
  double takeLongestStepMs() { return double(std::exchange(mLongestStepNs, 0)) / 1e6; }
  // Turns the event loop as the program's does while the work goes on, for at most the time given.
  // It waits for events rather than spinning, which would take the thread from the stand-in.
  static void turnTheLoopWhile(const std::function<bool()>& goingOn, int longestMs) {
    QTimer wake;
    wake.start(20);
    QElapsedTimer waited;
    waited.start();
    while (goingOn() && waited.elapsed() < longestMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // The user-interface thread's time in the browser since the last call, in ms: the press, the
  // reloads a change of the portal's history asks for and the drawing. The search's end, which
  // the browser hears directly, is not among them.
  double takeBrowserMs() { return double(std::exchange(mBrowserNs, 0)) / 1e6; }
  qint64 takeReloads() { return std::exchange(mReloads, 0); }
  // How often the browser was told of a change of the portal's history values since the last call.
  qint64 takeSuggestionNotices() { return std::exchange(mSuggestionNotices, 0); }
  // Times the user-interface thread's steps while the work goes on, as a press does: their sum
  // joins the browser's time, the longest is kept apart (takeLongestStepMs).
  template <class Work>
  void timeEveryStep(Work work) {
    UserInterfaceSteps& steps = UserInterfaceSteps::instance();
    steps.setTiming(true);
    const auto untimed = qScopeGuard([&] {
      steps.setTiming(false);
      mBrowserNs += steps.takeTotalNs();
      mLongestStepNs = std::max(mLongestStepNs, steps.takeLongestNs());
    });
    work();
  }
  // Times work done in the browser on the user-interface thread.
  template <class Work>
  void timeInTheBrowser(Work work) {
    // Inside a press the steps count it already.
    if (UserInterfaceSteps::instance().timing()) return work();
    QElapsedTimer timer;
    timer.start();
    work();
    mBrowserNs += timer.nsecsElapsed();
  }

  // Puts the history's oldest jobs on the portal by the sync's own steps until it holds as many
  // as asked and the history has them marked so: later runs find them there. The marks go with a
  // schema step (SchemaStep), and the sync puts them back as after a real one, finding the jobs held.
  bool holdOnThePortal(qsizetype jobs, QString& message) {
    QVDPortal::BeginPortalJobRun(benchClient());
    Sqlite::Connection history(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::ReadOnly);
    while (jobsOnThePortal() < jobs || jobsMarkedOnThePortal(history) < jobs) {
      if (!QVDPortal::SyncNextManagedArtifact(benchClient(), message)) return false;
      if (!QVDPortal::ContentSyncPassDidWork(benchClient())) return fail(message, "The sync found no job to upload.");
    }
    return true;
  }

  // The content sync started as the program starts it, uploading the history's jobs the portal
  // does not hold until the run ends, which stops it with every other worker.
  void startUploading() {
    if (!std::exchange(mUploading, true)) QVDPortal::StartContentSync(benchClient());
  }
  // The same on the history as on this computer only (takeUploadNotesAway), for the rest of the
  // run: the sync started again once the portal's worker is free (as a refresh of the portal's
  // content starts it), so that it lists the jobs afresh. The user-interface thread's time of that
  // start, in ms, taken once.
  double uploadFromThisComputerOnly() {
    if (mThisComputerOnlyStartMs >= 0) return mThisComputerOnlyStartMs;
    takeUploadNotesAway();
    startCaseAfterPreparing("The history's notes of its jobs on the portal taken away");
    mUploading = true;
    turnTheLoopWhile([] { return QVDPortal::GeneralWorker(benchClient()) != nullptr; }, kLongestWaitMs);
    QElapsedTimer timer;
    timer.start();
    QVDPortal::StartContentSync(benchClient());
    return mThisComputerOnlyStartMs = double(timer.nsecsElapsed()) / 1e6;
  }
  // The sync and the stand-in stopped, the stand-in's memory told first. The browser goes while
  // the application it was made in still stands: the set-up itself outlives it.
  void stop() {
    mBrowser.reset();
    if (std::exchange(mUploading, false)) QVDPortal::Shutdown(benchClient());
    putUploadNotesBack();  // the sync stopped, so that it notes no job after them
    if (mPortal.state() == QProcess::NotRunning) return;
    std::fprintf(stderr, "The stand-in portal, its own program: resident memory %.1f MB\n",
                 statusMB(QStringLiteral("/proc/%1/status").arg(mPortal.processId()), "VmRSS"));
    mPortal.terminate();
    if (!mPortal.waitForFinished(10000)) mPortal.kill();
  }

private:
  QString dataFile() const { return QDir(benchFolder()).filePath(QStringLiteral("portal.db")); }

  bool start(QString& message) {
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    mPreferences = std::make_unique<T7NDictionary>(QDir(benchFolder()).filePath(QStringLiteral("prefs.json")), QString());
    T7NApp::setPreferences(mPreferences.get());
    {
      // Written before the stand-in's program opens the file.
      PortalStandIn portal(dataFile());
      holdBenchAccount(portal);
    }
    if (!startPortal()) return fail(message, "The stand-in portal could not start.");
    // The backlog case starts the sync itself; until then the history's jobs stay where they are.
    QVDPortal::HoldContentSyncBack(benchClient(), true);
    std::optional<QJsonObject> signInReply, workspacesReply;
    if (!QVDPortal::RequestSignIn(kEmail, QString::fromLatin1(kPassword), signInReply,
                                  workspacesReply, message) ||
        !QVDPortal::CompleteSignIn(benchClient(), kEmail, signInReply, workspacesReply, message))
      return false;
    while (QVDPortal::GeneralWorker(benchClient()) || QVDPortal::BackgroundRefreshPending(benchClient()))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!holdOnThePortal(kJobsOnThePortal, message)) return false;
    mBrowser = std::make_unique<HistoryControl>(benchClient(), benchHistoryValues(), mColorBars);
    mBrowser->resize(1440, 801);
    // Shown, as in the window: a turn between its pages shows and lays out the page turned to.
    mBrowser->show();
    QVDPortal::setHistoryListener(benchClient(),
        {[this] {
           ++mReloads;
           timeInTheBrowser([&] { mBrowser->PortalHistoryChanged(); });
         },
         [this](bool reload) {
           ++mSuggestionNotices;
           timeInTheBrowser([&] { mBrowser->PortalHistorySuggestionsChanged(reload); });
         }});
    startCaseAfterPreparing("The round trip's set-up (the stand-in started, signed in, jobs put on it, the browser shown)");
    return true;
  }

  // The stand-in prints its address, its key and its certificate file, a line each.
  bool startPortal() {
    mPortal.setProgram(QStringLiteral(ORVEL_PORTAL_STANDIN));
    mPortal.setArguments({"--port", "0", "--data", dataFile(), "--ca-file",
                          QDir(benchFolder()).filePath(QStringLiteral("portal-ca.pem"))});
    mPortal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mPortal.start();
    QStringList lines;
    QElapsedTimer waited;
    waited.start();
    // Waited for up to the longest wait while it runs: on a busy machine its first line, after it
    // opened its data, took longer than a second of silence, on which the wait gave up.
    while (lines.size() < 3 && waited.elapsed() < kLongestWaitMs && mPortal.state() != QProcess::NotRunning) {
      mPortal.waitForReadyRead(250);
      while (mPortal.canReadLine()) lines << QString::fromUtf8(mPortal.readLine()).trimmed();
    }
    if (lines.size() < 3) return false;
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = lines[0];
    settings.publishableKey = lines[1];
    settings.caFile = lines[2];
    QVDPortal::setSettings(settings);
    return true;
  }

  // How many of the workspace's jobs the stand-in holds, read from its file: asking its store
  // here would parse and keep every job in this program.
  qint64 jobsOnThePortal() const {
    Sqlite::Connection data(dataFile(), QString(), Sqlite::Connection::OpenMode::ReadOnly);
    Sqlite::Statement count = data.prepare(QStringLiteral("SELECT count(*) FROM qc_jobs WHERE workspace_id = lower(?)"));
    count.bindText(1, kWorkspace);
    return count.step() ? count.columnInt64(0) : 0;
  }

  // How many of the workspace's jobs the history marks as the portal's.
  static qint64 jobsMarkedOnThePortal(Sqlite::Connection& history) {
    Sqlite::Statement count = history.prepare(
        QStringLiteral("SELECT count(*) FROM job_keys WHERE workspace_id = lower(?) AND portal_job_id IS NOT NULL"));
    count.bindText(1, kWorkspace);
    return count.step() ? count.columnInt64(0) : 0;
  }

  static bool fail(QString& message, const char* text) {
    message = QString::fromLatin1(text);
    return false;
  }

  std::unique_ptr<T7NDictionary> mPreferences;
  QProcess mPortal;
  T7NApp::ColorBarRegistry mColorBars{benchPortal()};
  std::unique_ptr<HistoryControl> mBrowser;
  bool mUploading = false;
  double mThisComputerOnlyStartMs = -1;
  qint64 mBrowserNs = 0, mLongestStepNs = 0, mReloads = 0, mSuggestionNotices = 0;
};

// The press of the search button while the portal is away (the program working from its
// snapshot): the search answered from the local history alone, counted off the user-interface
// thread, its first local page shown and the panel drawn. The argument names the search: no
// filter (0), a customer's name (1) or the name with a colour (2). "longest step ms" is the
// user-interface thread's longest step in any press: the first of a run meets the history cold.
void SearchFromThisComputer(benchmark::State& state) {
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  HistoryControl history(benchClient(), benchHistoryValues(), colorBars);
  history.resize(1440, 801);
  if (state.range(0)) history.filterName()->setText(kName);
  // With a colour every job holds: alone it names every job, beside the name a few.
  if (state.range(0) == 2) history.filterColors()->setText(QStringLiteral("black"));
  benchPortal().setUsingOfflineCache(true);
  UserInterfaceSteps& steps = UserInterfaceSteps::instance();
  qint64 longestNs = 0;
  for (auto _ : state) {
    steps.setTiming(true);
    steps.step([&] { history.doRunFilters(true, 0, false); });
    RoundTrip::turnTheLoopWhile([&] { return history.searching(); }, kLongestWaitMs);
    steps.step([&] { benchmark::DoNotOptimize(history.grab()); });
    steps.setTiming(false);
    steps.takeTotalNs();
    longestNs = std::max(longestNs, steps.takeLongestNs());
  }
  benchPortal().setUsingOfflineCache(false);
  if (history.records.isEmpty()) state.SkipWithError("no record shown");
  state.counters["records"] = double(history.records.size());
  state.counters["longest step ms"] = double(longestNs) / 1e6;
}

// The press of the search button through the round trip up to its first record drawn, on the
// window's road: the operator opens the search page with "Modify search filters" (not timed; the
// collection of the portal's history values it starts asks the portal for its newest jobs) and
// presses "Search history with selected filters" there; the browser turns to the record view and
// draws the first record. The first argument names the search: no filter (0: the portal's first
// page of 50 jobs, then the local-only pages counted), a customer's name (1: the portal's first
// page of its jobs, then its local ones) or another customer's at every press (2: each search the
// first of its name, for the portal and for the program); the second whether the content sync
// uploads a backlog of the history's jobs meanwhile (1), the presses then kReadingMs apart (not
// timed), as an operator's are, or does so with the history on this computer only (2: every job's
// note that it is on the portal taken away for the rest of the run, so that the sync walks all of
// them; the portal holding them already, it answers each upload with its record; "sync start ms"
// is the start's part on the user-interface thread; last in the run, since the notes come back at
// its end). "browser ms" is the user-interface thread's part, "longest step ms" its longest step.
void SearchThroughThePortal(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  QString message;
  if (!trip.ready(message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  const auto nameOfPress = [&state](int press) {
    if (state.range(0) != 2) return state.range(0) ? kName : QString();
    return customer(kNamedCustomer + 1 + press).toLower();
  };
  const bool uploading = state.range(1);
  if (state.range(1) == 2) state.counters["sync start ms"] = trip.uploadFromThisComputerOnly();
  else if (uploading) trip.startUploading();
  const qint64 uploadedBefore = QVDPortal::ContentSyncCompletedUnits(benchClient());
  trip.takeBrowserMs();
  trip.takeReloads();
  double browserMs = 0, slowestBrowserMs = 0;
  int presses = 0;
  for (auto _ : state) {
    // An operator reads what a search found before the next: the sync, which starts no upload
    // beside a search nor right after one, uploads meanwhile, and the press meets it at work.
    state.PauseTiming();
    if (uploading) RoundTrip::turnTheLoopWhile([] { return true; }, kReadingMs);
    if (!trip.openSearchPage()) return state.SkipWithError("the search page did not open");
    history.filterName()->setText(nameOfPress(presses++));
    // The page's first showing chose "Last 30 days"; the history's jobs are older.
    constexpr int kNoDateFilter = 1;
    emit history.dateoption(kNoDateFilter)->Tapped();
    trip.takeBrowserMs();
    state.ResumeTiming();
    if (!trip.press(history.applyFilterButton1())) return state.SkipWithError("no record shown");
    const double ms = trip.takeBrowserMs();
    browserMs += ms;
    slowestBrowserMs = std::max(slowestBrowserMs, ms);
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["slowest browser ms"] = slowestBrowserMs;
  state.counters["longest step ms"] = trip.takeLongestStepMs();
  state.counters["records"] = double(history.records.size());
  if (!uploading) return;
  state.counters["uploads"] = double(QVDPortal::ContentSyncCompletedUnits(benchClient()) - uploadedBefore);
  state.counters["reloads"] = double(trip.takeReloads());
}

// The press of "Modify search filters" through the round trip until the search page's lists have
// settled: the collection of the portal's history values it starts has ended and its values are
// in the lists, the page drawn. The portal holds this many of the history's jobs, all of them
// uploaded from here, so that the collection reads their values from the local history. The
// argument says which values the collection finds: none (0: the first opening on a computer),
// those an earlier run kept (1: the first opening after a start, the History tab opened, as it
// reads them ahead, the time an operator takes to reach the button before) or those held (2: the
// page opened again), nothing changed since; then until the lists are filled with the counts made
// for those values. "browser ms" is the user-interface thread's part, every step it takes
// meanwhile: the press, the page's reloads at every progress of the collection and at its end,
// the lists filled and the drawing; "longest step ms" the longest of them; "progress" counts the
// reloads.
constexpr qsizetype kJobsForTheValues = 1000;
constexpr int kCountsDeliveredMs = 100;

// Removes the history values kept for later runs; false when their folder is unknown.
bool forgetKeptHistoryValues() {
  const QString folder = benchPortal().Cache() ? benchPortal().Cache()->QCHistoryFolder() : QString();
  if (folder.isEmpty()) return false;
  QDirIterator kept(folder, {QStringLiteral("cloud-history.values")}, QDir::Files, QDirIterator::Subdirectories);
  while (kept.hasNext()) QFile::remove(kept.next());
  return true;
}

// The round trip started with the jobs whose values the collections read held on the portal;
// false with the reason when it could not be.
bool readyForTheValues(RoundTrip& trip, QString& message) {
  return trip.ready(message) && trip.holdOnThePortal(kJobsForTheValues, message);
}

void OpenSearchPageThroughThePortal(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  if (QString message; !readyForTheValues(trip, message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  const qint64 found = state.range(0);
  double browserMs = 0, slowestBrowserMs = 0, longestStepMs = 0;
  qint64 progress = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (found < 2) QVDPortal::ClearHistorySuggestions(benchPortal());
    if (found == 0 && !forgetKeptHistoryValues()) return state.SkipWithError("The kept history values stay.");
    history.PagePanel2()->setCurrentIndex(0);
    if (found == 1) {
      QVDPortal::ReadKeptHistoryValuesAhead(benchHistoryValues());
      RoundTrip::turnTheLoopWhile([] { return true; }, kToTheButtonMs);
    }
    trip.takeBrowserMs();
    trip.takeSuggestionNotices();
    trip.takeLongestStepMs();
    state.ResumeTiming();
    trip.timeEveryStep([&] {
      UserInterfaceSteps::instance().step([&] { emit history.ModifyFIlterButton()->Pressed(); });
      RoundTrip::turnTheLoopWhile([] { return QVDPortal::HistorySuggestionsInProgress(benchHistoryValues()); }, kLongestWaitMs);
      // The lists are filled again when the local counts for the values, made on a worker thread
      // after the collection, arrive (their end is delivered a moment after they are at hand).
      RoundTrip::turnTheLoopWhile([] { return !T7NApp::SuggestionCountsAtHand(benchHistoryValues()); },
                                  kLongestWaitMs);
      RoundTrip::turnTheLoopWhile([] { return true; }, kCountsDeliveredMs);
      UserInterfaceSteps::instance().step([&] { history.repaint(); });
    });
    state.PauseTiming();
    if (!benchPortal().CloudHistoryValues()) return state.SkipWithError(qPrintable(QVDPortal::HistorySuggestionStatus(benchHistoryValues())));
    const double ms = trip.takeBrowserMs();
    browserMs += ms;
    slowestBrowserMs = std::max(slowestBrowserMs, ms);
    longestStepMs += trip.takeLongestStepMs();
    progress += trip.takeSuggestionNotices();
    state.ResumeTiming();
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["slowest browser ms"] = slowestBrowserMs;
  state.counters["longest step ms"] = benchmark::Counter(longestStepMs, benchmark::Counter::kAvgIterations);
  state.counters["progress"] = benchmark::Counter(double(progress), benchmark::Counter::kAvgIterations);
  state.counters["jobs"] = double(benchPortal().CloudHistoryValues()->jobCount());
}

// The press of the search button while the first collection of the portal's history values on
// this computer runs (none kept from an earlier run, every job of the history on the portal),
// started by "Modify search filters" and started again whenever it has ended: from the press to
// its first record drawn, the presses an operator's reading apart (kReadingMs, not timed), so
// that they meet every phase of the collection. "browser ms" is the press's part of the
// user-interface thread; "longest step ms" that thread's longest step in the whole case, the
// collection's among them; "during" counts the presses answered while the collection still ran.
void SearchDuringTheFirstCollection(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  if (QString message; !readyForTheValues(trip, message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  double browserMs = 0, slowestBrowserMs = 0;
  qint64 during = 0, collections = 0;
  trip.takeLongestStepMs();
  for (auto _ : state) {
    state.PauseTiming();
    bool keptForgotten = true;
    trip.timeEveryStep([&] {
      if (!QVDPortal::HistorySuggestionsInProgress(benchHistoryValues())) {
        QVDPortal::ClearHistorySuggestions(benchPortal());
        keptForgotten = forgetKeptHistoryValues();
        history.PagePanel2()->setCurrentIndex(0);
        UserInterfaceSteps::instance().step([&] { emit history.ModifyFIlterButton()->Pressed(); });
        history.filterName()->setText({});
        // The page's first showing chose "Last 30 days"; the history's jobs are older.
        constexpr int kNoDateFilter = 1;
        emit history.dateoption(kNoDateFilter)->Tapped();
        ++collections;
      }
      RoundTrip::turnTheLoopWhile([] { return true; }, kReadingMs);
    });
    if (!keptForgotten) return state.SkipWithError("The kept history values stay.");
    const bool collecting = QVDPortal::HistorySuggestionsInProgress(benchHistoryValues());
    trip.takeBrowserMs();
    state.ResumeTiming();
    if (!trip.press(history.applyFilterButton1())) return state.SkipWithError("no record shown");
    state.PauseTiming();
    during += collecting && QVDPortal::HistorySuggestionsInProgress(benchHistoryValues());
    const double ms = trip.takeBrowserMs();
    browserMs += ms;
    slowestBrowserMs = std::max(slowestBrowserMs, ms);
    state.ResumeTiming();
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["slowest browser ms"] = slowestBrowserMs;
  state.counters["longest step ms"] = trip.takeLongestStepMs();
  state.counters["during"] = double(during);
  state.counters["collections"] = double(collections);
  // The next case finds no collection of this one's on its way.
  QVDPortal::ClearHistorySuggestions(benchPortal());
}

// The first press of the search button, no filter, after the first collection of the portal's
// history values on this computer has ended (none kept from an earlier run, every job of the
// history on the portal), up to its first record drawn: the collection started by "Modify search
// filters" and waited for (not timed), then the press the argument's milliseconds after its end
// (an operator who was waiting for it presses at once; one who was reading, a moment later, when
// what the collection let go of is handed back and the lists' counts arrive). "browser ms" is the
// press's part of the user-interface thread, "longest step ms" its longest step in the press,
// "collection ms" the collection's time from the opening of the page to its end.
void FirstSearchAfterTheFirstCollection(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  if (QString message; !readyForTheValues(trip, message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  double browserMs = 0, slowestBrowserMs = 0, longestStepMs = 0, collectionMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QVDPortal::ClearHistorySuggestions(benchPortal());
    if (!forgetKeptHistoryValues()) return state.SkipWithError("The kept history values stay.");
    history.PagePanel2()->setCurrentIndex(0);
    QElapsedTimer collecting;
    collecting.start();
    emit history.ModifyFIlterButton()->Pressed();
    history.filterName()->setText({});
    // The page's first showing chose "Last 30 days"; the history's jobs are older.
    constexpr int kNoDateFilter = 1;
    emit history.dateoption(kNoDateFilter)->Tapped();
    RoundTrip::turnTheLoopWhile([] { return QVDPortal::HistorySuggestionsInProgress(benchHistoryValues()); }, kLongestWaitMs);
    collectionMs += double(collecting.nsecsElapsed()) / 1e6;
    if (!benchPortal().CloudHistoryValues()) return state.SkipWithError(qPrintable(QVDPortal::HistorySuggestionStatus(benchHistoryValues())));
    RoundTrip::turnTheLoopWhile([] { return true; }, int(state.range(0)));
    trip.takeBrowserMs();
    trip.takeLongestStepMs();
    state.ResumeTiming();
    if (!trip.press(history.applyFilterButton1())) return state.SkipWithError("no record shown");
    state.PauseTiming();
    const double ms = trip.takeBrowserMs();
    browserMs += ms;
    slowestBrowserMs = std::max(slowestBrowserMs, ms);
    longestStepMs = std::max(longestStepMs, trip.takeLongestStepMs());
    state.ResumeTiming();
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["slowest browser ms"] = slowestBrowserMs;
  state.counters["longest step ms"] = longestStepMs;
  state.counters["collection ms"] = benchmark::Counter(collectionMs, benchmark::Counter::kAvgIterations);
  state.counters["jobs"] = double(benchPortal().CloudHistoryValues()->jobCount());
  QVDPortal::ClearHistorySuggestions(benchPortal());
}

// The press of the search button through the round trip up to its first record drawn, for the
// first month of the history with "Within dates": the portal's page of that month's newest jobs,
// then the local ones. The portal holds the history's oldest jobs, so the month has some of them
// at either size. Other cases search without a date.
void SearchAMonthThroughThePortal(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  QString message;
  if (!trip.ready(message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  history.filterName()->setText({});
  constexpr int kWithinDates = 5;
  emit history.dateoption(kWithinDates)->Tapped();
  const QDate first = stampOf(0).date();
  history.secondDate()->setDate(first.addDays(30));
  history.firstDate()->setDate(first);
  trip.takeBrowserMs();
  double browserMs = 0;
  for (auto _ : state) {
    if (!trip.press(history.applyFilterButton1())) return state.SkipWithError("no record shown");
    browserMs += trip.takeBrowserMs();
  }
  history.dateoption(kWithinDates)->setSelected(false);
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["records"] = double(history.records.size());
}

// Turns through the round trip after a search with no filter: from the last record of the
// portal's first page to its second (0), from the second back to the first with the first-record
// button (1), and from the last record of the portal's last page to the first local-only page (2),
// which asks the portal nothing.
void TurnPageThroughThePortal(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  QString message;
  if (!trip.ready(message)) return state.SkipWithError(qPrintable(message));
  HistoryControl& history = trip.browser();
  history.filterName()->setText({});
  const auto toLastRecord = [&] {
    history.currentRecordIdx = history.records.size() - 1;
    history.updateHistoryControls();
  };
  double browserMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool shown = trip.press(history.applyFilterButton1());
    if (state.range(0) != 0) {
      toLastRecord();
      shown = shown && trip.press(history.nextRecord());
    }
    toLastRecord();
    trip.takeBrowserMs();
    const QString before = history.RecordNumber()->text();
    state.ResumeTiming();
    shown = shown && trip.press(state.range(0) == 1 ? history.FirstRecord() : history.nextRecord());
    if (!shown || history.RecordNumber()->text() == before) return state.SkipWithError("no other page shown");
    browserMs += trip.takeBrowserMs();
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["shown"] = double(history.records.size());
}

// --- During the check after an unclean end ------------------------------------------------------


// The check of every page that a start after a crash or a kill runs behind the window, started
// as the program starts it and started again whenever it ends, so that each press meets it at work;
// given up at the end of the case.
class CheckAfterACrash {
public:
  CheckAfterACrash() { UserActivity::watch(*QCoreApplication::instance()); }
  // Starts the check again if it has ended; false when the last one found the history damaged.
  bool keepGoing() {
    if (mRunning.isValid() && !mRunning.isFinished()) return true;
    if (mRunning.isValid() && mRunning.result()) return false;
    mRunning = mCheck.start(historyFile(), StorageSettings::historyDatabaseKey());
    ++mStarts;
    return true;
  }
  int starts() const { return mStarts; }

private:
  HistorySalvage::CheckBehindWindow mCheck;
  QFuture<bool> mRunning;
  int mStarts = 0;
};

// Past the time the check waits after the user's last input, so that each press meets it reading.
constexpr int kAwayFromTheWindowMs = int(UserActivity::kQuietMs) + 700;

// A click while the check after an unclean end reads the history: the History tab (0: the browser
// shown for the first time, laid out and drawn, as at the main window's first History click) or the
// search button through the round trip up to its first record drawn (1). The presses come after the
// operator has left the window alone a while (not timed), when the check reads at full pace.
// "browser ms" is the user-interface thread's part.
void ClickDuringTheCheckAfterACrash(benchmark::State& state) {
  RoundTrip& trip = RoundTrip::instance();
  QString message;
  if (state.range(0) == 1 && !trip.ready(message)) return state.SkipWithError(qPrintable(message));
  CheckAfterACrash check;
  QPushButton historyTab(QStringLiteral("History"));
  historyTab.resize(120, 40);
  // Made before the browser that holds it, so that it outlives the browser.
  T7NApp::ColorBarRegistry colorBars{benchPortal()};
  std::unique_ptr<HistoryControl> opened;
  QObject::connect(&historyTab, &QPushButton::clicked, [&] {
    opened = std::make_unique<HistoryControl>(benchClient(), benchHistoryValues(), colorBars);
    opened->resize(1440, 801);
    opened->show();
    benchmark::DoNotOptimize(opened->grab());
  });
  double browserMs = 0, slowestBrowserMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    opened.reset();
    if (!check.keepGoing()) return state.SkipWithError("the check found the history damaged");
    if (state.range(0) == 1) {
      // On the window's road: the search page opened first, with no date filter.
      if (!trip.openSearchPage()) return state.SkipWithError("the search page did not open");
      trip.browser().filterName()->setText({});
      constexpr int kNoDateFilter = 1;
      emit trip.browser().dateoption(kNoDateFilter)->Tapped();
    }
    RoundTrip::turnTheLoopWhile([] { return true; }, kAwayFromTheWindowMs);
    trip.takeBrowserMs();
    state.ResumeTiming();
    if (state.range(0) == 0) {
      trip.timeInTheBrowser([&] { click(historyTab); });
      if (!opened) return state.SkipWithError("the History tab did not open");
    } else {
      if (!trip.press(trip.browser().applyFilterButton1(), true)) return state.SkipWithError("no record shown");
    }
    const double ms = trip.takeBrowserMs();
    browserMs += ms;
    slowestBrowserMs = std::max(slowestBrowserMs, ms);
  }
  state.counters["browser ms"] = benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
  state.counters["slowest browser ms"] = slowestBrowserMs;
  if (state.range(0) == 1) state.counters["longest step ms"] = trip.takeLongestStepMs();
  state.counters["checks started"] = check.starts();
}

// The check after an unclean end from its start to its end, the operator away from the window:
// how long a start after a crash reads the history behind the window at this size. The argument
// names what it reads: what a crash can leave unfinished (0, the check after a kill or a power
// cut), or every page (1, after a journal that could not be played back whole).
void CheckAfterACrashWhole(benchmark::State& state) {
  const auto extent = state.range(0) ? HistorySalvage::CheckExtent::EveryPage : HistorySalvage::CheckExtent::WhatACrashLeaves;
  double processorSeconds = 0;
  for (auto _ : state) {
    const double before = processSeconds();
    HistorySalvage::CheckBehindWindow check;
    QFuture<bool> running = check.start(historyFile(), StorageSettings::historyDatabaseKey(), extent);
    RoundTrip::turnTheLoopWhile([&] { return !running.isFinished(); }, std::numeric_limits<int>::max());
    processorSeconds += processSeconds() - before;
    if (running.result()) return state.SkipWithError("the check found the history damaged");
  }
  // The check's own work, whatever the machine's load left it of the processor.
  state.counters["processor s"] = benchmark::Counter(processorSeconds, benchmark::Counter::kAvgIterations);
}

// The bytes of the files in the folder and below, and how many files there are.
std::pair<qint64, qint64> bytesIn(const QString& folder) {
  qint64 bytes = 0, files = 0;
  QDirIterator entries(folder, QDir::Files, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    bytes += QFileInfo(entries.next()).size();
    ++files;
  }
  return {bytes, files};
}


// The console's report with the memory held after each case, so that a case that keeps what it
// read shows where the memory goes: the most it held while it ran ("peak MB": all its repetitions,
// from what the case before it still held, without what that one freed, and, for a case the
// benchmark prepares, from what its preparation left held: startCaseAfterPreparing), resident
// right after the case and once the program has handed back what the case freed (a moment later,
// as the operator's program does after a step), of it the program's own memory (the rest is
// mapped files), and what the program's objects hold then (the rest of its own is what the
// allocator keeps, thread stacks and the like).
class ResidentReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> withMemory = runs;
    const double peak = statusMB("VmHWM");
    const double resident = residentMB();
    constexpr int kHandedBackMs = 1500;  // past the program's delay before it hands memory back
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kHandedBackMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(10);
    }
    QThreadPool::globalInstance()->waitForDone(kHandedBackMs);
    const struct mallinfo2 heap = mallinfo2();
    for (Run& run : withMemory) {
      run.counters["peak MB"] = peak;
      run.counters["resident MB"] = resident;
      run.counters["settled MB"] = residentMB();
      run.counters["own MB"] = statusMB("RssAnon");
      run.counters["in use MB"] = double(heap.uordblks + heap.hblkhd) / 1048576;
    }
    ConsoleReporter::ReportRuns(withMemory);
    // The next case starts from what this one still holds, not from what it freed: the cases
    // that call the program's parts directly (the search page's values of a whole history, a
    // page of jobs decoded) free large blocks that the allocator keeps until the program's own
    // road hands them back, and the first round trip's peak then told of them.
    malloc_trim(0);
    startPeakAgain();
  }
};

// What the run leaves behind: the bytes a job takes in the history and in the portal's cache of
// job records (the copies of the portal page's jobs), and the memory the program holds and held.
void printFilesAndMemory(double peakMB) {
  const qint64 history = QFileInfo(historyFile()).size();
  std::fprintf(stderr, "History file: %.1f MB for %d jobs of %d patches, %lld bytes a job\n", double(history) / 1e6,
               kJobs, kPatches, qlonglong(history / std::max(1, kJobs)));
  if (const auto cache = benchPortal().Cache()) {
    const auto [bytes, files] = bytesIn(cache->JobRecordsFolder());
    std::fprintf(stderr, "Portal job-record cache: %lld files, %lld bytes a job\n", qlonglong(files),
                 qlonglong(files ? bytes / files : 0));
    const auto [allBytes, allFiles] = bytesIn(cache->Folder());
    std::fprintf(stderr, "Portal cache in all: %lld files, %.1f MB, %lld bytes a job of the history\n",
                 qlonglong(allFiles), double(allBytes) / 1e6, qlonglong(allBytes / std::max(1, kJobs)));
  }
  std::fprintf(stderr, "Resident memory %.1f MB; peak memory %.1f MB\n", residentMB(), peakMB);
  // Whether the resident memory is held (allocated and not freed), freed but kept by the
  // allocator, or mapped files.
  const struct mallinfo2 heap = mallinfo2();
  std::fprintf(stderr,
               "Of it: own %.1f MB, mapped files %.1f MB; the allocator holds %.1f MB in use, %.1f MB freed but "
               "kept\n",
               statusMB("RssAnon"), statusMB("RssFile"), double(heap.uordblks + heap.hblkhd) / 1048576,
               double(heap.fordblks) / 1048576);
}

}  // namespace

BENCHMARK(OpenSearchPage)
    ->ArgsProduct({{0, 20, 100}, {0, 1, 2, 3}})
    ->ArgNames({"in portal %", "change"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PressToFirstRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchFromThisComputer)->DenseRange(0, 2)->ArgName("by name")->Unit(benchmark::kMillisecond);
BENCHMARK(StepThroughALocalPage)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenHistoryFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, NoFilter, Criteria{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Name, Criteria{.name = kName})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKind, Colour, Criteria{.colorNames = {QStringLiteral("pantone 1234 c")}})
    ->Unit(benchmark::kMillisecond);
// A name with a colour every job holds (as every press job holds its process colours): the
// colour alone names every job, the name a few.
BENCHMARK_CAPTURE(SearchKind, NameAndColour, Criteria{.name = kName, .colorNames = {QStringLiteral("black")}})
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
// Last: they sign in to the stand-in for real, and the backlog's uploads go on to the run's end.
BENCHMARK(TurnPageThroughThePortal)->DenseRange(0, 2)->ArgName("turn")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSearchPageThroughThePortal)->DenseRange(0, 2)->ArgName("values")->Unit(benchmark::kMillisecond);
BENCHMARK(SearchDuringTheFirstCollection)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSearchAfterTheFirstCollection)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(1500)
    ->ArgName("after ms")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAMonthThroughThePortal)->Unit(benchmark::kMillisecond);
BENCHMARK(ClickDuringTheCheckAfterACrash)->DenseRange(0, 1)->ArgName("search")->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckAfterACrashWhole)->Arg(0)->Arg(1)->ArgName("every page")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchThroughThePortal)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->ArgNames({"by name", "uploading"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  ResidentReporter reporter;
  return runHistoryBenchmarks<StepTimedApplication>(
      argc, argv,
      [] {
        RoundTrip::instance().stop();
        // While the run's portal state still lives: the portal cache's files are its.
        printFilesAndMemory(highestPeakMB());
      },
      &reporter,
      [] {
        putUploadNotesBack();  // taken away by a run cut short
        putHistoryOnPortalWhenAsked();
        startCaseAfterPreparing("The history opened (and put on the stand-in's data when asked)");
      },
      [](QVDPortal::PortalState* portal) {
        // The client goes before the state it was made with; its workers stop as it goes.
        gBenchClient = portal ? std::make_unique<QVDPortal::PortalClient>(*portal) : nullptr;
        gBenchValues.reset();
        if (portal) gBenchValues = std::make_unique<QVDPortal::HistoryValuesSession>(*portal, HandedWorkPool::handed());
      });
}
