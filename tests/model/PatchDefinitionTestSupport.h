#pragma once

#include <QList>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/ColourValueSamples.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "support/ColourManagementFixture.h"

// Colour management started on a test profile ("Generic CMYK Profile", the first shipped one),
// so that the current tolerance set exists with its CMYK transforms and Lab can be shown.
class PatchDefinitionTest : public ColourManagementTest {
protected:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;
  using Types = ColorBarPatchDefinition::PatchTypes;

  void SetUp() override {
    ColourManagementTest::SetUp();
    ship("Generic CMYK Profile.icc", "Generic CMYK Profile", {94, 1, -3});
    T7NCM::Initialize();
    ASSERT_TRUE(T7NCM::defaultTolerance());
    ASSERT_TRUE(tolerances().CMYK2LabTransformApp);
  }

  static T7NCM::ToleranceSet& tolerances() { return *T7NCM::defaultTolerance(); }

  static std::shared_ptr<cmSpectral> spectrum(const QList<double>& values) {
    return std::make_shared<cmSpectral>(values, QStringLiteral("M0"));
  }
  static std::shared_ptr<cmSpectral> paper() { return spectrum(ColourValueSamples::paper()); }
  static std::shared_ptr<cmSpectral> cyan(double strength) { return spectrum(ColourValueSamples::cyanFilm(strength)); }

  static std::shared_ptr<CMLab> lab(double L, double a, double b) {
    return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
  }
  // The Lab of the value moved by the given amounts (a new object).
  static std::shared_ptr<CMLab> shifted(const std::shared_ptr<CMLab>& from, double dL, double da, double db) {
    return lab(from->L() + dL, from->a() + da, from->b() + db);
  }

  static Patch patchOf(Types type, double tint = 100) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = type;
    patch->TintValue = tint;
    return patch;
  }
};
