// The content sync end to end through the shell's start-up and the real main window against the
// seeded stand-in portal: the first sync with its progress window, the portal's libraries in the
// library lists and the title; a shared setting sent once; a workspace switch prepared in the
// window; a quiet second start; an offline start from what was cached.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include "AppFixture.h"
#include "PortalStandIn.h"
#include "TestCertificate.h"
#include "app/MainGUI.h"
#include "controls/CanvasButton.h"
#include "controls/PagePanel.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryManager.h"
#include "platform/ProcessState.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/QVDPortalSyncNotice.h"
#include "portal_windows/WinTintoryLogin.h"
#include "settings/Configuration.h"
#include "support/ModalDialogs.h"

namespace {

// Writes down every sync-progress window that shows and the values its bar takes.
class NoticeWatcher : public QObject {
public:
  QList<QList<int>> shown;  // per window, its bar's values from the moment it showed

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* notice = qobject_cast<QVDPortalSyncNotice*>(watched);
    if (notice && event->type() == QEvent::Show && !mSeen.contains(notice)) {
      mSeen << notice;
      const qsizetype index = shown.size();
      shown.append(QList<int>{notice->Progress->value()});
      connect(notice->Progress, &QProgressBar::valueChanged, this, [this, index](int value) { shown[index] << value; });
    }
    return false;
  }

private:
  QList<QObject*> mSeen;
};

class ContentSyncRoadTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    QVDPortal::resetConnection();
    if (mBaseURL.isEmpty()) {
      mPortal = std::make_unique<PortalStandIn>(path("portal-standin.db"));
      ASSERT_TRUE(mPortal->start());
      mDemo = mPortal->seedDemo();
      mPortal->seedDemoLibraries(mDemo.workspaceID);
      const TestCertificate certificate = TestCertificate::make();
      ASSERT_TRUE(mPortal->startDownloads(certificate.certificate, certificate.key));
      QFile trusted(path("portal-downloads-ca.pem"));
      ASSERT_TRUE(trusted.open(QIODevice::WriteOnly) && trusted.write(certificate.certificate.toPem()) > 0);
      mBaseURL = mPortal->baseURL();
    }
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mBaseURL;
    settings.publishableKey = QString::fromLatin1(PortalStandIn::kDefaultPublishableKey);
    settings.requestTimeoutMs = 5000;
    settings.caFile = path("portal-downloads-ca.pem");
    settings.runEmail = PortalStandIn::kDemoEmail;
    settings.runPassword = PortalStandIn::kDemoPassword;
    QVDPortal::setSettings(settings);
    Credentials::setStore(mCredentials);
    WinTintoryLogin::Window::install();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) { return answer(question); });
    app().MakeMainWindow = [this] {
      window = std::make_unique<Shell::MainGUI>();
      window->show();
      return window.get();
    };
    qApp->installEventFilter(&notices);
  }

  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([] { return !QVDPortal::GeneralWorker(); }, 30000));
    qApp->removeEventFilter(&notices);
    window.reset();
    ProcessState::resetAll();
    AppTest::TearDown();
  }

  QVariant answer(const ModalQuestions::Question& question) {
    if (question.kind == QLatin1String("AccountMenu")) return accountChoice;
    if (question.kind != QLatin1String("WinTintoryLogin")) {
      messages << question.text;
      return QVariant(0);
    }
    duringNextModal<WinTintoryLogin::Window>([](WinTintoryLogin::Window& signIn) {
      // The run-only sign-in presses Login by itself; the window closes once the workspace is ready.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn.isVisible(); }, 15000));
    });
    return question.showModal();
  }

  // Ends this run of the program and begins the next on the same home.
  void startAgain() {
    TearDown();
    notices.shown.clear();
    SetUp();
    start();
  }

  bool synchronized() const {
    return QTest::qWaitFor([this] { return window && window->windowTitle().endsWith(" - Data synchronized"); }, 60000);
  }

  // The rows of the library page's list, once the page is on show.
  QStringList listedLibraries() const {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    SpotLibraryListBox* list = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage])->libraryList();
    QTest::qWaitFor([&] { return list->isVisible(); });
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }
  // Whether the list holds the seeded portal's three libraries.
  static bool holdsThePortalsLibraries(const QStringList& names) {
    return names.contains("Spot Ink Guide Coated") && names.contains("Spot Ink Guide Uncoated") &&
           names.contains("Brand Colours");
  }

  QList<QJsonObject> settingsPatches() const {
    QList<QJsonObject> sent;
    for (const auto& request : mPortal->requests())
      if (request.method == "PATCH" && request.path.endsWith("/settings"))
        sent << QJsonDocument::fromJson(request.body).object().value("settings").toObject();
    return sent;
  }

  std::unique_ptr<Shell::MainGUI> window;
  std::unique_ptr<PortalStandIn> mPortal;
  PortalStandIn::Demo mDemo;
  QString mBaseURL;  // kept once the stand-in has stopped
  std::shared_ptr<InMemoryCredentialStore> mCredentials = std::make_shared<InMemoryCredentialStore>();
  NoticeWatcher notices;
  QVariant accountChoice;
};

TEST_F(ContentSyncRoadTest, AFirstSyncShowsItsProgressAndFillsTheListsWhichStayForAQuietSecondAndAnOfflineStart) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  ASSERT_EQ(notices.shown.size(), 1);
  const QList<int> bar = notices.shown[0];
  EXPECT_TRUE(bar.contains(8)) << "synchronization begins";
  EXPECT_EQ(bar.last(), 100) << "finished";
  for (qsizetype step = 0; step + 1 < bar.size(); ++step) EXPECT_TRUE(bar[step] >= 5 && bar[step] <= 92) << bar[step];
  EXPECT_EQ(QVDPortalSyncNotice::Current(), nullptr);
  const QStringList libraries = listedLibraries();
  EXPECT_TRUE(holdsThePortalsLibraries(libraries)) << libraries.join(", ").toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

  // The observer chosen in the settings window reaches the workspace once.
  mPortal->clearRequests();
  window->ToolTab->setCurrentIndex(Shell::MainGUI::SettingsPage);
  auto* settings = static_cast<Configuration*>(window->tools[Shell::MainGUI::SettingsPage]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->Observer(1)->isVisible() && settings->Observer(1)->isEnabled(); }));
  QTest::mouseClick(settings->Observer(1), Qt::LeftButton, {}, settings->Observer(1)->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !settingsPatches().isEmpty() && !QVDPortal::GeneralWorker(); }, 15000));
  ASSERT_EQ(settingsPatches().size(), 1);
  EXPECT_EQ(settingsPatches()[0]["observer"].toString(), "10");

  startAgain();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  EXPECT_TRUE(notices.shown.isEmpty());
  EXPECT_EQ(listedLibraries(), libraries);

  mPortal.reset();  // nothing answers on its port any more
  startAgain();
  ASSERT_TRUE(window);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().endsWith(" - Working offline"); }))
      << window->windowTitle().toStdString();
  EXPECT_TRUE(notices.shown.isEmpty());
  EXPECT_EQ(listedLibraries(), libraries);
}

TEST_F(ContentSyncRoadTest, AWorkspaceChosenForTheFirstTimeIsPreparedInTheWindowThenSynchronized) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  QString message;
  ASSERT_TRUE(QVDPortal::LoadWorkspaces(message)) << message.toStdString();
  notices.shown.clear();

  accountChoice = "workspace:" + second;
  window->ShowAccountMenu();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  // Prepared in a window that the workspace's selection takes down again; the sync then shows
  // its own.
  ASSERT_FALSE(notices.shown.isEmpty());
  EXPECT_EQ(notices.shown.first().first(), 5) << "prepared";
  EXPECT_TRUE(notices.shown.last().contains(8)) << "synchronized";
  EXPECT_EQ(notices.shown.last().last(), 100) << "finished";
  EXPECT_EQ(QVDPortalSyncNotice::Current(), nullptr);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ContentSyncRoadTest, RefreshAccessIsSeenInTheTitleUntilItsRunHasEnded) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  QStringList titles;
  QElapsedTimer sinceRefresh;
  qint64 settledAfterMs = -1;
  const QObject listening;  // goes with the locals the listener writes to
  QObject::connect(window.get(), &QWidget::windowTitleChanged, &listening, [&](const QString& title) {
    titles << title.section(QStringLiteral(" - "), 1);
    if (title.endsWith(" - Data synchronized") && settledAfterMs < 0) settledAfterMs = sinceRefresh.elapsed();
  });
  mPortal->clearRequests();

  accountChoice = "refresh";
  sinceRefresh.start();
  window->ShowAccountMenu();
  EXPECT_TRUE(window->windowTitle().endsWith(" - Checking for updates...")) << window->windowTitle().toStdString();
  ASSERT_TRUE(synchronized()) << titles.join(" | ").toStdString();
  EXPECT_FALSE(mPortal->requests().isEmpty()) << "the portal was asked again";
  // The run's working state stayed long enough to be seen, though the stand-in answers at once,
  // and the title came back to the run's end.
  EXPECT_GE(settledAfterMs, QVDPortal::Settings().workingStatusShownMs);
  ASSERT_GE(titles.size(), 2);
  EXPECT_EQ(titles.first(), "Checking for updates...");
  EXPECT_EQ(titles.last(), "Data synchronized");
  for (const QString& between : titles.mid(1, titles.size() - 2)) EXPECT_TRUE(between.endsWith("...")) << between.toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
