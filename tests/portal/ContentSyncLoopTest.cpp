// The content-sync loop against the stand-in portal: starting runs, their statuses and title,
// the progress window's thresholds and dismissal, the first-sync record, a refresh or a sync
// asked for while a run goes, failures mid-run, the access token renewed by the jobs, and the
// rest a backlog takes between its units.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QThread>
#include <QTimeZone>
#include <QWidget>
#include <atomic>

#include "controls/MainGUIHook.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "preferences/Preferences.h"
#include "support/PortalFixture.h"

namespace {

const QString kRefreshEntry = "portal-refresh-token";
const QString kInUse = "The current Portal library cache is in use and will be refreshed after it is closed.";

// The progress window as the loop drives it: which calls arrived, with what.
struct RecordedNotice {
  bool open = false;
  QStringList calls;
  qint64 estimatedUnits = -1;  // of the last BeginSynchronization
  QPair<qint64, qint64> progress{-1, -1};

  QVDPortal::SyncNotice hook() {
    return {.Open =
                [this] {
                  open = true;
                  calls << "Open";
                  return true;
                },
            .IsOpen = [this] { return open; },
            .BeginPreparation = [this] { calls << "BeginPreparation"; },
            .BeginSynchronization =
                [this](qint64 units, qint64, qint64) {
                  calls << "BeginSynchronization";
                  estimatedUnits = units;
                },
            .UpdateEstimatedProgress = [this](qint64 completed, qint64 estimated) { progress = {completed, estimated}; },
            .FinishProgress = [this] { calls << "FinishProgress"; },
            .Hide =
                [this] {
                  if (open) calls << "Hide";
                  open = false;
                }};
  }
};

}  // namespace

class ContentSyncTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    mClockSeconds = QDateTime::currentSecsSinceEpoch();
    QVDPortal::Auth(portalClient()).setClock([this] { return QDateTime::fromSecsSinceEpoch(mClockSeconds, QTimeZone::utc()); });
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    MainGUI::setCurrent(&mMainWindow);
    QVDPortal::setSyncNotice(portalClient(), mNotice.hook());
    portalState().setContentSyncStatusListener([this] { mStatuses << portalState().ContentSyncStatus(); });
    passesOf(0);
  }
  void TearDown() override {
    ASSERT_TRUE(syncFinishes());
    mPortal->setRequestObserver({});
    PortalTest::TearDown();
  }

  // Passes that each fetch the workspace list as their unit of work, until `units` are done in
  // all runs together; a failed fetch fails the pass with the client's message.
  void passesOf(int units) {
    mUnitsDone = 0;
    QVDPortal::setContentSyncPassForTests(portalClient(), [this, units](QString& message) {
      if (mUnitsDone >= units) return true;
      QVDAPIClient client = QVDPortal::CreateAPIClient(portalClient());
      if (!client.Get("/v1/workspaces", message)) return false;
      ++mUnitsDone;
      portalClient().state().contentSyncDidWork = true;
      return true;
    });
  }
  void failingPass(const QString& failure) {
    QVDPortal::setContentSyncPassForTests(portalClient(), [failure](QString& message) {
      message = failure;
      return false;
    });
  }
  // Calls `act` on the stand-in's thread as the n-th workspace-list request arrives, before it is answered.
  void onListRequest(int n, std::function<void()> act) {
    auto seen = std::make_shared<int>(0);
    mPortal->setRequestObserver([=](const PortalStandIn::Request& request) {
      if (request.path.endsWith("/v1/workspaces") && ++*seen == n) act();
    });
  }
  int refreshRequests() const {
    int count = 0;
    for (const auto& request : mPortal->requests()) count += request.path.contains("grant_type=refresh_token");
    return count;
  }
  bool syncFinishes() {
    return QTest::qWaitFor(
        [this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); },
        15000);
  }
  // A silent portal is noticed within half a second, and asked again every tenth of one.
  static void missAnswersSoon() {
    setRequestTimeout(500);
    auto settings = QVDPortal::Settings();
    settings.reachabilityProbeMs = 100;
    QVDPortal::setSettings(settings);
  }
  void markFirstSyncComplete() {
    mPreferences->BooleanValue(QVDPortal::InitialContentSyncKey(portalClient(), mDemo.workspaceID), true);
  }

  QWidget mMainWindow;
  RecordedNotice mNotice;
  QStringList mStatuses;
  std::atomic<int> mUnitsDone{0};
  std::atomic<qint64> mClockSeconds{0};
};

TEST_F(ContentSyncTest, EachWayARunEndsGivesItsStatusInTheTitle) {
  // The title shows at once how each run ends; the window's own test holds a working status.
  auto settings = QVDPortal::Settings();
  settings.workingStatusShownMs = 0;
  QVDPortal::setSettings(settings);
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString status;
  } cases[] = {
      {"nothing left", [&] { passesOf(0); }, "Data synchronized"},
      {"three units", [&] { passesOf(3); }, "Data synchronized"},
      {"a library file in use", [&] { failingPass(kInUse); }, "Data update pending"},
      {"in use, with blanks after", [&] { failingPass(kInUse + "  "); }, "Data update pending"},
      {"any other failure", [&] { failingPass("The portal is unavailable."); }, "Data sync paused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    mStatuses.clear();
    QVDPortal::BeginContentSync(portalClient());
    ASSERT_TRUE(syncFinishes());
    EXPECT_EQ(mStatuses, QStringList({"Synchronizing data...", c.status}));
    EXPECT_EQ(QVDPortal::WindowTitle(portalClient(), " Vexo Orvel 2 (2026.11.13) ").toStdString(),
              ("Vexo Orvel 2 (2026.11.13) - " + c.status).toStdString());
    EXPECT_FALSE(QVDPortal::ContentSyncCycleActive(portalClient()));
  }
  // A pass without the portal cache fails before it asks anything.
  QVDPortal::setContentSyncPassForTests(portalClient(), nullptr);
  portalState().setCache(nullptr);
  QString message;
  EXPECT_FALSE(QVDPortal::SyncNextManagedArtifact(portalClient(), message));
  EXPECT_EQ(message, "The portal content cache is unavailable.");

  QVDPortal::SetContentSyncStatus(portalClient(), "  ");
  EXPECT_EQ(QVDPortal::WindowTitle(portalClient(), "Vexo Orvel 2 (2026.11.13)"), "Vexo Orvel 2 (2026.11.13)");

  // Offline, a sync starts nothing; shutting down, not even the status changes.
  portalState().setUsingOfflineCache(true);
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Working offline");
  EXPECT_EQ(QVDPortal::GeneralWorker(portalClient()), nullptr);
  portalState().setUsingOfflineCache(false);
  portalState().setShuttingDown(true);
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(QVDPortal::GeneralWorker(portalClient()), nullptr);
  EXPECT_EQ(portalState().ContentSyncStatus(), "Working offline");
}

TEST_F(ContentSyncTest, TheProgressWindowShowsForAFirstSyncOrALargeRun) {
  const struct {
    qint64 units, colours, bytes;
    bool shown;
  } thresholds[] = {
      {3, 249, 1'048'575, false}, {4, 0, 0, true}, {0, 250, 0, true}, {0, 0, 1'048'576, true}, {-5, -1, -1, false},
  };
  for (const auto& t : thresholds) {
    EXPECT_EQ(QVDPortal::ContentSyncNoticeRequired(t.units, t.colours, t.bytes), t.shown)
        << t.units << " units, " << t.colours << " colours, " << t.bytes << " bytes";
  }

  // The first sync of a workspace shows it whatever the estimate, and the window finishes.
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization", "FinishProgress", "Hide"}));
  // Then a run estimated small shows none.
  mNotice.calls.clear();
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mNotice.calls, QStringList());
}

TEST_F(ContentSyncTest, TheFirstSyncIsRecordedPerAccountAndWorkspaceOnlyWhenARunFinishes) {
  const QString prefix = "qvdportal.initial-content-sync." + QString(QByteArray("demo@orvel.test").toHex().toUpper());
  EXPECT_EQ(QVDPortal::InitialContentSyncKey(portalClient(), "  WS-1 "), prefix + ".ws-1");
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient(), "   "));
  EXPECT_FALSE(QVDPortal::InitialContentSyncComplete(portalClient()));

  failingPass("The portal is unavailable.");
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_FALSE(QVDPortal::InitialContentSyncComplete(portalClient()));

  passesOf(1);
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
  // Saved at once, under the workspace's id in lower case.
  T7NDictionary saved(path("prefs.json"), QString());
  EXPECT_TRUE(saved.BooleanValue(prefix + "." + mDemo.workspaceID.toLower()));
  EXPECT_FALSE(QVDPortal::InitialContentSyncComplete(portalClient(), "another-workspace"));
}

TEST_F(ContentSyncTest, ARunThatOutgrowsItsEstimateBringsTheWindowUpOneUnitAhead) {
  markFirstSyncComplete();
  passesOf(6);
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(QVDPortal::ContentSyncEstimatedUnits(portalClient()), 2);
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization", "FinishProgress", "Hide"}));
  EXPECT_EQ(mNotice.estimatedUnits, 5);  // opened at the fourth unit
  EXPECT_EQ(mNotice.progress, qMakePair(qint64(6), qint64(5)));  // the window raises its own estimate
  EXPECT_EQ(QVDPortal::ContentSyncCompletedUnits(portalClient()), 6);
}

TEST_F(ContentSyncTest, AWindowSentAwayStaysAwayForTheRestOfTheCycle) {
  passesOf(6);
  onListRequest(1, [this] { QVDPortal::DismissContentSyncNotice(portalClient()); });
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization"}));
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization", "Hide"}));
  EXPECT_EQ(mUnitsDone, 6);

  // A new cycle shows it again; so does a workspace preparation, which starts one.
  mPortal->setRequestObserver({});
  QVDPortal::DismissContentSyncNotice(portalClient());
  mPreferences->remove(QVDPortal::InitialContentSyncKey(portalClient(), mDemo.workspaceID));
  mNotice.calls.clear();
  QVDPortal::BeginWorkspacePreparation(portalClient(), mDemo.workspaceID);
  EXPECT_TRUE(QVDPortal::ContentSyncCycleActive(portalClient()));
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginPreparation"}));
  QVDPortal::CancelWorkspacePreparation(portalClient());
  EXPECT_FALSE(QVDPortal::ContentSyncCycleActive(portalClient()));
  EXPECT_FALSE(mNotice.open);

  // Without a main window there is nothing to prepare over.
  MainGUI::setCurrent(nullptr);
  mNotice.calls.clear();
  QVDPortal::BeginWorkspacePreparation(portalClient(), mDemo.workspaceID);
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mNotice.calls, QStringList());
}

TEST_F(ContentSyncTest, ARefreshAskedForDuringARunTakesOverBeforeTheRunsFollowUps) {
  passesOf(2);
  onListRequest(1, [this] { portalState().BeginBackgroundRefresh(); });
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  // The run's own end (record, "Data synchronized", closing the window) gave way to the refresh,
  // whose success started the next run of the same cycle.
  EXPECT_EQ(mStatuses,
            QStringList({"Synchronizing data...", "Checking for updates...", "Synchronizing data...", "Data synchronized"}));
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization", "BeginSynchronization", "FinishProgress", "Hide"}));
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
}

TEST_F(ContentSyncTest, ASyncAskedForWhileTheSlotIsBusyRunsOnceItFrees) {
  markFirstSyncComplete();
  passesOf(2);
  onListRequest(1, [this] {
    QVDPortal::BeginContentSync(portalClient());
    QVDPortal::BeginContentSync(portalClient());
  });
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(mStatuses,
            QStringList({"Synchronizing data...", "Data synchronized", "Synchronizing data...", "Data synchronized"}));
}

TEST_F(ContentSyncTest, AFailureMidRunPausesTheSyncAndTheNextTriggerGoesOn) {
  markFirstSyncComplete();
  setRequestTimeout(500);
  using Fault = PortalStandIn::Fault;
  // A portal that answers with an error pauses the sync; one that gives no answer at all is
  // told as being away.
  const struct {
    const char* name;
    Fault fault;
    QString status;
  } cases[] = {
      {"server error", Fault(Fault::Kind::Status, 500, R"({"message":"boom"})"), "Data sync paused"},
      {"stall", Fault(Fault::Kind::Stall), "Working offline"},
      {"dropped connection", Fault(Fault::Kind::Drop), "Working offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    passesOf(4);
    onListRequest(3, [this, fault = c.fault] { mPortal->setFault(PortalStandIn::kWorkspaces, fault); });
    mStatuses.clear();
    QVDPortal::BeginContentSync(portalClient());
    ASSERT_TRUE(syncFinishes());
    EXPECT_EQ(mStatuses.value(0), "Synchronizing data...");
    EXPECT_EQ(portalState().ContentSyncStatus(), c.status) << mStatuses.join(" / ").toStdString();
    EXPECT_EQ(mUnitsDone, 2);
    // The next trigger does the rest.
    mPortal->setRequestObserver({});
    mPortal->clearFaults();
    QVDPortal::BeginContentSync(portalClient());
    ASSERT_TRUE(syncFinishes());
    EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");
    EXPECT_EQ(mUnitsDone, 4);
  }
}

// A library-condition prefetch waits for a run that went through: one that ran after a failed run
// ended in "Data synchronized" while the failed run's items still waited.
TEST_F(ContentSyncTest, APrefetchWaitingBehindAFailedRunLeavesTheFailureInTheTitle) {
  markFirstSyncComplete();
  failingPass("The portal request failed.");
  portalClient().state().managedVariantPrefetchPending = true;  // one with more to build
  mStatuses.clear();
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data sync paused") << mStatuses.join(" / ").toStdString();
  EXPECT_FALSE(QVDPortal::ManagedVariantPrefetchPending(portalClient()));
}

// The prefetch that follows a run which went through with an item left out: the title still says
// so once the prefetch is done, as the item waits for the next run.
TEST_F(ContentSyncTest, APrefetchAfterARunWithAnItemLeftOutKeepsItInTheTitle) {
  markFirstSyncComplete();
  QStringList told;
  T7NApp::setMessageWindow([&](const QString&, const QString& message, const QString&, const QString&) { told << message; });
  QVDPortal::setContentSyncPassForTests(portalClient(), [this](QString&) {
    QVDPortal::LeaveOutOfContentSync(portalClient(), "qc-job:1", "The QC job \u201CJob 1\u201D was not sent to the portal.");
    return true;
  });
  portalClient().state().managedVariantPrefetchPending = true;  // one with more to build
  mStatuses.clear();
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::ManagedVariantPrefetchPending(portalClient()); }, 15000));
  ASSERT_TRUE(syncFinishes());
  EXPECT_TRUE(mStatuses.contains("Synchronizing library conditions...")) << mStatuses.join(" / ").toStdString();
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized, 1 item left out") << mStatuses.join(" / ").toStdString();
  EXPECT_EQ(told.size(), 1);
  T7NApp::setMessageWindow({});
}

TEST_F(ContentSyncTest, APortalThatStopsAnsweringIsToldInTheTitleAndTheSyncGoesOnOnceItAnswers) {
  markFirstSyncComplete();
  missAnswersSoon();
  const quint16 port = mPortal->port();
  const struct {
    const char* name;
    std::function<void()> stop;
    std::function<void()> start;
  } cases[] = {
      {"stalled", [this] { mPortal->setFault(PortalStandIn::kWorkspaces, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Stall)); },
       [this] { mPortal->clearFaults(); }},
      {"gone and started again",
       [this] { mPortal.reset(); },
       [this, port] {
         mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
         ASSERT_TRUE(mPortal->start(port));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    passesOf(2);
    c.stop();
    mStatuses.clear();
    QVDPortal::BeginContentSync(portalClient());
    ASSERT_TRUE(QTest::qWaitFor([this] { return portalState().ContentSyncStatus() == "Working offline"; }, 10000));
    ASSERT_TRUE(syncFinishes());
    QTest::qWait(400);  // the probes find no answer either
    EXPECT_EQ(portalState().ContentSyncStatus(), "Working offline") << mStatuses.join(" / ").toStdString();
    EXPECT_EQ(mUnitsDone, 0);
    // Nothing else asks the portal meanwhile: its answer to a probe resumes the paused run.
    c.start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return portalState().ContentSyncStatus() == "Data synchronized"; }, 10000))
        << mStatuses.join(" / ").toStdString();
    ASSERT_TRUE(syncFinishes());
    EXPECT_EQ(mUnitsDone, 2);
  }
}

TEST_F(ContentSyncTest, AFailedRefreshTellsTheHistoryAndAsksForAccessOnlyWhenThePortalRefused) {
  markFirstSyncComplete();
  missAnswersSoon();
  int suggestionReloads = 0;
  QVDPortal::setHistoryListener(portalClient(), {.SuggestionsChanged = [&](bool reload) { suggestionReloads += reload; }});
  using Fault = PortalStandIn::Fault;
  // Turned away, the refresh waits for the user.
  mPortal->setFault(PortalStandIn::kSettings, Fault(Fault::Kind::Status, 403, R"({"message":"Not a member."})"));
  portalState().BeginBackgroundRefresh();
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry");
  EXPECT_EQ(suggestionReloads, 1);
  // Without an answer it goes again by itself once the portal answers another request.
  mPortal->setFault(PortalStandIn::kSettings, Fault(Fault::Kind::Stall, 0, {}, 1));
  mStatuses.clear();
  portalState().BeginBackgroundRefresh();
  EXPECT_TRUE(QTest::qWaitFor([this] { return portalState().ContentSyncStatus() == "Data synchronized"; }, 10000))
      << mStatuses.join(" / ").toStdString();
  ASSERT_TRUE(syncFinishes());
  EXPECT_TRUE(mStatuses.contains("Working offline")) << mStatuses.join(" / ").toStdString();
  EXPECT_EQ(mStatuses.count("Checking for updates..."), 2) << mStatuses.join(" / ").toStdString();
  EXPECT_EQ(suggestionReloads, 2);
  QVDPortal::setHistoryListener(portalClient(), {});
}

TEST_F(ContentSyncTest, AnAccessTokenExpiringMidRunIsRenewedOnceAndTheRunGoesOn) {
  markFirstSyncComplete();
  passesOf(4);
  // The token runs out after the second unit; the portal forgets it as the renewal arrives.
  mPortal->clearRequests();
  auto listed = std::make_shared<int>(0);
  mPortal->setRequestObserver([=, this](const PortalStandIn::Request& request) {
    if (request.path.contains("grant_type=refresh_token")) mPortal->store().expireAccessTokens();
    if (request.path.endsWith("/v1/workspaces") && ++*listed == 2) mClockSeconds += 3600;
  });
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");
  EXPECT_EQ(mUnitsDone, 4);
  EXPECT_EQ(refreshRequests(), 1);
}

TEST_F(ContentSyncTest, ARefusedRenewalTriesTheTokenAnotherCopyStoredThenPausesTheSync) {
  markFirstSyncComplete();
  passesOf(1);
  // Another copy of the program renews first and stores the token it got in return.
  const QString spent = mCredentials->read(kRefreshEntry).value_or(QString());
  QString message;
  QVDAPIClient other(mPortal->baseURL(), mPortal->publishableKey());
  const auto renewed = other.RefreshSession(spent, message);
  ASSERT_TRUE(renewed) << message.toStdString();
  const QString stored = renewed->value("refresh_token").toString();
  mCredentials->write(kRefreshEntry, stored);
  mClockSeconds += 3600;
  mPortal->clearRequests();
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");
  EXPECT_EQ(refreshRequests(), 2);  // the spent token, then the stored one
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
  EXPECT_NE(mCredentials->read(kRefreshEntry).value_or(stored), stored);

  // Refused with nothing newer stored: the job ends and asks for "Refresh access".
  mClockSeconds += 3600;
  mPortal->clearRequests();
  mPortal->setFault(PortalStandIn::kRefreshToken, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 400,
                                                                       R"({"error_code":"refresh_token_not_found"})"));
  mNotice.calls.clear();
  mPreferences->remove(QVDPortal::InitialContentSyncKey(portalClient(), mDemo.workspaceID));
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry");
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_FALSE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
  EXPECT_EQ(mNotice.calls, QStringList({"Open", "BeginSynchronization", "Hide"}));
}

TEST_F(ContentSyncTest, RenewalsAtOnceShareOneRequestAndItsOutcome) {
  const auto renewOnTwoThreads = [this] {
    mPortal->clearRequests();
    std::atomic<int> renewed{0};
    const auto refresh = [&] {
      QString failure;
      if (QVDPortal::Auth(portalClient()).Refresh(failure)) ++renewed;
    };
    std::unique_ptr<QThread> first(QThread::create(refresh)), second(QThread::create(refresh));
    first->start();
    second->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isFinished() && second->isFinished(); }, 10000));
    return renewed.load();
  };
  // An outage answers both; the sign-in stays for the next try.
  mClockSeconds += 3600;
  mPortal->setFault(PortalStandIn::kRefreshToken, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 503, {}, 1));
  EXPECT_EQ(renewOnTwoThreads(), 0);
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());

  // The user-interface thread waits for a worker's renewal with its events flowing: the portal
  // here answers on this thread, so a blocked wait would see the request time out.
  mPortal->clearRequests();
  std::atomic<bool> workerRenewed{false};
  std::unique_ptr<QThread> worker(QThread::create([&] {
    QString failure;
    workerRenewed = QVDPortal::Auth(portalClient()).Refresh(failure);
  }));
  worker->start();
  QThread::msleep(300);
  QString message;
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).Refresh(message)) << message.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
  EXPECT_TRUE(workerRenewed);
  EXPECT_EQ(refreshRequests(), 1);
}

// The renewal goes only to a portal seen to answer: any status below 500 from the health route is
// an answer (a portal without the route says 404 or 405), a failing or silent one is not, and the
// saved sign-in then waits for the next try.
TEST_F(ContentSyncTest, TheHealthRoutesAnswerBelow500LetsTheRenewalGo) {
  using Fault = PortalStandIn::Fault;
  const struct {
    const char* what;
    Fault fault;
    bool renewed;
  } cases[] = {
      {"no such route", {Fault::Kind::Status, 404, R"({"reason_code":"NOT_FOUND"})"}, true},
      {"the method not allowed", {Fault::Kind::Status, 405, {}}, true},
      {"unavailable", {Fault::Kind::Status, 503, {}}, false},
      {"no answer", {Fault::Kind::Drop}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mClockSeconds += 3600;  // the access token has run out: the next work renews it
    mPortal->clearRequests();
    mPortal->setFault(PortalStandIn::kHealth, c.fault);
    const int checksBefore = mPortal->healthChecks();
    QString message;
    EXPECT_EQ(QVDPortal::Auth(portalClient()).Refresh(message), c.renewed) << message.toStdString();
    EXPECT_GT(mPortal->healthChecks(), checksBefore);
    EXPECT_EQ(refreshRequests(), c.renewed ? 1 : 0);
    EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
    mPortal->clearFaults();
  }
  // The saved sign-in a silent portal left alone still renews once it answers.
  QString message;
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).Refresh(message)) << message.toStdString();
  EXPECT_EQ(refreshRequests(), 1);
}

TEST_F(ContentSyncTest, ARealRunBuildsTheSeededLibrariesAndLeavesNothingToEstimate) {
  startTrustedDownloads();
  mPortal->seedDemoLibraries(mDemo.workspaceID);
  QVDPortal::setContentSyncPassForTests(portalClient(), nullptr);
  portalState().BeginBackgroundRefresh();  // brings the seeded lists, then runs the sync
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized") << mStatuses.join(" / ").toStdString();
  // The run, then the catalogue library's further condition (M1) fetched in the background.
  const qsizetype run = mStatuses.indexOf("Synchronizing data...");
  EXPECT_GE(run, 0);
  EXPECT_GT(mStatuses.indexOf("Synchronizing library conditions..."), run);
  EXPECT_GE(QVDPortal::ContentSyncCompletedUnits(portalClient()), 3);
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
  EXPECT_EQ(mNotice.calls.value(0), "Open");
  EXPECT_FALSE(mNotice.open);

  // Everything is on disk now: only the passes that find nothing are left, and a new run does no
  // unit and shows no window.
  qint64 units = -1, colours = -1, bytes = -1;
  QVDPortal::EstimateContentSyncWork(portalClient(), units, colours, bytes);
  EXPECT_EQ(QList<qint64>({units, colours, bytes}), QList<qint64>({2, 0, 0}));
  mNotice.calls.clear();
  mPortal->clearRequests();
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");
  EXPECT_EQ(QVDPortal::ContentSyncCompletedUnits(portalClient()), 0);
  EXPECT_EQ(mNotice.calls, QStringList());
}

TEST_F(ContentSyncTest, ARealRunCutShortGoesOnAtTheNextTriggerWithoutFetchingAgainWhatItBuilt) {
  startTrustedDownloads();
  mPortal->seedDemoLibraries(mDemo.workspaceID);
  QVDPortal::setContentSyncPassForTests(portalClient(), nullptr);
  // The workspace's own library fails; the catalogue libraries, built before it, stay built.
  mPortal->setFault(PortalStandIn::kColorLibraryColors, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 500));
  portalState().BeginBackgroundRefresh();
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data sync paused");
  EXPECT_FALSE(QVDPortal::InitialContentSyncComplete(portalClient()));

  mPortal->clearFaults();
  mPortal->clearRequests();
  // What the run itself asked, before a prefetch of further conditions may follow it.
  qsizetype runRequests = -1;
  portalState().setContentSyncStatusListener([&] {
    if (portalState().ContentSyncStatus() == "Data synchronized" && runRequests < 0) runRequests = mPortal->requests().size();
  });
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized");
  ASSERT_GT(runRequests, 0);
  for (const auto& request : mPortal->requests().mid(0, runRequests)) {
    EXPECT_FALSE(request.path.contains("/downloads/") || request.path.contains("/references"))
        << request.path.toStdString();
  }
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
}

TEST_F(ContentSyncTest, ABacklogRestsAfterEachUnitAsLongAsTheUnitTook) {
  markFirstSyncComplete();
  // Units of at least 40 ms; the worker rests at least as long after each before the next starts.
  constexpr qint64 kUnit = 40, kUnits = 4;
  QElapsedTimer clock;
  clock.start();
  auto times = std::make_shared<QList<QPair<qint64, qint64>>>();  // each unit's start and end
  auto mutex = std::make_shared<QMutex>();
  QVDPortal::setContentSyncPassForTests(portalClient(), [=](QString&) {
    QMutexLocker lock(mutex.get());
    if (times->size() >= kUnits) return true;
    const qint64 start = clock.elapsed();
    QThread::msleep(kUnit);
    times->append({start, clock.elapsed()});
    portalClient().state().contentSyncDidWork = true;
    return true;
  });
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncFinishes());
  QMutexLocker lock(mutex.get());
  ASSERT_EQ(times->size(), kUnits);
  for (qsizetype i = 1; i < times->size(); ++i)
    EXPECT_GE(times->at(i).first - times->at(i - 1).second, kUnit) << "no rest before unit " << i;
}

TEST_F(ContentSyncTest, ABacklogStartsNoUnitWhileAHistorySearchIsAtWork) {
  markFirstSyncComplete();
  // Units that take no time, so that only the search holds the next one back.
  constexpr int kUnits = 3;
  auto started = std::make_shared<std::atomic<int>>(0);
  QVDPortal::setContentSyncPassForTests(portalClient(), [=](QString&) {
    if (*started >= kUnits) return true;
    ++*started;
    portalClient().state().contentSyncDidWork = true;
    return true;
  });
  portalState().setHistorySearchInProgress(true);
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(QTest::qWaitFor([&] { return *started >= 1; }, 5000));
  QTest::qWait(400);
  EXPECT_EQ(*started, 1) << "a unit started beside the search";
  EXPECT_TRUE(QVDPortal::GeneralWorker(portalClient()));

  portalState().setHistorySearchInProgress(false);
  ASSERT_TRUE(syncFinishes());
  EXPECT_EQ(*started, kUnits);
}
