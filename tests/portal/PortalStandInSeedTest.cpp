// A history put on the stand-in portal without the content sync: afterwards the sync finds
// nothing to send, a search lists every job without fetching a record, and each seeded job is
// the record the sync's own upload would have left.

#include <QJsonArray>
#include <QSet>
#include <QUuid>

#include "PortalStandInSeed.h"
#include "colour/T7NCMToleranceSet.h"
#include "history_values/QVDPortalHistoryValueRecords.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_history/JobHistory.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"
#include "support/ColourManagement.h"
#include "support/HistoryValuesSessionFixture.h"
#include "support/MeasuredJob.h"
#include "support/PortalJobsFixture.h"

namespace {

using PatchSetPtr = T7NApp::PatchSetPtr;

constexpr int kJobs = 20;

QString name(int n) { return QStringLiteral("Seeded carton %1").arg(n); }

}  // namespace

class PortalStandInSeedTest : public PortalJobsTest {
protected:
  void SetUp() override {
    PortalJobsTest::SetUp();
    // A first run brings the workspace's other content in, so that a later run's units are the
    // jobs'.
    ASSERT_EQ(runSync().message, "");
  }

  // Saved as the QC panel saves them, a minute apart, with metadata and notes.
  QList<PatchSetPtr> saveJobs(int count, int patches = 24) {
    QList<PatchSetPtr> jobs;
    for (int n = 0; n < count; ++n) {
      auto job = MeasuredJob::make(name(n), patches, {{"Press", QString::number(n % 3)}}, "Shift A");
      job->stamp = QDateTime(QDate(2026, 2, 3), QTime(8, 0)).addSecs(60 * n);
      jobs << jobStore().saveMeasuredJob(job);
      if (!jobs.last()) ADD_FAILURE() << "job " << n << " was not saved";
    }
    return jobs;
  }

  // The desktop's jobs of the workspace on the stand-in, by capture id, without what differs
  // from one upload of a job to the next (its new job id and the time it came).
  QHash<QString, QJsonObject> desktopJobs(PortalStandInStore& store) const {
    QHash<QString, QJsonObject> jobs;
    for (QJsonObject job : store.qcJobs(mDemo.workspaceID)) {
      if (job.value("source_app") != "desktop") continue;
      job.remove("job_id");
      job.remove("updated_at");
      jobs.insert(job.value("capture_id").toString(), job);
    }
    return jobs;
  }
  qsizetype postedJobs() const {
    qsizetype posts = 0;
    for (const auto& request : mPortal->requests())
      posts += request.method == "POST" && request.path.endsWith("/qc-jobs");
    return posts;
  }
  // The requests for the full record of a job sent from here.
  qsizetype recordRequests() const {
    QSet<QString> paths;
    for (const QJsonObject& job : mPortal->store().qcJobs(mDemo.workspaceID))
      if (job.value("source_app") == "desktop") paths << "/qc-jobs/" + job.value("job_id").toString();
    qsizetype reads = 0;
    for (const auto& request : mPortal->requests())
      reads += request.method == "GET" && paths.contains(request.path.mid(request.path.lastIndexOf("/qc-jobs/")));
    return reads;
  }
  void forgetUploadNotes() {
    jobStore().history()->exec(
        "update job_keys set portal_job_id = null, portal_record_cached = null, portal_updated_at = null");
  }

  QVDPortal::HistorySearchEnd keepPage() {
    return [this](bool success, const QString&, const T7NApp::PortalPage& page) {
      if (success) mPage = page;
    };
  }
  T7NApp::PortalPage mPage;
};

TEST_F(PortalStandInSeedTest, ASeededHistoryLeavesTheSyncNothingToSendAndTheSearchListsEveryJob) {
  const QList<PatchSetPtr> jobs = saveJobs(kJobs);
  ASSERT_EQ(jobs.size(), kJobs);
  // One the sync would not send either: the portal takes names of at most 160 characters.
  auto tooLong = MeasuredJob::make(QString(161, 'N'), 2);
  tooLong->stamp = QDateTime(QDate(2026, 2, 4), QTime(8, 0));
  const PatchSetPtr leftOut = jobStore().saveMeasuredJob(tooLong);
  ASSERT_TRUE(leftOut);

  const auto outcome = PortalStandInSeed::seedHistory(portalState(), mPortal->store());
  EXPECT_EQ(outcome.stored, kJobs);
  EXPECT_EQ(outcome.held, 0);
  ASSERT_EQ(outcome.leftOut.size(), 1);
  EXPECT_TRUE(outcome.leftOut.first().startsWith(leftOut->ID + ": A saved QC job name is too long"))
      << outcome.leftOut.first().toStdString();

  mPortal->clearRequests();
  const Run run = runSync();
  EXPECT_EQ(run.units, 0) << "every job is on the portal already";
  EXPECT_EQ(run.message, "");
  EXPECT_EQ(postedJobs(), 0);
  EXPECT_EQ(recordRequests(), 0) << "a noted job is passed over without its record";

  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 50}, keepPage()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  EXPECT_EQ(portalState().HistorySearchPaging(mPage).total, kJobs + 4) << "the seeded jobs and the demo's four";
  QSet<QString> listed;
  ASSERT_TRUE(mPage);
  for (const QJsonValue& record : mPage->records()) listed << record.toObject().value("capture_id").toString();
  for (const PatchSetPtr& job : jobs)
    EXPECT_TRUE(listed.contains(QVDPortal::JobCaptureID(job->ID))) << job->Name.toStdString();
  EXPECT_EQ(recordRequests(), 0) << "each job is current with the record listed: nothing is fetched";
  const T7NApp::HistoryQuery everything{{}, portalState().HistoryWorkspaceID()};
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 1) << "only the job left out stays local";
}

// The portal's values of jobs from here are read from here, batch by batch and page by page,
// while the portal's own jobs between them come from their records: each job once, in the
// portal's order, with its record's colours and fields, across the first page's end and the
// batches within the pages.
TEST_F(PortalStandInSeedTest, TheValuesOfJobsFromHereAndOfThePortalsOwnAreEachTakenOnceAcrossPages) {
  constexpr int kFromHere = 530;
  ASSERT_EQ(saveJobs(kFromHere, 3).size(), kFromHere);
  ASSERT_EQ(PortalStandInSeed::seedHistory(portalState(), mPortal->store()).stored, kFromHere);
  // Between the jobs from here, two on either side of the first page's end among them.
  const QDateTime first(QDate(2026, 2, 3), QTime(8, 0));
  for (const int minute : {3, 129, 300, 500, 506, 527}) {
    mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                      {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces),
                       .name = QStringLiteral("Portal's own %1").arg(minute),
                       .measuredAt = first.addSecs(60 * minute + 30),
                       .metadata = {{"Shift", QStringLiteral("Night %1").arg(minute)}},
                       .patches = {QStringLiteral("Ink %1").arg(minute), "Black"}});
  }
  QList<QJsonObject> portal;  // newest first, as the pages list them
  for (qint64 offset = 0;; offset += 500) {
    const auto page = mPortal->store().qcJobPage(mDemo.workspaceID, {}, offset, 500);
    portal << page.records();
    if (offset + 500 >= page.total) break;
  }
  ASSERT_EQ(portal.size(), kFromHere + 6 + 4) << "with the demo's four";

  HeldHistoryValues held;
  QVDPortal::HistoryValuesSession& session = held.of(portalState());
  mPortal->clearRequests();
  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), session, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QVDPortal::HistorySuggestionsInProgress(session); }, 120000));
  ASSERT_EQ(QVDPortal::HistorySuggestionStatus(session), "Cloud history values loaded for all dates.");
  EXPECT_EQ(recordRequests(), 0) << "the jobs from here are read from here";
  const auto data = portalState().CloudHistorySuggestionData();
  ASSERT_TRUE(data);
  const QJsonArray values = data->value("records").toArray();
  ASSERT_EQ(values.size(), portal.size());
  for (qsizetype i = 0; i < portal.size(); ++i) {
    const QJsonObject value = values[i].toObject();
    const QString jobID = portal[i].value("job_id").toString();
    SCOPED_TRACE(portal[i].value("job_name").toString().toStdString());
    ASSERT_EQ(value.value("job_id").toString(), jobID);
    const QJsonObject snapshot = mPortal->store().qcJob(mDemo.workspaceID, jobID)->value("job_snapshot").toObject();
    EXPECT_EQ(value.value("colors").toArray(), QJsonArray::fromStringList(QVDPortal::ValueRecords::colorsOf(snapshot)));
    QJsonArray fields;
    for (const auto& [key, fieldValue] : QVDPortal::ValueRecords::fieldsOf(snapshot))
      fields.append(QJsonObject{{"key", key}, {"value", fieldValue}});
    EXPECT_EQ(value.value("fields").toArray(), fields);
  }
}

// A second seeding goes on from the first: noted jobs are not looked at, and jobs the portal holds
// whose notes were lost are noted again against the records held, never stored twice.
TEST_F(PortalStandInSeedTest, SeedingAgainStoresNoJobTwice) {
  saveJobs(3, 4);
  ASSERT_EQ(PortalStandInSeed::seedHistory(portalState(), mPortal->store()).stored, 3);
  const auto again = PortalStandInSeed::seedHistory(portalState(), mPortal->store());
  EXPECT_EQ(again.alreadyNoted, 3);
  EXPECT_EQ(again.stored + again.held, 0);

  forgetUploadNotes();
  const auto renoted = PortalStandInSeed::seedHistory(portalState(), mPortal->store());
  EXPECT_EQ(renoted.held, 3);
  EXPECT_EQ(renoted.stored, 0);
  EXPECT_EQ(desktopJobs(mPortal->store()).size(), 3);
  EXPECT_EQ(mPortal->store().qcJobs(mDemo.workspaceID).size(), 3 + 4);
  mPortal->clearRequests();
  EXPECT_EQ(runSync().units, 0);
  EXPECT_EQ(recordRequests(), 0);
}

// The jobs the sync uploaded through the stand-in's route and the same jobs seeded into a second
// data file of the same account give the same records.
TEST_F(PortalStandInSeedTest, ASeededJobIsTheRecordItsUploadWouldHaveLeft) {
  saveJobs(3, 5);
  ASSERT_EQ(runSync().message, "");
  const auto uploaded = desktopJobs(mPortal->store());
  ASSERT_EQ(uploaded.size(), 3);

  PortalStandInStore seeded(path("seeded.db"));
  seeded.addAccount(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, mDemo.accountID);
  seeded.addWorkspace(QStringLiteral("Seeded"), mDemo.accountID, mDemo.workspaceID);
  forgetUploadNotes();
  ASSERT_EQ(PortalStandInSeed::seedHistory(portalState(), seeded).stored, 3);
  const auto seededJobs = desktopJobs(seeded);
  ASSERT_EQ(seededJobs.keys().size(), 3);
  for (auto job = uploaded.begin(); job != uploaded.end(); ++job)
    EXPECT_EQ(seededJobs.value(job.key()), job.value()) << job.value().value("job_name").toString().toStdString();

  // The history's notes name the seeded records, as an upload's name the records it got.
  auto notes = jobStore().history()->prepare("select portal_job_id, portal_updated_at from job_keys");
  QSet<QString> noted;
  while (notes.step()) noted << notes.columnText(0) + ' ' + notes.columnText(1);
  QSet<QString> records;
  for (const QJsonObject& job : seeded.qcJobs(mDemo.workspaceID))
    records << job.value("job_id").toString() + ' ' + job.value("updated_at").toString();
  EXPECT_EQ(noted, records);
}

TEST_F(PortalStandInSeedTest, AnAccountTheDataFileDoesNotHoldIsTold) {
  saveJobs(1, 2);
  PortalStandInStore empty(path("empty.db"));
  try {
    PortalStandInSeed::seedHistory(portalState(), empty);
    FAIL() << "seeded for an account the file does not hold";
  } catch (const RuntimeException& error) {
    EXPECT_TRUE(error.message().contains(mDemo.accountID)) << error.message().toStdString();
  }
  EXPECT_EQ(runSync().units, 1) << "the history notes nothing, and the sync sends the job";
}
