/*
 * Checks the factories that make colour bar patches from process inks, overprints, greys, CMYK
 * builds, the substrate and generic references, and the clone that turns a sample into a
 * reference. Most cases are tables giving the expected type, title, tint value and coordinates.
 * Profile and transforms come from the fixture's current tolerance set, which also supplies
 * defaults for illuminant and observer. The tests also fix which bad inputs answer null and which
 * throw.
 */
#include <gtest/gtest.h>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMScreen.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/Errors.h"

using PD = ColorBarPatchDefinition;

namespace {

class PatchFactoryTest : public PatchDefinitionTest {
protected:
  // The profile and both transforms are read from the set at each call, so a change to the set
  // shows in the next factory call.
  std::shared_ptr<T7NCM::ICCProfile> profile() const { return tolerances().selectedProfile; }
  std::shared_ptr<T7NCM::ColorTransform> toLab() const { return tolerances().CMYK2LabTransformApp; }
  std::shared_ptr<T7NCM::ColorTransform> toCmyk() const { return tolerances().Lab2CMYKTransformApp; }

  void expectCmyk(const CMCMYK& cmyk, double c, double m, double y, double k) {
    EXPECT_EQ(cmyk.GetCoordinates(), (QList<double>{c, m, y, k}));
  }
  // The process aim every transform-based factory gives: the profile's Lab of the CMYK value.
  void expectProcessAim(const PD& patch, const QString& illuminant, const QString& condition) {
    EXPECT_EQ(patch.ColorSpace, PD::PatchColorSpace::CMYK);
    // A failed ASSERT in a helper ends only the helper; the calling test goes on with its next
    // line.
    ASSERT_TRUE(patch.ProcessValue && patch.ProcessLab);
    EXPECT_EQ(patch.ProcessValue->iccProfileName, profile()->name());
    const auto expected = T7NCM::CMYK2Lab(patch.ProcessValue, toLab());
    // The expected value is computed without naming an illuminant or condition, and the numbers
    // still agree: the names given to a factory label the aim and do not convert it.
    EXPECT_EQ(patch.ProcessLab->GetCoordinates(), expected->GetCoordinates());
    EXPECT_EQ(patch.ProcessLab->Illuminant(), illuminant);
    EXPECT_EQ(patch.ProcessLab->MeasurementMode, condition);
  }
};

}  // namespace

TEST_F(PatchFactoryTest, ProcessInksAndTheirTints) {
  // Several factories answer null without these three, so a fixture that failed to load them is
  // reported here first.
  ASSERT_TRUE(profile() && toLab() && toCmyk());
  // Channels 0 to 3 are cyan, magenta, yellow and black, and the tint is a fraction. A tint of 1.2
  // stays 120 in the CMYK value and the title, but the tint value stops at 100. The title leaves
  // the percentage out for both a full and a zero tint.
  const struct {
    qint64 channel;
    double tint;
    Types type;
    const char* title;
    QList<double> cmyk;
    double tintValue;
  } cases[] = {
      {0, 0.5, Types::Primary, "Cyan 50%", {50, 0, 0, 0}, 50},
      {3, 1, Types::Black, "Black", {0, 0, 0, 100}, 100},
      {2, 0, Types::Primary, "Yellow", {0, 0, 0, 0}, 0},
      {0, 1.2, Types::Primary, "Cyan 120%", {120, 0, 0, 0}, 100},
      {0, 0.1, Types::Primary, "Cyan 10%", {100 * 0.1, 0, 0, 0}, 100 * 0.1},
      {1, 0.125, Types::Primary, "Magenta 12.5%", {0, 12.5, 0, 0}, 12.5},
      {3, 0.0625, Types::Black, "Black 6.25%", {0, 0, 0, 6.25}, 6.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto patch = PD::CreateCMYK(c.channel, profile(), toLab(), toCmyk(), c.tint, "D65", "10", "M1");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->PatchType, c.type);
    EXPECT_EQ(patch->Title, c.title);
    EXPECT_EQ(patch->ProcessValue->GetCoordinates(), c.cmyk);
    EXPECT_EQ(patch->TintValue, c.tintValue);
    expectProcessAim(*patch, "D65", "M1");
    EXPECT_EQ(patch->ProcessLab->Observer(), "10");
  }
  // Empty names take the current set's illuminant and observer.
  tolerances().defaultIll = "D55";
  const auto fallback = PD::CreateCMYK(1, profile(), toLab(), toCmyk(), 1, "", "", "M0");
  expectProcessAim(*fallback, "D55", "M0");
  EXPECT_EQ(fallback->ProcessLab->Observer(), "2");

  EXPECT_FALSE(PD::CreateCMYK(0, nullptr, toLab(), toCmyk(), 1, "D50", "2", "M0"));
  EXPECT_FALSE(PD::CreateCMYK(0, profile(), nullptr, toCmyk(), 1, "D50", "2", "M0"));
  EXPECT_FALSE(PD::CreateCMYK(0, profile(), toLab(), nullptr, 1, "D50", "2", "M0"));
  // A channel past black answers null like a missing input, whereas CreateOverprint throws for an
  // unknown kind.
  EXPECT_FALSE(PD::CreateCMYK(4, profile(), toLab(), toCmyk(), 1, "D50", "2", "M0"));
}

TEST_F(PatchFactoryTest, Overprints) {
  const struct {
    qint64 kind;
    const char* title;
    QList<double> cmyk;
  } cases[] = {{0, "Red", {0, 100, 100, 0}}, {1, "Green", {100, 0, 100, 0}}, {2, "Blue", {100, 100, 0, 0}}};
  for (const auto& c : cases) {
    const auto patch = PD::CreateOverprint(c.kind, profile(), toLab(), toCmyk(), "D50", "2", "M2");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->PatchType, Types::Overprint);
    EXPECT_EQ(patch->Title, c.title);
    EXPECT_EQ(patch->ProcessValue->GetCoordinates(), c.cmyk);
    EXPECT_EQ(patch->TintValue, 100);
    expectProcessAim(*patch, "D50", "M2");
  }
  // The inputs are checked before the kind: kind 3 throws when profile and transforms are present,
  // but with a transform missing the answer is null.
  EXPECT_THROW(PD::CreateOverprint(3, profile(), toLab(), toCmyk(), "D50", "2", "M0"), NilObjectException);
  EXPECT_FALSE(PD::CreateOverprint(3, profile(), nullptr, toCmyk(), "D50", "2", "M0"));
}

TEST_F(PatchFactoryTest, GreysAndTotalCoverageGreys) {
  // The title takes its percentage from cyan with one decimal, so 25.25 gives 25.3. Full cyan,
  // magenta and yellow with black at 0 or 100 is titled by total coverage and left out of testing;
  // black at 50 makes it an ordinary "Gray 100%".
  const struct {
    QList<double> cmyk;
    const char* title;
    bool ignored;
  } cases[] = {
      {{50, 40, 40, 0}, "Gray 50%", false},       {{25.25, 20, 20, 0}, "Gray 25.3%", false},
      {{100, 100, 100, 0}, "300% Gray", true},    {{100, 100, 100, 100}, "400% Gray", true},
      {{100, 100, 100, 50}, "Gray 100%", false},
  };
  for (const auto& c : cases) {
    auto cmyk = std::make_shared<CMCMYK>(c.cmyk[0], c.cmyk[1], c.cmyk[2], c.cmyk[3]);
    const auto patch = PD::CreateGray(cmyk, profile(), toLab(), toCmyk(), "D50", "2", "M0");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->PatchType, Types::Gray);
    EXPECT_EQ(patch->Title, c.title);
    EXPECT_EQ(patch->ignoreTest, c.ignored) << c.title;
    EXPECT_EQ(patch->ProcessValue, cmyk);  // the caller's value, labelled with the profile
    expectProcessAim(*patch, "D50", "M0");
  }
  // A missing CMYK value throws only once the profile and transforms are known to be there.
  // Without a profile the null answer comes first.
  EXPECT_THROW(PD::CreateGray(nullptr, profile(), toLab(), toCmyk(), "D50", "2", "M0"), NilObjectException);
  EXPECT_FALSE(PD::CreateGray(nullptr, nullptr, toLab(), toCmyk(), "D50", "2", "M0"));
}

TEST_F(PatchFactoryTest, BuildsAreClassifiedByTheirCmyk) {
  // Only full inks count as an overprint, so 60/60/0/0 stays a plain build. Of the single inks
  // only black carries its amount as tint value: black at 40 gives 40, magenta at 70 still gives
  // 100. A blank name is replaced by a generated title, while " Brand " is kept with its spaces.
  const struct {
    QList<double> cmyk;
    QString name;
    Types type;
    const char* title;
    double tintValue;
  } cases[] = {
      {{0, 0, 0, 0}, "Paper 1", Types::Substrate, "Paper 1", 100},
      {{0, 100, 100, 0}, "", Types::Overprint, "Red", 100},
      {{100, 0, 100, 0}, "", Types::Overprint, "Green", 100},
      {{100, 100, 0, 0}, "", Types::Overprint, "Blue", 100},
      {{60, 60, 0, 0}, "", Types::CMYK, "CMYK build", 100},
      {{0, 0, 0, 40}, "", Types::Black, "Black 40%", 40},
      {{0, 0, 0, 100}, "", Types::Black, "Black", 100},
      {{0, 70, 0, 0}, "", Types::Primary, "Magenta 70%", 100},
      {{100, 0, 0, 0}, "", Types::Primary, "Cyan", 100},
      {{50, 40, 40, 0}, "   ", Types::Gray, "Gray 050%", 100},
      {{100, 100, 100, 0}, "", Types::Gray, "Gray 300%", 100},
      {{20, 30, 40, 10}, " Brand ", Types::CMYK, " Brand ", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto cmyk = std::make_shared<CMCMYK>(c.cmyk[0], c.cmyk[1], c.cmyk[2], c.cmyk[3]);
    const auto aim = lab(50, 10, 10);
    const auto patch = PD::CreateBuild(cmyk, aim, c.name);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->PatchType, c.type);
    EXPECT_EQ(patch->Title, c.title);
    EXPECT_EQ(patch->TintValue, c.tintValue);
    // Value and aim are compared as pointers: the patch holds the caller's own objects, so a later
    // change to them shows in the patch.
    EXPECT_EQ(patch->ProcessValue, cmyk);
    EXPECT_EQ(patch->ProcessLab, aim);
    EXPECT_EQ(patch->ColorSpace, PD::PatchColorSpace::CMYK);
    // A build of 100/100/100/0 is tested like the others, unlike the same value made by
    // CreateGray, which is ignored.
    EXPECT_FALSE(patch->ignoreTest);
  }
  EXPECT_FALSE(PD::CreateBuild(nullptr, lab(50, 0, 0), "x"));
  EXPECT_FALSE(PD::CreateBuild(std::make_shared<CMCMYK>(0, 0, 0, 0), nullptr, "x"));
}

TEST_F(PatchFactoryTest, SubstrateDefinedOrUndefined) {
  // The defined substrate takes its profile name and its aim from the tolerance set, which is why
  // it throws without one. The undefined substrate reads nothing from the set and accepts null.
  const auto defined = PD::CreateSubstrate(true, T7NCM::defaultTolerance());
  EXPECT_EQ(defined->PatchType, Types::Substrate);
  EXPECT_EQ(defined->ColorSpace, PD::PatchColorSpace::Standard);
  EXPECT_EQ(defined->Title, "Substrate");
  ASSERT_TRUE(defined->ProcessValue && defined->ProcessLab);
  EXPECT_TRUE(defined->ProcessValue->isPaper());
  EXPECT_EQ(defined->ProcessValue->iccProfileName, tolerances().CMYKProfileName);
  EXPECT_EQ(defined->ProcessLab->GetCoordinates(), T7NCM::CMYK2Lab(defined->ProcessValue, toLab())->GetCoordinates());

  const auto undefined = PD::CreateSubstrate(false, nullptr);
  EXPECT_EQ(undefined->Title, "Substrate");
  EXPECT_FALSE(undefined->hasReference());
  EXPECT_FALSE(undefined->ProcessValue);
  EXPECT_THROW(PD::CreateSubstrate(true, nullptr), NilObjectException);
}

TEST_F(PatchFactoryTest, GenericReferencesAndSimulatedTints) {
  const auto none = PD::CreateGenericReference(nullptr, 100);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->PatchType, Types::Spot);
  EXPECT_EQ(none->Title, "Reference");
  EXPECT_FALSE(none->ReferenceLab());
  // Without a colour a full tint still gives an empty "Reference" patch, but there is nothing to
  // simulate a partial tint from, so the answer is null.
  EXPECT_FALSE(PD::CreateGenericReference(nullptr, 50));

  auto orange = lab(50, 60, 40);
  orange->name = "Orange";
  const auto solid = PD::CreateGenericReference(orange, 100);
  EXPECT_EQ(solid->Title, "Orange");
  EXPECT_EQ(solid->ProcessLab, orange);
  EXPECT_FALSE(solid->ignoreTest);

  // At 50 percent the tint lies halfway between the solid and L 100 with a and b at 0: L goes from
  // 50 to 75, a from 60 to 30 and b from 40 to 20. The simulated value keeps the solid's
  // illuminant.
  auto labD65 = std::make_shared<CMLab>(50, 60, 40, "D65", "10");
  labD65->name = "Orange";
  const auto half = PD::CreateGenericReference(labD65, 50);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->Title, "Orange 50%");
  ASSERT_TRUE(half->simulatedReference);
  EXPECT_EQ(half->simulatedReference->GetCoordinates(), (QList<double>{75, 30, 20}));
  EXPECT_EQ(half->simulatedReference->Illuminant(), "D65");
  EXPECT_EQ(half->simulatedReference->name, "Orange");
  EXPECT_EQ(half->TintValue, 50);
  EXPECT_TRUE(half->ignoreTest);
  EXPECT_FALSE(half->ProcessLab);
  // This title rounds to whole percents, so 37.5 becomes 38, whereas CreateCMYK writes 12.5% in
  // full.
  EXPECT_EQ(PD::CreateGenericReference(orange, 37.5)->Title, "Orange 38%");

  auto measured = cyan(1);
  measured->name = "Process Cyan";
  const auto spectral = PD::CreateGenericReference(measured, 100);
  EXPECT_EQ(spectral->ReferenceValue(), measured);
  ASSERT_TRUE(spectral->Oval());  // its results and contour were computed on the way
  // A spectral colour has no illuminant of its own, so its tint is simulated from the Lab under
  // the set's current one. Changing the default first shows that it is read at the time of the
  // call.
  tolerances().defaultIll = "D65";
  const auto spectralTint = PD::CreateGenericReference(measured, 25);
  EXPECT_EQ(spectralTint->simulatedReference->GetCoordinates(),
            T7NCM::simulateTint(measured->ToLab("D65", "2"), 25)->GetCoordinates());
  EXPECT_FALSE(spectralTint->ReferenceValue());

  // A CMYK value cannot serve as reference: at 100 percent the patch is made without one, and for
  // a partial tint there is no patch.
  const auto cmyk = std::make_shared<CMCMYK>(0, 50, 100, 0);
  EXPECT_FALSE(PD::CreateGenericReference(cmyk, 100)->hasReference());
  EXPECT_FALSE(PD::CreateGenericReference(cmyk, 50));
}

TEST_F(PatchFactoryTest, CloneMakesTheSampleTheNewReference) {
  // The source gets values that differ from a new patch's, so the checks below can tell a copied
  // field from one left at its default.
  auto source = PD::CreateBuild(std::make_shared<CMCMYK>(0, 0, 0, 40), lab(60, 0, 0), "");
  source->Comment = "not copied";
  source->isBuild = true;
  source->isAdapted = true;
  source->tintType = PD::TintTypes::Third;
  source->setSampleValue(cyan(0.2));
  source->fixed = true;
  const auto newSample = cyan(0.25);

  const auto copy = source->cloneToStandardWithSample(newSample);
  ASSERT_TRUE(copy);
  // The roles move up by one: the source's sample becomes the reference, and the value passed in
  // becomes the sample.
  EXPECT_EQ(copy->ReferenceValue(), source->SampleValue());
  EXPECT_EQ(copy->SampleValue(), newSample);
  EXPECT_EQ(copy->Title, "Black 40%");
  EXPECT_EQ(copy->PatchType, Types::Black);
  EXPECT_EQ(copy->TintValue, 40);
  EXPECT_EQ(copy->tintType, PD::TintTypes::Third);
  EXPECT_TRUE(copy->isBuild);
  EXPECT_TRUE(copy->isAdapted);
  EXPECT_FALSE(copy->fixed);
  EXPECT_EQ(copy->Comment, "");
  EXPECT_FALSE(copy->ProcessLab);
  ASSERT_TRUE(copy->ProcessValue);
  // The process value is a separate object with equal content, so changing it in the copy leaves
  // the source alone. The Lab aim is dropped, since the measured value is now the reference.
  EXPECT_NE(copy->ProcessValue, source->ProcessValue);
  EXPECT_TRUE(copy->ProcessValue->Matches(source->ProcessValue));
  EXPECT_GT(copy->computedDE, 0);  // computed against the new reference

  // The copy keeps the set in force when it was made.
  const auto setThen = T7NCM::defaultTolerance();
  // Replacing the default set must not reach the finished copy. The old set is held in setThen, so
  // the comparison is against the same object.
  T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  EXPECT_EQ(copy->getTolerances(), setThen);

  // The patch made here has neither sample nor reference, so there is nothing to turn into a
  // standard and the clone answers null.
  EXPECT_FALSE(PD::CreateGenericReference(nullptr, 100)->cloneToStandardWithSample(newSample));
}
