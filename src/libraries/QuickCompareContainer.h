#pragma once

#include <QWidget>
#include <memory>

class Canvas;
class ColorBarPatchDefinition;
class MeasurementCompare;
class QPainter;
class SimpleButton;
class ThemeLabel;
class cmSpectralSet;

// The quick compare of the tools panel (third page): the first reading becomes the reference,
// every later one the sample, which the next replaces. An instruction line, Start over, the two
// swatches side by side and the comparison view show where it stands.
class QuickCompareContainer : public QWidget {
  Q_OBJECT
public:
  static constexpr QSize kDesignSize{1558, 492};

  explicit QuickCompareContainer(QWidget* parent = nullptr);

  // Takes one reading; always handled. No reading starts over. A reading is used in the
  // condition of the reference (the tolerance set's for the first one); one without a spectrum
  // for it changes nothing.
  bool SetMeasurement(const cmSpectralSet* measurement);
  void showComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  // Brings Start over, the swatches and the comparison view up to date with Patch.
  void updateMeasurements();

  std::shared_ptr<ColorBarPatchDefinition> Patch;  // none until a reference is taken

  ThemeLabel* Instructions() const { return mInstructions; }
  SimpleButton* startOverButton() const { return mStartOverButton; }
  Canvas* Canvas1() const { return mCanvas1; }
  MeasurementCompare* MeasurementCompare1() const { return mMeasurementCompare1; }

private:
  void CreateControls();
  void startOverButton_Pressed();
  void Canvas1_Paint(QPainter& painter);
  void paintEmpty(QPainter& painter);
  void takeReading(const cmSpectralSet& measurement);

  ThemeLabel* mInstructions = nullptr;
  SimpleButton* mStartOverButton = nullptr;
  Canvas* mCanvas1 = nullptr;
  MeasurementCompare* mMeasurementCompare1 = nullptr;
};
