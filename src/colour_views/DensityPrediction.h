#pragma once

#include <QWidget>
#include <memory>

class ColorBarPatchDefinition;
class DensityDE;
class PagePanel;
class RoundRectangle;
class ThemeLabel;

// The correction card of a solid: the density measured on the sample against the optimal
// density the patch's prediction found, and the measured colour difference against the one
// expected at the optimum, each on a swatch in its result colour. A patch without prediction
// shows "Correction guidance is not available".
class DensityPrediction : public QWidget {
public:
  explicit DensityPrediction(QWidget* parent = nullptr);

  // Shows the patch's prediction, or the message when there is none (or no patch).
  void setPrediction(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  PagePanel* PagePanel1() const { return mPagePanel; }
  ThemeLabel* Label3() const { return mLabel3; }
  ThemeLabel* measuredDensity() const { return mMeasuredDensity; }
  ThemeLabel* MeasuredDeltaE() const { return mMeasuredDeltaE; }
  ThemeLabel* OptimalDensity() const { return mOptimalDensity; }
  ThemeLabel* OptimalDe() const { return mOptimalDe; }
  RoundRectangle* MeasuredColor() const { return mMeasuredColor; }
  RoundRectangle* BestColor() const { return mBestColor; }

  std::shared_ptr<DensityDE> prediciton;  // of the patch last shown; none without one

private:
  void CreateControls();
  RoundRectangle* background(QWidget* parent);
  ThemeLabel* label(QWidget* parent, const QString& text, const QString& face, int size, const QRect& place);
  RoundRectangle* swatch(QWidget* parent, const QRect& place);

  PagePanel* mPagePanel = nullptr;
  ThemeLabel* mLabel3 = nullptr;
  ThemeLabel* mMeasuredDensity = nullptr;
  ThemeLabel* mMeasuredDeltaE = nullptr;
  ThemeLabel* mOptimalDensity = nullptr;
  ThemeLabel* mOptimalDe = nullptr;
  RoundRectangle* mMeasuredColor = nullptr;
  RoundRectangle* mBestColor = nullptr;
};
