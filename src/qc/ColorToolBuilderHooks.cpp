// The colour-bar builder's and the G7 overview's requests to the panel.
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

ColorTool::PatchSetPtr ColorTool::G7_getPatchSet() {
  // A sheet whose export failed is still on show, stored as it is: exported again, not stored twice.
  const PatchSetPtr& bar = mTheColorBar->patches;
  if (bar && bar == mStoredBar.lock() && bar->UpdateVersion == mStoredVersion) return mTheColorBar->GetPatchSet();
  const QString message = QStringLiteral(
      "Would you like to save this job to the database and proceed to export a report?\n\nOnce saved these "
      "measurements will be available from the history tab and the color bar will be cleared and ready for more "
      "measurements.");
  if (!T7NExtensions::CustomConfirm(QStringLiteral("Job not saved."), message, false)) return nullptr;
  if (!doSave()) return nullptr;
  return mTheColorBar->GetPatchSet();
}

// A report that could not be written leaves the sheet on show, stored, for another try.
void ColorTool::G7_ReportComplete(bool failed) {
  if (!failed) ClearPatchesForNewJob();
}

void ColorTool::ColorBarBuilder1_ClosePressed() { mPagePanel1->setCurrentIndex(0); }

void ColorTool::ColorBarBuilder1_AddPatchSet(const PatchSetPtr& set) {
  if (!set) return;
  try {
    // Unsaved measurements are asked about as before any replacement; a bar without them only
    // needs the word that it goes.
    const bool sheetSettled = hasUnsavedMeasurements();
    if (sheetSettled) {
      if (!settleBeforeReplacing()) return;
    } else if (mTheColorBar->GetPatchSet()->count() > 0 &&
               !T7NExtensions::Confirm(Translations::kReplaceColorBarConfirmation(), false)) {
      return;
    }
    // The bar's own details start the new sheet; a measured sheet's stay with that sheet (kept,
    // saved or discarded) and not on this one. Before any reading, what the user typed for the
    // job stays unless the bar names it.
    const bool ownName = !set->Name.trimmed().isEmpty() || sheetSettled;
    showJobDetails(ownName ? set->Name : mColorMeasurementDashboard1->getJobName(),
                   sheetSettled ? set->Notes : mColorMeasurementDashboard1->getComment(), set->getMetadata());
    {
      const StripUpdatesSuppressed quiet(*this);
      mTheColorBar->setPatchSet(set);
      if (set->Rows == 0) set->Rows = 1;
      if (mTheColorBar->RowCount() > 0) {
        mTheColorBar->setSelectedRowIndex(0);
        const auto defaults = T7NCM::defaultTolerance();
        if (defaults && !defaults->isSame(mTheColorBar->GetPatchSet()->getTolerances())) {
          T7NApp::T7NMessageBox(Translations::kAttention(), Translations::kToleranceMismatch());
          mColorMeasurementDashboard1->doPopToleranceChanger();
        }
      }
    }
    ProcessStripReference(mTheColorBar->GetStripReference());
  } catch (const std::exception&) {
    // The builder has no way to report a failure; the steps done so far stay done.
  }
}

ColorTool::PatchSetPtr ColorTool::ColorBarBuilder1_GetPatchSet() { return mTheColorBar->GetPatchSet(); }

std::shared_ptr<T7NCM::ToleranceSet> ColorTool::ColorBarBuilder1_getTolerances() {
  try {
    return mTheColorBar->GetPatchSet()->getTolerances();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ColorTool::ColorBarBuilder1_AddPatches(const QList<Patch>& patches) {
  if (patches.isEmpty()) return;
  try {
    {
      const StripUpdatesSuppressed quiet(*this);
      for (qsizetype index = 0; index < patches.size(); ++index)
        mTheColorBar->addPatch(patches[index], index == patches.size() - 1);
      if (mTheColorBar->SelectedRowIndex() < 0) mTheColorBar->setSelectedRowIndex(0);
    }
    ProcessStripReference(mTheColorBar->GetStripReference());
  } catch (const std::exception&) {
    // As for a stored bar: the builder hears of no failure.
  }
}
