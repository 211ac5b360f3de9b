// The measurement road on a measured 500-patch colour bar: one new reading stored into a patch
// and propagated (a solid to its tints, the substrate to every patch), then the bar's overall
// status recomputed, as the QC panel does after every reading.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/ModelSettings.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "platform/T7NPrivacy.h"

namespace {

constexpr int kPatches = 500;

using Patch = PatchSet::Patch;

QList<double> paperBands(double shift = 0) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.86 + shift + 0.04 * (nm - 380) / 350.0;
  return bands;
}

// An ink absorbing around `centre` nm (0: a neutral black) at a film strength, 1 the solid.
QList<double> inkBands(double centre, double strength) {
  QList<double> bands = paperBands();
  for (int i = 0; i < 36; ++i) {
    const double nm = 380 + 10 * i;
    const double absorbance = centre == 0 ? 1.6 : 0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2));
    bands[i] *= std::pow(10.0, -strength * absorbance);
  }
  return bands;
}

std::shared_ptr<cmSpectral> spectrum(const QList<double>& bands) {
  return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
}

// The reading a patch would give: its ink at its tint, or a darkened paper for the rest.
QList<double> readingOf(const ColorBarPatchDefinition& patch) {
  static const double centres[] = {620, 530, 440, 0};
  const double strength = patch.TintValue / 100;
  switch (patch.PatchType) {
    case PatchTypes::Substrate: return paperBands(-0.01);
    case PatchTypes::Primary:
    case PatchTypes::Black: return inkBands(centres[std::max<qint64>(0, patch.ProcessChannel())], strength);
    case PatchTypes::Spot: return inkBands(480, strength);
    default: return paperBands(-0.35);
  }
}

struct Bar {
  PatchSet set;
  Patch substrate, cyan;
};

// Segments of solids, tints at 25, 50 and 75 %, overprints, greys and a spot colour with
// tints, repeated to 500 patches, every patch measured.
std::unique_ptr<Bar> measuredBar() {
  auto bar = std::make_unique<Bar>();
  const auto tolerances = T7NCM::defaultTolerance();
  const auto cmyk = [&](qint64 channel, double tint) {
    return ColorBarPatchDefinition::CreateCMYK(channel, tolerances->selectedProfile, tolerances->CMYK2LabTransformApp,
                                              tolerances->Lab2CMYKTransformApp, tint, {}, {}, QStringLiteral("M0"));
  };
  const auto spot = [](double tint) {
    auto lab = std::make_shared<CMLab>(65, 45, 60, QStringLiteral("D50"), QStringLiteral("2"));
    lab->name = QStringLiteral("Orange");
    return ColorBarPatchDefinition::CreateGenericReference(lab, tint);
  };
  bar->substrate = ColorBarPatchDefinition::CreateSubstrate(true, tolerances);
  bar->set.addPatch(bar->substrate, false);
  while (bar->set.count() < kPatches) {
    QList<Patch> segment;
    for (qint64 channel = 0; channel < 4; ++channel)
      for (const double tint : {1.0, 0.25, 0.5, 0.75}) segment << cmyk(channel, tint);
    for (qint64 kind = 0; kind < 3; ++kind)
      segment << ColorBarPatchDefinition::CreateOverprint(kind, tolerances->selectedProfile,
                                                         tolerances->CMYK2LabTransformApp,
                                                         tolerances->Lab2CMYKTransformApp, {}, {}, QStringLiteral("M0"));
    for (const double c : {25.0, 50.0, 75.0})
      segment << ColorBarPatchDefinition::CreateGray(std::make_shared<CMCMYK>(c, c * 0.8, c * 0.8, 0),
                                                    tolerances->selectedProfile, tolerances->CMYK2LabTransformApp,
                                                    tolerances->Lab2CMYKTransformApp, {}, {}, QStringLiteral("M0"));
    segment << spot(100) << spot(50) << spot(25);
    for (const Patch& patch : segment)
      if (bar->set.count() < kPatches) bar->set.addPatch(patch, false);
  }
  for (const Patch& patch : bar->set.getAllPatches()) bar->set.setMeasurement(patch, spectrum(readingOf(*patch)));
  bar->cyan = bar->set.primaries.first();
  bar->set.clearChanged();
  return bar;
}

// A fresh reading (a new spectrum object, as from the instrument) each iteration, made
// outside the timing.
void measureAndGrade(benchmark::State& state, Patch Bar::*target, const QList<double>& first,
                     const QList<double>& second) {
  const auto bar = measuredBar();
  const Patch patch = (*bar).*target;
  qint64 iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto reading = spectrum(++iteration % 2 ? first : second);
    state.ResumeTiming();
    bar->set.setMeasurement(patch, reading);
    benchmark::DoNotOptimize(bar->set.getOveralStatus());
    bar->set.clearChanged();
  }
}

void BM_MeasureSolidAndStatus(benchmark::State& state) {
  measureAndGrade(state, &Bar::cyan, inkBands(620, 1.0), inkBands(620, 1.05));
}

void BM_MeasureSubstrateAndStatus(benchmark::State& state) {
  measureAndGrade(state, &Bar::substrate, paperBands(-0.01), paperBands(-0.015));
}

void BM_OverallStatus(benchmark::State& state) {
  const auto bar = measuredBar();
  for (auto _ : state) benchmark::DoNotOptimize(bar->set.getOveralStatus());
}

// The tolerance contour of a spot colour of another reference each time, as the library lookup
// draws for the nearest colour of each reading; by CIE2000 and by CMC.
void BM_ToleranceContourOfANewReference(benchmark::State& state) {
  const auto tolerances = T7NCM::defaultTolerance();
  const T7NCM::DeltaETypes previous = tolerances->DeltaEType;
  tolerances->DeltaEType = T7NCM::DeltaETypes(state.range(0));
  int i = 0;
  for (auto _ : state) {
    ++i;
    auto lab = std::make_shared<CMLab>(20 + (i % 70), std::sin(i * 0.3) * 60, std::cos(i * 0.9) * 60,
                                       QStringLiteral("D50"), QStringLiteral("2"));
    const auto patch = ColorBarPatchDefinition::CreateGenericReference(lab, 100);
    benchmark::DoNotOptimize(patch->Oval());
  }
  tolerances->DeltaEType = previous;
}

// A job file's deciphering, split on the program's pool and on the reading thread alone: the
// file of a sheet judged against its paper, whose patches carry their curves, of the user's size
// and of the large sheet. Arguments: the patches, and whether the work is split.
void BM_DecipherJobFile(benchmark::State& state) {
  auto sheet = measuredJob(int(state.range(0)) - 1);
  auto paper = ColorBarPatchDefinition::CreateSubstrate(false, T7NCM::defaultTolerance());
  sheet->addPatch(paper, false);
  sheet->setMeasurement(paper, benchSpectrum(550, 0.1));
  const QString file = QDir(Folders::applicationData()).filePath(QStringLiteral("bench.vexom"));
  QDir().mkpath(QFileInfo(file).path());
  if (!sheet->saveJobFile(file)) state.SkipWithError("the job file was not written");
  WorkPool* const pool = state.range(1) ? HandedWorkPool::handed() : nullptr;
  for (auto _ : state) {
    if (T7NPrivacy::ReadUtf8File(file, ModelSettings::jobFilePassword(), pool).isEmpty()) state.SkipWithError("not read");
  }
  state.SetLabel(QStringLiteral("%1 KB, %2")
                     .arg(QFileInfo(file).size() / 1024)
                     .arg(state.range(1) ? "split on the pool" : "on the reading thread")
                     .toStdString());
}

BENCHMARK(BM_MeasureSolidAndStatus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureSubstrateAndStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverallStatus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToleranceContourOfANewReference)->ArgName("formula")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The processor time is the whole program's, the pool's threads counted.
BENCHMARK(BM_DecipherJobFile)
    ->ArgsProduct({{24, kPatches}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QGuiApplication>(argc, argv); }
