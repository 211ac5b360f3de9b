// The exports and reports of a measured IT8.7/4-sized job (1,617 patches), each patch with a
// spectral reference and sample so that every column of the tables is filled.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/cmSpectral.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

constexpr int kPatches = 1617;

std::shared_ptr<cmSpectral> spectrum(double centre, double lift) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.88 - 0.75 * std::exp(-std::pow((nm - centre) / 60.0, 2)) + lift;
  auto colour = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  colour->DeviceName = QStringLiteral("Spectro 1");
  colour->DeviceSN = QStringLiteral("SN-42");
  return colour;
}

std::shared_ptr<PatchSet> measuredJob() {
  auto job = std::make_shared<PatchSet>();
  job->Name = QStringLiteral("IT8.7/4 press check");
  for (int i = 0; i < kPatches; ++i) {
    const double centre = 400 + (i * 37) % 300;
    auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(centre, 0), 100);
    patch->Title = QStringLiteral("Patch %1").arg(i + 1);
    job->addPatch(patch, false);
    patch->setSampleValue(spectrum(centre, 0.01 * (i % 5)));
  }
  return job;
}

void PatchesToCSV1617(benchmark::State& state) {
  const auto job = measuredJob();
  for (auto _ : state) benchmark::DoNotOptimize(Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV));
}
BENCHMARK(PatchesToCSV1617)->Unit(benchmark::kMillisecond);

void ExcelReport1617(benchmark::State& state) {
  const auto job = measuredJob();
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("report.xlsx"));
  for (auto _ : state) benchmark::DoNotOptimize(ExcelReport(job, file).written());
}
BENCHMARK(ExcelReport1617)->Unit(benchmark::kMillisecond);

void ReportPDF1617(benchmark::State& state) {
  const auto job = measuredJob();
  for (auto _ : state) benchmark::DoNotOptimize(G7Report(job).GetReportPDF()->PDF());
}
BENCHMARK(ReportPDF1617)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QGuiApplication>(argc, argv); }
