#pragma once

#include <QString>
#include <memory>

#include "io/MyDynaPDFMBS.h"

class PatchSet;

// The PDF report of one measured job: a summary page (job name, date, overall result) and
// behind it data pages turned on their side, each with the header row and up to 39 patch rows
// of the job's short results table (Exporter::patchesToRowsSimplified).
class G7Report {
public:
  explicit G7Report(const std::shared_ptr<PatchSet>& job) : Job(job) {}

  // The report document; nullptr without a job or when a patch is not measured. With a file
  // the document is also written there, replacing it at once when complete; a failed write
  // raises IOException. Without one nothing is written.
  std::shared_ptr<MyDynaPDFMBS> GetReportPDF(const QString& file = {}) const;
  // Writes the report to the file: true only when this build wrote it. An incomplete job or a
  // failed write answers false and leaves an older file at the path as it was.
  bool BuildReport(const QString& file) const;

  std::shared_ptr<PatchSet> Job;
};
