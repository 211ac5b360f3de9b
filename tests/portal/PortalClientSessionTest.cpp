// What one portal client keeps of its session is its own: a second client, over a state of its
// own, neither resets nor reads it, and a client made over a state already signed in leaves
// that state's workspace as it found it.

#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <atomic>

#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"
#include "portal/QVDPortalWorker.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "support/MeasuredJob.h"
#include "support/PortalJobsFixture.h"

namespace {

using PortalClientSessionTest = PortalJobsTest;

// One upload unit of the client's content sync: true when a job went up.
bool uploadOne(QVDPortal::PortalClient& client, QString& message) {
  QVDAPIClient api = QVDPortal::CreateAPIClient(client);
  return QVDPortal::SyncNextPortalJob(client, api, message);
}

}  // namespace

// The run lists its jobs once: a job saved after that waits for the next run, however another
// client's runs begin and end meanwhile.
TEST_F(PortalClientSessionTest, TwoClientsOverTwoStatesWalkTheirOwnListOfJobs) {
  ASSERT_TRUE(MeasuredJob::saved(jobStore(), "First"));
  ASSERT_TRUE(MeasuredJob::saved(jobStore(), "Second"));
  QString message;
  QVDPortal::BeginPortalJobRun(portalClient());
  ASSERT_TRUE(uploadOne(portalClient(), message)) << message.toStdString();
  ASSERT_TRUE(MeasuredJob::saved(jobStore(), "Saved after the run listed its jobs"));

  QVDPortal::PortalState otherState;
  QVDPortal::PortalClient other(otherState);
  QVDPortal::BeginPortalJobRun(other);
  EXPECT_FALSE(uploadOne(other, message)) << "nobody is signed in there";

  EXPECT_TRUE(uploadOne(portalClient(), message)) << message.toStdString();
  EXPECT_FALSE(uploadOne(portalClient(), message)) << "the job saved later is the next run's";
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  QVDPortal::BeginPortalJobRun(portalClient());
  EXPECT_TRUE(uploadOne(portalClient(), message)) << message.toStdString();
}

// A client made over a signed-in state (a new start of the client within one run) finds the
// workspace's content still bound to it, and its manifest, where searches and uploads read them.
TEST_F(PortalClientSessionTest, AClientMadeOverASignedInStateKeepsItsWorkspaceBinding) {
  ASSERT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  QVDPortal::ResetPortalJobManifest(portalClient(), mDemo.workspaceID);
  const auto manifest = portalState().PortalJobManifest();
  ASSERT_TRUE(manifest);

  mClient.reset();
  mClient = std::make_unique<QVDPortal::PortalClient>(portalState());
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  EXPECT_EQ(portalState().PortalJobManifest(), manifest);
  EXPECT_TRUE(portalState().HistorySearchReady());
}

// Each piece of a session, set on one client and then touched through a second client over a
// state of its own: the first keeps what it had, and the second has none of it.
TEST_F(PortalClientSessionTest, EachClientKeepsItsOwnSessionBesideASecondOne) {
  const QJsonObject oneLibrary{{"workspace_id", mDemo.workspaceID},
                               {"libraries", QJsonArray{QJsonObject{{"library_id", "lib-1"}, {"is_available", true}}}}};
  int historyChanges = 0, suggestionChanges = 0, settingsTold = 0;
  const struct Piece {
    const char* name;
    // Sets the piece on the client, touches it through the other, and answers what each holds
    // (first, then second).
    std::function<void(QVDPortal::PortalClient&)> set;
    std::function<void(QVDPortal::PortalClient&)> touch;
    std::function<int(QVDPortal::PortalClient&)> held;
  } pieces[] = {
      {"the mark that the history moved to another workspace",
       [&](auto& client) {
         QVDPortal::ResetPortalJobManifest(client, mDemo.workspaceID);
         QVDPortal::ResetPortalJobManifest(client, "ws-other");
       },
       [](auto& client) { QVDPortal::ClearPortalJobManifest(client); },
       [](auto& client) { return int(QVDPortal::PortalHistoryChanged(client)); }},
      {"the colour-bar manifest",
       [&](auto& client) { QVDPortal::ResetWorkspaceColorBarManifest(client, mDemo.workspaceID); },
       [](auto& client) { QVDPortal::ClearWorkspaceColorBarManifest(client); },
       [](auto& client) { return int(!QVDPortal::WorkspaceColorBarManifestWorkspaceID(client).isEmpty()); }},
      {"the catalogue libraries listed", [&](auto& client) { QVDPortal::ApplyManagedLibraries(client, oneLibrary); },
       [](auto& client) { QVDPortal::ApplyManagedLibraries(client, std::nullopt); },
       [](auto& client) { return int(QVDPortal::ManagedLibraries(client).size()); }},
      {"the history browsers told of a changed history",
       [&](auto& client) {
         QVDPortal::setHistoryListener(client, {[&] { ++historyChanges; }, [&](bool) { ++suggestionChanges; }});
       },
       [](auto& client) {
         QVDPortal::NotifyPortalHistoryChanged(client);
         QVDPortal::NotifyPortalHistorySuggestionsChanged(client, true);
       },
       [&](auto& client) {
         const int before = historyChanges + suggestionChanges;
         QVDPortal::NotifyPortalHistoryChanged(client);
         QVDPortal::NotifyPortalHistorySuggestionsChanged(client, false);
         return (historyChanges + suggestionChanges - before) / 2;
       }},
      {"the settings panels told of applied settings",
       [&](auto& client) { QVDPortal::setWorkspaceSettingsUpdated(client, [&] { ++settingsTold; }); },
       [](auto& client) {
         QVDPortal::Connection::holdReplies(client, {.settings = QJsonObject{{"workspace_id", "ws-other"}}});
         QVDPortal::FollowWorkspaceSettingsRight(client);
       },
       [&](auto& client) {
         const int before = settingsTold;
         client.state().toldSettingsRight.reset();
         QVDPortal::FollowWorkspaceSettingsRight(client);
         return settingsTold - before;
       }},
  };
  for (const Piece& piece : pieces) {
    QVDPortal::PortalState otherState;
    QVDPortal::PortalClient other(otherState);
    piece.set(portalClient());
    const int before = historyChanges + suggestionChanges + settingsTold;
    piece.touch(other);
    EXPECT_EQ(historyChanges + suggestionChanges + settingsTold, before) << piece.name << ": the second told the first";
    EXPECT_EQ(piece.held(portalClient()), 1) << piece.name;
    EXPECT_EQ(piece.held(other), 0) << piece.name;
  }
}

// A client let go of stops its own workers before it goes; another client's go on.
TEST_F(PortalClientSessionTest, ASecondClientLetGoOfLeavesTheFirstsWorkerRunning) {
  std::atomic<bool> released{false}, interrupted{false};
  auto* job = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave, portalClient());
  job->Job = [&](QVDPortalWorker& self, QString&) {
    while (!released && !self.isInterruptionRequested()) QThread::msleep(5);
    interrupted = self.isInterruptionRequested();
    return true;
  };
  portalClient().state().worker = job;
  job->start();
  {
    QVDPortal::PortalState otherState;
    QVDPortal::PortalClient other(otherState);
  }
  EXPECT_FALSE(interrupted);
  released = true;
  EXPECT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 10000));
  EXPECT_FALSE(interrupted);
}

// Each client hears the store's saves and what the API client's calls find of the portal
// through registrations of its own: a second client that starts and ends leaves the first
// hearing both.
TEST_F(PortalClientSessionTest, ASecondClientsEndLeavesTheFirstHearingSavesAndAnswers) {
  QVDPortal::HoldContentSyncBack(portalClient(), true);  // a save is then only counted
  {
    QVDPortal::PortalState otherState;
    QVDPortal::PortalClient other(otherState);
    QVDPortal::Initialize(other);
  }
  const qint64 requested = portalState().ContentSyncRequestCount();
  ASSERT_TRUE(MeasuredJob::saved(jobStore(), "Saved after the second client ended"));
  EXPECT_EQ(portalState().ContentSyncRequestCount(), requested + 1) << "the first client's sync heard the save";

  ASSERT_FALSE(QVDPortal::PortalIsAway(portalClient()));
  QVDAPIClient unreachable(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("key"));
  unreachable.AccessToken = QStringLiteral("token");
  QString message;
  EXPECT_FALSE(unreachable.Get("/v1/workspaces", message));
  EXPECT_TRUE(QTest::qWaitFor([this] { return QVDPortal::PortalIsAway(portalClient()); }, 5000))
      << "the first client heard that the portal gave no answer";
}
