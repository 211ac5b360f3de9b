#include "support/GraphsTestSupport.h"
#include "colour/T7NCMScreen.h"
#include "graphs/LStarGraph.h"

namespace {

class LStarGraphTest : public GraphsTest {
protected:
  // The dashboard's size: centre line 91, L* 100 at y 45 and L* 0 at y 151.
  // The graph drawn over white (it has no background of its own).
  static QImage grabbed(QWidget& graph) {
    graph.resize(182, 196);
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    graph.render(&image);
    return image;
  }
  static QColor ink() { return T7NGUI::themeColor(T7NGUI::SmartBlack()); }
};

TEST_F(LStarGraphTest, MarksSitOnTheUnclampedScale) {
  EXPECT_DOUBLE_EQ(LStarScale::yOf(100, 196), 45);
  EXPECT_DOUBLE_EQ(LStarScale::yOf(0, 196), 151);
  EXPECT_DOUBLE_EQ(LStarScale::yOf(50, 196), 98);
  EXPECT_NEAR(LStarScale::yOf(110, 196), 45 - 10.6, 1e-9);
  EXPECT_NEAR(LStarScale::yOf(-5, 196), 151 + 5.3, 1e-9);

  const auto light = lab(110, 0, 0), dark = lab(-5, 0, 0);
  LStarGraph graph;
  graph.Reference = light;
  graph.Sample = dark;
  const QImage image = grabbed(graph);
  // The reference's disc on the bar's left half, the sample's on its right half, each centred on
  // its y and each with a tick beside the bar.
  EXPECT_RGB(pixelAt(image, 84, 34), T7NCM::ScreenSimulation(light));
  EXPECT_RGB(pixelAt(image, 98, 156), T7NCM::ScreenSimulation(dark));
  EXPECT_NEAR_RGB(pixelAt(image, 66, 35), ink());  // a 2-pixel pen lies below its line
  EXPECT_NEAR_RGB(pixelAt(image, 116, 157), ink());
}

TEST_F(LStarGraphTest, LayersFromBarToOutline) {
  const auto middle = lab(50, 40, 20);
  LStarGraph graph;
  graph.Reference = middle;
  graph.Sample = middle;
  const QImage image = grabbed(graph);
  // The discs cover the middle line inside them; the bar's outline lies over their edges.
  EXPECT_RGB(pixelAt(image, 84, 98), T7NCM::ScreenSimulation(middle));
  EXPECT_RGB(pixelAt(image, 98, 98), T7NCM::ScreenSimulation(middle));
  EXPECT_RGB(pixelAt(image, 76, 98), ink());
  // Without values: shaded bar (white near its top, dark near its bottom) and the middle line.
  LStarGraph empty;
  const QImage bar = grabbed(empty);
  EXPECT_RGB(pixelAt(bar, 91, 98), ink());
  EXPECT_RGB(pixelAt(bar, 91, 36), rgb(255, 255, 255));
  EXPECT_LT(pixelAt(bar, 91, 160).red(), 60);
  EXPECT_TRUE(extentOfColour(bar, QRect(100, 60, 70, 80), rgb(0, 0, 0)).isValid()) << "the side label";
}

TEST_F(LStarGraphTest, DarkAppearanceTurnsTheInkWhiteButNotTheBar) {
  Appearance::setDarkModeOverride(true);
  LStarGraph graph;
  const QImage image = grabbed(graph);
  EXPECT_RGB(pixelAt(image, 91, 98), rgb(255, 255, 255)) << "middle line";
  EXPECT_RGB(pixelAt(image, 91, 36), rgb(255, 255, 255));
  EXPECT_LT(pixelAt(image, 91, 160).red(), 60);
}

TEST_F(LStarGraphTest, BrushIsSharedWithinAClassAndSetPerHeight) {
  LStarGraph tall, small;
  tall.resize(182, 492);
  small.resize(52, 356);
  tall.grab();
  const QLinearGradient* shared = &*LStarGraph::linBrush;
  small.grab();
  EXPECT_EQ(&*LStarGraph::linBrush, shared);
  EXPECT_DOUBLE_EQ(LStarGraph::linBrush->finalStop().y(), 30 + 356 - 60);
  LStarGraphMulti multi;
  multi.resize(104, 150);
  multi.grab();
  EXPECT_NE(&*LStarGraphMulti::linBrush, shared);
}

TEST_F(LStarGraphTest, MultiEndLabelsSitTwoPixelsFartherOut) {
  LStarGraph single;
  LStarGraphMulti multi;
  const QRect topBand(0, 0, 182, 30), bottomBand(0, 166, 182, 30);
  const QImage one = grabbed(single), many = grabbed(multi);
  const QColor black = ink();
  EXPECT_EQ(extentOfColour(many, topBand, black).top(), extentOfColour(one, topBand, black).top() - 2);
  EXPECT_EQ(extentOfColour(many, bottomBand, black).bottom(), extentOfColour(one, bottomBand, black).bottom() + 2);
}

class LStarGraphMultiTest : public LStarGraphTest {
protected:
  static Patch reading(const std::shared_ptr<CMLab>& reference, const std::shared_ptr<CMLab>& sample) {
    auto patch = gradedPatch(Types::Spot, Results::None);
    patch->ProcessLab = reference;
    patch->simpleSample = sample;
    return patch;
  }
};

TEST_F(LStarGraphMultiTest, SetupTakesTheFirstReferenceAndEverySample) {
  const auto reference = lab(60, 0, 0), first = lab(58, 0, 0), third = lab(63, 0, 0);
  LStarGraphMulti graph;
  graph.setup({reading(reference, first), reading(lab(10, 0, 0), nullptr), reading(lab(90, 0, 0), third)});
  EXPECT_EQ(graph.Reference, reference);
  EXPECT_EQ(graph.Sample, (QList<std::shared_ptr<CMLab>>{first, third}));

  // A first patch without reference leaves the scale empty; a second setup replaces the first.
  graph.setup({reading(nullptr, first), reading(reference, third)});
  EXPECT_FALSE(graph.Reference);
  EXPECT_TRUE(graph.Sample.isEmpty());
  graph.setup({reading(reference, third)});
  graph.setup({});
  EXPECT_FALSE(graph.Reference);
  EXPECT_TRUE(graph.Sample.isEmpty());
}

TEST_F(LStarGraphMultiTest, LaterReadingsAreDrawnOverEarlierOnes) {
  const auto red = lab(50, 60, 40), blue = lab(50, 10, -60);
  LStarGraphMulti graph;
  graph.setup({reading(lab(50, 0, 0), red), reading(lab(50, 0, 0), blue)});
  PaintCounter paints(&graph);
  graph.resize(182, 196);
  showAndWait(graph);
  paints.settle();
  graph.setup({reading(lab(50, 0, 0), red), reading(lab(50, 0, 0), blue)});
  EXPECT_EQ(paints.count(), 0) << "setup repaints later";
  EXPECT_GE(paints.settle(), 1);
  EXPECT_RGB(pixelAt(grabbed(graph), 98, 98), T7NCM::ScreenSimulation(blue));
}

}  // namespace
