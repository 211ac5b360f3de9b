// Each export of the QC panel for a measured 1,617-patch job, from the menu command to the
// written file, with the save dialog answered at once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "BenchMeasuredJob.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "platform/ModalQuestions.h"
#include "portal_state/QVDPortal.h"
#include "qc/ColorTool.h"
#include "qc/ColorToolMenuCommands.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "cloud_libraries/TintoryCatalogue.h"

namespace {

using Commands = ColorToolMenuCommands;

// Runs one export command against a panel built once per call. Folder, preferences, panel and job
// are set up before the loop, so the timing covers the command alone. Every iteration gets the
// same path, so later ones meet the file the first one wrote.
void exportFromPanel(benchmark::State& state, Commands::Command command, const QString& fileName) {
  QTemporaryDir folder;
  T7NDictionary preferences(folder.filePath(QStringLiteral("Orvel.prefs")), QString());
  T7NApp::setPreferences(&preferences);
  FileTypes::_Initialize();
  const QString file = folder.filePath(fileName);
  // The lambda holds file by reference, so it must be replaced before this function returns. Any
  // question other than save-file gets an invalid QVariant.
  ModalQuestions::setAnswerer([&file](const ModalQuestions::Question& question) {
    return question.kind == QStringLiteral("save-file") ? QVariant(file) : QVariant();
  });
  {
    // The inner block ends the panel and the objects it was built on while the answerer and the
    // preferences are still in place.
    QVDPortal::PortalState portal;  // nobody signed in
    T7NApp::JobStore jobs(portal, HandedWorkPool::handed());
    T7NApp::ColorBarRegistry colorBars(portal);
    Tintory::Catalogue catalogue;
    ColorTool tool(jobs, colorBars, catalogue);
    tool.TheColorBar()->setPatchSet(measuredJob(1617));
    for (auto _ : state) benchmark::DoNotOptimize(command(tool));
    // Looked at once, after the timing; a command that leaves no file turns the case into an error
    // instead of a fast result.
    if (!QFileInfo::exists(file)) state.SkipWithError("no file written");
  }
  ModalQuestions::setAnswerer({});
  // The preferences are a local of this function, so the program-wide pointer is cleared before
  // they go; the next case sets its own.
  T7NApp::setPreferences(nullptr);
}

BENCHMARK_CAPTURE(exportFromPanel, Template1617, Commands::exportTemplate, QStringLiteral("bar.vexob"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFromPanel, Job1617, Commands::exportJob, QStringLiteral("job.vexom"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFromPanel, Tab1617, Commands::exportTab, QStringLiteral("results.txt"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFromPanel, CSV1617, Commands::exportCSV, QStringLiteral("results.csv"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFromPanel, Workbook1617, Commands::exportWorkbook, QStringLiteral("report.xlsx"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFromPanel, CxF3_1617, Commands::exportCxF3, QStringLiteral("colours.cxf"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
