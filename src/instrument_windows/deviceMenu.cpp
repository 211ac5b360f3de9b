#include "instrument_windows/deviceMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QMainWindow>
#include <QScrollArea>
#include <QTimer>

#include "controls/MainGUIHook.h"
#include "controls/ScaledContentView.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/CalibrationWindowMYIRO.h"
#include "platform/Errors.h"

namespace {
QPointer<deviceMenu>& currentMenu() {
  static QPointer<deviceMenu> menu;
  return menu;
}
}  // namespace

deviceMenu::deviceMenu() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setFixedSize(200, 468);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(255, 255, 255));
  setPalette(background);
  setAutoFillBackground(true);

  deviceStatus1 = new deviceStatus(this);
  deviceStatus1->setGeometry(0, 0, 200, 468);
  connect(deviceStatus1, &deviceStatus::CallCalibrate, this, &deviceMenu::deviceStatus1_CallCalibrate);
  connect(deviceStatus1, &deviceStatus::callCalibrateMYIRO, this, &deviceMenu::deviceStatus1_callCalibrateMYIRO);
  connect(deviceStatus1, &deviceStatus::CallConnect, this, &deviceMenu::deviceStatus1_CallConnect);
  connect(deviceStatus1, &deviceStatus::CallDisconnect, this, &deviceMenu::deviceStatus1_CallDisconnect);
}

deviceMenu* deviceMenu::current() { return currentMenu(); }
void deviceMenu::setCurrent(deviceMenu* menu) { currentMenu() = menu; }

void deviceMenu::Dismiss() {
  currentMenu().clear();
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    auto* menu = qobject_cast<deviceMenu*>(*window);
    if (!menu) continue;
    if (menu->isVisible()) menu->close();
    else menu->deleteLater();  // closed while it was current
  }
}

void deviceMenu::CloseFirstOpen() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<deviceMenu*>(window); menu && menu->isVisible()) {
      menu->close();
      return;
    }
  }
}

deviceMenu* deviceMenu::OpenBelow(QWidget* mainWindow) {
  if (current() || !mainWindow) return nullptr;
  auto* menu = new deviceMenu;
  const QRect frame = mainWindow->frameGeometry();
  // It hangs from the lower edge of the header band, the top 50 pixels of the window's content:
  // below the title bar and, where the window carries it, the menu bar.
  const auto* documentWindow = qobject_cast<QMainWindow*>(mainWindow);
  const QWidget* content =
      documentWindow && documentWindow->centralWidget() ? documentWindow->centralWidget() : mainWindow;
  // On a small screen the content scrolls, the band with it.
  if (const auto* scroller = qobject_cast<const QScrollArea*>(content); scroller && scroller->widget())
    content = scroller->widget();
  // On a screen smaller than the design the content is drawn smaller, the band with it.
  if (const auto* scaled = qobject_cast<const ScaledContentView*>(content); scaled && scaled->widget())
    content = scaled->widget();
  menu->move(frame.left() + frame.width() - menu->width(), ScaledContentView::mapToGlobal(*content, QPoint(0, 50)).y());
  menu->show();
  mainWindow->update();
  return menu;
}

void deviceMenu::ping() {
  if (current() && deviceStatus1) deviceStatus1->ping();
}

void deviceMenu::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) setCurrent(this);
}

void deviceMenu::closeEvent(QCloseEvent* event) {
  if (deviceStatus1) deviceStatus1->Closing();
  QWidget::closeEvent(event);
  // While current, the closed menu stays until Dismiss: the device icon keys on it.
  if (current() != this) deleteLater();
}

void deviceMenu::deviceStatus1_CallCalibrate() {
  if (QWidget* mainWindow = MainGUI::current()) {
    MainGUI::ping();
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
  }
  // A tile code read earlier must not start this calibration.
  CalibrationWindow::setTheText(QString());
  CalibrationWindow::Start();
  close();
}

void deviceMenu::deviceStatus1_callCalibrateMYIRO() { QTimer::singleShot(100, &CalibrationWindowMYIRO::calibrate); }

void deviceMenu::deviceStatus1_CallConnect() {
  if (VEXO::isConnected()) return;
  setCurrent(nullptr);
  MainGUI::openConnectDialogue();
}

void deviceMenu::deviceStatus1_CallDisconnect() {
  if (VEXO::isConnected() || VEXO::isConnecting()) {
    try {
      VEXO::Disconnect();
    } catch (const RuntimeException& error) {
      qWarning().noquote() << "The instrument could not be disconnected:" << error.message();
    }
  }
  if (deviceStatus1) deviceStatus1->ping();
}
