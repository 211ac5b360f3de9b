// Writing the shown job out: template, job file, text, spreadsheet, CxF3, and saving it as a
// new colour bar. Whatever an export changes (metadata, notes, a name) goes into a copy, so the
// job on show stays as it was found.
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "history/HistoryControl.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/JobExports.h"
#include "platform/WriteFailure.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

JobExports::Messages HistoryControl::exportMessages() {
  return {[this] { NoDataMessage(); }, [this](const QString& reason) { ProblemSavingMessage(reason); },
          [this](const QString& reason) { ProblemSavingColorBarMessage(reason); },
          // Not translated, unlike the other messages.
          [] { T7NApp::T7NMessageBox(QStringLiteral("Cannot save"), QStringLiteral("No color bar data has been defined")); }};
}

HistoryControl::PatchSetPtr HistoryControl::shownJobCopy() { return JobExports::copyOf(mTheColorBar->GetPatchSet()); }

JobExports::Entries HistoryControl::dashboardEntries() const {
  return {mColorMeasurementDashboard1->getMetadata(), mColorMeasurementDashboard1->getComment()};
}

// --- Template and job files ----------------------------------------------------------------------

bool HistoryControl::_ExportExportColorBarTemplate_Action() {
  if (!isShowing) return false;
  JobExports::ColorBarTemplate(shownJobCopy(), dashboardEntries(), exportMessages());
  return true;
}

bool HistoryControl::_ExportExportQCResults_Action() {
  if (!isShowing) return false;
  JobExports::QCResults(shownJobCopy(), dashboardEntries(), exportMessages());
  return true;
}

// --- Text and spreadsheet ------------------------------------------------------------------------

bool HistoryControl::_ExportkSaveTabDelim_Action() {
  if (!isShowing) return false;
  JobExports::TabDelimited(mTheColorBar->GetPatchSet(), exportMessages());
  return true;
}

bool HistoryControl::_ExportSaveCSV_Action() {
  if (!isShowing) return false;
  JobExports::CSV(mTheColorBar->GetPatchSet(), false, exportMessages());
  return true;
}

bool HistoryControl::_ExportSaveMSExcel_Action() {
  if (!isShowing) return false;
  JobExports::Spreadsheet(mTheColorBar->GetPatchSet(), exportMessages());
  return true;
}

// --- CxF3 ----------------------------------------------------------------------------------------

bool HistoryControl::_ExportSaveToCXF_Action() {
  if (!isShowing) return false;
  JobExports::CxF3(mTheColorBar->GetAllPatches(), exportMessages());
  return true;
}

// --- Save as colour bar --------------------------------------------------------------------------

bool HistoryControl::_FileSaveColorBar_Action() {
  if (!isShowing) return false;
  if (JobExports::SaveAsColorBar(shownJobCopy(), mColorMeasurementDashboard1->getMetadata(), exportMessages()))
    mPagePanel1->setCurrentIndex(0);
  return true;
}

// --- Messages ------------------------------------------------------------------------------------

void HistoryControl::NoDataMessage() {
  T7NApp::T7NMessageBox(Translations::kNoData(), Translations::kNoColorBarDataToSave());
}

void HistoryControl::ProblemSavingMessage(const QString& reason) {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(),
                        WriteFailure::withReason(Translations::kProblemSavingMeasurements(), reason));
}

