#include "trends/trending.h"

#include "colour/T7NGUI.h"
#include "controls/ListBox.h"
#include "controls/MainGUIHook.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "trends/ScatterColumn.h"
#include "trends/VariabilityReport.h"
#include "trends/VariabilityReportDisplay.h"
#include "texts/Translations.h"

trending::trending(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  CreateControls();
}

void trending::BuildData(const Jobs& jobs) {
  mTrendChart1->Reset();
  allJobs.clear();
  Cols.clear();
  CIDS.clear();
  if (jobs.isEmpty()) {
    // Nothing of the jobs before stays to be pressed: their report would name sheets that are
    // no longer listed and open jobs no longer shown.
    mReport.reset();
    mVariabilityReportDisplay1->BuildData(nullptr, true);
    mScatterColumn1->setup({});
    return;
  }
  allJobs = jobs;
  for (const auto& job : allJobs) {
    if (!job) continue;
    for (const auto& patch : job->getAllPatches()) {
      if (!patch || CIDS.contains(patch->generalized())) continue;
      CIDS.append(patch->generalized());
      Cols.append(patch);
    }
  }
  mReport = std::make_shared<VariabilityReport>(allJobs);
  mVariabilityReportDisplay1->BuildData(mReport, true);
  tryGraph();
  mScatterColumn1->setup(allJobs);
}

std::optional<QList<double>> trending::getDataSetForGeneralized(const QString& key) const {
  if (key.trimmed().isEmpty()) return std::nullopt;
  return mTrendChart1->getDataSetForGeneralized(key);
}

trending::TestType trending::getTestType() const {
  const QList<QListWidgetItem*> selected = mTheTest->selectedItems();
  return selected.isEmpty() ? TestType::DeltaE : TestType(selected.first()->data(Qt::UserRole).toInt());
}

// Only the key's representative patch decides, so a key is plotted for every job or for none.
// Every test that reads a measurement needs the sample it reads: a key whose first patch was
// never measured would draw nothing but gaps.
bool trending::qualifies(const ColorBarPatchDefinition& patch, TestType test) {
  switch (test) {
    case TestType::DeltaE:
    case TestType::DeltaL:
    case TestType::DeltaA:
    case TestType::DeltaB:
    case TestType::DeltaC:
    case TestType::DeltaH: return patch.ReferenceLab() && patch.getSampleLab();
    case TestType::WeightedDeltaL:
    case TestType::WeightedDeltaCH: return patch.CanComputeWeighted();
    case TestType::DotGain:
    case TestType::ToneValueIncrease:
    case TestType::DotArea:
    case TestType::ToneValue: return patch.isTint();
    case TestType::DeltaDensity: return patch.GetReferenceDensity() && patch.GetSampleDensity();
    case TestType::LStar:
    case TestType::AStar:
    case TestType::BStar:
    case TestType::Chroma:
    case TestType::Hue: return bool(patch.getSampleLab());
    case TestType::Density: return bool(patch.GetSampleDensity());
  }
  return false;
}

void trending::tryGraph() { showChart(getTestType()); }

void trending::showChart(TestType test) {
  if (allJobs.isEmpty() || CIDS.isEmpty() || mTheTest->selectedItems().isEmpty()) {
    mTrendChart1->Reset();
    return;
  }
  QStringList keys;
  for (const auto& patch : Cols)
    if (qualifies(*patch, test)) keys.append(patch->generalized());
  mTrendChart1->buildData(allJobs, keys, test, true);
}

void trending::theTest_SelectionChanged() {
  if (mTheTest->selectedItems().isEmpty()) return;
  tryGraph();
  emit TestTypeUpdated(allJobs);
}

void trending::TrendChart1_SelectedPatch(const std::shared_ptr<PatchSet>& job, const QString& key) {
  emit SelectedPatch(job, key);
}

// The point's positions are those of the report's used jobs, which are the sheets it compared;
// they are named by their sheet numbers in the trend.
void trending::VariabilityReportDisplay1_selectedPoint(const std::shared_ptr<deData>& data,
                                                       const std::shared_ptr<DeDataPoint>& point) {
  if (!data || !point || !mReport) return;
  const Jobs& used = mReport->usedJobs;
  const qint64 last = used.size() - 1;
  if (point->idx1 < 0 || point->idx2 < 0 || point->idx1 > last || point->idx2 > last || point->idx1 == point->idx2)
    return;
  const auto first = used[point->idx1], second = used[point->idx2];
  const auto sheet = [this](const std::shared_ptr<PatchSet>& job) { return allJobs.indexOf(job) + 1; };
  const QString question = Translations::fill(Translations::kLoadComparisonToHistoryTool(), sheet(first), sheet(second));
  if (!T7NExtensions::Confirm(question, true)) return;
  MainGUI::LoadJobsToHistory({first, second}, point->ColorID);
}
