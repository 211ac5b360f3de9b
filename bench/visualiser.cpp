// The 3D visualiser drawn by OpenGL: run under a display with OpenGL, such as
//   xvfb-run -a build/run/bench/bench_visualiser
// A frame with the gamut solid and 2,000 markers should take under 33 ms, opening a window with
// 2,000 colours to its first frame under a second; 10,000 markers are reported for scale.
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "BenchColourScience.h"
#include "visualiser/SceneView.h"
#include "visualiser/Visualizer3D.h"

namespace {

// Colours spread over the gamut: a spiral of hues climbing the lightness axis.
QList<std::shared_ptr<CMColor>> colours(int count) {
  QList<std::shared_ptr<CMColor>> result;
  for (int i = 0; i < count; ++i) {
    const double turn = i * 0.37;
    const double chroma = 10 + (i * 7) % 70;
    result << std::make_shared<CMLab>(15 + (i * 13) % 80, chroma * std::cos(turn), chroma * std::sin(turn),
                                      QStringLiteral("D50"), QStringLiteral("2"));
  }
  return result;
}

std::unique_ptr<Visualizer3D> openWindow(int count) {
  auto window = std::make_unique<Visualizer3D>(colours(count), QStringLiteral("Bench"));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) qWarning("The visualiser window was not exposed.");
  return window;
}

// One full frame, read back so that the drawing has really finished.
void drawFrames(benchmark::State& state, int markers) {
  auto window = openWindow(markers);
  QTest::qWait(10);  // the solid's attachment
  if (!window->MyControl()->isValid()) return state.SkipWithError("no OpenGL context");
  for (auto _ : state) benchmark::DoNotOptimize(window->MyControl()->grabFramebuffer());
  state.counters["markers"] = markers;
}

void BM_FrameWithSolidAnd2000Markers(benchmark::State& state) { drawFrames(state, 2000); }
BENCHMARK(BM_FrameWithSolidAnd2000Markers)->Unit(benchmark::kMillisecond);

void BM_FrameWithSolidAnd10000Markers(benchmark::State& state) { drawFrames(state, 10000); }
BENCHMARK(BM_FrameWithSolidAnd10000Markers)->Unit(benchmark::kMillisecond);

void BM_OpeningWith2000ColoursToTheFirstFrame(benchmark::State& state) {
  const auto list = colours(2000);
  for (auto _ : state) {
    Visualizer3D window(list, QStringLiteral("Bench"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return state.SkipWithError("window not exposed");
    benchmark::DoNotOptimize(window.MyControl()->grabFramebuffer());
  }
}
BENCHMARK(BM_OpeningWith2000ColoursToTheFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir root;
  startColourScience(root.path());
  T7NGUI::loadColors();
  Visualizer3D::setGamutWait(0);
  // The solid of the first shipped profile, as with a press profile chosen in the settings.
  if (!T7NCM::appProfiles().isEmpty()) T7NCM::defaultTolerance()->setDefaultProfile(T7NCM::appProfiles().first());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
