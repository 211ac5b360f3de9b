#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SimpleButton;

// What the i1Pro 3 and MYIRO-1 calibration windows share: 320 by 196, an instruction label
// over a Cancel and an emphasised Calibrate button, the theme's window colour, centred over the
// main window and kept in front of it while open (not in front of other programs' windows).
// They are modal but leave the event loop running: opening one returns at once, the window
// deletes itself when closed, and every close is followed by the status announcement, so that
// views of the instrument refresh whatever the outcome.
class ThirdPartyCalibrationWindow : public QWidget {
  Q_OBJECT
public:
  QLabel* Label2 = nullptr;
  SimpleButton* CalibrateButton = nullptr;

protected:
  ThirdPartyCalibrationWindow(const QString& title, const QString& instructions, bool closeBox);

  // Shows the window application-modal over the main window; it is deleted once closed.
  void showModally();
  // Puts the text in the label and lets pending repaints happen, for up to 30 ms, before the
  // library's blocking calls.
  void showStatus(const QString& text);
  // A plain message box with the text.
  static void tellFailure(const QString& text);

  void closeEvent(QCloseEvent* event) override;

  SimpleButton* mCancelButton = nullptr;
};
