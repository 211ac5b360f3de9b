/*
 * Pins down the basic behaviour of ColorBarPatchDefinition: the state of a new patch, the
 * conversion between stored codes and enum values, and where reference, sample, solid and
 * tolerance are taken from. A process Lab takes precedence over the reference spectrum, its
 * illuminant and observer decide how measured spectra are converted, and a patch's own tolerance
 * set wins over the current one. The tests of clear() and of the cached contour show which state
 * is dropped, recomputed or kept.
 */
#include <gtest/gtest.h>

#include "colour/cmDensity.h"
#include "model/CHGraphRoutines.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/Errors.h"

using PD = ColorBarPatchDefinition;

TEST_F(PatchDefinitionTest, NewPatchHasNothingComputed) {
  PD patch;
  EXPECT_EQ(patch.computedDE, -1000);
  EXPECT_EQ(patch.ComputedWCH, -1000);
  EXPECT_EQ(patch.ComputedWL, -1000);
  EXPECT_EQ(patch.MD, -1000);
  EXPECT_EQ(patch.SCTV, -1000);
  EXPECT_EQ(patch.Result, T7NCM::DEResults::None);
  EXPECT_EQ(patch.PatchType, Types::Substrate);
  EXPECT_FALSE(patch.isTint());
  EXPECT_FALSE(patch.hasReference());
  EXPECT_FALSE(patch.measured());
  EXPECT_FALSE(patch.hasResult());
  EXPECT_FALSE(patch.fixed);

  // The limit is strict: a value that would merely round to 100 still makes the patch a tint.
  patch.TintValue = 99.999;
  EXPECT_TRUE(patch.isTint());
  patch.TintValue = 100;
  EXPECT_FALSE(patch.isTint());
}

TEST(PatchDefinitionCodes, UnknownCodesBecomeTheDefaultMember) {
  struct Case {
    qint64 code;
    PD::PatchTypes type;
    PD::PatchColorSpace space;
    PD::TintTypes tint;
  };
  // One code goes through three converters with ranges of their own: 3 is Black as a patch type
  // but past the end for colour space and tint type, which then give their defaults.
  const Case cases[] = {
      {-1, PD::PatchTypes::Unspecified, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
      {0, PD::PatchTypes::Substrate, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
      {1, PD::PatchTypes::Spot, PD::PatchColorSpace::Other, PD::TintTypes::Second},
      {2, PD::PatchTypes::Primary, PD::PatchColorSpace::CMYK, PD::TintTypes::Third},
      {3, PD::PatchTypes::Black, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
      {6, PD::PatchTypes::CMYK, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
      {7, PD::PatchTypes::Unspecified, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
      {255, PD::PatchTypes::Unspecified, PD::PatchColorSpace::Standard, PD::TintTypes::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PD::integertoPatchType(c.code), c.type);
    EXPECT_EQ(PD::IntegerToPatchColorSpace(c.code), c.space);
    EXPECT_EQ(PD::IntegerToTintType(c.code), c.tint);
  }
  // In the other direction an unknown type becomes -1, which reads back as Unspecified, and an
  // unknown colour space becomes 0, which reads back as Standard.
  EXPECT_EQ(PD::PatchTypeToInteger(PD::PatchTypes(9)), -1);
  EXPECT_EQ(PD::PatchTypeToInteger(PD::PatchTypes::Gray), 5);
  EXPECT_EQ(PD::PatchColorSpaceToInteger(PD::PatchColorSpace(5)), 0);
  EXPECT_EQ(PD::TintTypeToInteger(PD::TintTypes::Third), 2);
}

TEST_F(PatchDefinitionTest, ProcessLabIsTheReferenceButDensityComesFromTheSpectrum) {
  auto patch = patchOf(Types::Primary);
  const auto aim = lab(55, -37, -50);
  patch->ProcessLab = aim;
  patch->setReferenceValue(cyan(1));
  // Pointers are compared: the patch hands out the process Lab itself, not a copy.
  EXPECT_EQ(patch->ReferenceLab(), aim);
  ASSERT_TRUE(patch->GetReferenceDensity());
  EXPECT_EQ(patch->GetReferenceDensity(), patch->ReferenceValue()->getDensity("T"));

  // Without a process Lab the spectrum is converted under the tolerance set's settings.
  patch->ProcessLab.reset();
  tolerances().defaultIll = "D65";
  // The set was changed after the patch was made, so its settings are read at the call. Equal
  // pointers also mean that ToLab() hands back the same object for the same illuminant and
  // observer.
  EXPECT_EQ(patch->ReferenceLab(), patch->ReferenceValue()->ToLab("D65", "2"));

  // A process Lab alone has no reference density.
  auto processOnly = patchOf(Types::Primary);
  processOnly->ProcessLab = aim;
  EXPECT_TRUE(processOnly->hasReference());
  EXPECT_FALSE(processOnly->GetReferenceDensity());
}

TEST_F(PatchDefinitionTest, SampleLabFollowsTheReferenceIlluminant) {
  auto patch = patchOf(Types::Spot);
  const auto sample = cyan(1);
  patch->simpleSample = lab(50, 0, 0);
  patch->setSampleValue(sample);
  // Storing a spectrum clears the Lab-only sample, so the patch does not hold two samples that
  // disagree.
  EXPECT_FALSE(patch->simpleSample);
  EXPECT_TRUE(patch->measured());
  // No reference: the spectrum's own settings.
  EXPECT_EQ(patch->getSampleLab(), sample->ToLab());

  patch->ProcessLab = std::make_shared<CMLab>(50, 0, 0, "D65", "10");
  // The sample follows the aim's D65 and 10 without being stored again, so both sides of a
  // difference share one illuminant and observer. The solid below is converted the same way.
  EXPECT_EQ(patch->getSampleLab(), sample->ToLab("D65", "10"));
  patch->referenceSolidMeasurement = cyan(1.2);
  EXPECT_EQ(patch->getSolid(), patch->referenceSolidMeasurement->ToLab("D65", "10"));
  EXPECT_EQ(patch->GetSolidDensity(), patch->referenceSolidMeasurement->getDensity("T"));
}

TEST_F(PatchDefinitionTest, ClearResetsResultsAndRecomputesOnlyWhatItDrops) {
  auto patch = patchOf(Types::Primary);
  patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  patch->ProcessLab = lab(55, -37, -50);
  patch->setSampleValue(cyan(1));
  patch->MeasuredSubstrate = paper();
  patch->referenceSolidMeasurement = cyan(1);
  const double de = patch->computedDE;
  ASSERT_GT(de, 0);

  patch->clear(false, false);
  // With both flags false the aim and sample stay, yet the difference becomes 0 and is not
  // computed again. The measured substrate and solid go even so.
  EXPECT_EQ(patch->computedDE, 0);
  EXPECT_EQ(patch->Result, T7NCM::DEResults::None);
  EXPECT_EQ(patch->MD, -1);
  EXPECT_EQ(patch->SCTV, -1);
  EXPECT_FALSE(patch->MeasuredSubstrate);
  EXPECT_FALSE(patch->referenceSolidMeasurement);
  EXPECT_TRUE(patch->SampleValue());

  patch->clear(true, true);
  EXPECT_FALSE(patch->ProcessValue);
  EXPECT_FALSE(patch->ProcessLab);
  EXPECT_FALSE(patch->SampleValue());
  EXPECT_EQ(patch->computedDE, -1000);  // recomputed without aim and sample

  auto frozen = patchOf(Types::Primary);
  frozen->ProcessLab = lab(55, -37, -50);
  frozen->setSampleValue(cyan(1));
  frozen->fixed = true;
  const double frozenDE = frozen->computedDE;
  frozen->clear(true, true);
  // A frozen patch ignores clear() altogether here: figure, aim and sample survive although both
  // flags ask for them to be dropped.
  EXPECT_EQ(frozen->computedDE, frozenDE);
  EXPECT_TRUE(frozen->ProcessLab);
  EXPECT_TRUE(frozen->SampleValue());
}

TEST_F(PatchDefinitionTest, ToleranceByTypeAndTint) {
  // -255 stands for no tolerance, which fits the primary tints that get a colour difference but no
  // grade.
  EXPECT_EQ(patchOf(Types::Primary, 50)->getTolerance(), -255);
  EXPECT_EQ(patchOf(Types::Unspecified)->getTolerance(), tolerances().ToleranceAllMax);
  EXPECT_EQ(patchOf(Types::Overprint)->getTolerance(), tolerances().ToleranceOverpint);
  EXPECT_EQ(patchOf(Types::Gray)->getTolerance(), tolerances().ToleranceGrayMax);

  // A shared holder with its own set wins over the current set.
  auto patch = patchOf(Types::Spot);
  patch->LocalTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  auto own = std::make_shared<T7NCM::ToleranceSet>();
  own->ToleranceSpot = 1.5;
  own->DefaultDensitystatus = "E";
  patch->LocalTolerances->SetTolerances(own);
  EXPECT_EQ(patch->getTolerance(), 1.5);
  EXPECT_EQ(patch->getDensityStatus(), "E");

  T7NCM::setDefaultTolerance(nullptr);
  // A set of its own keeps the patch working without a current one. A patch with neither answers
  // null from getTolerances() but throws from the getters that need a value out of the set, so
  // callers have to be ready for both.
  EXPECT_EQ(patch->getTolerance(), 1.5);
  auto unheld = patchOf(Types::Spot);
  EXPECT_FALSE(unheld->getTolerances());
  EXPECT_THROW(unheld->getTolerance(), NilObjectException);
  EXPECT_THROW(unheld->getDEMethod(), NilObjectException);
  EXPECT_THROW(unheld->getMCondition(), NilObjectException);
}

TEST_F(PatchDefinitionTest, ProcessChannelAndPredicates) {
  auto patch = patchOf(Types::Primary);
  EXPECT_EQ(patch->ProcessChannel(), -1);
  patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  // A channel index is given for a single ink: cyan alone is 0, while magenta with yellow, or no
  // process value at all, gives -1.
  EXPECT_EQ(patch->ProcessChannel(), 0);
  patch->ProcessValue = std::make_shared<CMCMYK>(0, 100, 100, 0);
  EXPECT_EQ(patch->ProcessChannel(), -1);

  // Answered from type and tint, as no simulated reference was stored on either patch.
  EXPECT_TRUE(patchOf(Types::Primary, 50)->ReferenceIsSimulated());
  EXPECT_FALSE(patchOf(Types::Spot, 50)->ReferenceIsSimulated());
  auto grey = patchOf(Types::Gray);
  grey->ProcessLab = lab(50, 0, 0);
  // The grey has an aim, but it is graded by its weighted differences, so the colour difference
  // does not count as its test.
  EXPECT_FALSE(grey->testsDeltaE());
  patch->ProcessLab = lab(50, 0, 0);
  EXPECT_TRUE(patch->testsDeltaE());

  patch->Result = T7NCM::DEResults::Pass;
  EXPECT_TRUE(patch->hasResult());
  // Ignoring the patch hides a grade that is already stored, so hasResult() has to look at both
  // fields.
  patch->ignoreTest = true;
  EXPECT_FALSE(patch->hasResult());
}

TEST_F(PatchDefinitionTest, ContourIsBuiltOnceAndRebuiltOnlyAfterItIsDropped) {
  auto patch = patchOf(Types::Spot);
  EXPECT_FALSE(patch->Oval());  // no reference Lab

  patch->ProcessLab = lab(60, 20, 20);
  const auto first = patch->Oval();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Points.size(), 73);
  // A new aim keeps the old contour until a caller drops it.
  patch->ProcessLab = lab(40, 0, 0);
  EXPECT_EQ(patch->Oval(), first);
  // Dropping the contour makes the next read build one from the aim of that moment, here L 40
  // instead of 60.
  patch->setOval(nullptr);
  const auto second = patch->Oval();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_DOUBLE_EQ(second->Target->L(), 40);

  auto simulated = patchOf(Types::Spot, 50);
  simulated->simulatedReference = lab(75, 10, 10);
  EXPECT_FALSE(simulated->Oval());
  // A null remembered from the failed read would hide the aim set next, so a failure must leave
  // the patch free to try again.
  simulated->simulatedReference.reset();
  simulated->ProcessLab = lab(75, 10, 10);
  EXPECT_TRUE(simulated->Oval());  // nothing was cached by the failed read
}
