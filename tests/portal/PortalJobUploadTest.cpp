// Measured jobs shared with the workspace against the stand-in portal: what one upload sends,
// the record it checks and notes, the jobs it passes over, and that nothing is lost or sent
// twice when the portal fails, drops, restarts or a second copy of the program uploads too.

#include <QJsonArray>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cctype>
#include <cmath>

#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "colour_bar_store/ColorBarStore.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_history/JobHistory.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"
#include "support/ColourManagement.h"
#include "support/FileSizeLimit.h"
#include "support/HistoryValuesSessionFixture.h"
#include "support/PortalJobsFixture.h"
#include "support/SpotColorBar.h"
#include "support/TextPrinting.h"

namespace {

using PatchSetPtr = std::shared_ptr<PatchSet>;
using Kind = PortalStandIn::Fault::Kind;
using Fault = PortalStandIn::Fault;

std::shared_ptr<cmSpectral> spectrum(double centre, double lift, const QString& device, const QString& serial) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.88 - 0.75 * std::exp(-std::pow((nm - centre) / 60.0, 2)) + lift;
  auto colour = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  colour->DeviceName = device;
  colour->DeviceSN = serial;
  return colour;
}

// A measured job of spot patches with a 32-digit id of the number and a stamp; the first sample
// names the instrument, the second only a serial number.
PatchSetPtr measuredJob(int number, const QString& name, int patches = 3) {
  auto job = std::make_shared<PatchSet>();
  job->ID = QStringLiteral("%1").arg(number, 32, 16, QChar('0'));
  job->Name = name;
  job->Notes = QStringLiteral("  press 4 ");
  job->stamp = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
  for (int i = 0; i < patches; ++i) {
    auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(420 + 40 * i, 0, {}, {}), 100);
    patch->Title = QStringLiteral("Spot %1").arg(i + 1);
    job->addPatch(patch, false);
    patch->setSampleValue(spectrum(420 + 40 * i, 0.01, i == 0 ? "Spectro A" : "", i == 1 ? "SN-2" : ""));
  }
  return job;
}

// The member names of every object of JSON text in the order they were written, by the path of
// member names leading to it ("" the outer object, "job_snapshot/metadata"); the objects in an
// array share the array's path followed by "[]". Qt's reader sorts them, so the text is walked.
class WrittenOrder {
public:
  explicit WrittenOrder(const QByteArray& json) : mText(json) { value({}); }
  QStringList of(const QString& path) const { return mMembers.value(path); }

private:
  char peek() {
    while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
    return mAt < mText.size() ? mText[mAt] : '\0';
  }
  QString text() {
    QByteArray read;
    for (++mAt; mAt < mText.size() && mText[mAt] != '"'; ++mAt) {
      if (mText[mAt] == '\\') read += mText[mAt++];
      read += mText.mid(mAt, 1);
    }
    ++mAt;
    return QString::fromUtf8(read);
  }
  // One value at the path, and everything inside it.
  void value(const QString& path) {
    const char first = peek();
    if (first == '{' || first == '[') {
      ++mAt;
      const char close = first == '{' ? '}' : ']';
      while (peek() != close && peek() != '\0') {
        if (first == '{') {
          const QString key = text();
          mMembers[path] << key;
          peek();
          ++mAt;  // the colon
          value(path.isEmpty() ? key : path + '/' + key);
        } else {
          value(path + "[]");
        }
        if (peek() == ',') ++mAt;
      }
      ++mAt;
    } else if (first == '"') {
      text();
    } else {
      while (mAt < mText.size() && !QByteArray(",}] \t\r\n").contains(mText[mAt])) ++mAt;
    }
  }

  QByteArray mText;
  qsizetype mAt = 0;
  QHash<QString, QStringList> mMembers;
};

}  // namespace

class PortalJobUploadTest : public PortalJobsTest {
protected:
  // The filter values' session of the fixture's portal state.
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues.of(portalState()); }
  HeldHistoryValues mHistoryValues;

  // In place of the history browser: keeps the page the search returns.
  QVDPortal::HistorySearchEnd keepPage() {
    return [this](bool success, const QString&, const T7NApp::PortalPage& page) {
      if (success) mPage = page;
    };
  }
  qint64 pageTotal() const { return portalState().HistorySearchPaging(mPage).total; }

  T7NApp::PortalPage mPage;

  // Writes the job's row as saving does; `edit` may change the stored record first. An empty
  // workspace leaves the job unbound.
  void store(const PatchSetPtr& job, const std::function<void(QJsonObject&)>& edit = {},
             const QString& workspace = "demo", const QString& creator = "demo") {
    QJsonObject record = job->toJSON(true, false, true, true);
    if (edit) edit(record);
    const QString ws = workspace == "demo" ? mDemo.workspaceID : workspace;
    const QString by = creator == "demo" ? mDemo.accountID : creator;
    auto statement = jobStore().history()->prepare(
        "insert into history (id, title, stamp, comment, data, workspace_id, created_by_user_id, created_by_email)"
        " values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList values{job->ID, job->Name.toLower(), record.value("stamp").toString(), job->Notes,
                             QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)), ws, by,
                             by.isEmpty() ? QString() : QString(PortalStandIn::kDemoEmail)};
    for (int i = 0; i < values.size(); ++i) {
      if (values[i].isEmpty())
        statement.bindNull(i + 1);
      else
        statement.bindText(i + 1, values[i]);
    }
    statement.step();
  }

  QList<QByteArray> uploadTexts() const {
    QList<QByteArray> bodies;
    for (const auto& request : mPortal->requests()) {
      if (request.method == "POST" && request.path.endsWith("/qc-jobs")) bodies << request.body;
    }
    return bodies;
  }
  QList<QJsonObject> uploads() const {
    QList<QJsonObject> bodies;
    for (const QByteArray& text : uploadTexts()) bodies << QJsonDocument::fromJson(text).object();
    return bodies;
  }
  // The workspace's jobs on the portal other than the demo's own four, by capture id.
  QStringList portalCaptures() const {
    QStringList captures;
    for (const QJsonObject& job : mPortal->store().qcJobs(mDemo.workspaceID)) {
      if (job.value("source_app").toString() == "desktop") captures << job.value("capture_id").toString();
    }
    return captures;
  }
  QJsonValue cachedRecord(const PatchSetPtr& job) const {
    return portalState().Cache()->LoadJobRecord(PortalStandIn::kDemoEmail, mDemo.workspaceID, job->ID);
  }
  // The history's notes of the job: the portal's job id once uploaded, and whether the job is
  // noted as on the portal and marked current with a revision of its record.
  struct Notes {
    QString portalJobID;
    bool uploaded = false;
    bool current = false;
  };
  Notes notesOf(const PatchSetPtr& job) const {
    auto key = jobStore().history()->prepare(
        "select portal_job_id, portal_record_cached, portal_updated_at from job_keys where job_id = ?");
    key.bindText(1, job->ID);
    if (!key.step()) return {};
    return {key.columnText(0), key.columnInt64(1) == 1, !key.columnText(2).isEmpty()};
  }
  // The cloud history values collected afresh, none taken over from an earlier collection.
  // The cloud values collected afresh, with none held or kept to take over.
  QJsonArray collectValues() {
    QVDPortal::ClearHistorySuggestions(portalState());
    forgetKeptHistoryValues();
    if (!QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true) ||
        !QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 60000))
      return {};
    const auto data = portalState().CloudHistorySuggestionData();
    return data ? data->value("records").toArray() : QJsonArray();
  }
  // The requests for the full records of those jobs since the requests were cleared.
  QStringList recordRequestsOf(const QList<PatchSetPtr>& jobs) const {
    QStringList fetched;
    for (const PatchSetPtr& job : jobs) {
      const QString portalJobID = notesOf(job).portalJobID;
      for (const auto& request : mPortal->requests())
        if (!portalJobID.isEmpty() && request.path.endsWith("/qc-jobs/" + portalJobID)) fetched << request.path;
    }
    return fetched;
  }
  // The job's record read back from the portal and cached, as an earlier version's upload left it.
  void cacheAsAnEarlierVersionDid(const PatchSetPtr& job) {
    QString message;
    const auto answer = QVDPortal::CreateAPIClient(portalClient()).Get(
        "/v1/workspaces/" + mDemo.workspaceID + "/qc-jobs/" + notesOf(job).portalJobID, message);
    ASSERT_TRUE(answer) << message.toStdString();
    ASSERT_TRUE(portalState().Cache()->SaveJobRecord(PortalStandIn::kDemoEmail, mDemo.workspaceID, job->ID,
                                                  answer->value("record")));
  }
  void search() {
    ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 50}, keepPage()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  }
  void deleteCachedRecords() {
    QDirIterator files(portalState().Cache()->JobRecordsFolder(), {"*.cache"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = files.next();
      if (!file.endsWith("manifest.cache")) ASSERT_TRUE(QFile::remove(file));
    }
  }
  static QString capture(int number) { return QVDPortal::JobCaptureID(QStringLiteral("%1").arg(number, 32, 16, QChar('0'))); }
  // The history's notes that its jobs are on the portal taken away, as a history restored from
  // before its uploads holds them: the next sync posts every job again.
  void forgetUploadNotes() {
    jobStore()
        .history()
        ->prepare("update job_keys set portal_job_id = null, portal_record_cached = null, portal_updated_at = null")
        .step();
  }
};

TEST_F(PortalJobUploadTest, AJobGoesUpOnceWithItsSnapshotsIsReadBackBoundAndNoted) {
  const PatchSetPtr job = measuredJob(0xA1, "  Carton 7  ");
  job->setMetadata({{"Press", "4"}});
  store(job, {}, {}, {});  // unbound and without creator: the owner's to upload
  mPortal->clearRequests();
  EXPECT_EQ(runSync().message, "");

  const QList<QJsonObject> sent = uploads();
  ASSERT_EQ(sent.size(), 1);
  const QJsonObject body = sent.first();
  // The members in the order the portal documents them, as the stand-in received them.
  const WrittenOrder order(uploadTexts().first());
  EXPECT_EQ(order.of(""), (QStringList{"capture_id", "source_platform", "source_app", "job_name", "comments",
                                       "measured_at", "job_snapshot", "summary_snapshot", "settings_snapshot",
                                       "device_snapshot"}));
  EXPECT_EQ(order.of("job_snapshot"),
            (QStringList{"schema_version", "rows", "tolerances", "scca", "notes", "patches", "metadata"}));
  EXPECT_EQ(order.of("job_snapshot/metadata"), (QStringList{"source_timestamp", "fields"}));
  EXPECT_EQ(order.of("job_snapshot/metadata/fields[]"), (QStringList{"key", "value"}));
  EXPECT_EQ(order.of("summary_snapshot"),
            (QStringList{"schema_version", "patch_count", "measured_patch_count", "passed"}));
  EXPECT_EQ(order.of("settings_snapshot"), (QStringList{"tolerances", "scca"}));
  EXPECT_EQ(order.of("device_snapshot"), (QStringList{"platform", "device_name"}));
  EXPECT_EQ(body.value("job_snapshot").toObject().value("metadata").toObject().value("fields"),
            (QJsonArray{QJsonObject{{"key", "Press"}, {"value", "4"}}}));
  EXPECT_EQ(body.value("capture_id"), capture(0xA1));
  EXPECT_EQ(body.value("source_platform"), "windows");
  EXPECT_EQ(body.value("source_app"), "desktop");
  EXPECT_EQ(body.value("job_name"), "Carton 7") << "trimmed";
  EXPECT_EQ(body.value("comments"), "  press 4 ") << "as stored";
  EXPECT_EQ(body.value("measured_at"), "2026-03-05T13:07:09Z") << "Berlin is an hour ahead of UTC in March";
  const QJsonObject snapshot = body.value("job_snapshot").toObject();
  EXPECT_EQ(snapshot.value("schema_version"), 1);
  EXPECT_EQ(snapshot.value("patches").toArray().size(), 3);
  EXPECT_EQ(snapshot.value("metadata").toObject().value("source_timestamp"), "2026-03-05 14:07:09");
  const QJsonObject summary = body.value("summary_snapshot").toObject();
  EXPECT_EQ(summary.value("patch_count"), 3);
  EXPECT_EQ(summary.value("measured_patch_count"), 3);
  EXPECT_TRUE(summary.contains("passed"));
  EXPECT_TRUE(body.value("settings_snapshot").toObject().value("tolerances").isObject());
  EXPECT_EQ(body.value("device_snapshot").toObject(),
            (QJsonObject{{"platform", "windows"}, {"device_name", "Spectro A"}}))
      << "the first sample naming an instrument gives both fields; a later serial is not taken";

  EXPECT_EQ(portalCaptures(), QStringList{capture(0xA1)});
  EXPECT_TRUE(notesOf(job).uploaded && notesOf(job).current);
  auto bound = jobStore().history()->prepare("select workspace_id, created_by_user_id from history where id = ?");
  bound.bindText(1, job->ID);
  ASSERT_TRUE(bound.step());
  EXPECT_EQ(bound.columnText(0), mDemo.workspaceID);
  EXPECT_EQ(bound.columnText(1).toLower(), mDemo.accountID.toLower());

  mPortal->clearRequests();
  EXPECT_EQ(runSync().units, 0) << "a noted job is passed over";
  EXPECT_TRUE(uploads().isEmpty());
}

// The sync hears the history's saves: each starts it once, unless held back, when it is only
// asked for; working offline a save only says so.
TEST_F(PortalJobUploadTest, ASaveStartsTheSyncOnceAndWorkingOfflineOnlySaysSo) {
  const qint64 requests = portalState().ContentSyncRequestCount();
  ASSERT_TRUE(jobStore().saveMeasuredJob(measuredJob(0xB0, "Saved while held back")));
  EXPECT_EQ(portalState().ContentSyncRequestCount(), requests + 1);
  EXPECT_FALSE(QVDPortal::GeneralWorker(portalClient())) << "a sync held back starts no run";

  QVDPortal::HoldContentSyncBack(portalClient(), false);
  ASSERT_TRUE(jobStore().saveMeasuredJob(measuredJob(0xB1, "Saved online")));
  EXPECT_EQ(portalState().ContentSyncRequestCount(), requests + 2);
  EXPECT_TRUE(QVDPortal::GeneralWorker(portalClient())) << "the save started a run";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); }, 60000));

  portalState().setUsingOfflineCache(true);
  ASSERT_TRUE(jobStore().saveMeasuredJob(measuredJob(0xB2, "Saved offline")));
  EXPECT_FALSE(QVDPortal::GeneralWorker(portalClient()));
  EXPECT_EQ(portalState().ContentSyncRequestCount(), requests + 2);
  EXPECT_EQ(portalState().ContentSyncStatus(), "Working offline");
}

TEST_F(PortalJobUploadTest, AnUploadedJobLeavesTheLocalPagesSoASearchCountsItOnce) {
  const PatchSetPtr job = measuredJob(0xA2, "Counted once");
  store(job);
  const T7NApp::HistoryQuery everything{{}, portalState().HistoryWorkspaceID()};
  ASSERT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 1);
  EXPECT_EQ(runSync().message, "");
  ASSERT_TRUE(notesOf(job).uploaded);
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 0) << "the portal holds it now";

  // A page of one holds the newest of the demo's jobs, not this older one: the portal's total
  // counts it, the local pages do not.
  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 1}, keepPage()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  ASSERT_EQ(portalState().RemoteHistoryJobs(mPage).size(), 1);
  EXPECT_NE(portalState().RemoteHistoryJobs(mPage).first()->Name, "Counted once");
  const qint64 onPortal = mPortal->store().qcJobs(mDemo.workspaceID).size();
  EXPECT_EQ(pageTotal() + T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), onPortal);
}

// The upload notes which of the portal's records the job now agrees with: a page listing it
// needs neither its record fetched back nor the cached copy of it.
TEST_F(PortalJobUploadTest, AnUploadedJobIsListedWithoutItsRecordFetchedOrRead) {
  const PatchSetPtr job = measuredJob(0xA3, "Sent from here");
  store(job);
  ASSERT_EQ(runSync().message, "");
  QString portalJobID;
  {
    auto key = jobStore().history()->prepare("select portal_job_id from job_keys where job_id = ?");
    key.bindText(1, job->ID);
    ASSERT_TRUE(key.step());
    portalJobID = key.columnText(0);
  }
  ASSERT_FALSE(portalJobID.isEmpty());
  QDirIterator files(portalState().Cache()->JobRecordsFolder(), {job->ID + ".cache"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) ASSERT_TRUE(QFile::remove(files.next()));
  mPortal->clearRequests();
  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 50}, keepPage()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  QStringList fetched;
  for (const auto& request : mPortal->requests())
    if (request.path.endsWith("/qc-jobs/" + portalJobID)) fetched << request.path;
  EXPECT_TRUE(fetched.isEmpty()) << fetched.join(", ").toStdString();
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(uploads().isEmpty()) << "and it is not sent again";
}

// The cloud values of the user's own jobs held here are taken from the local jobs: the values
// their portal records give, with no record fetched and no cached copy read.
TEST_F(PortalJobUploadTest, HeldJobsGiveTheValuesOfTheirRecordsWithoutAFetch) {
  const PatchSetPtr measured = measuredJob(0xA4, "Described");
  measured->setMetadata({{" Press ", "Press 4 "}, {"Operator", "Ann"}});
  measured->getPatchAtIdx(1)->Title = QStringLiteral(" Spot Two ");
  // Saved as the QC panel saves: with colour rows, and metadata rows that keep no letter case.
  const PatchSetPtr described = jobStore().saveMeasuredJob(measured);
  const PatchSetPtr plain = jobStore().saveMeasuredJob(measuredJob(0xA5, "Plain"));
  ASSERT_TRUE(described && plain);
  ASSERT_EQ(runSync().message, "");
  ASSERT_TRUE(notesOf(described).current && notesOf(plain).current);
  deleteCachedRecords();
  mPortal->clearRequests();
  const QJsonArray fromHere = collectValues();
  EXPECT_EQ(recordRequestsOf({described, plain}), QStringList());

  // Unmarked, as after a change on the portal, the jobs' records are fetched instead.
  jobStore().history()->prepare("update job_keys set portal_updated_at = null").step();
  mPortal->clearRequests();
  const QJsonArray fromPortal = collectValues();
  EXPECT_EQ(recordRequestsOf({described, plain}).size(), 2);
  ASSERT_EQ(fromHere.size(), 6) << "the demo's four and the two held here";
  EXPECT_EQ(fromHere, fromPortal) << QJsonDocument(fromHere).toJson().toStdString();
  for (const QJsonValue& job : fromHere) {
    if (job.toObject().value("capture_id") != QVDPortal::JobCaptureID(described->ID)) continue;
    EXPECT_EQ(job.toObject().value("colors"), (QJsonArray{"Spot 1", "Spot Two", "Spot 3"}));
    EXPECT_EQ(job.toObject().value("fields"), (QJsonArray{QJsonObject{{"key", "Press"}, {"value", "Press 4"}},
                                                          QJsonObject{{"key", "Operator"}, {"value", "Ann"}}}));
  }
}

// Once noted and marked, an own job held here is read from the history wherever its record was
// read: neither the upload nor a search that fetches its changed record keeps a copy of it.
TEST_F(PortalJobUploadTest, NoCopyOfAnOwnJobHeldHereIsKeptByTheUploadOrTheSearch) {
  const PatchSetPtr job = measuredJob(0xA6, "Not copied");
  store(job);
  ASSERT_EQ(runSync().message, "");
  const Notes uploaded = notesOf(job);
  EXPECT_TRUE(uploaded.uploaded && uploaded.current);
  EXPECT_TRUE(cachedRecord(job).isUndefined());

  mPortal->store().bumpQcJob(mDemo.workspaceID, uploaded.portalJobID);
  mPortal->clearRequests();
  search();
  EXPECT_EQ(recordRequestsOf({job}).size(), 1) << "its record changed";
  EXPECT_TRUE(notesOf(job).current);
  EXPECT_TRUE(cachedRecord(job).isUndefined());
  int copies = 0;
  for (QDirIterator files(portalState().Cache()->JobRecordsFolder(), {"*.cache"}, QDir::Files, QDirIterator::Subdirectories);
       files.hasNext();)
    copies += !files.next().endsWith("manifest.cache");
  EXPECT_EQ(copies, 4) << "the portal's jobs not held here are cached as before";

  mPortal->clearRequests();
  search();
  EXPECT_EQ(recordRequestsOf({job}), QStringList());
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(uploads().isEmpty());
}

// A home an earlier version left: each uploaded job's record cached, and neither notes nor marks.
// The copies prove the jobs: nothing is sent again, and the values and pages are as before.
TEST_F(PortalJobUploadTest, AnOlderHomeWithOnlyCachedCopiesUploadsNothingTwiceAndListsTheSame) {
  const QList<PatchSetPtr> jobs{measuredJob(0xA7, "Old 1"), measuredJob(0xA8, "Old 2")};
  jobs.first()->setMetadata({{"Press", "7"}});
  for (const PatchSetPtr& job : jobs) store(job);
  ASSERT_EQ(runSync().message, "");
  const QJsonArray listed = collectValues();
  ASSERT_EQ(listed.size(), 6);
  for (const PatchSetPtr& job : jobs) cacheAsAnEarlierVersionDid(job);
  jobStore().history()->prepare("update job_keys set portal_record_cached = null, portal_updated_at = null").step();

  mPortal->clearRequests();
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(uploads().isEmpty());
  for (const PatchSetPtr& job : jobs) EXPECT_TRUE(notesOf(job).uploaded) << job->Name.toStdString();

  jobStore().history()->prepare("update job_keys set portal_updated_at = null").step();
  mPortal->clearRequests();
  EXPECT_EQ(collectValues(), listed);
  search();
  EXPECT_EQ(recordRequestsOf(jobs), QStringList()) << "the copies serve";
  for (const PatchSetPtr& job : jobs) {
    EXPECT_TRUE(notesOf(job).current) << "marked from its copy";
    EXPECT_TRUE(cachedRecord(job).isObject()) << "and the copy stays";
  }
}

TEST_F(PortalJobUploadTest, JobsUploadedWhileASearchPageIsHeldAreCountedOnce) {
  for (int n = 0; n < 16; ++n) store(measuredJob(0xB0 + n, QString("Held %1").arg(n, 2, 10, QChar('0'))));
  const auto search = [this] {
    ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID()}, keepPage()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  };
  const T7NApp::HistoryQuery everything{{}, portalState().HistoryWorkspaceID()};
  search();
  const qint64 onPortal = pageTotal();
  ASSERT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 16);

  EXPECT_EQ(runSync().message, "");
  ASSERT_EQ(qint64(mPortal->store().qcJobs(mDemo.workspaceID).size()), onPortal + 16) << "all went up";
  EXPECT_EQ(pageTotal(), onPortal) << "the page held was counted before they arrived";
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 16) << "so the local pages still count them";
  const auto local = T7NApp::JobHistory::LocalOnlyPage(portalState(), everything, mPage);
  ASSERT_EQ(local.size(), 16);
  EXPECT_EQ(local.first()->JobName, "held 00");

  search();
  EXPECT_EQ(pageTotal(), onPortal + 16) << "the next page counts them";
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 0);
}

// The history browser's figure is the page's total and the local pages' count. A search may ask
// for its page at any moment of an upload: here, once the portal has taken the first job and
// answered, while the upload reads it back.
TEST_F(PortalJobUploadTest, ASearchAskedWhileAJobGoesUpCountsEveryJobOnce) {
  for (int n = 0; n < 4; ++n) store(measuredJob(0xC0 + n, QString("Rising %1").arg(n)));
  setRequestTimeout(30000);  // the upload waits for the whole search
  const T7NApp::HistoryQuery everything{{}, portalState().HistoryWorkspaceID()};
  const qint64 everyJob = qint64(mPortal->store().qcJobs(mDemo.workspaceID).size()) + 4;
  std::optional<qint64> shownMeanwhile;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (shownMeanwhile || request.method != "GET" || !request.path.contains("/qc-jobs/")) return;
    shownMeanwhile = -1;
    // A page of one, the newest of the demo's jobs: the uploaded jobs are older and not on it.
    if (!QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 1}, keepPage()) ||
        !QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000))
      return;
    shownMeanwhile = pageTotal() + T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage);
  });
  EXPECT_EQ(runSync().message, "");
  mPortal->setRequestObserver({});
  ASSERT_EQ(uploads().size(), 4);
  EXPECT_EQ(shownMeanwhile, everyJob) << "the page counts the job the portal has taken";
  EXPECT_EQ(pageTotal() + T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), everyJob)
      << "the later uploads are counted by the local pages until the next page";
}

// A job posted again because the history lost its notes is answered with the record the portal
// holds: the page's total counted it before the post, so the local pages must not count it too.
TEST_F(PortalJobUploadTest, AJobThePortalHeldAlreadyIsCountedOnceAfterItIsPostedAgain) {
  for (int n = 0; n < 4; ++n) store(measuredJob(0x120 + n, QString("Again %1").arg(n)));
  ASSERT_EQ(runSync().message, "");
  const qint64 everyJob = qint64(mPortal->store().qcJobs(mDemo.workspaceID).size());
  forgetUploadNotes();
  // A page of one, the newest of the demo's jobs: the uploaded jobs are older and not on it.
  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), {{}, portalState().HistoryWorkspaceID(), 0, 1}, keepPage()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 20000));
  mPortal->clearRequests();
  ASSERT_EQ(runSync().message, "");
  ASSERT_EQ(uploads().size(), 4) << "each posted again";
  EXPECT_EQ(qint64(mPortal->store().qcJobs(mDemo.workspaceID).size()), everyJob) << "and held once";
  const T7NApp::HistoryQuery everything{{}, portalState().HistoryWorkspaceID()};
  EXPECT_EQ(pageTotal(), everyJob);
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), everything, mPage), 0);
}

// The cloud history values are collected page by page while the program's own uploads go on,
// each adding to the portal's total and, being the newest, pushing the jobs already read one
// place on. Those uploads change nothing the values count (the local history counts the jobs);
// a job another client adds meanwhile still does. Jobs the portal held already (their notes lost
// here) are answered with their records and add nothing: the collection goes on over them too.
TEST_F(PortalJobUploadTest, CloudHistoryValuesLoadWhileThisProgramUploadsButNotWhenAnotherClientAddsAJob) {
  // More than three pages of older jobs, cached but the newest, whose record the collection
  // fetches while it takes its first page: the uploads happen then, and it waits for them. The
  // second and third pages are on their way meanwhile, and the fourth is asked for after them.
  setRequestTimeout(30000);
  const auto cache = portalState().Cache();
  for (int i = 0; i < 1600; ++i) {
    const QJsonObject record = mPortal->addQcJob(
        mDemo.workspaceID, mDemo.accountID,
        {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = QStringLiteral("Older %1").arg(i),
         .measuredAt = QDateTime::currentDateTimeUtc().addSecs(-3600 - i), .patches = {"Cyan"}});
    const QString key = QVDPortal::JobCaptureID(record.value("capture_id").toString()).remove('-');
    if (i > 0) ASSERT_TRUE(cache->SaveJobRecord(portalState().RememberedEmail(), mDemo.workspaceID, key, record));
  }
  struct Case {
    const char* name;
    int firstJob;
    bool heldAlready;
    bool anotherClientAdds;
    QString status;
  };
  const QList<Case> cases = {
      {"this program's uploads alone", 0xD0, false, false, "Cloud history values loaded for all dates."},
      {"and another client's job", 0xE0, false, true, "History changed while its values were loading. Reload to retry."},
      {"uploads of jobs the portal held already", 0xF0, true, false, "Cloud history values loaded for all dates."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < 5; ++n) {
      const PatchSetPtr job = measuredJob(c.firstJob + n, QString("Now %1").arg(n));
      job->stamp = QDateTime::currentDateTime();
      store(job);
    }
    if (c.heldAlready) {
      ASSERT_EQ(runSync().message, "");
      forgetUploadNotes();
    }
    const qint64 before = mPortal->store().qcJobs(mDemo.workspaceID).size();
    bool uploaded = false;
    mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
      if (uploaded || request.method != "GET" || !request.path.contains("/qc-jobs/")) return;
      uploaded = true;
      // On a thread of its own, as the program runs the sync, while this thread goes on answering
      // for the portal: the collection's next page among the requests.
      const QFuture<Run> sync = QtConcurrent::run([this] { return runSync(); });
      ASSERT_TRUE(QTest::qWaitFor([&] { return sync.isFinished(); }, 60000));
      EXPECT_EQ(sync.result().message, "");
      if (c.anotherClientAdds)
        mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                          {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = "Elsewhere",
                           .measuredAt = QDateTime::currentDateTimeUtc().addSecs(-7200), .patches = {"Black"}});
    });
    // No values to take over, held or kept: the newest job's record is fetched.
    QVDPortal::ClearHistorySuggestions(portalState());
    forgetKeptHistoryValues();
    ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 120000));
    mPortal->setRequestObserver({});
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(qint64(mPortal->store().qcJobs(mDemo.workspaceID).size()),
              before + (c.heldAlready ? 0 : 5) + (c.anotherClientAdds ? 1 : 0));
    EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), c.status);
    const auto data = portalState().CloudHistorySuggestionData();
    ASSERT_EQ(data.has_value(), !c.anotherClientAdds);
    if (!data) continue;
    QSet<QString> jobIDs;
    for (const QJsonValue& record : data->value("records").toArray()) jobIDs << record["job_id"].toString();
    EXPECT_EQ(jobIDs.size(), data->value("records").toArray().size()) << "each job once";
    EXPECT_EQ(jobIDs.size(), before) << "every job of before; the uploads are the local history's to count";
  }
}

// Values kept by an earlier run are taken at a new start while only jobs uploaded from here came
// since, as the history's notes of its jobs on the portal tell: that run's own notes of its
// uploads are gone with it. The uploads are the local history's to count. Anything else reads
// every job.
TEST_F(PortalJobUploadTest, KeptValuesStandAtANewStartOverJobsAnEarlierRunUploaded) {
  int number = 0x100;
  const PatchSetPtr oldest = measuredJob(0xF0, "Oldest");
  const auto storeNew = [&] {
    const PatchSetPtr job = measuredJob(number++, "Backlog");
    job->stamp = QDateTime::currentDateTime().addSecs(number);
    store(job);
    return job;
  };
  // New jobs saved here and uploaded by an earlier run: on the portal as an upload leaves them
  // (its creator named as the upload names it) and noted as on it in the history, with no note of
  // this run's.
  const auto uploadedByAnEarlierRun = [&](int count) {
    for (int n = 0; n < count; ++n) {
      const PatchSetPtr job = storeNew();
      const QString capture = QVDPortal::CaptureIDForHistoryJob(job->ID);
      const QJsonObject record = mPortal->addQcJob(
          mDemo.workspaceID, mDemo.accountID,
          {.captureID = capture, .name = job->Name, .measuredAt = job->stamp.toUTC(), .patches = {"Cyan"},
           .creatorName = QString(PortalStandIn::kDemoEmail).section('@', 0, 0)});
      ASSERT_TRUE(T7NApp::MarkHistoryJobsOnPortal(portalState(), mDemo.workspaceID, true,
                                                  {{capture, record.value("job_id").toString()}}));
    }
  };
  struct Case {
    const char* name;
    std::function<void()> changeSince;
    bool taken;
  };
  const QList<Case> cases = {
      {"uploads from here alone", [&] { uploadedByAnEarlierRun(3); }, true},
      {"and another client's job",
       [&] {
         uploadedByAnEarlierRun(2);
         mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                           {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = "Elsewhere",
                            .measuredAt = QDateTime::currentDateTimeUtc().addDays(1), .patches = {"Black"}});
       },
       false},
      // The oldest, so that no job after it on the page shows the change.
      {"and a job uploaded before, changed on the portal",
       [&] {
         uploadedByAnEarlierRun(2);
         mPortal->store().bumpQcJob(mDemo.workspaceID, notesOf(oldest).portalJobID);
       },
       false},
  };
  oldest->stamp = QDateTime(QDate(2001, 1, 1), QTime(8, 0));
  store(oldest);
  storeNew();  // the newest, so that the portal names its creator as after the uploads
  ASSERT_EQ(runSync().message, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonArray kept = collectValues();
    ASSERT_FALSE(kept.isEmpty());
    c.changeSince();
    QVDPortal::ClearHistorySuggestions(portalState());  // what a new start holds
    ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true, QVDPortal::ReloadReach::FirstPageWhileUnchanged));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 60000));
    EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
    const auto data = portalState().CloudHistorySuggestionData();
    ASSERT_TRUE(data);
    const QJsonArray values = data->value("records").toArray();
    if (c.taken) EXPECT_EQ(values, kept);
    else EXPECT_GT(values.size(), kept.size()) << "every job read again, the uploads among them";
  }
}

TEST_F(PortalJobUploadTest, NamesIdentifiersAndStampsDecideWhatIsSent) {
  const PatchSetPtr unnamed = measuredJob(1, " ");
  const PatchSetPtr upper = measuredJob(2, "Upper");
  upper->ID = "0000000A-0000-0000-0000-0000000000B2";
  const PatchSetPtr exact = measuredJob(3, QString(160, QChar(0x00E9)));
  store(unnamed);
  store(upper);
  store(exact);
  mPortal->clearRequests();
  EXPECT_EQ(runSync().message, "");
  const QList<QJsonObject> sent = uploads();
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0].value("job_name"), "QC Job - 2026-03-05 14:07:09") << "the stamp's own local time";
  EXPECT_EQ(sent[1].value("capture_id"), QVDPortal::JobCaptureID("0000000a0000000000000000000000b2"))
      << "upper case and hyphens name the same capture";
  EXPECT_EQ(sent[2].value("job_name").toString().size(), 160) << "160 characters are sent";
}

// An item is often left out for its long name, which the message shows by its start and end.
TEST(LeftOutMessageTest, ANameTooLongForItsBoxKeepsItsStartAndItsEnd) {
  const QString start(40, 'a'), end(19, 'z');
  const QString pair = QString::fromUcs4(U"\U0001F3A8");  // two UTF-16 units
  const struct {
    QString name, shown;
  } cases[] = {{"Bar 4", "Bar 4"},
               {start + 'm' + end, start + 'm' + end},
               {start + QString(100, 'm') + end, start + QChar(0x2026) + end},
               {QString(39, 'a') + pair + QString(100, 'm') + pair + QString(18, 'z'),
                QString(39, 'a') + QChar(0x2026) + QString(18, 'z')}};
  for (const auto& c : cases) {
    EXPECT_EQ(QVDPortal::LeftOutMessage("QC job", c.name, "Its name is too long.", "Shorten it."),
              QString("The QC job \u201C%1\u201D was not sent to the portal. Its name is too long. Shorten it.").arg(c.shown));
  }
}

TEST_F(PortalJobUploadTest, AJobThatCannotBeSentIsLeftOutWithItsMessageAndTheOthersStillGoUp) {
  struct Case {
    const char* name;
    std::function<void(PatchSet&, QJsonObject&)> spoil;
    QString message;
  };
  const QList<Case> cases = {
      {"id of 31 digits", [](PatchSet& job, QJsonObject&) { job.ID.chop(1); },
       "A saved QC job has an unsupported local identifier and was not synchronized."},
      {"name of 161 characters", [](PatchSet& job, QJsonObject& record) { record["name"] = QString(161, 'n'); },
       "A saved QC job name is too long and was not synchronized."},
      {"no stamp", [](PatchSet&, QJsonObject& record) { record.remove("stamp"); record["name"] = ""; },
       "A saved QC job does not include a valid measurement date."},
      {"notes of 5001 characters", [](PatchSet&, QJsonObject& record) { record["notes"] = QString(5001, 'x'); },
       "The local QC job notes are too long for synchronization."},
  };
  runSync();  // the workspace's colour-bar catalogue is paged in first, so each run below counts jobs alone
  int number = 0x100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobStore().history()->prepare("delete from history").step();  // the last case's bad job
    const PatchSetPtr bad = measuredJob(++number, "Bad");
    std::function<void(QJsonObject&)> edit = [&](QJsonObject& record) {
      c.spoil(*bad, record);
      record["id"] = bad->ID;
    };
    store(bad, edit);
    const PatchSetPtr good = measuredJob(++number, "Good");
    good->stamp = good->stamp.addSecs(number);
    store(good);
    const qsizetype before = portalCaptures().size();
    portalClient().state().untold.clear();
    const Run run = runSync();
    EXPECT_EQ(run.message, "");
    EXPECT_EQ(run.units, 1);
    EXPECT_EQ(portalCaptures().size(), before + 1) << "the job after it still went up";
    EXPECT_TRUE(notesOf(good).uploaded);
    const QStringList told = portalClient().state().untold;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(c.message)) << told[0].toStdString();
    EXPECT_EQ(runSync().units, 0) << "the bad job stays out";
  }
}

TEST_F(PortalJobUploadTest, ItemsThePortalCannotTakeAreLeftOutNamedOnceAndOfferedAgainWhileTheRunFinishes) {
  QStringList told;
  T7NApp::setMessageWindow([&](const QString&, const QString& message, const QString&, const QString&) { told << message; });
  // Ten local bars, the fourth with more rows than the portal takes, and ten jobs; a colleague's
  // bar on the portal for the list.
  for (int i = 1; i <= 10; ++i) {
    const auto bar = spotColorBar(QStringLiteral("bar-%1").arg(i), QStringLiteral("Bar %1").arg(i));
    if (i == 4) bar->Rows = 65;
    colorBars().colorBars.append(bar);
    colorBars().local.append({bar, T7NApp::ActiveColorBarOwner(portalState())});  // saved here
    const PatchSetPtr job = measuredJob(0x300 + i, QStringLiteral("Job %1").arg(i));
    job->stamp = job->stamp.addSecs(i);
    store(job);
  }
  QString message;
  const auto definition = QVDPortal::PortalColorBarDefinition(spotColorBar("web", "Web bar").get(), message);
  ASSERT_TRUE(definition) << message.toStdString();
  mPortal->store().addColorBar(
      mDemo.workspaceID,
      {{"display_name", "Web bar"}, {"source_app", "web"}, {"source_id", "w-1"}, {"definition", *definition}},
      mDemo.accountID);
  // The portal turns "Bar 7" and "Job 3" down whenever they are sent.
  mPortal->setRequestObserver([this](const PortalStandIn::Request& request) {
    mPortal->clearFaults();
    if (request.method != "POST" || !(request.body.contains("\"Bar 7\"") || request.body.contains("\"Job 3\""))) return;
    const Fault refusal(Kind::Status, 422, R"({"message":"The portal does not take this item."})", 1);
    mPortal->setFault(PortalStandIn::kColorBarsPost, refusal);
    mPortal->setFault(PortalStandIn::kQcJobsPost, refusal);
  });
  QVDPortal::HoldContentSyncBack(portalClient(), false);
  const auto run = [this] {
    QVDPortal::BeginContentSync(portalClient());
    return QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); }, 120000);
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized, 3 items left out");
  QStringList sentBars;
  for (const auto& record : mPortal->store().colorBars(mDemo.workspaceID)) sentBars << record["display_name"].toString();
  sentBars.sort();
  EXPECT_EQ(sentBars, QStringList({"Bar 1", "Bar 10", "Bar 2", "Bar 3", "Bar 5", "Bar 6", "Bar 8", "Bar 9", "Web bar"}));
  EXPECT_EQ(portalCaptures().size(), 9);
  EXPECT_FALSE(portalCaptures().contains(capture(0x303)));
  QStringList listed;
  for (const auto& bar : portalColorBars().colorBars) listed << bar->Name;
  EXPECT_EQ(listed, QStringList({"Web bar"})) << "the run's end brought the portal's bars into the list";
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
  ASSERT_EQ(told.size(), 3) << "a box per item";
  for (const QString& part :
       {QString("The color bar \u201CBar 4\u201D was not sent to the portal. The local color bar row count is not "
                "supported by the portal. It stays usable here, but a saved bar cannot be changed: to share it, save "
                "a copy of 1 to 64 rows and remove this one."),
        // A bar cannot be changed: the user is never told to change it and save it again.
        QString("The color bar \u201CBar 7\u201D was not sent to the portal. The portal did not take it: The portal "
                "does not take this item. It stays usable here as it is, but a saved bar cannot be changed; remove "
                "it from the color bar list if it is not needed."),
        QString("The QC job \u201CJob 3\u201D was not sent to the portal. The portal did not take it: The portal does "
                "not take this item.")}) {
    EXPECT_EQ(told.filter(part).size(), 1) << told.join(" | ").toStdString();
  }

  // The next run offers them again and tells nothing new.
  mPortal->clearRequests();
  ASSERT_TRUE(run());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized, 3 items left out");
  EXPECT_EQ(told.size(), 3);
  int offered = 0;
  for (const auto& request : mPortal->requests())
    offered += request.method == "POST" && (request.body.contains("\"Bar 7\"") || request.body.contains("\"Job 3\""));
  EXPECT_EQ(offered, 2);
  mPortal->setRequestObserver({});
  T7NApp::setMessageWindow({});
}

TEST_F(PortalJobUploadTest, TheUploadAnswerMayBeReadOnlyButTheReadBackMustBeEditable) {
  // The first POST stores the job and hangs up: nothing is bound or cached.
  const PatchSetPtr job = measuredJob(0xB1, "Drop");
  store(job);
  // The network layer repeats a dropped request by itself: every POST drops until cleared.
  mPortal->setFault(PortalStandIn::kQcJobsPost, {Kind::DropAfterStore});
  EXPECT_FALSE(runSync().message.isEmpty());
  ASSERT_EQ(portalCaptures(), QStringList{capture(0xB1)});
  EXPECT_FALSE(notesOf(job).uploaded);

  // The next run posts it again and gets the stored record, here answered as not editable: that
  // is accepted, and the editable read-back completes it. Still one job on the portal.
  QJsonObject held = *mPortal->store().qcJobOfCapture(mDemo.workspaceID, capture(0xB1));
  held.insert("can_edit", false);
  mPortal->setFault(PortalStandIn::kQcJobsPost,
                    {Kind::Status, 200, QJsonDocument(QJsonObject{{"record", held}}).toJson(), 1});
  EXPECT_EQ(runSync().message, "");
  EXPECT_EQ(portalCaptures(), QStringList{capture(0xB1)});
  EXPECT_TRUE(notesOf(job).uploaded);

  // A read-back that is not editable fails the verification; nothing is cached.
  const PatchSetPtr other = measuredJob(0xB2, "Read only");
  store(other);
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (request.method != "GET" || !request.path.contains("/qc-jobs/")) return;
    QJsonObject stored = *mPortal->store().qcJobOfCapture(mDemo.workspaceID, capture(0xB2));
    stored.insert("can_edit", false);
    mPortal->setFault(PortalStandIn::kQcJob,
                      {Kind::Status, 200, QJsonDocument(QJsonObject{{"record", stored}}).toJson(), 1});
  });
  EXPECT_EQ(runSync().message, "The synchronized QC job could not be verified.") << uploads().size();
  mPortal->setRequestObserver({});
  EXPECT_FALSE(notesOf(other).uploaded);
  EXPECT_EQ(runSync().message, "");
  EXPECT_EQ(portalCaptures(), (QStringList{capture(0xB1), capture(0xB2)}));
}

TEST_F(PortalJobUploadTest, OnlyTheSignedInCreatorsJobsGoUpAndOnlyToItsWorkspace) {
  store(measuredJob(0xC1, "Someone else's"), {}, "demo", "another-user");
  store(measuredJob(0xC2, "Other workspace"), {}, "ws-elsewhere");
  const PatchSetPtr own = measuredJob(0xC3, "Own");
  store(own);
  EXPECT_EQ(runSync().message, "");
  EXPECT_EQ(portalCaptures(), QStringList{capture(0xC3)});

  portalState().setUsingOfflineCache(true);
  store(measuredJob(0xC4, "Offline"));
  QString message;
  QVDAPIClient client = QVDPortal::CreateAPIClient(portalClient());
  mPortal->clearRequests();
  EXPECT_FALSE(QVDPortal::SyncNextPortalJob(portalClient(), client, message));
  EXPECT_EQ(message, "");
  EXPECT_TRUE(mPortal->requests().isEmpty()) << "nothing is sent while offline";
}

TEST_F(PortalJobUploadTest, TwentyJobsSavedWhileThePortalFailsAllArriveOnceAfterBothRestart) {
  mPortal->setFault(PortalStandIn::kQcJobsPost, {Kind::Status, 500, R"({"message":"Database unavailable"})"});
  for (int n = 1; n <= 20; ++n) {
    const PatchSetPtr job = measuredJob(0x200 + n, QStringLiteral("Run %1").arg(n));
    job->stamp = job->stamp.addSecs(n);
    store(job);
    EXPECT_EQ(runSync().message, "Database unavailable");
  }
  const quint16 port = mPortal->port();
  mPortal.reset();  // stopped
  EXPECT_FALSE(runSync().message.isEmpty());
  EXPECT_TRUE(portalState().Cache()->LoadJobRecord(PortalStandIn::kDemoEmail, mDemo.workspaceID,
                                                 QStringLiteral("%1").arg(0x201, 32, 16, QChar('0')))
                  .isUndefined());

  // Both programs start again on their files.
  T7NApp::reset();
  T7NApp::resetColorBars();
  jobStore().setHistory(nullptr);
  restart();
  mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
  ASSERT_TRUE(mPortal->start(port));
  openHistory();
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(refreshFinishes());
  QVDPortal::HoldContentSyncBack(portalClient(), true);
  mPortal->clearRequests();
  const Run run = runSync();
  EXPECT_EQ(run.message, "");
  EXPECT_EQ(uploads().size(), 20);
  QStringList expected;
  for (int n = 1; n <= 20; ++n) expected << capture(0x200 + n);
  EXPECT_EQ(portalCaptures(), expected) << "each once, oldest first";
}

TEST_F(PortalJobUploadTest, AFailedOrDamagedCacheWriteLeadsToAnotherPostButNoSecondJob) {
  // Full disk once the record is read back: the job is on the portal and bound, but neither
  // noted nor cached.
  const PatchSetPtr job = measuredJob(0xD1, "Large", 120);
  store(job);
  std::unique_ptr<FileSizeLimit> fullDisk;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (request.method == "GET" && request.path.contains("/qc-jobs/")) fullDisk = std::make_unique<FileSizeLimit>(16384);
  });
  EXPECT_EQ(runSync().message, "The synchronized QC job could not be saved in the local workspace cache.");
  fullDisk.reset();
  mPortal->setRequestObserver({});
  EXPECT_FALSE(cachedRecord(job).isObject());
  EXPECT_FALSE(notesOf(job).uploaded);
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(notesOf(job).uploaded);
  EXPECT_EQ(portalCaptures(), QStringList{capture(0xD1)});

  // A job uploaded without the history's note of it (as by an earlier version) is proved by its
  // cached record: it is bound, noted and not sent.
  cacheAsAnEarlierVersionDid(job);
  const auto forgetNote = [&] {
    jobStore().history()->prepare("update job_keys set portal_record_cached = null").step();
  };
  const auto noted = [&] {
    auto note = jobStore().history()->prepare("select portal_record_cached from job_keys where job_id = ?");
    note.bindText(1, job->ID);
    return note.step() && note.columnInt64(0) == 1;
  };
  ASSERT_TRUE(noted());
  forgetNote();
  mPortal->clearRequests();
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(uploads().isEmpty());
  EXPECT_TRUE(noted());

  // A damaged record file reads as missing. A noted job is on the portal all the same and is not
  // sent again; without the note, the job is posted again and the portal keeps one.
  QString file;
  QDirIterator files(portalState().Cache()->JobRecordsFolder(), {job->ID + ".cache"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) file = files.next();
  ASSERT_FALSE(file.isEmpty());
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  damaged.seek(damaged.size() / 2);
  damaged.write("garbage");
  damaged.close();
  EXPECT_TRUE(cachedRecord(job).isUndefined());
  mPortal->clearRequests();
  EXPECT_EQ(runSync().message, "");
  EXPECT_TRUE(uploads().isEmpty());
  forgetNote();
  EXPECT_EQ(runSync().message, "");
  EXPECT_EQ(uploads().size(), 1);
  EXPECT_EQ(portalCaptures(), QStringList{capture(0xD1)});
  EXPECT_TRUE(noted());
}

TEST_F(PortalJobUploadTest, TwoProgramsUploadingFromOneHomeMakeNoDuplicate) {
  constexpr int kJobs = 16;
  QStringList expected;
  QList<PatchSetPtr> jobs;
  for (int n = 1; n <= kJobs; ++n) {
    jobs << measuredJob(0x300 + n, QStringLiteral("Shared %1").arg(n));
    jobs.last()->stamp = jobs.last()->stamp.addSecs(n);
    store(jobs.last());
    expected << capture(0x300 + n);
  }
  // The second program signs in on this home, then both run their content sync at once; both
  // walk the same jobs from the oldest.
  QProcess peer;
  peer.start(QStringLiteral(ORVEL_PORTAL_PEER), {root(), mPortal->baseURL(), mPortal->publishableKey()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(peer.readLine().trimmed(), "ready") << peer.readAllStandardError().toStdString();
  mPortal->clearRequests();
  peer.write("go\n");
  QVDPortal::HoldContentSyncBack(portalClient(), false);
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return peer.state() == QProcess::NotRunning && !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient());
      },
      120000));
  EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardOutput().toStdString()
                                << peer.readAllStandardError().toStdString();
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");

  EXPECT_GE(uploads().size(), kJobs);
  EXPECT_EQ(portalCaptures(), expected) << "each job once";
  for (const PatchSetPtr& job : jobs) EXPECT_TRUE(notesOf(job).uploaded) << job->Name.toStdString();
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), {}, mPage), 0) << "every job counted on the portal's pages alone";
  auto rows = jobStore().history()->prepare("select count(*) from history");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.columnInt64(0), kJobs);
}

TEST_F(PortalJobUploadTest, AResetStartsAnEmptyManifestAndMarksTheHistoryChangedOnlyForAnotherWorkspace) {
  QVDPortal::ClearPortalJobManifest(portalClient());
  QVDPortal::ResetPortalJobManifest(portalClient(), " " + mDemo.workspaceID + " ");
  EXPECT_FALSE(QVDPortal::PortalHistoryChanged(portalClient())) << "no manifest was held";
  const QJsonObject fresh{{"workspace_id", mDemo.workspaceID}, {"records", QJsonArray()}, {"total", 0}, {"complete", false}};
  EXPECT_EQ(portalState().PortalJobManifest(), fresh);
  EXPECT_FALSE(portalState().PortalJobManifestComplete());

  QVDPortal::ResetPortalJobManifest(portalClient(), mDemo.workspaceID.toUpper() + "  ");
  EXPECT_FALSE(QVDPortal::PortalHistoryChanged(portalClient())) << "the same workspace in other letters";
  QVDPortal::ResetPortalJobManifest(portalClient(), "ws-other");
  EXPECT_TRUE(QVDPortal::TakePortalHistoryChanged(portalClient()));
  EXPECT_FALSE(QVDPortal::PortalHistoryChanged(portalClient())) << "taken";
  QVDPortal::ResetPortalJobManifest(portalClient(), mDemo.workspaceID);
  EXPECT_TRUE(QVDPortal::PortalHistoryChanged(portalClient()));
  QVDPortal::ClearPortalJobManifest(portalClient());
  EXPECT_FALSE(QVDPortal::PortalHistoryChanged(portalClient()));
  EXPECT_FALSE(portalState().PortalJobManifest());
}

TEST_F(PortalJobUploadTest, AnOfflineStartRestoresTheCachedManifestOnlyWhenItIsCompleteAndSound) {
  const auto record = [&](const QString& jobID, int patches = 2) {
    return QJsonObject{{"workspace_id", mDemo.workspaceID}, {"record_kind", "Job"}, {"source_platform", "ios"},
                       {"job_id", jobID}, {"capture_id", capture(0xE0 + jobID.size())},
                       {"created_by", mDemo.accountID},
                       {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", patches}}}};
  };
  const QJsonObject sound{{"workspace_id", mDemo.workspaceID},
                          {"records", QJsonArray{record("j-1"), record("j-22")}},
                          {"total", 2},
                          {"complete", true}};
  struct Case {
    const char* name;
    std::function<void(QJsonObject&)> spoil;  // nullptr: the sound manifest
    bool restored;
  };
  const QList<Case> cases = {
      {"sound", nullptr, true},
      {"no total", [](QJsonObject& m) { m.remove("total"); }, true},
      {"not complete", [](QJsonObject& m) { m["complete"] = false; }, false},
      {"total differs", [](QJsonObject& m) { m["total"] = 3; }, false},
      {"another workspace", [](QJsonObject& m) { m["workspace_id"] = "ws-other"; }, false},
      {"records not a list", [](QJsonObject& m) { m["records"] = QJsonObject(); }, false},
      {"a job id twice", [&](QJsonObject& m) { m["records"] = QJsonArray{record("J-1"), record("j-1")}; }, false},
      {"a record without patches", [&](QJsonObject& m) { m["records"] = QJsonArray{record("j-1", 0), record("j-22")}; },
       false},
      {"a record without creator",
       [&](QJsonObject& m) {
         QJsonObject other = record("j-1");
         other["created_by"] = " ";
         m["records"] = QJsonArray{other, record("j-22")};
       },
       false},
  };
  const auto cache = portalState().Cache();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject manifest = sound;
    if (c.spoil) c.spoil(manifest);
    ASSERT_TRUE(cache->SaveJobRecordManifest(PortalStandIn::kDemoEmail, mDemo.workspaceID, manifest));
    QVDPortal::RestorePortalJobManifest(portalClient());
    EXPECT_EQ(portalState().PortalJobManifestComplete(), c.restored);
    EXPECT_EQ(portalState().PortalJobManifest(), c.restored ? std::optional(manifest) : std::nullopt);
  }

  // A damaged file reads as none.
  ASSERT_TRUE(cache->SaveJobRecordManifest(PortalStandIn::kDemoEmail, mDemo.workspaceID, sound));
  QDirIterator files(cache->JobRecordsFolder(), {"manifest.cache"}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(files.hasNext());
  QFile damaged(files.next());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("not a manifest");
  damaged.close();
  QVDPortal::RestorePortalJobManifest(portalClient());
  EXPECT_FALSE(portalState().PortalJobManifest());
  EXPECT_FALSE(portalState().PortalJobManifestComplete());
}
