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

// The walk waits on memory for every patch it reads, one after another; asking for the patch a
// few places ahead (in the next job, near a job's end) lets those fetches overlap. What is asked
// for is what the walk reads of every patch: its key and its colour difference.
constexpr qsizetype kFetchAhead = 8;

using Patches = QList<std::shared_ptr<ColorBarPatchDefinition>>;

void fetch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) return;
  __builtin_prefetch(patch.get());
  __builtin_prefetch(&patch->computedDE);
}

Patches patchesOf(const TrendChart::Jobs& jobs, qsizetype position) {
  const auto& job = jobs.value(position);
  return job ? job->getAllPatches() : Patches();
}

// The key text last looked up at one strip place and the series it gave (-1 for none). All the
// jobs' patches live through the walk and none changes its key, so the same text, the same data
// at the same size, is the same key.
struct Guess {
  Guess() = default;
  Guess(const QString& key, int series) : text(key.constData()), size(key.size()), series(series) {}
  bool holds(const QString& key) const { return text == key.constData() && size == key.size(); }

  const QChar* text = nullptr;
  qsizetype size = -1;
  int series = -1;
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
  // key's series is first taken from the same strip place in the job before: the jobs of one
  // bar hold one shared text per key, so there it is nearly always the very text looked up
  // before, and neither the text is read nor the list of keys searched.
  // The rows are written through plain pointers, std::vector's flags likewise: a shared list's
  // check for a copy at each of a million writes costs more than the writes.
  QList<QList<double>> values(keyCount);
  std::vector<double*> rows(static_cast<std::size_t>(keyCount));
  for (qsizetype k = 0; k < keyCount; ++k) {
    values[k] = QList<double>(offset + jobList.size(), NAN);
    rows[std::size_t(k)] = values[k].data();
  }
  QList<std::shared_ptr<ColorBarPatchDefinition>> firsts(keyCount);
  std::vector<Guess> guesses;
  std::vector<char> met(static_cast<std::size_t>(keyCount));
  Patches patches, following = patchesOf(jobList, 0);
  for (qsizetype position = 0; position < jobList.size(); ++position) {
    patches = std::move(following);
    following = patchesOf(jobList, position + 1);
    if (!jobList[position]) continue;
    std::fill(met.begin(), met.end(), 0);
    const qsizetype count = patches.size();
    if (guesses.size() < std::size_t(count)) guesses.resize(std::size_t(count));
    for (qsizetype place = 0; place < count; ++place) {
      const qsizetype ahead = place + kFetchAhead;
      if (ahead < count) fetch(patches.at(ahead));
      else if (ahead - count < following.size()) fetch(following.at(ahead - count));
      const auto& patch = patches.at(place);
      if (!patch) continue;
      const QString& key = patch->generalizedKey();
      Guess& guess = guesses[std::size_t(place)];
      if (!guess.holds(key)) guess = Guess(key, wanted.index.value(key, -1));
      const int k = guess.series;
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
