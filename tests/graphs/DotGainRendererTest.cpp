#include "support/GraphsTestSupport.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/DotGainRenderer.h"
#include "model/PatchSet.h"
#include "platform/SplineMBS.h"

namespace {

// A measured bar: paper, cyan and black with tints placed out of order, optionally an orange
// spot colour with tints; every tint with its tone value computed from its reading.
class DotGainRendererTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    bar.addPatch(substratePatch(), false);
    for (qint64 channel : {0, 3})
      for (double tint : {100.0, 75.0, 25.0, 50.0}) {
        const Patch patch = processPatch(channel, tint);
        bar.addPatch(patch, false);
        byTint[channel][int(tint)] = patch;
      }
  }
  void addSpot() {
    for (double tint : {100.0, 50.0})
      bar.addPatch(ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(480, 1), "Orange"), tint), false);
  }
  void measureAll() {
    for (const Patch& patch : bar.getAllPatches()) {
      const double strength = patch->TintValue / 100;
      const auto reading = patch->PatchType == Types::Substrate ? paper()
                           : patch->ProcessValue                ? ink(std::max<qint64>(0, patch->ProcessChannel()), strength)
                                                                : orange(strength);
      bar.setMeasurement(patch, reading);
    }
  }
  // The shown knots' inputs.
  static QList<double> inputs(const QList<DotGainRenderer::Pair>& knots) {
    QList<double> result;
    for (const auto& knot : knots) result << knot.x();
    return result;
  }

  PatchSet bar;
  QMap<qint64, QMap<int, Patch>> byTint;
};

TEST_F(DotGainRendererTest, KnotsOfTheShownTintsColour) {
  measureAll();
  DotGainRenderer renderer;
  const Patch fifty = byTint[0][50];
  for (bool murrayDavies : {false, true}) {
    fifty->getTolerances()->useMurrayDavies = murrayDavies;  // the patch's own set decides
    const auto knots = renderer.setPatch(fifty, &bar);
    ASSERT_EQ(inputs(knots), (QList<double>{0, 25, 50, 75, 100}));
    EXPECT_EQ(knots[2].y(), murrayDavies ? fifty->MD : fifty->SCTV);
    EXPECT_EQ(knots.last(), DotGainRenderer::Pair(100, 100));
    EXPECT_EQ(renderer.CurveCount(), 1);
    EXPECT_EQ(renderer.idx, 2);
    EXPECT_EQ(renderer.Colors.first(), QColor(0, 255, 255));
  }
  // A solid has no curve of its own in the single-patch view, and empties the chart.
  EXPECT_TRUE(renderer.setPatch(byTint[0][100], &bar).isEmpty());
  EXPECT_EQ(renderer.CurveCount(), 0);
}

TEST_F(DotGainRendererTest, TintsWithoutToneValueAreLeftOut) {
  DotGainRenderer renderer;
  EXPECT_TRUE(renderer.setPatch(byTint[0][50], &bar).isEmpty());  // nothing measured yet
  EXPECT_EQ(renderer.CurveCount(), 0);
  bar.setMeasurement(byTint[0][100], ink(0, 1));
  bar.setMeasurement(bar.getAllPatches().first(), paper());
  bar.setMeasurement(byTint[0][50], ink(0, 0.5));
  EXPECT_EQ(inputs(renderer.setPatch(byTint[0][50], &bar)), (QList<double>{0, 50, 100}));
  EXPECT_TRUE(renderer.setPatch(nullptr, &bar).isEmpty());
}

TEST_F(DotGainRendererTest, PatchSetViewAddsOneCurvePerColourBlackFirst) {
  addSpot();
  measureAll();
  DotGainRenderer renderer;
  renderer.isMulti = true;
  renderer.setPatchSet(&bar);
  ASSERT_EQ(renderer.CurveCount(), 3);
  EXPECT_EQ(renderer.Colors[0], T7NGUI::themeColor(T7NGUI::SmartBlack()));
  EXPECT_EQ(renderer.Colors[1], QColor(0, 255, 255));
  EXPECT_EQ(renderer.Colors[2], T7NCM::ScreenSimulation(orange()->ToLab({}, {})));
  EXPECT_EQ(renderer.idx, -1);  // solids are no knots
  renderer.setPatchSet(nullptr);
  EXPECT_EQ(renderer.CurveCount(), 3);

  // In print the ink is black whatever the appearance.
  Appearance::setDarkModeOverride(true);
  DotGainRenderer print;
  print.isMulti = print.isPDF = true;
  print.setPatchSet(&bar);
  EXPECT_EQ(print.Colors[0], QColor(0, 0, 0));
}

TEST_F(DotGainRendererTest, ChartFillsItsSquareAndMarksTheShownKnot) {
  measureAll();
  DotGainRenderer renderer;
  renderer.setPatch(byTint[0][50], &bar);
  const auto marker = [&](const QImage& image, QPointF origin, double side) {
    const auto& curve = renderer.curves.first();
    return image.pixelColor(QPoint(int(origin.x() + side * curve->X(2) / 100),
                                   int(origin.y() + side - side * curve->Y(2) / 100)));
  };
  // A square given by origin and side: nothing is drawn outside it but the background.
  QImage placed = transparentImage(1000, 1000);
  {
    QPainter painter(&placed);
    renderer.Paint(&painter, QPointF(250, 0), 500);
  }
  EXPECT_EQ(marker(placed, {250, 0}, 500), QColor(0, 255, 255));
  EXPECT_EQ(placed.pixelColor(900, 900), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  EXPECT_EQ(placed.pixelColor(800, 250), T7NGUI::themeColor(T7NGUI::SmartWhite()));

  // Without an origin, the top-left square; a wide canvas is filled with the background.
  DotGainCanvas canvas;
  canvas.resize(300, 200);
  canvas.setPatch(byTint[0][50], &bar);
  const QImage shown = canvas.grab().toImage();
  EXPECT_EQ(marker(shown, {0, 0}, 200), QColor(0, 255, 255));
  EXPECT_EQ(shown.pixelColor(280, 100), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  canvas.clearAll();
  EXPECT_EQ(canvas.CurveCount(), 0);

  // Print style leaves the background alone.
  renderer.isPDF = true;
  QImage print = transparentImage(300, 200);
  {
    QPainter painter(&print);
    renderer.Paint(&painter, std::nullopt, 0);
  }
  EXPECT_EQ(print.pixelColor(280, 100).alpha(), 0);
}

TEST_F(DotGainRendererTest, BigViewMarksEveryInnerKnotAndRingsTheShownOne) {
  measureAll();
  const auto paint = [&](bool big) {
    DotGainRenderer renderer;
    renderer.isBig = big;
    renderer.setPatch(byTint[0][50], &bar);
    QImage image = transparentImage(500, 500);
    QPainter painter(&image);
    renderer.Paint(&painter, std::nullopt, 0);
    const auto& curve = *renderer.curves.first();
    // Below each knot, off the curve's line: inside a big marker, outside a small one.
    QList<QColor> belowKnots;
    for (int knot : {1, 2, 3}) belowKnots << image.pixelColor(int(5 * curve.X(knot)), int(500 - 5 * curve.Y(knot)) + 4);
    const QColor ring = image.pixelColor(int(5 * curve.X(2)) - 10, int(500 - 5 * curve.Y(2)));
    return std::pair{belowKnots, ring};
  };
  const QColor cyan(0, 255, 255);
  const auto [bigMarks, bigRing] = paint(true);
  EXPECT_EQ(bigMarks, (QList<QColor>{cyan, cyan, cyan}));
  EXPECT_EQ(bigRing, cyan);
  const auto [marks, ring] = paint(false);
  EXPECT_NE(marks[0], cyan);
  EXPECT_NE(marks[2], cyan);
  EXPECT_NE(ring, cyan);
}

}  // namespace
