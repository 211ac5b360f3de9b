#pragma once

#include <QWidget>

class Canvas;
class QLabel;
class QLineEdit;
class SimpleButton;

// The card that shows the instrument in use, of whatever family: status line, interface and
// battery, serial number, hardware and firmware, the nickname of the maker's instrument, and
// the two actions on it. It reads the drivers at every refresh and repaint and keeps nothing of
// its own but the nickname, which goes to the preferences.
//
// It disconnects the other makers' instruments itself; for the maker's instruments and the
// MYIRO-1 calibration it asks its holder through its signals.
class deviceStatus : public QWidget {
  Q_OBJECT
public:
  explicit deviceStatus(QWidget* parent = nullptr);

  // Stores the nickname typed for the connected instrument of the maker under its serial
  // number and its identifier; only while the field is shown and enabled, so that the empty
  // field of another view never clears a nickname.
  void doSaveNickname();
  // Shows the state of the instruments as the drivers report it now.
  void ping();
  // The holder's window closes: the nickname is kept.
  void Closing();

  // The refresh, by instrument family.
  void showDeviceInformation();
  void ShowEXact2DeviceInformation();
  void ShowEXactDeviceInformation();
  void Showi1ProDeviceInformation();
  void ShowMYIRODeviceInformation();
  void ShowVexoDeviceInformation();

  QLabel* DeviceConnectionStatusMessage = nullptr;
  Canvas* BatteryStatus = nullptr;
  Canvas* ConnectionType = nullptr;
  QLabel* BatteryLevel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* theSN = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* theHardware = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* theFirmware = nullptr;
  QLabel* lblNicName = nullptr;
  QLineEdit* nickname = nullptr;
  SimpleButton* CalibrationButton = nullptr;
  SimpleButton* ConnectDisconnectButton = nullptr;

signals:
  void CallCalibrate();
  void callCalibrateMYIRO();
  void CallConnect();
  void CallDisconnect();
  void Setup();

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void Opening();
  void paintBatteryStatus(QPainter& g) const;
  void paintConnectionType(QPainter& g) const;
  void theSN_MouseUp();
  void CalibrationButton_Pressed();
  void ConnectDisconnectButton_Pressed();
  // The views of the other makers' instruments share everything but their facts.
  void showOtherMakersInstrument(const QString& status, const QString& hardware, const QString& serial,
                                 bool calibrates, bool calibrationDue, const QString& firmware);
  void hideNickname(bool readOnly);
  void showNickname();

  bool mOpened = false;
};
