// Clearing the panel for a new job or a workspace change, and resuming saved jobs.
#include <QJsonObject>
#include <algorithm>

#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "g7_results/G7Results.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "trends/trending.h"
#include "qc/ColorTool.h"

void ColorTool::ClearPatchesForNewJob() {
  const PatchSetPtr bar = mTheColorBar->GetPatchSet();
  bar->Notes.clear();
  // Unlocked first: clearing leaves the samples of a fixed patch in place.
  bar->clearFixed();
  {
    StripUpdatesSuppressed suppressed(*this);
    bar->clearAllMeasurements();
    mColorMeasurementDashboard1->setComment({});
    mTheColorBar->setPatchSet(bar);
  }
  ProcessStripReference(mTheColorBar->GetStripReference());
}

void ColorTool::ContinueHistory(const Jobs& jobs) {
  if (jobs.isEmpty()) return;
  // A job without a time stamp cannot be placed on the trend; refused before anything changes.
  for (const PatchSetPtr& job : jobs) {
    if (!job || !job->stamp.isValid()) throw NilObjectException(QStringLiteral("A resumed job has no time stamp"));
  }
  if (!settleBeforeReplacing()) return;
  Jobs ordered = jobs;
  std::stable_sort(ordered.begin(), ordered.end(), [](const PatchSetPtr& a, const PatchSetPtr& b) {
    return a->stamp.toSecsSinceEpoch() < b->stamp.toSecsSinceEpoch();
  });
  recent = ordered;

  // The newest job's bar without its measurements, notes or identifier becomes the new job.
  const QJsonObject record = ordered.last()->toJSON(false, true, false, true);
  {
    StripUpdatesSuppressed suppressed(*this);
    const auto resumed = std::make_shared<PatchSet>(&record, false);
    mTheColorBar->setPatchSet(resumed);
    mColorMeasurementDashboard1->setJobName(resumed->Name);
    mColorMeasurementDashboard1->setMetadata(resumed->getMetadata());
    ClearPatchesForNewJob();
    mPagePanel1->setCurrentIndex(0);
    checkColorBarButton();
    checkCanGraph();
    if (mPagePanel2->currentIndex() == 1) tryShowGraph();
  }
  ProcessStripReference(mTheColorBar->GetStripReference());
}

void ColorTool::ClearForWorkspaceChange() {
  // The portal leaves the workspace whether or not the user was asked (a refused sign-in, another
  // window's sign-out): a sheet nobody settled waits for the next start.
  if (hasUnsavedMeasurements()) keepForLater();
  {
    StripUpdatesSuppressed suppressed(*this);
    mTheColorBar->setPatchSet(nullptr);
    // A list without a set tells no view that nothing is shown: the dashboard, the result views
    // and the status would keep the last reading of the sheet put away.
    mJobResults->showPatch(nullptr, nullptr);
    statusColor = T7NCM::DEResults::None;
    recent.clear();
    mColorMeasurementDashboard1->clearMetadata();
    mColorMeasurementDashboard1->setComment({});
    mColorMeasurementDashboard1->setJobName({});
    // The stored colour bars belong to the workspace.
    mColorBarBuilder1->LoadColorBars();
    mPagePanel1->setCurrentIndex(0);
    mPagePanel2->setCurrentIndex(0);
    mGraphButton->setEnabled(false);
  }
  ProcessStripReference(nullptr);
  // The overview and the trend keep the jobs they were last given until they get others: the
  // workspace's jobs must not stay behind in them (the overview's 3D view opens its job).
  mG7->setPatchSet(std::make_shared<PatchSet>(), true);
  mTrending1->BuildData({});
  checkColorBarButton();
  updateTheTitle();
  markStatusForRedraw();
}

void ColorTool::removedPatches() {}
