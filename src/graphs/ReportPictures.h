#pragma once

// The report's pictures of a job, the a*b* plot and the tone-value curves, are the graphs' own
// drawings; the report sits below the graphs and reaches them through the painters installed
// here. The shell calls install once at start-up.
namespace ReportPictures {

void install();

}  // namespace ReportPictures
