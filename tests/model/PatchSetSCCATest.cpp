/*
 * Checks the substrate correction of a bar, which moves the aims of its process patches from the
 * reference paper to the measured one. Each test starts from the same five unmeasured patches,
 * adds the measurements it needs, asks canApplySCCA for the first obstacle and then runs
 * ApplySCCA. A successful run rewrites ProcessLab, marks the patches as adapted and sets
 * SCCAApplied, which blocks a second run. Aims needed for comparison therefore have to be read
 * before the call.
 */
#include "support/PatchSetFixture.h"
#include "platform/Errors.h"

// A bar of paper, cyan, a red overprint, a grey and an unmeasured library spot, each process
// patch measured; the measured paper is yellower and darker than the profile's.
class PatchSetSCCATest : public PatchSetTest {
protected:
  using Option = PatchSet::SCCAOption;

  // Files the patches without measuring them, so that the refusals can be tested first. The filing
  // order is the bar order, which the expected Changed list and the choice of refusal rely on.
  void SetUp() override {
    PatchSetTest::SetUp();
    paperPatch = substratePatch();
    cyan = processPatch(0);
    red = overprintPatch(0);
    gray = grayPatch(50, 40, 40);
    spot = spotPatch("Orange");
    for (const Patch& patch : {paperPatch, cyan, red, gray, spot}) set.addPatch(patch, false);
  }

  // Leaves the spot without a sample on purpose; it must not hold up the correction.
  void measureProcessPatches() {
    set.setMeasurement(paperPatch, paper(-0.05));
    set.setMeasurement(cyan, ink(0, 1));
    set.setMeasurement(red, orange(1.2));
    set.setMeasurement(gray, paper(-0.4));
  }

  static void expectLab(const std::shared_ptr<CMLab>& actual, const std::shared_ptr<CMLab>& expected, double within) {
    // A fatal assertion leaves only this helper, not the calling test. It prevents the null access
    // below, and the test goes on with its next check.
    ASSERT_TRUE(actual && expected);
    EXPECT_NEAR(actual->L(), expected->L(), within);
    EXPECT_NEAR(actual->a(), expected->a(), within);
    EXPECT_NEAR(actual->b(), expected->b(), within);
  }

  PatchSetProbe set;
  // The member is called paperPatch so that paper(...) still reaches the fixture function inside
  // these tests.
  Patch paperPatch, cyan, red, gray, spot;
};

TEST_F(PatchSetSCCATest, RefusalsComeInTheirOrder) {
  PatchSetProbe empty;
  EXPECT_EQ(empty.canApplySCCA(), Option::SubstrateRequired);
  // Such a set meets two refusals, no substrate and already adapted. The second one wins, so the
  // flag is looked at before the bar.
  empty.SCCAApplied = true;
  EXPECT_EQ(empty.canApplySCCA(), Option::AlreadyAdapted);

  PatchSetProbe undefined;
  const Patch undefinedPaper = substratePatch(false);
  undefined.addPatch(undefinedPaper, false);
  // Asking is not free of side effects: the substrate found is stored in the set even when the
  // answer is a refusal.
  EXPECT_EQ(undefined.canApplySCCA(), Option::SubstrateNotDefined);
  EXPECT_EQ(undefined.substrate, undefinedPaper);  // chosen and kept

  // The first process patch in bar order decides; a missing process aim outranks its missing
  // measurement.
  EXPECT_EQ(set.canApplySCCA(), Option::IncompleteMeasurements);
  set.setMeasurement(paperPatch, paper(-0.05));
  const auto cyanAim = cyan->ProcessLab;
  // Cyan now lacks both its aim and its sample, so the answer shows which of the two is checked
  // first. Putting the aim back brings the measurement refusal back.
  cyan->ProcessLab = nullptr;
  EXPECT_EQ(set.canApplySCCA(), Option::ReferencesModified);
  cyan->ProcessLab = cyanAim;
  EXPECT_EQ(set.canApplySCCA(), Option::IncompleteMeasurements);
  // ApplySCCA meets the same refusal, reports it as false and leaves the aims alone.
  EXPECT_FALSE(set.ApplySCCA());
  EXPECT_FALSE(cyan->isAdapted);

  // The unmeasured spot has no process values and does not stand in the way.
  measureProcessPatches();
  EXPECT_EQ(set.canApplySCCA(), Option::CanApply);
}

TEST_F(PatchSetSCCATest, AimsMoveToTheMeasuredSubstrate) {
  measureProcessPatches();
  // These values are taken before the correction, since it replaces the aims they are compared
  // with.
  const auto reference = paperPatch->ReferenceLab();
  const auto measured = paperPatch->SampleValue()->ToLab();
  const auto cyanAim = cyan->ReferenceLab();
  const auto spotAim = spot->ReferenceLab();
  const auto grayLightness = gray->SampleValue()->ToLab()->L();
  set.clearChanged();
  const qint64 before = set.UpdateVersion;

  ASSERT_TRUE(set.ApplySCCA());
  EXPECT_TRUE(set.SCCAApplied);
  EXPECT_EQ(set.canApplySCCA(), Option::AlreadyAdapted);
  EXPECT_EQ(set.Changed, patches({paperPatch, cyan, red, gray}));
  // Five notices for four listed patches: the list keeps a patch once, while the counter rises
  // with each report.
  EXPECT_EQ(set.UpdateVersion, before + 5);

  expectLab(paperPatch->ProcessLab, measured, 1e-9);
  expectLab(cyan->ProcessLab, ColorBarPatchDefinition::AdaptLab(cyanAim, reference, measured, nullptr), 1e-9);
  EXPECT_LT(cyan->ProcessLab->L(), cyanAim->L());  // a darker paper darkens the aim
  // A grey does not go through AdaptLab. It keeps its own measured lightness and takes a share of
  // the paper's a and b that shrinks with its cyan: 50 % cyan leaves 1 - 50/100 = 0.5 of them.
  EXPECT_NEAR(gray->ProcessLab->L(), grayLightness, 1e-9);
  EXPECT_NEAR(gray->ProcessLab->a(), measured->a() * 0.5, 1e-9);
  EXPECT_NEAR(gray->ProcessLab->b(), measured->b() * 0.5, 1e-9);
  for (const Patch& patch : {paperPatch, cyan, red, gray}) EXPECT_TRUE(patch->isAdapted);
  EXPECT_FALSE(spot->isAdapted);
  // The same pointer as before, so the aim of the spot was not even replaced by an equal one.
  EXPECT_EQ(spot->ReferenceLab(), spotAim);

  // Results are recomputed against the new aims.
  EXPECT_NEAR(paperPatch->computedDE, 0, 1e-6);
}

TEST_F(PatchSetSCCATest, MeasuredEqualToReferenceLeavesAimsAsTheyWere) {
  measureProcessPatches();
  const auto cyanAim = cyan->ReferenceLab();
  const auto redAim = red->ReferenceLab();
  // The paper measured exactly as its aim.
  auto aimAsSample = std::make_shared<cmSpectral>(paperBands(), QStringLiteral("M0"));
  // Aim and sample come from one spectrum, so reference and measured paper coincide and the
  // adaptation must change nothing. The wider margin of 1e-6 leaves room for rounding in the
  // conversions.
  paperPatch->ProcessLab = aimAsSample->ToLab("D50", "2");
  set.setMeasurement(paperPatch, aimAsSample);
  ASSERT_TRUE(set.ApplySCCA());
  expectLab(cyan->ProcessLab, cyanAim, 1e-6);
  expectLab(red->ProcessLab, redAim, 1e-6);
}

TEST_F(PatchSetSCCATest, RealBlacksAnchorNothingAndFullCoverageGreysTurnNeutral) {
  const Patch gray300 = grayPatch(100, 100, 100), gray400 = grayPatch(100, 100, 100, 100);
  set.addPatch(gray400, false);
  set.addPatch(gray300, false);
  measureProcessPatches();
  // Both added greys have process values, so without samples they would make the correction refuse
  // as incomplete.
  set.setMeasurement(gray400, ink(3, 1));
  set.setMeasurement(gray300, ink(3, 0.8));
  const auto reference = paperPatch->ReferenceLab();
  const auto measured = paperPatch->SampleValue()->ToLab();
  const auto cyanAim = cyan->ReferenceLab();
  ASSERT_TRUE(set.ApplySCCA());
  // A measured black has X above 0, so the anchor is 0: the same as no black at all.
  expectLab(cyan->ProcessLab, ColorBarPatchDefinition::AdaptLab(cyanAim, reference, measured, nullptr), 1e-9);
  // Cyan at 100 % takes the paper's tint away entirely.
  EXPECT_NEAR(gray400->ProcessLab->a(), 0, 1e-12);
  EXPECT_NEAR(gray400->ProcessLab->b(), 0, 1e-12);
}

TEST_F(PatchSetSCCATest, GreyWithoutCMYKStopsTheCorrectionBeforeAnyChange) {
  measureProcessPatches();
  // This grey has neither process values nor a sample. Like the spot it passes the readiness
  // check, but a grey aim cannot be worked out without its cyan value.
  const Patch bare = gradedPatch(Types::Gray, Results::None);
  set.addPatch(bare, false);
  EXPECT_THROW(set.ApplySCCA(), NilObjectException);
  // Cyan stands before the bare grey in the bar. That it is still unadapted shows that the
  // exception comes before the first aim is written, so no half-corrected bar is left behind.
  EXPECT_FALSE(cyan->isAdapted);
  EXPECT_FALSE(set.SCCAApplied);
}

TEST_F(PatchSetSCCATest, SecondSubstrateGetsTheSubstrateInEffect) {
  const Patch secondPaper = substratePatch();
  set.addPatch(secondPaper, false);
  measureProcessPatches();
  set.setMeasurement(secondPaper, paper(-0.1));
  const auto inEffect = secondPaper->SampleValue()->ToLab();
  ASSERT_EQ(set.substrate, secondPaper);
  ASSERT_TRUE(set.ApplySCCA());
  // The first paper has a reading of its own, yet its aim becomes the Lab of the second, because
  // the set works with one substrate for the whole bar.
  expectLab(paperPatch->ProcessLab, inEffect, 1e-9);
  expectLab(secondPaper->ProcessLab, inEffect, 1e-9);
}

TEST_F(PatchSetSCCATest, RecordedJobKeepsItsAims) {
  measureProcessPatches();
  const auto cyanAim = cyan->ProcessLab;
  set.fixed = true;
  // A fixed set refuses even though its measurements are complete, and the aim stays the same
  // object.
  EXPECT_FALSE(set.ApplySCCA());
  EXPECT_EQ(cyan->ProcessLab, cyanAim);
  EXPECT_FALSE(set.SCCAApplied);
}
