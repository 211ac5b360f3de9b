#pragma once

#include <QPointer>
#include <QWidget>

#include "instrument_windows/deviceStatus.h"

// The small window that drops down from the main window's device icon: one device status card,
// whose requests it turns into calibrating, connecting and disconnecting. The main window opens
// at most one at a time and dismisses every one when it is activated again, so the menu goes
// away as a drop-down would.
class deviceMenu : public QWidget {
  Q_OBJECT
public:
  deviceMenu();

  // The menu activated last. A menu that closed while named here stays (hidden) until Dismiss
  // forgets it, so the device icon opens no new one before the main window is activated again.
  static deviceMenu* current();
  static void setCurrent(deviceMenu* menu);
  // Forgets the current menu and closes every device menu.
  static void Dismiss();
  // Closes the first open device menu, in the application's window order, and leaves `current`
  // as it is: the main window's next activation forgets it.
  static void CloseFirstOpen();
  // A new menu under the main window's device icon, right edges aligned and 50 below its top,
  // unless a menu is current; the menu opened, or none.
  static deviceMenu* OpenBelow(QWidget* mainWindow);

  // Refreshes the card while this menu is current and still holds it.
  void ping();

  QPointer<deviceStatus> deviceStatus1;

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void deviceStatus1_CallCalibrate();
  void deviceStatus1_callCalibrateMYIRO();
  void deviceStatus1_CallConnect();
  void deviceStatus1_CallDisconnect();
};
