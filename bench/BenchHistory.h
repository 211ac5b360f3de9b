#pragma once

// The history of bench_history and bench_history_browser: 100,000 saved jobs of 24 patches, a
// press room's colour bar (ORVEL_BENCH_HISTORY_JOBS sets another number, 10000 for the smaller
// run; ORVEL_BENCH_HISTORY_PATCHES another size of job; ORVEL_BENCH_HISTORY_PAGES=1024 the cipher
// pages of a history an earlier copy of the program made), built once in the
// system's temporary folder (TMPDIR) and reused by later runs, rebuilt when missing or incomplete.
// Its first job is saved through the job store; the rest copy that job's rows with their own
// identifiers, names, colours, metadata and stamps, as saving writes them, which is what lets
// 100,000 jobs be made in minutes. A job of 24 patches takes some 200 KB on disk, so the full
// history needs about 20 GB: check the room in TMPDIR first. And the portal's first page of a
// name search, held.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BenchColourScience.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "job_history/HistoryJobKeys.h"
#include "job_history/HistoryStore.h"
#include "job_history/JobHistory.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "platform/FreedMemory.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"


namespace BenchHistory {


inline constexpr int kDefaultJobs = 100000;
// The number of saved jobs: kDefaultJobs unless the environment asks for another.
inline int jobCount() {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("ORVEL_BENCH_HISTORY_JOBS", &ok);
  return ok && count > 0 ? count : kDefaultJobs;
}
inline const int kJobs = jobCount();
inline constexpr int kPortalPage = 50;
inline int patchCount() {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("ORVEL_BENCH_HISTORY_PATCHES", &ok);
  return ok && count > 0 ? count : 24;
}
inline const int kPatches = patchCount();
inline constexpr int kCustomers = 200;  // a customer's name is in 0.5 % of the job names
inline constexpr int kSpotColours = 2000;
inline constexpr int kOperators = 100;
// The workspace and user the jobs are saved for: the benchmark's own, unless the environment names
// an account's (ORVEL_BENCH_HISTORY_WORKSPACE, ORVEL_BENCH_HISTORY_USER, ORVEL_BENCH_HISTORY_EMAIL), so that the program
// signed in to that account can be tried on the same history. Shaped as the portal's identifiers,
// since the stand-in portal of the round-trip cases keeps the benchmark's account under them.
inline QString fromEnvironment(const char* name, const QString& otherwise) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? otherwise : value;
}
inline const QString kDefaultWorkspace = QStringLiteral("6e0c2a57-0b1d-4c4e-9a43-1f2d3c4b5a60");
inline const QString kWorkspace = fromEnvironment("ORVEL_BENCH_HISTORY_WORKSPACE", kDefaultWorkspace);
inline const QString kUser = fromEnvironment("ORVEL_BENCH_HISTORY_USER", QStringLiteral("0d9f8e7c-6b5a-4493-8271-605f4e3d2c1b"));
inline const QString kEmail = fromEnvironment("ORVEL_BENCH_HISTORY_EMAIL", QStringLiteral("bench@example.com"));

// The cipher page size of a history built anew: the program's own for new histories unless
// ORVEL_BENCH_HISTORY_PAGES asks for 1024, the size every history made by an earlier copy of the
// program has, whose upgrade reads four times as many pages.
inline int newHistoryPages() {
  return qEnvironmentVariableIntValue("ORVEL_BENCH_HISTORY_PAGES") == Sqlite::Connection::kSmallPages
             ? Sqlite::Connection::kSmallPages
             : Sqlite::Connection::kLargePages;
}
inline const int kNewHistoryPages = newHistoryPages();

// A folder of its own for every number of jobs, every workspace and the older page size, so that
// a smaller run keeps the full history.
inline QString benchFolder() {
  QString name = QStringLiteral("orvel-bench-history");
  if (kJobs != kDefaultJobs) name += QStringLiteral("-%1").arg(kJobs);
  if (kNewHistoryPages == Sqlite::Connection::kSmallPages) name += QStringLiteral("-1k");
  if (kWorkspace != kDefaultWorkspace) name += QLatin1Char('-') + kWorkspace;
  return QDir::temp().filePath(name);
}
inline QString historyFile() { return QDir(benchFolder()).filePath(QLatin1String(T7NApp::kHistoryFileName)); }
// Names the jobs' shape and their records' make too, so that a history of other jobs left in the
// folder is built again, as is one whose copies' records told job 0's names and metadata.
inline QString completeMarker() {
  return QDir(benchFolder()).filePath(QStringLiteral("complete-%1-jobs-of-%2-patches-own-records").arg(kJobs).arg(kPatches));
}

// Job n's identifier and the moment it was saved, a quarter of an hour after job n - 1.
inline QDateTime stampOf(int n) { return QDateTime(QDate(2023, 1, 2), QTime(6, 0)).addSecs(qint64(n) * 900); }
inline QString jobID(int n) { return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')); }
inline QString customer(int n) { return QStringLiteral("Client %1").arg(n % kCustomers, 3, 10, QLatin1Char('0')); }
inline QString spotColour(int n) { return QStringLiteral("PANTONE %1 C").arg(n % kSpotColours + 100); }
inline QString operatorName(int n) { return QStringLiteral("Operator %1").arg(n % kOperators); }

// The colours of job n: black and spot colours spread over the pool.
inline QStringList coloursOf(int n) {
  QStringList colours{QStringLiteral("Black")};
  for (int i = 0; colours.size() < kPatches; ++i) colours << spotColour(n * 7919 + i * 104729);
  return colours;
}

inline QString jobName(int n) { return customer(n) + QStringLiteral(" run %1").arg(n); }
inline QString jobNotes(int n) {
  return n % 10 == 0 ? QStringLiteral("Épreuve contractuelle") : QStringLiteral("Production check");
}

inline QList<PatchSet::MetadataPair> metadataOf(int n) {
  return {{QStringLiteral("Operator"), operatorName(n * 31)},
          {QStringLiteral("Press"), QStringLiteral("Press %1").arg(n % 12)},
          {QStringLiteral("Shift"), n % 3 == 0 ? QStringLiteral("Früh") : QStringLiteral("Spät")}};
}

// A measured job of kPatches patches, each with a reference and a sample spectrum.
inline T7NApp::PatchSetPtr measuredJob(int n) {
  auto job = std::make_shared<PatchSet>();
  job->Name = jobName(n);
  job->Notes = jobNotes(n);
  job->setMetadata(metadataOf(n));
  const QStringList colours = coloursOf(n);
  for (int p = 0; p < kPatches; ++p) {
    QList<double> reference, sample;
    for (int band = 0; band < 36; ++band) {
      reference << 0.05 + 0.85 * ((band + p) % 36) / 36.0;
      sample << reference.last() * 0.98 + 0.005;
    }
    auto patch = ColorBarPatchDefinition::CreateGenericReference(std::make_shared<cmSpectral>(reference, "M1"), 100);
    patch->Title = colours[p];
    job->addPatch(patch, false);
    job->setMeasurement(patch, std::make_shared<cmSpectral>(sample, "M1"));
  }
  return job;
}

// The portal state of the benchmark program and the job store made with it, as the shell owns
// the program's: made (and the state handed to the services that read one) by
// runHistoryBenchmarks, for the whole run.
inline QVDPortal::PortalState* gBenchPortal = nullptr;
inline T7NApp::JobStore* gBenchJobs = nullptr;
inline QVDPortal::PortalState& benchPortal() {
  if (!gBenchPortal) throw RuntimeException(QStringLiteral("The benchmark's portal state is made by runHistoryBenchmarks."));
  return *gBenchPortal;
}
inline T7NApp::JobStore& benchJobs() {
  if (!gBenchJobs) throw RuntimeException(QStringLiteral("The benchmark's job store is made by runHistoryBenchmarks."));
  return *gBenchJobs;
}

// What a benchmark program makes with the state (the portal client and the filter values'
// session), as the shell does; nullptr lets them go.
using HandOver = std::function<void(QVDPortal::PortalState*)>;

inline void handPortalStateOver(QVDPortal::PortalState* portal, T7NApp::JobStore* jobs, const HandOver& alsoTo) {
  gBenchPortal = portal;
  gBenchJobs = jobs;
  if (alsoTo) alsoTo(portal);
}

inline void signIn() {
  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = kWorkspace;
  workspace->Role = QStringLiteral("owner");
  benchPortal().setWorkspaces({workspace});
  benchPortal().setSelectedWorkspaceID(kWorkspace);
  benchPortal().setWorkspaceContentID(kWorkspace);
  benchPortal().setSignedInUser(kUser, kEmail);
  benchPortal().setCache(std::make_shared<QVDCache>(HandedWorkPool::handed()));
}

inline void run(Sqlite::Connection& database, const QString& sql, const QStringList& values) {
  Sqlite::Statement statement = database.prepare(sql);
  for (int i = 0; i < values.size(); ++i) statement.bindText(i + 1, values[i]);
  statement.step();
}

// Takes jobs saved during a run out of the history again, leaving the file as it was for the next
// run.
inline void removeSavedJobs(const QStringList& jobIDs) {
  Sqlite::Connection& database = *benchJobs().history();
  Sqlite::Transaction transaction(database);
  for (const QString& id : jobIDs) {
    for (const char* table : {"history where id", "metadata where job_id", "colors where job_id"})
      run(database, QStringLiteral("delete from %1 = ?").arg(QLatin1String(table)), {id});
  }
  transaction.commit();
}

// A value as JSON writes it, quoted and escaped.
inline QString jsonText(const QString& value) {
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The saved job's record as text, cut at each member a copy gives its own value: its identifier,
// name, notes, stamp, metadata values and patch names, so that a copy's record tells what its
// rows tell, as a saved job's does. Cut once: writing the 183 KB of a job's JSON anew for every
// copy took most of the building.
class RecordText {
public:
  explicit RecordText(QJsonObject saved) {
    int mark = 0;
    for (const char* member : {"id", "name", "notes", "stamp"}) saved.insert(QLatin1String(member), markOf(mark++));
    for (qsizetype i = 0; i < metadataOf(0).size(); ++i)
      saved.insert(QStringLiteral("metadata_value_%1").arg(i), markOf(mark++));
    for (int p = 0; p < kPatches; ++p) {
      const QString key = QStringLiteral("patch_%1").arg(p);
      QJsonObject patch = saved.value(key).toObject();
      patch.insert(QStringLiteral("name"), markOf(mark++));
      saved.insert(key, patch);
    }
    const QString text = QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact));
    qsizetype at = 0;
    for (qsizetype found; (found = text.indexOf(QLatin1String("\"@@bench-"), at)) >= 0;) {
      const qsizetype end = text.indexOf(QLatin1String("@@\""), found + 9) + 3;
      mPieces << text.mid(at, found - at);
      mMarks << text.mid(found + 9, end - 3 - found - 9).toInt();
      at = end;
    }
    mPieces << text.mid(at);
  }
  // The record of job n.
  QString of(int n, const QString& id, const QString& stamp) const {
    QStringList values{id, jobName(n), jobNotes(n), stamp};
    for (const auto& pair : metadataOf(n)) values << pair.second;
    values << coloursOf(n);
    QString text = mPieces.first();
    for (qsizetype i = 0; i < mMarks.size(); ++i) text += jsonText(values.at(mMarks.at(i))) + mPieces.at(i + 1);
    return text;
  }

private:
  static QString markOf(int mark) { return QStringLiteral("@@bench-%1@@").arg(mark); }
  QStringList mPieces;  // the text between the marks
  QList<int> mMarks;    // which value goes between each two pieces
};

// Jobs 1 to kJobs - 1 as saving would write them, modelled on the saved job 0.
inline void copySavedJob(Sqlite::Connection& database, const QJsonObject& saved) {
  const RecordText recordText(saved);
  Sqlite::Transaction transaction(database);
  for (int n = 1; n < kJobs; ++n) {
    const QString id = jobID(n);
    const QString stamp = stampOf(n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    run(database,
        QStringLiteral("insert into history (id, title, stamp, data, comment, workspace_id, created_by_user_id,"
                       " created_by_email) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, T7NApp::NormalizedText(jobName(n)), stamp, recordText.of(n, id, stamp), jobNotes(n), kWorkspace, kUser,
         kEmail});
    for (const auto& [key, value] : metadataOf(n))
      run(database, QStringLiteral("insert into metadata (job_id, key, value) values (?, ?, ?)"),
          {id, T7NApp::NormalizedText(key), T7NApp::NormalizedText(value)});
    for (const QString& colour : coloursOf(n))
      run(database, QStringLiteral("insert into colors (job_id, color) values (?, ?)"), {id, colour});
  }
  transaction.commit();
}

// Opened as the program opens it: its step, its page cache and its planner's statistics.
inline void openHistory() {
  benchJobs().setHistory(
      T7NApp::OpenHistoryDatabase(benchFolder(), {}, nullptr, T7NApp::HistoryCheck::AtOpen, benchJobs().work()));
  if (!benchJobs().history()) throw RuntimeException(QStringLiteral("The benchmark history cannot be opened."));
}

// What a job's record is made of: each member's size as compact JSON, largest first, and the
// same for the members of the largest one, two levels down (a patch, its tolerance contour).
inline void printMembers(const QJsonObject& record, int indent = 2) {
  constexpr int kDeepest = 6;
  QList<QPair<qsizetype, QString>> members;
  for (auto it = record.begin(); it != record.end(); ++it) {
    const QJsonArray wrapped{it.value()};
    members.append({QJsonDocument(wrapped).toJson(QJsonDocument::Compact).size() - 2 + it.key().size() + 4, it.key()});
  }
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [bytes, name] : members)
    std::fprintf(stderr, "%*s%-*s %8lld bytes\n", indent, "", 30 - indent, qPrintable(name), qlonglong(bytes));
  if (indent < kDeepest && !members.isEmpty() && record.value(members.first().second).isObject()) {
    std::fprintf(stderr, "%*sof which %s:\n", indent, "", qPrintable(members.first().second));
    printMembers(record.value(members.first().second).toObject(), indent + 2);
  }
}

// Opens the benchmark history, building it first when a complete one is not there.
inline void prepareHistory() {
  QDir().mkpath(benchFolder());
  const bool complete = QFile::exists(completeMarker()) && QFile::exists(historyFile());
  if (!complete) {
    QFile::remove(historyFile());
    // The stand-in portal's jobs (history_browser) were uploaded from the history built before.
    QFile::remove(QDir(benchFolder()).filePath(QStringLiteral("portal.db")));
    std::fprintf(stderr, "Building a history of %d jobs in %s ...\n", kJobs, qPrintable(historyFile()));
  }
  if (!complete && kNewHistoryPages == Sqlite::Connection::kSmallPages) {
    // Made as an earlier copy of the program made every history, then opened as this one opens it.
    struct EarlierHistoryDB : T7NApp::HistoryDB {
      EarlierHistoryDB() { setNewFilePages(Sqlite::Connection::kSmallPages); }
    } older;
    if (!older.GetDatabase(historyFile(), StorageSettings::historyDatabaseKey(), T7NApp::HistoryDB::kVersion))
      throw RuntimeException(QStringLiteral("The benchmark history of 1 KiB pages cannot be made."));
  }
  openHistory();
  if (!complete) {
    const T7NApp::PatchSetPtr saved = benchJobs().saveMeasuredJob(measuredJob(0));
    if (!saved) throw RuntimeException(QStringLiteral("The first benchmark job was not saved."));
    QJsonObject record = saved->toJSON(true, false, true, true);
    std::fprintf(stderr, "One job's JSON: %lld bytes\n",
                 qlonglong(QJsonDocument(record).toJson(QJsonDocument::Compact).size()));
    printMembers(record);
    copySavedJob(*benchJobs().history(), record);
    // The statistics the program's next open would gather for so many more jobs.
    T7NApp::HistoryJobKeys::fillMissing(*benchJobs().history());
    QFile marker(completeMarker());
    marker.open(QIODevice::WriteOnly);
  }
  // The first search adds its indexes; build them here, outside the timings.
  T7NApp::JobHistory::ListWithName(benchPortal(), QStringLiteral("warm-up"));
}

// Runs a history benchmark program: the offscreen platform, colour management under the bench
// folder, the portal state with the signed-in user (handed to what `alsoHandTo` hands it to) and
// the job store made with it, holding the benchmark history (and what `prepared` adds to it), then the
// benchmarks, and what they leave running stopped (`stop`) before the history is closed.
template <class Application>
int runHistoryBenchmarks(int argc, char** argv, const std::function<void()>& stop = [] {},
                         benchmark::BenchmarkReporter* reporter = nullptr,
                         const std::function<void()>& prepared = [] {}, const HandOver& alsoHandTo = {}) {
  FreedMemory::keepFewPools();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  HandedWorkPool work;
  QVDPortal::PortalState portal;
  T7NApp::JobStore jobs(portal, &work.work);
  handPortalStateOver(&portal, &jobs, alsoHandTo);
  try {
    startColourScience(QDir(benchFolder()).filePath(QStringLiteral("home")));
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    signIn();
    prepareHistory();
    prepared();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    handPortalStateOver(nullptr, nullptr, alsoHandTo);
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  stop();
  T7NApp::reset();
  T7NApp::resetColorBars();
  jobs.setHistory(nullptr);
  handPortalStateOver(nullptr, nullptr, alsoHandTo);
  return 0;
}

inline const QString kName = QStringLiteral("client 042");
inline constexpr int kNamedCustomer = 42;

// Job n as the portal lists it on a search page, and its full record as the portal cache keeps it.
inline QJsonObject portalRecord(int n, const QJsonObject& patchSet) {
  QJsonArray patches;
  for (int p = 0; p < kPatches; ++p) patches << patchSet.value(QStringLiteral("patch_%1").arg(p));
  QJsonArray fields;
  for (const auto& [key, value] : metadataOf(n)) fields << QJsonObject{{"key", key}, {"value", value}};
  return {{"workspace_id", kWorkspace},
          {"record_kind", "job"},
          {"source_platform", "windows"},
          {"job_id", QStringLiteral("portal-%1").arg(n)},
          {"capture_id", QVDPortal::CaptureIDForHistoryJob(jobID(n))},
          {"created_by", kUser},
          {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", kPatches}}},
          {"job_snapshot", QJsonObject{{"schema_version", 1},
                                       {"rows", 1},
                                       {"tolerances", patchSet.value(QStringLiteral("tolerances"))},
                                       {"patches", patches}}},
          {"measured_at", stampOf(n).toUTC().toString(Qt::ISODate)},
          {"job_name", jobName(n)},
          {"comments", jobNotes(n)},
          {"metadata", QJsonObject{{"fields", fields}}}};
}

// The portal's first page of the name search: the newest jobs of the named customer, uploaded from
// here, with their full records cached under their local identifiers; the page as its search
// returns it to the browser.
inline T7NApp::PortalPage holdPortalPage() {
  const QJsonObject patchSet = measuredJob(0)->toJSON(true, false, true, true);
  QJsonArray records;
  for (int n = kJobs - 1; n > 0 && records.size() < kPortalPage; --n) {
    if (n % kCustomers != kNamedCustomer) continue;
    const QJsonObject full = portalRecord(n, patchSet);
    benchPortal().Cache()->SaveJobRecord(kEmail, kWorkspace, jobID(n), full);
    QJsonObject listed = full;
    for (const char* member : {"job_snapshot", "measured_at", "job_name", "comments", "metadata"})
      listed.remove(QLatin1String(member));
    records << listed;
  }
  const QJsonObject page{
      {"workspace_id", kWorkspace}, {"records", records}, {"offset", 0}, {"limit", kPortalPage}, {"total", records.size()}};
  benchPortal().DecodeHistoryPageJobs(page);  // on the search's worker, before it returns the page
  return QVDPortal::HistoryPage(page, 0, kPortalPage, benchPortal().JobUploadMark());
}

}  // namespace BenchHistory
