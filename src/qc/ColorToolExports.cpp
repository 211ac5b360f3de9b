// The job results of the bar in work: its result views and its exports, and what the panel
// lets leave it.
#include "colour_views/ColorBar.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "job_results/JobResultPanel.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

JobExports::Messages ColorTool::exportMessages() {
  return {[this] { NoDataMessage(); }, [this](const QString& reason) { ProblemSavingMessage(reason); },
          [this](const QString& reason) { ProblemSavingColorBarMessage(reason); },
          [] { T7NApp::T7NMessageBox(Translations::kCannotSave(), Translations::kColorBarDataNotDefined()); }};
}

// The dashboard's entries go into the bar in work itself before the dialog, so they stay even
// when the user cancels.
void ColorTool::createJobResults() {
  mJobResults = std::make_unique<JobResultPanel>(
      JobResultPanel::Views{mTheColorBar, mColorMeasurementDashboard1, mCurveWidget, mTheLCHGraph,
                            mDensityDeltaEWidget1, mNumericWidget1},
      JobResultPanel::Rules{.onShow = [this] { return isShowing; },
                            .messages = exportMessages(),
                            .jobForEntries = [this] { return mTheColorBar->GetPatchSet(); },
                            .measurementsMayLeave = [this](const PatchSetPtr& job) { return !refuseIncomplete(job); },
                            .csvTakesExtension = true});
}

// Measurements leave the panel only once every patch is measured.
bool ColorTool::refuseIncomplete(const PatchSetPtr& set) {
  if (set->complete()) return false;
  incompleteMessage();
  return true;
}
