/*
 * Checks the calculations behind the density prediction graph, then paints the graph without a
 * patch, without a prediction and with a curve. The curves are parabolas, so the expected ΔE can
 * be worked out by hand. Axis range, grid, read-out and texts are tested through static functions
 * that need no widget. The texts follow the process-wide default locale, which the fixture puts
 * back after each test.
 */
#include <QLocale>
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
  // The small margin keeps the last density in when repeated adding of 0.05 overshoots it
  // slightly: 0.5 to 1.0 gives 11 points.
  for (double d = first; d <= last + 1e-9; d += 0.05) {
    x << d;
    y << steepness * (d - optimum) * (d - optimum);
  }
  return std::make_shared<SplineMBS>(x, y);
}

class PredictionGraphTest : public GraphsTest {
protected:
  void TearDown() override {
    // The default locale belongs to the whole process; a German one left behind would put decimal
    // commas into other tests' texts.
    QLocale::setDefault(QLocale::c());
    GraphsTest::TearDown();
  }
};

// Uses no fixture, so no set-up of the graphs' fixture can load the theme first. The colours are
// reset before each construction, and the constructor alone has to bring them back.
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
  // The axis reaches equally far to both sides, by the smaller distance from the optimum to an end
  // of the curve and by at most 0.8. For 0.20 to 1.00 about 0.50 the distances are 0.30 and 0.50,
  // which gives 0.20 to 0.80. For 0.50 to 2.50 about 1.50 both are 1.00, so the limit applies and
  // gives 0.70 to 2.30.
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
    // From 0.20 to 0.80 there are 6 steps and so 7 lines; rounding absorbs the floating-point
    // error of the difference.
    EXPECT_EQ(grid.size(), qRound((c.high - c.low) * 10) + 1);
  }
  // A curve of one point, or an optimum below the curve's first point (a reversed axis).
  EXPECT_FALSE(PredictionGraph::densityRange(SplineMBS({1.0}, {2.0}), 1.0));
  EXPECT_FALSE(PredictionGraph::densityRange(*parabola(0.5, 1.0, 0.7), 0.3));
}

TEST_F(PredictionGraphTest, BandsFollowTheWidth) {
  EXPECT_EQ(PredictionGraph::bandCount(100), 5);
  // 299 and 300 are the two sides of a step, so the limit itself already belongs to the larger
  // count.
  EXPECT_EQ(PredictionGraph::bandCount(299), 40);
  EXPECT_EQ(PredictionGraph::bandCount(300), 100);
}

TEST_F(PredictionGraphTest, ReadOutOnlyInsideThePlotAndTheDeltaERange) {
  const auto curve = parabola(0.5, 2.5, 1.5, 10);
  const Range range{1.0, 2.0};
  // The plot is inset by 100 on both sides and runs from x 100 to 624. Its left edge reads density
  // 1.0, where ΔE is 10 × 0.5² = 2.5.
  const double W = 724;
  const auto left = PredictionGraph::readingAt(100, W, range, *curve, nullptr);
  ASSERT_TRUE(left);
  EXPECT_DOUBLE_EQ(left->density, 1.0);
  EXPECT_NEAR(left->deltaE, 2.5, 1e-6);
  // Without a lightness curve the value falls below -255, the range for which readOutText leaves
  // wDL out.
  EXPECT_LT(left->wDL, -255);
  EXPECT_DOUBLE_EQ(PredictionGraph::readingAt(W - 100, W, range, *curve, nullptr)->density, 2.0);
  EXPECT_FALSE(PredictionGraph::readingAt(99, W, range, *curve, nullptr));
  EXPECT_FALSE(PredictionGraph::readingAt(-1, W, range, *curve, nullptr));
  EXPECT_FALSE(PredictionGraph::readingAt(W - 99, W, range, *curve, nullptr));
  // ΔE beyond 8 reads nothing.
  EXPECT_FALSE(PredictionGraph::readingAt(100, W, range, *parabola(0.5, 2.5, 1.5, 40), nullptr));
  // Steepness 1 gives 1 × 0.5² = 0.25 at the left edge, which cannot be confused with the 2.5 of
  // the ΔE curve.
  const auto lightness = parabola(0.5, 2.5, 1.5, 1);
  EXPECT_NEAR(PredictionGraph::readingAt(100, W, range, *curve, lightness.get())->wDL, 0.25, 1e-6);
}

TEST_F(PredictionGraphTest, ResultLinesInTheUsersLocale) {
  DensityDE prediction;
  prediction.Channel = "C";
  prediction.measuredDensity = 1.234;
  prediction.measuredDE = 2.345;
  prediction.MeasuredDEResult = Results::Caution;
  prediction.measuredwDL = 1.26;
  prediction.MeasuredwDLResult = Results::Fail;
  prediction.OptimalDensity = 1.456;  // rounded before it is shown, as the axis is centred on it
  prediction.OptimalDE = 0.54;
  prediction.optimalDEResult = Results::Pass;
  // No result is set for this value, which is why the German line ends in empty brackets.
  prediction.OptimalWDL = 0.34;
  const struct {
    bool withLightness;
    const char *locale, *measured, *optimal;
  } cases[] = {
      {false, "en_US", "Measured density:  1.23C = 2.3 (Caution)", "Optimal ∆E: 1.46C = CIE2000 0.5 (Pass)"},
      {true, "de_DE", "Measured density:  1,23C = 2,3 (Caution), Measured w∆L 1,3 = (Fail)",
       "Optimal ∆E: 1,46C = CIE2000 0,5 (Pass), Optimal w∆L: 0,3 = ()"},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    const PredictionGraph::ResultLines lines = PredictionGraph::resultLines(prediction, "CIE2000", c.withLightness);
    EXPECT_EQ(lines.measured, QString::fromUtf8(c.measured));
    EXPECT_EQ(lines.optimal, QString::fromUtf8(c.optimal));
  }
}

TEST_F(PredictionGraphTest, ReadOutTextAndItsPlaceInsideThePlot) {
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(PredictionGraph::readOutText({1.234, 2.346, -1000}), "Density: 1,23 ∆E: 2,35");
  // The limit itself still counts as no value.
  EXPECT_EQ(PredictionGraph::readOutText({1.234, 2.346, -255}), "Density: 1,23 ∆E: 2,35");
  EXPECT_EQ(PredictionGraph::readOutText({1.234, 2.346, 0.26}), "Density: 1,23 ∆E: 2,35, wDL: 0,3");

  // A canvas of 724 × 566 (plot from x 100 to 624) and a text 100 wide.
  const struct {
    // The text is centred on x and then held 2 pixels inside the plot: x 120 would start at 70 and
    // is moved to 102, x 600 would start at 550 and is moved to 624 - 100 - 2 = 522. The baseline
    // lies 20 below the curve in the upper half and 20 above it from the middle, 566 / 2 = 283,
    // downwards.
    double x, curveY, left, baseline;
  } cases[] = {
      {362, 200, 312, 220},  // centred on the pointer, below a curve in the upper half
      {362, 400, 312, 380},  // above one in the lower half
      {362, 283, 312, 263},  // the middle counts as the lower half
      {120, 200, 102, 220},  // kept inside the plot on the left
      {600, 200, 522, 220},  // and on the right
  };
  for (const auto& c : cases) {
    const PredictionGraph::ReadOutPlace place = PredictionGraph::readOutPlace(c.x, c.curveY, 100, 724, 566);
    EXPECT_DOUBLE_EQ(place.left, c.left) << c.x << "," << c.curveY;
    EXPECT_DOUBLE_EQ(place.baseline, c.baseline) << c.x << "," << c.curveY;
  }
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
  // This position lies inside the plot at a density of about 1.31, where ΔE is about 0.36, so a
  // read-out is possible in this picture.
  graph.lastX = 300;
  graph.lastY = 300;
  const QImage plotted = graph.grab().toImage();
  // The plot shows the simulated background, not the panel, away from every line.
  EXPECT_NE(plotted.pixelColor(130, 450), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}

}  // namespace
