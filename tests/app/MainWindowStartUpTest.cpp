// The start-up sequence ending in the real main window, over the damage it survives.
#include <QAction>

#include "AppFixture.h"
#include "app/MainGUI.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/PagePanel.h"

class MainWindowStartUpTest : public AppTest {
protected:
  void TearDown() override {
    window.reset();
    AppTest::TearDown();
  }

  void startWithTheMainWindow() {
    app().MakeMainWindow = [this] {
      window = std::make_unique<Shell::MainGUI>(portalClient(), historyValues, shell.jobs, shell.colorBars, shell.catalogue);
      window->show();
      return window.get();
    };
    start();
  }

  std::unique_ptr<Shell::MainGUI> window;
};

TEST_F(MainWindowStartUpTest, OneMessagePerDamagedFileThenTheWindowOpensLockedWithTheDefaultTolerances) {
  rememberSignIn();
  writeDataFile("tolerance.json", "{ damaged");
  writeDataFile("admin.prefs", "not a dictionary at all");
  writeDataFile("history.db", QByteArray(4096, 'x'));
  writePreferences({{Shell::MainGUI::kLastConnectedDeviceKey, "{\"id\": "}});
  startWithTheMainWindow();

  ASSERT_TRUE(window);
  EXPECT_EQ(Shell::MainGUI::current(), window.get());
  EXPECT_EQ(window->ToolTab->count(), 6);
  ASSERT_EQ(messages.size(), 3) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].contains("tolerance.json"));
  EXPECT_TRUE(messages[1].contains("admin.prefs"));
  EXPECT_TRUE(messages[2].contains("history.db"));
  ASSERT_NE(T7NCM::defaultTolerance(), nullptr);
  EXPECT_DOUBLE_EQ(T7NCM::defaultTolerance()->ToleranceSpot, 3.0);
  // Locked, and with no password to match nothing of the lock is offered but setting one.
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_FALSE(MenuItems::find("MenuDisableAdminLock")->isEnabled());
  EXPECT_FALSE(MenuItems::find("MenuEnableAdminLock")->isEnabled());
  // The unreadable remembered instrument is gone and the opening went on.
  EXPECT_FALSE(window->lastConnectedDevice);
  EXPECT_FALSE(app().Preferences()->contains(Shell::MainGUI::kLastConnectedDeviceKey));
  EXPECT_EQ(window->windowTitle().left(14), "Vexo Orvel 2 (");
}
