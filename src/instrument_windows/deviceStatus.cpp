/*
 * Shows the state of the connected instrument on a card and turns its two buttons into actions. A
 * refresh enters at ping, which picks a view by the connected device type: the VEXO view covers
 * the connection states as well, and the other makers' views share one function that fills the
 * card. The constructor creates the controls; the first show colours them, emits Setup and
 * refreshes. Instrument facts are not kept but asked for again at each refresh. Nicknames live in
 * the preferences and are saved when the card closes and before a calibration or a VEXO
 * disconnect.
 */
#include "instrument_windows/deviceStatus.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/Graphics.h"
#include "controls/OutlinedLineEdit.h"
#include "controls/SimpleButton.h"
#include "instruments/ExactFamily.h"
#include "instruments/MYIRO.h"
#include "instruments/T7NDeviceQueries.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"
#include "instrument_windows/CalibrationWindowI1Pro.h"
#include "instrument_windows/CaptionButton.h"
#include "instrument_windows/InstrumentPictures.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "platform/NumberFormat.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kNotAvailable = QStringLiteral("N/A");
constexpr int kSerialLineLength = 20;

QString nicknameKey(const QString& instrument) { return QStringLiteral("nickname_") + instrument; }

// A serial number longer than a line, cut into lines of 20 characters.
QString serialLines(const QString& serial) {
  QStringList lines;
  // 45 characters give lines of 20, 20 and 5; an empty serial number gives no line and so an empty
  // text.
  for (qsizetype at = 0; at < serial.size(); at += kSerialLineLength) lines << serial.mid(at, kSerialLineLength);
  return lines.join(QLatin1Char('\n'));
}

QString storedNickname() {
  // Without preferences the answer is an empty text, and the nickname field then shows its "--"
  // placeholder.
  const T7NDictionary* stored = T7NApp::Preferences();
  return stored ? stored->StringValue(nicknameKey(VEXO::getSerialNumber())) : QString();
}

// The parent owns the label and deletes it, so callers keep a plain pointer.
QLabel* label(QWidget* parent, const QString& text, const QString& face, double size, const QRect& where) {
  auto* made = new QLabel(text, parent);
  made->setFont(Fonts::font(face, size));
  made->setGeometry(where);
  made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  made->setTextInteractionFlags(Qt::NoTextInteraction);
  return made;
}

// The instrument of the maker that a picture of the card may show; none while it connects.
std::shared_ptr<VEXO::Device> shownDevice() {
  // The result can be null even while connected, as long as the driver has no current device, so
  // both painting methods test it.
  if (!VEXO::isConnected() || VEXO::isConnecting()) return nullptr;
  return VEXO::GetCurrentDevice();
}

}  // namespace

deviceStatus::deviceStatus(QWidget* parent) : QWidget(parent) {
  resize(200, 468);
  setFocusPolicy(Qt::NoFocus);
  CreateControls();
}

// Runs once, from the constructor. The refresh and painting methods use these pointers without
// testing them, so a control they touch has to be created here.
void deviceStatus::CreateControls() {
  DeviceConnectionStatusMessage = label(this, Translations::kNoDeviceConnection(), QStringLiteral("Arial Narrow Bold"),
                                        12, QRect(20, 9, 178, 20));
  BatteryStatus = new Canvas(this);
  BatteryStatus->setGeometry(52, 31, 28, 28);
  // The canvas calls back into the card to paint. It is a child of the card and goes with it, so
  // the captured pointer does not outlive its object.
  BatteryStatus->Paint = [this](QPainter& g) { paintBatteryStatus(g); };
  ConnectionType = new Canvas(this);
  ConnectionType->setGeometry(20, 36, 20, 20);
  ConnectionType->Paint = [this](QPainter& g) { paintConnectionType(g); };
  BatteryLevel = label(this, Translations::kUntitled(), QStringLiteral("Arial"), 12, QRect(90, 35, 100, 20));
  // Hidden until ShowVexoDeviceInformation has a level to show; it replaces this text before it
  // shows the label.
  BatteryLevel->hide();
  const QString heading = QStringLiteral("Arial Bold"), fact = QStringLiteral("Courier New Bold");
  Label1 = label(this, Translations::kSerialNumber(), heading, 16, QRect(20, 70, 170, 24));
  theSN = label(this, kNotAvailable, fact, 12, QRect(20, 102, 160, 30));
  // A QLabel has no signal for a plain click, so the card watches the label's mouse events in
  // eventFilter.
  theSN->installEventFilter(this);
  Label3 = label(this, Translations::kHardwareVersion(), heading, 16, QRect(20, 144, 170, 24));
  theHardware = label(this, kNotAvailable, fact, 12, QRect(20, 176, 160, 30));
  Label5 = label(this, Translations::kFirmwareVersion(), heading, 16, QRect(20, 218, 170, 24));
  theFirmware = label(this, kNotAvailable, fact, 12, QRect(20, 250, 170, 20));
  lblNicName = label(this, Translations::kNickname(), heading, 16, QRect(20, 282, 170, 24));
  nickname = new OutlinedLineEdit(this);
  nickname->setGeometry(20, 314, 160, 26);
  nickname->setPlaceholderText(QStringLiteral("--"));
  nickname->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  nickname->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Disabled until showNickname fills it. doSaveNickname refuses a disabled field, so the empty
  // starting text cannot overwrite a stored nickname.
  nickname->setEnabled(false);
  CalibrationButton = captionButton(this, Translations::kCalibrate(), QRect(20, 356, 160, 40));
  CalibrationButton->isReversed = true;
  CalibrationButton->setEnabled(false);
  ConnectDisconnectButton = captionButton(this, Translations::kConnect(), QRect(20, 408, 160, 40));

  // Tab order: the status line and icons, then the two buttons, then the facts and the nickname.
  setTabOrder(CalibrationButton, ConnectDisconnectButton);
  setTabOrder(ConnectDisconnectButton, nickname);

  connect(CalibrationButton, &SimpleButton::Pressed, this, &deviceStatus::CalibrationButton_Pressed);
  connect(ConnectDisconnectButton, &SimpleButton::Pressed, this, &deviceStatus::ConnectDisconnectButton_Pressed);
}

// ---- Opening, painting and the serial number.

void deviceStatus::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again whenever the card reappears. The exchange sets the flag and returns its
  // old value, so Opening runs on the first one only.
  if (std::exchange(mOpened, true)) return;
  Opening();
}

void deviceStatus::Opening() {
  // The card runs against the appearance: light text on a near-black card, and the reverse.
  const QColor cardText = T7NGUI::themeColor(T7NGUI::SmartWhite());
  for (QLabel* each : findChildren<QLabel*>()) setTextColor(each, cardText);
  QPalette field = nickname->palette();
  field.setColor(QPalette::Text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
  field.setColor(QPalette::Base, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  nickname->setPalette(field);
  // The refreshes set isReversed while a calibration is due; this gives that state the fail
  // colour.
  CalibrationButton->reversedColor = T7NGUI::ColorFail();
  CalibrationButton->update();
  // setFocus works whatever the focus policy, so the card takes the keyboard focus despite
  // NoFocus, and neither a button nor the nickname field starts with it.
  setFocus();
  // Emitted before the first refresh, so what a directly connected listener sets up is in place
  // when ping fills the card.
  emit Setup();
  ping();
}

void deviceStatus::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Graphics g(painter);
  g.setColor(T7NGUI::SmartBlack());
  g.fillRect(0, 0, width(), height());
  g.setColor(T7NGUI::SmartWhite());
  g.drawRect(0, 0, width(), height());
  g.setPenSize(2);
  g.setColor(T7NGUI::smartGray());
  const QRect field = nickname->geometry();
  // QRect::bottom() is top + height - 1, hence the added 1. A field at 314 that is 26 high ends at
  // 340, so the line runs at 342, from 20 to 180.
  g.drawLine(field.left(), field.bottom() + 1 + 2, field.left() + field.width(), field.bottom() + 1 + 2);
}

void deviceStatus::paintBatteryStatus(QPainter& g) const {
  g.setRenderHint(QPainter::Antialiasing);
  // The driver's level is a percentage: 40 becomes 0.4 and shows the 25 picture. The clamp matters
  // because BatteryIcon reads anything above 2 as external power, so a reported 255 would
  // otherwise show the plug. The 200 passed for a cable is simply a value above that limit.
  const std::shared_ptr<VEXO::Device> device = shownDevice();
  if (!device) return;
  // On the inverted card the pictures of the other appearance show; on a cable, the plug.
  const QIcon picture = device->interfaceType == VEXO::InterfaceType::Bluetooth
                            ? VEXO::BatteryIcon(std::clamp(double(VEXO::GetBatteryLevel()) / 100, 0.0, 1.0), true)
                            : VEXO::BatteryIcon(200, false);
  drawPictureCentred(g, picture, BatteryStatus->size());
}

void deviceStatus::paintConnectionType(QPainter& g) const {
  g.setRenderHint(QPainter::Antialiasing);
  const std::shared_ptr<VEXO::Device> device = shownDevice();
  if (!device) return;
  // Both branches give the picture of the other appearance. The second picks by hand what
  // InterfaceIcon would return for USB with `invert` set, and applies it to any interface that is
  // not Bluetooth.
  const QIcon picture = device->interfaceType == VEXO::InterfaceType::Bluetooth
                            ? VEXO::InterfaceIcon(device->interfaceType, true)
                            : (Appearance::isDarkMode() ? USBblack() : USBwhite());
  drawPictureCentred(g, picture, ConnectionType->size());
}

bool deviceStatus::eventFilter(QObject* watched, QEvent* event) {
  // The serial number is copied with a click, while an instrument of the maker is connected.
  if (watched == theSN && event->type() == QEvent::MouseButtonPress) return !VEXO::isConnected();
  // The copying happens on the release, which is consumed whether or not an instrument is
  // connected, so the label does not handle it as well.
  if (watched == theSN && event->type() == QEvent::MouseButtonRelease) {
    if (VEXO::isConnected()) theSN_MouseUp();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void deviceStatus::theSN_MouseUp() {
  // Taken from the driver and not from the label, whose text serialLines may have cut with line
  // breaks.
  const QString serial = VEXO::getSerialNumber();
  // A blank serial number leaves the clipboard as it was and shows no message.
  if (serial.trimmed().isEmpty()) return;
  QGuiApplication::clipboard()->setText(serial);
  T7NApp::T7NMessageBox(Translations::kSerialNumber(),
                        QStringLiteral("The serial number of this device has been copied to the clipboard"));
}

// ---- Nickname.

void deviceStatus::doSaveNickname() {
  // Saves only a field the user could have edited. isHidden and isEnabledTo look at the field's
  // state within the card, so the name is still saved when the window around the card is itself
  // hidden or disabled.
  if (!VEXO::isConnected() || nickname->isHidden() || !nickname->isEnabledTo(this)) return;
  const QString name = nickname->text().trimmed();
  // The field may show the serial number itself, which is no nickname.
  if (VEXO::getSerialNumber().trimmed().compare(name, Qt::CaseInsensitive) == 0) return;
  // An empty name gets this far too, unless the serial number is blank as well, so clearing the
  // field replaces the stored nickname.
  T7NDictionary* stored = T7NApp::Preferences();
  if (!stored) return;
  // storedNickname reads back the entry under the serial number; the card itself does not read the
  // one under the ID.
  stored->StringValue(nicknameKey(VEXO::getSerialNumber()), name);
  stored->StringValue(nicknameKey(VEXO::GetID()), name);
  stored->save();  // the nickname stays in memory even when the file cannot be written
}

// For the card's holder to call while the instrument is still connected, since a nickname is not
// saved without one.
void deviceStatus::Closing() { doSaveNickname(); }

void deviceStatus::ping() { showDeviceInformation(); }

// ---- Actions.

void deviceStatus::CalibrationButton_Pressed() {
  try {
    // Saved first because a refresh reloads the field from the preferences, and an edit not yet
    // stored would be lost.
    doSaveNickname();
    switch (T7NDevice::GetConnectedDeviceType()) {
      case VEXO::DeviceType::i1Pro3:
        // The i1Pro calibration is started here, while the MYIRO and VEXO ones are requested by
        // signal and left to the card's holder.
        CalibrationWindowI1Pro::doCalibration();
        ping();
        break;
      case VEXO::DeviceType::MYIRO1: emit callCalibrateMYIRO(); break;
      case VEXO::DeviceType::eXact:
      case VEXO::DeviceType::eXact2: {
        const bool second = T7NDevice::GetConnectedDeviceType() == VEXO::DeviceType::eXact2;
        // These instruments calibrate on their own, so the card only names the model and asks the
        // user to follow its procedure. The eXact views leave the button disabled, so this answers
        // a press on a card not yet refreshed.
        ModalQuestions::ask({QStringLiteral("message"), QString(),
                             Translations::fill(Translations::KFollowCalibrationProcedure(),
                                                second ? QStringLiteral("eXact2") : QStringLiteral("eXact")),
                             {QStringLiteral("OK")}, {}});
        break;
      }
      default:
        // Asked again at the press, because the instrument may have changed since the button was
        // enabled.
        if (VEXO::SpectralCapable()) emit CallCalibrate();
        else CalibrationButton->setEnabled(false);
    }
  } catch (const RuntimeException& error) {
    // The instrument cannot be asked: the card leaves its holder rather than show a stale state.
    qWarning().noquote() << "The calibration could not be started:" << error.message();
    Closing();
    hide();
    // Deferred because the button, a child of this card, is still delivering its signal.
    // deviceMenu holds the card in a QPointer, which turns null once it is gone.
    deleteLater();
  }
}

void deviceStatus::ConnectDisconnectButton_Pressed() {
  // The other makers' instruments are disconnected here; a missing one or a failing library
  // changes nothing, and the card shows the state that follows.
  const auto disconnectDirectly = [this](const std::function<void()>& disconnect) {
    try {
      disconnect();
    } catch (const RuntimeException& error) {
      qWarning().noquote() << "The instrument could not be disconnected:" << error.message();
    }
    ping();
  };
  switch (T7NDevice::GetConnectedDeviceType()) {
    case VEXO::DeviceType::i1Pro3:
      // The local shared pointer keeps the instrument alive until Disconnect returns, even if its
      // family lets go of it meanwhile.
      return disconnectDirectly([] { if (const auto instrument = i1Pro::i1()) instrument->Disconnect(); });
    case VEXO::DeviceType::eXact:
      return disconnectDirectly([] { if (const auto instrument = eXact::currentExact()) instrument->DisconnectExact(); });
    case VEXO::DeviceType::eXact2:
      return disconnectDirectly([] { if (const auto instrument = eXact2::currentExact()) instrument->DisconnectExact(); });
    case VEXO::DeviceType::MYIRO1:
      return disconnectDirectly([] { if (const auto instrument = MYIRO::CurrentMYIRO()) instrument->Disconnect(); });
    // VEXO instruments and the state without an instrument go on to the connection checks below.
    default: break;
  }
  if (VEXO::isConnected()) {
    // Has to come before the signal: once the instrument is disconnected, doSaveNickname returns
    // without saving.
    doSaveNickname();
    emit CallDisconnect();
  } else if (VEXO::isConnecting()) {
    // The button reads Cancel in this state, and the same signal ends the attempt. The nickname
    // field is hidden while connecting, so there is nothing to save.
    emit CallDisconnect();
  } else {
    emit CallConnect();
  }
}

// ---- The refresh, by instrument family.

void deviceStatus::showDeviceInformation() {
  switch (T7NDevice::GetConnectedDeviceType()) {
    // Unknown belongs here because the VEXO view also shows the searching, connecting and
    // disconnected states.
    case VEXO::DeviceType::Unknown:
    case VEXO::DeviceType::VexoTorvik2:
    case VEXO::DeviceType::VexoTorvikL: return ShowVexoDeviceInformation();
    case VEXO::DeviceType::eXact: return ShowEXactDeviceInformation();
    case VEXO::DeviceType::eXact2: return ShowEXact2DeviceInformation();
    case VEXO::DeviceType::MYIRO1: return ShowMYIRODeviceInformation();
    case VEXO::DeviceType::i1Pro3: return Showi1ProDeviceInformation();
    default: return;  // the maker's models without a view of their own keep what is shown
  }
}

void deviceStatus::showOtherMakersInstrument(const QString& status, const QString& hardware, const QString& serial,
                                             bool calibrates, bool calibrationDue, const QString& firmware) {
  // The two texts are joined as they are, so callers end `status` with a space.
  DeviceConnectionStatusMessage->setText(status + Translations::kConnected());
  theHardware->setText(hardware);
  theSN->setText(serial);
  // Two separate matters: `calibrates` decides whether the button can be pressed, `calibrationDue`
  // whether it is emphasised.
  CalibrationButton->setEnabled(calibrates);
  CalibrationButton->isReversed = calibrationDue;
  CalibrationButton->update();
  theFirmware->setText(firmware);
  // A hidden, disabled field makes doSaveNickname return early, so the cleared text does not
  // replace a stored nickname.
  nickname->hide();
  nickname->clear();
  nickname->setEnabled(false);
  lblNicName->hide();
  ConnectDisconnectButton->setCaption(Translations::kDisconnect());
  ConnectDisconnectButton->setEnabled(true);
  ConnectDisconnectButton->update();
}

void deviceStatus::ShowEXact2DeviceInformation() {
  const std::shared_ptr<eXact2> instrument = eXact2::currentExact();
  // The instrument can go between the type query and this call; the card then keeps what it shows
  // until the next refresh.
  if (!instrument) return;
  showOtherMakersInstrument(QStringLiteral("eXact2 "), instrument->Model(), instrument->GetSN(), false, false,
                            instrument->getFirmware());
}

void deviceStatus::ShowEXactDeviceInformation() {
  const std::shared_ptr<eXact> instrument = eXact::currentExact();
  if (!instrument) return;
  // Both flags are false because the calibration is done on the instrument, so the Calibrate
  // button stays disabled and plain.
  showOtherMakersInstrument(QStringLiteral("eXact "), instrument->Model(), instrument->GetSN(), false, false,
                            instrument->getFirmware());
}

void deviceStatus::Showi1ProDeviceInformation() {
  const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
  if (!instrument) return;
  // The Plus flag is tested first and wins if both are set. With neither set, the hardware text
  // already on the card stays.
  const QString hardware = instrument->isV3Plus  ? QStringLiteral("i1Pro 3 Plus")
                           : instrument->isV3Pro ? QStringLiteral("i1Pro 3")
                                                 : theHardware->text();
  showOtherMakersInstrument(QStringLiteral("i1Pro3 "), hardware, instrument->SerialNumber, true,
                            !instrument->Calibrated(), QStringLiteral("na"));
}

void deviceStatus::ShowMYIRODeviceInformation() {
  const std::shared_ptr<MYIRO> instrument = MYIRO::CurrentMYIRO();
  if (!instrument) return;
  // Calibrated is a data member here but a call on the i1Pro; in both views the button is
  // emphasised until the instrument is calibrated.
  showOtherMakersInstrument(QStringLiteral("MIRO-1 "), QStringLiteral("MYIRO-1"), QString::number(instrument->SerialNumber),
                            true, !instrument->Calibrated, instrument->firmwareVersion);
}

// Takes the field away in states without a usable instrument. Only the text on the card is
// cleared; the stored nickname stays in the preferences.
void deviceStatus::hideNickname(bool readOnly) {
  nickname->setEnabled(false);
  nickname->hide();
  nickname->clear();
  if (readOnly) nickname->setReadOnly(true);
  lblNicName->hide();
}

void deviceStatus::showNickname() {
  nickname->setText(storedNickname());
  nickname->setEnabled(true);
  nickname->show();
  lblNicName->show();
}

void deviceStatus::ShowVexoDeviceInformation() {
  // The instrument's facts.
  if (VEXO::isConnected()) {
    theHardware->setText(VEXO::HardwareVersion());
    const bool spectral = VEXO::SpectralCapable();
    CalibrationButton->setEnabled(spectral);
    // Whether a calibration is due is asked only of an instrument that can measure spectrally; any
    // other leaves the button plain.
    CalibrationButton->isReversed = spectral && VEXO::DeviceCalibrationDue();
    CalibrationButton->update();
    theSN->setText(serialLines(VEXO::getSerialNumber()));
    theFirmware->setText(VEXO::FirmwareVersion());
    showNickname();
  } else {
    CalibrationButton->setEnabled(false);
    CalibrationButton->isReversed = false;
    CalibrationButton->update();
    theHardware->setText(kNotAvailable);
    theSN->setText(kNotAvailable);
    theFirmware->setText(kNotAvailable);
  }

  // The connection state; the first that applies.
  const QString ellipsis = QStringLiteral("...");
  // The order decides when several states hold at once: connecting goes before searching, and
  // searching before connected. The facts above depend on isConnected alone, so the first two
  // branches must disable the Calibrate button and hide the nickname again if that part has just
  // shown them.
  if (VEXO::isConnecting()) {
    DeviceConnectionStatusMessage->setText(Translations::kConnecting() + ellipsis);
    ConnectDisconnectButton->setCaption(Translations::kCancel());
    CalibrationButton->setEnabled(false);
    hideNickname(true);
  } else if (VEXO::isScanning()) {
    DeviceConnectionStatusMessage->setText(Translations::kSearching() + ellipsis);
    ConnectDisconnectButton->setCaption(Translations::kConnect() + ellipsis);
    CalibrationButton->setEnabled(false);
    hideNickname(false);
  } else if (VEXO::isConnected()) {
    const std::shared_ptr<VEXO::Device> device = VEXO::GetCurrentDevice();
    // The driver may report the connection before it names the instrument: the status then
    // says only that an instrument is connected.
    DeviceConnectionStatusMessage->setText((device ? device->name + QLatin1Char(' ') : QString()) +
                                           Translations::kConnected());
    ConnectDisconnectButton->setCaption(Translations::kDisconnect());
    CalibrationButton->setEnabled(VEXO::SpectralCapable());
    showNickname();
  } else {
    DeviceConnectionStatusMessage->setText(Translations::kNoDeviceConnection());
    ConnectDisconnectButton->setCaption(Translations::kConnect());
    CalibrationButton->setEnabled(false);
    hideNickname(false);
  }
  // Enabled whatever the state, since there is always something to press for: connecting,
  // cancelling or disconnecting.
  ConnectDisconnectButton->setEnabled(true);

  // The battery.
  BatteryStatus->update();
  // Both are tested because a connection can be reported before there is a current device, and no
  // level is shown until then.
  if (!VEXO::isConnected() || !VEXO::GetCurrentDevice()) {
    BatteryLevel->hide();
  } else {
    // On external power the charging text replaces the figure. The level is shown as the
    // percentage it is, while paintBatteryStatus divides it by 100 for the picture.
    BatteryLevel->setText(VEXO::isExternalPower()
                              ? Translations::kCharging()
                              : NumberFormat::formatInvariant(double(VEXO::GetBatteryLevel()), QStringLiteral("#00")) +
                                    QLatin1Char('%'));
    BatteryLevel->show();
  }
  // The canvases do not follow the label texts by themselves; update() schedules their paint
  // callbacks, which ask the driver again.
  ConnectionType->update();
  update();
}
