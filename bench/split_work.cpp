// The work that splits on the program's pool where no road of the user's times it alone: the
// portal cache's reading of a job's record and of the kept history values, and the count of the
// portal's values behind the filter lists, each on the program's pool and on the asking thread
// alone; and a job file's deciphering beside a plain EVP loop over the same bytes, which tells what
// the program's own routine costs above OpenSSL's. Wall time and the processor time of the whole
// program (every thread of the pool counted), with the machine's load.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "BenchWorstRun.h"
#include "colour/T7NCMToleranceSet.h"
#include "history_values/HistorySuggestions.h"
#include "history_values/HistoryValuesSession.h"
#include "model/ModelSettings.h"
#include "platform/Folders.h"
#include "platform/T7NPrivacy.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"

namespace {

const QString kEmail = QStringLiteral("bench@example.com");
const QString kWorkspace = QStringLiteral("bench-workspace");

// The pool when the case splits, else none: the second argument of every case below.
WorkPool* poolOf(const benchmark::State& state) { return state.range(1) ? HandedWorkPool::handed() : nullptr; }
const char* splitLabel(const benchmark::State& state) {
  return state.range(1) ? "on the pool" : "on the asking thread";
}

// A sheet judged against its paper, so that its patches carry their curves, as a fresh sheet's.
std::shared_ptr<PatchSet> sheetWithPaper(int patches) {
  if (!T7NCM::defaultTolerance()) T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  auto sheet = measuredJob(patches - 1);
  auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
  sheet->addPatch(paper, false);
  sheet->setMeasurement(paper, benchSpectrum(550, 0.1));
  return sheet;
}

// The cache's record of a job of that many patches, read back as the upload and the history
// search read it. Arguments: the patches, and whether the work is split.
void BM_ReadCachedJobRecord(benchmark::State& state) {
  QVDCache cache(poolOf(state));
  const QString id = QStringLiteral("job-%1").arg(state.range(0));
  const QJsonObject record{{"id", id}, {"job", sheetWithPaper(int(state.range(0)))->toJSON(true, false, true, true)}};
  if (!cache.SaveJobRecord(kEmail, kWorkspace, id, record)) return state.SkipWithError("the record was not saved");
  for (auto _ : state) {
    if (!cache.LoadJobRecord(kEmail, kWorkspace, id).isObject()) state.SkipWithError("the record was not read");
  }
  noteLoad(state);
  state.counters["file KiB"] = double(cache.JobRecordStamp(kEmail, kWorkspace, id).size) / 1024;
  state.SetLabel(splitLabel(state));
  cache.RemoveJobRecord(kEmail, kWorkspace, id);
}
BENCHMARK(BM_ReadCachedJobRecord)
    ->ArgsProduct({{24, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The portal's history values of that many jobs, each with a few colours and fields of its own.
QVDPortal::HistoryValues portalValues(int jobs) {
  QVDPortal::HistoryValues::Builder records;
  records.reserveFor(jobs);
  for (int n = 0; n < jobs; ++n) {
    records.append(QVDPortal::HistoryValues::JobTexts{
        .jobID = QStringLiteral("job-%1").arg(n),
        .captureID = QStringLiteral("capture-%1").arg(n),
        .createdBy = QStringLiteral("bench-user"),
        .updatedAt = QStringLiteral("2026-05-01T10:00:00Z"),
        .colors = {QStringLiteral("Tone %1").arg(n % 97), QStringLiteral("Ink %1").arg(n % 1013)},
        .fields = {{QStringLiteral("press"), QStringLiteral("Press %1").arg(n % 7)},
                   {QStringLiteral("operator"), QStringLiteral("Operator %1").arg(n % 31)}}});
  }
  return std::move(records).finish({{"workspace_id", kWorkspace}});
}

// The values an earlier run kept, read back as the history browser opens. Arguments: the jobs,
// and whether the work is split.
void BM_ReadKeptHistoryValues(benchmark::State& state) {
  QVDCache cache(poolOf(state));
  if (!cache.SaveHistoryValues(kEmail, kWorkspace, portalValues(int(state.range(0)))))
    return state.SkipWithError("the values were not kept");
  for (auto _ : state) {
    if (!cache.LoadHistoryValues(kEmail, kWorkspace)) state.SkipWithError("the values were not read");
  }
  noteLoad(state);
  if (const auto stamp = cache.HistoryValuesStamp(kEmail, kWorkspace)) state.counters["file KiB"] = double(stamp->second) / 1024;
  state.SetLabel(splitLabel(state));
}
BENCHMARK(BM_ReadKeptHistoryValues)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The count of the portal's values behind the filter lists, as the values collection makes it on
// its thread. Arguments: the jobs, and whether the work is split.
void BM_CountPortalValues(benchmark::State& state) {
  // Signed in as the values' creator, so that every job is counted.
  QVDPortal::PortalState portal;
  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = kWorkspace;
  workspace->Role = QStringLiteral("owner");
  portal.setWorkspaces({workspace});
  portal.setSelectedWorkspaceID(workspace->ID);
  portal.setWorkspaceContentID(workspace->ID);
  portal.setSignedInUser(QStringLiteral("bench-user"), kEmail);
  QVDPortal::HistoryValuesSession session(portal, poolOf(state));
  const QVDPortal::HistoryValues values = portalValues(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(T7NApp::CountPortalHistoryValues(session, values));
  noteLoad(state);
  state.SetLabel(splitLabel(state));
}
BENCHMARK(BM_CountPortalValues)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A job file of that many patches, as the program writes it; empty when it could not be written.
QString jobFile(int patches) {
  const QString file =
      QDir(Folders::applicationData()).filePath(QStringLiteral("split-work-%1.vexom").arg(patches));
  QDir().mkpath(QFileInfo(file).path());
  return sheetWithPaper(patches)->saveJobFile(file) ? file : QString();
}

// The same scheme by the plainest use of OpenSSL alone: the file read whole, its Base64 decoder,
// one Blowfish-CBC context keyed for the call, one EVP call over the whole body, its Base64
// decoder again.
class PlainEvp {
public:
  PlainEvp() {
    mContext = OSSL_LIB_CTX_new();
    if (mContext && OSSL_PROVIDER_load(mContext, "legacy") && OSSL_PROVIDER_load(mContext, "default"))
      mCipher = EVP_CIPHER_fetch(mContext, "BF-CBC", nullptr);
  }
  ~PlainEvp() {
    EVP_CIPHER_free(mCipher);
    OSSL_LIB_CTX_free(mContext);
  }
  PlainEvp(const PlainEvp&) = delete;
  PlainEvp& operator=(const PlainEvp&) = delete;
  bool usable() const { return mCipher != nullptr; }

  QByteArray read(const QString& file, const QString& key) const {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) return {};
    const QByteArray content = input.readAll();
    QByteArray body = fromBase64(QByteArrayView(content).sliced(3).trimmed());
    const QByteArray keyBytes = key.toUtf8().left(56);
    const unsigned char zero[8] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    const bool done =
        EVP_DecryptInit_ex2(context, mCipher, nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_key_length(context, int(keyBytes.size())) == 1 &&
        EVP_DecryptInit_ex2(context, nullptr, reinterpret_cast<const unsigned char*>(keyBytes.constData()), zero,
                            nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(body.data()), &written,
                          reinterpret_cast<const unsigned char*>(body.constData()), int(body.size())) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!done || body.isEmpty()) return {};
    body.chop(static_cast<unsigned char>(body.back()));
    return fromBase64(body);
  }

private:
  // Standard Base64 with its padding, as the program writes it; empty when OpenSSL refuses it.
  static QByteArray fromBase64(QByteArrayView text) {
    QByteArray bytes(text.size() / 4 * 3, Qt::Uninitialized);
    const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (size < 0) return {};
    bytes.resize(size - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0));
    return bytes;
  }

  OSSL_LIB_CTX* mContext = nullptr;
  EVP_CIPHER* mCipher = nullptr;
};

// A job file read and deciphered by the program's routine on the asking thread and on the pool,
// and by the plain loop. Arguments: the patches, and 0 alone, 1 on the pool, 2 the plain loop.
void BM_ReadJobFileOrPlainEvp(benchmark::State& state) {
  const QString file = jobFile(int(state.range(0)));
  if (file.isEmpty()) return state.SkipWithError("the job file was not written");
  const QString key = ModelSettings::jobFilePassword();
  static const PlainEvp plain;
  if (!plain.usable()) return state.SkipWithError("this OpenSSL offers no Blowfish");
  const QByteArray expected = T7NPrivacy::ReadUtf8File(file, key);
  if (expected.isEmpty() || plain.read(file, key) != expected) return state.SkipWithError("the two disagree");
  for (auto _ : state) {
    const QByteArray read = state.range(1) == 2 ? plain.read(file, key) : T7NPrivacy::ReadUtf8File(file, key, poolOf(state));
    benchmark::DoNotOptimize(read.constData());
  }
  noteLoad(state);
  state.counters["file KiB"] = double(QFileInfo(file).size()) / 1024;
  state.SetLabel(state.range(1) == 2 ? "plain EVP loop" : splitLabel(state));
}
BENCHMARK(BM_ReadJobFileOrPlainEvp)
    ->ArgsProduct({{24, 500}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QGuiApplication>(argc, argv); }
