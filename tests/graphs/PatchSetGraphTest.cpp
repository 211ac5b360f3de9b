/*
 * Checks the a*b* graph of a patch set by painting it into transparent images and reading single
 * pixels, and then the SpiderPlot widget that holds such a graph. The expected pixel positions are
 * worked out from Lab values with the report picture's geometry, so those tests paint at size 576,
 * on screen or for the report. The widget tests look at when the graph is rebuilt, how many
 * repaints follow and where the square is placed.
 */
#include <QJsonObject>

#include "colour/T7NCMScreen.h"
#include "graphs/CHGraphRoutinesGraph.h"
#include "graphs/GraphPictures.h"
#include "graphs/SpiderPlot.h"
#include "support/GraphsTestSupport.h"

using CHGraphRoutines::Graph;

namespace {

// onReport holds for size 576 alone. The 496 pixel plot spans 256 units, which is 1.9375 pixels a
// unit, and its neutral point lies at 40 + 248 = 288. b is subtracted because image rows count
// downwards: (64, -32) lands on (288 + 124, 288 + 62) = (412, 350).
class PatchSetGraphTest : public GraphsTest {
protected:
  // The report picture: 576 square, plot 496 square inset by 40.
  static QPointF onReport(double a, double b) { return {40 + 248 + a * 496 / 256, 40 + 248 - b * 496 / 256}; }

  // The image starts out transparent, so a pixel the graph leaves alone keeps alpha 0; the corner
  // check relies on this.
  static QImage paint(Graph& graph, int size, bool onScreen) {
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    graph.Paint(painter, 0, 0, size, onScreen);
    return image;
  }
  // Rounding down picks the pixel that contains the point: (406.19, 346.13) reads pixel (406,
  // 346).
  static QColor at(const QImage& image, const QPointF& point) { return pixelAt(image, qFloor(point.x()), qFloor(point.y())); }

  std::shared_ptr<PatchSet> setOf(std::initializer_list<Patch> list) {
    auto set = std::make_shared<PatchSet>();
    for (const Patch& patch : list) set->addPatch(patch, false);
    return set;
  }
  // A cyan patch at a tint whose sample is its reference moved by (da, db).
  Patch cyanAt(double tint, double da = 0, double db = 0) {
    auto patch = processPatch(0, tint);
    // With da and db left at 0 the sample lies exactly on the reference.
    measure(patch, shifted(patch->ReferenceLab(), da, db), Results::Pass);
    return patch;
  }
  // L is passed on unchanged, so the sample moves in the a*b* plane and nowhere else.
  static std::shared_ptr<CMLab> shifted(const std::shared_ptr<CMLab>& from, double da, double db) {
    return lab(from->L(), from->a() + da, from->b() + db);
  }
};

TEST_F(PatchSetGraphTest, EmptyGraphDrawsBackgroundAndFrameOnly) {
  Graph graph;
  const QImage screen = paint(graph, 205, true);
  EXPECT_EQ(screen.pixelColor(1, 1).alpha(), 0) << "rounded corners are transparent on screen";
  EXPECT_RGB(pixelAt(screen, 102, 0), T7NGUI::themeColor(T7NGUI::SmartBlack()));
  const QImage plane = GraphPictures::fullSize(abgradientScreened());
  ASSERT_FALSE(plane.isNull());
  const QColor middle = pixelAt(plane, plane.width() / 2, plane.height() / 2);
  // The reference pixel comes from the plane's picture at its own size, not the graph's 205
  // pixels, hence a margin of 3 levels.
  EXPECT_LE(std::abs(pixelAt(screen, 102, 102).red() - middle.red()), 3);

  const QImage report = paint(graph, 576, false);
  EXPECT_RGB(pixelAt(report, 0, 0), rgb(0, 0, 0)) << "square black frame in the report";
  EXPECT_RGB(pixelAt(report, 288, 1), rgb(0, 0, 0));

  // A null set must give the same empty graph as no set at all.
  Graph fromNothing(nullptr);
  EXPECT_TRUE(fromNothing.Cyan.isEmpty());
  EXPECT_FALSE(fromNothing.Substrate);
}

TEST_F(PatchSetGraphTest, ContoursAreFilledWhereScalePointPutsTheirReference) {
  const auto spot = spotAt(60, 64, -32, 12);
  Graph graph(setOf({spot}));
  ASSERT_EQ(graph.Cyan.size(), 0);
  const QImage report = paint(graph, 576, false);
  const QPointF centre = onReport(64, -32);  // (412, 350)
  EXPECT_RGB(at(report, centre + QPointF(2, 2)), spot->Oval()->Color);
  EXPECT_RGB(at(report, centre + QPointF(-5, 3)), spot->Oval()->Color);
  // Outside the contour (radius 12 * 496 / 256 = 23.25) the plane shows.
  EXPECT_FALSE(near(at(report, centre + QPointF(40, 0)), spot->Oval()->Color));
}

TEST_F(PatchSetGraphTest, SpotDotsOnScreenOnlyTheirContoursInBoth) {
  const auto spot = spotAt(60, 64, -32, 12);
  measure(spot, lab(60, 61, -30), Results::Pass);
  Graph graph(setOf({spot}));
  // The dot lies 3 units left of and 2 above the contour's centre, about 7 pixels away and well
  // within the radius of 23.25. The same pixel therefore shows the dot on screen and the contour's
  // fill in the report.
  const QColor sample = T7NCM::ScreenSimulation(lab(60, 61, -30));
  const QImage screen = paint(graph, 576, true);  // the report's geometry, on screen
  const QImage report = paint(graph, 576, false);
  const QPointF dot = onReport(61, -30);
  EXPECT_RGB(at(screen, dot), sample);
  EXPECT_RGB(at(report, dot), spot->Oval()->Color);
}

TEST_F(PatchSetGraphTest, ChannelsRunFromTheLightestTintToTheSolidAlsoFromStoredContours) {
  const auto solid = cyanAt(100), half = cyanAt(50), quarter = cyanAt(25);
  // The patches go in from the solid down, so the expected order can come only from sorting.
  Graph graph(setOf({solid, half, quarter}));
  ASSERT_EQ(graph.Cyan.size(), 3);
  // Tints have no tolerance: their point sets carry colours without points.
  EXPECT_EQ(graph.Cyan[0], quarter->Oval());
  EXPECT_EQ(graph.Cyan[1], half->Oval());
  EXPECT_EQ(graph.Cyan[2], solid->Oval());

  // Contours read back from records carry no tint value; the patches' tint values order them.
  for (const Patch& patch : {solid, half, quarter}) {
    const QJsonObject record = patch->Oval()->toJSON();
    patch->setOval(std::make_shared<CHGraphRoutines::PointSet>(&record));
    ASSERT_EQ(patch->Oval()->TintValue, 0);
  }
  // With 0 in every stored contour, sorting by the contours' own tint values could not bring this
  // order about.
  Graph stored(setOf({solid, half, quarter}));
  ASSERT_EQ(stored.Cyan.size(), 3);
  EXPECT_EQ(stored.Cyan[0], quarter->Oval());
  EXPECT_EQ(stored.Cyan[2], solid->Oval());
}

TEST_F(PatchSetGraphTest, ReferenceLinesAndDotsOfTintsWithoutContours) {
  // Moving the samples by 6 units, 11.6 pixels in the report, keeps their dots apart from the
  // references that the line joins.
  const auto solid = cyanAt(100, 6, 0), half = cyanAt(50, 0, 6);
  Graph graph(setOf({solid, half}));
  const QImage report = paint(graph, 576, false);
  // The grey line joins the two references; its middle is grey.
  const auto a = solid->ReferenceLab(), b = half->ReferenceLab();
  const QPointF middle = (onReport(a->a(), a->b()) + onReport(b->a(), b->b())) / 2;
  // Compared with a margin, because the line's edge pixels may be blended with the plane.
  EXPECT_NEAR_RGB(at(report, middle), rgb(128, 128, 128));
  // The tint's sample dot is drawn in the sample's colour, over the line.
  const auto tintSample = half->getSampleLab();
  EXPECT_RGB(at(report, onReport(tintSample->a(), tintSample->b())), T7NCM::ScreenSimulation(tintSample));
  // A channel with one reference and no substrate draws no line.
  Graph single(setOf({cyanAt(100)}));
  const QImage lone = paint(single, 576, false);
  // Halfway from neutral to the reference is where a line would pass if it wrongly started at the
  // neutral point.
  const QPointF towardsNeutral = onReport(a->a() / 2, a->b() / 2);
  EXPECT_FALSE(near(at(lone, towardsNeutral), rgb(128, 128, 128), 10));
}

TEST_F(PatchSetGraphTest, MeasuredSubstrateStartsEveryChannelsLine) {
  auto substrate = substratePatch();
  substrate->setReferenceValue(paper());
  // The paper's sample differs from its reference, so the line's start shows which of the two is
  // used.
  substrate->setSampleValue(paper(-0.05));
  const auto solid = cyanAt(100);
  Graph graph(setOf({substrate, solid}));
  ASSERT_TRUE(graph.Substrate);
  EXPECT_NE(graph.Substrate, substrate->Oval()) << "the graph builds a contour of its own";
  const QImage report = paint(graph, 576, false);
  // The line is expected to start at the measured paper, not at its reference.
  const auto paperSample = graph.Substrate->Sample, cyan = solid->ReferenceLab();
  const QPointF middle = (onReport(paperSample->a(), paperSample->b()) + onReport(cyan->a(), cyan->b())) / 2;
  EXPECT_NEAR_RGB(at(report, middle), rgb(128, 128, 128));
}

TEST_F(PatchSetGraphTest, SmallOrBrokenSizesDrawNoPlot) {
  const auto spot = spotAt(60, 0, 0, 10);
  Graph graph(setOf({spot}));
  Graph empty;
  // The inset of 40 on both sides leaves 80 - 80 = 0 pixels for the plot, and -20 at size 60. The
  // spot sits at the neutral point, where a plot would show it, so equality with the empty graph
  // proves that none was drawn.
  for (const int size : {80, 60}) {
    EXPECT_EQ(paint(graph, size, false), paint(empty, size, false)) << size;
  }
  QImage image = transparentImage(10, 10);
  QPainter painter(&image);
  // NaN makes every ordered comparison false and infinity passes a test for a positive size, so
  // neither is caught by a plain check against zero.
  for (const double size : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    graph.Paint(painter, 0, 0, size, true);  // nothing, and no failure
}

TEST_F(PatchSetGraphTest, ScreenBackgroundIsKeptPerSize) {
  Graph graph;
  paint(graph, 205, true);
  // An unchanged cache key means the same image data, so a repaint that built an equal picture
  // anew would still be noticed.
  const qint64 kept = graph.Pic.cacheKey();
  paint(graph, 205, true);
  EXPECT_EQ(graph.Pic.cacheKey(), kept);
  paint(graph, 576, false);
  EXPECT_EQ(graph.Pic.cacheKey(), kept) << "the report picture is not kept, nor is the screen's dropped";
  paint(graph, 300, true);
  EXPECT_EQ(graph.Pic.width(), 300);
}

class SpiderPlotTest : public PatchSetGraphTest {};

TEST_F(SpiderPlotTest, RebuildsOnlyForAnotherOrChangedSet) {
  SpiderPlot plot;
  plot.resize(205, 205);
  showAndWait(plot);
  PaintCounter paints(&plot);
  // Paints caused by showing the widget are let through first, so that later counts belong to
  // setPatchSet.
  paints.settle();
  const auto set = setOf({cyanAt(100)});

  plot.setPatchSet(set);
  // The address serves for comparison only; nothing is read through it once the graph may have
  // been replaced.
  const Graph* built = plot.graph();
  EXPECT_EQ(paints.count(), 0) << "repaints are deferred";
  EXPECT_EQ(paints.settle(), 1);
  plot.setPatchSet(set);
  EXPECT_EQ(plot.graph(), built);
  EXPECT_EQ(paints.settle(), 0);

  const qint64 before = set->UpdateVersion;
  const auto tint = cyanAt(50);
  set->addPatch(tint, false);
  set->updatePatch(tint);
  // Without a changed version the rebuild expected below would have no cause, so the test stops
  // here.
  ASSERT_NE(set->UpdateVersion, before);
  plot.setPatchSet(set);
  EXPECT_NE(plot.graph(), built);
  EXPECT_EQ(plot.graph()->Cyan.size(), 2);
  EXPECT_EQ(paints.settle(), 1);

  plot.setPatchSet(nullptr);
  // Taking the set away leaves an empty graph, not a null one.
  EXPECT_TRUE(plot.graph()->Cyan.isEmpty());
  EXPECT_EQ(paints.settle(), 1);
}

TEST_F(SpiderPlotTest, SquareIsPlacedByAlignment) {
  for (const int alignment : {int(SpiderPlot::TopLeft), int(SpiderPlot::Centred)}) {
    SpiderPlot plot;
    plot.alignment = alignment;
    plot.resize(300, 200);
    const QImage image = plot.grab().toImage();
    // The square's side is the shorter edge, 200, so centring leaves (300 - 200) / 2 = 50 pixels
    // on the left. Its last column is then left + 199.
    const int left = alignment == SpiderPlot::TopLeft ? 0 : 50;
    EXPECT_RGB(pixelAt(image, left, 100), T7NGUI::themeColor(T7NGUI::SmartBlack())) << alignment;
    EXPECT_RGB(pixelAt(image, left + 199, 100), T7NGUI::themeColor(T7NGUI::SmartBlack())) << alignment;
    EXPECT_EQ(image.pixelColor(left + 100, 0).alpha(), 255) << alignment;
  }
}

}  // namespace
