#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/MainMenuBar.h"
#include "app/OrvelApplication.h"
#include "colour/T7NCMProfiles.h"
#include "controls/MenuItems.h"
#include "edition/OEMControl.h"
#include "instruments/DeferredCalls.h"
#include "instruments/ThirdPartyLibraries.h"
#include "io/IoSettings.h"
#include "model/ModelSettings.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "platform/ProcessState.h"
#include "portal/PortalClient.h"
#include "portal/QVDPortalClient.h"
#include "analytics/GA4Client.h"
#include "library_server/ServerBookmark.h"
#include "library_server/T7NServerSocket.h"
#include "cloud_libraries/TintoryManager.h"
#include "settings/AdminLock.h"
#include "storage/StorageSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/TempFolder.h"
#include "ShellObjects.h"
#include "support/TestWorkPool.h"

// A fresh home for each test, an application object made by early start-up, the messages it
// shows and how it ended. Instrument libraries are looked for in an empty folder unless a test
// says otherwise.
class AppTest : public TempFolderTest {
protected:
  // The program's portal state as the shell owns it, and the filter values' session of it: made
  // before and let go after the window.
  QVDPortal::PortalState portalState;
  QVDPortal::HistoryValuesSession historyValues{portalState, &testWorkPool()};
  // The client of one start, made afresh with each, as each start of the program makes its own.
  QVDPortal::PortalClient& portalClient() const { return *mClient; }
  std::unique_ptr<QVDPortal::PortalClient> mClient;

  void SetUp() override {
    TempFolderTest::SetUp();
    useTestSettings();
    messages.clear();
    exitCodes.clear();
    startedCount = 0;
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.text;
      return QVariant(0);
    });
    QDir().mkpath(path("no-libraries"));
    handStoresThePortalState(&portalState);
    mClient = std::make_unique<QVDPortal::PortalClient>(portalState);
  }

  void TearDown() override {
    mApp.reset();
    // Its portal workers stop before the test's home, where they write, goes.
    ProcessState::resetAll();
    mClient.reset();
    handStoresThePortalState(nullptr);
    TempFolderTest::TearDown();
  }

  static void useTestSettings() {
    AdminLock::setPasswordIterations(1000);  // the real count only makes every check slow
    // Secrets go to the file in the test's own home, never to the user's credential store.
    Credentials::setSystemStoreReachable(false);
  }

  App& app() {
    if (!mApp) {
      mApp = EarlyStartup(portalClient(), shell.jobs, shell.colorBars, shell.portalColorBars, shell.work);
      mApp->MakeMainWindow = [] { return nullptr; };  // a main window that stays open
      QObject::connect(mApp.get(), &App::exitRequested, [this](int code) { exitCodes << code; });
      QObject::connect(mApp.get(), &App::started, [this] { ++startedCount; });
    }
    return *mApp;
  }

  // A sign-in that passes the start-up's gate at once, as a completed sign-in does: the portal
  // state holds the user and one selected workspace. (A remembered sign-in needs the portal's
  // answer; the portal tests cover that against the stand-in.)
  static void rememberSignIn(QVDPortal::PortalState& portal) {
    portal.setSignedInUser(QStringLiteral("user-1"), QStringLiteral("user@example.com"));
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = QStringLiteral("ws-1");
    portal.setWorkspaces({workspace});
    portal.setSelectedWorkspaceID(QStringLiteral("ws-1"));
    WinPortalLogin::setSignInWindow([](QVDPortal::PortalClient&, const QString&, QWidget*) { return true; });
  }
  void rememberSignIn() { rememberSignIn(portalState); }

  // Writes preferences before the start, as an earlier run would have left them.
  void writePreferences(const QVariantMap& entries) {
    QDir().mkpath(Folders::preferences());
    T7NDictionary preferences(preferencesFile(), AppSettings::preferencesPassword());
    for (auto it = entries.begin(); it != entries.end(); ++it) preferences.insert(it.key(), it.value());
    ASSERT_TRUE(preferences.save());
  }

  QString preferencesFile() const { return QDir(Folders::preferences()).filePath("Vexo Orvel 2.prefs"); }
  QString dataFolder() const { return QDir(Folders::applicationData()).filePath("Vexo Orvel 2"); }
  QString dataFile(const QString& name) const { return QDir(dataFolder()).filePath(name); }

  void writeDataFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(dataFolder());
    QFile file(dataFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Runs the start-up and the event loop until it reached the main window or quit.
  void start() {
    app().Event_Opening();
    const QDeadlineTimer deadline(20000);
    while (startedCount == 0 && exitCodes.isEmpty() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  QStringList messages;
  QList<int> exitCodes;
  int startedCount = 0;
  ShellObjects shell{portalState};

private:
  std::unique_ptr<App> mApp;
};
