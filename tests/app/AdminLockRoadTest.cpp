// The administrator lock end to end in the real main window: a password set and the lock
// switched on from the Tools menu put the settings and the library page behind their covers, a
// restart finds them still covered, and the password typed in other letter case opens them.
#include <QTest>

#include "MainGUIFixture.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "libraries/LibraryManager.h"
#include "settings/AdminLock.h"
#include "settings/Configuration.h"

namespace {

class AdminLockRoadTest : public MainGUITest {
protected:
  LibraryManager* libraryPage() const {
    return static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage]);
  }
  Configuration* settingsPage() const {
    return static_cast<Configuration*>(window->tools[Shell::MainGUI::SettingsPage]);
  }
  // Which page each window shows: 1 is its lock cover.
  std::pair<int, int> covers() {
    for (const int page : {Shell::MainGUI::LibraryPage, Shell::MainGUI::SettingsPage}) {
      window->ToolTab->setCurrentIndex(page);
      QApplication::processEvents();
    }
    return {libraryPage()->PagePanel2()->currentIndex(), settingsPage()->PagePanel1->currentIndex()};
  }
  // Picks a Tools menu item as the user does: the menu's items are enabled as it opens.
  void pick(const QString& item) {
    application->Event_MenuBarSelected();
    QAction* action = MenuItems::find(item);
    ASSERT_TRUE(action && action->isEnabled()) << item.toStdString();
    action->trigger();
  }
  static void click(QWidget* control) {
    ASSERT_TRUE(control->isVisible() && control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  }
};

TEST_F(AdminLockRoadTest, TheToolsMenuLocksBothWindowsARestartKeepsThemLockedAndOtherLetterCaseUnlocks) {
  make();
  EXPECT_EQ(covers(), std::make_pair(0, 0));
  answer("WinSetPassword", QStringLiteral("Press Room 7"));
  pick("menuSetAdminLockPassword");
  pick("MenuEnableAdminLock");
  EXPECT_EQ(covers(), std::make_pair(1, 1));

  window.reset();
  AdminLock::reset();  // a new run finds only the file
  AdminLock::setPasswordIterations(1000);
  make();
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_EQ(covers(), std::make_pair(1, 1));
  application->Event_MenuBarSelected();
  EXPECT_TRUE(MenuItems::find("MenuDisableAdminLock")->isEnabled());
  EXPECT_FALSE(MenuItems::find("MenuEnableAdminLock")->isEnabled());

  answer("WinAdminLockChallenge", QStringLiteral("press room 6"));
  window->ToolTab->setCurrentIndex(Shell::MainGUI::SettingsPage);
  click(settingsPage()->buttonLock);
  EXPECT_EQ(asked(), QStringList{"|" + AdminLock::kIncorrectAdminLockPassword()});
  EXPECT_EQ(covers(), std::make_pair(1, 1));

  answer("WinAdminLockChallenge", QStringLiteral("  PRESS ROOM 7"));
  window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
  click(libraryPage()->ButtonLock());
  EXPECT_EQ(covers(), std::make_pair(0, 0)) << "one unlock opens every window that follows the lock";
  pick("MenuEnableAdminLock");
  EXPECT_EQ(covers(), std::make_pair(1, 1));
}

}  // namespace
