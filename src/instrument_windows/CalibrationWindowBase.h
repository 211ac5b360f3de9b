#pragma once

#include <QString>
#include <QWidget>

#include "instruments/VEXODevice.h"

class ProgressWheel;
class SimpleButton;

namespace T7NDevice {
class Notifier;
}

// What the two field-calibration windows share: their listener for the calibration result, the
// Cancel and Calibrate buttons and the progress wheel, their theme colours and place over the
// main window, and how they report a result.
//
// The windows are modal but do not block: they are shown and left to the event loop, and
// every message they show goes through ModalQuestions. They belong to the main window
// (MainGUI::current()): centred over it and kept in front of it.
class CalibrationWindowBase : public QWidget {
  Q_OBJECT
public:
  SimpleButton* SimpleButton1 = nullptr;    // Cancel
  SimpleButton* CalibrateButton = nullptr;
  ProgressWheel* ProgressWheel1 = nullptr;
  T7NDevice::Notifier* Notifier1 = nullptr;

protected:
  explicit CalibrationWindowBase(Qt::WindowFlags flags);

  // The last steps of construction: the listener registers, the theme colours are applied
  // and the window is centred over the main window.
  void prepare();
  // Shows the window modally over the main window without blocking; it is deleted once closed.
  void showModally();

  // The result of a calibration: the wheel stops and the usage analytics hear of it; success is
  // told and the window closes 100 ms after the message; a failure puts the window in its failed
  // state and is told with the window's message. The older listeners hear of it too.
  bool Notifier1_CalibrationChanged(VEXO::CommandStatus status);
  virtual void enterFailedState() = 0;
  virtual QString failureMessage(VEXO::CommandStatus status) const = 0;

  // Starts the calibration with `code`; false when no instrument is connected. A library that
  // cannot calibrate is written to the debug log, and the window stays as it is.
  bool startCalibration(const QString& code);

  void SimpleButton1_Opening();
  void CalibrateButton_Opening();
  void SimpleButton1_Pressed();

  // Opening, on the first show.
  void showEvent(QShowEvent* event) override;
  virtual void Opening() = 0;
  // Reports this window's screen to the usage analytics, with the connected instrument's facts.
  void reportScreen(const QString& screenTitle, const QString& className);

  // Closing: the listener leaves.
  void closeEvent(QCloseEvent* event) override;

  // A plain message box with an OK button.
  static void message(const QString& title, const QString& text);

private:
  bool mOpened = false;
};
