#include <QImage>
#include <limits>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMProfiles.h"
#include "support/ColourManagementFixture.h"
#include "support/ControlsTestSupport.h"
#include "visualiser/Visualizer3D.h"

namespace {

// Colour management started, as the program starts it, and the theme's colours loaded.
class Visualizer3DTest : public ColourManagementTest {
protected:
  void SetUp() override {
    ColourManagementTest::SetUp();
    T7NCM::Initialize();
    T7NGUI::loadColors();
  }
  void TearDown() override {
    Appearance::clearDarkModeOverride();
    T7NGUI::resetColors();
    ColourManagementTest::TearDown();
  }
};

std::shared_ptr<CMColor> lab(double L, double a, double b) {
  return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
}

TEST_F(Visualizer3DTest, TakesTheTitleAndOnlyColoursWithFiniteLabValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QList<double> flat(36, 0.5);
  const QList<std::shared_ptr<CMColor>> colours = {
      lab(50, 60, 10), std::make_shared<CMCMYK>(0, 100, 0, 0), nullptr, lab(nan, 0, 0),
      std::make_shared<cmSpectral>(flat, QStringLiteral("M0"))};
  Visualizer3D window(colours, QStringLiteral("Remote Pantone"), true);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Remote Pantone"));
  ASSERT_EQ(window.points().size(), 2);
  EXPECT_DOUBLE_EQ(window.points()[0]->a(), 60);
  EXPECT_NEAR(window.points()[1]->a(), 0, 0.5);  // a grey spectrum
}

TEST_F(Visualizer3DTest, PaintsEachColourWhereItsLabValuesProjectInEitherAppearance) {
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    const auto red = lab(50, 70, 50);
    const auto blue = lab(30, 20, -70);
    Visualizer3D window({red, blue}, QStringLiteral("Two"));
    window.resize(400, 400);
    const QImage picture = window.grab().toImage();
    for (const auto& colour : {red, blue}) {
      const auto& value = static_cast<const CMLab&>(*colour);
      const QPoint where = window.project(value.L(), value.a(), value.b()).toPoint();
      EXPECT_EQ(picture.pixelColor(where), T7NCM::ScreenSimulation(colour)) << dark;
    }
    // Lighter colours stand higher, whatever the appearance.
    EXPECT_LT(window.project(90, 0, 0).y(), window.project(10, 0, 0).y());
  }
}

}  // namespace
