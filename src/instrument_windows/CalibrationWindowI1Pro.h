#pragma once

#include "instrument_windows/ThirdPartyCalibrationWindow.h"

// The white-tile calibration of the connected i1Pro 3: calibrates every reflectance mode the
// instrument offers, scan first and spot second, then puts the instrument back into the mode
// it was in. A failure is told and leaves the window open for another attempt.
class CalibrationWindowI1Pro : public ThirdPartyCalibrationWindow {
  Q_OBJECT
public:
  // Closes itself at once when no i1Pro is current.
  CalibrationWindowI1Pro();

  // Opens the window for i1Pro::i1 and returns; its close is announced.
  static void doCalibration();

  SimpleButton* cancelCalibration1 = nullptr;

private slots:
  void CalibrateButton_Pressed();
};
