// Making the main window with its six panels, and painting it the first time. Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "BenchColourScience.h"
#include "app/MainGUI.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "portal/QVDPortalConnection.h"
#include "portal_state/QVDPortal.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"

namespace {

// A portal state (nobody signed in) and what the shell makes with it, which the window is given:
// the job store, the filter values' session and the portal client.
struct ShellPortalState {
  QVDPortal::PortalState portal;
  QVDPortal::HistoryValuesSession historyValues{portal, HandedWorkPool::handed()};
  T7NApp::JobStore jobs{portal, HandedWorkPool::handed()};
  QVDPortal::PortalClient client{portal};
};

void BM_MainWindowMake(benchmark::State& state) {
  ShellPortalState shell;
  T7NApp::ColorBarRegistry colorBars{shell.portal};
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(shell.client, shell.historyValues, shell.jobs, colorBars, catalogue);
    benchmark::DoNotOptimize(window.tools.size());
  }
}
BENCHMARK(BM_MainWindowMake)->Unit(benchmark::kMillisecond);

void BM_MainWindowMakeAndFirstPaint(benchmark::State& state) {
  QImage image(1440, 850, QImage::Format_ARGB32_Premultiplied);
  ShellPortalState shell;
  T7NApp::ColorBarRegistry colorBars{shell.portal};
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(shell.client, shell.historyValues, shell.jobs, colorBars, catalogue);
    window.content()->render(&image);
  }
}
BENCHMARK(BM_MainWindowMakeAndFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarksWithColourScience<QApplication>(argc, argv);
}
