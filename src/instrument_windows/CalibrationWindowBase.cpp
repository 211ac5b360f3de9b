/*
 * Carries a field calibration from its start to its result for the windows derived from it. A
 * derived constructor makes its controls and then calls prepare, which registers the listener;
 * showModally displays the window and leaves its deletion to Qt. startCalibration gives the
 * command, and the outcome comes back separately to Notifier1_CalibrationChanged, which closes the
 * window or asks the derived class for its failed state and message.
 */
#include "instrument_windows/CalibrationWindowBase.h"

#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <optional>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "controls/WindowKeys.h"
#include "controls/T7NExtensionsWindows.h"
#include "instruments/T7NDeviceNotifier.h"
#include "instruments/VEXODriver.h"
#include "instruments/VexoGA4Analytics.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {

// The connected instrument's facts for the usage analytics; none when a driver could not tell
// them, which goes to the debug log: analytics must not stand in the way of a calibration.
std::optional<GA4::Parameters> calibrationParameters() {
  GA4::Parameters parameters;
  try {
    VexoGA4Analytics::AddDeviceInfo(parameters, QStringLiteral("calibration"));
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The instrument could not be described to the usage analytics:" << error.message();
    return std::nullopt;
  }
  return parameters;
}

}  // namespace

CalibrationWindowBase::CalibrationWindowBase(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
  setWindowTitle(Translations::kCalibration());
  SimpleButton1 = new SimpleButton(this);
  CalibrateButton = new SimpleButton(this);
  ProgressWheel1 = new ProgressWheel(this);
  ProgressWheel1->hide();
  Notifier1 = new T7NDevice::Notifier(this);
  Notifier1->CalibrationChanged = [this](VEXO::CommandStatus status) { return Notifier1_CalibrationChanged(status); };
  connect(SimpleButton1, &SimpleButton::Opening, this, &CalibrationWindowBase::SimpleButton1_Opening);
  connect(CalibrateButton, &SimpleButton::Opening, this, &CalibrationWindowBase::CalibrateButton_Opening);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &CalibrationWindowBase::SimpleButton1_Pressed);
  // The window has no close button: Escape cancels, Return calibrates.
  WindowKeys::install(this, CalibrateButton, SimpleButton1);
}

void CalibrationWindowBase::prepare() {
  // Registration waits for prepare, not the base constructor, because a result can call the pure
  // virtual enterFailedState and failureMessage, which need the derived part to exist.
  Notifier1->Register();
  QPalette colours = palette();
  // Without a theme colour the palette keeps its own background; the text colour below is optional
  // in the same way.
  if (const auto background = T7NGUI::SmartWhite()) colours.setColor(QPalette::Window, background->color());
  setPalette(colours);
  setAutoFillBackground(true);
  if (const auto text = T7NGUI::SmartBlack()) {
    // The search goes through nested children too, so labels inside a panel are recoloured. A
    // derived class that wants other colours sets them after prepare.
    for (QLabel* label : findChildren<QLabel*>()) {
      QPalette own = label->palette();
      own.setColor(QPalette::WindowText, text->color());
      label->setPalette(own);
    }
  }
  T7NExtensions::CenterMeOver(this, MainGUI::current());
}

void CalibrationWindowBase::showModally() {
  // The openers create the window with new and keep no pointer. Qt deletes it after the close, so
  // a pointer to it must not be used from then on.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  T7NExtensions::BelongTo(this, MainGUI::current());
  show();
}

void CalibrationWindowBase::SimpleButton1_Opening() {
  SimpleButton1->setCaption(Translations::kCancel());
  SimpleButton1->setAlignment(SimpleButton::Center);
}

void CalibrationWindowBase::CalibrateButton_Opening() {
  CalibrateButton->setCaption(Translations::kCalibrate());
  CalibrateButton->setAlignment(SimpleButton::Center);
}

void CalibrationWindowBase::SimpleButton1_Pressed() { close(); }

bool CalibrationWindowBase::startCalibration(const QString& code) {
  try {
    // This tells whether the calibration was started, not how it went; the outcome arrives at
    // Notifier1_CalibrationChanged.
    return VEXO::Calibrate(code);
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The field calibration could not be started:" << error.message();
    return true;  // nothing will come back: the window keeps waiting until it is cancelled
  }
}

bool CalibrationWindowBase::Notifier1_CalibrationChanged(VEXO::CommandStatus status) {
  ProgressWheel1->hide();
  // Without the instrument's facts the event is skipped, and the result is still handled below.
  if (std::optional<GA4::Parameters> parameters = calibrationParameters()) {
    parameters->append({QStringLiteral("status"), qint64(status)});
    GA4::AddEvent(QStringLiteral("calibration_changed"), *parameters);
  }
  if (status == VEXO::CommandStatus::Success) {
    message(VEXO::kSuccess(), Translations::kCalibrationComplete());
    // Bound to this window, so the pending close is dropped if the window is destroyed first.
    QTimer::singleShot(100, this, &QWidget::close);
  } else {
    // The controls are put in their failed state first, so they are already right while the
    // message stands.
    enterFailedState();
    message(Translations::kCalibrationUnsuccessful(), failureMessage(status));
  }
  return false;
}

void CalibrationWindowBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event at each show, also when a minimised window returns. The flag is set
  // before Opening, so that a show during it cannot run it twice.
  if (mOpened) return;
  mOpened = true;
  Opening();
}

void CalibrationWindowBase::reportScreen(const QString& screenTitle, const QString& className) {
  if (const std::optional<GA4::Parameters> parameters = calibrationParameters())
    GA4::ScreenChanged(screenTitle, className, this, *parameters);
}

void CalibrationWindowBase::closeEvent(QCloseEvent* event) {
  // The listener leaves at the close and not at the deletion, which Qt carries out later: a result
  // arriving in between would reach a window already closed.
  Notifier1->Deregister();
  QWidget::closeEvent(event);
}

// Static, so that CalibrationWindow::Begin can show a message when there is no window.
void CalibrationWindowBase::message(const QString& title, const QString& text) {
  ModalQuestions::ask({QStringLiteral("message"), title, text, {QStringLiteral("OK")}, {}});
}
