// Showing a patch on every view, the graph page and the colour-bar button state, the title and
// the advance options.
#include "qc/ColorTool.h"

#include "controls/PagePanel.h"
#include "qc/ColorMeasurementDashboard.h"

void ColorTool::doShowPatch(const Patch&) {}
ColorTool::PatchSetPtr ColorTool::getLive() { return nullptr; }

void ColorTool::centerDashboard() {
  QWidget* dashboard = mColorMeasurementDashboard1;
  const double left = mPagePanel1->x() + mPagePanel1->width() / 2.0 - dashboard->width() / 2.0;
  // The dashboard lies on a page of the view area, whose left edge is the view area's.
  dashboard->move(static_cast<int>(left) - mPagePanel1->x(), dashboard->y());
  LockingLayout::lock(dashboard, LockingLayout::LockAll);
}

void ColorTool::checkCanGraph() {}
void ColorTool::hideGraph() {}
void ColorTool::checkColorBarButton() {}
void ColorTool::tryShowGraph() {}
void ColorTool::updateTheTitle() {}
void ColorTool::ShowAdvanceOptions() {}
void ColorTool::OEMUpdated() {}
