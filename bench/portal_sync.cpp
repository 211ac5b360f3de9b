// Speed of the portal's content sync and of its cache on disk: saving one measured job's record
// and loading one with 10,000 records of the workspace on disk; the estimate a content-sync run
// starts with, over 200 catalogue libraries of 3 measurement conditions whose artifacts and
// library files are all present (it then only looks at files); a first content sync of 50
// workspace colour libraries of 250 colours each from the stand-in portal. Each subject makes what it needs
// in one temporary home shared by the run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/FolderRemoval.h"

namespace {

constexpr int kJobRecords = 10000;
constexpr int kPatchesPerJob = 24;
const QString kEmail = QStringLiteral("bench@example.com");
const QString kWorkspace = QStringLiteral("ws-bench");

// The home of the run: every folder of the program lies in a temporary folder. It owns the
// portal state, as the program's shell does; each benchmark makes the portal client it drives.
class SyncHome {
public:
  static SyncHome& instance() {
    static SyncHome home;
    return home;
  }
  bool ready() const { return mRoot.isValid(); }
  QVDPortal::PortalState& portalState() { return mPortalState; }

private:
  SyncHome() {
    if (mRoot.isValid()) Folders::setOverrideRoot(mRoot.path());
  }
  QVDPortal::PortalState mPortalState;  // made first, let go last
  QTemporaryDir mRoot;
};

QString jobID(int n) { return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')); }

// One measured patch as a job record carries it: its reference and sample with 36 reflectances.
QJsonObject patchRecord(int n, int patch) {
  QJsonArray reference, sample;
  for (int band = 0; band < 36; ++band) {
    reference << 0.05 + 0.9 * ((patch + band) % 36) / 36.0;
    sample << 0.05 + 0.9 * ((patch + band + n % 3) % 36) / 36.0;
  }
  return {{"name", QStringLiteral("Patch %1").arg(patch)},
          {"reference", QJsonObject{{"condition", "M1"}, {"spectrum", reference}}},
          {"sample", QJsonObject{{"condition", "M1"}, {"spectrum", sample}}},
          {"delta_e", 0.5 + (n + patch) % 40 / 10.0}};
}

// A job record as the history search files it: the listed members and the job's snapshot.
QJsonObject jobRecord(int n) {
  QJsonArray patches;
  for (int patch = 0; patch < kPatchesPerJob; ++patch) patches << patchRecord(n, patch);
  return {{"workspace_id", kWorkspace},
          {"job_id", QStringLiteral("job-%1").arg(n)},
          {"capture_id", jobID(n)},
          {"created_by", "user-bench"},
          {"job_name", QStringLiteral("Carton run %1").arg(n)},
          {"measured_at", "2026-11-13T08:00:00Z"},
          {"job_snapshot", QJsonObject{{"schema_version", 1}, {"rows", 1}, {"patches", patches}}}};
}

// The size of one record as JSON text, before it is enciphered.
double recordKiB() { return double(QJsonDocument(jobRecord(0)).toJson(QJsonDocument::Compact).size()) / 1024; }

bool fileJobRecords(QVDCache& cache, int count) {
  for (int n = 0; n < count; ++n) {
    if (!cache.SaveJobRecord(kEmail, kWorkspace, jobID(n), jobRecord(n))) return false;
  }
  return true;
}

// The cache of the home with its 10,000 job records, filed once for the run.
QVDCache* cacheWithJobRecords() {
  if (!SyncHome::instance().ready()) return nullptr;
  static QVDCache cache;
  static const bool filed = fileJobRecords(cache, kJobRecords);
  return filed ? &cache : nullptr;
}

QVDCache* preparedCache(benchmark::State& state) {
  QVDCache* cache = cacheWithJobRecords();
  if (!cache) state.SkipWithError("The 10,000 job records could not be filed.");
  return cache;
}

// Each save replaces one of the records on disk, as a history search refiles a page.
void BM_SaveJobRecord(benchmark::State& state) {
  QVDCache* cache = preparedCache(state);
  if (!cache) return;
  const QJsonObject record = jobRecord(kJobRecords);
  int n = 0;
  for (auto _ : state) {
    if (!cache->SaveJobRecord(kEmail, kWorkspace, jobID(n++ % kJobRecords), record)) state.SkipWithError("A save failed.");
  }
  state.counters["record KiB"] = recordKiB();
}
BENCHMARK(BM_SaveJobRecord)->Unit(benchmark::kMillisecond);

void BM_LoadJobRecord(benchmark::State& state) {
  QVDCache* cache = preparedCache(state);
  if (!cache) return;
  int n = 0;
  for (auto _ : state) {
    const QJsonValue record = cache->LoadJobRecord(kEmail, kWorkspace, jobID(n++ * 7919 % kJobRecords));
    if (!record.isObject()) state.SkipWithError("A record was not found.");
    benchmark::DoNotOptimize(record);
  }
  state.counters["record KiB"] = recordKiB();
}
BENCHMARK(BM_LoadJobRecord)->Unit(benchmark::kMillisecond);


constexpr int kManagedLibraries = 200;
constexpr qint64 kArtifactBytes = 4096;
const QStringList kConditions{"M0", "M1", "M2"};

QJsonObject managedArtifact(int library, const QString& condition) {
  const QByteArray checksum =
      QCryptographicHash::hash(QByteArray::number(library) + condition.toLatin1(), QCryptographicHash::Sha256).toHex();
  return {{"measurement_condition", condition},
          {"file_name", QStringLiteral("Inks %1 %2.vexo").arg(library).arg(condition)},
          {"size_bytes", kArtifactBytes},
          {"checksum_sha256", QString::fromLatin1(checksum)},
          {"download_url", QStringLiteral("https://127.0.0.1/downloads/%1-%2.vexo").arg(library).arg(condition)}};
}

QJsonObject managedLibrariesReply() {
  QJsonArray libraries;
  for (int i = 0; i < kManagedLibraries; ++i) {
    QJsonArray artifacts;
    for (const QString& condition : kConditions) artifacts.append(managedArtifact(i, condition));
    libraries.append(QJsonObject{{"library_id", QStringLiteral("library-%1").arg(i)},
                                 {"display_name", QStringLiteral("Inks %1").arg(i)},
                                 {"is_available", true},
                                 {"color_count", 1200},
                                 {"updated_at", "2026-11-02T09:30:00Z"},
                                 {"measurement_conditions", QJsonArray::fromStringList(kConditions)},
                                 {"artifacts", artifacts}});
  }
  return {{"workspace_id", kWorkspace}, {"libraries", libraries}};
}

bool writeFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

// Every artifact downloaded and every library file generated and marked, as after a full sync.
bool cacheEveryManagedLibrary(QVDPortal::PortalClient& client, QVDCache& cache) {
  for (const auto& library : QVDPortal::ManagedLibraries(client)) {
    for (const QString& condition : QVDPortal::ManagedLibraryMeasurementConditions(library.get())) {
      const auto file = QVDPortal::PreferredManagedArtifact(*library, condition);
      if (!file) return false;
      const QString revision = QVDPortal::ManagedLibraryRevision(*library, file, condition);
      if (!writeFile(cache.ManagedLibraryFile(library->ID, file->ChecksumSHA256, file->FileName), file->SizeBytes) ||
          !writeFile(cache.ManagedLibraryGeneratedFile(library->ID, revision), 64) ||
          !cache.MarkManagedLibraryGenerated(library->ID, revision, library->ColorCount))
        return false;
    }
  }
  return true;
}

void BM_EstimateContentSyncWork(benchmark::State& state) {
  if (!SyncHome::instance().ready()) return state.SkipWithError("No home for the run.");
  auto cache = std::make_shared<QVDCache>(HandedWorkPool::handed());
  SyncHome::instance().portalState().setCache(cache);
  QVDPortal::PortalClient client(SyncHome::instance().portalState());
  QVDPortal::ApplyManagedLibraries(client, managedLibrariesReply());
  if (QVDPortal::ManagedLibraries(client).size() != kManagedLibraries || !cacheEveryManagedLibrary(client, *cache))
    return state.SkipWithError("The catalogue libraries could not be set up.");
  qint64 units = 0, colours = 0, bytes = 0;
  for (auto _ : state) {
    QVDPortal::EstimateContentSyncWork(client, units, colours, bytes);
    benchmark::DoNotOptimize(units);
  }
  // With everything present only the two passes that find nothing are left.
  state.counters["units"] = double(units);
  state.counters["colours"] = double(colours);
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EstimateContentSyncWork)->Unit(benchmark::kMillisecond);

constexpr int kFirstSyncLibraries = 50;
constexpr int kFirstSyncColours = 250;

// The stand-in portal with the demo account signed in, its workspace holding 50 colour libraries
// of 250 colours each.
class FirstSyncPortal {
public:
  bool start(QVDPortal::PortalClient& client, QString& message) {
    // Each run seeds a portal of its own: a repetition would find the demo account already there.
    // Run on its own, this case is the first to need the home's data folder.
    QDir().mkpath(Folders::applicationData());
    const QString data = QDir(Folders::applicationData()).filePath("portal.db");
    QFile::remove(data);
    QFile::remove(data + QStringLiteral("-journal"));
    mPortal = std::make_unique<PortalStandIn>(data);
    if (!mPortal->start()) {
      message = QStringLiteral("The stand-in portal could not start.");
      return false;
    }
    const auto demo = mPortal->seedDemo();
    for (int i = 0; i < kFirstSyncLibraries; ++i)
      mPortal->addWorkspaceColorLibrary(demo.workspaceID, QStringLiteral("Inks %1").arg(i), kFirstSyncColours);
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mPortal->baseURL();
    settings.publishableKey = mPortal->publishableKey();
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    mPreferences = std::make_unique<T7NDictionary>(QDir(Folders::applicationData()).filePath("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    std::optional<QJsonObject> signInReply, workspacesReply;
    return QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                    workspacesReply, message) &&
           QVDPortal::CompleteSignIn(client, PortalStandIn::kDemoEmail, signInReply,
                                     workspacesReply, message);
  }

private:
  std::unique_ptr<PortalStandIn> mPortal;
  std::unique_ptr<T7NDictionary> mPreferences;
};

// Every pass of a first content sync of the workspace, on this thread, until nothing is left.
bool syncEverything(QVDPortal::PortalClient& client, qint64& units, QString& message) {
  units = 0;
  while (QVDPortal::SyncNextManagedArtifact(client, message)) {
    if (!QVDPortal::ContentSyncPassDidWork(client)) return true;
    ++units;
  }
  return false;
}

void BM_FirstSyncOf50LibrariesOf250Colours(benchmark::State& state) {
  if (!SyncHome::instance().ready()) return state.SkipWithError("No home for the run.");
  QVDPortal::PortalState& portalState = SyncHome::instance().portalState();
  QVDPortal::PortalClient client(portalState);
  FirstSyncPortal portal;
  QString message;
  if (!portal.start(client, message)) return state.SkipWithError(qPrintable(message));
  qint64 units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A first sync: nothing of the workspace's libraries on disk yet.
    if (!removeTestFolder(portalState.Cache()->ManagedLibrariesFolder()))
      return state.SkipWithError("The portal cache has no library folder of its own.");
    portalState.setCache(std::make_shared<QVDCache>(HandedWorkPool::handed()));
    state.ResumeTiming();
    if (!syncEverything(client, units, message)) return state.SkipWithError(qPrintable(message));
  }
  state.counters["units"] = double(units);
  state.counters["libraries"] = kFirstSyncLibraries;
  state.counters["colours"] = kFirstSyncLibraries * kFirstSyncColours;
}
BENCHMARK(BM_FirstSyncOf50LibrariesOf250Colours)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QCoreApplication>(argc, argv); }
