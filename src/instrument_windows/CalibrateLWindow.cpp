/*
 * Builds the small calibration window of the L model and runs an attempt with the code already
 * held by CalibrationWindow::theText. Pressing Calibrate locks the button and shows the wheel. The
 * base class then receives the result, and on a failure it calls enterFailedState and
 * failureMessage here.
 */
#include "instrument_windows/CalibrateLWindow.h"

#include <QLabel>

#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "instrument_windows/CalibrationWindow.h"
#include "texts/Translations.h"

void CalibrateLWindow::BeginL() { (new CalibrateLWindow)->showModally(); }

CalibrateLWindow::CalibrateLWindow()
    : CalibrationWindowBase(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  CreateControls();
  // Must follow CreateControls: prepare recolours the labels that exist when it runs, so a Label1
  // made later would miss the theme's text colour.
  prepare();
}

void CalibrateLWindow::CreateControls() {
  setFixedSize(382, 178);
  Label1 = new QLabel(Translations::kCalibrationTileInstructions(), this);
  Label1->setGeometry(20, 20, 342, 57);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ProgressWheel1->setGeometry(183, 90, 16, 16);
  SimpleButton1->setGeometry(20, 118, 165, 40);
  CalibrateButton->setGeometry(197, 118, 165, 40);
  connect(CalibrateButton, &SimpleButton::Pressed, this, &CalibrateLWindow::CalibrateButton_Pressed);
}

void CalibrateLWindow::doCalibrate() {
  ProgressWheel1->show();
  CalibrateButton->setEnabled(false);
  // True leaves the wheel turning until the notifier brings a result. False means that none will
  // come, so the button is given back.
  if (startCalibration(CalibrationWindow::theText())) return;
  ProgressWheel1->hide();
  CalibrateButton->setEnabled(true);
}

void CalibrateLWindow::Opening() { reportScreen(QStringLiteral("Calibration"), QStringLiteral("CalibrateLWindow")); }

void CalibrateLWindow::enterFailedState() { CalibrateButton->setEnabled(false); }

QString CalibrateLWindow::failureMessage(VEXO::CommandStatus status) const {
  switch (status) {
    case VEXO::CommandStatus::LowBattery: return Translations::kCalibrationLowBattery();
    case VEXO::CommandStatus::AmbientLight: return Translations::kCalibrationAmbientLight();
    default: return Translations::kPleaseTryAgain();  // a wrong tile too: the code came from the tile itself
  }
}
