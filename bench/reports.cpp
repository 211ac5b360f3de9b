// The exports and reports of a measured IT8.7/4-sized job (1,617 patches), each patch with a
// spectral reference and sample so that every column of the tables is filled.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "io/G7Report.h"

namespace {

constexpr int kPatches = 1617;

void PatchesToCSV1617(benchmark::State& state) {
  const auto job = measuredJob(kPatches);
  for (auto _ : state) benchmark::DoNotOptimize(Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV));
}
BENCHMARK(PatchesToCSV1617)->Unit(benchmark::kMillisecond);

void ExcelReport1617(benchmark::State& state) {
  const auto job = measuredJob(kPatches);
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("report.xlsx"));
  for (auto _ : state) benchmark::DoNotOptimize(ExcelReport(job, file).written());
}
BENCHMARK(ExcelReport1617)->Unit(benchmark::kMillisecond);

void ReportPDF1617(benchmark::State& state) {
  const auto job = measuredJob(kPatches);
  for (auto _ : state) benchmark::DoNotOptimize(G7Report(job).GetReportPDF()->PDF());
}
BENCHMARK(ReportPDF1617)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QGuiApplication>(argc, argv); }
