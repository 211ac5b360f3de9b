/*
 * Holds the jobs last given and schedules a repaint when they are replaced.
 */
#include "qc/trending.h"

#include "colour/T7NGUI.h"

trending::trending(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

void trending::BuildData(const Jobs& jobs) {
  mJobs = jobs;
  update();
}
