// Turning a CGATS chart into the QC panel's colour bar.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchColourScience.h"
#include "colour_views/ColorBar.h"
#include "portal_state/QVDPortal.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "cloud_libraries/TintoryCatalogue.h"

namespace {

// An IT8.7/4-sized chart: 1,617 samples with CMYK and Lab, every CMYK value its own.
QByteArray cgatsChart() {
  // The eight tab-separated names fix the order in which the loop below must write its fields; 33
  // divides the 1,617 samples into 49 full rows.
  QStringList lines = {"CGATS.17", "LGOROWLENGTH 33", "BEGIN_DATA_FORMAT",
                       "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B", "END_DATA_FORMAT",
                       "BEGIN_DATA"};
  for (int i = 0; i < 1617; ++i) {
    // C, M and Y are the base-11 digits of i in steps of 10, and K turns from 0 to 40 at i = 1331,
    // once all 11³ CMY mixes are used. So i = 1500 gives CMYK 40, 40, 10, 40 and Lab 35, 0, -30.
    // Lab values do repeat, every 360 samples.
    const QStringList fields = {QString::number(i + 1), QString::number(i % 11 * 10), QString::number(i / 11 % 11 * 10),
                                QString::number(i / 121 % 11 * 10), QString::number(i / 1331 * 40),
                                QString::number(95.0 - i % 90), QString::number(i % 40 - 20.0),
                                QString::number(i % 60 - 30.0)};
    lines << fields.join(u'\t');
  }
  lines << "END_DATA";
  return lines.join(u'\n').toUtf8();
}

// The chart is written and closed before timing starts, so a pass covers the import alone. One
// panel serves all passes: later ones start with whatever the previous import left in it.
void ImportCGATS1617(benchmark::State& state) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("chart.txt"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the chart");
  out.write(cgatsChart());
  out.close();
  QVDPortal::PortalState portal;  // nobody signed in
  T7NApp::JobStore jobs(portal, HandedWorkPool::handed());
  T7NApp::ColorBarRegistry colorBars(portal);
  Tintory::Catalogue catalogue;
  ColorTool panel(jobs, colorBars, catalogue);
  for (auto _ : state) panel.importCGATS(file);
  state.counters["patches"] = double(panel.TheColorBar()->RowCount());
}
BENCHMARK(ImportCGATS1617)->Unit(benchmark::kMillisecond);

}  // namespace

// The panel is a widget, which needs a QApplication.
int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
