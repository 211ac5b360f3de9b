#pragma once

#include "instrument_windows/ThirdPartyCalibrationWindow.h"

// The white calibration of the connected MYIRO-1: asks for the calibration cap, calibrates when
// the user presses Calibrate, closes on success and says so on failure, leaving the window open
// for another attempt. No close box: Cancel or a successful calibration ends it.
class CalibrationWindowMYIRO : public ThirdPartyCalibrationWindow {
  Q_OBJECT
public:
  CalibrationWindowMYIRO();

  // Opens the window for MYIRO::CurrentMYIRO and returns; its close is announced.
  static void calibrate();

  SimpleButton* cancelCalibration = nullptr;

protected:
  // Opening: the screen is reported to the usage analytics.
  void showEvent(QShowEvent* event) override;

private slots:
  void CalibrateButton_Pressed();

private:
  bool mOpened = false;
};
