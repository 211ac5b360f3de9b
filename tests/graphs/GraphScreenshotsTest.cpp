// Pictures of every colour graph in the light and the dark appearance, written as PNG files into
// the folder named by ORVEL_SCREENSHOTS for review when it is set; every text checked for contrast.
#include <QDir>

#include "graphs/CHGraphMulti.h"
#include "graphs/CHGraphRoutinesGraph.h"
#include "graphs/DensityDEHelp.h"
#include "graphs/densityDELegend.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "graphs/SpiderPlot.h"
#include "support/GraphsTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

// The test parameter selects the appearance, so each scene below is drawn once light and once
// dark.
class GraphScreenshotsTest : public ScreenshotsOf<GraphsTest> {
protected:
  // A measured bar: paper, cyan, magenta and yellow solids with tints, the three overprints and
  // a spot colour, the readings a little off their aims.
  std::shared_ptr<PatchSet> measuredBar() {
    auto set = std::make_shared<PatchSet>();
    auto substrate = substratePatch();
    substrate->setReferenceValue(paper());
    set->addPatch(substrate, false);
    set->setMeasurement(substrate, paper(-0.02));
    for (qint64 channel = 0; channel < 3; ++channel) {
      for (const double tint : {100.0, 75.0, 50.0, 25.0}) {
        auto patch = processPatch(channel, tint);
        set->addPatch(patch, false);
        // Readings are 8 % stronger than the tint: 75 is read at 0.81 and the solid at 1.08,
        // beyond full strength.
        set->setMeasurement(patch, ink(channel, tint / 100 * 1.08));
      }
    }
    for (qint64 kind = 0; kind < 3; ++kind) set->addPatch(overprintPatch(kind), false);
    auto spot = spotPatch(QStringLiteral("Orange"));
    set->addPatch(spot, false);
    set->setMeasurement(spot, orange(1.1));
    return set;
  }

};

TEST_P(GraphScreenshotsTest, PatchSetPlots) {
  const auto bar = measuredBar();
  auto window = host(470, 225);
  auto* plot = new SpiderPlot(window.get());
  plot->setGeometry(10, 10, 205, 205);
  plot->setPatchSet(bar);
  auto* wide = new SpiderPlot(window.get());
  // Wider than tall, unlike the first plot, so the centred alignment has spare width to act on.
  // With a null set it also shows the plot without data.
  wide->setGeometry(225, 10, 235, 205);
  wide->alignment = SpiderPlot::Centred;
  wide->setPatchSet(nullptr);
  save(*window, "spider-plot");

  QImage report(576, 576, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it must be filled before anything is painted on it.
  report.fill(Qt::white);
  QPainter painter(&report);
  painter.setRenderHint(QPainter::Antialiasing, true);
  CHGraphRoutines::Graph(bar).Paint(painter, 0, 0, 576, false);
  // The painter must let go of the image before it is saved.
  painter.end();
  savePicture(report, "ab-plot-report");
}

TEST_P(GraphScreenshotsTest, SpectralCurveDiagrams) {
  // An orange spot read against its reference spectrum, both named as an instrument names them.
  auto spot = gradedPatch(Types::Spot, Results::Caution);
  spot->fixed = true;
  auto reference = orange(1.0), reading = orange(1.15), brightened = paper(0.18);
  // The list copies shared pointers, not spectra, so the names reach the same objects that are
  // handed to the patches below.
  for (const auto& spectrum : {reference, reading, brightened}) {
    spectrum->DefaultIll = QStringLiteral("D50");
    spectrum->DefaultObs = QStringLiteral("2");
  }
  spot->setReferenceValue(reference);
  spot->setSampleValue(reading);
  auto paperAlone = gradedPatch(Types::Substrate, Results::None);
  paperAlone->setReferenceValue(brightened);  // above 1.0 in the red
  auto window = host(940, 520);
  auto* normal = new SpectralCurveDiagram(window.get());
  normal->setGeometry(10, 10, 600, 500);
  normal->setup(spot);
  auto* small = new SpectralCurveDiagram(window.get());
  small->setGeometry(620, 10, 310, 240);
  small->Small = [] { return true; };
  small->isReferenceOnly = true;
  small->setup(paperAlone);
  // Never given a patch, so it pictures the diagram's empty state.
  auto* empty = new SpectralCurveDiagram(window.get());
  empty->setGeometry(620, 270, 310, 240);
  empty->Small = [] { return true; };
  showAndWait(*window);
  // Enter and move events are sent by hand once the window is shown, so the picture includes the
  // diagram's response to a pointer at (300, 200), with no button pressed.
  QEnterEvent enter(QPointF(300, 200), QPointF(300, 200), QPointF(300, 200));
  QApplication::sendEvent(normal, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 200), QPointF(300, 200), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(normal, &move);
  save(*window, "spectral-curve-diagram");
}

TEST_P(GraphScreenshotsTest, LStarGraphs) {
  const auto bar = measuredBar();
  auto window = host(330, 216);
  auto* single = new LStarGraph(window.get());
  single->setGeometry(10, 10, 182, 196);
  single->Reference = bar->primaries[1]->ReferenceLab();
  single->Sample = bar->primaries[1]->getSampleLab();
  // Both values are assigned before ping(); the multi graph below takes its patches through
  // setup() instead.
  single->ping();
  auto* multi = new LStarGraphMulti(window.get());
  multi->setGeometry(200, 10, 121, 180);
  multi->setup({bar->primaries[0], bar->primaries[1], bar->primaries[2]});
  save(*window, "lstar-graphs");
}

TEST_P(GraphScreenshotsTest, MultiPatchAbGraphs) {
  auto aim = spotAt(60, 20, 30, 3);
  measure(aim, lab(60, 21, 31), Results::Pass);
  // The aim comes first in the list and carries a reading of its own; the loop appends the others.
  QList<Patch> readings{aim};
  const struct {
    double a, b;
    Results result;
  } offsets[] = {{-1.5, 1.0, Results::Pass}, {2.2, -1.6, Results::Caution}, {0.4, -2.9, Results::Fail},
                 {9, 4, Results::Fail},      {-6, -7, Results::Fail}};
  // Offsets are added to the aim's a and b at equal lightness: the first gives (60, 18.5, 31),
  // about 1.8 away. The results are assigned by hand and not computed from these distances, so
  // changing an offset does not change its grade.
  for (const auto& o : offsets) {
    auto reading = gradedPatch(Types::Spot, o.result);
    reading->fixed = true;
    reading->simpleSample = lab(60, 20 + o.a, 30 + o.b);
    readings << reading;
  }
  auto window = host(345, 200);
  auto* normal = new CHGraphMulti(window.get());
  normal->setGeometry(10, 10, 180, 180);
  normal->setPatch(readings);
  auto* small = new CHGraphMulti(window.get());
  small->SetIsSmall = [] { return true; };
  small->setGeometry(205, 35, 125, 125);
  small->setPatch(readings);
  save(*window, "multi-patch-ab-graph");
}

TEST_P(GraphScreenshotsTest, DensityHelp) {
  auto* help = new DensityDEHelp;
  // The unique_ptr below owns the window. If closing also deleted it, it would be destroyed twice.
  help->setAttribute(Qt::WA_DeleteOnClose, false);
  std::unique_ptr<DensityDEHelp> owned(help);
  save(*help, "density-help");
  densityDELegend legend;
  save(legend, "density-legend");
}

// The generator turns the flag into the test name's ending, as in PatchSetPlots/Dark.
INSTANTIATE_TEST_SUITE_P(Appearances, GraphScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
