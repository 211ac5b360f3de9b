// The record view: handing jobs to the history, its title bar and status indicator, the view
// panel and the dashboard's requests for views, and showing a patch in every view.
#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/ThemeLabel.h"
#include "g7_results/G7Results.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "history/HistoryControl.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal_state/QVDPortal.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/ResultTitleBar.h"
#include "texts/Translations.h"

namespace {

constexpr int kRecordView = 0;
constexpr int kSearchPage = 1;
constexpr int kDashboardPage = 0;
constexpr int kSpectralCurvePage = 1;
constexpr int kLCHGraphPage = 2;
constexpr int kDensityDeltaEPage = 3;
constexpr int kNumbersPage = 4;
constexpr int kG7Page = 5;

}  // namespace

// --- Jobs from other panels ----------------------------------------------------------------------

void HistoryControl::LoadJobsToHistory(const QList<PatchSetPtr>& jobs, const QString& patchName) {
  // Jobs handed over are no portal result: the page kept would page past them.
  historyQuery.reset();
  historyPage.reset();
  historyFromThisComputer = false;
  showPortalNotice({});
  if (mPagePanel2->currentIndex() == kSearchPage) mPagePanel2->setCurrentIndex(kRecordView);
  records.clear();
  // A record of the job's own fields, so that its date and name show as for a job found.
  const QString workspaceID = mPortal.HistoryWorkspaceID();
  for (const PatchSetPtr& job : jobs)
    records.append(job ? std::make_shared<T7NApp::JobHistory>(job, workspaceID)
                       : std::make_shared<T7NApp::JobHistory>());
  currentRecordIdx = records.isEmpty() ? 0 : -1;
  updateHistoryControls();
  mPagePanel1->setCurrentIndex(kDashboardPage);
  mTheColorBar->setSelectedPatch(patchName);
}

// --- Leaving an account or workspace ------------------------------------------------------------

void HistoryControl::ForgetShownHistory() {
  historyQuery.reset();
  historyPage.reset();
  historyFromThisComputer = false;
  mLocalCountCriteria.reset();
  historySelectLastAfterSearch = false;
  historyLocalCount = 0;
  historyLocalStart = -1;
  showPortalNotice({});  // a repair under way stays told
  records.clear();
  currentRecordIdx = -1;
  clearSearchPage();
  mPagePanel2->setCurrentIndex(kRecordView);
  mPagePanel1->setCurrentIndex(kDashboardPage);
  updateHistoryControls();
  // The overview keeps the last job it was handed until it gets another: an empty one, so that
  // its 3D view cannot open the job left behind.
  mG7Results1->setPatchSet(std::make_shared<PatchSet>(), true);
}

// --- Start of the record view and the search button ---------------------------------------------

void HistoryControl::PagePanel2_Opening() {
  historySuggestionScopeKey = mPortal.HistorySuggestionAccessKey();
  loadMetadata();
  PopulateCreatorFilter(false);
  UpdateHistorySearchAvailability();
}

void HistoryControl::ModifyFIlterButton_Pressed() {
  if (!searchAvailable()) {
    UpdateHistorySearchAvailability();
    return;
  }
  PopulateCreatorFilter(true);
  mPagePanel2->setCurrentIndex(kSearchPage);
  // The values held are read again as far as the portal's newest jobs show a change; the reload
  // button reads every page.
  LoadHistorySuggestions(true, QVDPortal::ReloadReach::FirstPageWhileUnchanged);
}

// --- Title bar -----------------------------------------------------------------------------------

void HistoryControl::theRecordTitle_Opening() { mTheRecordTitle->setTextColor(T7NGUI::SmartBlack()); }
void HistoryControl::RecordCreator_Opening() { mRecordCreator->setTextColor(T7NGUI::SmartBlack()); }
void HistoryControl::RecordNumber_Opening() { mRecordNumber->setTextColor(T7NGUI::SmartBlack()); }


void HistoryControl::CurrentSwatch_Opening() { ResultTitleBar::openSwatch(*mCurrentSwatch); }

// A patch with a reference colours the bar with it, and the title takes the text colour that
// reads on it; otherwise the bar keeps the neutral colours.
void HistoryControl::updateTheTitle() {
  QString text = Translations::kNoPatchSelected();
  std::shared_ptr<const T7NGUI::ColorGroup> textColour = T7NGUI::SmartBlack();
  std::shared_ptr<const T7NGUI::ColorGroup> fill = T7NGUI::SmartWhite();
  if (mPagePanel1->currentIndex() == kG7Page) {
    text = Translations::kOverallResults();
  } else if (const auto patch = mTheColorBar->getSelectedPatch(-1)) {
    text = ResultTitleBar::patchTitle(*patch);
    if (const auto reference = patch->hasReference() ? patch->ReferenceLab() : nullptr) {
      textColour = std::make_shared<const T7NGUI::ColorGroup>(reference->Contrastcolor());
      fill = std::make_shared<const T7NGUI::ColorGroup>(T7NCM::ScreenSimulation(reference));
    }
  }
  mTheTitle->setText(text);
  mTheTitle->setTextColor(textColour);
  mCurrentSwatch->FillColor = fill;
  mExitbutton->update();
  mCurrentSwatch->update();
  mTheTitle->update();
}

void HistoryControl::exitbutton_Paint(QPainter& painter) {
  ResultTitleBar::drawCross(painter, mExitbutton->size(), *mTheTitle);
}

void HistoryControl::exitbutton_MouseUp() {
  mPagePanel1->setCurrentIndex(kDashboardPage);
  mExitbutton->hide();
}

// --- Status indicator ----------------------------------------------------------------------------

void HistoryControl::statusButton_Paint(QPainter& painter) {
  ResultTitleBar::paintStatus(painter, mStatusButton->size(), StatusColor);
}

void HistoryControl::statusButton_MouseUp() { mPagePanel1->setCurrentIndex(kG7Page); }

// --- View panel and the dashboard's requests -----------------------------------------------------

void HistoryControl::PagePanel1_Opening() { mPagePanel1->setCurrentIndex(kDashboardPage); }

void HistoryControl::PagePanel1_PanelChanged() {
  mExitbutton->setVisible(mPagePanel1->currentIndex() != kDashboardPage);
  mExitbutton->update();
  updateTheTitle();
}

void HistoryControl::ColorMeasurementDashboard1_showSpectralCurve() {
  mPagePanel1->setCurrentIndex(kSpectralCurvePage);
}
void HistoryControl::ColorMeasurementDashboard1_showLCHGraph() { mPagePanel1->setCurrentIndex(kLCHGraphPage); }
void HistoryControl::ColorMeasurementDashboard1_ShowDensityDeltaE() {
  mPagePanel1->setCurrentIndex(kDensityDeltaEPage);
}
void HistoryControl::ColorMeasurementDashboard1_ShowNumbers() { mPagePanel1->setCurrentIndex(kNumbersPage); }

// The G7 panel asks for the job itself when it builds its report or its tests.
HistoryControl::PatchSetPtr HistoryControl::G7Results1_getPatchSet() { return mTheColorBar->GetPatchSet(); }

// --- Showing a patch -----------------------------------------------------------------------------

void HistoryControl::TheColorBar_ShowPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  // A recorded patch is recomputed once as it is shown, then held again.
  if (patch) {
    patch->fixed = false;
    patch->ping();
    patch->fixed = true;
  }
  mJobResults->showPatch(patch, mTheColorBar->GetPatchSet().get());
  StatusColor = mTheColorBar->GetOverallStatus();
  mStatusButton->update();
  updateTheTitle();
}
