// The start-up end to end against the stand-in portal: the run-only demo sign-in on a fresh
// home, the saved sign-in of a second start, and the offline start once the portal is gone.
#include <QTest>
#include <QWidget>

#include "AppFixture.h"
#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/windows/WinTintoryLogin.h"
#include "support/ModalDialogs.h"

class PortalStartUpTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    QVDPortal::resetConnection();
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
    Credentials::setStore(mCredentials);
    WinTintoryLogin::Window::install();
    asked.clear();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      asked << question.kind;
      if (question.kind != QLatin1String("WinTintoryLogin")) {
        messages << question.text;
        return QVariant(0);
      }
      duringNextModal<WinTintoryLogin::Window>([](WinTintoryLogin::Window& window) {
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
    QVDPortal::resetConnection();
    QVDPortal::setSettings({});
    Credentials::setStore(nullptr);
    AppTest::TearDown();
  }

  // Ends this run of the program and begins the next on the same home.
  void startAgain() {
    TearDown();
    SetUp();
    start();
  }

  QString mainWindowTitle() const { return mMainWindow ? mMainWindow->windowTitle() : QString(); }

  QStringList asked;
  std::unique_ptr<PortalStandIn> mPortal;
  QString mBaseURL;  // kept once the stand-in has stopped
  std::shared_ptr<InMemoryCredentialStore> mCredentials = std::make_shared<InMemoryCredentialStore>();
  std::unique_ptr<QWidget> mMainWindow;
};

TEST_F(PortalStartUpTest, TheDemoAccountOpensTheMainWindowThenResumesThenStartsOffline) {
  start();
  EXPECT_EQ(startedCount, 1);
  EXPECT_EQ(asked, QStringList{"WinTintoryLogin"});
  ASSERT_TRUE(mMainWindow);
  EXPECT_EQ(mainWindowTitle(), "Vexo Orvel 2 (2026.11.13)");
  EXPECT_TRUE(QVDPortal::AccessValidated());

  startAgain();
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_EQ(mainWindowTitle(), "Vexo Orvel 2 (2026.11.13)");
  EXPECT_FALSE(QVDPortal::UsingOfflineCache());

  mPortal.reset();  // nothing answers on its port any more
  startAgain();
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  EXPECT_TRUE(QVDPortal::UsingOfflineCache());
  EXPECT_EQ(mainWindowTitle(), "Vexo Orvel 2 (2026.11.13) - Working offline");
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
