#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <memory>
#include <tuple>

#include "PortalStandIn.h"
#include "TestCertificate.h"
#include "platform/CredentialStore.h"
#include "platform/ProcessState.h"
#include "portal/QVDPortalAuth.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "portal/QVDPortalWorker.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/TempFolder.h"
#include "support/TestWorkPool.h"

// A stand-in portal seeded with the demo account, fresh preferences and credentials in memory,
// and a portal state of the test's own with what the shell makes with the program's: the job
// store, the colour-bar list and a portal client pointed at the stand-in.
class PortalTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    handOver(mPortalState.get());
    mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
    ASSERT_TRUE(mPortal->start());
    mDemo = mPortal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mPortal->baseURL();
    settings.publishableKey = mPortal->publishableKey();
    settings.requestTimeoutMs = 2000;
    QVDPortal::setSettings(settings);
    mCredentials = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(mCredentials);
    mPreferences = std::make_unique<T7NDictionary>(path("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    QVDPortal::setColorBarList(portalClient(), &portalColorBars());
  }
  void TearDown() override {
    // The client's workers stop before the test's home, where they write, goes.
    ProcessState::resetAll();
    mClient.reset();
    handOver(nullptr);
    jobStore().setHistory(nullptr);  // closed while its folder is there
    mPortal.reset();
    TempFolderTest::TearDown();
  }

  // Hands the state to the store that reads one, as the application object does with the
  // program's (nullptr takes it back): the library store.
  static void handOver(QVDPortal::PortalState* state) { QVDPortal::setServicesPortalState(state); }

  // Signs the demo account in through the module, as the sign-in window does.
  bool signIn(QString& message) {
    std::optional<QJsonObject> signInReply, workspacesReply;
    if (!QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                  workspacesReply, message)) {
      return false;
    }
    return QVDPortal::CompleteSignIn(portalClient(), PortalStandIn::kDemoEmail, signInReply, workspacesReply, message);
  }

  // A new start of the program: a new state, with a job store and a colour-bar list of its own
  // that keep the open history and the local bars listed, and a new client made with it; the
  // saved sign-in stays. The old client's workers stop as it goes, before the state they read.
  void restart() {
    QVDPortal::RemoveAllRegisteredPortalColorBars(portalColorBars());
    mClient.reset();
    handOver(nullptr);
    const auto history = jobStore().history();
    T7NApp::ColorBarRegistry& before = colorBars();
    auto listed = std::make_tuple(before.colorBars, before.local, before.listedOwner, before.listener);
    mMade.reset();
    mPortalState = std::make_unique<QVDPortal::PortalState>();
    mMade = std::make_unique<MadeWithState>(*mPortalState);
    jobStore().setHistory(history);
    std::tie(colorBars().colorBars, colorBars().local, colorBars().listedOwner, colorBars().listener) = listed;
    handOver(mPortalState.get());
    mClient = std::make_unique<QVDPortal::PortalClient>(*mPortalState);
    QVDPortal::setColorBarList(portalClient(), &portalColorBars());
  }

  // The portal state the test hands to what it drives, as the shell owns the program's; the one
  // in use while the test runs.
  QVDPortal::PortalState& portalState() const { return *mPortalState; }
  // The job store and the saved colour bars made with it, and the portal's bars among those.
  T7NApp::JobStore& jobStore() const { return mMade->jobs; }
  T7NApp::ColorBarRegistry& colorBars() const { return mMade->colorBars; }
  QVDPortal::RegisteredColorBars& portalColorBars() const { return mMade->portalColorBars; }
  // The portal client the test drives, made with that state, as the shell owns the program's.
  QVDPortal::PortalClient& portalClient() const { return *mClient; }

  static void setRequestTimeout(int milliseconds) {
    auto settings = QVDPortal::Settings();
    settings.requestTimeoutMs = milliseconds;
    QVDPortal::setSettings(settings);
  }
  // The demo account's right to change the workspace's libraries, as the portal records it.
  void setLibraryRight(bool canModify) {
    PortalStandInStore::Member owner;
    owner.role = "owner";
    owner.canModifyLibraries = canModify;
    owner.canViewAllHistory = true;
    mPortal->store().addMember(mDemo.workspaceID, mDemo.accountID, owner);
  }

  // Starts the stand-in's HTTPS download listener with a certificate the client trusts.
  void startTrustedDownloads() {
    const TestCertificate certificate = TestCertificate::make();
    ASSERT_TRUE(mPortal->startDownloads(certificate.certificate, certificate.key));
    QFile ca(path("ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(certificate.certificate.toPem());
    ca.close();
    auto settings = QVDPortal::Settings();
    settings.caFile = path("ca.pem");
    QVDPortal::setSettings(settings);
  }

  // One run of the content sync's passes on this thread, as the worker runs them: the units
  // done, and the run's message (empty when it ended well).
  struct Run {
    int units = 0;
    QString message;
  };
  Run runSync() {
    QVDPortal::BeginPortalJobRun(portalClient());
    Run run;
    for (;;) {
      if (!QVDPortal::SyncNextManagedArtifact(portalClient(), run.message)) return run;
      if (!QVDPortal::ContentSyncPassDidWork(portalClient())) return run;
      ++run.units;
    }
  }

  // Forgets the cloud history values that collections kept for later runs, as on a computer
  // where none ran before: the next collection without values in memory reads every job.
  void forgetKeptHistoryValues() {
    const QString folder = portalState().Cache()->QCHistoryFolder();
    ASSERT_FALSE(folder.isEmpty());  // an empty folder is the working folder
    QDirIterator kept(folder, {"cloud-history.values"}, QDir::Files, QDirIterator::Subdirectories);
    while (kept.hasNext()) QFile::remove(kept.next());
  }

  bool refreshRunning() { return QVDPortal::GeneralWorker(portalClient()) || QVDPortal::BackgroundRefreshPending(portalClient()); }
  bool refreshFinishes() { return QTest::qWaitFor([this] { return !refreshRunning(); }, 10000); }

  std::unique_ptr<QVDPortal::PortalState> mPortalState = std::make_unique<QVDPortal::PortalState>();
  // What the shell makes with its state, made again with each state.
  struct MadeWithState {
    explicit MadeWithState(QVDPortal::PortalState& portal) : jobs(portal, &testWorkPool()), colorBars(portal) {}
    T7NApp::JobStore jobs;
    T7NApp::ColorBarRegistry colorBars;
    QVDPortal::RegisteredColorBars portalColorBars{colorBars};
  };
  std::unique_ptr<MadeWithState> mMade = std::make_unique<MadeWithState>(*mPortalState);
  // Made after what its workers touch, so that it goes, and they stop, first.
  std::unique_ptr<QVDPortal::PortalClient> mClient = std::make_unique<QVDPortal::PortalClient>(*mPortalState);
  std::unique_ptr<PortalStandIn> mPortal;
  PortalStandIn::Demo mDemo;
  std::shared_ptr<InMemoryCredentialStore> mCredentials;
  std::unique_ptr<T7NDictionary> mPreferences;
};
