/*
 * Calibrates the i1Pro in a single handler: it notes the current mode, switches through the
 * reflectance modes on offer, calibrates in each and puts the noted mode back. The result is known
 * when the handler ends, with no listener involved.
 */
#include "instrument_windows/CalibrationWindowI1Pro.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

#include "controls/SimpleButton.h"
#include "instruments/i1Pro.h"
#include "texts/Translations.h"

CalibrationWindowI1Pro::CalibrationWindowI1Pro()
    : ThirdPartyCalibrationWindow(Translations::kCalibrateI1Pro(), Translations::ki1ProCalibrationInstructions(), true) {
  cancelCalibration1 = mCancelButton;
  Label2->resize(285, 104);
  for (SimpleButton* button : {cancelCalibration1, CalibrateButton}) {
    button->setBold(false);
    button->setFontSize(0);
  }
  connect(CalibrateButton, &SimpleButton::Pressed, this, &CalibrationWindowI1Pro::CalibrateButton_Pressed);
  // The close is left to the event loop: called here directly, it would come before showModally,
  // which would then show the window all the same.
  if (!i1Pro::i1()) QTimer::singleShot(0, this, &QWidget::close);
}

void CalibrationWindowI1Pro::doCalibration() { (new CalibrationWindowI1Pro())->showModally(); }

void CalibrationWindowI1Pro::CalibrateButton_Pressed() {
  showStatus(Translations::kCalibrating());
  try {
    const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
    const QString remembered = instrument ? instrument->GetMode() : QString();
    QStringList modes;
    if (instrument && instrument->ReflectanceScan) modes << QStringLiteral("ReflectanceScan");
    if (instrument && instrument->ReflectanceSpot) modes << QStringLiteral("ReflectanceSpot");
    showStatus(Translations::kCalibrating());
    // An instrument lost while the window was open can't be calibrated either.
    bool calibrated = instrument != nullptr;
    // The first mode that fails ends the loop: if the scan calibration fails, the spot one is not
    // tried.
    for (const QString& mode : modes) {
      instrument->SetMode(mode);
      calibrated = instrument->Calibrate(true);
      if (!calibrated) break;
    }
    if (!calibrated) {
      // A missing instrument takes this branch too, hence the test; past it, calibrated is true
      // and the pointer cannot be null.
      if (instrument) instrument->SetMode(remembered);
      showStatus(Translations::ki1ProCalibrationInstructions());
      tellFailure(Translations::ki1ProCalibrationFailed());
      return;
    }
    Label2->clear();
    instrument->SetMode(remembered);
  } catch (const std::exception& failure) {
    qCritical() << "i1Pro calibration failed:" << failure.what();
    return;
  }
  close();
}
