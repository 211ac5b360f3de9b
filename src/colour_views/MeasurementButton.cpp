/*
 * Turns instrument events into the face of a button, and presses into a signal. Each handled event
 * leads to ping, which reads the instrument state afresh through faceFor, so no state of the face
 * is carried from one event to the next. Tap sorts out the presses that cannot measure and raises
 * Pressed for the rest. The notifier is registered on the first show and given up on an accepted
 * close.
 */
#include "colour_views/MeasurementButton.h"

#include <QCloseEvent>
#include <QTimer>

#include "controls/Graphics.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "instruments/MYIRO.h"
#include "instruments/T7NDeviceQueries.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"
#include "platform/ProcessState.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

QPointer<MeasurementButton> MeasurementButton::wasPressed;
namespace {
const ProcessState::OnReset kResetWithTheProcess([] { MeasurementButton::wasPressed = nullptr; });
}  // namespace

namespace {

// The face of one row of the state table.
struct Face {
  bool enabled = true;
  bool calibrate = false;  // red face, white caption
  QString caption;
};

// The maker's spectral models, which the program triggers; the others measure on their own key.
bool triggerable(VEXO::DeviceType type) {
  return type == VEXO::DeviceType::VexoTorvik2 || type == VEXO::DeviceType::VexoTorvikL;
}

bool needsCalibration(VEXO::DeviceType type) {
  if (type == VEXO::DeviceType::MYIRO1) {
    const auto myiro = MYIRO::CurrentMYIRO();
    // Without a current instrument object the answer is no, and the face is then the disabled one.
    return myiro && !myiro->Calibrated;
  }
  if (type == VEXO::DeviceType::i1Pro3) {
    const auto i1 = i1Pro::i1();
    return i1 && !i1->Calibrated();
  }
  return false;
}

// The order of the tests decides: connecting and measuring come before a caption set by the
// window, and that caption comes before a calibration that is due. A caption of blanks counts as
// none.
Face faceFor(VEXO::DeviceType type, const QString& measurementCaption) {
  if (type == VEXO::DeviceType::Unknown) return {true, false, Translations::kConnectToADevice()};
  if (triggerable(type)) {
    if (VEXO::isConnecting()) return {false, false, Translations::kWaitForAConnection()};
    if (VEXO::isMeasuring()) return {false, false, Translations::kMeasurementInProgress()};
    if (!measurementCaption.trimmed().isEmpty()) return {true, false, measurementCaption};
    if (VEXO::DeviceCalibrationDue()) return {true, true, Translations::kClickToCalibrate()};
    return {true, false, Translations::kClickToMeasure()};
  }
  if (needsCalibration(type)) return {true, true, Translations::kClickToCalibrate()};
  return {false, false, Translations::kMeasureWithDevice()};
}

// An instrument that refuses to measure on a flat battery sends no reading, so without a word the
// press would seem to have been lost.
void tellRefusal() {
  if (VEXO::isMeasuring() || VEXO::lastMeasurementStatus() != VEXO::CommandStatus::LowBattery) return;
  T7NApp::T7NMessageBox(QStringLiteral("The instrument did not measure."), Translations::kCalibrationLowBattery());
}

}  // namespace

// Each child is the parent of the next, so the members must stay declared in this order, which is
// the order they are initialised in.
MeasurementButton::MeasurementButton(QWidget* parent)
    : QWidget(parent),
      measureOvalGray(new RoundRectangle(this)),
      PressButton(new SimpleButton(measureOvalGray)),
      Working(new ProgressWheel(PressButton)) {
  setFocusPolicy(Qt::NoFocus);
  resize(941, 60);
  measureOvalGray->FillColor = T7NGUI::SmartBlack();
  measureOvalGray->CornerSize = 10;
  PressButton->setCaption(Translations::kConnectToADevice());
  PressButton->setFontSize(32);
  PressButton->setAlignment(SimpleButton::Center);
  PressButton->setBold(false);
  PressButton->isReversed = true;
  PressButton->setFocusPolicy(Qt::NoFocus);
  Working->setGeometry(20, 22, 16, 16);
  Working->hide();

  // Asking the instrument may fail (its library gone); that must not leave an event handler.
  connect(PressButton, &SimpleButton::Pressed, this, [this] { runHandler("MeasurementButton press", [this] { Tap(); }); });
  // The push button takes its standard colours when it opens: the face is laid on after that.
  connect(PressButton, &SimpleButton::Opening, this, [this] { runHandler("MeasurementButton refresh", [this] { ping(); }); });
  // Takes whatever arguments an event brings, so that one handler fits them all, and returns false
  // so as not to claim the event.
  const auto refresh = [this](auto&&...) {
    runHandler("MeasurementButton refresh", [this] { ping(); });
    return false;
  };
  Notifier1.CalibrationChanged = refresh;
  Notifier1.CommandCompleteStatus = refresh;
  Notifier1.DeviceConnected = refresh;
  Notifier1.DeviceConnecting = refresh;
  Notifier1.DeviceDisconnected = refresh;
  // The face does not depend on the list of found devices.
  Notifier1.FoundDevicesUpdated = [](const auto&) { return false; };
  Notifier1.MeasurementAvailable = refresh;
  Notifier1.ScanningChanged = refresh;
  Notifier1.ThirdPartyStatusChanged = refresh;
  // Only the button that asked follows its own measurement, and it keeps the others from doing so.
  Notifier1.measurementStatusChanged = [this] {
    if (wasPressed != this) return false;
    // The face is brought up to date first, so it no longer shows a running measurement when the
    // message about the battery appears.
    runHandler("MeasurementButton refresh", [this] {
      ping();
      tellRefusal();
    });
    return true;
  };
}

void MeasurementButton::ping() {
  Working->setVisible(VEXO::isMeasuring());
  const Face face = faceFor(T7NDevice::GetConnectedDeviceType(), MeasurementCaption);
  PressButton->setEnabled(face.enabled);
  // Both colours are set for either kind of face, so the red one goes away once the calibration is
  // done.
  PressButton->overrideColor = face.calibrate;
  PressButton->reversedColor = face.calibrate ? T7NGUI::ColorFail() : T7NGUI::SmartBlack();
  PressButton->overrideTextColor = face.calibrate ? QColor(255, 255, 255) : T7NGUI::SmartWhite()->color();
  PressButton->setCaption(face.caption);
  PressButton->update();
}

void MeasurementButton::Tap() {
  // This asks the widget itself, which is also disabled when a parent is; ping enables and
  // disables only PressButton.
  if (!isEnabled() || VEXO::isConnecting()) return;
  // The dialogue opens from the event loop, after the press has been handled. Without a main
  // window the press goes on and can still raise Pressed.
  if (T7NDevice::GetConnectedDeviceType() == VEXO::DeviceType::Unknown && MainGUI::current()) {
    QTimer::singleShot(100, &MainGUI::openConnectDialogue);
    return;
  }
  // Leaving before wasPressed is set keeps a running measurement with the button that asked for
  // it.
  if (VEXO::isMeasuring()) return;
  // Set before the signal, because directly connected slots run inside the emit and may already
  // compare their button with it.
  wasPressed = this;
  emit Pressed();
}

void MeasurementButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  listen();
}

void MeasurementButton::listen() {
  // A widget can be shown many times between two closes, and hiding does not deregister, so the
  // flag keeps it to one registration.
  if (mListening) return;
  Notifier1.Register();
  mListening = true;
}

void MeasurementButton::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A refused close leaves the button in use, so it must go on listening.
  if (!event->isAccepted()) return;
  Notifier1.Deregister();
  mListening = false;
  // Another button may have been pressed since, and its claim must stand.
  if (wasPressed == this) wasPressed = nullptr;
}

void MeasurementButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  measureOvalGray->setGeometry(rect());
  PressButton->setGeometry(measureOvalGray->rect());
  // Only the height matters here: at 60 with a wheel of 16 the top is 30 - 8 = 22, as first set in
  // the constructor.
  Working->move(Working->x(), height() / 2 - Working->height() / 2);
}
