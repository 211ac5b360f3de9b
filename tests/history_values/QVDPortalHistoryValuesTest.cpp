#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <functional>

#include "colour/T7NCMToleranceSet.h"
#include "history_values/HistorySuggestions.h"
#include "history_values/QVDPortalHistoryValueRecords.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "job_history/JobHistoryFixture.h"
#include "job_store/JobStore.h"
#include "platform/FreedMemory.h"
#include "portal/QVDPortalHistorySearch.h"
#include "preferences/StorageSettings.h"
#include "support/HistoryValuesSessionFixture.h"
#include "support/PortalFixture.h"

namespace {

const QString kChanged = "History changed while its values were loading. Reload to retry.";

// The cloud history values of the demo workspace (four jobs of the demo account), collected
// against the stand-in with a history database of its own; the listener stands in for the
// history browser and keeps every status it was shown.
class PortalHistoryValuesTest : public PortalTest {
protected:
  // The filter values' session of the fixture's portal state.
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues.of(portalState()); }
  HeldHistoryValues mHistoryValues;

  void SetUp() override {
    PortalTest::SetUp();
    jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    ASSERT_TRUE(portalState().HistorySearchReady());
    QVDPortal::setHistoryListener(portalClient(), {{}, [this](bool) { mStatuses << QVDPortal::HistorySuggestionStatus(historyValues()); }});
  }

  // Starts a collection and waits for its end; false when none started or it did not end.
  bool collect(bool force = true, QVDPortal::ReloadReach reach = QVDPortal::ReloadReach::EveryPage) {
    mStatuses.clear();
    if (!QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), force, reach)) return false;
    return QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 60000);
  }
  QStringList requested(const QString& part) const {
    QStringList paths;
    for (const auto& request : mPortal->requests()) {
      const qsizetype at = request.path.indexOf("/qc-jobs");
      if (at >= 0 && request.path.mid(at).startsWith(part)) paths << request.path.mid(at);
    }
    return paths;
  }
  QStringList pageRequests() const { return requested("/qc-jobs?"); }
  QStringList recordRequests() const { return requested("/qc-jobs/"); }
  QJsonArray values() {
    const auto data = portalState().CloudHistorySuggestionData();
    return data ? data->value("records").toArray() : QJsonArray();
  }
  // More jobs of the demo account, their full records cached as the search would cache them.
  // The first is the newest.
  void addCachedJobs(int count) {
    const auto cache = portalState().Cache();
    for (int i = 0; i < count; ++i) {
      const QJsonObject record = mPortal->addQcJob(
          mDemo.workspaceID, mDemo.accountID,
          {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = QStringLiteral("Job %1").arg(i),
           .measuredAt = QDateTime::currentDateTimeUtc().addSecs(-i), .patches = {"Cyan"}});
      const QString key = QVDPortal::JobCaptureID(record.value("capture_id").toString()).remove('-');
      ASSERT_TRUE(cache->SaveJobRecord(portalState().RememberedEmail(), mDemo.workspaceID, key, record));
    }
  }

  QStringList mStatuses;
};

// The jobs a collection has taken are found again by job id whatever its letter case, by capture
// id as written, each with the texts it was taken with, however many are taken.
TEST(TakenJobsTest, FindTheJobsTakenByEitherIdWithTheirTexts) {
  using QVDPortal::ValueRecords::Listed;
  QVDPortal::ValueRecords::TakenJobs taken;
  const auto listed = [](int n) {
    return Listed{.jobID = QString("Job-%1").arg(n),
                  .capture = QString("Capture-%1").arg(n),
                  .creator = QString("user-%1").arg(n % 3),
                  .updatedAt = QString("2026-01-01T10:%1:00Z").arg(n % 60, 2, 10, QChar('0'))};
  };
  taken.insert(listed(0));
  taken.reserveFor(5000);
  for (int n = 1; n < 5000; ++n) taken.insert(listed(n));
  for (const int n : {0, 1, 1023, 1024, 4999}) {
    SCOPED_TRACE(n);
    const qsizetype job = taken.find(QString("JOB-%1").arg(n));
    ASSERT_EQ(job, n) << "by job id, letter case aside";
    EXPECT_EQ(taken.capture(job), listed(n).capture);
    EXPECT_EQ(taken.updatedAt(job), listed(n).updatedAt);
    EXPECT_EQ(taken.creator(job), listed(n).creator);
    EXPECT_TRUE(taken.holdsCapture(listed(n).capture));
  }
  EXPECT_EQ(taken.find("job-5000"), -1);
  EXPECT_FALSE(taken.holdsCapture(u"capture-7")) << "a capture id as written";
  EXPECT_EQ(QVDPortal::ValueRecords::TakenJobs().find("job-0"), -1) << "none taken";
}

TEST_F(PortalHistoryValuesTest, EveryJobsColoursAndFieldsAreCollectedThenReusedWhileUnchanged) {
  mPortal->clearRequests();
  ASSERT_TRUE(collect(false));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
  EXPECT_EQ(pageRequests(), QStringList{"/qc-jobs?limit=500&offset=0"});
  EXPECT_EQ(recordRequests().size(), 4) << "nothing cached yet: each record is fetched";
  const auto data = portalState().CloudHistorySuggestionData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->value("scope").toString(), portalState().HistorySuggestionAccessKey());
  EXPECT_EQ(data->value("total").toInteger(), 4);
  EXPECT_EQ(data->value("creator_options").toArray().size(), 1);
  const QJsonArray records = values();
  ASSERT_EQ(records.size(), 4);
  const QJsonObject newest = records.first().toObject();
  EXPECT_EQ(newest.value("created_by").toString(), mDemo.accountID.toLower());
  EXPECT_EQ(newest.value("colors").toArray(),
            (QJsonArray{"Cyan", "Magenta", "Yellow", "Black", "PANTONE 188 C"}));
  EXPECT_EQ(newest.value("fields").toArray(),
            (QJsonArray{QJsonObject{{"key", "Press"}, {"value", "Press 2"}}, QJsonObject{{"key", "Operator"}, {"value", "Demo"}}}));

  mPortal->clearRequests();
  EXPECT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), false)) << "current values";
  EXPECT_FALSE(QVDPortal::HistorySuggestionsInProgress(historyValues()));
  EXPECT_TRUE(mPortal->requests().isEmpty());

  ASSERT_TRUE(collect(true));
  EXPECT_EQ(recordRequests(), QStringList()) << "a forced reload takes unchanged values over";
  EXPECT_EQ(values(), records);

  const QString edited = records.at(1).toObject().value("job_id").toString();
  mPortal->store().bumpQcJob(mDemo.workspaceID, edited);
  mPortal->clearRequests();
  ASSERT_TRUE(collect(true));
  EXPECT_EQ(recordRequests(), QStringList{"/qc-jobs/" + edited}) << "only the changed job";
  EXPECT_EQ(values().size(), 4);
}

// A page's records are fetched within the bytes a history search may fetch of one page, as the
// search fetches them: the job that would pass them is refused as its record arrives and those
// after it that need fetching are not asked for. The values stand without them, and the status
// names each job left out, a nameless one by its identifier.
TEST_F(PortalHistoryValuesTest, APageStopsFetchingAtTheSettingAndTheStatusNamesTheJobsLeftOut) {
  QStringList patches;
  for (int i = 0; i < 2000; ++i) patches << QStringLiteral("Spot %1").arg(i);
  // Older than the demo jobs, so that those are read first.
  const QDateTime measured = QDateTime::currentDateTimeUtc().addYears(-2);
  QList<QJsonObject> added;
  for (const char* name : {"Budget A", "Budget B", "", "Budget D"})
    added << mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                               {.captureID = QVDPortal::JobCaptureID(QUuid::createUuid().toString(QUuid::Id128)),
                                .name = name, .measuredAt = measured.addSecs(-60 * added.size()), .patches = patches});
  const qint64 recordBytes = QJsonDocument(added[0]).toJson(QJsonDocument::Compact).size();
  QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
  settings.historySearchFetchBytes = 2 * recordBytes + recordBytes / 2;  // the demo jobs, two records and some
  QVDPortal::setSettings(settings);
  constexpr qint64 kMiB = 1024 * 1024;
  const QString past = QStringLiteral(": with it, the records of one page of 500 jobs would take more than the %1 MB "
                                      "the values may fetch. Raise the setting \u201Cportalhistoryfetchlimit\u201D to "
                                      "include it.")
                           .arg((settings.historySearchFetchBytes + kMiB - 1) / kMiB);
  mPortal->clearRequests();
  ASSERT_TRUE(collect());
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()).toStdString(),
            ("Cloud history values loaded for all dates but 2 jobs. The QC job without a name (identifier \u201C" +
             added[2].value("job_id").toString() + "\u201D)" + past + " The QC job \u201CBudget D\u201D" + past)
                .toStdString());
  QStringList fetched = recordRequests();
  for (QString& path : fetched) path = path.section('/', 2, 2);
  EXPECT_EQ(fetched.mid(4), (QStringList{added[0].value("job_id").toString(), added[1].value("job_id").toString(),
                                         added[2].value("job_id").toString()}))
      << "the third refused as it arrives, the fourth never asked for";
  EXPECT_EQ(values().size(), 6);
  const auto data = portalState().CloudHistorySuggestionData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->value("total").toInteger(), 8);
}

// Progress is told as it goes, no more often than it can be read (which the benchmark counts), and
// always at the last job.
TEST_F(PortalHistoryValuesTest, ProgressIsToldInOrderAndAtTheLast) {
  addCachedJobs(21);
  ASSERT_TRUE(collect());
  ASSERT_GE(mStatuses.size(), 3);
  EXPECT_EQ(mStatuses.first(), "Loading cloud history values...");
  EXPECT_EQ(mStatuses.mid(mStatuses.size() - 2),
            (QStringList{"Loading cloud history values: 25 of 25 jobs...", "Cloud history values loaded for all dates."}));
  qint64 told = 0;
  for (const QString& status : mStatuses.mid(1, mStatuses.size() - 2)) {
    const QRegularExpressionMatch progress =
        QRegularExpression(R"(^Loading cloud history values: (\d+) of 25 jobs\.\.\.$)").match(status);
    ASSERT_TRUE(progress.hasMatch()) << status.toStdString();
    EXPECT_GT(progress.captured(1).toLongLong(), told) << status.toStdString();
    told = progress.captured(1).toLongLong();
  }
}

// Opening the search page again reads the first page, and every page only when it shows a change
// among the newest jobs, in the creators or in the total (but for the jobs this program uploaded
// since); the values held stay on show meanwhile, and taken whole they are neither counted nor
// handed to the lists again.
TEST_F(PortalHistoryValuesTest, ReopeningReadsThePagesOnlyWhenTheNewestJobsChanged) {
  addCachedJobs(600);
  ASSERT_TRUE(collect());
  const QStringList firstPage{"/qc-jobs?limit=500&offset=0"};
  const QStringList everyPage{"/qc-jobs?limit=500&offset=0", "/qc-jobs?limit=500&offset=500"};
  const auto jobAt = [this](int place) { return values().at(place).toObject().value("job_id").toString(); };
  const auto addOlderJob = [&] {
    mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                      {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = "Older",
                       .measuredAt = QDateTime::currentDateTimeUtc().addYears(-5), .patches = {"Cyan"}});
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    QStringList pages;
  };
  const QList<Case> cases = {
      {"nothing changed", [] {}, firstPage},
      {"an older job uploaded from here",
       [&] {
         addOlderJob();
         portalState().NoteJobUploaded(QStringLiteral("local-job"));
       },
       firstPage},
      {"an older job from elsewhere", addOlderJob, everyPage},
      {"the newest job uploaded from here",
       [&] {
         const QString local = QUuid::createUuid().toString(QUuid::Id128);
         mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                           {.captureID = QVDPortal::JobCaptureID(local), .name = "Uploaded",
                            .measuredAt = QDateTime::currentDateTimeUtc().addSecs(30), .patches = {"Cyan"}});
         portalState().NoteJobUploaded(local);
       },
       firstPage},
      {"the newest job edited", [&] { mPortal->store().bumpQcJob(mDemo.workspaceID, jobAt(0)); }, everyPage},
      {"a newer job",
       [&] {
         mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                           {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = "Newer",
                            .measuredAt = QDateTime::currentDateTimeUtc().addSecs(60), .patches = {"Cyan"}});
       },
       everyPage},
      // Found at the next reload that reads every page, as the reload button asks.
      {"a job further back edited", [&] { mPortal->store().bumpQcJob(mDemo.workspaceID, jobAt(550)); }, firstPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 heldNumber = portalState().HistorySuggestionDataNumber();
    c.change();
    mPortal->clearRequests();
    bool heldOnShow = true;
    mPortal->setRequestObserver([&](const PortalStandIn::Request&) { heldOnShow = heldOnShow && !values().isEmpty(); });
    ASSERT_TRUE(collect(true, QVDPortal::ReloadReach::FirstPageWhileUnchanged));
    mPortal->setRequestObserver({});
    EXPECT_EQ(pageRequests(), c.pages);
    EXPECT_TRUE(heldOnShow);
    EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
    EXPECT_EQ(portalState().HistorySuggestionDataNumber() == heldNumber, c.pages == firstPage);
  }
  mPortal->clearRequests();
  ASSERT_TRUE(collect(true, QVDPortal::ReloadReach::EveryPage));
  EXPECT_EQ(pageRequests(), everyPage);
  EXPECT_EQ(recordRequests(), QStringList{"/qc-jobs/" + jobAt(550)});
}

// A new start of the program takes the values an earlier run kept for the same access key, as
// the values held are taken on opening the search page again: the first page read, every page only
// when it shows a change, the kept values then taken over job by job. Taken whole, they are new
// to the lists and handed to them. The history browser's opening reads them ahead; what it read
// is passed over once the file has changed since.
TEST_F(PortalHistoryValuesTest, AStartTakesTheValuesAnEarlierRunKeptWhileTheFirstPageShowsThemCurrent) {
  addCachedJobs(600);
  const QStringList firstPage{"/qc-jobs?limit=500&offset=0"};
  const QStringList everyPage{"/qc-jobs?limit=500&offset=0", "/qc-jobs?limit=500&offset=500"};
  struct Case {
    const char* name;
    std::function<void(const QJsonObject& held)> change;
    QStringList pages;
    int fetched;  // records
    int added;    // jobs
  };
  const QList<Case> cases = {
      {"nothing changed", [](const QJsonObject&) {}, firstPage, 0, 0},
      {"kept again under another access key",
       [this](const QJsonObject& held) {
         QJsonObject other = held;
         other.insert("scope", "another:access:key");
         ASSERT_TRUE(portalState().Cache()->SaveHistoryValues(portalState().RememberedEmail(),
                                                              other.value("workspace_id").toString(),
                                                              QVDPortal::HistoryValues(other)));
       },
       everyPage, 4, 0},  // the demo's jobs, which no one cached
      {"a newer job",
       [&](const QJsonObject&) {
         mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                           {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = "Newer",
                            .measuredAt = QDateTime::currentDateTimeUtc().addSecs(60), .patches = {"Cyan"}});
       },
       everyPage, 1, 1},
  };
  for (const Case& c : cases) {
    for (const bool readAhead : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ""));
      ASSERT_TRUE(collect());
      const QJsonArray collected = values();
      const QList<T7NApp::SuggestionPair> colors = T7NApp::getColorUsage(historyValues(), {});
      const QJsonObject held = *portalState().CloudHistorySuggestionData();
      QVDPortal::ClearHistorySuggestions(portalState());  // what a new start holds
      if (readAhead) QVDPortal::ReadKeptHistoryValuesAhead(historyValues()).waitForFinished();
      c.change(held);
      mPortal->clearRequests();
      ASSERT_TRUE(collect(true, QVDPortal::ReloadReach::FirstPageWhileUnchanged));
      EXPECT_EQ(pageRequests(), c.pages);
      EXPECT_EQ(recordRequests().size(), c.fetched);
      EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
      if (c.added == 0) {
        EXPECT_EQ(values(), collected);
        EXPECT_EQ(T7NApp::getColorUsage(historyValues(), {}), colors) << "counted as before, ahead or not";
      } else {
        EXPECT_EQ(values().size(), collected.size() + c.added);
      }
    }
  }
}

TEST_F(PortalHistoryValuesTest, ThousandsOfJobsArePagedByFiveHundred) {
  addCachedJobs(1230);
  mPortal->clearRequests();
  ASSERT_TRUE(collect());
  EXPECT_EQ(pageRequests(), (QStringList{"/qc-jobs?limit=500&offset=0", "/qc-jobs?limit=500&offset=500",
                                         "/qc-jobs?limit=500&offset=1000"}));
  EXPECT_EQ(recordRequests().size(), 4) << "cached records are read from the cache";
  EXPECT_EQ(values().size(), 1234);
  EXPECT_EQ(mStatuses.filter("of 1234 jobs").last(), "Loading cloud history values: 1234 of 1234 jobs...");
}

TEST_F(PortalHistoryValuesTest, ALyingPortalEndsInItsMessageAndLeavesNoValues) {
  using Kind = PortalStandIn::Fault::Kind;
  QJsonObject foreign = mPortal->store().qcJobs(mDemo.workspaceID).first();
  foreign.insert("workspace_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
  const QByteArray foreignPage = QJsonDocument(QJsonObject{{"records", QJsonArray{foreign}}, {"total", 1}}).toJson();
  // A first page of the true jobs whose total no history reaches: the room made for the values
  // ahead must not take the portal at its word.
  QJsonArray trueJobs;
  for (const QJsonObject& job : mPortal->store().qcJobPage(mDemo.workspaceID, {}, 0, 500).records()) trueJobs.append(job);
  const QByteArray boundlessPage = QJsonDocument(QJsonObject{{"records", trueJobs}, {"total", 4e15}}).toJson();
  struct Case {
    const char* name;
    const char* route;
    PortalStandIn::Fault fault;
    QString message;
  };
  const QList<Case> cases = {
      // First, while the jobs are as the page above lists them.
      {"a total past any history", PortalStandIn::kQcJobs, {Kind::Status, 200, boundlessPage, 1}, kChanged},
      {"empty page before the total", PortalStandIn::kQcJobs, {Kind::EmptyPage, 200, {}, 1}, kChanged},
      {"total changes between pages", PortalStandIn::kQcJobs, {Kind::TotalShift, 200, {}, 1}, kChanged},
      {"501 records", PortalStandIn::kQcJobs, {Kind::Overfull, 200, {}, 1}, kChanged},
      {"record changed after its page", PortalStandIn::kQcJobs, {Kind::BumpRevision, 200, {}, 1}, kChanged},
      {"500", PortalStandIn::kQcJobs, {Kind::Status, 500, R"({"message":"Database unavailable"})", 1}, "Database unavailable"},
      {"500 on a record", PortalStandIn::kQcJob, {Kind::Status, 500, R"({"message":"Database unavailable"})", 1},
       "Database unavailable"},
      {"another workspace's record", PortalStandIn::kQcJob, {Kind::OtherWorkspace, 200, {}, 1},
       "The Portal returned an invalid history record."},
      {"a page of another workspace's jobs", PortalStandIn::kQcJobs, {Kind::Status, 200, foreignPage, 1},
       "The Portal returned invalid history values."},
      {"records not a list", PortalStandIn::kQcJobs, {Kind::EmptyObject, 200, {}, 1},
       "The Portal returned invalid history values."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mPortal->clearFaults();
    mPortal->setFault(c.route, c.fault);
    ASSERT_TRUE(collect());
    EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), c.message);
    EXPECT_FALSE(portalState().CloudHistorySuggestionData());
  }
  mPortal->clearFaults();
  ASSERT_TRUE(collect());
  EXPECT_EQ(values().size(), 4) << "the portal's own jobs, each once";
}

TEST_F(PortalHistoryValuesTest, ValuesOfAnotherWorkspaceOrAStaleCollectionAreNeverHandedOut) {
  ASSERT_TRUE(collect());
  const QString workspace = mDemo.workspaceID;
  portalState().setSelectedWorkspaceID(QUuid::createUuid().toString(QUuid::WithoutBraces));
  EXPECT_FALSE(portalState().CloudHistorySuggestionData()) << "another access key";
  portalState().setSelectedWorkspaceID(workspace);
  EXPECT_TRUE(portalState().CloudHistorySuggestionData());

  // The workspace changes while the page is on its way: whatever the collection found is dropped.
  bool switched = false;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (!switched && request.path.contains("/qc-jobs?")) {
      switched = true;
      portalState().setSelectedWorkspaceID(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
  });
  ASSERT_TRUE(collect());
  mPortal->setRequestObserver({});
  EXPECT_TRUE(switched);
  portalState().setSelectedWorkspaceID(workspace);
  EXPECT_FALSE(portalState().CloudHistorySuggestionData());
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "");

  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
  QVDPortal::ClearWorkspaceVisibleState(portalClient());
  EXPECT_FALSE(QVDPortal::HistorySuggestionsInProgress(historyValues())) << "a workspace change forgets the collection";
  QTest::qWait(300);
  EXPECT_FALSE(portalState().CloudHistorySuggestionData());
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "");
}

// Each session keeps its own collection and status: a second session beside the state neither
// sees the first one's collection running nor its status, and its own runs and ends apart.
TEST_F(PortalHistoryValuesTest, TwoSessionsShareNeitherTheCollectionNorItsStatus) {
  QVDPortal::HistoryValuesSession other(portalState());
  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
  EXPECT_TRUE(QVDPortal::HistorySuggestionsInProgress(historyValues()));
  EXPECT_FALSE(QVDPortal::HistorySuggestionsInProgress(other));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Loading cloud history values...");
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(other), "");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 60000));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(other), "");

  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), other, true));
  EXPECT_TRUE(QVDPortal::HistorySuggestionsInProgress(other));
  EXPECT_FALSE(QVDPortal::HistorySuggestionsInProgress(historyValues())) << "the second's collection is its own";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QVDPortal::HistorySuggestionsInProgress(other); }, 60000));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(other), "Cloud history values loaded for all dates.");
}

// Stopped while its page is on its way, a collection ends without its end reaching the
// user-interface thread, which hands back what a finished one let go of: it hands back what it
// read itself, or the collection started next would peak on top of it.
TEST_F(PortalHistoryValuesTest, ACollectionStoppedOnItsWayHandsBackWhatItRead) {
  const qint64 before = FreedMemory::returnedNow();
  bool cleared = false;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (!cleared && request.path.contains("/qc-jobs?")) {
      cleared = true;
      QVDPortal::ClearHistorySuggestions(portalState());
    }
  });
  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FreedMemory::returnedNow() > before; }, 10000));
  mPortal->setRequestObserver({});
  EXPECT_TRUE(cleared);
  EXPECT_FALSE(portalState().CloudHistorySuggestionData());
}

TEST_F(PortalHistoryValuesTest, DamagedCachedRecordsReadAsMissing) {
  addCachedJobs(3);
  QDirIterator files(portalState().Cache()->JobRecordsFolder(), {"*.cache"}, QDir::Files, QDirIterator::Subdirectories);
  int damaged = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged++ % 2 ? QByteArray("{\"record\":") : QByteArray(64, '\x7f'));
  }
  ASSERT_EQ(damaged, 3);
  mPortal->clearRequests();
  ASSERT_TRUE(collect());
  EXPECT_EQ(recordRequests().size(), 7) << "every record fetched again";
  EXPECT_EQ(values().size(), 7);
}


// The signed-in user's jobs measured here whose portal records are the ones they went up as are
// read from the local history, many shares of them side by side over more than one page: each
// job takes its own record's colours and fields (the portal's copies here name others), each
// once, none fetched. Jobs saved here while the collection reads change none of them.
TEST_F(PortalHistoryValuesTest, TheUsersJobsHeldHereAreReadFromTheHistoryOnEveryPageOnce) {
  constexpr int kHeld = 540;  // past one page of 500, in many shares of a few dozen
  // A job is saved with its screen colours and the tolerances in force.
  ASSERT_TRUE(startColourManagement(path("data")));
  T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  const std::unique_ptr<void, void (*)(void*)> toleranceTakenBack(
      this, [](void*) { T7NCM::setDefaultTolerance(nullptr); });
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<PortalStandIn::QcJob> copies;
  QHash<QString, QJsonObject> expected;  // by capture id: the colours and fields of the job held
  QList<T7NApp::UploadedHistoryJob> uploaded;
  for (int i = 0; i < kHeld; ++i) {
    // Every third without metadata, read from its colour rows alone; every seventh with more
    // metadata than a record's head holds, read whole.
    QList<QPair<QString, QString>> fields;
    if (i % 3 != 0) fields = {{"Press", QString("Press %1").arg(i % 5)}, {"Shift", i % 2 ? "Night" : "Day"}};
    if (i % 7 == 0) fields.append({"Note", QString(3000, QChar('a' + i % 26))});
    const QStringList colors{QString("Spot %1").arg(i), "Black"};
    QString whyNot;
    const auto saved = jobStore().saveMeasuredJob(makeHistoryJob(QString("Held %1").arg(i), colors, {}, fields), &whyNot);
    ASSERT_TRUE(saved) << i << " " << whyNot.toStdString();
    const QString capture = QVDPortal::JobCaptureID(saved->ID);
    copies.append(PortalStandIn::QcJob{.captureID = capture, .name = saved->Name, .measuredAt = now.addSecs(-i), .patches = {"Portal copy"}});
    QJsonArray fieldValues;
    for (const auto& [key, value] : fields) fieldValues.append(QJsonObject{{"key", key}, {"value", value}});
    expected.insert(capture, {{"colors", QJsonArray::fromStringList(colors)}, {"fields", fieldValues}});
    uploaded.append(T7NApp::UploadedHistoryJob{saved->ID, {}, {}});
  }
  const QList<QJsonObject> records = mPortal->addQcJobs(mDemo.workspaceID, mDemo.accountID, copies);
  for (int i = 0; i < kHeld; ++i) {
    uploaded[i].portalJobID = records.at(i).value("job_id").toString();
    uploaded[i].updatedAt = records.at(i).value("updated_at").toString();
  }
  ASSERT_EQ(T7NApp::MarkHistoryJobsUploaded(portalState(), mDemo.workspaceID, uploaded), kHeld);

  mPortal->clearRequests();
  mStatuses.clear();
  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true, QVDPortal::ReloadReach::EveryPage));
  int savedMeanwhile = 0;
  while (QVDPortal::HistorySuggestionsInProgress(historyValues())) {
    ASSERT_TRUE(jobStore().saveMeasuredJob(makeHistoryJob(QString("Meanwhile %1").arg(savedMeanwhile), {"Orange"})));
    ++savedMeanwhile;
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
  EXPECT_GT(savedMeanwhile, 0);
  EXPECT_EQ(pageRequests().size(), 2);
  EXPECT_EQ(recordRequests().size(), 4) << "the demo jobs' records alone";
  QSet<QString> met;
  int held = 0;
  for (const QJsonValue& value : values()) {
    const QJsonObject job = value.toObject();
    const QString capture = job.value("capture_id").toString();
    EXPECT_FALSE(met.contains(capture)) << capture.toStdString();
    met.insert(capture);
    if (!expected.contains(capture)) continue;
    ++held;
    EXPECT_EQ(job.value("colors"), expected.value(capture).value("colors")) << capture.toStdString();
    EXPECT_EQ(job.value("fields"), expected.value(capture).value("fields")) << capture.toStdString();
  }
  EXPECT_EQ(held, kHeld);
  EXPECT_EQ(values().size(), kHeld + 4);
}

}  // namespace
