// The main window's instrument listener, which follows the instrument's connection and status in
// the header (the panels hear the readings themselves), its instrument actions, the
// calibration-tile QR code, the update result and the developer's workbook import.

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

#include "app/MainGUI.h"
#include "app/VersionChecker.h"
#include "app/WorkbookReading.h"
#include "colour/CMLab.h"
#include "controls/AwareContainer.h"
#include "controls/Canvas.h"
#include "controls/FileTypes.h"
#include "controls/PagePanel.h"
#include "dialogs/DownloadAvailable.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "instruments/DensitometerClient.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/CalibrateLWindow.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/ConnectionWindow.h"
#include "instrument_windows/deviceMenu.h"
#include "instrument_windows/QRCodeReader.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace Shell {

namespace {

// Passed to the mSpectroDensStart timer in tryConnectSpectroDens, which returns without waiting
// for the start itself.
constexpr int kSpectroDensStartDelayMs = 100;
// Counted in whole seconds with the limit included: a start 30 seconds old still counts as recent,
// one 31 seconds old does not.
constexpr int kRecentConnectionStartSeconds = 30;
// Lets Barcode1_ScanCompleted return to its caller before the calibration begins from the event
// loop.
constexpr int kCalibrationStartDelayMs = 10;

bool connectionWindowOpen() {
  // The list of top-level widgets also holds hidden windows, so finding a ConnectionWindow is not
  // enough: it must be visible too.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<ConnectionWindow*>(window) && window->isVisible()) return true;
  return false;
}

}  // namespace

void MainGUI::plainMessage(const QString& text) {
  T7NMessageBox::ShowPlain(text);
}

// The handlers capture this window, so Event_Closing deregisters Notifier1 before the program
// quits. The generic refresh lambda accepts whatever arguments a notification passes and drops
// them, because updateStatusInformation leads to a repaint that asks the driver for its state
// afresh.
void MainGUI::ConnectNotifier() {
  const auto refresh = [this](auto&&...) {
    updateStatusInformation();
    return false;
  };
  Notifier1->DeviceConnected = [this](const std::shared_ptr<VEXO::Device>& device) {
    return Notifier1_DeviceConnected(device);
  };
  Notifier1->DeviceConnecting = [this] { return Notifier1_DeviceConnecting(); };
  Notifier1->DeviceDisconnected = [this](T7NDevice::Notifier::DisconnectionCauses cause) {
    return Notifier1_DeviceDisconnected(cause);
  };
  Notifier1->ScanningChanged = refresh;
  Notifier1->CalibrationChanged = refresh;
  Notifier1->BatteryChanged = refresh;
  Notifier1->CommandCompleteStatus = [](VEXO::CommandStatus) { return false; };
  Notifier1->ThirdPartyStatusChanged = [this] { return Notifier1_ThirdPartyStatusChanged(); };
}

// --- Connection and status -----------------------------------------------------------------------

bool MainGUI::Notifier1_DeviceConnected(const std::shared_ptr<VEXO::Device>& device) {
  if (VEXO::isScanning()) VEXO::StopScanner();
  // Without a device the header is still refreshed, but the remembered instrument stays as it was,
  // in memory and in the preferences.
  if (device) {
    T7NDictionary* preferences = T7NApp::Preferences();
    // The compact JSON stored here is what restoreLastConnectedDevice parses at the next opening,
    // under the same key; a change of format must be made in both places.
    if (preferences)
      preferences->insert(QString::fromLatin1(kLastConnectedDeviceKey),
                          QString::fromUtf8(QJsonDocument(device->ToJSON()).toJson(QJsonDocument::Compact)));
    // Set even when there are no preferences, so that connectLastUsedDevice still works for the
    // rest of this run.
    lastConnectedDevice = device;
    // A failed save is written by the next one; the value stays in the dictionary.
    if (preferences) preferences->save();
  }
  updateStatusInformation();
  return false;
}

bool MainGUI::Notifier1_DeviceConnecting() {
  DeviceStatus->update();
  if (VEXO::isScanning()) VEXO::StopScanner();
  updateStatusInformation();
  return false;
}

// Returns true only when the disconnection message was shown here; a cause of None and an open
// connection window both give false, after the header has been refreshed.
bool MainGUI::Notifier1_DeviceDisconnected(T7NDevice::Notifier::DisconnectionCauses cause) {
  updateStatusInformation();
  if (cause == T7NDevice::Notifier::DisconnectionCauses::None) return false;
  // An open connection window tells the user itself: one disconnection, one message.
  if (connectionWindowOpen()) return false;
  T7NApp::T7NMessageBox(Translations::kDeviceDisconnected(), T7NDevice::Notifier::CauseToString(cause));
  return true;
}

bool MainGUI::Notifier1_ThirdPartyStatusChanged() {
  updateStatusInformation();
  try {
    // Only the first ColorTool among the panels is told. The cast gives null for a panel of
    // another type, which is passed over.
    for (AwareContainer* panel : tools) {
      if (auto* qc = qobject_cast<ColorTool*>(panel)) {
        qc->DeviceUpdated();
        break;
      }
    }
  } catch (const std::exception& error) {
    qWarning().noquote() << "The status of another maker's instrument could not be shown:" << error.what();
  }
  return false;
}

void MainGUI::updateStatusInformation() {
  try {
    if (deviceMenu* menu = deviceMenu::current()) menu->ping();
    // This only queues a repaint: DeviceStatus_Paint runs later from the event loop and chooses
    // the picture by the state at that moment. An exception thrown while painting would therefore
    // not reach the handler below.
    DeviceStatus->update();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The instrument status could not be refreshed:" << error.what();
  }
}

// --- Instrument actions --------------------------------------------------------------------------

void MainGUI::openConnectDialogue() {
  try {
    // Set before the window is created, so the flag stays on even if opening the window throws.
    ManuallySearched = true;
    deviceMenu::Dismiss();
    (new ConnectionWindow)->ShowModal();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The connection window could not be opened:" << error.what();
  }
}

void MainGUI::connectLastUsedDevice() {
  // The pointer is null until an instrument has connected or been restored at opening; the call
  // then does nothing.
  if (lastConnectedDevice) VEXO::Connect(lastConnectedDevice);
}

// What the click does depends on the driver's state: ignored while connecting, the connection
// window when nothing is connected, an immediate disconnect when connected with no calibration
// due, and a question when one is due. A running scan is stopped before the last three.
void MainGUI::doDeviceClick() {
  if (VEXO::isConnecting()) return;
  if (VEXO::isScanning()) VEXO::StopScanner();
  updateStatusInformation();
  if (!VEXO::isConnected()) {
    openConnectDialogue();
    return;
  }
  if (!VEXO::DeviceCalibrationDue()) {
    VEXO::Disconnect();
    return;
  }
  // Calibrate starts nothing here: the device menu is the way to calibrate.
  const int choice = T7NMessageBoxThreeWay::Ask(Translations::kDeviceAction(), QString(), Translations::kCalibrate(),
                                                Translations::kDisconnect());
  // Any answer but Alternate leaves the instrument connected.
  if (choice == T7NMessageBoxThreeWay::Alternate) VEXO::Disconnect();
}

void MainGUI::BeginScan() { Barcode1->StartScan(); }

// A Lab-only result is taken while the QC panel is on show, which has no use for one (it judges
// spectra), so that no window behind it takes the result instead; elsewhere it passes on.
bool MainGUI::setLabMeasurement(const std::shared_ptr<CMLab>&) { return selectedPage() == QCPage; }

void MainGUI::showLCalibrationMessage() {
  T7NApp::T7NMessageBox(Translations::kDiagnosticTile(), Translations::kDIagnosticTileDetails(),
                        Translations::kLearnMore(), AppsPageAddress);
  deviceMenu::Dismiss();
}

void MainGUI::tryConnectSpectroDens() {
  try {
    if (SD1->state() == QAbstractSocket::ConnectedState || SD1->Available) return;
    // An invalid time means no start is on record, so the wait does not apply. With a start at
    // 12:00:00, a call at 12:00:30 returns, while one at 12:00:31 clears the record and starts the
    // timer. This method clears the time but never sets it.
    if (SD1->connectionStarted.isValid()) {
      if (SD1->connectionStarted.secsTo(QDateTime::currentDateTime()) <= kRecentConnectionStartSeconds) return;
      SD1->connectionStarted = QDateTime();
    }
    mSpectroDensStart->start(kSpectroDensStartDelayMs);
  } catch (const std::exception& error) {
    qWarning().noquote() << "The densitometer service could not be reached:" << error.what();
  }
}

// --- Calibration-tile code, update result, workbook import ---------------------------------------

void MainGUI::Barcode1_ScanCompleted(const QString& text) {
  Barcode1->StopScan();
  const std::shared_ptr<VEXO::Device> device = VEXO::GetCurrentDevice();
  // The instrument may have gone while the camera was scanning; the code is then dropped without a
  // message.
  if (!device) return;
  const VEXO::DeviceType model = device->deviceType();
  if (VEXO::IsTileStringValid(text)) {
    // The text is handed over before either calibration is scheduled, so it is already in place
    // when the delayed call runs. The timers take this window as context and do not fire once it
    // is destroyed.
    CalibrationWindow::setTheText(text);
    if (model == VEXO::DeviceType::VexoTorvik2)
      QTimer::singleShot(kCalibrationStartDelayMs, this, [] { CalibrationWindow::Start(); });
    else if (model == VEXO::DeviceType::VexoTorvikL)
      QTimer::singleShot(kCalibrationStartDelayMs, this, [] { CalibrateLWindow::BeginL(); });
    return;
  }
  plainMessage(QStringLiteral("Invalid calibration tile QR code."));
  // The L model reads its tile with the camera only; the others can have the code typed in.
  if (model != VEXO::DeviceType::VexoTorvikL) (new CalibrationWindow)->ShowModal();
}

void MainGUI::Barcode1_ScanFailed() { plainMessage(Translations::kQRCodeScanFailed()); }

void MainGUI::VersionChecker1_CurrentVersion(const QString& version, bool newer) {
  if (newer) DownloadAvailable::Announce(version);
}

void MainGUI::Button4_Pressed() {
  // One import at a time: while one is running, the button does not even open the file chooser.
  if (WorkbookReading::running()) return;
  const QString file = FileChoosers::openFile(FileTypes::Any());
  if (file.isEmpty()) return;
  // Cuts the last five characters, the length of ".xlsx": "Patches.xlsx" becomes "Patches".
  // chopped() must not be asked for more characters than the text has, hence the minimum; a name
  // of five characters or fewer becomes empty.
  const QString name = QFileInfo(file).fileName().chopped(qMin<qsizetype>(5, QFileInfo(file).fileName().size()));
  WorkbookReading::start(this, file, name);
}

}  // namespace Shell
