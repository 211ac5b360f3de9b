/*
 * Keeps one graph object for the current patch set and paints it into a centred or top-left
 * square. setPatchSet replaces the graph and asks for a repaint; paintEvent works out the square
 * and lets the graph draw itself there.
 */
#include "graphs/SpiderPlot.h"

#include <QPainter>

#include "controls/Graphics.h"
#include "model/PatchSet.h"

SpiderPlot::SpiderPlot(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void SpiderPlot::setPatchSet(const std::shared_ptr<PatchSet>& set, bool force) {
  if (set) {
    // Both the pointer and the version must match, as a set edited in place keeps its pointer.
    if (!force && set == myPatchSet && set->UpdateVersion == lastUpdate) return;
    lastUpdate = set->UpdateVersion;
    myPatchSet = set;
    TheGraph = std::make_unique<CHGraphRoutines::Graph>(set);
  } else {
    lastUpdate = 0;
    myPatchSet = nullptr;
    TheGraph = std::make_unique<CHGraphRoutines::Graph>();
  }
  update();
}

void SpiderPlot::paintEvent(QPaintEvent*) {
  // A paint may come before the first setPatchSet.
  if (!TheGraph) TheGraph = std::make_unique<CHGraphRoutines::Graph>();
  const double side = qMin(width(), height());
  // In a control of 300 by 200 the side is 200, so centring gives left 50 and top 0.
  const double left = alignment == TopLeft ? 0 : width() / 2.0 - side / 2;
  const double top = alignment == TopLeft ? 0 : height() / 2.0 - side / 2;
  QPainter painter(this);
  runHandler("SpiderPlot paint", [&] { TheGraph->Paint(painter, left, top, side, true); });
}
