/*
 * Draws the widgets that show a patch's figures, curves and density advice, and saves them as
 * pictures, once for each value of the Boolean appearance parameter. The patches are made by hand
 * from straight-line spectra and fixed numbers. Their results and predictions are filled in before
 * a widget receives them.
 */
#include "support/GraphsTestSupport.h"
#include "colour/DensityDE.h"
#include "colour_views/DensityPrediction.h"
#include "colour_views/NumericWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "graphs/TintContainer.h"
#include "support/ScreenshotsFixture.h"

namespace {

// Starts colour science the way the model's tests do.
struct ColourScience : PatchSetTest {
  using PatchSetTest::startColourScience;
  // Satisfies the test base class's pure virtual function; startColourScience itself is called
  // without an object.
  void TestBody() override {}
};

// Needs colour science for real patches, so it reuses the graphs' fixture for its patches.
class PatchNumbersScreenshots : public ScreenshotsFixture {
protected:
  void SetUp() override {
    // Colour science outlives a single test, so it is started only while no Lab to XYZ transform
    // exists.
    if (!T7NCM::Lab2XYZTransform()) ColourScience::startColourScience();
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    ScreenshotsFixture::SetUp();
  }
  static std::shared_ptr<cmSpectral> ramp(double low, double high) {
    QList<double> bands;
    // Dividing by 35 puts the last of the 36 bands exactly on high: ramp(0.1, 0.6) climbs by about
    // 0.0143 a band.
    for (int i = 0; i < 36; ++i) bands << low + (high - low) * i / 35.0;
    return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  }
  static std::shared_ptr<ColorBarPatchDefinition> patch(PatchTypes type, double tint) {
    auto p = std::make_shared<ColorBarPatchDefinition>();
    p->PatchType = type;
    p->TintValue = tint;
    p->setReferenceValue(ramp(0.1, 0.6));
    p->setSampleValue(ramp(0.12, 0.55));
    p->referenceSolidMeasurement = ramp(0.05, 0.5);
    // Fixed offsets give plausible figures without a calculation: a tint of 40 shows 51.6 here and
    // 48.4 for MD.
    p->SCTV = tint + 11.6;
    p->MD = tint + 8.4;
    p->ComputedWL = -1.26;
    return p;
  }
};


TEST_P(PatchNumbersScreenshots, SavesTablesPanelsAndCurves) {
  for (const auto& [name, type, tint] : {std::tuple{"numbers-overprint", PatchTypes::Overprint, 100.0},
                                         std::tuple{"numbers-gray-tint", PatchTypes::Gray, 100.0},
                                         std::tuple{"numbers-black-tint", PatchTypes::Black, 40.0}}) {
    auto window = host(1002, 422);
    auto* table = new NumericWidget(window.get());
    auto p = patch(type, tint);
    p->computedDE = 1.26;
    p->Result = T7NCM::DEResults::Pass;
    table->SetPatch(p);
    save(*window, name);
  }
  auto window = host(540, 285);
  auto* tintPanel = new TintContainer(window.get());
  tintPanel->move(10, 10);
  tintPanel->setPatch(patch(PatchTypes::Spot, 50), nullptr);
  auto* blackPanel = new TintContainerBlack(window.get());
  blackPanel->move(190, 10);
  blackPanel->setPatch(patch(PatchTypes::Black, 50), nullptr);
  auto* card = new DensityPrediction(window.get());
  card->move(370, 10);
  auto solid = patch(PatchTypes::Spot, 100);
  auto prediction = std::make_shared<DensityDE>();
  prediction->Channel = "M";
  prediction->OptimalDensity = 1.5;
  prediction->OptimalDE = 1.2;
  prediction->optimalResult = T7NCM::DEResults::Pass;
  // The patch fails while its optimum passes, so the card is given two different results.
  solid->optimal = prediction;
  solid->Result = T7NCM::DEResults::Fail;
  card->setPrediction(solid);
  save(*window, "tone-panels");
  // The tint panels keep their patches; just the card changes between the two pictures.
  card->setPrediction(nullptr);
  save(*window, "tone-panels-no-guidance");

  auto curves = host(722, 300);
  auto* widget = new SpectralCurveWidget(curves.get());
  widget->Setup(solid);
  save(*curves, "spectral-curve-widget");
}

INSTANTIATE_TEST_SUITE_P(Appearances, PatchNumbersScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
