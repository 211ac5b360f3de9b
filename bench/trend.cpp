// The trend page over 10,000 saved jobs of one 100-patch colour bar: the page built from the last
// 30 jobs that fit the loaded bar (trend chart, variability report and chart, scatter column) and
// drawn; the QC panel's choice of those 30, on its own; and the trend chart alone given all 10,000
// jobs, built and drawn.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMLab.h"
#include "colour/T7NGUI.h"
#include "model/CHGraphRoutines.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "trends/TrendChart.h"
#include "trends/trending.h"

namespace {

constexpr int kJobs = 10000;
constexpr int kPatches = 100;
constexpr int kCharted = 30;

std::shared_ptr<CMLab> labAt(double L, double a, double b) {
  return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
}

double lightnessOf(int patch) { return 30 + (patch % 7) * 9; }
std::shared_ptr<CMLab> aimOf(int patch) {
  const double hue = patch * 3.6 * M_PI / 180;
  auto aim = labAt(lightnessOf(patch), 50 * std::cos(hue), 50 * std::sin(hue));
  aim->name = QStringLiteral("Spot %1").arg(patch + 1);
  return aim;
}

// The tolerance contours of the bar's patches. A saved job keeps each patch's contour and reads
// it back with the job; worked out afresh for a million patches it would take minutes, so every
// sheet starts from a copy of these (the points shared, its own sample and grade).
const QList<std::shared_ptr<CHGraphRoutines::PointSet>>& contours() {
  static const QList<std::shared_ptr<CHGraphRoutines::PointSet>> made = [] {
    QList<std::shared_ptr<CHGraphRoutines::PointSet>> list;
    for (int i = 0; i < kPatches; ++i) {
      auto patch = ColorBarPatchDefinition::CreateGenericReference(aimOf(i), 100);
      auto job = std::make_shared<PatchSet>();
      job->addPatch(patch, false);
      list.append(patch->Oval());
    }
    return list;
  }();
  return made;
}

// Spot colours round the hue circle, measured a little off their aims, differently on each sheet.
std::shared_ptr<PatchSet> savedJob(int number) {
  auto job = std::make_shared<PatchSet>();
  job->Name = QStringLiteral("Press check");
  job->stamp = QDateTime(QDate(2026, 1, 5), QTime(6, 0)).addSecs(qint64(number) * 90);
  for (int i = 0; i < kPatches; ++i) {
    const auto aim = aimOf(i);
    auto patch = ColorBarPatchDefinition::CreateGenericReference(aim, 100);
    patch->Title = aim->name;
    job->addPatch(patch, false);
    if (const auto contour = contours()[i]) patch->setOval(std::make_shared<CHGraphRoutines::PointSet>(*contour));
    const double drift = std::sin(number * 0.37 + i) * 1.5;
    patch->simpleSample = labAt(lightnessOf(i) + drift, aim->a() - drift / 2, aim->b() + drift / 3);
    patch->ping();
  }
  // The QC panel has matched every saved job against its bar by the patch keys, which each patch
  // then keeps.
  job->getGeneralizedPatches();
  return job;
}

const QList<std::shared_ptr<PatchSet>>& savedJobs() {
  static const QList<std::shared_ptr<PatchSet>> jobs = [] {
    QList<std::shared_ptr<PatchSet>> made;
    made.reserve(kJobs);
    for (int number = 0; number < kJobs; ++number) made.append(savedJob(number));
    return made;
  }();
  return jobs;
}

// As the QC panel picks them: the jobs that fit the loaded bar, the newest 30.
QList<std::shared_ptr<PatchSet>> lastCompatible(const std::shared_ptr<PatchSet>& bar) {
  QList<std::shared_ptr<PatchSet>> charted;
  for (const auto& job : savedJobs())
    if (bar->compatible(job, true)) charted.append(job);
  return charted.mid(std::max<qsizetype>(charted.size() - kCharted, 0));
}

void BM_TrendPageOfTheLast30CompatibleJobs(benchmark::State& state) {
  T7NGUI::loadColors();
  savedJobs();  // made before the clock runs
  const auto bar = savedJob(kJobs);
  const auto charted = lastCompatible(bar);
  trending view;
  view.resize(1400, 636);
  view.show();
  for (auto _ : state) {
    view.BuildData(charted);
    benchmark::DoNotOptimize(view.grab());
  }
}
BENCHMARK(BM_TrendPageOfTheLast30CompatibleJobs)->Unit(benchmark::kMillisecond);

// The QC panel's own pick of those 30 out of 10,000 jobs in its trend list, apart from the page.
void BM_PickOfTheLast30CompatibleJobs(benchmark::State& state) {
  savedJobs();
  const auto bar = savedJob(kJobs);
  for (auto _ : state) benchmark::DoNotOptimize(lastCompatible(bar));
}
BENCHMARK(BM_PickOfTheLast30CompatibleJobs)->Unit(benchmark::kMillisecond);

void BM_TrendChartOfAll10000Jobs(benchmark::State& state) {
  T7NGUI::loadColors();
  const auto& jobs = savedJobs();
  QStringList keys;
  for (const auto& patch : jobs.first()->getAllPatches()) keys.append(patch->generalized());
  TrendChart chart;
  chart.resize(1076, 251);
  chart.show();
  for (auto _ : state) {
    chart.buildData(jobs, keys, TrendChart::TestType::DeltaE, true);
    benchmark::DoNotOptimize(chart.grab());
  }
}
BENCHMARK(BM_TrendChartOfAll10000Jobs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
