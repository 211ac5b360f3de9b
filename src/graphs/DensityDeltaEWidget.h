#pragma once

#include <QTableWidget>
#include <QWidget>
#include <memory>

class ColorBarPatchDefinition;
class DotGainCanvas;
class PagePanel;
class PatchSet;
class PredictionGraph;

// One patch two ways: a solid (or nothing) on the prediction graph, which follows the pointer;
// a tint on its ink's dot-gain curve with the curve's points listed beside it, for black with
// the weighted lightness difference of the tint behind each point.
class DensityDeltaEWidget : public QWidget {
public:
  explicit DensityDeltaEWidget(QWidget* parent = nullptr);

  void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);

  // Hands the graph the pointer at that point of the widget; outside it, none.
  void trackPointer(QPointF at);

  PagePanel* PagePanel1;
  PredictionGraph* dew;
  DotGainCanvas* DotGainCanvas1;
  QTableWidget* thePoints;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void doResize();
  // Every value shown whole in the list's columns (see the definition).
  void shareColumns();
};
