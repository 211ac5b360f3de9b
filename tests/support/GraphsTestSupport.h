#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "model/CHGraphRoutines.h"
#include "support/ControlsTestSupport.h"
#include "support/PatchSetFixture.h"

// Whether two colours agree within `tolerance` in every channel (anti-aliased edges, blends).
inline bool near(const QColor& actual, const QColor& expected, int tolerance = 3) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}
#define EXPECT_NEAR_RGB(actual, expected)                                                     \
  EXPECT_TRUE(near(actual, expected)) << QColor(actual).name().toStdString() << " is not near " \
                                      << QColor(expected).name().toStdString()

// Colour science running, the theme loaded and the light appearance in force, with patches and
// patch sets made by the model's own factories.
class GraphsTest : public PatchSetTest {
protected:
  void SetUp() override {
    PatchSetTest::SetUp();
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
  }

  static std::shared_ptr<CMLab> lab(double L, double a, double b) {
    return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
  }
  // A spot colour aiming at the Lab value, judged with CIE76 so that its contour is a circle.
  static Patch spotAt(double L, double a, double b, double tolerance = 3) {
    current()->DeltaEType = T7NCM::DeltaETypes::CIE76;
    current()->ToleranceSpot = tolerance;
    auto patch = spotPatch(QStringLiteral("Spot"));
    patch->ProcessLab = lab(L, a, b);
    patch->setOval(nullptr);
    return patch;
  }
  // The patch's sample set to a Lab value directly, and its result.
  static void measure(const Patch& patch, const std::shared_ptr<CMLab>& sample, Results result) {
    patch->simpleSample = sample;
    patch->ping();
    patch->Result = result;
    if (const auto contour = patch->Oval()) contour->Results = result;
  }

  static void showAndWait(QWidget& widget) {
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  }

  // The widget as painted over a white parent.
  static QImage renderedOnWhite(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
  }

  static QImage transparentImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }
};
