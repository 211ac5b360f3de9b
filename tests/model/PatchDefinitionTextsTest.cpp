/*
 * Checks the words, density and tolerance texts, screen colours and matching keys that a patch
 * derives from its type, tint, aim and sample. Cases build bare patches with patchOf and set just
 * the fields they need, so an unexpected result points to few inputs. Settings are changed through
 * tolerances(), which hands out the one default set, so a change in mid-test applies to the
 * patches asked after it.
 */
#include <gtest/gtest.h>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMScreen.h"
#include "colour/cmDensity.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

using PD = ColorBarPatchDefinition;

TEST(PatchTypeWords, EveryTypeHasItsWordAndUnknownTypesAreUnspecified) {
  const struct {
    qint64 code;
    QString word;
  } cases[] = {
      {0, Translations::kSubstrate()}, {1, Translations::kSpot()},      {2, Translations::kPrimary()},
      {3, Translations::kBlack()},     {4, Translations::kOverprint()}, {5, Translations::kGray()},
      {6, Translations::kCMYK()},      {-1, Translations::kUnspecified()}, {9, Translations::kUnspecified()},
  };
  // The cast lets a raw code such as 9 through; it must end in the same word as -1, the code of
  // Unspecified.
  for (const auto& c : cases) EXPECT_EQ(PD::PatchTypeToString(PD::PatchTypes(c.code)), c.word) << c.code;
  // The table compares against Translations and would follow a change of wording; this literal
  // would not.
  EXPECT_EQ(PD::PatchTypeToString(PD::PatchTypes::Gray), "Gray");
}

TEST_F(PatchDefinitionTest, MeasuredDensityTextNamesTheChannel) {
  const auto sample = cyan(1);
  const auto t = sample->getDensity("T");
  const auto text = [](const QString& channel, double density) {
    return channel + " " + NumberFormat::format(T7NCM::roundTo(density, 100), "##0.00");
  };
  // The Lab aim is the same for every call, so differences in the named channel come from the CMYK
  // values alone.
  auto processSolid = [&](double c, double m, double y, double k) {
    auto patch = patchOf(Types::Primary);
    patch->ProcessValue = std::make_shared<CMCMYK>(c, m, y, k);
    patch->ProcessLab = lab(50, 0, 0);
    patch->setSampleValue(sample);
    return patch;
  };
  // The patch's own density status does not matter: the text is always Status T.
  tolerances().DefaultDensitystatus = "E";
  // One ink at 100 with the others at 0 names the channel: yellow gives Y, black gives V. Two inks
  // at 100 leave no single channel and so no text.
  EXPECT_EQ(processSolid(0, 0, 100, 0)->GetMeasuredDensityString(), text("Y", t->Y()));
  EXPECT_EQ(processSolid(0, 0, 0, 100)->GetMeasuredDensityString(), text("V", t->V()));
  EXPECT_EQ(processSolid(100, 100, 0, 0)->GetMeasuredDensityString(), "");
  EXPECT_EQ(processSolid(50, 0, 0, 0)->GetMeasuredDensityString(), "");  // a tint's 50 is no channel

  // A reference spectrum names the channel by its own density.
  auto spot = patchOf(Types::Spot);
  // The reference is stronger than the sample (1.2 against 1), so the expected text shows the
  // split: the channel name comes from the reference density, the number from the sample's Status
  // T density.
  spot->setReferenceValue(cyan(1.2));
  spot->setSampleValue(sample);
  EXPECT_EQ(spot->GetMeasuredDensityString(), text(spot->GetReferenceDensity()->Channel, t->Density(spot->GetReferenceDensity()->Channel)));

  // With the spectrum taken away and a plain Lab reading left, the patch still counts as measured,
  // but a density needs a spectrum, so the text is empty.
  auto labOnly = processSolid(100, 0, 0, 0);
  labOnly->setSampleValue(nullptr);
  labOnly->simpleSample = lab(55, -37, -50);
  EXPECT_TRUE(labOnly->measured());
  EXPECT_EQ(labOnly->GetMeasuredDensityString(), "");

  // The CMYK aim does name a channel here. A density of exactly 0 still gives an empty text, not a
  // channel followed by 0.00.
  auto white = processSolid(100, 0, 0, 0);
  white->setSampleValue(spectrum(QList<double>(36, 1.0)));  // density exactly 0
  EXPECT_EQ(white->GetMeasuredDensityString(), "");
  EXPECT_EQ(patchOf(Types::Primary)->GetMeasuredDensityString(), "");
}

TEST_F(PatchDefinitionTest, ToleranceTextsOfTheDefaultSet) {
  const struct {
    Types type;
    double tint;
    const char* text;
  } cases[] = {
      {Types::Primary, 100, "CIE2000 ≤3.5, D50/2, M0"},
      {Types::Gray, 100, "CIE2000 ≤3.0, w∆L/CH ≤ 3.0, D50/2, M0"},
      {Types::Black, 100, "CIE2000 ≤5.0, w∆L ≤ 3.0, D50/2, M0"},
      {Types::Black, 50, "w∆L ≤ 3.0, D50/2, M0"},
      {Types::Spot, 50, "D50/2, M0"},
  };
  // The colour difference part belongs to solids and gray: black at 50 drops it and keeps w∆L, and
  // a spot at 50 is left with the measuring condition alone.
  for (const auto& c : cases) EXPECT_EQ(patchOf(c.type, c.tint)->PrintToleranceString(), QString::fromUtf8(c.text));

  tolerances().DeltaEType = T7NCM::DeltaETypes::CIE76;
  tolerances().defaultMCondition = T7NCM::MeasurementModes::M2;
  tolerances().DefaultObs = "10";
  tolerances().ToleranceSpot = 2.25;
  // The limit is printed with one decimal and halves go up, so 2.25 reads 2.3. Method, observer
  // and M condition are taken from the set when the text is asked for.
  EXPECT_EQ(patchOf(Types::Spot)->PrintToleranceString(), QString::fromUtf8("CIE76 ≤2.3, D50/10, M2"));
}

TEST_F(PatchDefinitionTest, ScreenColoursOfReferenceAndSample) {
  const QColor white(255, 255, 255), black(0, 0, 0);
  auto patch = patchOf(Types::Spot);
  // A patch with neither aim nor sample shows as white with black as its contrast, so text drawn
  // on it stays readable.
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Sample, PD::RGBTypes::Display), white);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Sample, PD::RGBTypes::Contrast), black);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Reference, PD::RGBTypes::Display), white);

  // The contrast colour switches between L 70 and 71: at 71 the text is near black (10), at 70 it
  // is already near white (245).
  patch->ProcessLab = lab(71, 0, 0);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Reference, PD::RGBTypes::Contrast), QColor(10, 10, 10));
  patch->ProcessLab = lab(70, 0, 0);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Reference, PD::RGBTypes::Contrast), QColor(245, 245, 245));
  patch->ProcessLab = lab(50, 60, 40);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Reference, PD::RGBTypes::Display), T7NCM::ScreenSimulation(patch->ProcessLab));

  const auto sample = cyan(1);
  patch->setSampleValue(sample);
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Sample, PD::RGBTypes::Display), T7NCM::ScreenSimulation(sample->ToLab()));

  // Without colour management the colour cannot be shown: black, not an error.
  T7NCM::resetColourManagement();
  EXPECT_EQ(patch->toRGB(PD::PatchValueTypes::Reference, PD::RGBTypes::Display), black);
}

TEST_F(PatchDefinitionTest, MatchingKeysAreMadeOnceFromTheAim) {
  auto cyanSolid = patchOf(Types::Primary);
  cyanSolid->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  // The key starts with the type's code, 2 for Primary, followed by the kind of aim and its
  // values. It is kept after the first request, so the aim has to be complete before anyone asks
  // for it.
  EXPECT_EQ(cyanSolid->generalized(), "2 cmyk 100_0_0_0");
  cyanSolid->ProcessValue = std::make_shared<CMCMYK>(0, 100, 0, 0);
  EXPECT_EQ(cyanSolid->generalized(), "2 cmyk 100_0_0_0");  // settled by the first request

  auto grey = patchOf(Types::Gray);
  grey->ProcessValue = std::make_shared<CMCMYK>(37.5, 27.25, 27.25, 0);
  EXPECT_EQ(grey->generalized(), "5 cmyk 37.5_27.25_27.25_0");

  EXPECT_EQ(patchOf(Types::Substrate)->generalized(), "0 sub x x");
  auto definedPaper = patchOf(Types::Substrate);
  // When both aims are present, the CMYK value makes the key and the Lab is left out.
  definedPaper->ProcessValue = std::make_shared<CMCMYK>(0, 0, 0, 0);
  definedPaper->ProcessLab = lab(95, 0, -2);
  EXPECT_EQ(definedPaper->generalized(), "0 sub cmyk 0_0_0_0");

  auto spot = patchOf(Types::Spot);
  spot->ProcessLab = lab(56.2, -37.4, -49.6);
  // CMYK values keep their decimals in the key, but Lab values are rounded to whole numbers: 56.2,
  // -37.4 and -49.6 become 56, -37 and -50. Spots with nearly equal aims can therefore share a
  // key.
  EXPECT_EQ(spot->generalized(), "1 lab D50 2 M0 56_-37_-50");
  auto noCondition = patchOf(Types::Spot);
  noCondition->ProcessLab = lab(56.2, -37.4, -49.6);
  // An empty measuring condition keeps its place in the key, which is why two spaces stand before
  // the Lab values.
  noCondition->ProcessLab->MeasurementMode.clear();
  EXPECT_EQ(noCondition->generalized(), "1 lab D50 2  56_-37_-50");
  EXPECT_EQ(patchOf(Types::Unspecified)->generalized(), "-1 x");

  spot->setGeneralized("my key");
  EXPECT_EQ(spot->generalized(), "my key");
  // Setting an empty key drops the override, and the next request derives the key from the aim
  // again.
  spot->setGeneralized({});
  EXPECT_EQ(spot->generalized(), "1 lab D50 2 M0 56_-37_-50");
}
