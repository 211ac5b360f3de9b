#pragma once

#include "instrument_windows/CalibrationWindowBase.h"

class QLabel;

// Field calibration of the L model with the code its tile's QR code holds
// (CalibrationWindow::theText). Nothing starts by itself: the user presses Calibrate, and after
// a failure the window can only be closed; a new attempt reads the QR code again.
class CalibrateLWindow : public CalibrationWindowBase {
  Q_OBJECT
public:
  CalibrateLWindow();

  // A new window, shown modally without blocking.
  static void BeginL();

  // Starts the calibration with the code read from the tile.
  void doCalibrate();

  QLabel* Label1 = nullptr;

protected:
  // The screen is reported to the usage analytics.
  void Opening() override;
  void enterFailedState() override;
  QString failureMessage(VEXO::CommandStatus status) const override;

private:
  void CreateControls();
  void CalibrateButton_Pressed() { doCalibrate(); }
};
