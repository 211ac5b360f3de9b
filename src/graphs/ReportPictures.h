#pragma once

class WorkPool;

// The report's pictures of a job, the a*b* plot and the tone-value curves, are the graphs' own
// drawings; the report sits below the graphs and reaches them through the painters installed
// here. The shell calls install once at start-up with the program's pool, on which the plot is
// painted while the pages are laid out; without a pool everything is painted on the report's
// thread.
namespace ReportPictures {

void install(WorkPool* pool);

}  // namespace ReportPictures
