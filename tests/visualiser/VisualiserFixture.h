#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include <lcms2.h>

#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "platform/Appearance.h"
#include "support/ColourManagementFixture.h"
#include "visualiser/Visualizer3D.h"

// Colour management started as the program starts it, the theme's colours loaded, the six axis
// pictures in the resources folder (the two guide planes each one flat colour, so that a probe can tell them apart)
// and no wait before the gamut solid is attached.
class VisualiserTest : public ColourManagementTest {
protected:
  void SetUp() override {
    ColourManagementTest::SetUp();
    writePictures();
    T7NCM::Initialize();
    T7NGUI::loadColors();
    Visualizer3D::setGamutWait(0);
  }
  void TearDown() override {
    Visualizer3D::setGamutWait(500);
    ColourManagementTest::TearDown();
  }

  static constexpr QRgb kTopPictureColour = 0xffff00ff;     // abAxisFromTop: magenta
  static constexpr QRgb kBottomPictureColour = 0xff00ffff;  // abAxisFromBottom: cyan

  // The axis labels are left transparent: the +b* label stands straight behind the origin.
  void writePictures() {
    const std::pair<const char*, QRgb> pictures[] = {
        {"abAxisFromTop.png", kTopPictureColour}, {"abAxisFromBottom.png", kBottomPictureColour},
        {"aStarImage.png", 0}, {"NegativeAStar.png", 0}, {"BStar.png", 0}, {"NegativeBStar.png", 0}};
    for (const auto& [name, colour] : pictures) {
      QImage picture(64, 64, QImage::Format_ARGB32);
      picture.fill(colour);
      ASSERT_TRUE(picture.save(QDir(resources()).filePath(QString::fromLatin1(name))));
    }
  }

  // The current tolerance set's profile: a CMYK test profile named `name`, or none.
  void useCmykProfile(const QString& name) {
    const QString file = QDir(store()).filePath(QStringLiteral("press.icc"));
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(file, name));
    T7NCM::defaultTolerance()->setDefaultProfile(T7NCM::ICCProfile::openFile(file));
  }
  static void useNoProfile() { T7NCM::defaultTolerance()->setDefaultProfile(nullptr); }

  static std::shared_ptr<CMLab> lab(double L, double a, double b) {
    return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
  }
};
