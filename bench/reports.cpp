// The exports and reports of a measured IT8.7/4-sized job (1,617 patches), each patch with a
// spectral reference and sample so that every column of the tables is filled.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "BenchWorstRun.h"
#include "colour/T7NGUI.h"
#include "graphs/ReportPictures.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "io/G7Report.h"

namespace {

constexpr int kPatches = 1617;

void PatchesToTab1617(benchmark::State& state) {
  const auto job = measuredJob(kPatches);
  for (auto _ : state) benchmark::DoNotOptimize(Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::Tab));
}
BENCHMARK(PatchesToTab1617)->Unit(benchmark::kMillisecond);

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

// The PDF report of a job of the user's size (24 patches, a summary page and a data page) and of
// a 500-patch one (a summary page and 13 data pages), with the graphs' pictures as the program
// installs them, written to a file and built in memory for printing. The goals hold for the slowest
// report (`worst_ms`), not only for the mean.
void startReports() {
  T7NGUI::loadColors();
  ReportPictures::install(HandedWorkPool::handed());
}

void ReportPDFToFile(benchmark::State& state) {
  startReports();
  const auto job = measuredJob(int(state.range(0)));
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("report.pdf"));
  WorstPass worst(state);
  for (auto _ : state) worst.time([&] { benchmark::DoNotOptimize(G7Report(job).BuildReport(file)); });
}
BENCHMARK(ReportPDFToFile)->Arg(24)->Arg(500)->Unit(benchmark::kMillisecond);

void ReportPDFInMemory(benchmark::State& state) {
  startReports();
  const auto job = measuredJob(int(state.range(0)));
  WorstPass worst(state);
  for (auto _ : state) worst.time([&] { benchmark::DoNotOptimize(G7Report(job).GetReportPDF()->PDF()); });
}
BENCHMARK(ReportPDFInMemory)->Arg(24)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
