// The patch-set view of the dot-gain chart built from a measured 500-patch bar with tints of
// cyan, magenta, yellow, black and five spot colours; one paint of the prediction graph at
// the density widget's design size, 724 x 566, with the pointer's read-out; and one paint of the
// spectral diagram with a reference and a sample, as the pointer moves over it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/cmSpectral.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "graphs/DotGainRenderer.h"
#include "graphs/PredictionGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "platform/SplineMBS.h"

namespace {

constexpr int kPatches = 500;
constexpr double kTints[] = {100, 25, 50, 75};

using Patch = PatchSet::Patch;

QList<double> paperBands() {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.86 + 0.04 * (nm - 380) / 350.0;
  return bands;
}

// An ink absorbing around `centre` nm (0: a neutral black) at a film strength, 1 the solid.
std::shared_ptr<cmSpectral> ink(double centre, double strength, const QString& name = {}) {
  QList<double> bands = paperBands();
  for (int i = 0; i < 36; ++i) {
    const double nm = 380 + 10 * i;
    const double absorbance = centre == 0 ? 1.6 : 0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2));
    bands[i] *= std::pow(10.0, -strength * absorbance);
  }
  auto spectrum = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  spectrum->name = name;
  return spectrum;
}

// Segments of the four process inks and five spot colours, each a solid with three tints,
// repeated to 500 patches, every patch measured a little stronger than its tint.
std::unique_ptr<PatchSet> measuredBar() {
  static const double processCentres[] = {620, 530, 440, 0};
  static const double spotCentres[] = {480, 500, 580, 600, 650};
  auto bar = std::make_unique<PatchSet>();
  const auto tolerances = T7NCM::defaultTolerance();
  const Patch substrate = ColorBarPatchDefinition::CreateSubstrate(true, tolerances);
  bar->addPatch(substrate, false);
  QList<std::pair<Patch, std::shared_ptr<cmSpectral>>> readings{{substrate, ink(650, 0)}};
  while (bar->count() < kPatches) {
    for (qint64 channel = 0; channel < 4; ++channel)
      for (double tint : kTints)
        readings << std::pair{ColorBarPatchDefinition::CreateCMYK(channel, tolerances->selectedProfile,
                                                                  tolerances->CMYK2LabTransformApp,
                                                                  tolerances->Lab2CMYKTransformApp, tint / 100, {}, {},
                                                                  QStringLiteral("M0")),
                              ink(processCentres[channel], std::pow(tint / 100, 0.8))};
    for (int spot = 0; spot < 5; ++spot) {
      const QString name = QStringLiteral("Spot %1").arg(spot + 1);
      for (double tint : kTints)
        readings << std::pair{ColorBarPatchDefinition::CreateGenericReference(ink(spotCentres[spot], 1, name), tint),
                              ink(spotCentres[spot], std::pow(tint / 100, 0.8), name)};
    }
    while (bar->count() < kPatches && bar->count() < readings.size()) bar->addPatch(readings[bar->count()].first, false);
  }
  for (qint64 i = 0; i < bar->count(); ++i) bar->setMeasurement(readings[i].first, readings[i].second);
  return bar;
}

void BM_DotGainPatchSet(benchmark::State& state) {
  const auto bar = measuredBar();
  DotGainRenderer renderer;
  renderer.isMulti = true;
  for (auto _ : state) {
    renderer.clearAll();
    renderer.setPatchSet(bar.get());
    benchmark::DoNotOptimize(renderer.CurveCount());
  }
  state.counters["curves"] = double(renderer.CurveCount());
}
BENCHMARK(BM_DotGainPatchSet)->Unit(benchmark::kMillisecond);

void BM_PredictionGraphPaint(benchmark::State& state) {
  auto solid = ColorBarPatchDefinition::CreateGenericReference(ink(480, 1), 100);
  auto prediction = std::make_shared<DensityDE>();
  QList<double> x, y;
  for (double d = 0.5; d <= 2.5001; d += 0.05) {
    x << d;
    y << 6 * (d - 1.5) * (d - 1.5) + 0.6;
  }
  prediction->OptimalCurve = std::make_shared<SplineMBS>(x, y);
  prediction->OptimalDensity = 1.5;
  prediction->measuredDensity = 1.3;
  prediction->Channel = QStringLiteral("C");
  solid->optimal = prediction;
  PredictionGraph graph;
  graph.resize(724, 566);
  graph.setPatch(solid);
  graph.lastX = graph.lastY = 300;
  QImage image(724, 566, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    graph.render(&image);
  }
}
BENCHMARK(BM_PredictionGraphPaint)->Unit(benchmark::kMillisecond);

void BM_SpectralCurveDiagramPaint(benchmark::State& state) {
  auto patch = ColorBarPatchDefinition::CreateGenericReference(ink(480, 1), 100);
  patch->setSampleValue(ink(480, 1.1));
  SpectralCurveDiagram diagram;
  diagram.resize(700, 500);
  diagram.setup(patch);
  QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    diagram.render(&image);
  }
}
BENCHMARK(BM_SpectralCurveDiagramPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
