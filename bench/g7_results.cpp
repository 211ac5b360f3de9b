// The G7 panel handed a measured 500-patch job: forced, as the history browser hands in each job
// the user selects, two jobs taking turns so that every call works out the summary, the table,
// the spider plot and the tone-value curves anew; and unforced with the same unchanged job, as the
// QC panel hands in its bar with every patch it shows (spider plot, table and report button
// refreshed). Last, the unforced call with the per-patch page on show until it is drawn, which
// works out the rows in sight.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMCMYK.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "controls/PagePanel.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "g7_results/G7Results.h"
#include "g7_results/G7ResultsTable.h"

namespace {

constexpr int kPatches = 500;

QList<double> paperBands() {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.86 + 0.04 * (nm - 380) / 350.0;
  return bands;
}

// Inks absorbing around their centres (nm) printed over each other at a film strength.
std::shared_ptr<cmSpectral> inks(const QList<double>& centres, double strength) {
  QList<double> bands = paperBands();
  for (const double centre : centres) {
    for (int i = 0; i < 36; ++i) {
      const double nm = 380 + 10 * i;
      bands[i] *= std::pow(10.0, -strength * (0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2))));
    }
  }
  return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
}

void measure(PatchSet& job, const PatchSet::Patch& patch, const std::shared_ptr<cmSpectral>& reading) {
  job.addPatch(patch, false);
  job.setMeasurement(patch, reading);
}

// Paper, then rounds of cyan, magenta and yellow solids with three tints each, the overprints, a
// grey and a spot colour, all measured, to 500 patches.
std::shared_ptr<PatchSet> measuredJob() {
  auto job = std::make_shared<PatchSet>();
  const auto tolerances = T7NCM::defaultTolerance();
  measure(*job, ColorBarPatchDefinition::CreateSubstrate(true, tolerances),
          std::make_shared<cmSpectral>(paperBands(), QStringLiteral("M0")));
  const QList<double> centres = {620, 530, 440};
  for (int round = 0; job->count() < kPatches; ++round) {
    for (qint64 channel = 0; channel < 3; ++channel) {
      for (const double tint : {1.0, 0.75, 0.5, 0.25}) {
        measure(*job,
                ColorBarPatchDefinition::CreateCMYK(channel, tolerances->selectedProfile,
                                                    tolerances->CMYK2LabTransformApp, tolerances->Lab2CMYKTransformApp,
                                                    tint, {}, {}, QStringLiteral("M0")),
                inks({centres[channel]}, tint * (1.02 + 0.01 * (round % 5))));
      }
    }
    for (qint64 kind = 0; kind < 3; ++kind) {
      measure(*job,
              ColorBarPatchDefinition::CreateOverprint(kind, tolerances->selectedProfile,
                                                       tolerances->CMYK2LabTransformApp,
                                                       tolerances->Lab2CMYKTransformApp, {}, {}, QStringLiteral("M0")),
              inks({centres[(kind + 1) % 3], centres[(kind + 2) % 3]}, 1));
    }
    measure(*job,
            ColorBarPatchDefinition::CreateGray(std::make_shared<CMCMYK>(50, 40, 40, 0), tolerances->selectedProfile,
                                                tolerances->CMYK2LabTransformApp, tolerances->Lab2CMYKTransformApp,
                                                {}, {}, QStringLiteral("M0")),
            inks(centres, 0.45));
    const auto spot = inks({400.0 + (round * 37) % 300}, 1);
    measure(*job, ColorBarPatchDefinition::CreateGenericReference(spot, 100), inks({400.0 + (round * 37) % 300}, 1.03));
  }
  return job;
}

// The panel at the QC panel's size, shown, with the job handed in once.
struct ShownPanel {
  ShownPanel() {
    T7NGUI::loadColors();
    panel.resize(1008, 720);
    panel.show();
    panel.setPatchSet(job, true);
    QApplication::processEvents();
  }
  std::shared_ptr<PatchSet> job = measuredJob();
  G7Results panel;
};

void BM_ForcedOn500Patches(benchmark::State& state) {
  ShownPanel shown;
  const std::shared_ptr<PatchSet> jobs[] = {measuredJob(), shown.job};
  int turn = 0;
  for (auto _ : state) shown.panel.setPatchSet(jobs[turn++ % 2], true);
}
BENCHMARK(BM_ForcedOn500Patches)->Unit(benchmark::kMillisecond);

void BM_UnforcedWithTheSame500Patches(benchmark::State& state) {
  ShownPanel shown;
  for (auto _ : state) shown.panel.setPatchSet(shown.job, false);
}
BENCHMARK(BM_UnforcedWithTheSame500Patches)->Unit(benchmark::kMillisecond);

void BM_UnforcedAndThePerPatchPageDrawn(benchmark::State& state) {
  ShownPanel shown;
  shown.panel.PagePanel1()->setCurrentIndex(1);
  QWidget* rows = shown.panel.datalist()->viewport();
  for (auto _ : state) {
    shown.panel.setPatchSet(shown.job, false);
    rows->repaint();
  }
}
BENCHMARK(BM_UnforcedAndThePerPatchPageDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
