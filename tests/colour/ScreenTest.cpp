#include <gtest/gtest.h>

#include "colour/CMCMYK.h"
#include "colour/cmDensity.h"
#include "colour/CMLab.h"
#include "colour/cmMulti.h"
#include "colour/CMRGB.h"
#include "colour/cmSpectral.h"
#include "colour/cmXYZ.h"
#include "colour/T7NCMScreen.h"
#include "platform/Errors.h"
#include "support/ColourManagementFixture.h"

using namespace T7NCM;

namespace {

void expectLab(const CMLab& lab, double L, double a, double b) {
  EXPECT_NEAR(lab.L(), L, 1e-9);
  EXPECT_NEAR(lab.a(), a, 1e-9);
  EXPECT_NEAR(lab.b(), b, 1e-9);
}

}  // namespace

TEST_F(ColourManagementTest, ScreenColoursOfEachKindOfValue) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile", {90, 0, 10});
  Initialize();

  const QColor white = ScreenSimulation(std::make_shared<CMLab>(100, 0, 0, "D50", "2"));
  EXPECT_EQ(white, QColor(255, 255, 255));
  const auto red = std::make_shared<CMLab>(50, 60, 40, "D50", "2");
  EXPECT_EQ(ScreenSimulation(red), Lab2sRGB(red)->ColorValue());

  EXPECT_EQ(ScreenSimulation(std::make_shared<CMRGB>(127.6, 0.4, 255, "sRGB")), QColor(128, 0, 255));

  // The paper of the default profile, absolute colorimetric: a yellowish grey, not white.
  const QColor paper = ScreenSimulation(std::make_shared<CMCMYK>(0, 0, 0, 0));
  EXPECT_EQ(paper, Lab2sRGB(CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0)))->ColorValue());
  EXPECT_GT(paper.red(), paper.blue());
  EXPECT_EQ(paper.alpha(), 255);

  auto named = std::make_shared<CMCMYK>(30, 60, 10, 5);
  named->iccProfileName = "Some Other Profile";
  EXPECT_EQ(ScreenSimulation(named), ScreenSimulation(std::make_shared<CMCMYK>(30, 60, 10, 5)));

  const std::shared_ptr<CMColor> unconverted[] = {
      std::make_shared<cmSpectral>(QList<double>(36, 0.8), "M0"),
      std::make_shared<cmDensity>(1.4, 0.1, 0.05, 0.4, "C"),
      std::make_shared<cmXYZ>(96.42, 100, 82.49),
      std::make_shared<cmMulti>(QList<double>{10, 20, 30, 40, 50, 60}),
  };
  for (const auto& colour : unconverted) EXPECT_EQ(ScreenSimulation(colour), QColor(0, 0, 0)) << colour->ColorSpace().toStdString();

  EXPECT_THROW(ScreenSimulation(nullptr), NilObjectException);
}

TEST_F(ColourManagementTest, CmykCannotBeShownWithoutTheDefaultProfile) {
  Initialize();
  EXPECT_THROW(ScreenSimulation(std::make_shared<CMCMYK>(0, 0, 0, 0)), NilObjectException);
  EXPECT_EQ(ScreenSimulation(std::make_shared<CMLab>(0, 0, 0, "D50", "2")), QColor(0, 0, 0));
}

TEST(SimulateTint, MovesOnAStraightLineFromPaperWhiteToTheSolid) {
  auto solid = std::make_shared<CMLab>(50, 60, -20, "D65", "10");
  solid->name = "Rhodamine";
  solid->Comment = "not copied";

  const auto half = simulateTint(solid, 50);
  expectLab(*half, 75, 30, -10);
  EXPECT_EQ(half->name, "Rhodamine");
  EXPECT_EQ(half->Illuminant(), "D65");
  EXPECT_EQ(half->Observer(), "10");
  EXPECT_TRUE(half->Comment.isEmpty());

  expectLab(*simulateTint(solid, 0), 100, 0, 0);
  expectLab(*simulateTint(solid, 100), 50, 60, -20);
  expectLab(*simulateTint(solid, 150), 25, 90, -30);
  expectLab(*simulateTint(solid, -50), 125, -30, 10);
  EXPECT_THROW(simulateTint(nullptr, 50), NilObjectException);
}
