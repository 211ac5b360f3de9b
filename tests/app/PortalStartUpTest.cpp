// The start-up end to end against the stand-in portal: the run-only demo sign-in on a fresh
// home, the saved sign-in of a second start, and the offline start once the portal is gone.
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>

#include "AnalyticsCollectorStandIn.h"
#include "AppFixture.h"
#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/WinPortalLogin.h"
#include "support/ModalDialogs.h"

class PortalStartUpTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    if (mBaseURL.isEmpty()) {
      mPortal = std::make_unique<PortalStandIn>(path("portal-standin.db"));
      ASSERT_TRUE(mPortal->start());
      mPortal->seedDemo();
      mBaseURL = mPortal->baseURL();
    }
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mBaseURL;
    settings.publishableKey = QString::fromLatin1(PortalStandIn::kDefaultPublishableKey);
    settings.requestTimeoutMs = 5000;
    settings.runEmail = PortalStandIn::kDemoEmail;
    settings.runPassword = PortalStandIn::kDemoPassword;
    QVDPortal::setSettings(settings);
    if (mKeychain) Credentials::setStore(mCredentials);
    WinPortalLogin::Window::install();
    asked.clear();
    signInReasons.clear();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      asked << question.kind;
      if (question.kind != QLatin1String("WinPortalLogin")) {
        messages << question.text;
        return QVariant(0);
      }
      signInReasons << question.text;
      duringNextModal<WinPortalLogin::Window>([](WinPortalLogin::Window& window) {
        // The run-only sign-in presses Login by itself; the window closes once the workspace is ready.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 15000));
      });
      return question.showModal();
    });
    app().MakeMainWindow = [this] {
      mMainWindow = std::make_unique<QWidget>();
      return mMainWindow.get();
    };
  }

  void TearDown() override {
    mMainWindow.reset();
    AppTest::TearDown();
  }

  // Ends this run of the program and begins the next on the same home.
  void startAgain() {
    TearDown();
    SetUp();
    start();
  }

  QString mainWindowTitle() const { return mMainWindow ? mMainWindow->windowTitle() : QString(); }

  // From now on each start finds no system credential store, as a machine without a keyring.
  void withoutKeychain() {
    mKeychain = false;
    Credentials::setStore(nullptr);
  }

  QStringList asked;
  QStringList signInReasons;  // what the sign-in window was opened with
  std::unique_ptr<PortalStandIn> mPortal;
  QString mBaseURL;  // kept once the stand-in has stopped
  bool mKeychain = true;  // a system credential store, kept across the starts
  std::shared_ptr<InMemoryCredentialStore> mCredentials = std::make_shared<InMemoryCredentialStore>();
  std::unique_ptr<QWidget> mMainWindow;
};

TEST_F(PortalStartUpTest, TheDemoAccountOpensTheMainWindowThenResumesThenStartsOffline) {
  start();
  EXPECT_EQ(startedCount, 1);
  EXPECT_EQ(asked, QStringList{"WinPortalLogin"});
  ASSERT_TRUE(mMainWindow);
  // The content sync the start began runs in the background and says how it ended.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindowTitle() == "Vexo Orvel 2 (2026.11.13) - Data synchronized"; }, 15000))
      << mainWindowTitle().toStdString();
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));

  startAgain();
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindowTitle() == "Vexo Orvel 2 (2026.11.13) - Data synchronized"; }, 15000))
      << mainWindowTitle().toStdString();
  EXPECT_FALSE(portalState.UsingOfflineCache());

  mPortal.reset();  // nothing answers on its port any more
  startAgain();
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_TRUE(portalState.UsingOfflineCache());
  // The main window opens from the snapshot; the portal's start-up behind it finds no portal.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindowTitle() == "Vexo Orvel 2 (2026.11.13) - Working offline"; }, 15000))
      << mainWindowTitle().toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(PortalStartUpTest, WithoutAKeychainTheSignInLastsInAPrivateEncipheredFile) {
  withoutKeychain();
  start();
  EXPECT_EQ(asked, QStringList{"WinPortalLogin"});
  ASSERT_TRUE(mMainWindow);
  const QString token = Credentials::store().read("portal-refresh-token").value_or(QString());
  ASSERT_FALSE(token.isEmpty());
  const QString secrets = dataFile("credentials.enc");
  for (const QString& file : {secrets, dataFile("credentials.key")}) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFile::permissions(file) & others) << file.toStdString();
  }
  QFile stored(secrets);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_FALSE(stored.readAll().contains(token.toUtf8()));
  stored.close();

  const quint16 port = mPortal->port();
  mPortal.reset();
  startAgain();
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_TRUE(portalState.UsingOfflineCache());
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindowTitle() == "Vexo Orvel 2 (2026.11.13) - Working offline"; }, 15000))
      << mainWindowTitle().toStdString();

  mPortal = std::make_unique<PortalStandIn>(path("portal-standin.db"));
  ASSERT_TRUE(mPortal->start(port));
  startAgain();
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindowTitle() == "Vexo Orvel 2 (2026.11.13) - Data synchronized"; }, 15000))
      << mainWindowTitle().toStdString();
  EXPECT_FALSE(portalState.UsingOfflineCache());
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));

  // A damaged file is kept aside and the start asks for the sign-in again, saying why.
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
  stored.write("damaged");
  stored.close();
  startAgain();
  EXPECT_EQ(asked, QStringList{"WinPortalLogin"});
  EXPECT_EQ(signInReasons, QStringList{"Your saved sign-in could not be read on this computer. Sign in again."});
  EXPECT_TRUE(QFile::exists(secrets + ".damaged"));
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST(ProgramStartUp, TheProgramSignsInWithTheRunOnlyDemoAccountAndReachesTheMainWindow) {
  QTemporaryDir home;
  PortalStandIn portal(QDir(home.path()).filePath("portal-standin.db"));
  ASSERT_TRUE(portal.start());
  portal.seedDemo();
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ORVEL_HOME", home.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("ORVEL_PORTAL_URL", portal.baseURL());
  environment.insert("ORVEL_PORTAL_KEY", portal.publishableKey());
  environment.insert("ORVEL_PORTAL_EMAIL", PortalStandIn::kDemoEmail);
  environment.insert("ORVEL_PORTAL_PASSWORD", PortalStandIn::kDemoPassword);
  AnalyticsCollectorStandIn collector;
  environment.insert("ORVEL_GA4_COLLECTOR_URL", collector.baseURL());
  // No session bus, so no system credential store: the sign-in goes to the program's own file.
  environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir(home.path()).filePath("no-session-bus"));
  program.setProcessEnvironment(environment);
  program.start(ORVEL_PROGRAM, QStringList());
  // The stand-in answers on this thread, so the wait goes through the event loop. The main window
  // writes to the debug log when it opens; it stays open, so the test ends the program then.
  QString output;
  const bool opened = QTest::qWaitFor(
      [&] {
        output += QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
        return (output.contains("App.opening GA4.Init") && !collector.requests().isEmpty()) ||
               program.state() == QProcess::NotRunning;
      },
      60000);
  program.kill();
  program.waitForFinished();
  output += QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
  EXPECT_TRUE(opened && output.contains("App.opening GA4.Init")) << output.toStdString();
  // Analytics starts with the main window, which reports its first screen with the installation.
  const QJsonArray events = collector.batches().value(0).value("events").toArray();
  EXPECT_EQ(events.at(1).toObject().value("name").toString(), "new_installation");
  EXPECT_FALSE(output.contains(collector.baseURL())) << "the collect address carries the secret";
  EXPECT_FALSE(output.contains(PortalStandIn::kDemoPassword));
  EXPECT_TRUE(output.contains("credential store cannot be reached")) << output.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("ApplicationData/Vexo Orvel 2/credentials.enc")));
  const auto requests = portal.requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const PortalStandIn::Request& request) {
    return request.path.endsWith("/settings");
  })) << "the demo workspace was activated";
}
