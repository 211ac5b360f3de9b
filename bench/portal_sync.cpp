// Speed of the portal's content sync and of its cache on disk: saving one measured job's record
// and loading one with 10,000 records of the workspace on disk. Each subject makes what it needs
// in one temporary home shared by the run.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/Folders.h"
#include "portal/state/QVDCache.h"

namespace {

constexpr int kJobRecords = 10000;
constexpr int kPatchesPerJob = 24;
const QString kEmail = QStringLiteral("bench@example.com");
const QString kWorkspace = QStringLiteral("ws-bench");

// The home of the run: every folder of the program lies in a temporary folder.
class SyncHome {
public:
  static SyncHome& instance() {
    static SyncHome home;
    return home;
  }
  bool ready() const { return mRoot.isValid(); }

private:
  SyncHome() {
    if (mRoot.isValid()) Folders::setOverrideRoot(mRoot.path());
  }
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

}  // namespace

BENCHMARK_MAIN();
