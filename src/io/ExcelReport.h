#pragma once

#include <QString>
#include <memory>

#include "io/ExporterTable.h"

class PatchSet;

namespace T7NCM {
class ToleranceSet;
}

// The spreadsheet report of one colour bar or measured job: a workbook with the sheet
// "Results" holding the full results table (Exporter::patchesToRows) behind a reference and a
// sample swatch per row, then the measurement conditions and tolerances of the job.
//
// The whole work happens in the constructor. The finished workbook goes to a temporary file in
// the target's folder that is then renamed over the target, so a failed write never leaves a
// partial workbook there and never destroys an earlier file.
class ExcelReport {
public:
  // Nothing happens without a job or a file. A patch without a sample raises
  // NilObjectException, as the results table does; a failed write only clears OutputFile.
  ExcelReport(const std::shared_ptr<PatchSet>& job, const QString& file);

  // Writes the table to OutputFile; false when nothing was written there: the writer refused a
  // cell or the file, the disk is full, or a header position is empty.
  bool BuildDocument(const Exporter::Rows& rows);
  // Whether the workbook now stands at the file given.
  bool written() const { return !OutputFile.isEmpty(); }

  QString OutputFile;  // the file written; empty when there was nothing to write or writing failed
  std::shared_ptr<T7NCM::ToleranceSet> tol;
};
