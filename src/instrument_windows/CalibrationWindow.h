#pragma once

#include "instrument_windows/CalibrationWindowBase.h"

class QLabel;
class QLineEdit;

// Field calibration of the maker's instruments with the tile ID printed on the calibration tile,
// typed or read from the tile's QR code. The L model is calibrated through the camera instead
// (CalibrateLWindow). The outcome arrives as the instrument listeners' CalibrationChanged.
class CalibrationWindow : public CalibrationWindowBase {
  Q_OBJECT
public:
  // Builds the window; a code in theText enables Calibrate at once and brings up the
  // confirmation 1000 ms later.
  CalibrationWindow();

  // The entry point of every caller: Begin, 25 ms later.
  static void Start();
  // For the L model, the camera's QR-code reader (or the news that there is no camera);
  // for every other model a new window. Nothing without a current instrument.
  static void Begin();
  // Shows this window modally, without blocking.
  void ShowModal() { showModally(); }

  // The calibration-tile code read from a QR code, for the whole program; empty means that the
  // user types the tile ID.
  static QString theText();
  static void setTheText(const QString& code);

  // Confirms, then starts the calibration with theText or else the typed ID.
  void doCalibrate();

  QLabel* Label6 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QWidget* Rectangle1 = nullptr;
  QLabel* Canvas2 = nullptr;
  QLabel* Canvas1 = nullptr;
  SimpleButton* ReadBarcode = nullptr;
  QLabel* TileIDInstructions = nullptr;
  QLineEdit* theTileID = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  // The screen is reported to the usage analytics.
  void Opening() override;
  void enterFailedState() override;
  QString failureMessage(VEXO::CommandStatus status) const override;

private:
  void CreateControls();
  void theTileID_TextChanged();
  void ReadBarcode_Pressed();
  void CalibrateButton_Pressed() { doCalibrate(); }
  // Closing also closes the first open device menu.
  void CancelClosing();
};
