#pragma once

#include <QWidget>
#include <memory>

#include "graphs/CHGraphRoutinesGraph.h"

class PatchSet;

// The a*b* plot of a whole patch set on screen, as a square as large as the control's shorter
// side. The graph is rebuilt only when another patch set is given or the given one has changed
// since (its UpdateVersion); repaints at an unchanged size reuse the graph's background.
class SpiderPlot : public QWidget {
  Q_OBJECT
public:
  // 0 puts the square at the top-left corner; every other value centres it.
  enum alignments { TopLeft = 0, Centred = 1 };

  explicit SpiderPlot(QWidget* parent = nullptr);

  // Holds the very patch set; nothing empties the plot. Repaints later, never at once. `force`
  // rebuilds the plot of an unchanged set too, for changes its counter does not see.
  void setPatchSet(const std::shared_ptr<PatchSet>& set, bool force = false);

  int alignment = TopLeft;

  // The graph being painted (tests and the report read it).
  const CHGraphRoutines::Graph* graph() const { return TheGraph.get(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  qint64 lastUpdate = 0;
  std::shared_ptr<PatchSet> myPatchSet;
  std::unique_ptr<CHGraphRoutines::Graph> TheGraph;
};
