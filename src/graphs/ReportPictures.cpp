#include "graphs/ReportPictures.h"

#include "graphs/CHGraphRoutinesGraph.h"
#include "graphs/DotGainRenderer.h"
#include "io/G7Report.h"
#include "model/PatchSet.h"

namespace {

// The whole patch set in the a*b* plane, square corners and a black frame as print wants.
bool paintABPlot(QPainter& painter, const std::shared_ptr<PatchSet>& job, double side) {
  CHGraphRoutines::Graph(job).Paint(painter, 0, 0, side, false);
  return true;
}

// Every colour's curve on one chart in print style, lines four times as wide as on screen so
// that they hold when the picture is scaled down onto the page; nothing without a curve.
bool paintToneValueCurves(QPainter& painter, const std::shared_ptr<PatchSet>& job, double side) {
  DotGainRenderer renderer;
  renderer.isBig = true;
  renderer.lineScale = 4;
  renderer.isMulti = true;
  renderer.isPDF = true;
  renderer.setPatchSet(job.get());
  if (renderer.curves.isEmpty()) return false;
  renderer.Paint(&painter, QPointF(0, 0), side);
  return true;
}

}  // namespace

namespace ReportPictures {

void install() { G7Report::setPicturePainters(&paintABPlot, &paintToneValueCurves); }

}  // namespace ReportPictures
