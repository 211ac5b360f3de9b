/*
 * Each test brings one window into a fixed state over the simulated instrument libraries and hands
 * it to save under a name of its own. The Bool parameter runs every test twice, once for each
 * appearance. The connection window is filled through its notifier, tables and buttons, so a
 * picture shows rows, nicknames and messages as the window itself lays them out.
 */
#include <QDir>
#include <QPalette>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/SimpleButton.h"
#include "instrument_windows/ConnectionTestSupport.h"
#include "instrument_windows/ConnectionWindow.h"
#include "instrument_windows/deviceMenu.h"
#include "support/ScreenshotsFixture.h"

// Pictures of the connection window's pages and of the device menu, written as PNG files into
// the folder named by ORVEL_SCREENSHOTS in the light and the dark appearance, for review, when it
// is set; every text is checked for contrast.
class ConnectionScreenshotsTest : public ScreenshotsOf<InstrumentWindowTest> {
protected:
  void TearDown() override {
    // Goes before the base TearDown, while the preferences and the simulated libraries are still
    // set up.
    deviceMenu::Dismiss();
    ScreenshotsOf::TearDown();
  }
};

TEST_P(ConnectionScreenshotsTest, ConnectionPages) {
  // lastSelected is static and outlives a window, so it is set before the window is made;
  // otherwise the page of an earlier test could open.
  ConnectionWindow::lastSelected = ConnectionWindow::VexoPage;
  const QPointer<ConnectionWindow> window = new ConnectionWindow;
  window->ShowModal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  preferences->StringValue("nickname_BLE-2", "Press 4");
  const auto found = [](const QString& id, const QString& name, qint64 rssi, VEXO::InterfaceType interface) {
    auto device = std::make_shared<VEXO::Device>();
    device->id = id;
    device->name = name;
    device->RSSI = rssi;
    device->interfaceType = interface;
    return device;
  };
  window->Notifier1->AnnounceFoundDevices({found("BLE-1", "Vexo Torvik 2", -52, VEXO::InterfaceType::Bluetooth),
                                           found("BLE-2", "Vexo Torvik L", -78, VEXO::InterfaceType::Bluetooth),
                                           found("USB-1", "Vexo Torvik 2", 0, VEXO::InterfaceType::USB)});
  // Rows are sorted by signal, the strongest first: USB-1 at 0, BLE-1 at -52, BLE-2 at -78. Row 1
  // is BLE-1.
  window->DeviceLIst->selectRow(1);
  reportBluetoothStatus(4);
  window->checkBluetooth();
  save(*window, "connection-vexo");

  window->PagePanel1->setCurrentIndex(ConnectionWindow::XRitePage);
  save(*window, "connection-xrite");

  window->PagePanel1->setCurrentIndex(ConnectionWindow::MinoltaPage);
  // Joins the port the simulation offers by itself, so the search lists two rows and row 1 exists
  // to be selected.
  myiroLibrary.call<void (*)(qint32, const char*, qint32)>("SimMyiro_AddPort")(0, "MYIRO-1 WLAN", 2100456);
  click(window->rescanButtonMYIRO);
  ASSERT_TRUE(eventually([&] { return !window->busy; }));
  window->listboxMYIRO->selectRow(1);
  save(*window, "connection-minolta");
}

TEST_P(ConnectionScreenshotsTest, DeviceMenuWithoutAnInstrument) {
  auto* menu = new deviceMenu;  // goes with the others when the test dismisses them
  menu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  save(*menu, "device-menu-empty");
}

TEST_P(ConnectionScreenshotsTest, DeviceMenuWithAnInstrument) {
  preferences->StringValue("nickname_VT2-100042", "Press 4");
  EventLog log;
  connectInstrument(log);
  auto* menu = new deviceMenu;
  menu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  save(*menu, "device-menu-connected");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ConnectionScreenshotsTest, ::testing::Bool(), appearanceName);
