/*
 * Checks the figures and grades a patch works out from its aim, its measurement and the current
 * tolerance set: colour difference, weighted lightness and chroma, tone values, optimal density
 * and its prediction curve. The setters recompute unless the patch is frozen, while plain field
 * assignments need a ping() afterwards. Expected values come from the T7NCM functions called
 * directly or from aims shifted a known distance from the sample. Placeholders tell states apart:
 * -1000 for a difference not computed, -1 from a formula that has none, -255 for tone values that
 * do not apply or lack their inputs.
 */
#include <gtest/gtest.h>

#include <string>

#include "colour/DensityDE.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMDensity.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMPrediction.h"
#include "colour/cmDensity.h"
#include "model/CHGraphRoutines.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/SplineMBS.h"
#include "support/SameCurve.h"

using T7NCM::DEResults;
using T7NCM::DeltaETypes;

namespace {

// A solid primary against a Lab aim at L* 50, judged by the Lab sample L* 50 + offset.
class GradedPrimary : public PatchDefinitionTest {
protected:
  // Aim and sample differ in L alone, so under CIE76 the difference is the offset itself: 0
  // against 3.4 gives 3.4. Both are plain fields, hence the ping() that runs the computation.
  Patch primaryWithDifference(double offset) {
    auto patch = patchOf(Types::Primary);
    patch->ProcessLab = lab(0, 0, 0);
    patch->simpleSample = lab(offset, 0, 0);
    patch->ping();
    return patch;
  }
};

}  // namespace

TEST_F(GradedPrimary, GradesTheDifferenceAgainstTheTolerance) {
  tolerances().DeltaEType = DeltaETypes::CIE76;
  // The table below is built round this value, so a changed default stops the test here instead of
  // producing misleading failures row by row.
  ASSERT_EQ(tolerances().TolerancePrimary, 3.5);
  // Caution lies on both sides of the tolerance: 3.4 is below 3.5 yet no Pass, and 3.6 is above it
  // yet no Fail.
  const struct {
    double difference;
    DEResults grade;
  } cases[] = {{3.0, DEResults::Pass}, {3.4, DEResults::Caution}, {3.6, DEResults::Caution}, {3.66, DEResults::Fail}};
  for (const auto& c : cases) {
    const auto patch = primaryWithDifference(c.difference);
    EXPECT_NEAR(patch->computedDE, c.difference, 1e-12);
    EXPECT_EQ(patch->Result, c.grade) << c.difference;
    // The contour carries the sample and the grade of the latest computation.
    ASSERT_TRUE(patch->Oval());
    // Shared pointers are compared, so the contour must hold the patch's own sample object and not
    // an equal copy.
    EXPECT_EQ(patch->Oval()->Sample, patch->simpleSample);
    EXPECT_EQ(patch->Oval()->Results, c.grade);
  }
}

TEST_F(GradedPrimary, EveryFormulaGradesItsOwnDifferenceAndTheOthersNone) {
  const auto reference = lab(0, 0, 0);
  const auto sample = lab(2, 1, -1);
  for (const auto type : {DeltaETypes::CIE2000, DeltaETypes::CMC, DeltaETypes::CIE94, DeltaETypes::CIE76}) {
    tolerances().DeltaEType = type;
    const auto patch = primaryWithDifference(2);
    // Replaces the helper's sample and computes a second time, so the figures below must belong to
    // the latest run.
    patch->simpleSample = sample;
    patch->ping();
    const double expected = T7NCM::calculateDeltaE(type, sample, reference);
    EXPECT_EQ(patch->computedDE, expected);
    EXPECT_EQ(patch->Result, T7NCM::calculatePassFail(expected, 3.5));
    // Guards the comparison above, which two None grades would satisfy as well.
    EXPECT_NE(patch->Result, DEResults::None);
  }
  // The weighted and evaluated-only formulas have no colour difference (-1), which is not a grade.
  for (const auto type : {DeltaETypes::WeightedLCH, DeltaETypes::EvaluatedOnly}) {
    tolerances().DeltaEType = type;
    const auto patch = primaryWithDifference(2);
    EXPECT_EQ(patch->computedDE, -1);
    EXPECT_EQ(patch->Result, DEResults::None);
    ASSERT_TRUE(patch->Oval());
    // The contour object exists under these formulas but carries no points, so code that draws it
    // has to cope with an empty list.
    EXPECT_TRUE(patch->Oval()->Points.isEmpty());
  }
}

TEST_F(PatchDefinitionTest, StoringReferenceOrSampleRecomputes) {
  auto patch = patchOf(Types::Spot);
  patch->setReferenceValue(cyan(1));
  EXPECT_EQ(patch->computedDE, -1000);  // no sample yet
  // The reference alone is enough for a contour; it just has no sample to show yet.
  ASSERT_TRUE(patch->Oval());
  EXPECT_FALSE(patch->Oval()->Sample);

  const auto firstSample = cyan(1.1);
  patch->setSampleValue(firstSample);
  const double first = patch->computedDE;
  EXPECT_EQ(first, T7NCM::calculateDeltaE(DeltaETypes::CIE2000, firstSample->ToLab(), patch->ReferenceLab()));

  patch->setReferenceValue(cyan(0.8));
  // The sample at 1.1 was 0.1 away from the old reference at 1 and is now 0.3 away from 0.8, so
  // the difference must grow.
  EXPECT_GT(patch->computedDE, first);
  EXPECT_EQ(patch->computedDE,
            T7NCM::calculateDeltaE(DeltaETypes::CIE2000, firstSample->ToLab(), cyan(0.8)->ToLab()));

  patch->setSampleValue(cyan(0.8));
  // Reference and sample are now built from the same 0.8; the 1e-9 leaves room for rounding.
  EXPECT_NEAR(patch->computedDE, 0, 1e-9);
  EXPECT_EQ(patch->Result, DEResults::Pass);

  // A frozen patch stores the new sample but keeps its results.
  patch->fixed = true;
  // This sample is well away from the reference at 0.8, so a recomputation would move the
  // difference off 0.
  patch->setSampleValue(firstSample);
  EXPECT_EQ(patch->SampleValue(), firstSample);
  EXPECT_NEAR(patch->computedDE, 0, 1e-9);
  EXPECT_EQ(patch->Result, DEResults::Pass);
}

TEST_F(PatchDefinitionTest, BlackTintIsGradedByWeightedLightnessAndDifference) {
  tolerances().DeltaEType = DeltaETypes::CIE76;
  const auto sample = cyan(0.3);
  const auto measured = sample->ToLab();
  // The worse of the two grades wins. Under CIE76 the row {2, 6} gives √(4 + 36) ≈ 6.32, over the
  // black tolerance 5, although its lightness 2 is within 3. The row {4, 0} gives 4, within 5, but
  // its lightness is over 3.
  const struct {
    double dL, da;
    DEResults grade;
  } cases[] = {
      {2, 0, DEResults::Pass},     // both pass
      {2.9, 0, DEResults::Caution},  // weighted lightness near the grey tolerance 3
      {2, 6, DEResults::Fail},     // difference beyond the black tolerance 5
      {4, 0, DEResults::Fail},     // weighted lightness beyond 3, difference passes
  };
  for (const auto& c : cases) {
    auto patch = patchOf(Types::Black, 40);
    patch->ProcessValue = std::make_shared<CMCMYK>(0, 0, 0, 40);
    // The aim is placed relative to the sample, dL below it in lightness and da to the side, so
    // the expected differences hold whatever Lab the spectrum converts to.
    patch->ProcessLab = shifted(measured, -c.dL, c.da, 0);
    patch->setSampleValue(sample);
    EXPECT_NEAR(patch->ComputedWL, c.dL, 1e-9);  // weight 1 at 40 %
    EXPECT_NEAR(patch->computedDE, std::hypot(c.dL, c.da), 1e-9);
    EXPECT_EQ(patch->Result, c.grade) << c.dL << " " << c.da;
  }

  // Under a formula without colour difference only the weighted lightness grades.
  tolerances().DeltaEType = DeltaETypes::WeightedLCH;
  auto patch = patchOf(Types::Black, 40);
  patch->ProcessValue = std::make_shared<CMCMYK>(0, 0, 0, 40);
  patch->ProcessLab = shifted(measured, -4, 0, 0);
  patch->setSampleValue(sample);
  // The colour difference has no value under this formula and must not turn the grade into None: a
  // lightness shift of 4 still fails, and the shift of 1 below passes.
  EXPECT_EQ(patch->Result, DEResults::Fail);
  patch->ProcessLab = shifted(measured, -1, 0, 0);
  patch->ping();
  EXPECT_EQ(patch->Result, DEResults::Pass);

  // Measured as Lab alone, the tint has no spectrum to weigh its lightness from. It used to pass
  // on its colour difference; its -1000 is graded like any weighted lightness, so it fails however
  // close the colour is, as a sheet whose K tint went unweighed must not pass.
  tolerances().DeltaEType = DeltaETypes::CIE76;
  patch->setSampleValue(nullptr);
  // The aim still sits 1 below the measured lightness from the step before, which is where the
  // difference of 1 comes from.
  patch->simpleSample = shifted(measured, 0, 0, 0);
  patch->ping();
  EXPECT_EQ(patch->ComputedWL, -1000);
  EXPECT_NEAR(patch->computedDE, 1, 1e-9);  // well within the black tolerance 5
  EXPECT_EQ(patch->Result, DEResults::Fail);

  // A tint without its process value has no weighted lightness, and fails for it, a close
  // colour difference or not.
  patch->setSampleValue(sample);
  patch->ProcessLab = shifted(measured, 0, 0, 0);
  // With the spectrum stored again and the aim equal to it, the process value is the one input
  // left missing.
  patch->ProcessValue.reset();
  patch->ping();
  EXPECT_EQ(patch->ComputedWL, -1000);
  EXPECT_NEAR(patch->computedDE, 0, 1e-9);
  EXPECT_EQ(patch->Result, DEResults::Fail);
}

TEST_F(PatchDefinitionTest, GreyIsGradedOnlyByItsWeightedDifferences) {
  tolerances().DeltaEType = DeltaETypes::CIE76;
  const auto sample = cyan(0.3);
  const auto measured = sample->ToLab();
  // Each grey gets the same aim and sample, apart by 2 in lightness and √(3² + 4²) = 5 in chroma,
  // so the results differ through the ink values alone.
  auto grey = [&](double c, double m, double y) {
    auto patch = patchOf(Types::Gray);
    patch->ProcessValue = std::make_shared<CMCMYK>(c, m, y, 0);
    patch->ProcessLab = shifted(measured, -2, 3, 4);  // ∆L 2, ∆Ch 5
    patch->setSampleValue(sample);
    return patch;
  };
  // At 50/40/40 the weight is 1, so the raw 5 and 2 come through unchanged and the patch fails.
  const auto half = grey(50, 40, 40);
  EXPECT_NEAR(half->ComputedWCH, 5, 1e-9);
  EXPECT_NEAR(half->ComputedWL, 2, 1e-9);
  EXPECT_EQ(half->Result, DEResults::Fail);
  EXPECT_GT(half->computedDE, 3);  // would fail too, but is not a grey's grade

  // Here 5 × 0.25 = 1.25 and 2 × 0.25 = 0.5. The unweighted difference is still √(4 + 9 + 16) ≈
  // 5.39, so the Pass proves that it takes no part in the grade.
  const auto full = grey(100, 80, 80);  // weight 0.25
  EXPECT_NEAR(full->ComputedWCH, 1.25, 1e-9);
  EXPECT_NEAR(full->ComputedWL, 0.5, 1e-9);
  EXPECT_EQ(full->Result, DEResults::Pass);
  EXPECT_FALSE(full->optimal);
}

TEST_F(PatchDefinitionTest, IgnoredGreysKeepTheirWeightedDifferencesOnlyAtTotalCoverage) {
  const auto sample = cyan(0.3);
  auto ignored = [&](double c, double m, double y) {
    auto patch = patchOf(Types::Gray);
    patch->ignoreTest = true;
    patch->ProcessValue = std::make_shared<CMCMYK>(c, m, y, 0);
    patch->ProcessLab = shifted(sample->ToLab(), -2, 3, 4);
    patch->setSampleValue(sample);
    return patch;
  };
  // Full C, M and Y are weighted by 0.25 as well, hence 2 × 0.25 and 5 × 0.25, while M and Y at 75
  // leave both figures at -1000. The grade is None either way because the patch is ignored.
  const auto total = ignored(100, 100, 100);
  EXPECT_NEAR(total->ComputedWL, 0.5, 1e-9);
  EXPECT_NEAR(total->ComputedWCH, 1.25, 1e-9);
  EXPECT_EQ(total->Result, DEResults::None);
  const auto partial = ignored(100, 75, 75);
  EXPECT_EQ(partial->ComputedWL, -1000);
  EXPECT_EQ(partial->ComputedWCH, -1000);
  EXPECT_EQ(partial->Result, DEResults::None);
}

TEST_F(PatchDefinitionTest, GreyWithoutSpectrumOrProcessValueIsNotComputable) {
  auto labOnly = patchOf(Types::Gray);
  labOnly->ProcessValue = std::make_shared<CMCMYK>(50, 40, 40, 0);
  labOnly->ProcessLab = lab(60, 0, 0);
  labOnly->simpleSample = lab(50, 10, 10);
  EXPECT_NO_THROW(labOnly->ping());
  EXPECT_GT(labOnly->computedDE, 0);
  EXPECT_EQ(labOnly->ComputedWCH, -1000);
  EXPECT_EQ(labOnly->ComputedWL, -1000);
  // A black tint without weighted lightness fails; a grey without its weighted figures stays
  // ungraded, even though the Lab values still give a colour difference.
  EXPECT_EQ(labOnly->Result, DEResults::None);

  auto noProcess = patchOf(Types::Gray);
  noProcess->ProcessLab = lab(60, 0, 0);
  EXPECT_NO_THROW(noProcess->setSampleValue(cyan(0.3)));
  EXPECT_EQ(noProcess->ComputedWCH, -1000);
  EXPECT_EQ(noProcess->Result, DEResults::None);
  // Called directly, the method answers the placeholder instead of throwing, and
  // CanComputeWeighted() tells beforehand that it will.
  EXPECT_EQ(noProcess->calculateWeightedDeltaCH(), -1000);
  EXPECT_FALSE(noProcess->CanComputeWeighted());
}

TEST_F(PatchDefinitionTest, TintToneValuesFollowSubstrateAndSolid) {
  const auto substrate = paper();
  const auto solid = cyan(1);
  const auto sample = cyan(0.4);
  auto tint = patchOf(Types::Primary, 50);
  tint->ProcessValue = std::make_shared<CMCMYK>(50, 0, 0, 0);
  tint->ProcessLab = shifted(sample->ToLab(), 1, 0, 0);
  tint->setSampleValue(sample);
  EXPECT_GT(tint->computedDE, 0);
  EXPECT_EQ(tint->Result, DEResults::None);  // tints have no tolerance of their own
  // -255 marks tone values that still lack their substrate and solid, and hasComputedTint() takes
  // it as not computed.
  EXPECT_EQ(tint->SCTV, -255);
  EXPECT_EQ(tint->MD, -255);
  EXPECT_FALSE(tint->hasComputedTint());

  EXPECT_TRUE(tint->UpdateSubstrateAndSolid(substrate, solid));
  // SCTV is kept as a percentage, so the spectral function's result is scaled by 100; DotArea_MD
  // below is compared without a factor.
  EXPECT_NEAR(tint->SCTV, 100 * T7NCM::CalcSCTVfromSpectral(solid, substrate, sample, "D50", "2"), 1e-9);
  const auto density = [](const std::shared_ptr<cmSpectral>& s) { return s->getDensity("T"); };
  EXPECT_NEAR(tint->MD,
              T7NCM::DotArea_MD(density(substrate)->Density("C"), density(solid)->Density("C"),
                                density(sample)->Density("C")),
              1e-9);
  EXPECT_GT(tint->MD, 0);
  EXPECT_LT(tint->MD, 100);
  EXPECT_TRUE(tint->hasComputedTint());
  // The tolerance set chooses the figure at the moment of the call, so flipping useMurrayDavies
  // switches from SCTV to MD without a recomputation.
  EXPECT_EQ(tint->getMeasuredDot(), tint->SCTV);
  tolerances().useMurrayDavies = true;
  EXPECT_EQ(tint->getMeasuredDot(), tint->MD);

  // The same objects again change nothing.
  EXPECT_FALSE(tint->UpdateSubstrateAndSolid(substrate, solid));
  EXPECT_FALSE(tint->UpdateSubstrate(substrate));
  EXPECT_FALSE(tint->UpdateReferenceSolid(nullptr));
  // All three calls answered false, yet the tone value is back at its placeholder, so a false
  // answer does not promise untouched figures.
  EXPECT_EQ(tint->SCTV, -255);

  // These types answer a fixed figure with nothing measured: 0 for a substrate, 100 for a spot.
  EXPECT_EQ(patchOf(Types::Substrate)->getMeasuredDot(), 0);
  EXPECT_EQ(patchOf(Types::Spot)->getMeasuredDot(), 100);
  EXPECT_FALSE(tint->WantsSolid(tint.get()));
  EXPECT_FALSE(tint->WantsSolid(nullptr));
}

TEST_F(PatchDefinitionTest, SolidIsOptimisedOnceItsSubstrateIsKnown) {
  auto solid = patchOf(Types::Primary);
  solid->setReferenceValue(cyan(1));
  solid->setSampleValue(cyan(0.85));
  // Reference and sample do not suffice; the optimal density waits for the substrate.
  EXPECT_FALSE(solid->optimal);
  EXPECT_EQ(solid->MD, -255);  // tone values run last and do not apply to solids

  // A solid takes no solid measurement, even when one is passed.
  EXPECT_TRUE(solid->UpdateSubstrateAndSolid(paper(), cyan(1)));
  EXPECT_FALSE(solid->referenceSolidMeasurement);
  ASSERT_TRUE(solid->optimal);
  EXPECT_EQ(solid->optimal->Channel, "C");

  // Without its substrate the result goes; the answer says whether there was one.
  solid->MeasuredSubstrate.reset();
  // Resetting the field bypasses the update methods, so the old result stays until this call
  // removes it. The same call moves the tone values from -255 to -1, and a second one answers
  // false because nothing is left to remove.
  EXPECT_TRUE(solid->ComputeOptimalDE());
  EXPECT_FALSE(solid->optimal);
  EXPECT_EQ(solid->MD, -1);
  EXPECT_EQ(solid->SCTV, -1);
  EXPECT_FALSE(solid->ComputeOptimalDE());

  // Ignored patches are not optimised by the computation, but are by a new substrate.
  solid->ignoreTest = true;
  // Assigned directly, so ping() is the first thing that could optimise with it. It respects
  // ignoreTest, whereas UpdateSubstrate() below optimises in spite of the flag.
  solid->MeasuredSubstrate = paper();
  solid->ping();
  EXPECT_FALSE(solid->optimal);
  EXPECT_TRUE(solid->UpdateSubstrate(paper()));
  EXPECT_TRUE(solid->optimal);

  for (const auto type : {Types::Gray, Types::CMYK, Types::Overprint, Types::Substrate}) {
    auto other = patchOf(type);
    other->setReferenceValue(cyan(1));
    other->setSampleValue(cyan(0.85));
    // The paper is new to each of these patches, so false tells that no optimal result came of it,
    // not that the substrate was already known.
    EXPECT_FALSE(other->UpdateSubstrate(paper()));
    EXPECT_FALSE(other->optimal);
  }
}

namespace {

// The curve of the patch's result worked out here and now from the patch's own colours.
std::shared_ptr<SplineMBS> curveInPlace(const ColorBarPatchDefinition& patch) {
  // Null stands for the expected curve when there is no result, so the test can compare it with
  // the patch's own null.
  if (!patch.optimal) return nullptr;
  return T7NCM::SpectralPredictionCurve(patch.ReferenceLab(), patch.MeasuredSubstrate, patch.SampleValue(),
                                        patch.getDEMethod(), patch.optimal->Channel, patch.getDensityStatus());
}

}  // namespace

TEST_F(PatchDefinitionTest, CurvesWorkedOutOnMeasuringAreTheCurvesWorkedOutInPlace) {
  // The type matters as well as the paper: Gray has its substrate and still gets no curve, while
  // Spot and Primary go without one when the paper is missing.
  const struct {
    Types type;
    bool withPaper, curved;
  } cases[] = {{Types::Spot, true, true},   {Types::Spot, false, false},   {Types::Primary, true, true},
               {Types::Primary, false, false}, {Types::Black, true, true}, {Types::Gray, true, false}};
  for (const auto& [type, withPaper, curved] : cases) {
    SCOPED_TRACE(std::to_string(qint64(type)) + (withPaper ? " on paper" : " without paper"));
    auto patch = patchOf(type);
    patch->setReferenceValue(cyan(1));
    // With the paper stored first, it is the later setSampleValue() that has to run the
    // optimisation; the solid test above takes the opposite order.
    if (withPaper) patch->UpdateSubstrate(paper());
    patch->setSampleValue(cyan(0.85));  // measured after the paper, as the operator does
    const auto curve = patch->optimal ? patch->optimal->getCurve() : nullptr;
    EXPECT_EQ(curve != nullptr, curved);
    expectSameCurve(curve, curveInPlace(*patch));
  }
}

TEST_F(PatchDefinitionTest, PatchRemeasuredWhileItsCurveIsWorkedOutKeepsTheCurveOfItsNewReading) {
  auto patch = patchOf(Types::Spot);
  patch->setReferenceValue(cyan(1));
  patch->UpdateSubstrate(paper());
  patch->setSampleValue(cyan(0.85));
  // This copy keeps the first result within reach after the patch has replaced it, so that the two
  // curves can be compared at the end.
  const auto firstResult = patch->optimal;
  ASSERT_TRUE(firstResult);
  patch->setSampleValue(cyan(1.2));
  ASSERT_TRUE(patch->optimal);
  const auto curve = patch->optimal->getCurve();
  ASSERT_TRUE(curve);
  expectSameCurve(curve, curveInPlace(*patch));
  const auto stale = firstResult->getCurve();
  ASSERT_TRUE(stale);
  // One position is enough to tell the curves apart; equal values would suggest that the new
  // reading had been given the old curve.
  EXPECT_NE(curve->Y(300), stale->Y(300));
}

TEST_F(PatchDefinitionTest, NewTolerancesUnfreezeAndRemakeTheProcessAim) {
  auto patch = patchOf(Types::Primary);
  patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  patch->setReferenceValue(cyan(1));
  patch->setSampleValue(cyan(0.9));
  patch->fixed = true;
  // Planted while the patch is frozen, so that an update which skips the recomputation would leave
  // it in place and be noticed.
  patch->computedDE = 42;

  // Changing a copy leaves the current set as it was, so the D65 and CIE76 seen below must come
  // from the set handed to the patch.
  auto set = tolerances().Copy();
  set->defaultIll = "D65";
  set->DeltaEType = DeltaETypes::CIE76;
  patch->updateTolerances(set);

  EXPECT_FALSE(patch->fixed);
  EXPECT_EQ(patch->getTolerances(), set);
  ASSERT_TRUE(patch->ProcessLab);
  EXPECT_EQ(patch->ProcessLab->Illuminant(), "D65");
  EXPECT_EQ(patch->ProcessValue->iccProfileName, set->CMYKProfileName);
  EXPECT_EQ(patch->ReferenceValue()->DefaultIll, "D65");
  EXPECT_EQ(patch->SampleValue()->DefaultIll, "D65");
  // The patch had no ProcessLab before. The update makes one from the process value with the new
  // set's transform, and from then on it, and not the reference spectrum, is the aim of the
  // difference checked below.
  const auto expectedAim = T7NCM::CMYK2Lab(patch->ProcessValue, set->CMYK2LabTransformApp);
  EXPECT_EQ(patch->ProcessLab->L(), expectedAim->L());
  EXPECT_EQ(patch->computedDE,
            T7NCM::calculateDeltaE(DeltaETypes::CIE76, patch->SampleValue()->ToLab("D65", "2"), patch->ProcessLab));
}

TEST_F(PatchDefinitionTest, MissingToleranceSetStopsTheComputationWithAnError) {
  auto patch = patchOf(Types::Primary);
  patch->ProcessLab = lab(50, 0, 0);
  // Dropped after the patch and its aim exist, so the exception belongs to the computation. It
  // leaves difference and grade at their placeholders, not half updated.
  T7NCM::setDefaultTolerance(nullptr);
  patch->simpleSample = lab(52, 0, 0);
  EXPECT_THROW(patch->ping(), NilObjectException);
  EXPECT_EQ(patch->computedDE, -1000);
  EXPECT_EQ(patch->Result, DEResults::None);
}
