/*
 * Paints the graph of several readings onto white and checks it by single pixels. The first patch
 * given supplies the contour, which sets the scale, and each patch's sample is drawn as a disc or,
 * beyond the contour's extent, as a red line. The tests share one reference and one graph. They
 * compute pixel places from the graph's own scale, so a patch with a usable contour has to be set
 * first.
 */
#include "support/GraphsTestSupport.h"
#include "colour/T7NCMGrading.h"
#include "graphs/CHGraphMulti.h"

namespace {

// The averaging window's graph: 180 square, the gradient's border 66 / 576 of it.
class CHGraphMultiTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    reference = spotAt(60, 20, 30, 3);
    graph.resize(180, 180);
  }
  // Lightness is 60 as in the reference, so a reading differs from it in a* and b* alone.
  Patch readingAt(double a, double b, Results result) {
    auto patch = gradedPatch(Types::Spot, result);
    patch->fixed = true;
    patch->simpleSample = lab(60, a, b);
    return patch;
  }
  QImage painted() { return renderedOnWhite(graph); }
  // Where a colour is plotted: the reference at the centre, scaled by the contour's extent.
  QPointF plotted(double a, double b) {
    // scale() returns an optional, empty without a contour extent, so this may be called only
    // after such a patch was set. b* is subtracted because y grows downwards.
    const double k = *graph.scale(180);
    return {90 + (a - 20) * k, 90 - (b - 30) * k};
  }

  Patch reference;
  CHGraphMulti graph;
};

TEST_F(CHGraphMultiTest, PassingSampleIsAGreenDiscWithAWhiteRing) {
  measure(reference, lab(60, 21, 30), Results::Pass);
  graph.setPatch({reference});
  const QImage image = painted();
  EXPECT_NEAR(graph.margin, 66 * 180.0 / 576, 1e-9);
  // The contour's diameter of 6 times 1.5 spans the usable width: (180 - 41.25) / 9 gives about
  // 15.4 pixels per unit.
  EXPECT_NEAR(*graph.scale(180), (180 - 2 * graph.margin) / (3 * 2 * 1.5), 0.02);
  const QPointF dot = plotted(21, 30);
  EXPECT_RGB(pixelAt(image, int(dot.x()), int(dot.y())), T7NCM::DEResultToColor(Results::Pass, false));
  EXPECT_NEAR_RGB(pixelAt(image, int(dot.x()) + 11, int(dot.y())), T7NCM::DEResultToColor(Results::Pass, true));
  // The contour passes through the reference's a* + 3.
  const QPointF rim = plotted(23, 30);
  // Looks about 10 pixels above the rightmost point, where a circle of radius 46 has moved in by
  // just 1 pixel and still crosses the 5 x 5 square.
  EXPECT_TRUE(extentOfColour(image, QRect(int(rim.x()) - 2, int(rim.y()) - 12, 5, 5), rgb(20, 142, 2), 40).isValid());
  EXPECT_RGB(pixelAt(image, 90, 1), T7NGUI::themeColor(T7NGUI::SmartBlack())) << "the frame";
}

TEST_F(CHGraphMultiTest, SamplesBeyondTheExtentPointToTheRim) {
  graph.setPatch({reference});
  painted();
  const auto& points = reference->Oval()->Points;
  double Ea = 0;
  // The extent is read from the contour's points instead of assuming 3, so that one sample lies
  // exactly on the limit, which still counts as within, and the other 0.01 past it.
  for (const QPointF& p : points) Ea = std::max(Ea, std::abs(p.x() - 20));

  const auto onEdge = readingAt(20 + Ea, 30, Results::Caution);
  const auto beyond = readingAt(20 - Ea - 0.01, 30, Results::Pass);
  graph.setPatch({reference, onEdge, beyond});
  const QImage image = painted();
  const QPointF edge = plotted(20 + Ea, 30);
  EXPECT_RGB(pixelAt(image, int(edge.x()), int(edge.y())), T7NCM::DEResultToColor(Results::Caution, false));
  // Whatever its result, the sample beyond is a red line to the left and no disc.
  const QColor fail = T7NCM::DEResultToColor(Results::Fail, false);
  EXPECT_NEAR_RGB(pixelAt(image, 60, 90), fail);
  const QPointF far = plotted(20 - Ea - 0.01, 30);
  // Six pixels off in both directions, to miss the red line that runs through this place.
  EXPECT_FALSE(near(pixelAt(image, int(far.x()) - 6, int(far.y()) - 6), T7NCM::DEResultToColor(Results::Pass, false), 30));
}

TEST_F(CHGraphMultiTest, NoContourOrNoExtentShowsBackgroundAndFrameOnly) {
  graph.setPatch({});
  const QImage empty = painted();

  auto tint = spotAt(60, 20, 30, 3);
  tint->TintValue = 50;
  tint->setOval(nullptr);
  measure(tint, lab(60, 21, 30), Results::Pass);
  graph.setPatch({tint});
  EXPECT_EQ(painted(), empty) << "a tint's contour has no points";

  auto collapsed = spotAt(60, 20, 30, 3);
  // All points coincide, so the extent is 0 and there is nothing to divide by; scale() must come
  // back empty.
  collapsed->setOval(std::make_shared<CHGraphRoutines::PointSet>(QList<QPointF>(73, QPointF(20, 30)), collapsed.get()));
  measure(collapsed, lab(60, 21, 30), Results::Pass);
  graph.setPatch({collapsed});
  EXPECT_FALSE(graph.scale(180));
  EXPECT_EQ(painted(), empty) << "a contour without extent";
}

TEST_F(CHGraphMultiTest, BackgroundIsRebuiltOnResizeOnly) {
  graph.setPatch({reference});
  painted();
  const qint64 first = graph.cache.cacheKey();
  graph.setPatch({reference});
  painted();
  // An equal cache key means that the kept picture was neither replaced nor repainted.
  EXPECT_EQ(graph.cache.cacheKey(), first);
  graph.resize(125, 125);
  painted();
  EXPECT_NE(graph.cache.cacheKey(), first);
  EXPECT_EQ(graph.wid, 125);
}

TEST_F(CHGraphMultiTest, OwnerAnswersSmallMarkersWhenItOpens) {
  measure(reference, lab(60, 20, 30), Results::Pass);
  // Set before showing, since the question is asked when the graph opens. Left unset, as further
  // down, the markers stay large.
  graph.SetIsSmall = [] { return true; };
  showAndWait(graph);
  EXPECT_TRUE(graph.isSmall);
  graph.setPatch({reference});
  const QImage image = painted();
  const QColor pass = T7NCM::DEResultToColor(Results::Pass, false);
  EXPECT_RGB(pixelAt(image, 90, 91), pass);
  EXPECT_FALSE(near(pixelAt(image, 90, 97), pass, 30)) << "a disc 10 across";

  CHGraphMulti unanswered;
  showAndWait(unanswered);
  EXPECT_FALSE(unanswered.isSmall);
}

}  // namespace
