#include "trends/TrendChart.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

constexpr qint64 kOneDay = 86400;

// The wanted keys, each once, in the order given, and where each stands in that list.
struct KeyList {
  explicit KeyList(const QStringList& keys) {
    for (const QString& key : keys) {
      if (index.contains(key)) continue;
      index.insert(key, int(distinct.size()));
      distinct.append(key);
    }
  }
  QStringList distinct;
  QHash<QString, int> index;
};

}  // namespace

TrendChart::TrendChart(QWidget* parent) : SeriesChart(parent) {
  connect(this, &SeriesChart::pressed, this, &TrendChart::Event_Pressed);
}

void TrendChart::buildData(const Jobs& jobList, const QStringList& keys, TestType testType, bool resetFirst) {
  if (resetFirst) Reset();
  if (jobList.isEmpty() || keys.isEmpty()) {
    title.clear();
    update();
    return;
  }
  if (!DataPoints) DataPoints.emplace();
  const qsizetype offset = mJobs.size();
  mJobs += jobList;
  const KeyList wanted(keys);
  const qsizetype keyCount = wanted.distinct.size();

  // One walk over every patch of every job, reading its key and its value together: over
  // thousands of jobs the time goes into fetching the patches, so each is fetched once. The
  // key's place is first looked for where the same strip place found it in the job before,
  // which for the jobs of one bar is nearly always right.
  // The rows are written through plain pointers, std::vector's flags likewise: a shared list's
  // check for a copy at each of a million writes costs more than the writes.
  QList<QList<double>> values(keyCount);
  std::vector<double*> rows(static_cast<std::size_t>(keyCount));
  for (qsizetype k = 0; k < keyCount; ++k) {
    values[k] = QList<double>(offset + jobList.size(), NAN);
    rows[std::size_t(k)] = values[k].data();
  }
  QList<std::shared_ptr<ColorBarPatchDefinition>> firsts(keyCount);
  std::vector<int> guesses;
  std::vector<char> met(static_cast<std::size_t>(keyCount));
  for (qsizetype position = 0; position < jobList.size(); ++position) {
    const auto& job = jobList[position];
    if (!job) continue;
    std::fill(met.begin(), met.end(), 0);
    const auto& patches = job->getAllPatches();
    if (guesses.size() < std::size_t(patches.size())) guesses.resize(std::size_t(patches.size()), -1);
    for (qsizetype place = 0; place < patches.size(); ++place) {
      const auto& patch = patches[place];
      if (!patch) continue;
      const QString& key = patch->generalizedKey();
      int& guess = guesses[std::size_t(place)];
      if (guess < 0 || wanted.distinct[guess] != key) guess = wanted.index.value(key, -1);
      const int k = guess;
      if (k < 0 || met[std::size_t(k)]) continue;  // not wanted, or a later patch of a key already met
      met[std::size_t(k)] = 1;
      if (!firsts[k]) firsts[k] = patch;
      if (const std::optional<double> value = testValue(*patch, testType)) rows[std::size_t(k)][offset + position] = *value;
    }
  }

  for (qsizetype k = 0; k < keyCount; ++k) {
    const auto& first = firsts[k];
    Series series;
    series.label = first ? first->Title : QString();
    series.colour = first ? seriesColour(*first) : T7NGUI::SmartBlack();
    QList<double> plotted;
    for (qsizetype i = offset; i < values[k].size(); ++i)
      if (!std::isnan(values[k][i])) plotted.append(values[k][i]);
    series.values = std::move(values[k]);
    series.tag = wanted.distinct[k];
    DataPoints->insert(wanted.distinct[k], plotted);
    addSeries(std::move(series));
  }
  addLabels(labelsFor(jobList));
  textColour = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0), QColor(255, 255, 255));
  title.clear();
}

// Dates once the run spans more than a day, times within one day (or a run that goes backwards).
QStringList TrendChart::labelsFor(const Jobs& jobList) const {
  const auto stampOf = [](const std::shared_ptr<PatchSet>& job) { return job ? job->stamp : QDateTime(); };
  const bool dates = stampOf(jobList.first()).secsTo(stampOf(jobList.last())) > kOneDay;
  const QLocale locale;
  // Many jobs share a day, or a time: each is written once.
  QHash<QDate, QString> days;
  QHash<QTime, QString> times;
  QStringList labels;
  labels.reserve(jobList.size());
  for (qsizetype i = 0; i < jobList.size(); ++i) {
    const QDateTime stamp = stampOf(jobList[i]);
    QString when;
    if (dates) {
      auto day = days.find(stamp.date());
      if (day == days.end()) day = days.insert(stamp.date(), locale.toString(stamp.date(), QLocale::ShortFormat));
      when = *day;
    } else {
      auto time = times.find(stamp.time());
      if (time == times.end()) time = times.insert(stamp.time(), locale.toString(stamp.time(), QLocale::ShortFormat));
      when = *time;
    }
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
  const QString* key = std::any_cast<QString>(&series()[seriesIndex].tag);
  emit SelectedPatch(job, key ? *key : QString());
}
