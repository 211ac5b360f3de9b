#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "instruments/MYIRO.h"
#include "instruments/T7NDeviceNotifier.h"
#include "instrument_windows/MYIROThread.h"

class Canvas;
class CanvasButton;
class ProgressWheel;
class QLabel;
class QPainter;
class QStackedWidget;
class QTableWidget;
class SimpleButton;

// The window in which the user chooses an instrument brand and connects an instrument: the
// maker's instruments found by a search (Bluetooth or USB), an X-Rite model, or a Konica Minolta
// port found by a search on a thread of its own. It is modal without blocking and belongs to the
// main window, in front of which it stays; a closed window is deleted: every request makes a new
// one.
//
// While it is open its listener answers the found-instrument updates as handled, and the
// command completions of the short set-up that follows a connection of one of the maker's
// instruments (light feedback, then haptic feedback, then "Connected" and the window closes).
class ConnectionWindow : public QWidget {
  Q_OBJECT
public:
  // The pages of PagePanel1.
  enum Pages { VexoPage = 0, XRitePage = 1, MinoltaPage = 2 };
  // The step of the set-up after a connection of the maker's instrument.
  enum class InitStep { Idle = 0, LEDFeedback = 1, HapticFeedback = 2 };

  ConnectionWindow();
  ~ConnectionWindow() override;

  // Shows the window modally over the main window without blocking; it is deleted once closed.
  void ShowModal();

  // The page that was on show when a connection window last closed; the next one opens on it.
  // It lives for the run only.
  inline static int lastSelected = VexoPage;

  // Where the device-information button leads, opened in the system's browser.
  static QString deviceInformationAddress();
  static void setDeviceInformationAddress(const QString& address);

  // Shows or hides the Bluetooth message by the state the maker's library reported.
  void checkBluetooth();
  // Draws brand icon `index` (0 the maker, 1 X-Rite, 2 Konica Minolta) into a canvas of the
  // given size, as selected when its page is on show.
  void DrawDeviceIcon(int index, QPainter& g, const QSize& size) const;

  bool busy = false;  // a search of this window runs: the brand icons take no press
  InitStep CurrentInitStep = InitStep::Idle;

  QStackedWidget* PagePanel1 = nullptr;
  QLabel* BluetoothMessage = nullptr;
  QTableWidget* DeviceLIst = nullptr;
  SimpleButton* RescanButton = nullptr;
  QLabel* Label2 = nullptr;
  QList<CanvasButton*> eXactModel;
  QLabel* txtConnectLabel1 = nullptr;
  QTableWidget* listboxMYIRO = nullptr;
  SimpleButton* rescanButtonMYIRO = nullptr;
  QLabel* Label3 = nullptr;
  ProgressWheel* Working = nullptr;
  ProgressWheel* Working1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label4 = nullptr;
  T7NDevice::Notifier* Notifier1 = nullptr;
  SimpleButton* SimpleButton3 = nullptr;  // Cancel
  SimpleButton* ConnectButton = nullptr;
  QLabel* txtConnectLabel = nullptr;
  SimpleButton* SimpleButton1 = nullptr;  // the maker's device information
  Canvas* iconVexo = nullptr;
  Canvas* iconXRite = nullptr;
  Canvas* iconMinolta = nullptr;
  QLabel* selectBrandMessage = nullptr;

  // The instrument that tags a row of DeviceLIst; none outside the rows.
  std::shared_ptr<VEXO::Device> DeviceLIst_RowTag(int row) const;
  // The selected row of a list, or -1.
  static int selectedRow(const QTableWidget* list);
  // The port search under way; a search that was stopped or outlived its window is let go
  // and its result dropped.
  QPointer<::MYIROThread> MYIROThread;
  bool MYIROSearching() const { return !MYIROThread.isNull(); }

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class DeviceListDelegate;

  void CreateControls();
  void CreateVexoPage(QWidget* page);
  void CreateXRitePage(QWidget* page);
  void CreateMinoltaPage(QWidget* page);
  Canvas* CreateBrandIcon(int index, int left);
  void Opening();

  // Brand pages and the maker's list.
  void PagePanel1_PanelChanged(int page);
  void DeviceLIst_SelectionChanged();
  bool DeviceLIst_PaintCellBackground(QPainter& g, int row, int column, const QSize& cell) const;
  QColor DeviceLIst_PaintCellText() const;
  void RescanButton_Pressed();
  bool Notifier1_ScanningChanged(bool scanning);
  bool Notifier1_FoundDevicesUpdated(const QList<std::shared_ptr<VEXO::Device>>& devices);
  bool Notifier1_DeviceConnected();
  bool Notifier1_CommandCompleteStatus();
  bool Notifier1_DeviceDisconnected(T7NDevice::Notifier::DisconnectionCauses cause);
  // Connect is usable on the maker's page: a row is selected and no connection is being made.
  void enableConnectForSelection();

  // Connecting.
  void eXactModel_Opening(int index);
  void eXactModel_Tapped(int index);
  void ConnectButton_Pressed();
  void connectVexo();
  void connectXRite();
  void connectMinolta();
  void SimpleButton3_Pressed();
  void SimpleButton1_Pressed();
  void rescanButtonMYIRO_Pressed();
  void MYIROThread_UserInterfaceUpdate(const QList<MYIROPortInfo>& found);
  void listboxMYIRO_SelectionChanged();

  QList<std::shared_ptr<VEXO::Device>> mDeviceRows;  // the tag of each row of DeviceLIst
  QList<MYIROPortInfo> mPortRows;                    // the tag of each row of listboxMYIRO
  bool mOpened = false;
};
