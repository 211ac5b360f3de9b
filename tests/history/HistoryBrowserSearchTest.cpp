#include <QDateEdit>
#include <QJsonArray>
#include <QTimeZone>
#include <QUuid>
#include <chrono>
#include <semaphore>
#include <thread>

#include "colour_views/ColorBar.h"
#include "HistoryControlFixture.h"
#include "PortalStandIn.h"
#include "controls/CanvasButton.h"
#include "model/PatchSet.h"
#include "platform/CredentialStore.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "support/MeasuredJob.h"
#include "texts/Translations.h"

namespace {

// The search and paging of the history browser against the stand-in portal: the demo account
// signed in to its workspace, the browser alone, without the main window, told of the end of
// each search it starts.
class HistorySearchTest : public HistoryTest {
protected:
  void SetUp() override {
    HistoryTest::SetUp();
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
    ASSERT_TRUE(mPortal->start());
    mDemo = mPortal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mPortal->baseURL();
    settings.publishableKey = mPortal->publishableKey();
    settings.requestTimeoutMs = 3000;
    QVDPortal::setSettings(settings);
    std::optional<QJsonObject> signInReply, workspacesReply;
    QString message;
    ASSERT_TRUE(QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                         workspacesReply, message));
    ASSERT_TRUE(QVDPortal::CompleteSignIn(portalClient, PortalStandIn::kDemoEmail, signInReply, workspacesReply, message))
        << message.toStdString();
  }
  void TearDown() override {
    mPortal.reset();
    HistoryTest::TearDown();
  }

  // Jobs of the demo account on the portal, measured a day apart, beside the four demo jobs.
  void addPortalJobs(int count) {
    for (int n = 0; n < count; ++n) {
      mPortal->addQcJob(mDemo.workspaceID, mDemo.accountID,
                        {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces).replace(14, 1, "4"),
                         .name = QString("Portal %1").arg(n),
                         .measuredAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc()).addDays(n),
                         .patches = {"Cyan"}});
    }
  }
  // Jobs of the demo account saved here and never uploaded.
  void addLocalJobs(int count) {
    Sqlite::Transaction transaction(*jobStore.history());
    for (int n = 0; n < count; ++n) {
      jobStore.history()
          ->prepare(
              "insert into history (id, title, stamp, data, workspace_id, created_by_user_id) values (?, ?, ?, ?, ?, "
              "?)")
          .bindText(1, QString("%1").arg(n + 1, 32, 16, QChar('0')))
          .bindText(2, QString("local %1").arg(n))
          .bindText(3, QDateTime(QDate(2024, 6, 1), QTime(9, 0)).addSecs(60 * n).toString("yyyy-MM-dd HH:mm:ss"))
          .bindText(4, QString(R"({"name":"Local %1"})").arg(n))
          .bindText(5, mDemo.workspaceID)
          .bindText(6, mDemo.accountID)
          .step();
    }
    transaction.commit();
  }

  QString counter() const { return history->RecordNumber()->text(); }
  // Presses the button and waits while a search runs, the portal's or this computer's.
  void press(SimpleButton* button) {
    emit button->Pressed();
    QTest::qWaitFor([this] { return !history->searching(); }, 10000);
    QApplication::processEvents();
  }
  int portalRequests() const { return int(mPortal->requests().size()); }
  QStringList messages() const {
    QStringList texts;
    for (const auto& question : questions) texts << question.title + ": " + question.text;
    return texts;
  }

  std::unique_ptr<PortalStandIn> mPortal;
  PortalStandIn::Demo mDemo;
};

TEST_F(HistorySearchTest, PortalPagesThenLocalPagesWithOnePageHeldAtATime) {
  addPortalJobs(116);  // 120 with the demo's four
  addLocalJobs(60);
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "1/180");
  EXPECT_EQ(history->records.size(), 50);
  EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);

  const int asked = portalRequests();
  press(history->LastRecord());
  EXPECT_EQ(counter(), "180/180");
  EXPECT_EQ(history->records.size(), 10);
  for (int i = 0; i < 59; ++i) emit history->PrevousRecord()->Pressed();
  EXPECT_EQ(counter(), "121/180");
  EXPECT_EQ(portalRequests(), asked) << "turning among the local pages asks no portal";

  emit history->PrevousRecord()->Pressed();
  EXPECT_EQ(counter(), "Searching...");
  EXPECT_FALSE(history->nextRecord()->isEnabled());
  EXPECT_EQ(history->applyFilterButton1()->caption(), "Searching...");
  QTest::qWaitFor([this] { return !portal.HistorySearchInProgress(); }, 10000);
  EXPECT_EQ(counter(), "120/180") << "the portal's last page, on its last job";
  EXPECT_EQ(history->records.size(), 20);

  press(history->nextRecord());
  EXPECT_EQ(counter(), "121/180") << "the first local page";
  press(history->FirstRecord());
  EXPECT_EQ(counter(), "1/180");
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
}

// Stepping through a page keeps the decoded job of the shown record alone: a job of many patches
// decoded takes far more than its row, and a page held all of them once each was shown. A
// record shown again is decoded again; a portal job, which its record holds as all there is of
// it, stays.
TEST_F(HistorySearchTest, OnlyTheShownLocalRecordKeepsItsDecodedJob) {
  addLocalJobs(60);
  press(history->applyFilterButton1());
  ASSERT_EQ(counter(), "1/64") << "the demo's four portal jobs first";
  const auto held = [&] {
    QStringList names;
    for (const auto& record : history->records)
      if (record->holdsJob()) names << record->JobName;
    return names;
  };
  for (int i = 0; i < 3; ++i) emit history->nextRecord()->Pressed();
  EXPECT_EQ(held().size(), 4) << "the portal's jobs are held as their records' source";

  press(history->nextRecord());
  ASSERT_EQ(counter(), "5/64") << "the first local page";
  for (int i = 0; i < 10; ++i) emit history->nextRecord()->Pressed();
  ASSERT_EQ(counter(), "15/64");
  const QString shown = history->records.at(history->currentRecordIdx)->JobName;
  EXPECT_EQ(held(), QStringList{shown});

  emit history->PrevousRecord()->Pressed();
  const auto& again = history->records.at(history->currentRecordIdx);
  EXPECT_EQ(held(), QStringList{again->JobName});
  ASSERT_TRUE(again->job());
  EXPECT_EQ(again->job()->Name.toLower(), again->JobName) << "decoded again from its row";
}

// Each browser hears the end of its own search only, and one closed while its search ran hears
// nothing.
TEST_F(HistorySearchTest, ASearchsEndReachesTheBrowserThatStartedIt) {
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "1/4");
  ASSERT_TRUE(history->historyPage);
  EXPECT_EQ(portal.HistorySearchPaging(history->historyPage).total, 4);
  QStringList shown;
  for (const auto& record : history->records) shown << record->JobName;
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"Brochure cover", "Folding carton 1421", "Folding carton 1422", "Label run 88"}));

  HistoryControl other(portalClient, historyValues, colorBars);
  other.filterName()->setText("nothing like this");
  press(other.applyFilterButton1());
  EXPECT_EQ(messages(), QStringList{"No results: Please refine filters and try again."});
  EXPECT_EQ(counter(), "1/4") << "the first browser keeps its page";
  EXPECT_EQ(history->records.size(), 4);

  questions.clear();
  auto closing = std::make_unique<HistoryControl>(portalClient, historyValues, colorBars);
  emit closing->applyFilterButton1()->Pressed();
  ASSERT_TRUE(portal.HistorySearchInProgress());
  closing.reset();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !portal.HistorySearchInProgress(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(counter(), "1/4");
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
}

// Return in a text filter searches as the search button does.
TEST_F(HistorySearchTest, ReturnInATextFilterSearches) {
  history->UpdateHistorySearchAvailability();  // as the page does when it opens
  ASSERT_TRUE(history->applyFilterButton1()->isEnabled());
  QTest::keyClicks(history->filterName()->theText, "Label run 88");
  EXPECT_FALSE(portal.HistorySearchInProgress()) << "typing alone searches nothing";
  QTest::keyClick(history->filterName()->theText, Qt::Key_Return);
  EXPECT_TRUE(portal.HistorySearchInProgress());
  ASSERT_TRUE(QTest::qWaitFor([this] { return counter() == "1/1"; }, 10000))
      << counter().toStdString() << messages().join('\n').toStdString();
  for (OrvelTextField* field : {history->filterColors(), history->filterComments()}) {
    QTest::keyClick(field->theText, Qt::Key_Return);
    EXPECT_TRUE(portal.HistorySearchInProgress()) << field->objectName().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !portal.HistorySearchInProgress(); }, 10000));
    QApplication::processEvents();
  }
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(HistorySearchTest, EmptyPagesAreSkippedAndNothingFoundSaysSo) {
  addPortalJobs(60);
  mPortal->setFault(PortalStandIn::kQcJobs, {PortalStandIn::Fault::Kind::EmptyPage, 200, {}, 1});
  press(history->applyFilterButton1());
  QTest::qWaitFor([this] { return counter() != "0/0"; }, 10000);
  EXPECT_EQ(counter(), "51/64") << "the empty first page skipped without a message";
  EXPECT_TRUE(questions.isEmpty());

  history->filterName()->setText("nothing like this");
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "0/0");
  EXPECT_EQ(messages(), QStringList{"No results: Please refine filters and try again."});
}

TEST_F(HistorySearchTest, AFailedSearchSaysWhyAndKeepsTheRecordsShown) {
  press(history->applyFilterButton1());
  ASSERT_EQ(counter(), "1/4");
  mPortal->setFault(PortalStandIn::kQcJobs, {PortalStandIn::Fault::Kind::Status, 500, R"({"message":"Database down"})"});
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "1/4");
  EXPECT_EQ(history->records.size(), 4);
  history->PortalHistorySearchFinished(false, "  ", std::nullopt);
  EXPECT_EQ(messages(), (QStringList{"History search: Database down",
                                     "History search: History search could not be completed. Please try again."}));
}

// Offline, the search answers at once from what is here and says what it leaves out; once the
// portal answers again, the next search is the portal's.
TEST_F(HistorySearchTest, WithThePortalAwayTheLocalJobsShowAtOnceAndThePortalsComeBackWhenItAnswers) {
  QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
  settings.reachabilityProbeMs = 50;
  QVDPortal::setSettings(settings);
  addLocalJobs(60);
  press(history->applyFilterButton1());
  ASSERT_EQ(counter(), "1/64");
  EXPECT_EQ(history->HistoryPortalNotice()->text(), "");

  const quint16 port = mPortal->port();
  mPortal.reset();  // the portal stops answering
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "1/60") << "the local jobs, without waiting for the portal";
  EXPECT_EQ(history->HistoryPortalNotice()->text(),
            "Working offline: only the jobs on this computer are shown. The portal's jobs are left out until it "
            "answers.");
  // The notice takes its room from the colour bar only while it shows.
  EXPECT_TRUE(history->HistoryPortalNotice()->isVisibleTo(history.get()));
  EXPECT_GT(history->TheColorBar()->y(), history->HistoryPortalNotice()->geometry().bottom());
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
  EXPECT_TRUE(QVDPortal::PortalIsAway(portalClient));

  // Known away, the search asks nobody: it counts what is here, the window answering meanwhile.
  history->filterName()->setText("local 5");
  emit history->applyFilterButton1()->Pressed();
  EXPECT_FALSE(portal.HistorySearchInProgress());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !history->searching(); }, 10000));
  EXPECT_EQ(counter(), "1/11") << "local 5 and local 50 to 59";
  press(history->LastRecord());
  EXPECT_EQ(counter(), "11/11");
  history->filterName()->setText("");
  press(history->applyFilterButton1());
  press(history->LastRecord());
  EXPECT_EQ(counter(), "60/60") << "the local pages turn as the portal's would";
  EXPECT_EQ(history->records.size(), 10);

  mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
  ASSERT_TRUE(mPortal->start(port));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::PortalIsAway(portalClient); }, 10000)) << "the probe hears it again";
  press(history->applyFilterButton1());
  EXPECT_EQ(counter(), "1/64") << "the portal's jobs are back";
  EXPECT_EQ(history->HistoryPortalNotice()->text(), "");
  EXPECT_FALSE(history->HistoryPortalNotice()->isVisibleTo(history.get()));
  EXPECT_LT(history->TheColorBar()->y(), history->HistoryPortalNotice()->geometry().center().y());
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();

  // A turn back to the portal's page while the title says "Working offline" waits for nothing.
  press(history->LastRecord());
  ASSERT_EQ(counter(), "64/64");
  QVDPortal::PortalAnswered(portalClient, false);
  int asked = portalRequests();
  press(history->FirstRecord());
  EXPECT_EQ(portalRequests(), asked);
  EXPECT_EQ(counter(), "1/60");
  EXPECT_FALSE(history->HistoryPortalNotice()->text().isEmpty());

  // Working from the snapshot the portal is not asked either.
  portal.setUsingOfflineCache(true);
  asked = portalRequests();
  press(history->applyFilterButton1());
  EXPECT_EQ(portalRequests(), asked);
  EXPECT_EQ(counter(), "1/60");
  EXPECT_TRUE(history->applyFilterButton1()->isEnabled());
  EXPECT_TRUE(history->ModifyFIlterButton()->isEnabled());
  portal.setUsingOfflineCache(false);
}

// Holds the history's lock on a thread of its own until let go (at most two seconds): what a
// count under way elsewhere, or a slow first read of a large history, does to a search.
class HistoryHeld {
public:
  explicit HistoryHeld(std::shared_ptr<Sqlite::Connection> history)
      : mThread([this, history] {
          const auto lock = history->lock();
          mHeld.release();
          mLetGo.try_acquire_for(std::chrono::seconds(2));
        }) {
    mHeld.acquire();
  }
  ~HistoryHeld() {
    mLetGo.release();
    mThread.join();
  }

private:
  std::binary_semaphore mHeld{0}, mLetGo{0};
  std::thread mThread;  // last: it uses the semaphores
};

// Known away, the press counts this computer's jobs off the window's thread: the window answers
// meanwhile and says it searches, and a history left before the count ends shows nothing of it.
TEST_F(HistorySearchTest, ASearchOfThisComputerCountsWhileTheWindowAnswers) {
  addLocalJobs(12);
  portal.setUsingOfflineCache(true);
  {
    const HistoryHeld held(jobStore.history());
    emit history->applyFilterButton1()->Pressed();
    EXPECT_TRUE(history->searching());
    EXPECT_FALSE(history->applyFilterButton1()->isEnabled());
    EXPECT_EQ(history->applyFilterButton1()->caption(), "Searching...");
    EXPECT_EQ(counter(), "Searching...");
    emit history->applyFilterButton1()->Pressed();  // pressed again meanwhile, by an operator who waits
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !history->searching(); }, 10000));
  EXPECT_EQ(counter(), "1/12");
  EXPECT_TRUE(history->applyFilterButton1()->isEnabled());
  EXPECT_EQ(history->applyFilterButton1()->caption(), Translations::kSearchHistory());

  {
    const HistoryHeld held(jobStore.history());
    history->filterName()->setText("local 1");
    emit history->applyFilterButton1()->Pressed();
    history->ForgetShownHistory();  // signed out, or another workspace chosen
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !history->searching(); }, 10000));
  EXPECT_EQ(counter(), "0/0");
  EXPECT_TRUE(history->records.isEmpty());
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
  EXPECT_TRUE(history->applyFilterButton1()->isEnabled());
  portal.setUsingOfflineCache(false);
}

// The browser's total while the content sync uploads jobs saved here: at every moment of the
// uploads a search counts every job once, on its first record, on the first local page and on its
// last record. A job also goes up while a search fetches the records of its page, after the
// portal counted its total: the local pages must count that job, which the page's total does not.
TEST_F(HistorySearchTest, TheTotalStaysRightWhileJobsGoUp) {
  // The passes run below, on this thread, once the sync the sign-in started has ended.
  QVDPortal::HoldContentSyncBack(portalClient, true);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient) && !QVDPortal::BackgroundRefreshPending(portalClient); }, 20000));
  addPortalJobs(56);  // 60 on the portal with the demo's four
  addLocalJobs(45);   // never sent: too little of a job to upload
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(MeasuredJob::saved(jobStore, QString("Going up %1").arg(n)));
  int everyJob = 108;
  auto settings = QVDPortal::Settings();
  settings.requestTimeoutMs = 30000;  // an upload waits while the browser searches
  QVDPortal::setSettings(settings);

  struct Seen {
    QString moment, shown, expected;
  };
  QList<Seen> seen;
  const auto toLastRecord = [&] {
    history->currentRecordIdx = history->records.size() - 1;
    history->updateHistoryControls();
  };
  bool looking = false;
  const auto look = [&](const QString& moment) {
    looking = true;
    press(history->applyFilterButton1());
    QStringList shown{counter()};
    toLastRecord();
    press(history->nextRecord());  // the portal's second and last page
    toLastRecord();
    press(history->nextRecord());  // the first local page
    shown << counter().section('/', 1);
    press(history->LastRecord());
    shown << counter();
    seen.append({moment, shown.join(' '), QString("1/%1 %1 %1/%1").arg(everyJob)});
    looking = false;
  };
  QString message;
  const auto uploadOne = [&] {
    return QVDPortal::SyncNextManagedArtifact(portalClient, message) && QVDPortal::ContentSyncPassDidWork(portalClient);
  };
  bool uploadWhileFetching = false, uploadedWhileFetching = false;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (request.method != "GET" || !request.path.contains("/qc-jobs/")) return;
    if (!looking) {
      look("while a job is read back");
    } else if (std::exchange(uploadWhileFetching, false)) {
      uploadedWhileFetching = uploadOne();
    }
  });

  look("before");
  QVDPortal::BeginPortalJobRun(portalClient);
  ASSERT_TRUE(uploadOne()) << message.toStdString();
  look("after the first");
  addPortalJobs(1);  // another's, whose record the next search fetches
  ++everyJob;
  uploadWhileFetching = true;
  look("the second goes up while a search fetches a record");
  ASSERT_TRUE(uploadedWhileFetching) << message.toStdString();
  look("after the second");
  while (uploadOne()) {
  }
  mPortal->setRequestObserver({});
  ASSERT_EQ(message, "");
  int uploaded = 0;
  for (const QJsonObject& job : mPortal->store().qcJobs(mDemo.workspaceID)) uploaded += job["source_app"] == "desktop";
  ASSERT_EQ(uploaded, 3);
  look("after all");
  for (const Seen& line : seen) EXPECT_EQ(line.shown, line.expected) << line.moment.toStdString();
  EXPECT_GE(seen.size(), 7) << "the third read back looked at too";
  EXPECT_TRUE(questions.isEmpty()) << messages().join('\n').toStdString();
}

// --- Criteria --------------------------------------------------------------------------------

TEST_F(HistorySearchTest, TheSearchPageBecomesThePortalsCriteria) {
  const QDate day(2024, 3, 31);  // summer time begins in Europe/Berlin
  struct Case {
    const char* name;
    std::function<void(HistoryControl&)> fill;
    QJsonObject expected;
  };
  const auto option = [](int index) {
    return [index](HistoryControl& h) {
      for (int i = 0; i <= 6; ++i) h.dateoption(i)->setSelected(i == index);
    };
  };
  const QList<Case> cases = {
      {"nothing", option(1), {}},
      {"texts",
       [](HistoryControl& h) {
         h.filterName()->setText("  Press 4 ");
         h.filterComments()->setText(" Épreuve ");
         h.filterColors()->setText(" Red, , blue ,");
         h.MetadataList()->setMetadata({{"shift", ""}, {"press", " Night "}, {"operator", "Ann"}});
       },
       {{"job", "Press 4"}, {"comments", "épreuve"}, {"color", "red"}, {"metadata", "Night"}}},
      {"on a day of summer time",
       [&](HistoryControl& h) {
         h.onDate()->setDate(day);
         option(2)(h);
       },
       {{"from", "2024-03-30T23:00:00Z"}, {"to", "2024-03-31T21:59:59Z"}}},
      {"within one day",
       [&](HistoryControl& h) {
         h.firstDate()->setDate(day);
         h.secondDate()->setDate(day);
         option(5)(h);
       },
       {{"from", "2024-03-30T23:00:00Z"}, {"to", "2024-03-30T23:00:00Z"}}},
      {"after", [&](HistoryControl& h) { h.afterDate()->setDate(day); option(3)(h); }, {{"from", "2024-03-30T23:00:00Z"}}},
      {"before", [&](HistoryControl& h) { h.BeforeDate()->setDate(day); option(4)(h); }, {{"to", "2024-03-30T23:00:00Z"}}},
      {"this year, from the first of January in Berlin", option(6),
       {{"from", QString("%1-12-31T23:00:00Z").arg(QDate::currentDate().year() - 1)}}},
      {"the last 30 days, as the page opens",
       [](HistoryControl& h) {
         h.PagePanel2()->setCurrentIndex(1);  // the search page
         h.show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
       },
       {{"from", QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0)).toUTC().toString("yyyy-MM-ddTHH:mm:ssZ")}}},
  };
  // With no creator chosen the search is of the signed-in user's own jobs.
  const QString me = portal.AuthenticatedUserID().trimmed().toLower();
  ASSERT_FALSE(me.isEmpty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history = std::make_unique<HistoryControl>(portalClient, historyValues, colorBars);
    c.fill(*history);
    press(history->applyFilterButton1());
    ASSERT_TRUE(history->historyQuery);
    EXPECT_EQ(history->historyQuery->workspaceID, portal.HistoryWorkspaceID());
    QJsonObject expected = c.expected;
    expected.insert("user_id", me);
    EXPECT_EQ(QVDPortal::HistorySearchParameters(history->historyQuery->criteria), expected);
  }
  EXPECT_EQ(QVDPortal::PortalHistoryDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))), "2024-03-05T22:59:59Z");
  EXPECT_EQ(QVDPortal::PortalHistoryDate(std::nullopt), "");
}

// --- The record view's state -------------------------------------------------------------------

TEST_F(HistorySearchTest, CounterAndButtonsFollowTheRecordsAndThePortalsPage) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // A held portal page of `count` visible records at the offset, out of `total`.
  const auto holdPage = [this](qint64 offset, int count, qint64 total) {
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
      records.append(QJsonObject{{"workspace_id", mDemo.workspaceID}, {"record_kind", "job"},
                                 {"source_platform", "ios"}, {"job_id", QString("job-%1").arg(i)},
                                 {"capture_id", QUuid::createUuid().toString(QUuid::WithoutBraces).replace(14, 1, "4")},
                                 {"created_by", mDemo.accountID},
                                 {"summary_snapshot", QJsonObject{{"patch_count", 1}}}});
    }
    history->historyPage = QVDPortal::HistoryPage(QJsonObject{{"workspace_id", mDemo.workspaceID}, {"records", records},
                                                              {"offset", offset}, {"limit", 50}, {"total", total}},
                                                  offset, 50, portal.JobUploadMark());
  };
  const auto show = [this](int jobs, qint64 index) {
    history->records.clear();
    for (int i = 0; i < jobs; ++i) {
      auto job = std::make_shared<PatchSet>();
      job->Name = QString("Job %1").arg(i);
      history->records.append(std::make_shared<T7NApp::JobHistory>(job, mDemo.workspaceID));
    }
    history->currentRecordIdx = index;
    history->updateHistoryControls();
  };
  const auto enabled = [this] {
    QString flags;
    for (SimpleButton* b : {history->FirstRecord(), history->PrevousRecord(), history->nextRecord(),
                            history->LastRecord(), history->ClearRecord(), history->ResumeMeasurementButton()})
      flags += b->isEnabled() ? '1' : '0';
    return flags;
  };
  struct Case {
    const char* name;
    std::function<void()> page;
    int jobs;
    qint64 index;
    QString counter;
    qint64 indexAfter;
    QString enabled;  // first, previous, next, last, close, resume
  };
  const auto none = [this] { history->historyPage.reset(); };
  const QList<Case> cases = {
      {"three local jobs", none, 3, -1, "1/3", 0, "001111"},
      {"an index past the end", none, 3, 7, "3/3", 2, "110011"},
      {"nothing", none, 0, -1, "0/0", -1, "000000"},
      {"nothing on a later page", [&] { holdPage(50, 0, 70); }, 0, -1, "0/0", -1, "110000"},
      {"a later portal page", [&] { holdPage(50, 20, 70); }, 20, 0, "51/70", 0, "111111"},
      {"the portal's last job", [&] { holdPage(50, 20, 70); }, 20, 19, "70/70", 19, "110011"},
      {"local copies merged in", [&] { holdPage(0, 10, 10); }, 12, 0, "1/12", 0, "001111"},
      {"grouped digits", [&] { holdPage(0, 1, 1234); }, 1, 0, "1/1,234", 0, "001111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.page();
    show(c.jobs, c.index);
    EXPECT_EQ(counter(), c.counter);
    EXPECT_EQ(history->currentRecordIdx, c.indexAfter);
    EXPECT_EQ(enabled(), c.enabled);
  }
  show(0, -1);
  EXPECT_EQ(history->theRecordTitle()->text(), "No selection");
  // A record whose job cannot be read is counted, and shown as no selection.
  none();
  history->records = {std::make_shared<T7NApp::JobHistory>()};
  history->updateHistoryControls();
  EXPECT_EQ(counter(), "1/1");
  EXPECT_EQ(history->theRecordTitle()->text(), "No selection");
  QLocale::setDefault(QLocale::c());
}

}  // namespace
