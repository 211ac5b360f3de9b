#include "graphs/ReportPictures.h"

#include "graphs/CHGraphRoutinesGraph.h"
#include "graphs/DotGainRenderer.h"
#include "io/G7Report.h"
#include "model/PatchSet.h"

namespace {

// The whole patch set in the a*b* plane, square corners and a black frame as print wants. The
// graph holds the patches' contours and what else it paints from, so it may paint on a helper.
G7Report::PictureDrawing paintABPlot(const std::shared_ptr<PatchSet>& job, WorkPool* pool) {
  auto graph = std::make_shared<CHGraphRoutines::Graph>(job);
  graph->readyToPaintAnywhere(pool);
  return [graph](QPainter& painter, double side) { graph->Paint(painter, 0, 0, side, false); };
}

// Every colour's curve on one chart in print style, lines four times as wide as on screen so
// that they hold when the picture is scaled down onto the page; nothing without a curve.
G7Report::PictureDrawing paintToneValueCurves(const std::shared_ptr<PatchSet>& job) {
  auto renderer = std::make_shared<DotGainRenderer>();
  renderer->isBig = true;
  renderer->lineScale = 4;
  renderer->isMulti = true;
  renderer->isPDF = true;
  renderer->setPatchSet(job.get());
  if (renderer->curves.isEmpty()) return {};
  return [renderer](QPainter& painter, double side) { renderer->Paint(&painter, QPointF(0, 0), side); };
}

}  // namespace

namespace ReportPictures {

void install(WorkPool* pool) {
  G7Report::setPicturePainters([pool](const std::shared_ptr<PatchSet>& job) { return paintABPlot(job, pool); },
                               &paintToneValueCurves, pool);
}

}  // namespace ReportPictures
