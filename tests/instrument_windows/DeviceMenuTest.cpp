/*
 * Opens the device menu over a plain QWidget and checks where it lands, when it closes and what it
 * asks of the main window. The fixture installs that widget through MainGUI::setCurrent, and the
 * two callbacks given to MainGUI::setActions append their names to a shared list, so a test reads
 * the menu's requests from there. Tests hold the menu in a QPointer, which turns null when the
 * menu is deleted. deviceMenu::current() is compared at once, whereas deletion is waited for
 * through the event loop.
 */
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "controls/SimpleButton.h"
#include "instrument_windows/ConnectionTestSupport.h"
#include "instrument_windows/OwnedWindows.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/deviceMenu.h"

// The device menu under a stand-in main window whose actions are written down.
class DeviceMenuTest : public InstrumentWindowTest {
protected:
  // The main window gets a fixed place and must be exposed before a menu opens, because the tests
  // compare the menu's position with it.
  void SetUp() override {
    InstrumentWindowTest::SetUp();
    mainWindow.setGeometry(100, 80, 900, 600);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    MainGUI::setCurrent(&mainWindow);
    MainGUI::setActions({[this] { actions << "ping"; },
                         [this] {
                           actions << "openConnectDialogue";
                           if (deviceMenu* open = firstOpenMenu()) open->close();
                         }});
  }
  // A calibration window left open goes first, then the menus; pending events get a turn while the
  // fixture's main window and list still exist.
  void TearDown() override {
    if (QWidget* calibration = firstCalibrationWindow()) delete calibration;
    deviceMenu::Dismiss();
    QApplication::processEvents();
    InstrumentWindowTest::TearDown();
  }

  // Looks through the visible top-level widgets instead of asking deviceMenu::current(), so it
  // also finds a menu that is shown without being the current one.
  static deviceMenu* firstOpenMenu() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<deviceMenu*>(window); menu && menu->isVisible()) return menu;
    return nullptr;
  }

  // Opens a menu as the device icon does and activates it.
  QPointer<deviceMenu> open() {
    // OpenBelow answers null when it refuses to open; the null is handed on, so that callers can
    // assert on the result.
    QPointer<deviceMenu> menu = deviceMenu::OpenBelow(&mainWindow);
    if (!menu) return menu;
    menu->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(menu));
    return menu;
  }

  static QWidget* firstCalibrationWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<CalibrationWindow*>(window) && window->isVisible()) return window;
    return nullptr;
  }

  QWidget mainWindow;
  QStringList actions;
};

TEST_F(DeviceMenuTest, DropsDownUnderTheDeviceIconOneAtATime) {
  const QPointer<deviceMenu> menu = open();
  ASSERT_TRUE(menu);
  EXPECT_EQ(deviceMenu::current(), menu.data());
  EXPECT_EQ(menu->size(), QSize(200, 468));
  // Right edges line up. Without window frames the main window covers x 100 to 999, so a menu 200
  // wide begins at 800.
  EXPECT_EQ(menu->frameGeometry().right(), mainWindow.frameGeometry().right());
  EXPECT_EQ(menu->y(), mainWindow.geometry().top() + 50);  // under the title bar
  EXPECT_EQ(deviceMenu::OpenBelow(&mainWindow), nullptr) << "a second release opens nothing";

  // Activating the main window dismisses every menu, also one that is not current.
  auto* stray = new deviceMenu;
  stray->show();
  deviceMenu::Dismiss();
  // The current menu is forgotten within Dismiss, while the widgets may go later; hence the wait
  // on the next line.
  EXPECT_EQ(deviceMenu::current(), nullptr);
  EXPECT_TRUE(eventually([&] { return menu.isNull() && firstOpenMenu() == nullptr; }));
  EXPECT_TRUE(open()) << "the icon opens a menu again";
}

TEST_F(DeviceMenuTest, ConnectClosesTheMenuAndAsksForTheConnectionWindow) {
  const QPointer<deviceMenu> menu = open();
  click(menu->deviceStatus1->ConnectDisconnectButton);
  EXPECT_EQ(actions, QStringList({"openConnectDialogue"}));
  EXPECT_EQ(deviceMenu::current(), nullptr);
  EXPECT_TRUE(eventually([&] { return menu.isNull(); }));
  EXPECT_TRUE(open()) << "a new menu once the connection window is done";
}

TEST_F(DeviceMenuTest, DisconnectWhileConnectingStopsTheAttemptAndKeepsTheMenu) {
  // A connection that takes 5000 ms is still under way when the button is clicked, so the test
  // meets the connecting state without a race.
  script(R"({"delays": {"search": 20, "usb": 10, "connect": 5000}})");
  EventLog log;
  const auto found = findInstruments(log, {VEXO::InterfaceType::Bluetooth});
  const QPointer<deviceMenu> menu = open();
  VEXO::Connect(found.first());
  // The card takes over the driver's state on ping(); the caption is read after it.
  menu->ping();
  EXPECT_EQ(menu->deviceStatus1->ConnectDisconnectButton->caption(), "Cancel");
  click(menu->deviceStatus1->ConnectDisconnectButton);
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_EQ(menu->deviceStatus1->ConnectDisconnectButton->caption(), "Connect") << "refreshed at once";
  EXPECT_TRUE(menu->isVisible());
}

// The menu's messages belong to the menu: once one is read, the menu is in front again and stays
// open, as it would not if the main window came forward.
TEST_F(DeviceMenuTest, AMessageOfTheMenuBelongsToItAndLeavesItOpen) {
  EventLog log;
  connectInstrument(log);
  const QPointer<deviceMenu> menu = open();
  // Fills in the serial number. Without one, a click on the label brings up no message.
  menu->ping();
  // A click on the serial number copies it and says so.
  EXPECT_EQ(ownerOfMessageOver(*menu, [&] { QTest::mouseClick(menu->deviceStatus1->theSN, Qt::LeftButton); }),
            menu->windowHandle());
  EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == menu; }));
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(deviceMenu::current(), menu.data());
}

TEST_F(DeviceMenuTest, CalibrateClosesTheMenuAndTheIconWaitsForTheMainWindow) {
  EventLog log;
  connectInstrument(log);
  // Starts with a text that is not empty, so that the check after the click proves that Calibrate
  // cleared it.
  CalibrationWindow::setTheText("K7Q2M");  // read from a tile earlier
  const QPointer<deviceMenu> menu = open();
  menu->ping();
  click(menu->deviceStatus1->CalibrationButton);
  EXPECT_EQ(actions, QStringList({"ping"}));
  EXPECT_TRUE(CalibrationWindow::theText().isEmpty());
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(eventually([] { return QApplication::activeModalWidget() || firstCalibrationWindow(); }));
  // The menu is hidden but still the current one, and that is why OpenBelow refuses. Only after
  // Dismiss, which stands for the main window's return, does the icon open a menu again.
  EXPECT_EQ(deviceMenu::current(), menu.data());
  EXPECT_EQ(deviceMenu::OpenBelow(&mainWindow), nullptr);
  deviceMenu::Dismiss();
  EXPECT_TRUE(eventually([&] { return menu.isNull(); }));
  EXPECT_TRUE(open());
}
