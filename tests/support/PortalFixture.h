#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <memory>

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

// A stand-in portal seeded with the demo account, fresh preferences and credentials in memory,
// and a portal state, a portal client made with it and pointed at the stand-in, and a colour-bar
// list of the test's own, as the shell makes the program's.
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
    QVDPortal::setColorBarList(portalClient(), &portalColorBars);
  }
  void TearDown() override {
    // The client's workers stop before the test's home, where they write, goes.
    ProcessState::resetAll();
    mClient.reset();
    handOver(nullptr);
    mPortal.reset();
    TempFolderTest::TearDown();
  }

  // Hands the state to the stores that read one, as the application object does with the
  // program's (nullptr takes it back): the job store and the library store.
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

  // A new start of the program: a new state and a new client made with it; the saved sign-in
  // stays. The old client's workers stop as it goes, before the state they read.
  void restart() {
    QVDPortal::RemoveAllRegisteredPortalColorBars(portalColorBars);
    mClient.reset();
    handOver(nullptr);
    mPortalState = std::make_unique<QVDPortal::PortalState>();
    handOver(mPortalState.get());
    mClient = std::make_unique<QVDPortal::PortalClient>(*mPortalState);
    QVDPortal::setColorBarList(portalClient(), &portalColorBars);
  }

  // The portal state the test hands to what it drives, as the shell owns the program's; the one
  // in use while the test runs.
  QVDPortal::PortalState& portalState() const { return *mPortalState; }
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
    QVDPortal::BeginPortalJobRun();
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
  std::unique_ptr<QVDPortal::PortalClient> mClient = std::make_unique<QVDPortal::PortalClient>(*mPortalState);
  std::unique_ptr<PortalStandIn> mPortal;
  PortalStandIn::Demo mDemo;
  std::shared_ptr<InMemoryCredentialStore> mCredentials;
  std::unique_ptr<T7NDictionary> mPreferences;
  T7NApp::ColorBarRegistry colorBars;
  QVDPortal::RegisteredColorBars portalColorBars{colorBars};
};
