#include <QAction>
#include <QMenu>

#include "MainGUIFixture.h"
#include "app/HistoryPreparationWindow.h"
#include "controls/Canvas.h"
#include "controls/PagePanel.h"
#include "edition/OEMControl.h"
#include "instrument_windows/deviceMenu.h"
#include "support/ScreenshotsFixture.h"

using MainGUIScreenshots = ScreenshotsOf<MainGUITest>;

// The whole window, with the device menu closed and open (the menu also on its own), the busy
// status icon, and the account menu with two workspaces.
TEST_P(MainGUIScreenshots, MainWindowDeviceMenuBusyIconAndAccountMenu) {
  ASSERT_TRUE(OEMControl::Skin());  // the edition's banners
  ASSERT_FALSE(OEMControl::GetBanner().isNull());
  Shell::MainGUI& gui = make();
  save(gui, "main-window");

  deviceMenu* menu = deviceMenu::OpenBelow(&gui);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  gui.content()->repaint();
  saveWithWindowsOver(gui, {menu}, "main-window-device-menu-open");
  save(*menu, "main-window-device-menu");
  deviceMenu::Dismiss();

  driver().isConnecting = true;
  gui.lastSpin = 320;
  gui.DeviceStatus->repaint();
  QApplication::processEvents();
  savePicture(gui.content()->grab(QRect(1240, 0, 200, 54)).scaled(800, 216).toImage(), "main-window-busy-icon");
  driver().isConnecting = false;

  portalState.setSignedInUser("u1", "ada@orvel.test");
  auto owned = std::make_shared<QVDWorkspace>();
  owned->ID = "w1";
  owned->DisplayName = "Press room";
  owned->Relationship = "owner";
  auto shared = std::make_shared<QVDWorkspace>();
  shared->ID = "w2";
  shared->DisplayName = "Studio";
  shared->OwnerEmail = "bo@orvel.test";
  portalState.setWorkspaces({owned, shared});
  portalState.setSelectedWorkspaceID("w1");
  answers["AccountMenu"] = [&](const ModalQuestions::Question&) {
    QMenu* account = gui.accountMenu();
    account->popup(gui.mapToGlobal(QPoint(1300, 50)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(account));
    saveShown(*account, "account-menu");
    account->hide();
    return QVariant();
  };
  gui.ShowAccountMenu();
}

// Each of the six panels as the window shows it: run on a laptop's screen too (the screen-size
// test), where the content is drawn smaller and every outline and text must still show.
TEST_P(MainGUIScreenshots, EveryPanel) {
  Shell::MainGUI& gui = make();
  const char* names[] = {"qc", "tools", "history", "library", "server", "settings"};
  for (int page = Shell::MainGUI::QCPage; page <= Shell::MainGUI::SettingsPage; ++page) {
    SCOPED_TRACE(names[page]);
    gui.ToolTab->setCurrentIndex(page);
    QApplication::processEvents();
    save(gui, QString("main-window-%1").arg(names[page]));
  }
}

// The window that keeps the start waiting while the history is prepared, part way through.
TEST_P(MainGUIScreenshots, HistoryPreparationWindow) {
  HistoryPreparationWindow window;
  window.tell(1200, 4800);
  save(window, "history-preparation");
}

INSTANTIATE_TEST_SUITE_P(Appearances, MainGUIScreenshots, ::testing::Bool(), appearanceName);
