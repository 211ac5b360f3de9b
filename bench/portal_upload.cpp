// Speed of sharing measured jobs with the portal workspace: choosing the next job to upload with
// thousands already uploaded, and the time one upload takes against the stand-in portal
// (this file); collecting the cloud history values of thousands of portal jobs whose records the
// cache holds (portal_upload_values.cpp).
//
// The history holds 5,000 measured jobs of 20 patches of the signed-in account in its workspace,
// the oldest 4,999 already uploaded as an upload leaves them: bound, their records cached, and
// noted as on the portal with their records cached.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "BenchPortalHome.h"
#include "BenchStartedOnce.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "storage/StorageSettings.h"

namespace {

constexpr int kJobs = 5000;
constexpr int kPatchesPerJob = 20;

QString jobID(int n) { return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')); }

// The stand-in portal with the demo account signed in and the history of the run; everything in
// a temporary home. Made once for the whole program.
class UploadHome : public StartedOnce<UploadHome> {
  friend class StartedOnce<UploadHome>;

public:
  PortalStandIn& portal() { return mHome.portal(); }
  QVDPortal::PortalState& portalState() { return mHome.portalState(); }
  QVDPortal::PortalClient& portalClient() { return mHome.portalClient(); }

  // Saves a job of the account's after every other, not yet uploaded.
  bool addNewJob(QString& message) {
    return insertJobs(mNextJob, mNextJob + 1, false, message) && (++mNextJob, true);
  }

private:
  bool start(QString& message) {
    if (!mHome.start(message)) return false;
    mDemo = mHome.demo();
    mHome.jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(
        mHome.path("history.db"), StorageSettings::historyDatabaseKey(), T7NApp::HistoryDB::kVersion));
    if (!mHome.jobStore().history()) return benchFail(message, "The history could not be opened.");
    while (QVDPortal::GeneralWorker(mHome.portalClient()) || QVDPortal::BackgroundRefreshPending(mHome.portalClient()))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The benchmarks run the sync's units themselves.
    QVDPortal::HoldContentSyncBack(mHome.portalClient(), true);
    // The run's first unit pages the colour-bar catalogue in; the units measured below only upload.
    QVDPortal::BeginPortalJobRun(mHome.portalClient());
    while (QVDPortal::SyncNextManagedArtifact(mHome.portalClient(), message) && QVDPortal::ContentSyncPassDidWork(mHome.portalClient())) {
    }
    if (!message.isEmpty()) return false;
    if (!insertJobs(0, kJobs - 1, true, message) || !insertJobs(kJobs - 1, kJobs, false, message)) return false;
    mNextJob = kJobs;
    return true;
  }

  // Jobs first to last - 1, each as saving writes it; `uploaded` ones also as an upload leaves
  // them: their portal record cached and the job marked as on the portal.
  bool insertJobs(int first, int last, bool uploaded, QString& message) {
    const auto database = mHome.jobStore().history();
    const auto cache = mHome.portalState().Cache();
    const QDateTime start = QDateTime::currentDateTime().addDays(-60);
    QHash<QString, QString> onPortal;
    QHash<QString, QString> cachedRecords;  // job id -> portal job id
    {
      const auto lock = database->lock();
      Sqlite::Transaction transaction(*database);
      auto insert = database->prepare(
          "insert into history (id, title, stamp, comment, data, workspace_id, created_by_user_id, created_by_email)"
          " values (?, ?, ?, '', ?, ?, ?, ?)");
      // One job measured, saved under each identifier: making its patches costs far more than saving.
      const auto job = measuredJob(kPatchesPerJob);
      for (int n = first; n < last; ++n) {
        job->ID = jobID(n);
        job->Name = QStringLiteral("Carton run %1").arg(n);
        job->stamp = start.addSecs(n * 60);
        const QJsonObject form = job->toJSON(true, false, true, true);
        insert.bindText(1, job->ID)
            .bindText(2, job->Name.toLower())
            .bindText(3, form.value("stamp").toString())
            .bindText(4, QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact)))
            .bindText(5, mDemo.workspaceID)
            .bindText(6, mDemo.accountID)
            .bindText(7, QString::fromLatin1(PortalStandIn::kDemoEmail));
        insert.step();
        insert.reset();
        if (!uploaded) continue;
        qint64 measured = 0;
        const auto snapshot = QVDPortal::PortalJobSnapshot(job.get(), measured, message);
        if (!snapshot) return false;
        const QString capture = QVDPortal::JobCaptureID(job->ID);
        const QJsonObject record{
            {"workspace_id", mDemo.workspaceID}, {"record_kind", "job"},         {"job_id", QStringLiteral("job-%1").arg(n)},
            {"capture_id", capture},             {"source_platform", "windows"}, {"source_app", "desktop"},
            {"created_by", mDemo.accountID},     {"can_edit", true},             {"job_name", job->Name},
            {"job_snapshot", *snapshot},
            {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", kPatchesPerJob},
                                             {"measured_patch_count", measured}, {"passed", true}}}};
        if (!cache->SaveJobRecord(mHome.portalState().RememberedEmail(), mDemo.workspaceID, job->ID, record))
          return benchFail(message, "A job record could not be cached.");
        onPortal.insert(capture, QStringLiteral("job-%1").arg(n));
        cachedRecords.insert(job->ID, QStringLiteral("job-%1").arg(n));
      }
      transaction.commit();
    }
    if (!onPortal.isEmpty() &&
        !T7NApp::MarkHistoryJobsOnPortal(mHome.portalState(), mDemo.workspaceID, false, onPortal))
      return benchFail(message, "The uploaded jobs could not be marked.");
    for (auto job = cachedRecords.begin(); job != cachedRecords.end(); ++job) {
      if (!T7NApp::MarkHistoryJobRecordCached(mHome.portalState(), job.key(), mDemo.workspaceID, job.value()))
        return benchFail(message, "An uploaded job could not be noted as cached.");
    }
    return true;
  }

  BenchPortalHome mHome;
  PortalStandIn::Demo mDemo;
  int mNextJob = 0;
};

// A run's first unit with the oldest 4,999 jobs uploaded: the jobs listed, the uploaded ones
// passed over, and the 5,000th posted, which the portal refuses at once, so that the unit costs
// the choice and one short request.
void BM_ChooseTheNextJobWith4999Uploaded(benchmark::State& state) {
  UploadHome& home = UploadHome::instance();
  QString message;
  if (!home.ready(message)) return state.SkipWithError(qPrintable(message));
  home.portal().setFault(PortalStandIn::kQcJobsPost,
                         PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 503, R"({"message":"Refused"})"));
  for (auto _ : state) {
    QVDPortal::BeginPortalJobRun(home.portalClient());
    QVDAPIClient client = QVDPortal::CreateAPIClient(home.portalClient());
    home.portal().clearRequests();
    if (QVDPortal::SyncNextPortalJob(home.portalClient(), client, message) || message != QLatin1String("Refused"))
      return state.SkipWithError(qPrintable("not refused: " + message));
  }
  home.portal().clearFaults();
  const auto requests = home.portal().requests();
  if (requests.size() != 1 || !QJsonDocument::fromJson(requests.first().body)
                                   .object()
                                   .value("capture_id")
                                   .toString()
                                   .startsWith(QVDPortal::JobCaptureID(jobID(kJobs - 1)).left(8)))
    state.SkipWithError("the unit did not post the 5,000th job alone");
  state.counters["jobs"] = kJobs;
}
BENCHMARK(BM_ChooseTheNextJobWith4999Uploaded)->Unit(benchmark::kMillisecond)->Iterations(10);

// One content-sync unit that uploads a job, as the sync loop runs it: the earlier steps find
// nothing to do, the job is posted, read back, bound, cached and marked. The run goes on from
// unit to unit, so the choice is paid once, before the measured units.
void BM_SecondsPerUpload(benchmark::State& state) {
  UploadHome& home = UploadHome::instance();
  QString message;
  if (!home.ready(message)) return state.SkipWithError(qPrintable(message));
  for (qint64 i = 0; i < state.max_iterations + 1; ++i) {
    if (!home.addNewJob(message)) return state.SkipWithError(qPrintable(message));
  }
  QVDPortal::BeginPortalJobRun(home.portalClient());
  const auto unit = [&] {
    return QVDPortal::SyncNextManagedArtifact(home.portalClient(), message) && QVDPortal::ContentSyncPassDidWork(home.portalClient());
  };
  if (!unit()) return state.SkipWithError(qPrintable("the first upload failed: " + message));
  for (auto _ : state) {
    if (!unit()) return state.SkipWithError(qPrintable("an upload failed: " + message));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SecondsPerUpload)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QCoreApplication>(argc, argv); }
