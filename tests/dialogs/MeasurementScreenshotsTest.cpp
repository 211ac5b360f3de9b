// Pictures of the measure button, the measurement widgets and the averaging window in the light
// and the dark appearance, every text checked for contrast; written into the folder named by
// ORVEL_SCREENSHOTS for review when it is set.
#include <QDir>

#include "colour/cmSpectralSet.h"
#include "colour/DensityDE.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "dialogs/AveragingWindow.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "instruments/VEXODriver.h"
#include "model/PatchSet.h"
#include "platform/SplineMBS.h"
#include "support/GraphsTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

// The bool parameter from the instantiation at the end runs each test twice, once for the light
// and once for the dark appearance. Each test stages its widgets in a window and hands it to
// save() with a picture name.
class MeasurementScreenshotsTest : public ScreenshotsOf<GraphsTest> {
protected:
  // An orange solid with a sample and a prediction whose optimum lies at 1.5.
  static Patch predictedSolid() {
    auto solid = ColorBarPatchDefinition::CreateGenericReference(orange(), 100);
    solid->setSampleValue(orange(0.85));
    auto prediction = std::make_shared<DensityDE>();
    QList<double> x, y, w;
    // The bound lies slightly above 2.5 because adding 0.1 repeatedly drifts; with a plain 2.5 the
    // last point could be lost. The first curve is a parabola with its lowest value, 0.6, at
    // density 1.5; the second is a straight line that crosses zero there.
    for (double d = 0.5; d <= 2.5001; d += 0.1) {
      x << d;
      y << 6 * (d - 1.5) * (d - 1.5) + 0.6;
      w << 3 * (d - 1.5);
    }
    prediction->OptimalCurve = std::make_shared<SplineMBS>(x, y);
    prediction->OptimalBlackCurve = std::make_shared<SplineMBS>(x, w);
    prediction->OptimalDensity = 1.5;
    prediction->measuredDensity = 1.28;
    // The same parabola taken at the measured density: 1.28 lies 0.22 below the optimum, so 6 *
    // 0.0484 + 0.6 gives about 0.89 and the measured point falls on the drawn curve.
    prediction->measuredDE = 0.6 + 6 * 0.22 * 0.22;
    prediction->MeasuredDEResult = T7NCM::DEResults::Pass;
    prediction->OptimalDE = 0.6;
    prediction->optimalDEResult = T7NCM::DEResults::Pass;
    prediction->Channel = "C";
    solid->optimal = prediction;
    return solid;
  }

};

TEST_P(MeasurementScreenshotsTest, MeasureButtonStates) {
  auto window = host(500, 320);
  // The window is the parent and so deletes the buttons. The tops are 75 apart and a button is 60
  // high, which leaves a gap of 15 between the states.
  const auto button = [&](int top) {
    auto* control = new MeasurementButton(window.get());
    control->setGeometry(20, top, 460, 60);
    return control;
  };
  button(20);  // no instrument: connect
  MeasurementButton* calibrate = button(95);
  MeasurementButton* measuring = button(170);
  MeasurementButton* onDevice = button(245);
  // Each button lays its face on when it opens; the states are staged after that.
  showAndWait(*window);
  calibrate->PressButton->overrideColor = true;
  calibrate->PressButton->reversedColor = T7NGUI::ColorFail();
  calibrate->PressButton->overrideTextColor = Qt::white;
  calibrate->PressButton->setCaption("Click to calibrate");
  measuring->PressButton->setEnabled(false);
  measuring->PressButton->setCaption("Measurement in progress");
  measuring->Working->show();
  onDevice->PressButton->setEnabled(false);
  onDevice->PressButton->setCaption("Measure on device");
  save(*window, "measure-button");
}

TEST_P(MeasurementScreenshotsTest, DensityDeltaEWidgetPages) {
  auto window = host(764, 606);
  auto* widget = new DensityDeltaEWidget(window.get());
  widget->move(20, 20);
  widget->setPatch(predictedSolid(), nullptr);
  widget->trackPointer({300, 300});
  save(*window, "density-deltae-prediction");

  PatchSet bar;
  const Patch substrate = substratePatch();
  bar.addPatch(substrate, false);
  QList<Patch> tints;
  // The full tone is added first and the rest ascend, so tints[2] further down is the 50 percent
  // patch, not the 75 percent one.
  for (double tint : {100.0, 25.0, 50.0, 75.0}) {
    tints << processPatch(3, tint);
    bar.addPatch(tints.last(), false);
  }
  bar.setMeasurement(substrate, paper());
  // An exponent below one makes the middle tones print stronger than nominal: 50 percent gets a
  // strength of about 0.57, while 100 percent stays at 1. That difference is the gain the picture
  // shows.
  for (const Patch& tint : tints) bar.setMeasurement(tint, ink(3, std::pow(tint->TintValue / 100, 0.8)));
  widget->setPatch(tints[2], &bar);
  save(*window, "density-deltae-dotgain");
}

TEST_P(MeasurementScreenshotsTest, LCHGraphWidget) {
  auto window = host(728, 572);
  auto* widget = new LCHGraphWidget(window.get());
  widget->move(20, 20);
  widget->setPatch(predictedSolid());
  save(*window, "lch-graph-widget");
}

TEST_P(MeasurementScreenshotsTest, AveragingWindowWithThreeReadings) {
  AveragingWindow window(ColorBarPatchDefinition::CreateGenericReference(orange(), 100));
  // The readings are announced through the driver rather than handed to the window, so the window
  // has to exist before the loop starts.
  for (double strength : {0.82, 0.9, 1.05})
    VEXO::AnnounceMeasurementComplete(cmSpectralSet(std::make_shared<cmSpectral>(inkBands(480, strength), "M0")));
  window.data->selectRow(1);
  save(window, "averaging-window");
}

// The suffix comes from the parameter, so a failed run names its appearance instead of an index.
INSTANTIATE_TEST_SUITE_P(Appearances, MeasurementScreenshotsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
