#include "support/GraphsTestSupport.h"
#include "colour/T7NCMGrading.h"
#include "graphs/CHGraph.h"
#include "graphs/CHGraphMulti.h"

namespace {

class ABPlaneTest : public GraphsTest {};

// Both graphs put the reference at the centre and the contour's larger extent at two thirds of
// the usable half of their span: the shorter side for one patch, the width for several readings.
// Both mark a sample beyond the extent on the circle of half the width inside the border.
TEST_F(ABPlaneTest, EachGraphScalesAcrossItsSpanAndMarksBeyondAtTheHalfWidth) {
  const auto reference = spotAt(60, 20, 30, 3);
  CHGraph single;
  single.setPatch(reference);
  CHGraphMulti readings;
  readings.setPatch({reference});
  struct Case {
    const char* what;
    ABPlane* graph;
    QSize size;
    double margin, span;
  };
  const Case cases[] = {
      {"one patch, wider than high", &single, {200, 160}, 66 * 200.0 / 576, 160},
      {"one patch, higher than wide", &single, {120, 240}, 66 * 240.0 / 576, 120},
      {"readings, square", &readings, {180, 180}, 66 * 180.0 / 576, 180},
      {"readings, wider than high", &readings, {200, 160}, 66 * 160.0 / 576, 200},
  };
  for (const Case& c : cases) {
    c.graph->resize(c.size);
    renderedOnWhite(*c.graph);
    const std::optional<ABPlane::Plot> plot = c.graph->plot();
    ASSERT_TRUE(plot) << c.what;
    EXPECT_NEAR(c.graph->margin, c.margin, 1e-9) << c.what;
    EXPECT_NEAR(plot->extent.x(), 3, 0.02) << c.what;
    EXPECT_NEAR(plot->extent.y(), 3, 0.02) << c.what;
    const double k = (c.span - 2 * c.margin) / (std::max(plot->extent.x(), plot->extent.y()) * 3);
    EXPECT_NEAR(plot->k, k, 1e-9) << c.what;
    EXPECT_NEAR(plot->rim, c.size.width() / 2.0 - c.margin, 1e-9) << c.what;
    const QPointF centre(c.size.width() / 2.0, c.size.height() / 2.0);
    EXPECT_EQ(plot->at({20, 30}), centre) << c.what;
    EXPECT_EQ(plot->at({22, 29}), centre + QPointF(2 * k, 1 * k)) << c.what << ": a* right, b* up";
  }
}

// On a graph wider than high the half width reaches past the shorter side's: the red line runs
// on to there.
TEST_F(ABPlaneTest, SampleBeyondIsMarkedAtTheHalfWidthOfAWideGraph) {
  const auto patch = spotAt(60, 20, 30, 3);
  measure(patch, lab(60, 20 - 4, 30), Results::Fail);
  CHGraph single;
  single.isSmall = true;
  single.resize(400, 300);
  single.setPatch(patch);
  const double margin = 66 * 400.0 / 576;
  const QImage image = renderedOnWhite(single);
  const QColor fail = T7NCM::DEResultToColor(Results::Fail, false);
  EXPECT_NEAR_RGB(pixelAt(image, int(200 - (150 - margin) - 15), 150), fail) << "past the shorter side's rim";
  EXPECT_NEAR_RGB(pixelAt(image, int(200 - (200 - margin) + 12), 150), fail) << "up to the half width's";
  EXPECT_FALSE(near(pixelAt(image, int(200 - (200 - margin) - 14), 150), fail, 30)) << "and no further";
}

// A graph that kept its contours' strokes and its frame through a run of changes draws what a
// new one does, placed in a window as in the comparison view.
TEST_F(ABPlaneTest, KeptContoursDrawAsAFreshGraphAfterEveryChange) {
  const auto near = spotAt(55, 30, -20, 3), nearAgain = spotAt(55, 30, -20, 3);
  // A circle always fills the plot alike; a CMC contour is an ellipse of its own.
  const auto far = spotAt(70, -10, 40, 1);
  current()->DeltaEType = T7NCM::DeltaETypes::CMC;
  far->setOval(nullptr);
  const struct {
    const char* change;
    Patch patch;
    QSize size;
    bool dark = false;
  } steps[] = {
      {"first contour", near, {250, 339}},
      {"another contour", far, {250, 339}},
      {"the contour before", near, {250, 339}},
      {"the same contour again", nearAgain, {250, 339}},
      {"resized", nearAgain, {401, 303}},
      {"dark appearance", far, {401, 303}, true},
      {"light again", far, {401, 303}},
      {"too small to keep its frame", far, {47, 120}},
      {"just large enough to keep it", near, {48, 48}},
  };
  const auto shown = [](QWidget& host, CHGraph& graph, const auto& step) {
    Appearance::setDarkModeOverride(step.dark);
    host.resize(step.size + QSize(30, 20));
    graph.setGeometry(QRect(QPoint(13, 7), step.size));
    graph.setPatch(step.patch);
    return host.grab().toImage();
  };
  QWidget keptHost;
  auto* kept = new CHGraph(&keptHost);
  for (const auto& step : steps) {
    QWidget freshHost;
    EXPECT_EQ(shown(keptHost, *kept, step), shown(freshHost, *new CHGraph(&freshHost), step)) << step.change;
  }
}

// The fail marker of a sample beyond the plot, laid from its picture when the graph paints again
// where it was, draws what a new graph draws, turned to every side and in both appearances, also
// when the graph moves between two samples and back, as search keystrokes do.
TEST_F(ABPlaneTest, AKeptFailMarkerDrawsAsAFreshOne) {
  const struct {
    const char* side;
    double da, db;
  } beyond[] = {{"right", 9, 0.5}, {"up and left", -6.3, 7.1}, {"down", 0.2, -8}, {"down and right", 5.5, -5.9},
                {"just off left", -9, -0.01}};
  const qsizetype sides = std::size(beyond);
  for (const bool dark : {false, true})
    for (const bool small : {true, false})
      for (qsizetype i = 0; i < sides; ++i) {
        Appearance::setDarkModeOverride(dark);
        const auto patchBeyond = [&](qsizetype side) {
          const auto patch = spotAt(60, 20, 30, 3);
          measure(patch, lab(60, 20 + beyond[side].da, 30 + beyond[side].db), Results::Fail);
          return patch;
        };
        const auto shown = [&](QWidget& host, CHGraph& graph, const Patch& patch) {
          graph.isSmall = small;
          host.resize(small ? QSize(281, 330) : QSize(427, 371));
          graph.setGeometry(QRect(QPoint(13, 7), host.size() - QSize(30, 20)));
          graph.setPatch(patch);
          return host.grab().toImage();
        };
        const Patch patch = patchBeyond(i), other = patchBeyond((i + 1) % sides);
        QWidget freshHost;
        const QImage fresh = shown(freshHost, *new CHGraph(&freshHost), patch);
        QWidget keptHost;
        auto* kept = new CHGraph(&keptHost);
        const std::string what = std::string(beyond[i].side) + (small ? ", small" : ", large") +
                                 (dark ? ", dark" : ", light");
        for (const Patch& step : {patch, patch, other, patch, other, patch}) {
          const QImage drawn = shown(keptHost, *kept, step);
          if (step == patch) EXPECT_EQ(drawn, fresh) << what;
        }
      }
  Appearance::setDarkModeOverride(false);
}

}  // namespace
