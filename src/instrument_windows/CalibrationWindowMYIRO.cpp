/*
 * Calibrates the MYIRO within the button's handler: the driver's answer decides at once between
 * closing the window and telling the failure.
 */
#include "instrument_windows/CalibrationWindowMYIRO.h"

#include <QDebug>
#include <QLabel>

#include "controls/SimpleButton.h"
#include "instruments/MYIRO.h"
#include "platform/GA4.h"
#include "texts/Translations.h"

CalibrationWindowMYIRO::CalibrationWindowMYIRO()
    : ThirdPartyCalibrationWindow(Translations::kCalibrateMYIRO(), Translations::kMyiroCalibrationMessage(), false) {
  cancelCalibration = mCancelButton;
  connect(CalibrateButton, &SimpleButton::Pressed, this, &CalibrationWindowMYIRO::CalibrateButton_Pressed);
}

void CalibrationWindowMYIRO::calibrate() { (new CalibrationWindowMYIRO())->showModally(); }

void CalibrationWindowMYIRO::showEvent(QShowEvent* event) {
  ThirdPartyCalibrationWindow::showEvent(event);
  // Later shows of the same window are not reported again; the base class's handler above still
  // runs for each of them.
  if (mOpened) return;
  mOpened = true;
  GA4::ScreenChanged(QStringLiteral("Calibrate MYIRO"), QStringLiteral("CalibrationWindowMYIRO"), this, {});
}

void CalibrationWindowMYIRO::CalibrateButton_Pressed() {
  showStatus(Translations::kCalibrating());
  bool calibrated = false;
  try {
    const std::shared_ptr<MYIRO> instrument = MYIRO::CurrentMYIRO();
    // No current instrument gives false and is told like a failed calibration. The local shared
    // pointer keeps the instrument alive during the call.
    calibrated = instrument && instrument->Calibrate();
  } catch (const std::exception& failure) {
    // The library can't calibrate; the window stays as it is.
    qCritical() << "MYIRO calibration failed:" << failure.what();
    return;
  }
  if (calibrated) {
    close();
    return;
  }
  // The instructions come back before the failure is told, so the window is ready for the next
  // attempt.
  Label2->setText(Translations::kMyiroCalibrationMessage());
  tellFailure(Translations::kMyiroCalibrationFailed());
}
