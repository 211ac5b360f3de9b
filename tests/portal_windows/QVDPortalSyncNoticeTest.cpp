// The sync-progress window: its texts and bar, and the one window the portal module reaches
// through its hook.
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "portal_windows/QVDPortalSyncNotice.h"
#include "support/ControlsTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

// An English locale, a main window to centre over and the window installed as the module's.
class SyncNoticeTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    mainWindow.setGeometry(100, 100, 1200, 800);
    MainGUI::setCurrent(&mainWindow);
    QVDPortalSyncNotice::Install(client);
  }
  void TearDown() override {
    QVDPortalSyncNotice::Uninstall(client);
    QLocale::setDefault(QLocale::c());
    ControlsTest::TearDown();
  }

  QVDPortal::SyncNotice hook() { return client.state().syncNotice; }
  QVDPortalSyncNotice& open() {
    EXPECT_TRUE(hook().Open());
    return *QVDPortalSyncNotice::Current();
  }

  QWidget mainWindow;
  // The client whose notice the window is, over a state of the test's own (nobody signed in).
  QVDPortal::PortalState portal;
  QVDPortal::PortalClient client{portal};
};

TEST_F(SyncNoticeTest, TheSizePhraseNamesMegabytesKilobytesAndColoursInTheUsersLocale) {
  const QLocale english(QLocale::English, QLocale::UnitedStates), german(QLocale::German, QLocale::Germany);
  const struct {
    qint64 colors;
    qint64 bytes;
    QLocale locale;
    const char* expected;
  } cases[] = {{0, 1048576, english, "1.0 MB of library data"},
               {0, 1048575, english, "1,024 KB of library data"},
               {0, 500, english, "0 KB of library data"},
               {0, 0, english, ""},
               {-5, -1, english, ""},
               {300, 0, english, "300 library colors"},
               {1200, 2621440, english, "2.5 MB of library data and 1,200 library colors"},
               {1200, 2621440, german, "2,5 MB of library data and 1.200 library colors"},
               {0, std::numeric_limits<qint64>::max(), english, "8,796,093,022,208.0 MB of library data"}};
  for (const auto& entry : cases) {
    EXPECT_EQ(QVDPortalSyncNotice::SizePhrase(entry.colors, entry.bytes, entry.locale), entry.expected)
        << entry.colors << " colours, " << entry.bytes << " bytes";
  }
}

TEST_F(SyncNoticeTest, TheStagesSetHeadingExplanationBarAndStatus) {
  QVDPortalSyncNotice& notice = open();
  EXPECT_EQ(notice.Progress->value(), 5);
  EXPECT_EQ(notice.ProgressStatus->text(), "Preparing workspace access...");

  notice.BeginPreparation();
  EXPECT_EQ(notice.Heading->text(), "Opening workspace");
  EXPECT_EQ(notice.Explanation->text(), "Vexo Orvel is confirming access and preparing this workspace.\n"
                                        "Synchronization will continue in the background.");
  notice.BeginSynchronization(0, 0, 0);
  EXPECT_EQ(notice.Heading->text(), "Synchronizing workspace");
  EXPECT_EQ(notice.Explanation->text(), "Vexo Orvel is synchronizing this workspace's libraries and color bars.\n"
                                        "You can continue working while synchronization finishes.");
  EXPECT_EQ(notice.Progress->value(), 8);
  EXPECT_EQ(notice.ProgressStatus->text(), "Preparing synchronization...");

  notice.UpdateEstimatedProgress(5, 10);
  notice.BeginSynchronization(6, 1200, 2621440);  // a new run in the same cycle
  EXPECT_EQ(notice.Progress->value(), 50);        // a bar above 8 stays where it is
  EXPECT_EQ(notice.mEstimatedUnits, 6);
  EXPECT_EQ(notice.Explanation->text(),
            "Vexo Orvel needs to synchronize about 2.5 MB of library data and 1,200 library colors for this workspace.\n"
            "You can continue working while synchronization finishes.");

  notice.FinishProgress();
  EXPECT_EQ(notice.Progress->value(), 100);
  EXPECT_EQ(notice.ProgressStatus->text(), "Workspace synchronized");
}

TEST_F(SyncNoticeTest, TheBarFollowsTheEstimateAndNeverPassesNinetyTwoBeforeTheEnd) {
  constexpr qint64 kHuge = std::numeric_limits<qint64>::max();
  const struct {
    qint64 begun;  // the estimate the window opened with
    qint64 completed;
    qint64 estimated;
    int value;
    qint64 units;  // mEstimatedUnits afterwards
    const char* status;
  } cases[] = {{0, 0, 0, 8, 0, "0 synchronization steps completed"},
               {0, 8, 0, 50, 0, "8 synchronization steps completed"},
               {0, 1000, 0, 91, 0, "1000 synchronization steps completed"},
               {0, 5, 10, 50, 10, "5 synchronization steps completed"},
               {0, 10, 10, 92, 10, "10 synchronization steps completed"},
               {0, 11, 10, 85, 12, "11 synchronization steps completed"},
               {0, 1, 4, 29, 4, "1 synchronization step completed"},
               {0, -3, 10, 8, 10, "0 synchronization steps completed"},
               {10, 5, 4, 50, 10, "5 synchronization steps completed"},  // a smaller estimate lowers nothing
               {-7, 0, -2, 8, 0, "0 synchronization steps completed"},
               {0, kHuge, 0, 92, 0, "9223372036854775807 synchronization steps completed"},
               {0, kHuge, 10, 92, kHuge, "9223372036854775807 synchronization steps completed"}};
  for (const auto& entry : cases) {
    QVDPortalSyncNotice notice(client);
    notice.BeginSynchronization(entry.begun, 0, 0);
    notice.UpdateEstimatedProgress(entry.completed, entry.estimated);
    const std::string name = std::to_string(entry.completed) + " of " + std::to_string(entry.estimated);
    EXPECT_EQ(notice.Progress->value(), entry.value) << name;
    EXPECT_EQ(notice.mEstimatedUnits, entry.units) << name;
    EXPECT_EQ(notice.ProgressStatus->text(), entry.status) << name;
  }
}

TEST_F(SyncNoticeTest, TheHookKeepsOneFloatingWindowWithoutACloseButtonOverTheMainWindow) {
  EXPECT_FALSE(hook().IsOpen());
  hook().BeginPreparation();  // nothing open: nothing happens
  hook().Hide();

  MainGUI::setCurrent(nullptr);
  EXPECT_FALSE(hook().Open());
  EXPECT_FALSE(hook().IsOpen());
  MainGUI::setCurrent(&mainWindow);

  QVDPortalSyncNotice& notice = open();
  EXPECT_TRUE(hook().Open());
  EXPECT_EQ(QVDPortalSyncNotice::Current(), &notice);  // reused, not a second one
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
  EXPECT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.parentWidget(), nullptr);
  const Qt::WindowFlags flags = notice.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(notice.minimumSize(), QSize(520, 232));
  EXPECT_EQ(notice.maximumSize(), QSize(520, 232));
  EXPECT_EQ(notice.windowTitle(), "Preparing your workspace");
  EXPECT_LE((notice.geometry().center() - mainWindow.geometry().center()).manhattanLength(), 4);  // frames aside
  EXPECT_TRUE(notice.Working->isTurning());
  EXPECT_EQ(notice.ContinueInBackground->text(), "Continue in background");
  EXPECT_FALSE(notice.ContinueInBackground->isDefault() || notice.ContinueInBackground->autoDefault());
  EXPECT_EQ(notice.Progress->toolTip(), "Estimated synchronization progress");

  hook().BeginSynchronization(2, 300, 0);
  hook().UpdateEstimatedProgress(1, 2);
  EXPECT_EQ(notice.Progress->value(), 50);
  hook().FinishProgress();
  EXPECT_EQ(notice.Progress->value(), 100);

  const QPointer<QVDPortalSyncNotice> closing(&notice);
  hook().Hide();
  EXPECT_FALSE(hook().IsOpen());
  EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
}

TEST_F(SyncNoticeTest, ContinueInBackgroundAndEscapeDismissTheWindowForTheCycle) {
  for (const bool escape : {false, true}) {
    QVDPortalSyncNotice& notice = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    if (escape) {
      QTest::keyClick(&notice, Qt::Key_Escape);
    } else {
      QTest::mouseClick(notice.ContinueInBackground, Qt::LeftButton);
    }
    EXPECT_FALSE(hook().IsOpen()) << escape;
    EXPECT_TRUE(QVDPortal::ContentSyncNoticeDismissed(client)) << escape;
  }
}

// A modal message opened while the notice floats in front must not be hidden behind the window it
// blocks: the notice steps aside until the message is answered, then comes back where it was.
TEST_F(SyncNoticeTest, TheNoticeGivesWayToAModalWindowOpenedAfterIt) {
  mainWindow.show();
  QVDPortalSyncNotice& notice = open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
  const QPoint where = notice.pos();
  for (const bool closedMeanwhile : {false, true}) {
    SCOPED_TRACE(closedMeanwhile ? "closed by the module meanwhile" : "still open");
    QVDPortalSyncNotice& shown = closedMeanwhile ? open() : notice;
    const QPointer<QVDPortalSyncNotice> watched(&shown);
    auto* message = new QMessageBox(QMessageBox::NoIcon, "Title", "Text", QMessageBox::Ok, &mainWindow);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(Qt::ApplicationModal);  // as exec() shows the program's messages
    message->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(message));
    EXPECT_FALSE(shown.isVisible());
    EXPECT_TRUE(hook().IsOpen());
    if (closedMeanwhile) hook().Hide();
    message->accept();
    if (closedMeanwhile) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isVisible(); }));
      EXPECT_EQ(shown.pos(), where);
      hook().Hide();
      EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    }
  }
}

// A notice that opens while a message is already up (the sync goes on behind an error box) is
// blocked in the middle of its own show: it waits behind the message, and comes, painted, once
// the message is answered.
TEST_F(SyncNoticeTest, ANoticeOpenedWhileAMessageIsUpWaitsUntilItIsAnswered) {
  mainWindow.show();
  auto* message = new QMessageBox(QMessageBox::NoIcon, "Title", "Text", QMessageBox::Ok, &mainWindow);
  message->setAttribute(Qt::WA_DeleteOnClose);
  message->setWindowModality(Qt::ApplicationModal);
  message->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(message));
  QVDPortalSyncNotice& notice = open();
  notice.BeginPreparation();
  QApplication::processEvents();
  EXPECT_FALSE(notice.isVisible());
  ASSERT_TRUE(notice.windowHandle());
  EXPECT_FALSE(notice.windowHandle()->isVisible()) << "on the screen, but never painted";
  EXPECT_TRUE(hook().IsOpen());
  message->accept();
  EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isVisible() && notice.windowHandle()->isVisible(); }));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&notice));
}

using SyncNoticeScreenshots = ScreenshotsOf<SyncNoticeTest>;

// The middle row of the bar as drawn, inside its frame.
QList<QColor> barAsDrawn(QVDPortalSyncNotice& notice) {
  const QImage shown = notice.grab().toImage();
  const QRect bar = notice.Progress->geometry().adjusted(3, 0, -3, 0);
  QList<QColor> row;
  for (int x = bar.left(); x <= bar.right(); ++x) row << shown.pixelColor(x, bar.center().y());
  return row;
}

// The share of the bar drawn otherwise than its empty groove.
double filledShare(const QList<QColor>& row, const QColor& groove) {
  return double(std::count_if(row.begin(), row.end(), [&](const QColor& colour) { return colour != groove; })) /
         double(row.size());
}

// Each stage is drawn as it is told: on the theme's field colour, and the bar filled a little
// while preparing, about two fifths at 9 of 24 steps, and wholly at the finish.
TEST_P(SyncNoticeScreenshots, PreparationProgressAndFinish) {
  QVDPortalSyncNotice& notice = open();
  notice.BeginPreparation();
  save(notice, "sync-notice-preparation");
  const QList<QColor> preparing = barAsDrawn(notice);
  const QColor groove = preparing.last();
  EXPECT_EQ(notice.grab().toImage().pixelColor(4, 4), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  notice.BeginSynchronization(24, 3000, 2621440);
  notice.UpdateEstimatedProgress(9, 24);
  save(notice, "sync-notice-progress");
  const double atNine = filledShare(barAsDrawn(notice), groove);
  notice.FinishProgress();
  save(notice, "sync-notice-finish");
  const double finished = filledShare(barAsDrawn(notice), groove);

  EXPECT_LT(filledShare(preparing, groove), 0.1);
  EXPECT_NEAR(atNine, 0.4, 0.05);
  EXPECT_GT(finished, 0.97);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SyncNoticeScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
