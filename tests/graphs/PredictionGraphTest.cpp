#include <functional>

#include "colour/DensityDE.h"
#include "colour/T7NGUI.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/DotGainRenderer.h"
#include "graphs/PredictionGraph.h"
#include "platform/SplineMBS.h"
#include "support/GraphsTestSupport.h"

namespace {

using Range = PredictionGraph::Range;

// A parabola of ΔE over density with its minimum at `optimum`, sampled from `first` to `last`.
std::shared_ptr<SplineMBS> parabola(double first, double last, double optimum, double steepness = 10) {
  QList<double> x, y;
  for (double d = first; d <= last + 1e-9; d += 0.05) {
    x << d;
    y << steepness * (d - optimum) * (d - optimum);
  }
  return std::make_shared<SplineMBS>(x, y);
}

class PredictionGraphTest : public GraphsTest {};

TEST(PredictionGraphThemeTest, GraphsMadeBeforeStartUpLoadedTheThemeHaveTheirColours) {
  const auto madeLoadsTheTheme = [](const char* what, const std::function<void()>& make) {
    T7NGUI::resetColors();
    make();
    EXPECT_TRUE(T7NGUI::SmartBlack()) << what;
  };
  madeLoadsTheTheme("prediction graph", [] { PredictionGraph graph; });
  madeLoadsTheTheme("dot-gain canvas", [] { DotGainCanvas canvas; });
  madeLoadsTheTheme("dot-gain renderer", [] { DotGainRenderer renderer; });
  T7NGUI::resetColors();
}

TEST_F(PredictionGraphTest, DensityAxisIsSymmetricAboutTheOptimum) {
  struct Case {
    double first, last, optimum, low, high;
  };
  for (const Case& c : {Case{0.20, 1.00, 0.50, 0.20, 0.80}, Case{0.50, 2.00, 1.50, 1.00, 2.00},
                        Case{0.50, 2.50, 1.50, 0.70, 2.30}, Case{0.00, 2.00, 0.80, 0.00, 1.60}}) {
    SCOPED_TRACE(c.optimum);
    const auto range = PredictionGraph::densityRange(*parabola(c.first, c.last, c.optimum), c.optimum);
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->low, c.low, 1e-9);
    EXPECT_NEAR(range->high, c.high, 1e-9);
    // Every whole tenth gets a line, the last one included.
    const QList<double> grid = PredictionGraph::gridDensities(*range);
    EXPECT_NEAR(grid.first(), c.low, 1e-9);
    EXPECT_NEAR(grid.last(), c.high, 1e-9);
    EXPECT_EQ(grid.size(), qRound((c.high - c.low) * 10) + 1);
  }
  // A curve of one point, or an optimum below the curve's first point (a reversed axis).
  EXPECT_FALSE(PredictionGraph::densityRange(SplineMBS({1.0}, {2.0}), 1.0));
  EXPECT_FALSE(PredictionGraph::densityRange(*parabola(0.5, 1.0, 0.7), 0.3));
}

TEST_F(PredictionGraphTest, BandsFollowTheWidth) {
  EXPECT_EQ(PredictionGraph::bandCount(100), 5);
  EXPECT_EQ(PredictionGraph::bandCount(299), 40);
  EXPECT_EQ(PredictionGraph::bandCount(300), 100);
}

TEST_F(PredictionGraphTest, ReadOutOnlyInsideThePlotAndTheDeltaERange) {
  const auto curve = parabola(0.5, 2.5, 1.5, 10);
  const Range range{1.0, 2.0};
  const double W = 724;
  const auto left = PredictionGraph::readingAt(100, W, range, *curve, nullptr);
  ASSERT_TRUE(left);
  EXPECT_DOUBLE_EQ(left->density, 1.0);
  EXPECT_NEAR(left->deltaE, 2.5, 1e-6);
  EXPECT_LT(left->wDL, -255);
  EXPECT_DOUBLE_EQ(PredictionGraph::readingAt(W - 100, W, range, *curve, nullptr)->density, 2.0);
  EXPECT_FALSE(PredictionGraph::readingAt(99, W, range, *curve, nullptr));
  EXPECT_FALSE(PredictionGraph::readingAt(-1, W, range, *curve, nullptr));
  EXPECT_FALSE(PredictionGraph::readingAt(W - 99, W, range, *curve, nullptr));
  // ΔE beyond 8 reads nothing.
  EXPECT_FALSE(PredictionGraph::readingAt(100, W, range, *parabola(0.5, 2.5, 1.5, 40), nullptr));
  const auto lightness = parabola(0.5, 2.5, 1.5, 1);
  EXPECT_NEAR(PredictionGraph::readingAt(100, W, range, *curve, lightness.get())->wDL, 0.25, 1e-6);
}

TEST_F(PredictionGraphTest, PanelsAndGraphPaintWithoutFault) {
  PredictionGraph graph;
  graph.resize(724, 566);
  EXPECT_TRUE(graph.grab().toImage().pixelColor(362, 283).alpha() == 0);  // no patch: nothing

  auto solid = ColorBarPatchDefinition::CreateGenericReference(orange(), 100);
  graph.setPatch(solid);
  const QImage notAvailable = graph.grab().toImage();
  EXPECT_EQ(notAvailable.pixelColor(362, 400), T7NGUI::themeColor(T7NGUI::SmartWhite()));

  auto prediction = std::make_shared<DensityDE>();
  prediction->OptimalCurve = parabola(0.5, 2.5, 1.5);
  prediction->OptimalDensity = 1.5;
  prediction->measuredDensity = 1.3;
  prediction->Channel = "C";
  solid->optimal = prediction;
  graph.lastX = 300;
  graph.lastY = 300;
  const QImage plotted = graph.grab().toImage();
  // The plot shows the simulated background, not the panel, away from every line.
  EXPECT_NE(plotted.pixelColor(130, 450), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}

}  // namespace
