/*
 * Turns a run of jobs into chart series, one for each distinct patch key, with one value per job.
 * buildData matches patches to jobs, appends the series and labels to the base chart and keeps the
 * jobs in mJobs. A position on the chart is therefore also an index into mJobs, which is how
 * Event_Pressed gets from a press back to a job. Calls without a reset add to what is there, so
 * earlier jobs keep their positions.
 */
#include "qc/TrendChart.h"

#include <QLocale>
#include <cmath>

#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

constexpr qint64 kOneDay = 86400;

// Each wanted key's patch in each job, by the job's position: the job's first patch with that
// key, none where the job lacks it.
QHash<QString, QList<std::shared_ptr<ColorBarPatchDefinition>>> patchesByKey(const TrendChart::Jobs& jobs,
                                                                             const QStringList& keys) {
  // Each list starts as null pointers, one per job, so a job without the patch still takes up its
  // position.
  QHash<QString, QList<std::shared_ptr<ColorBarPatchDefinition>>> byKey;
  for (const QString& key : keys) byKey.insert(key, QList<std::shared_ptr<ColorBarPatchDefinition>>(jobs.size()));
  for (qsizetype position = 0; position < jobs.size(); ++position) {
    if (!jobs[position]) continue;
    for (const auto& patch : jobs[position]->getAllPatches()) {
      if (!patch) continue;
      const auto entry = byKey.find(patch->generalized());
      if (entry != byKey.end() && !(*entry)[position]) (*entry)[position] = patch;
    }
  }
  return byKey;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : SeriesChart(parent) {
  connect(this, &SeriesChart::pressed, this, &TrendChart::Event_Pressed);
}

void TrendChart::buildData(const Jobs& jobList, const QStringList& keys, TestType testType, bool resetFirst) {
  if (resetFirst) Reset();
  // With nothing to plot, a requested reset has still happened; without one, the earlier series
  // stay.
  if (jobList.isEmpty() || keys.isEmpty()) {
    title.clear();
    update();
    return;
  }
  if (!DataPoints) DataPoints.emplace();
  // Taken before mJobs grows: with 3 jobs held and 2 new ones, a new series gets three NANs first
  // and its own values at positions 3 and 4.
  const qsizetype offset = mJobs.size();
  mJobs += jobList;
  const auto byKey = patchesByKey(jobList, keys);
  QStringList done;
  for (const QString& key : keys) {
    if (done.contains(key)) continue;
    done.append(key);
    const auto& patches = byKey[key];
    // The first job that has the patch names and colours the series; a key found in no job gets an
    // empty label and black.
    const auto first = std::find_if(patches.begin(), patches.end(), [](const auto& patch) { return bool(patch); });
    Series series;
    series.label = first != patches.end() ? (*first)->Title : QString();
    series.colour = first != patches.end() ? seriesColour(**first) : T7NGUI::SmartBlack();
    series.values = QList<double>(offset, NAN);
    QList<double> plotted;
    for (const auto& patch : patches) {
      const std::optional<double> value = patch ? testValue(*patch, testType) : std::nullopt;
      // NAN keeps the gap in the series while plotted skips it: 1.2, none, 1.5 gives three values
      // here but two in DataPoints.
      series.values.append(value.value_or(NAN));
      if (value) plotted.append(*value);
    }
    series.tag = key;
    DataPoints->insert(key, plotted);
    addSeries(std::move(series));
  }
  addLabels(labelsFor(jobList));
  textColour = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0), QColor(255, 255, 255));
  title.clear();
}

// Dates once the run spans more than a day, times within one day (or a run that goes backwards).
QStringList TrendChart::labelsFor(const Jobs& jobList) const {
  // A null job yields an invalid time, so its label is just the number, such as "2) ".
  const auto stampOf = [](const std::shared_ptr<PatchSet>& job) { return job ? job->stamp : QDateTime(); };
  // Needs a non-empty list, which buildData ensures. A span of exactly 86400 seconds still shows
  // times, and so does an invalid end, for which secsTo gives 0.
  const bool dates = stampOf(jobList.first()).secsTo(stampOf(jobList.last())) > kOneDay;
  const QLocale locale;
  QStringList labels;
  for (qsizetype i = 0; i < jobList.size(); ++i) {
    const QDateTime stamp = stampOf(jobList[i]);
    const QString when = dates ? locale.toString(stamp.date(), QLocale::ShortFormat)
                               : locale.toString(stamp.time(), QLocale::ShortFormat);
    labels.append(QString::number(i + 1) + QStringLiteral(") ") + when);
  }
  return labels;
}

QList<double> TrendChart::getDataSetForGeneralized(const QString& key) const {
  if (!DataPoints) return {};
  return DataPoints->value(key);
}

void TrendChart::Reset() {
  DataPoints.emplace();
  clearContent();
  mJobs.clear();
  resetStyle();
}

void TrendChart::Event_Pressed(int seriesIndex, int position) {
  if (seriesIndex < 0 || seriesIndex >= series().size() || position == -1) return;
  const std::shared_ptr<PatchSet> job = position >= 0 && position < mJobs.size() ? mJobs[position] : nullptr;
  // The pointer form of any_cast gives null instead of throwing when the tag holds no QString.
  const QString* key = std::any_cast<QString>(&series()[seriesIndex].tag);
  emit SelectedPatch(job, key ? *key : QString());
}
