// The job results of the shown job, and saving it as a new colour bar. Whatever an export
// changes (metadata, notes, a name) goes into a copy, so the job on show stays as it was found.
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "history/HistoryControl.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/JobResultPanel.h"
#include "platform/WriteFailure.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

JobExports::Messages HistoryControl::exportMessages() {
  return {[this] { NoDataMessage(); }, [this](const QString& reason) { ProblemSavingMessage(reason); },
          [this](const QString& reason) { ProblemSavingColorBarMessage(reason); },
          // Not translated, unlike the other messages.
          [] { T7NApp::T7NMessageBox(QStringLiteral("Cannot save"), QStringLiteral("No color bar data has been defined")); }};
}

HistoryControl::PatchSetPtr HistoryControl::shownJobCopy() { return JobExports::copyOf(mTheColorBar->GetPatchSet()); }

void HistoryControl::createJobResults() {
  mJobResults = std::make_unique<JobResultPanel>(
      JobResultPanel::Views{mTheColorBar, mColorMeasurementDashboard1, mCurveWidget, mTheLCHGraph,
                            mDensityDeltaEWidget1, mNumericWidget1},
      JobResultPanel::Rules{.onShow = [this] { return isShowing; },
                            .messages = exportMessages(),
                            .jobForEntries = [this] { return shownJobCopy(); },
                            .measurementsMayLeave = [](const PatchSetPtr&) { return true; },
                            .csvTakesExtension = false});
}

// --- Save as colour bar --------------------------------------------------------------------------

bool HistoryControl::_FileSaveColorBar_Action() {
  if (!isShowing) return false;
  if (JobExports::SaveAsColorBar(mColorBars, shownJobCopy(), mColorMeasurementDashboard1->getMetadata(), exportMessages()))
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

