// Making the main window with its six panels, and painting it the first time. Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "BenchColourScience.h"
#include "app/MainGUI.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace {

void BM_MainWindowMake(benchmark::State& state) {
  QVDPortal::PortalState portal;
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(portal, colorBars, catalogue);
    benchmark::DoNotOptimize(window.tools.size());
  }
}
BENCHMARK(BM_MainWindowMake)->Unit(benchmark::kMillisecond);

void BM_MainWindowMakeAndFirstPaint(benchmark::State& state) {
  QImage image(1440, 850, QImage::Format_ARGB32_Premultiplied);
  QVDPortal::PortalState portal;
  T7NApp::ColorBarRegistry colorBars;
  Tintory::Catalogue catalogue;
  for (auto _ : state) {
    Shell::MainGUI window(portal, colorBars, catalogue);
    window.content()->render(&image);
  }
}
BENCHMARK(BM_MainWindowMakeAndFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runBenchmarksWithColourScience<QApplication>(argc, argv);
}
