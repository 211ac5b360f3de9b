// A second copy of the program on a test's home, as a user starting the program twice would:
//   portal_peer <home> <portal base address> <publishable key>
// It opens the home's history and portal cache, signs the demo account in to the stand-in
// portal, prints "ready" and waits for a line on its input, then runs its content sync to the
// end. It prints the sync's status and exits with 0 when that is "Data synchronized".
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>

#include "PortalStandIn.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "portal/QVDPortalWorker.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"
#include "preferences/T7NDictionary.h"
#include "support/ColourManagement.h"

namespace {

bool workersFinish(QVDPortal::PortalClient& client) {
  return QTest::qWaitFor(
      [&client] {
        return !QVDPortal::GeneralWorker(client) && !QVDPortal::BackgroundRefreshPending(client) &&
               !QVDPortal::ContentSyncPending(client);
      },
      120000);
}

int run(const QString& home, const QString& baseURL, const QString& publishableKey) {
  // The program's portal state, the job store made with it and its client, as its shell owns them.
  QVDPortal::PortalState portal;
  T7NApp::JobStore jobs(portal);
  auto client = std::make_unique<QVDPortal::PortalClient>(portal);
  Folders::setOverrideRoot(home);
  if (!startColourManagement(QDir(home).filePath("data"))) return 3;
  T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  QVDPortal::ConnectionSettings settings;
  settings.baseURL = baseURL;
  settings.publishableKey = publishableKey;
  settings.requestTimeoutMs = 20000;
  QVDPortal::setSettings(settings);
  Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
  T7NDictionary preferences(QDir(home).filePath("prefs.json"), QString());
  T7NApp::setPreferences(&preferences);
  jobs.setHistory(T7NApp::HistoryDB().GetDatabase(QDir(home).filePath("history.db"),
                                                  StorageSettings::historyDatabaseKey(), T7NApp::HistoryDB::kVersion));
  int result = 4;
  if (jobs.history()) {
    // The sync starts when the test says so, so that both programs upload at once.
    QVDPortal::HoldContentSyncBack(*client, true);
    std::optional<QJsonObject> signInReply, workspacesReply;
    QString message;
    if (QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply, workspacesReply,
                                 message) &&
        QVDPortal::CompleteSignIn(*client, PortalStandIn::kDemoEmail, signInReply, workspacesReply, message) &&
        workersFinish(*client)) {
      std::printf("ready\n");
      std::fflush(stdout);
      std::string go;
      std::getline(std::cin, go);
      QVDPortal::HoldContentSyncBack(*client, false);
      QVDPortal::BeginContentSync(*client);
      const bool finished = workersFinish(*client);
      std::printf("%s\n", qPrintable(portal.ContentSyncStatus()));
      result = finished && portal.ContentSyncStatus() == QLatin1String("Data synchronized") ? 0 : 1;
    } else {
      std::printf("sign-in failed: %s\n", qPrintable(message));
      result = 2;
    }
  }
  client.reset();
  T7NApp::reset();
  T7NApp::resetColorBars();
  jobs.setHistory(nullptr);
  T7NApp::setPreferences(nullptr);
  Credentials::setStore(nullptr);
  T7NCM::setDefaultTolerance(nullptr);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 4) {
    std::fprintf(stderr, "usage: portal_peer <home> <portal base address> <publishable key>\n");
    return 64;
  }
  return run(arguments[1], arguments[2], arguments[3]);
}
