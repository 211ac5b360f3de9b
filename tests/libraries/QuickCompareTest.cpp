/*
 * Feeds readings to a QuickCompareContainer one at a time and follows them through its patch,
 * instruction text, canvas and reported events. The first usable reading creates the patch and
 * becomes its reference, and later ones replace the sample. A null reading or the start over
 * button drops the patch, and the next reading is a reference again. Colours are checked on the
 * painted canvas, against the screen colour computed from the spectrum.
 */
#include <gtest/gtest.h>

#include "ToolsFixture.h"
#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "controls/Canvas.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "libraries/MeasurementCompare.h"
#include "libraries/QuickCompareContainer.h"
#include "model/ColorBarPatchDefinition.h"
#include "texts/Translations.h"

namespace {

class QuickCompareTest : public ToolsTest {
protected:
  void SetUp() override {
    ToolsTest::SetUp();
    startColourScience();
    tool.show();
  }

  QString instruction() const { return tool.Instructions()->text(); }
  bool startOverEnabled() const { return tool.startOverButton()->isEnabled(); }
  // The canvas's colour a little inside the middle of its left or right half.
  QColor swatch(bool right) const {
    const QImage picture = tool.Canvas1()->grab().toImage();
    // The point lies at a quarter or three quarters of the width, at half the height: in a picture
    // 400 wide, x is 100 or 300.
    return picture.pixelColor(picture.width() / 4 + (right ? picture.width() / 2 : 0), picture.height() / 2);
  }
  // Converts with the tolerance set's illuminant and observer as they are at the time of the call,
  // so the result can be compared with the canvas pixel for pixel.
  static QColor screen(const std::shared_ptr<cmSpectral>& spectrum) {
    return T7NCM::ScreenSimulation(spectrum->ToLab(T7NCM::defaultTolerance()->defaultIll,
                                                   T7NCM::defaultTolerance()->DefaultObs));
  }
  bool take(const std::shared_ptr<cmSpectral>& spectrum) {
    // The tool is given the set's address, so the set is a named local that lives until the call
    // has returned.
    const cmSpectralSet set = reading({spectrum});
    return tool.SetMeasurement(&set);
  }

  QuickCompareContainer tool;
};

TEST_F(QuickCompareTest, TheFirstReadingIsTheReferenceAndEveryLaterOneTheSample) {
  EXPECT_EQ(instruction(), Translations::kMeasureReference());
  EXPECT_FALSE(startOverEnabled());
  EXPECT_NE(swatch(false), screen(grey(0.3)));

  const auto reference = grey(0.3);
  EXPECT_TRUE(take(reference));
  EXPECT_EQ(instruction(), Translations::kMeasureSample());
  EXPECT_TRUE(startOverEnabled());
  EXPECT_EQ(tool.Patch->ReferenceValue(), reference);
  EXPECT_EQ(events, QStringList({"measurement"}));
  EXPECT_EQ(swatch(false), screen(reference));
  EXPECT_FALSE(tool.MeasurementCompare1()->ReferenceName.isEmpty());

  // Each later reading replaces the sample; the reference stays. Two events per sample.
  for (const auto& sample : {teal(), grey(0.6)}) {
    events.clear();
    EXPECT_TRUE(take(sample));
    EXPECT_EQ(tool.Patch->ReferenceValue(), reference);
    EXPECT_EQ(tool.Patch->SampleValue(), sample);
    EXPECT_EQ(events, QStringList({"measurement", "measurement"}));
    EXPECT_EQ(swatch(false), screen(reference));
    EXPECT_EQ(swatch(true), screen(sample));
  }
  // The reference alone is no measured patch: its event carries no pairs. Every later one does.
  ASSERT_EQ(eventParameters.size(), 5);
  EXPECT_TRUE(eventParameters.first().isEmpty());
  for (const GA4::Parameters& parameters : eventParameters.mid(1))
    EXPECT_TRUE(parameters.contains({QStringLiteral("measurement_workflow"), QStringLiteral("quick_compare")}));

  tool.startOverButton()->Press();
  EXPECT_FALSE(tool.Patch);
  EXPECT_EQ(instruction(), Translations::kMeasureReference());
  EXPECT_FALSE(startOverEnabled());
  EXPECT_TRUE(tool.MeasurementCompare1()->ReferenceName.isEmpty());
}

// Reference and sample are always alike: later readings are taken in the reference's condition,
// also after the settings named another, and one that lacks it changes nothing.
TEST_F(QuickCompareTest, ReadingsAreComparedInTheReferencesCondition) {
  ASSERT_TRUE(take(grey(0.3, "M0")));
  T7NCM::defaultTolerance()->defaultMCondition = T7NCM::MeasurementModes::M1;
  const auto m0 = teal("M0");
  // The set offers both conditions. The settings now name M1, so picking m0 proves that the
  // reference's condition decides.
  const cmSpectralSet both = reading({m0, grey(0.7, "M1")});
  EXPECT_TRUE(tool.SetMeasurement(&both));
  EXPECT_EQ(tool.Patch->SampleValue(), m0);

  events.clear();
  // SetMeasurement returns true even for a reading it cannot use, so the unchanged sample and the
  // missing event are what show that it was passed over.
  EXPECT_TRUE(take(grey(0.9, "M2")));
  EXPECT_EQ(tool.Patch->SampleValue(), m0);
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(QuickCompareTest, AFirstReadingWithoutTheTolerancesConditionIsIgnored) {
  T7NCM::defaultTolerance()->defaultMCondition = T7NCM::MeasurementModes::M1;
  // Here there is no reference yet, so the tolerance set's condition decides. The reading lacks
  // M1, and the tool goes on waiting for a reference.
  EXPECT_TRUE(take(grey(0.3, "M0")));
  EXPECT_FALSE(tool.Patch);
  EXPECT_EQ(instruction(), Translations::kMeasureReference());
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(QuickCompareTest, NoReadingStartsOver) {
  ASSERT_TRUE(take(grey(0.3)));
  ASSERT_TRUE(take(teal()));
  EXPECT_TRUE(tool.SetMeasurement(nullptr));
  EXPECT_FALSE(tool.Patch);
  EXPECT_EQ(instruction(), Translations::kMeasureReference());
  EXPECT_FALSE(startOverEnabled());
  EXPECT_EQ(swatch(false), swatch(true));  // no swatch on either half
}

}  // namespace
