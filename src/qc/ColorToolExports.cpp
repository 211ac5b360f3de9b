// Exporting the bar as a template, the job file, text, spreadsheet and CxF3.
#include "colour_views/ColorBar.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "job_results/JobExports.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

JobExports::Messages ColorTool::exportMessages() {
  return {[this] { NoDataMessage(); }, [this](const QString& reason) { ProblemSavingMessage(reason); },
          [this](const QString& reason) { ProblemSavingColorBarMessage(reason); },
          [] { T7NApp::T7NMessageBox(Translations::kCannotSave(), Translations::kColorBarDataNotDefined()); }};
}

// The dashboard's entries go into the bar in work before the dialog, so they stay even when the
// user cancels.
JobExports::Entries ColorTool::dashboardEntries() const {
  return {mColorMeasurementDashboard1->getMetadata(), mColorMeasurementDashboard1->getComment()};
}

// Measurements leave the panel only once every patch is measured.
bool ColorTool::refuseIncomplete(const PatchSetPtr& set) {
  if (set->complete()) return false;
  incompleteMessage();
  return true;
}

// --- Template and job files --------------------------------------------------------------------

bool ColorTool::_ExportExportColorBarTemplate_Action() {
  if (!isShowing) return false;
  JobExports::ColorBarTemplate(mTheColorBar->GetPatchSet(), dashboardEntries(), exportMessages());
  return true;
}

bool ColorTool::_ExportExportQCResults_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (set->count() == 0) NoDataMessage();
  else if (!refuseIncomplete(set)) JobExports::QCResults(set, dashboardEntries(), exportMessages());
  return true;
}

// --- Text and spreadsheet ----------------------------------------------------------------------

bool ColorTool::_ExportkSaveTabDelim_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!refuseIncomplete(set)) JobExports::TabDelimited(set, exportMessages());
  return true;
}

bool ColorTool::_ExportSaveCSV_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!refuseIncomplete(set)) JobExports::CSV(set, true, exportMessages());
  return true;
}

bool ColorTool::_ExportSaveMSExcel_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!refuseIncomplete(set)) JobExports::Spreadsheet(set, exportMessages());
  return true;
}

// --- CxF3 --------------------------------------------------------------------------------------

bool ColorTool::_ExportSaveToCXF_Action() {
  if (!isShowing) return false;
  JobExports::CxF3(mTheColorBar->GetAllPatches(), exportMessages());
  return true;
}
