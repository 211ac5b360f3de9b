// The content sync end to end through the shell's start-up and the real main window against the
// seeded stand-in portal: the first sync with its progress window, the portal's libraries in the
// library lists and the title; a shared setting sent once; a workspace switch prepared in the
// window; a quiet second start; an offline start from what was cached.
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>

#include "PortalAppFixture.h"
#include "controls/CanvasButton.h"
#include "settings/Configuration.h"

namespace {

using ContentSyncRoadTest = PortalAppTest;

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
