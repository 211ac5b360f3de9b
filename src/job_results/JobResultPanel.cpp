/*
 * Keeps the views of a job's results on the same patch and runs the export commands for the job on
 * show. Each export asks mRules.onShow first: false means the panel did not take the command, true
 * that it did, even if nothing was written. The QC, text and spreadsheet exports then go through
 * leavingJob, and JobExports does the dialogs, the writing and most of the messages.
 */
#include "job_results/JobResultPanel.h"

#include <QAction>

#include "colour_views/ColorBar.h"
#include "colour_views/NumericWidget.h"
#include "controls/MenuItems.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "model/PatchSet.h"

using PanelMenus::enable;

JobResultPanel::JobResultPanel(const Views& views, Rules rules) : mViews(views), mRules(std::move(rules)) {}

void JobResultPanel::showPatch(const Patch& patch, const PatchSet* job) {
  mViews.dashboard->setPatch(patch, job);
  mViews.curve->Setup(patch);
  mViews.lch->setPatch(patch);
  mViews.densityDeltaE->setPatch(patch, job);
  mViews.numbers->SetPatch(patch);
}

QList<PanelMenus::Binding> JobResultPanel::exportBindings() {
  // The lambdas hold this, so the bindings must not be called once the panel is gone.
  return {
      {"ExportExportColorBarTemplate", [this] { return exportColorBarTemplate(); }},
      {"ExportExportQCResults", [this] { return exportQCResults(); }},
      {"ExportkSaveTabDelim", [this] { return exportTabDelimited(); }},
      {"ExportSaveCSV", [this] { return exportCSV(); }},
      {"ExportSaveMSExcel", [this] { return exportSpreadsheet(); }},
      {"ExportSaveToCXF", [this] { return exportCxF3(); }},
  };
}

void JobResultPanel::enableExports(bool hasRows, bool measurementsReady) {
  // A template needs only rows, so it can be exported before the measurements are ready; the other
  // five wait for them.
  enable(ExportExportColorBarTemplate(), hasRows);
  for (QAction* item : {ExportExportQCResults(), ExportSaveToCXF(), ExportSaveMSExcel(), ExportSaveCSV(),
                        ExportkSaveTabDelim()})
    enable(item, measurementsReady);
  enable(ExportLibrary(), false);
  enable(ExportASE(), false);
}

JobResultPanel::PatchSetPtr JobResultPanel::leavingJob() {
  const PatchSetPtr job = mViews.bar->GetPatchSet();
  // Null stands for a refusal, which lets callers test and use the job in one step.
  return mRules.measurementsMayLeave(job) ? job : nullptr;
}

JobExports::Entries JobResultPanel::dashboardEntries() const {
  return {mViews.dashboard->getMetadata(), mViews.dashboard->getComment()};
}

// --- Template and job files --------------------------------------------------------------------

bool JobResultPanel::exportColorBarTemplate() {
  if (!mRules.onShow()) return false;
  // The exporter writes the entries into the set it gets before its dialog opens, so even a
  // cancelled export changes that set; jobForEntries decides which one it is.
  JobExports::ColorBarTemplate(mRules.jobForEntries(), dashboardEntries(), mRules.messages);
  return true;
}

// leavingJob serves only as a test here, as the set written comes from jobForEntries. The count
// comes first, so an empty job never reaches that rule.
bool JobResultPanel::exportQCResults() {
  if (!mRules.onShow()) return false;
  // A job without patches has nothing to measure: it is told so, not that it is incomplete.
  if (mViews.bar->GetPatchSet()->count() == 0) mRules.messages.noData();
  else if (leavingJob()) JobExports::QCResults(mRules.jobForEntries(), dashboardEntries(), mRules.messages);
  return true;
}

// --- Text and spreadsheet ----------------------------------------------------------------------

bool JobResultPanel::exportTabDelimited() {
  if (!mRules.onShow()) return false;
  if (const PatchSetPtr job = leavingJob()) JobExports::TabDelimited(job, mRules.messages);
  return true;
}

bool JobResultPanel::exportCSV() {
  if (!mRules.onShow()) return false;
  if (const PatchSetPtr job = leavingJob()) JobExports::CSV(job, mRules.csvTakesExtension, mRules.messages);
  return true;
}

bool JobResultPanel::exportSpreadsheet() {
  if (!mRules.onShow()) return false;
  if (const PatchSetPtr job = leavingJob()) JobExports::Spreadsheet(job, mRules.messages);
  return true;
}

// --- CxF3 --------------------------------------------------------------------------------------

bool JobResultPanel::exportCxF3() {
  if (!mRules.onShow()) return false;
  // leavingJob is not asked: the exporter itself reports an empty list and stops at a patch
  // without a sample.
  JobExports::CxF3(mViews.bar->GetAllPatches(), mRules.messages);
  return true;
}
