#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "instruments/T7NDeviceNotifier.h"

class ProgressWheel;
class RoundRectangle;
class SimpleButton;

// The control that starts every spot measurement. Its face tells what a press will do (connect,
// wait, calibrate, measure, or nothing because the instrument triggers itself), kept up to date
// from the instrument events it hears while shown. A press does not measure: it records the
// button in wasPressed and raises Pressed; the embedding window measures and later recognises
// the result as its own by comparing its button with wasPressed.
class MeasurementButton : public QWidget {
  Q_OBJECT
public:
  explicit MeasurementButton(QWidget* parent = nullptr);

  // Brings the face up to date with the instrument state.
  void ping();
  // The press path, also used by windows that measure on a key or a remote request.
  void Tap();

  // Replaces "Click to measure" and "Click to calibrate" while a triggerable instrument is ready.
  QString MeasurementCaption;

  // The button that raised Pressed last; cleared when that button closes or goes away.
  static QPointer<MeasurementButton> wasPressed;

  RoundRectangle* measureOvalGray;
  SimpleButton* PressButton;
  ProgressWheel* Working;

signals:
  void Pressed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void listen();

  T7NDevice::Notifier Notifier1;
  bool mListening = false;
};
