// The a*b* plot of a 500-patch measured bar whose patches hold their contours, built and painted
// as the report's 576 x 576 picture; and repainting the G7 panel's 205 x 205 spider plot at an
// unchanged size, which reuses the graph and its background.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "graphs/CHGraphRoutinesGraph.h"
#include "graphs/SpiderPlot.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"

namespace {

constexpr int kPatches = 500;

using Patch = PatchSet::Patch;

QList<double> paperBands(double shift = 0) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.86 + shift + 0.04 * (nm - 380) / 350.0;
  return bands;
}

// An ink absorbing around `centre` nm at a film strength, 1 the solid.
std::shared_ptr<cmSpectral> ink(double centre, double strength) {
  QList<double> bands = paperBands();
  for (int i = 0; i < 36; ++i) {
    const double nm = 380 + 10 * i;
    bands[i] *= std::pow(10.0, -strength * (0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2))));
  }
  return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
}

// Paper, solids and tints of cyan, magenta and yellow, overprints and spot colours with their
// own aims, repeated to 500 patches, all measured; every patch holds its contour as one read
// from a stored record does.
std::shared_ptr<PatchSet> measuredBar() {
  auto set = std::make_shared<PatchSet>();
  const auto tolerances = T7NCM::defaultTolerance();
  auto substrate = ColorBarPatchDefinition::CreateSubstrate(true, tolerances);
  substrate->setReferenceValue(std::make_shared<cmSpectral>(paperBands(), QStringLiteral("M0")));
  set->addPatch(substrate, false);
  static const double centres[] = {620, 530, 440};
  int spot = 0;
  while (set->count() < kPatches) {
    for (qint64 channel = 0; channel < 3 && set->count() < kPatches; ++channel) {
      for (const double tint : {1.0, 0.75, 0.5, 0.25}) {
        auto patch = ColorBarPatchDefinition::CreateCMYK(channel, tolerances->selectedProfile,
                                                        tolerances->CMYK2LabTransformApp,
                                                        tolerances->Lab2CMYKTransformApp, tint, {}, {}, "M0");
        set->addPatch(patch, false);
        set->setMeasurement(patch, ink(centres[channel], tint * 1.05));
      }
    }
    for (qint64 kind = 0; kind < 3; ++kind)
      set->addPatch(ColorBarPatchDefinition::CreateOverprint(kind, tolerances->selectedProfile,
                                                            tolerances->CMYK2LabTransformApp,
                                                            tolerances->Lab2CMYKTransformApp, {}, {}, "M0"),
                    false);
    const double hue = (spot++ * 37) % 360 * M_PI / 180;
    auto lab = std::make_shared<CMLab>(60, 50 * std::cos(hue), 50 * std::sin(hue), "D50", "2");
    auto colour = ColorBarPatchDefinition::CreateGenericReference(lab, 100);
    set->addPatch(colour, false);
  }
  for (const Patch& patch : set->getAllPatches()) {
    if (const auto contour = patch->Oval()) {
      const QJsonObject record = contour->toJSON();
      patch->setOval(std::make_shared<CHGraphRoutines::PointSet>(&record));
    }
  }
  return set;
}

void BM_ReportPlotOf500Patches(benchmark::State& state) {
  const auto bar = measuredBar();
  QImage picture(576, 576, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    CHGraphRoutines::Graph graph(bar);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    graph.Paint(painter, 0, 0, 576, false);
  }
}

void BM_SpiderPlotRepaint(benchmark::State& state) {
  const auto bar = measuredBar();
  SpiderPlot plot;
  plot.resize(205, 205);
  plot.setPatchSet(bar);
  QImage screen(205, 205, QImage::Format_ARGB32_Premultiplied);
  plot.render(&screen);  // the first paint makes the background
  for (auto _ : state) {
    plot.setPatchSet(bar);  // unchanged: no rebuild
    plot.render(&screen);
  }
}

BENCHMARK(BM_ReportPlotOf500Patches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpiderPlotRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
