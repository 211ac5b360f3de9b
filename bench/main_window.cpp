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
#include "storage/T7NApp.h"

namespace {

// A portal state (nobody signed in) handed to the stores the window's panels reach, as the
// application object hands the program's, and taken back when the case ends; the job store, the
// filter values' session and the portal client made with it, which the window is given.
struct HandedPortalState {
  QVDPortal::PortalState portal;
  QVDPortal::HistoryValuesSession historyValues{portal, HandedWorkPool::handed()};
  T7NApp::JobStore jobs{portal, HandedWorkPool::handed()};
  QVDPortal::PortalClient client{portal};
  HandedPortalState() { QVDPortal::setServicesPortalState(&portal); }
  ~HandedPortalState() { QVDPortal::setServicesPortalState(nullptr); }
};

void BM_MainWindowMake(benchmark::State& state) {
  HandedPortalState handed;
  T7NApp::ColorBarRegistry colorBars{handed.portal};
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(handed.client, handed.historyValues, handed.jobs, colorBars, catalogue);
    benchmark::DoNotOptimize(window.tools.size());
  }
}
BENCHMARK(BM_MainWindowMake)->Unit(benchmark::kMillisecond);

void BM_MainWindowMakeAndFirstPaint(benchmark::State& state) {
  QImage image(1440, 850, QImage::Format_ARGB32_Premultiplied);
  HandedPortalState handed;
  T7NApp::ColorBarRegistry colorBars{handed.portal};
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(handed.client, handed.historyValues, handed.jobs, colorBars, catalogue);
    window.content()->render(&image);
  }
}
BENCHMARK(BM_MainWindowMakeAndFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarksWithColourScience<QApplication>(argc, argv);
}
