#pragma once

#include <QDialog>
#include <QList>
#include <QTableWidget>
#include <memory>

#include "instruments/T7NDeviceNotifier.h"

class AverageWidget;
class CHGraphMulti;
class CMLab;
class ColorBarPatchDefinition;
class LStarGraphMulti;
class MeasurementButton;
struct ReadingAverages;
class SimpleButton;
class ThemeLabel;
class cmSpectral;

// The readings of the averaging window: one row per reading, column 0 in the reading's screen
// colour, then the colour differences to every reading under headers in the readings' colours.
// Only Backspace and Delete act, asking for the selected readings to go.
class AveragingReadingList : public QTableWidget {
  Q_OBJECT
public:
  explicit AveragingReadingList(QWidget* parent);

  // The Lab of each row's reading; the headers of columns 1 to n are painted from them.
  QList<std::shared_ptr<CMLab>> rowLabs;

signals:
  void deleteRequested();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// Several readings of one patch and their mean spectrum, which the user may keep as the patch's
// measurement. Readings arrive from the instrument while the window is open; the patch's own
// sample, when it has one, is the first.
class AveragingWindow : public QDialog {
  Q_OBJECT
public:
  explicit AveragingWindow(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  // Runs the window modally for the patch; the mean spectrum when the user saved, else none.
  static std::shared_ptr<cmSpectral> ApplyAveragedMeasurement(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  // Recomputes the list, the labels, the graphs and the swatch from the readings. A failure
  // leaves no mean behind: Save is disabled and the reason shows.
  void updateAverages();

  std::shared_ptr<ColorBarPatchDefinition> Std;  // the patch being averaged
  QList<std::shared_ptr<cmSpectral>> samples;
  static inline bool Applied = false;                // the window was left with Save
  static inline std::shared_ptr<cmSpectral> averaged;  // mean of the readings; none without

  AveragingReadingList* data;
  MeasurementButton* MeasurementButton1;
  SimpleButton* GraphButton;  // Cancel
  SimpleButton* applyButton;  // Save
  ThemeLabel* LabelSampleToSample;
  ThemeLabel* averagedLabValue;
  ThemeLabel* averagingError;
  CHGraphMulti* CHGraphMulti1;
  LStarGraphMulti* LStarGraphMulti1;
  AverageWidget* AverageWidget1;
  ThemeLabel* SampleCount;
  ThemeLabel* AverageDeltaE;
  ThemeLabel* HighestDeltaE;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void createControls();
  bool takeReading(const cmSpectralSet& set);
  void removeSelectedReadings();
  void showAverages();
  void frameReadingList(qsizetype count);
  void listReadings(const ReadingAverages& averages);
  void showSummaries(const ReadingAverages& averages);
  QList<std::shared_ptr<ColorBarPatchDefinition>> graphPatches() const;

  T7NDevice::Notifier Notifier1;
  bool mOpened = false;
};
