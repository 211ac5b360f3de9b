#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUuid>

#include "history_values/QVDPortalHistoryValues.h"
#include "job_history/JobHistory.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalHistorySearch.h"
#include "preferences/StorageSettings.h"
#include "support/HistoryValuesSessionFixture.h"
#include "support/PortalFixture.h"

namespace {

// The history search against the stand-in portal, signed in to the demo workspace with its four
// demo jobs, with a history database of its own, each search's end recorded in place of the
// history browser.
class PortalHistorySearchTest : public PortalTest {
protected:
  // The filter values' session of the fixture's portal state.
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues.of(portalState()); }
  HeldHistoryValues mHistoryValues;

  void SetUp() override {
    PortalTest::SetUp();
    jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore().history());
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    ASSERT_TRUE(portalState().HistorySearchReady());
    QVDPortal::setHistoryListener(portalClient(), {[this] { ++mChanges; }});
  }

  // A query of the history workspace.
  T7NApp::HistoryQuery query(const T7NApp::HistorySearchCriteria& criteria, qint64 offset = 0, qint64 limit = 50) {
    return {criteria, portalState().HistoryWorkspaceID(), offset, limit};
  }
  // Records the end of a search, and the page of one that succeeded.
  QVDPortal::HistorySearchEnd recordEnd() {
    return [this](bool success, const QString& message, const T7NApp::PortalPage& page) {
      mEnds << qMakePair(success, message);
      if (success) mPage = page;
    };
  }
  qint64 pageTotal() { return portalState().HistorySearchPaging(mPage).total; }
  static QDateTime utc(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(0, 0), QTimeZone::utc()); }
  // Starts the search and waits for its end: the success and the message told.
  QPair<bool, QString> search(const T7NApp::HistorySearchCriteria& criteria, qint64 offset = 0) {
    mEnds.clear();
    if (!QVDPortal::BeginHistorySearch(portalClient(), query(criteria, offset), recordEnd()))
      return {false, "not started"};
    EXPECT_TRUE(portalState().HistorySearchInProgress());
    if (!QTest::qWaitFor([this] { return !mEnds.isEmpty(); }, 10000)) return {false, "no end"};
    EXPECT_FALSE(portalState().HistorySearchInProgress());
    return mEnds.first();
  }
  QStringList paths() const {
    QStringList sent;
    for (const auto& request : mPortal->requests()) {
      if (request.path.contains("/qc-jobs")) sent << request.path.mid(request.path.indexOf("/qc-jobs"));
    }
    return sent;
  }
  QStringList jobNames() {
    QStringList names;
    for (const auto& job : portalState().RemoteHistoryJobs(mPage)) names << job->Name;
    return names;
  }

  // A local job of the demo account in the demo workspace, titled "Old name".
  void addLocalJob(const QString& id) {
    jobStore()
        .history()
        ->prepare(
            "insert into history (id, title, stamp, data, workspace_id, created_by_user_id) "
            "values (?, 'old name', '2026-11-20 10:00:00', ?, ?, ?)")
        .bindText(1, id)
        .bindText(2, R"({"name":"Old name"})")
        .bindText(3, mDemo.workspaceID)
        .bindText(4, mDemo.accountID)
        .step();
  }

  QList<QPair<bool, QString>> mEnds;
  T7NApp::PortalPage mPage;  // the last page a search returned
  int mChanges = 0;
};

TEST_F(PortalHistorySearchTest, APageIsFetchedItsRecordsCachedAndPublishedThenRepeatedFromTheCache) {
  mPortal->clearRequests();
  EXPECT_EQ(search({.name = " carton ", .dates = T7NApp::DateConstraint::After(utc(11, 1))}), qMakePair(true, QString()));
  const QStringList sent = paths();
  ASSERT_EQ(sent.size(), 3) << "the page and its two full records";
  EXPECT_EQ(sent[0], "/qc-jobs?limit=50&offset=0&job=carton&from=2026-11-01T00%3A00%3A00Z");
  EXPECT_EQ(pageTotal(), 2);
  EXPECT_EQ(jobNames(), (QStringList{"Folding carton 1422", "Folding carton 1421"}));

  mPortal->clearRequests();
  EXPECT_TRUE(search({.name = "carton", .dates = T7NApp::DateConstraint::After(utc(11, 1))}).first);
  EXPECT_EQ(paths().size(), 1) << "current cached records are not fetched again";

  // Damaged records read as missing: fetched again, and the page still shows both jobs.
  QDirIterator files(portalState().Cache()->JobRecordsFolder(), {"*.cache"}, QDir::Files, QDirIterator::Subdirectories);
  int damaged = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (damaged++ == 0) {
      file.resize(file.size() / 2);  // cut short
    } else {
      file.seek(file.size() / 2);
      file.write("garbage");
    }
  }
  ASSERT_EQ(damaged, 2);
  mPortal->clearRequests();
  EXPECT_TRUE(search({.name = "carton", .dates = T7NApp::DateConstraint::After(utc(11, 1))}).first);
  EXPECT_EQ(paths().size(), 3) << "the page and both records again";
  EXPECT_EQ(jobNames(), (QStringList{"Folding carton 1422", "Folding carton 1421"}));

  mPortal->clearRequests();
  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), query({.name = "carton"}, -7), recordEnd()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portalState().HistorySearchInProgress(); }, 10000));
  EXPECT_TRUE(paths().value(0).startsWith("/qc-jobs?limit=50&offset=0&job=carton")) << "offset raised to 0";
}

TEST_F(PortalHistorySearchTest, SearchesStartOnlyWhenReadyAndOneAtATime) {
  T7NApp::HistoryQuery elsewhere = query({});
  elsewhere.workspaceID = "another-workspace";
  EXPECT_FALSE(QVDPortal::BeginHistorySearch(portalClient(), elsewhere, recordEnd())) << "a query of another workspace";
  ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), query({}, -5, 9999), recordEnd()));
  EXPECT_FALSE(QVDPortal::BeginHistorySearch(portalClient(), query({}), recordEnd())) << "one search at a time";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !mEnds.isEmpty(); }, 10000));
  EXPECT_EQ(mEnds.size(), 1) << "the end of the search that ran, told once";
  EXPECT_EQ(portalState().HistorySearchPaging(mPage).offset, 0);
  EXPECT_EQ(portalState().HistorySearchPaging(mPage).limit, 500);

  portalState().setUsingOfflineCache(true);
  EXPECT_FALSE(QVDPortal::BeginHistorySearch(portalClient(), query({}), recordEnd()));
  EXPECT_FALSE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values are unavailable while offline.");
  portalState().setUsingOfflineCache(false);
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "");
}

TEST_F(PortalHistorySearchTest, AHostilePortalPublishesNothingAndLeavesTheCacheAlone) {
  ASSERT_TRUE(search({.name = "label"}).first);
  const auto cache = portalState().Cache();
  QJsonObject listed = mPortal->store().qcJobs(mDemo.workspaceID).first();
  listed.remove("job_snapshot");
  const QByteArray shortTotal =
      QJsonDocument(QJsonObject{{"records", QJsonArray{listed}}, {"offset", 0}, {"total", 0}}).toJson();
  using Kind = PortalStandIn::Fault::Kind;
  struct Case {
    const char* name;
    const char* route;
    PortalStandIn::Fault fault;
    QString message;  // empty: any
  };
  const QList<Case> cases = {
      {"stall", PortalStandIn::kQcJob, {Kind::Stall}, "The portal did not answer in time. Check the network connection; your work is kept on this computer and is sent when the portal answers again."},
      {"500", PortalStandIn::kQcJobs, {Kind::Status, 500, R"({"message":"Database unavailable"})"}, "Database unavailable"},
      {"HTML 502", PortalStandIn::kQcJobs, {Kind::Html502}, "The Vexo Orvel portal returned an invalid response."},
      {"another workspace's page", PortalStandIn::kQcJobs, {Kind::OtherWorkspace},
       "The Portal returned inconsistent History search results."},
      {"another workspace's record", PortalStandIn::kQcJob, {Kind::OtherWorkspace},
       "The Portal returned an invalid History record."},
      {"total below offset and records", PortalStandIn::kQcJobs, {Kind::Status, 200, shortTotal},
       "The Portal returned inconsistent History search results."},
      {"records not a list", PortalStandIn::kQcJobs, {Kind::EmptyObject},
       "The Portal returned invalid History search results."},
      {"hang-up mid-record", PortalStandIn::kQcJob, {Kind::Drop}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setRequestTimeout(c.fault.kind == Kind::Stall ? 300 : 2000);
    mPortal->clearFaults();
    mPortal->setFault(c.route, c.fault);
    const qint64 revision = cache->Revision();
    const auto [success, message] = search({.name = "carton"});
    EXPECT_FALSE(success);
    if (!c.message.isEmpty()) EXPECT_EQ(message, c.message);
    EXPECT_FALSE(message.trimmed().isEmpty());
    EXPECT_EQ(cache->Revision(), revision) << "the cache is untouched";
    EXPECT_EQ(jobNames(), QStringList{"Label run 88"}) << "the page held before stays";
  }
}

TEST_F(PortalHistorySearchTest, AnEmptyPageWhileMoreFollowIsPublishedForTheBrowserToSkip) {
  mPortal->setFault(PortalStandIn::kQcJobs, {PortalStandIn::Fault::Kind::EmptyPage, 200, {}, 1});
  EXPECT_TRUE(search({}).first);
  EXPECT_EQ(pageTotal(), 51);
  EXPECT_TRUE(portalState().RemoteHistoryJobs(mPage).isEmpty());
}

TEST_F(PortalHistorySearchTest, TheUsersOwnLocalCopyIsRenamedAndLeavesTheLocalPages) {
  const QString id = "0123456789ab4def8123456789abcdef";
  addLocalJob(id);
  mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                    {.captureID = QVDPortal::JobCaptureID(id), .name = "New name", .measuredAt = QDateTime::currentDateTimeUtc(),
                     .patches = {"Cyan"}});
  ASSERT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), {}, mPage), 1);
  ASSERT_TRUE(search({.name = "new"}).first);
  EXPECT_EQ(T7NApp::JobHistory::LocalOnlyCount(portalState(), {}, mPage), 0) << "the portal holds it";
  Sqlite::Statement title = jobStore().history()->prepare("select title from history where id = ?");
  title.bindText(1, id);
  ASSERT_TRUE(title.step());
  EXPECT_EQ(title.columnText(0), "new name");
}

// The browser reads the count of the local pages where the search ends, on the user-interface
// thread: the search's worker has counted it by then, after marking the page's jobs held.
TEST_F(PortalHistorySearchTest, TheLocalPagesAreCountedBeforeTheSearchEnds) {
  const QString held = "0123456789ab4def8123456789abcdef", onlyHere = "fedcba9876544def8123456789abcdef";
  addLocalJob(held);
  addLocalJob(onlyHere);
  mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                    {.captureID = QVDPortal::JobCaptureID(held), .name = "Old name", .measuredAt = QDateTime::currentDateTimeUtc(),
                     .patches = {"Cyan"}});
  for (const T7NApp::HistorySearchCriteria& criteria :
       {T7NApp::HistorySearchCriteria{.name = "old"}, T7NApp::HistorySearchCriteria{.name = "OLD NAME"}}) {
    SCOPED_TRACE(criteria.name.toStdString());
    bool known = false;
    qint64 count = -1;
    bool ended = false;
    ASSERT_TRUE(QVDPortal::BeginHistorySearch(
        portalClient(), query(criteria),
        [&](bool success, const QString&, const T7NApp::PortalPage& page) {
          ended = success;
          known = T7NApp::JobHistory::LocalOnlyCountKnown(portalState(), criteria);
          count = T7NApp::JobHistory::LocalOnlyCount(portalState(), query(criteria), page);
        }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_TRUE(known) << "counted on the user-interface thread";
    EXPECT_EQ(count, 1) << "the job the portal holds is left out";
  }
}

TEST_F(PortalHistorySearchTest, CriteriaAreSentTrimmedAndEncodedInTheirOrderAndThePageKeptInBounds) {
  struct Case {
    const char* name;
    T7NApp::HistorySearchCriteria criteria;
    qint64 offset;
    qint64 limit;
    QString query;
  };
  const QList<Case> cases = {
      {"no criteria", {}, 0, 50, "limit=50&offset=0"},
      {"blank criteria", {.name = "  ", .colorNames = {""}}, 0, 50, "limit=50&offset=0"},
      {"every criterion, in the portal's order",
       {.name = "carton", .comment = "ok", .colorNames = {"Cyan", "Black"}, .metadata = {{"press", " Press 1 "}, {"shift", "night"}},
        .dates = T7NApp::DateConstraint::Range(utc(11, 1), utc(12, 1)), .creator = "u"},
       0, 50,
       "limit=50&offset=0&job=carton&comments=ok&color=Cyan&metadata=Press%201&user_id=u&from=2026-11-01T00%3A00%3A00Z"
       "&to=2026-12-01T00%3A00%3A00Z"},
      {"before a moment", {.dates = T7NApp::DateConstraint::Before(utc(12, 1))}, 0, 50,
       "limit=50&offset=0&to=2026-12-01T00%3A00%3A00Z"},
      {"a text with reserved characters", {.name = " a&b=c/d?e "}, 0, 50, "limit=50&offset=0&job=a%26b%3Dc%2Fd%3Fe"},
      {"a page size of 0 and a negative offset", {}, -3, 0, "limit=1&offset=0"},
      {"a page size above 500", {}, 1000, 501, "limit=500&offset=1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mEnds.clear();
    mPortal->clearRequests();
    ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(), query(c.criteria, c.offset, c.limit), recordEnd()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mEnds.isEmpty(); }, 10000));
    EXPECT_EQ(paths().value(0), "/qc-jobs?" + c.query);
  }
}

TEST_F(PortalHistorySearchTest, ARefusedLocalTitleIsSkippedAndThePageStillShows) {
  const QString id = "0123456789ab4def8123456789abcdef";
  addLocalJob(id);
  const QString tooLong = "Renamed " + QString(160, 'x');
  mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                    {.captureID = QVDPortal::JobCaptureID(id), .name = tooLong, .measuredAt = QDateTime::currentDateTimeUtc(),
                     .patches = {"Cyan"}});
  EXPECT_EQ(search({.name = "renamed"}), qMakePair(true, QString()));
  EXPECT_EQ(jobNames(), QStringList{tooLong}) << "the portal's job is listed";
  Sqlite::Statement title = jobStore().history()->prepare("select title from history where id = ?");
  title.bindText(1, id);
  ASSERT_TRUE(title.step());
  EXPECT_EQ(title.columnText(0), "old name") << "the local job is left as it was";
}

TEST_F(PortalHistorySearchTest, ARecordChangedAfterItsPageIsShownAsItNowStands) {
  mPortal->setFault(PortalStandIn::kQcJobs, {PortalStandIn::Fault::Kind::BumpRevision, 200, {}, 1});
  ASSERT_TRUE(search({.name = "label"}).first);
  EXPECT_EQ(jobNames(), QStringList{"Label run 88"});
  mPortal->clearRequests();
  ASSERT_TRUE(search({.name = "label"}).first);
  EXPECT_EQ(paths().size(), 1) << "the record cached is the one the portal now lists";
}

// A job larger than a job may be is left out of its page before it costs anything: refused from
// the patches the page lists, or as its record arrives when that is longer than so many patches
// need. It is neither read nor cached; the search succeeds, names it, and the page shows the rest.
TEST_F(PortalHistorySearchTest, AJobTooLargeToShowIsNeitherFetchedNorCachedAndIsNamed) {
  struct Case {
    const char* name;
    int patches;
    qsizetype commentLength;
    bool shown;
    QStringList sent;  // after the page: the record's route, whether it was fetched whole or not
    QString told;
  };
  // The largest job's record takes the stand-in seconds to write on a busy machine; this test is
  // about the bound, not about a portal slow to answer.
  setRequestTimeout(30000);
  const QString job = "/qc-jobs/";
  const Case cases[] = {
      {"the most patches a job has", 10000, 0, true, {job}, {}},
      {"a patch more", 10001, 0, false, {},
       "The QC job \u201CLarge a patch more\u201D is not shown: it holds 10001 patches, more than the 10000 a QC job "
       "may have."},
      {"a record far longer than its patches need", 3, 400 * 1024, false, {job},
       "The QC job \u201CLarge a record far longer than its patches need\u201D is not shown: the portal's record of "
       "it is larger than a QC job of 3 patches may be."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("Large %1").arg(c.name);
    const QString capture = QVDPortal::JobCaptureID(QUuid::createUuid().toString(QUuid::Id128));
    QStringList patches;
    for (int i = 0; i < c.patches; ++i) patches << QStringLiteral("Spot %1").arg(i);
    mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                      {.captureID = capture, .name = name, .comments = QString(c.commentLength, 'n'),
                       .measuredAt = QDateTime::currentDateTimeUtc(), .patches = patches});
    mPortal->clearRequests();
    const qint64 revision = portalState().Cache()->Revision();
    EXPECT_EQ(search({.name = name}), qMakePair(true, c.told));
    QStringList records = paths().mid(1);
    for (QString& route : records) route = route.left(job.size());
    EXPECT_EQ(records, c.sent);
    EXPECT_EQ(jobNames(), c.shown ? QStringList{name} : QStringList());
    EXPECT_EQ(portalState().Cache()->Revision() > revision, c.shown) << "only a job shown is cached";
  }
}

// A page is bounded as a whole: its records are fetched up to the bytes a search may fetch in all,
// the job that would pass them is refused as its record arrives and those after it are not asked
// for; the search succeeds and names each job left out, a nameless one by its identifier.
TEST_F(PortalHistorySearchTest, APageStopsFetchingAtTheSettingAndNamesTheJobsLeftOut) {
  QStringList patches;
  for (int i = 0; i < 200; ++i) patches << QStringLiteral("Spot %1").arg(i);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<QJsonObject> added;
  for (const char* name : {"Budget A", "Budget B", "", "Budget D"})
    added << mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                               {.captureID = QVDPortal::JobCaptureID(QUuid::createUuid().toString(QUuid::Id128)),
                                .name = name, .comments = "budget page", .measuredAt = now.addSecs(-60 * added.size()),
                                .patches = patches});
  const qint64 recordBytes = QJsonDocument(added[0]).toJson(QJsonDocument::Compact).size();
  QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
  settings.historySearchFetchBytes = 2 * recordBytes + recordBytes / 2;  // two records and half a third
  QVDPortal::setSettings(settings);
  const QString past = QStringLiteral(" is not shown: with it, the records of this page would take more than the 1 MB "
                                      "a History search may fetch. Search for fewer jobs at a time, or raise the "
                                      "setting \u201Cportalhistoryfetchlimit\u201D to see it.");
  mPortal->clearRequests();
  const auto [succeeded, told] = search({.comment = "budget"});
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(told, "The QC job without a name (identifier \u201C" + added[2].value("job_id").toString() + "\u201D)" + past +
                      "\nThe QC job \u201CBudget D\u201D" + past);
  QStringList records = paths().mid(1);
  for (QString& route : records) route = route.section('/', 2, 2);
  EXPECT_EQ(records, (QStringList{added[0].value("job_id").toString(), added[1].value("job_id").toString(),
                                  added[2].value("job_id").toString()}))
      << "the third refused as it arrives, the fourth never asked for";
  EXPECT_EQ(jobNames(), (QStringList{"Budget A", "Budget B"}));
}

}  // namespace

// A job of the user's that this computer holds is checked against the page by the revision the
// history noted, not by its full record: once marked, neither a cached copy nor a fetch is
// needed, nor is it decoded, since the browser shows the local copy. A change on the portal still
// comes in, and a history of an older version, which has the cached copy and no mark, is marked
// from the copy without a fetch.
TEST_F(PortalHistorySearchTest, AnOwnJobHeldHereIsCheckedByItsMarkAndItsChangeStillComesIn) {
  const QString id = "0123456789ab4def8123456789abcdef";
  addLocalJob(id);
  const QJsonObject added = mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                                              {.captureID = QVDPortal::JobCaptureID(id), .name = "New name",
                                               .measuredAt = QDateTime::currentDateTimeUtc(), .patches = {"Cyan"}});
  const auto mark = [&] {
    Sqlite::Statement query = jobStore().history()->prepare("select portal_updated_at from job_keys where job_id = ?");
    query.bindText(1, id);
    return query.step() ? query.columnText(0) : QString();
  };
  const auto localNames = [&] {
    QStringList names;
    for (const auto& record : T7NApp::JobHistory::Search(portalState(), query({.name = "new"}), mPage)) names << record->JobName;
    return names;
  };
  mPortal->clearRequests();
  ASSERT_TRUE(search({.name = "new"}).first);
  ASSERT_EQ(paths().size(), 2) << "the page and the record of the job it first meets";
  ASSERT_FALSE(mark().isEmpty());

  // Without any cached copy the marked job costs the page alone, and shows as the local copy.
  QDirIterator files(portalState().Cache()->JobRecordsFolder(), {"*.cache"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) ASSERT_TRUE(QFile::remove(files.next()));
  mPortal->clearRequests();
  ASSERT_TRUE(search({.name = "new"}).first);
  EXPECT_EQ(paths().size(), 1) << "nothing fetched for the marked job";
  EXPECT_TRUE(jobNames().isEmpty()) << "the portal's copy is not decoded";
  EXPECT_EQ(localNames(), QStringList{"new name"}) << "the local copy, by its stored title";

  // Changed on the portal: fetched, brought in and marked anew.
  QJsonObject changed;
  for (const QJsonObject& job : mPortal->store().qcJobs(mDemo.workspaceID))
    if (job.value("job_id") == added.value("job_id")) changed = job;
  ASSERT_FALSE(changed.isEmpty());
  changed.insert("job_name", "Newer name");
  changed.insert("updated_at", "2027-01-02T03:04:05.000Z");
  mPortal->store().addQcJob(changed);
  mPortal->clearRequests();
  ASSERT_TRUE(search({.name = "new"}).first);
  EXPECT_EQ(paths().size(), 2) << "the changed record is fetched";
  EXPECT_EQ(mark(), "2027-01-02T03:04:05.000Z");
  EXPECT_EQ(localNames(), QStringList{"newer name"});
  EXPECT_TRUE(jobNames().isEmpty()) << "marked: the local copy shows and the portal's is not decoded";
  EXPECT_TRUE(portalState().Cache()->LoadJobRecord(portalState().RememberedEmail(), mDemo.workspaceID, id).isUndefined())
      << "and no copy of it is kept";

  // As an older version left it: the cached copy without the mark.
  ASSERT_TRUE(portalState().Cache()->SaveJobRecord(portalState().RememberedEmail(), mDemo.workspaceID, id, changed));
  jobStore().history()->prepare("update job_keys set portal_updated_at = null").step();
  mPortal->clearRequests();
  ASSERT_TRUE(search({.name = "new"}).first);
  EXPECT_EQ(paths().size(), 1) << "the cached copy serves";
  EXPECT_EQ(mark(), "2027-01-02T03:04:05.000Z");
}
