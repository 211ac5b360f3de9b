// Showing a patch on every view, the graph page and the colour-bar button state, the title and
// the advance options.
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "instruments/T7NDeviceQueries.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "g7_results/G7Results.h"
#include "job_results/ResultTitleBar.h"
#include "trends/trending.h"
#include "texts/Translations.h"

namespace {

constexpr int kSaveButtonGap = 20;

}  // namespace

void ColorTool::doShowPatch(const Patch& patch) {
  // Asked for once: the list checks its set's order each time it hands the set out, and this runs
  // on every selection and every reading.
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  mJobResults->showPatch(patch, bar.get());
  updateTheTitle();
  statusColor = mTheColorBar->GetOverallStatus();
  markStatusForRedraw();
  mG7->setPatchSet(bar, false);
}

ColorTool::PatchSetPtr ColorTool::getLive() { return mTheColorBar->GetPatchSet(); }

void ColorTool::centerDashboard() {
  QWidget* dashboard = mColorMeasurementDashboard1;
  const double left = mPagePanel1->x() + mPagePanel1->width() / 2.0 - dashboard->width() / 2.0;
  // The dashboard lies on a page of the view area, whose left edge is the view area's.
  dashboard->move(static_cast<int>(left) - mPagePanel1->x(), dashboard->y());
  LockingLayout::lock(dashboard, LockingLayout::LockAll);
}

// Jobs measured against another bar or other tolerances cannot share its trend.
void ColorTool::checkCanGraph() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  if (!bar || bar->count() == 0) {
    hideGraph();
    return;
  }
  for (qsizetype i = recent.size() - 1; i >= 0; --i)
    if (!bar->compatible(recent.at(i), true)) recent.removeAt(i);
  if (recent.size() <= 1) hideGraph();
  else mGraphButton->setEnabled(true);
}

void ColorTool::hideGraph() {
  mGraphButton->setEnabled(false);
  if (mPagePanel2->currentIndex() == 1) mPagePanel2->setCurrentIndex(0);
}

// Substrate correction fixes the bar's patches.
void ColorTool::checkColorBarButton() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  mAddToColorBarButton->setEnabled(!bar || !bar->SCCAApplied);
}

// Charts the newest 30 of the jobs that fit the bar; jobs that do not fit leave the trend list
// only when there is a trend to show.
void ColorTool::tryShowGraph() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  if (!bar) {
    hideGraph();
    return;
  }
  Jobs charted;
  QList<qsizetype> unfit;
  for (qsizetype i = 0; i < recent.size(); ++i) {
    if (bar->compatible(recent.at(i), true)) charted.append(recent.at(i));
    else unfit.append(i);
  }
  if (charted.size() < 2) {
    hideGraph();
    return;
  }
  for (auto position = unfit.crbegin(); position != unfit.crend(); ++position) recent.removeAt(*position);
  if (charted.size() > kMostChartedJobs) charted = charted.mid(charted.size() - kMostChartedJobs);
  mTrending1->BuildData(charted);
  mPagePanel2->setCurrentIndex(1);
}

void ColorTool::updateTheTitle() {
  QString text;
  std::shared_ptr<const T7NGUI::ColorGroup> textColour = T7NGUI::SmartBlack();
  std::shared_ptr<const T7NGUI::ColorGroup> band = T7NGUI::SmartWhite();
  switch (mPagePanel1->currentIndex()) {
    case 1: text = Translations::kColorBarPatchDef(); break;
    case 6: text = Translations::kActions(); break;
    case 7: text = Translations::kOverallResults(); break;
    default:
      if (const Patch patch = mTheColorBar->getSelectedPatch(-1)) {
        text = ResultTitleBar::patchTitle(*patch);
        if (const auto reference = patch->hasReference() ? patch->ReferenceLab() : nullptr) {
          const QColor screen = T7NCM::ScreenSimulation(reference);
          textColour = std::make_shared<const T7NGUI::ColorGroup>(TextContrast::onPatch(screen));
          band = std::make_shared<const T7NGUI::ColorGroup>(screen);
        }
      } else {
        text = Translations::kNoPatchSelected();
      }
  }
  mTheTitle->setText(text);
  mTheTitle->setTextColor(textColour);
  mCurrentSwatch->FillColor = band;
  mCurrentSwatch->update();
  // The close cross is drawn in the title's colour.
  mExitbutton->update();
}

// The scanning mode is offered only while an instrument that reads strips is connected.
void ColorTool::ShowAdvanceOptions() {
  constexpr int kWithScanning = 4;
  const bool stripReader = T7NDevice::HasStripReader();
  if (stripReader && mAdvanceModeControl->segmentCount() != kWithScanning)
    mAdvanceModeControl->addSegment(
        {QStringLiteral("Scanning"), 0, QStringLiteral("This device is capable of strip reading color bars")});
  else if (!stripReader && mAdvanceModeControl->segmentCount() == kWithScanning)
    mAdvanceModeControl->removeSegment(kWithScanning - 1);
  mAdvanceModeControl->sizeToFit(mTheColorBar->width());
}

// After a job file is imported: the status and Save button follow it, and the measure button
// ends a gap before the Save button.
void ColorTool::OEMUpdated() {
  markStatusForRedraw();
  if (!mPrimarySaveButton->isVisibleTo(mPrimarySaveButton->parentWidget())) mPrimarySaveButton->show();
  const int width = mPrimarySaveButton->x() - mMeasurementButton1->x() - kSaveButtonGap;
  if (mMeasurementButton1->width() != width) {
    mMeasurementButton1->resize(width, mMeasurementButton1->height());
    LockingLayout::lock(mMeasurementButton1, LockingLayout::LockLeft | LockingLayout::LockRight |
                                                 LockingLayout::LockBottom);
  }
}
