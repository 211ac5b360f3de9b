/*
 * Paints the graph of a single patch onto white and checks it by pixels and by comparing whole
 * pictures. The tests share one reference patch and one graph: showSample gives that patch a new
 * sample and result and sets it again, and painted() draws what follows. Expected places are
 * worked out here from the size of 200 x 160 and not asked from the graph, so they hold for that
 * size alone.
 */
#include "support/GraphsTestSupport.h"
#include "colour/T7NCMGrading.h"
#include "graphs/CHGraph.h"

namespace {

// A graph wider than high: the picture covers it by the width, the plot scales by the height.
class CHGraphTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    reference = spotAt(60, 20, 30, 3);
    graph.resize(200, 160);
  }
  QImage painted() { return renderedOnWhite(graph); }
  // The border goes by the longer side, here 200, which gives 22.9 pixels.
  double margin() const { return 66 * 200.0 / 576; }
  // Where a colour is plotted: the reference at the centre, a contour of extent 3 at two thirds
  // of the usable half of the shorter side.
  QPointF plotted(double a, double b) const {
    // The plot goes by the shorter side: (160 - 45.8) / 9 is about 12.7 pixels per unit, so a
    // contour of radius 3 reaches 38 pixels from the centre.
    const double k = (160 - 2 * margin()) / (3 * 2 * 1.5);
    return {100 + (a - 20) * k, 80 - (b - 30) * k};
  }
  // The one reference patch is changed in place, so a test that needs an earlier state has to
  // paint it before calling this again.
  void showSample(double a, double b, Results result) {
    measure(reference, lab(60, a, b), result);
    graph.setPatch(reference);
  }

  Patch reference;
  CHGraph graph;
};

TEST_F(CHGraphTest, SampleWithinTheExtentIsADiscOfItsResult) {
  struct Case {
    double a, b;
    Results result;
    const char* what;
  };
  // A disc is drawn as long as neither |∆a*| nor |∆b*| exceeds the contour's extent, the limit
  // included. The third case lies 3.54 from the reference, outside the circle of 3, but 2.5 on
  // each axis and so still within the box.
  const Case cases[] = {
      {21, 30, Results::Pass, "inside the contour"},
      {23, 30, Results::Caution, "|∆a*| equal to the contour's largest"},
      {22.5, 32.5, Results::Fail, "inside the box, outside the circle"},
      {20, 29, Results::None, "no result"},
  };
  for (const Case& c : cases) {
    showSample(c.a, c.b, c.result);
    const QImage image = painted();
    EXPECT_NEAR(graph.margin, margin(), 1e-9);
    const QPointF dot = plotted(c.a, c.b);
    EXPECT_RGB(pixelAt(image, int(dot.x()), int(dot.y())), T7NCM::DEResultToColor(c.result, false)) << c.what;
    EXPECT_TRUE(near(pixelAt(image, int(dot.x()) + 11, int(dot.y())), T7NCM::DEResultToColor(c.result, true), 10))
        << c.what << ": the ring";
  }
}

TEST_F(CHGraphTest, ContourInThePassColourWhateverTheResult) {
  showSample(20, 30, Results::Fail);
  const QImage image = painted();
  const QPointF right = plotted(23, 30);
  // The square sits about 10 pixels above the rightmost point, where the circle has moved in by
  // little more than 1 pixel.
  EXPECT_TRUE(extentOfColour(image, QRect(int(right.x()) - 2, int(right.y()) - 12, 5, 5), rgb(20, 142, 2), 40).isValid());
}

TEST_F(CHGraphTest, SampleBeyondTheExtentPointsToTheRim) {
  const QColor fail = T7NCM::DEResultToColor(Results::Fail, false);
  const double rim = 80 - margin();
  // The view reaches 4.5 units to each side, so a disc at 3.01 would fit. The line must appear
  // because the box is left, not because the space runs out.
  showSample(20 - 3.01, 30, Results::Pass);  // inside the ±1.5 × extent view, but beyond the box
  QImage image = painted();
  EXPECT_NEAR_RGB(pixelAt(image, int(100 - rim / 2), 80), fail) << "a red line to the left";
  const QPointF within = plotted(20 - 3.01, 30);
  // Eight pixels above the sample's place, clear of the red line that passes through it.
  EXPECT_FALSE(near(pixelAt(image, int(within.x()), int(within.y()) - 8), T7NCM::DEResultToColor(Results::Pass, false), 30))
      << "and no disc";

  showSample(20, 30 + 40, Results::Caution);
  image = painted();
  EXPECT_NEAR_RGB(pixelAt(image, 100, int(80 - rim / 2)), fail) << "straight up along +b*";
  EXPECT_FALSE(near(pixelAt(image, int(100 + rim / 2), 80), fail, 30));
}

// The labels' colours are kept with the background they were read from: after every change of
// size the graph draws what a graph made at that size draws (at 600 x 600 "-b" stands on a dark
// rim and turns white, at 1000 x 50 "-a" and "+a" do).
TEST_F(CHGraphTest, ResizedGraphDrawsAsOneMadeAtItsSize) {
  showSample(21, 30, Results::Pass);
  // The first size comes again at the end, so label colours or a background left over from the
  // sizes between would show.
  for (const QSize size : {QSize(200, 160), QSize(600, 600), QSize(1000, 50), QSize(50, 1000), QSize(200, 160)}) {
    graph.resize(size);
    CHGraph fresh;
    fresh.resize(size);
    fresh.setPatch(reference);
    EXPECT_EQ(painted(), renderedOnWhite(fresh)) << size.width() << " x " << size.height();
  }
}

TEST_F(CHGraphTest, NoPatchNoContourOrNoExtentShowBackgroundLabelsAndFrameOnly) {
  graph.setPatch(nullptr);
  // Serves as the yardstick for the cases below. Their samples are graded as passing, so a disc or
  // line drawn by mistake would make the pictures differ.
  const QImage empty = painted();
  EXPECT_TRUE(extentOfColour(empty, QRect(100, 5, 40, 25), rgb(0, 0, 0), 30).isValid()) << "+b";
  EXPECT_TRUE(extentOfColour(empty, QRect(160, 80, 35, 20), rgb(0, 0, 0), 30).isValid()) << "+a";
  EXPECT_RGB(pixelAt(empty, 100, 1), T7NGUI::themeColor(T7NGUI::SmartBlack())) << "the frame";
  EXPECT_RGB(pixelAt(empty, 0, 0), rgb(255, 255, 255)) << "rounded corners let the parent show";

  auto tint = spotAt(60, 20, 30, 3);
  tint->TintValue = 50;
  tint->setOval(nullptr);
  measure(tint, lab(60, 21, 30), Results::Pass);
  graph.setPatch(tint);
  EXPECT_EQ(painted(), empty) << "a tint's contour has no points";

  auto collapsed = spotAt(60, 20, 30, 3);
  // 73 equal points have an extent of 0, which gives no scale to plot by.
  collapsed->setOval(std::make_shared<CHGraphRoutines::PointSet>(QList<QPointF>(73, QPointF(20, 30)), collapsed.get()));
  measure(collapsed, lab(60, 21, 30), Results::Pass);
  graph.setPatch(collapsed);
  EXPECT_EQ(painted(), empty) << "a contour without extent";

  graph.setPatch(std::make_shared<ColorBarPatchDefinition>());
  EXPECT_EQ(painted(), empty) << "a patch without reference";

  showSample(20, 30, Results::Pass);
  // Taken with the sample removed from the contour, to have the picture of a contour alone. The
  // comparison matters because every ordered comparison with NaN is false, so a check for beyond
  // the extent would not by itself keep such a sample out.
  const QImage contourOnly = [&] {
    reference->Oval()->Sample = nullptr;
    graph.setPatch(reference);
    return painted();
  }();
  showSample(std::nan(""), 30, Results::Pass);
  EXPECT_EQ(painted(), contourOnly) << "a sample that is not a number is left out";
}

TEST_F(CHGraphTest, ResizingRebuildsTheBackgroundButNotTheSharedPicture) {
  showSample(21, 30, Results::Pass);
  painted();
  // LCHImage belongs to the class and serves every graph, so its key has to stay the same while
  // the graph's own background gets a new one.
  const qint64 first = graph.cache.cacheKey(), shared = CHGraph::LCHImage.cacheKey();
  painted();
  EXPECT_EQ(graph.cache.cacheKey(), first);
  graph.resize(120, 240);
  painted();
  EXPECT_NE(graph.cache.cacheKey(), first);
  // Now the height is the longer side, so the border follows it: 27.5 pixels.
  EXPECT_NEAR(graph.margin, 66 * 240.0 / 576, 1e-9);
  EXPECT_EQ(CHGraph::LCHImage.cacheKey(), shared);
}

TEST_F(CHGraphTest, SmallMarkersWhenTheOwnerAsks) {
  // The owner is asked when the graph is shown, so the answer has to be in place before that.
  graph.SetIsSmall = [] { return true; };
  showAndWait(graph);
  EXPECT_TRUE(graph.isSmall);
  showSample(20, 30, Results::Pass);
  const QImage image = painted();
  const QColor pass = T7NCM::DEResultToColor(Results::Pass, false);
  EXPECT_RGB(pixelAt(image, 100, 81), pass);
  // Seven pixels below the centre lies outside a disc of radius 5.
  EXPECT_FALSE(near(pixelAt(image, 100, 87), pass, 30)) << "a disc 10 across";

  CHGraph unanswered;
  showAndWait(unanswered);
  EXPECT_FALSE(unanswered.isSmall);
}

TEST_F(CHGraphTest, DarkAppearanceTakesTheFramesDarkValueAndKeepsTheLabelsBlack) {
  Appearance::setDarkModeOverride(true);
  graph.setPatch(nullptr);
  const QImage image = painted();
  EXPECT_RGB(pixelAt(image, 100, 1), rgb(255, 255, 255));
  // The labels stand on the coloured picture, which is there in both appearances, so black is
  // expected here as well.
  EXPECT_TRUE(extentOfColour(image, QRect(100, 5, 40, 25), rgb(0, 0, 0), 30).isValid());
}

}  // namespace
