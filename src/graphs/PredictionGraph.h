#pragma once

#include <QList>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <optional>

class CMLab;
class DensityDE;
class ColorBarPatchDefinition;
class SplineMBS;

// How the colour difference of a solid would change with its density: the predicted-ΔE curve
// over a density axis centred on the optimal density, on a background darkening like the ink,
// with the tolerance, the optimum, the measured density and a read-out under the pointer.
// Patches without a prediction show a panel saying why. The "i" opens the explanation.
class PredictionGraph : public QWidget {
  Q_OBJECT
public:
  explicit PredictionGraph(QWidget* parent = nullptr);

  // The density axis, symmetric about the rounded optimal density.
  struct Range {
    double low = 0, high = 0;
  };
  // Nothing for a curve of fewer than two points or an empty or reversed axis.
  static std::optional<Range> densityRange(const SplineMBS& curve, double optimalDensity);
  // The bands of the simulated background for a canvas of that width.
  static int bandCount(double width);
  // The densities of the vertical grid: every whole tenth from the low end up to the high end.
  static QList<double> gridDensities(const Range& range);

  // What the pointer reads at x on a canvas `width` wide; nothing outside the plot or beyond
  // ΔE 0 to 8. wDL below -255 means none.
  struct Reading {
    double density = 0, deltaE = 0, wDL = -1000;
  };
  static std::optional<Reading> readingAt(double x, double width, const Range& range, const SplineMBS& curve,
                                          const SplineMBS* lightness);

  // The two lines over the plot: the measured density with its ΔE and grade, then the optimal
  // density with the formula, its ΔE and grade; each with the weighted lightness difference
  // when the prediction has a lightness curve. Numbers in the user's locale.
  struct ResultLines {
    QString measured, optimal;
  };
  static ResultLines resultLines(const DensityDE& prediction, const QString& method, bool withLightness);
  // The pointer's read-out: density, ΔE and, when there is one, wDL.
  static QString readOutText(const Reading& reading);
  // Where the read-out's text goes for the pointer at x over the curve at curveY: centred on the
  // pointer but kept inside the plot, 20 below the curve in the upper half, else 20 above.
  struct ReadOutPlace {
    double left = 0, baseline = 0;
  };
  static ReadOutPlace readOutPlace(double x, double curveY, double textWidth, double width, double height);

  void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  void doDraw(QPainter& g, double x, double y);

  std::shared_ptr<ColorBarPatchDefinition> patch;
  double lastX = -1, lastY = -1;  // the pointer, set by the holder; -1 none

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void DrawCannotPlot(QPainter& g);
  void drawCannotPredict(QPainter& g, const QString& title, const QString& message);
  static void simulateHorizontalBlend(QPainter& g, const std::shared_ptr<CMLab>& lab, double left, double top,
                                      double right, double bottom, int columns);
  bool onInformationButton(QPointF point) const;

  bool mPressed = false;
};
