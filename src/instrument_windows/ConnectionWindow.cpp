#include "instrument_windows/ConnectionWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/Graphics.h"
#include "controls/ResourcePictures.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/SimpleButton.h"
#include "controls/WindowKeys.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/DialogFrame.h"
#include "instruments/ExactFamily.h"
#include "instruments/VEXODriver.h"
#include "instruments/VexoGA4Analytics.h"
#include "instruments/i1Pro.h"
#include "instrument_windows/CaptionButton.h"
#include "instrument_windows/InstrumentPictures.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

using Cause = T7NDevice::Notifier::DisconnectionCauses;

const QString kExactModelKey = QStringLiteral("exactmodel");

QString& informationAddress() {
  static QString address = QStringLiteral("https://www.vexo.com/devices");
  return address;
}

void addRow(QTableWidget* list, const QStringList& cells) {
  const int row = list->rowCount();
  list->insertRow(row);
  for (int column = 0; column < cells.size(); ++column) list->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// The framework's plain message box: one text and OK.
void plainMessage(const QString& text) {
  ModalQuestions::ask({QStringLiteral("message"), QString(), text, {QStringLiteral("OK")}, {}});
}

// The usage-analytics event of a successful connection, with the connected instrument's facts.
// Analytics never stand in the way of a connection: a driver that cannot describe the
// instrument is written to the debug log and no event is sent.
void sendConnectionEvent() {
  GA4::Parameters parameters;
  try {
    VexoGA4Analytics::AddDeviceInfo(parameters, QStringLiteral("connection"));
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The connected instrument could not be described to the usage analytics:"
                         << error.message();
    return;
  }
  GA4::AddEvent(QStringLiteral("device_connected"), parameters);
}

T7NDictionary* preferences() { return T7NApp::Preferences(); }

}  // namespace

// ---- Life of the window.

void ConnectionWindow::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  T7NExtensions::BelongTo(this, MainGUI::current());
  show();
}

QString ConnectionWindow::deviceInformationAddress() { return informationAddress(); }
void ConnectionWindow::setDeviceInformationAddress(const QString& address) { informationAddress() = address; }

void ConnectionWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(mOpened, true)) return;
  Opening();
}

void ConnectionWindow::Opening() {
  PagePanel1->setCurrentIndex(lastSelected);
  if (VEXO::isScanning()) runHandler("Stopping the search", [] { VEXO::StopScanner(); });
  Notifier1->Register();
  QPalette background = palette();
  background.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  setPalette(background);
  for (QLabel* each : findChildren<QLabel*>()) setTextColor(each, T7NGUI::themeColor(T7NGUI::SmartBlack()));
  T7NExtensions::CenterMeOver(this, MainGUI::current());
  iconVexo->update();
  iconMinolta->update();
  iconXRite->update();
  GA4::ScreenChanged(QStringLiteral("Device Connect"), QStringLiteral("ConnectionWindow"), this, {});
}

void ConnectionWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) checkBluetooth();
}

void ConnectionWindow::closeEvent(QCloseEvent* event) {
  lastSelected = PagePanel1->currentIndex();
  Notifier1->Deregister();
  // A port search goes on without the window; its result is dropped.
  MYIROThread.clear();
  QWidget::closeEvent(event);
}

bool ConnectionWindow::eventFilter(QObject* watched, QEvent* event) {
  // A click on either message label hides it; the press is taken so that the release arrives.
  if (watched == BluetoothMessage || watched == selectBrandMessage) {
    if (event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() == QEvent::MouseButtonRelease) {
      static_cast<QWidget*>(watched)->hide();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- The maker's list.

int ConnectionWindow::selectedRow(const QTableWidget* list) {
  const QModelIndexList rows = list->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

std::shared_ptr<VEXO::Device> ConnectionWindow::DeviceLIst_RowTag(int row) const { return mDeviceRows.value(row); }

void ConnectionWindow::enableConnectForSelection() {
  ConnectButton->setEnabled(selectedRow(DeviceLIst) >= 0 && !VEXO::isConnecting());
}

void ConnectionWindow::DeviceLIst_SelectionChanged() {
  enableConnectForSelection();
  DeviceLIst->viewport()->update();  // the outline follows the selection
}

bool ConnectionWindow::Notifier1_FoundDevicesUpdated(const QList<std::shared_ptr<VEXO::Device>>& devices) {
  const std::shared_ptr<VEXO::Device> selected = DeviceLIst_RowTag(selectedRow(DeviceLIst));
  const std::optional<QString> remembered = selected ? std::optional(selected->id) : std::nullopt;
  // The library reports the instruments of each interface on their own (those on USB once, those
  // in Bluetooth range again and again while the search lasts): a report replaces the rows of the
  // interfaces it names and keeps the others. The empty report of a new search empties the list.
  QList<VEXO::InterfaceType> reported;
  QList<std::shared_ptr<VEXO::Device>> sorted;
  for (const auto& device : devices) {
    if (!device) continue;
    sorted << device;
    reported << device->interfaceType;
  }
  if (!devices.isEmpty())
    for (const auto& listed : std::as_const(mDeviceRows))
      if (!reported.contains(listed->interfaceType)) sorted << listed;
  DeviceLIst->setRowCount(0);
  mDeviceRows.clear();

  // Strongest signal first; instruments of equal strength keep the order they were reported in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->RSSI > b->RSSI; });

  T7NDictionary* stored = preferences();
  for (const auto& device : sorted) {
    QString nickname = stored ? stored->StringValue(QStringLiteral("nickname_") + device->id) : QString();
    if (nickname.trimmed().isEmpty()) nickname = device->id;
    mDeviceRows << device;
    addRow(DeviceLIst, {QStringLiteral(" "), device->name + QStringLiteral(" [") + nickname + QStringLiteral("]"),
                        QStringLiteral(" ")});
  }

  if (remembered) {
    const auto again = std::find_if(mDeviceRows.begin(), mDeviceRows.end(),
                                    [&](const auto& device) { return device->id == *remembered; });
    if (again != mDeviceRows.end()) DeviceLIst->selectRow(int(again - mDeviceRows.begin()));
  }
  DeviceLIst->viewport()->update();
  return true;
}

bool ConnectionWindow::DeviceLIst_PaintCellBackground(QPainter& g, int row, int column, const QSize& cell) const {
  const std::shared_ptr<VEXO::Device> device = DeviceLIst_RowTag(row);
  if (!device) return false;
  const bool selected = row == selectedRow(DeviceLIst);
  const int width = cell.width(), height = cell.height();
  const int last = DeviceLIst->columnCount() - 1;

  // One rounded outline around the selected row, drawn piece by piece in its cells.
  const auto selectionPiece = [&](int x, int pieceWidth) {
    Graphics graphics(g);
    graphics.setColor(Appearance::isDarkMode() ? QColor(255, 255, 255) : QColor(0, 0, 0));
    graphics.setPenSize(2);
    graphics.drawRoundRect(x, 2, pieceWidth, height - 4, 10, 10);
  };
  const QSizeF iconArea(width - 10, height - 10);
  const auto centredIcon = [&](const QIcon& icon) {
    g.save();
    g.translate(5, 5);
    drawPictureCentred(g, icon, iconArea);
    g.restore();
  };

  if (column != 0 && column != last) {
    if (selected) selectionPiece(-12, width + 20);
    return selected;
  }
  if (column == 0) {
    const QIcon icon = VEXO::InterfaceIcon(device->interfaceType, false);
    if (icon.isNull()) return false;
    centredIcon(icon);
    if (selected) selectionPiece(2, width + 12);
    return true;
  }
  if (device->interfaceType == VEXO::InterfaceType::Bluetooth) {
    QImage bars(cell, QImage::Format_ARGB32_Premultiplied);
    bars.fill(Qt::transparent);
    QPainter barsPainter(&bars);
    VEXO::PaintSignalStrength(&barsPainter, double(device->RSSI), 5, false);
    barsPainter.end();
    g.drawImage(0, 0, bars);
  } else {
    const QIcon plug = VEXO::BatteryIcon(200, false);
    if (plug.isNull()) return true;
    centredIcon(plug);
  }
  if (selected) selectionPiece(-12, width + 10);
  return true;
}

QColor ConnectionWindow::DeviceLIst_PaintCellText() const {
  return Appearance::isDarkMode() ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

// ---- Search for the maker's instruments and the Bluetooth message.

void ConnectionWindow::RescanButton_Pressed() {
  if (VEXO::isScanning()) {
    RescanButton->setCaption(Translations::kStopSearching());
    runHandler("Stopping the search", [] { VEXO::StopScanner(); });
  } else {
    RescanButton->setCaption(Translations::kSearchForAVexoDevice());
    QTimer::singleShot(100, this, [] { runHandler("Starting the search", [] { VEXO::BeginScan(); }); });
  }
  QTimer::singleShot(150, this, &ConnectionWindow::checkBluetooth);
}

void ConnectionWindow::checkBluetooth() {
  const qint64 status = VEXO::BluetoothStatus();
  if (status == 2 || status == 3) BluetoothMessage->setText(Translations::kBluetoothPermissions());
  else if (status >= 4 && status <= 6) BluetoothMessage->setText(Translations::kBluetoothNotAvailable());
  BluetoothMessage->setVisible(status >= 2 && status <= 6);
}

bool ConnectionWindow::Notifier1_ScanningChanged(bool scanning) {
  Working->setVisible(scanning || VEXO::isConnecting());
  RescanButton->setCaption(scanning ? Translations::kStopSearching() : Translations::kSearchForAVexoDevice());
  busy = scanning;
  // The library has told its Bluetooth state by the time its scanner runs; the check 150 ms
  // after the button's press may come before that.
  if (scanning) checkBluetooth();
  DeviceLIst->viewport()->update();
  return false;
}

// ---- Set-up after a connection of the maker's instrument, and disconnection.

bool ConnectionWindow::Notifier1_DeviceConnected() {
  busy = false;
  Working->hide();
  sendConnectionEvent();
  CurrentInitStep = InitStep::LEDFeedback;
  runHandler("Switching the light feedback on", [] { VEXO::setLEDFeedback(true); });
  return false;
}

bool ConnectionWindow::Notifier1_CommandCompleteStatus() {
  switch (CurrentInitStep) {
    case InitStep::Idle: return false;
    case InitStep::LEDFeedback:
      if (VEXO::isConnected()) {
        CurrentInitStep = InitStep::HapticFeedback;
        runHandler("Switching the haptic feedback on", [] { VEXO::setHapticFeedback(true); });
      }
      return true;
    case InitStep::HapticFeedback:
      CurrentInitStep = InitStep::Idle;
      if (VEXO::isConnected()) {
        const std::shared_ptr<VEXO::Device> device = VEXO::GetCurrentDevice();
        T7NApp::T7NMessageBox(Translations::kConnected(),
                              Translations::fill(Translations::kDeviceIsConnected(), device ? device->name : QString()));
        QTimer::singleShot(100, this, &QWidget::close);
        sendConnectionEvent();
      }
      return true;
  }
  return false;
}

bool ConnectionWindow::Notifier1_DeviceDisconnected(Cause cause) {
  busy = false;
  Working->hide();
  if (cause != Cause::None) RescanButton->setEnabled(true);
  enableConnectForSelection();
  if (cause != Cause::None)
    T7NApp::T7NMessageBox(Translations::kDeviceDisconnected(), T7NDevice::Notifier::CauseToString(cause));
  return false;
}

// ---- X-Rite models.

void ConnectionWindow::eXactModel_Opening(int index) {
  static const QStringList titles = {QStringLiteral("eXact"), QStringLiteral("eXact 2"), QStringLiteral("i1Pro3")};
  CanvasButton* model = eXactModel[index];
  model->FontName = QStringLiteral("Arial Narrow");
  model->FontSize = 18;
  model->hasRadioButton = true;
  model->ButtonFillColor = T7NGUI::SmartWhite();
  model->TextColor = T7NGUI::SmartBlack();
  model->setTopline(index == 0);
  model->setTitle(titles[index]);
  const T7NDictionary* stored = preferences();
  const qint64 chosen = stored ? stored->integerValue(kExactModelKey) : 0;
  for (int each = 0; each < eXactModel.size(); ++each) eXactModel[each]->setSelected(each == chosen);
}

void ConnectionWindow::eXactModel_Tapped(int index) {
  for (int each = 0; each < eXactModel.size(); ++each) eXactModel[each]->setSelected(each == index);
  if (T7NDictionary* stored = preferences()) {
    stored->IntegerValue(kExactModelKey, index);
    stored->save();  // the choice stays in memory even when the file cannot be written
  }
}

// ---- Connect and Cancel.

void ConnectionWindow::ConnectButton_Pressed() {
  switch (PagePanel1->currentIndex()) {
    case VexoPage: return connectVexo();
    case XRitePage: return connectXRite();
    case MinoltaPage: return connectMinolta();
  }
}

void ConnectionWindow::connectVexo() {
  if (VEXO::isConnecting()) return;
  const std::shared_ptr<VEXO::Device> device = DeviceLIst_RowTag(selectedRow(DeviceLIst));
  if (!device) return;
  if (VEXO::isScanning()) runHandler("Stopping the search", [] { VEXO::StopScanner(); });
  RescanButton->setEnabled(false);
  ConnectButton->setEnabled(false);
  Working->show();
  // The outcome arrives as DeviceConnected or DeviceDisconnected; a library that cannot be asked
  // ends the attempt at once as a problem connecting.
  runHandler("Connecting", [&] { VEXO::Connect(device); });
  RescanButton->update();
  ConnectButton->update();
}

void ConnectionWindow::connectXRite() {
  // A library that cannot be reached is a connection that failed, and is told as one.
  const auto connectExact = [this](const std::function<bool()>& connect) {
    bool connected = false;
    runHandler("Connecting the eXact", [&] { connected = connect(); });
    if (!connected) return plainMessage(Translations::kThereWasAProblemConnecting());
    sendConnectionEvent();
    plainMessage(Translations::kConnected());
    close();
  };
  if (eXactModel[0]->getSelected()) return connectExact(&eXact::ConnectAnExact);
  if (eXactModel[1]->getSelected()) return connectExact(&eXact2::ConnectAnExact);
  if (!eXactModel[2]->getSelected()) return;
  const i1Pro::ConnectCodes code = i1Pro::ConnectAni1Pro();
  if (code != i1Pro::ConnectCodes::ConnectedI1Pro3 && code != i1Pro::ConnectCodes::ConnectedI1Pro3Plus)
    return plainMessage(Translations::kThereWasAProblemConnecting());
  plainMessage(Translations::kConnected());
  try {
    if (const std::shared_ptr<i1Pro> instrument = i1Pro::i1()) instrument->SetMode(QStringLiteral("ReflectanceSpot"));
  } catch (const RuntimeException&) {
    // The connection counts as made: the instrument is put in its spot mode again when it measures.
  }
  close();
  sendConnectionEvent();
}

void ConnectionWindow::connectMinolta() {
  const int row = selectedRow(listboxMYIRO);
  if (row < 0 || row >= mPortRows.size()) return;  // no port chosen yet: nothing to connect
  // The driver keeps the instrument once it is connected; a failed one goes with this handler.
  const auto instrument = std::make_shared<MYIRO>();
  if (!instrument->Connect(mPortRows[row], 10)) return plainMessage(Translations::kThereWasAProblemConnecting());
  sendConnectionEvent();
  plainMessage(Translations::kConnected());
  close();
}

void ConnectionWindow::SimpleButton3_Pressed() {
  if (VEXO::isScanning()) runHandler("Stopping the search", [] { VEXO::StopScanner(); });
  if (VEXO::isConnecting()) runHandler("Ending the connection attempt", [] { VEXO::Disconnect(); });
  close();
}

void ConnectionWindow::SimpleButton1_Pressed() {
  DialogFrame::openWebAddress(deviceInformationAddress(), QStringLiteral("The instrument's information page"));
}

// ---- Search for Konica Minolta ports.

void ConnectionWindow::rescanButtonMYIRO_Pressed() {
  if (MYIROSearching()) {
    rescanButtonMYIRO->setCaption(Translations::kSearchForAMYIRO());
    Working1->hide();
    busy = false;
    MYIROThread.clear();  // the listing cannot be interrupted: it is let go and its result dropped
    return;
  }
  rescanButtonMYIRO->setCaption(Translations::kStopSearching());
  listboxMYIRO->setRowCount(0);
  mPortRows.clear();
  busy = true;
  auto* search = new ::MYIROThread;
  connect(search, &::MYIROThread::UserInterfaceUpdate, this, [this, search](const QList<MYIROPortInfo>& found) {
    if (search == MYIROThread) MYIROThread_UserInterfaceUpdate(found);
  });
  connect(search, &QThread::finished, search, &QObject::deleteLater);
  MYIROThread = search;
  search->start(QThread::NormalPriority);
  Working1->show();
}

void ConnectionWindow::MYIROThread_UserInterfaceUpdate(const QList<MYIROPortInfo>& found) {
  MYIROThread.clear();
  Working1->hide();
  rescanButtonMYIRO->setCaption(Translations::kSearchForAMYIRO());
  rescanButtonMYIRO->update();
  for (const MYIROPortInfo& port : found) {
    mPortRows << port;
    addRow(listboxMYIRO, {port.State != 0 ? QStringLiteral("USB") : QStringLiteral("WiFI"), port.Name, port.serialNumber});
  }
  busy = false;
}

void ConnectionWindow::listboxMYIRO_SelectionChanged() { ConnectButton->setEnabled(selectedRow(listboxMYIRO) >= 0); }
