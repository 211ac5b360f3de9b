#include "trends/VariabilityReport.h"

#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

VariabilityReport::VariabilityReport(const Jobs& jobs) {
  if (jobs.isEmpty()) return;
  const std::shared_ptr<PatchSet>& model = jobs.first();
  usedJobs.append(model);
  if (!model) return;
  for (const auto& patch : model->getAllPatches())
    if (patch) Colors.append(patch->generalized());
  for (qsizetype i = 1; i < jobs.size(); ++i) (model->compatible(jobs[i], true) ? usedJobs : unusedJobs).append(jobs[i]);
  // Each used job's first patch of each key, letter case ignored, as PatchSet::getGeneralized
  // finds it, looked up once per job rather than once per colour.
  for (const auto& job : usedJobs) {
    QHash<QString, std::shared_ptr<ColorBarPatchDefinition>>& patches = mPatchesByKey.emplace_back();
    for (const auto& patch : job->getAllPatches()) {
      const QString folded = patch->generalized().toCaseFolded();
      if (!patches.contains(folded)) patches.insert(folded, patch);
    }
  }
  const auto tolerances = model->getTolerances();
  const T7NCM::DeltaETypes formula = tolerances ? tolerances->DeltaEType : T7NCM::DeltaETypes::CIE2000;
  for (const QString& key : Colors)
    datasets.append(std::make_shared<deData>(key, getColorName(key), pointsOf(key, formula), jobs.size()));
}

// Every pair of used jobs j < k in which both have a sample of the colour, job j the reference.
QList<deData::Point> VariabilityReport::pointsOf(const QString& key, T7NCM::DeltaETypes formula) const {
  QList<std::shared_ptr<CMLab>> samples;
  samples.reserve(usedJobs.size());
  const QString folded = key.toCaseFolded();
  for (const auto& patches : mPatchesByKey) {
    const auto patch = patches.value(folded);
    samples.append(patch ? patch->getSampleLab() : nullptr);
  }
  QList<deData::Point> points;
  for (qsizetype j = 0; j < samples.size(); ++j) {
    if (!samples[j]) continue;
    for (qsizetype k = j + 1; k < samples.size(); ++k) {
      if (!samples[k]) continue;
      const double de = T7NCM::calculateDeltaE(formula, samples[j], samples[k]);
      // -1 is the answer of a formula that gives no difference: no measurement to show.
      if (!std::isfinite(de) || de < 0 || de >= T7NCM::kNoValue) continue;
      points.append(std::make_shared<DeDataPoint>(key, j, k, de));
    }
  }
  return points;
}

QString VariabilityReport::getColorName(const QString& key) const {
  const auto patch = getTemplateColor(key);
  return patch ? patch->Title : QString();
}

std::shared_ptr<ColorBarPatchDefinition> VariabilityReport::getTemplateColor(const QString& key) const {
  if (usedJobs.isEmpty() || !usedJobs.first()) return nullptr;
  return usedJobs.first()->getGeneralized(key);
}

std::shared_ptr<deData> VariabilityReport::GetDataSet(const QString& key) const {
  for (const auto& series : datasets)
    if (series->gColor.compare(key, Qt::CaseInsensitive) == 0) return series;
  return nullptr;
}
