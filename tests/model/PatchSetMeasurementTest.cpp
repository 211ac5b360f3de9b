/*
 * Follows a measurement from `setMeasurement` into its patch and on to the patches that depend on
 * it. Measured paper is handed out as `MeasuredSubstrate` and a measured solid goes to its tints
 * as `referenceSolidMeasurement`; a tint measured later fetches both for itself. `UpdateVersion`
 * and `Changed` record what happened, and a set marked `fixed` stays as it is. The order of the
 * calls in a test is therefore part of its case.
 */
#include "support/PatchSetFixture.h"
#include "platform/Errors.h"

// A bar of paper, cyan and magenta solids with two cyan tints and a magenta tint, black solid
// and tint, and an orange spot with a tint, each made as the colour-bar builder makes them.
class PatchSetMeasurementTest : public PatchSetTest {
protected:
  void SetUp() override {
    PatchSetTest::SetUp();
    paperPatch = substratePatch();
    cyan = processPatch(0);
    cyanTint = processPatch(0, 50);
    cyanTint2 = processPatch(0, 25);
    magenta = processPatch(1);
    magentaTint = processPatch(1, 50);
    black = processPatch(3);
    blackTint = processPatch(3, 50);
    orangeSpot = spotPatch("Orange");
    orangeTint = spotPatch("Orange", 50);
    gray = grayPatch(50, 40, 40);
    // Added without notification, so `UpdateVersion` is still 0 when a test begins; several tests
    // compare with that 0.
    for (const Patch& patch : {paperPatch, cyan, cyanTint, cyanTint2, magenta, magentaTint, black, blackTint, orangeSpot,
                               orangeTint, gray})
      set.addPatch(patch, false);
  }

  PatchSetProbe set;
  Patch paperPatch, cyan, cyanTint, cyanTint2, magenta, magentaTint, black, blackTint, orangeSpot, orangeTint, gray;
};

TEST_F(PatchSetMeasurementTest, PatchWithoutAimTakesItsFirstMeasurementAsAim) {
  const Patch spot = ColorBarPatchDefinition::CreateGenericReference(nullptr, 100);
  set.addPatch(spot, false);
  const auto first = orange(), second = orange(0.9);
  // The first measurement becomes the aim and leaves the sample empty, so there is nothing to
  // compare yet. Only the second one is a sample, and with it a colour difference exists.
  set.setMeasurement(spot, first);
  EXPECT_EQ(spot->ReferenceValue(), first);
  EXPECT_EQ(spot->SampleValue(), nullptr);
  set.setMeasurement(spot, second);
  EXPECT_EQ(spot->ReferenceValue(), first);
  EXPECT_EQ(spot->SampleValue(), second);
  EXPECT_GE(spot->computedDE, 0);
}

TEST_F(PatchSetMeasurementTest, SubstrateProcessAimAndSimulatedAimTakeTheSample) {
  const Patch undefinedPaper = substratePatch(false);
  set.addPatch(undefinedPaper, false);
  // None of these three has a reference value either, but they must not take the measurement as
  // their aim as the patch in the test above does.
  for (const Patch& patch : {undefinedPaper, cyan, orangeTint}) {
    const auto measurement = patch == cyan ? ink(0, 1) : orange(0.5);
    set.setMeasurement(patch, measurement);
    EXPECT_EQ(patch->SampleValue(), measurement) << patch->Title.toStdString();
    EXPECT_EQ(patch->ReferenceValue(), nullptr) << patch->Title.toStdString();
  }
}

TEST_F(PatchSetMeasurementTest, SpectrumIsLabelledWithTheSetsIlluminantAndObserver) {
  auto d65 = std::make_shared<T7NCM::ToleranceSet>();
  d65->defaultIll = "D65";
  d65->DefaultObs = "10";
  set.theTolerances->SetTolerances(d65);
  const auto measurement = ink(0, 1);
  // The spectrum arrives with other labels than the set's. They are overwritten in the caller's
  // own object, which is the one checked below.
  measurement->DefaultIll = "A";
  measurement->DefaultObs = "2";
  set.setMeasurement(cyan, measurement);
  EXPECT_EQ(measurement->DefaultIll, "D65");
  EXPECT_EQ(measurement->DefaultObs, "10");
}

TEST_F(PatchSetMeasurementTest, OneMeasurementRaisesTheCounterByThreeAndListsOnlyItsPatch) {
  set.setMeasurement(cyan, ink(0, 1));
  // Clears the entry left by cyan, so the list below shows what the tint's measurement alone adds.
  set.clearChanged();
  const qint64 before = set.UpdateVersion;
  set.setMeasurement(cyanTint, ink(0, 0.4));
  // The counter is no count of changed patches: it rises by three while the list gains one.
  EXPECT_EQ(set.UpdateVersion, before + 3);
  EXPECT_EQ(set.Changed, patches({cyanTint}));
}

TEST_F(PatchSetMeasurementTest, RecordedJobTakesNoMeasurement) {
  set.fixed = true;
  set.setMeasurement(cyan, ink(0, 1));
  EXPECT_EQ(cyan->SampleValue(), nullptr);
  EXPECT_TRUE(set.Changed.isEmpty());
  EXPECT_EQ(set.UpdateVersion, 0);
  // Telling a recorded job about a change is ignored as well, so the counter stays at 0.
  set.PatchChanged(cyan);
  EXPECT_EQ(set.UpdateVersion, 0);
}

TEST_F(PatchSetMeasurementTest, MissingSpectrumOrToleranceHolderFailsBeforeAnythingChanges) {
  EXPECT_THROW(set.setMeasurement(cyan, nullptr), NilObjectException);
  EXPECT_EQ(set.UpdateVersion, 0);
  // This set never had a patch added and so has no tolerance holder. The call fails before cyan is
  // touched.
  PatchSet bare;
  EXPECT_THROW(bare.setMeasurement(cyan, ink(0, 1)), NilObjectException);
  EXPECT_EQ(cyan->SampleValue(), nullptr);
  // A missing patch is passed over silently, whereas a missing spectrum throws.
  set.setMeasurement(nullptr, ink(0, 1));  // no patch: nothing
  EXPECT_EQ(set.UpdateVersion, 0);
}

TEST_F(PatchSetMeasurementTest, MeasuredSubstrateReachesEveryOtherPatch) {
  const Patch secondPaper = substratePatch();
  set.addPatch(secondPaper, false);
  // Cyan is measured before the paper, so it already has a sample to work with when the substrate
  // arrives.
  set.setMeasurement(cyan, ink(0, 1));
  black->fixed = true;
  set.clearChanged();

  const auto measured = paper();
  set.setMeasurement(paperPatch, measured);
  EXPECT_EQ(set.substrate, paperPatch);
  EXPECT_EQ(set.getSubstrateSpectral(), measured);
  for (const Patch& patch : set.Strip) {
    if (patch->PatchType == Types::Substrate) {
      // Substrate patches, the unmeasured second one included, are not given a substrate
      // themselves.
      EXPECT_EQ(patch->MeasuredSubstrate, nullptr);
    } else if (patch != black) {
      EXPECT_EQ(patch->MeasuredSubstrate, measured) << patch->Title.toStdString();
    }
  }
  EXPECT_EQ(black->MeasuredSubstrate, nullptr);  // fixed patches keep theirs
  // Only patches whose recomputation reports a result are listed: the measured cyan solid
  // now has its optimal density, the unmeasured patches have none.
  EXPECT_TRUE(set.GetDidChange(paperPatch));
  EXPECT_TRUE(set.GetDidChange(cyan));
  EXPECT_FALSE(set.GetDidChange(magenta));
  EXPECT_TRUE(cyan->optimal);

  // The last measured substrate patch of the bar is the one in effect.
  const auto later = paper(-0.02);
  set.setMeasurement(secondPaper, later);
  EXPECT_EQ(set.substrate, secondPaper);
  EXPECT_EQ(cyan->MeasuredSubstrate, later);
  // Measuring the first paper again does not bring it back into effect: the place in the bar
  // decides, not the time of measuring.
  set.setMeasurement(paperPatch, paper(0.01));
  EXPECT_EQ(set.substrate, secondPaper);
}

TEST_F(PatchSetMeasurementTest, MeasuredSolidReachesTheTintsOfItsChannelOnly) {
  set.setMeasurement(paperPatch, paper());
  set.setMeasurement(cyanTint, ink(0, 0.4));
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, nullptr);  // no graded solid yet
  set.clearChanged();

  const auto solid = ink(0, 1);
  set.setMeasurement(cyan, solid);
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, solid);
  EXPECT_EQ(cyanTint2->referenceSolidMeasurement, solid);
  EXPECT_EQ(magentaTint->referenceSolidMeasurement, nullptr);
  EXPECT_EQ(blackTint->referenceSolidMeasurement, nullptr);
  // The tints were given the solid and worked out again, but the list names just the patch that
  // was measured.
  EXPECT_EQ(set.Changed, patches({cyan}));
  // The tint measured before its solid now has its tone values.
  EXPECT_GT(cyanTint->SCTV, 0);
  EXPECT_GT(cyanTint->MD, 0);

  // Clearing the solid's measurement takes it away from its tints.
  cyan->setSampleValue(nullptr);
  // The set is told by hand, because the sample was cleared on the patch itself and not through
  // `setMeasurement`.
  set.PatchChanged(cyan);
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, nullptr);
}

TEST_F(PatchSetMeasurementTest, TintFetchesTheFirstGradedSolidOfItsChannel) {
  const Patch secondCyan = processPatch(0);
  set.addPatch(secondCyan, false);
  set.setMeasurement(paperPatch, paper());
  const auto first = ink(0, 1), second = ink(0, 1.1);
  set.setMeasurement(cyan, first);
  set.setMeasurement(secondCyan, second);
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, second);  // the solid just measured hands it on

  const auto tint = ink(0, 0.4);
  set.setMeasurement(cyanTint, tint);
  // The two directions choose differently. A solid hands itself on when measured, so the second
  // cyan replaced the first; a tint that is measured looks through the bar and takes the first
  // graded solid, so the reference changes back.
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, first);
  EXPECT_EQ(cyanTint->MeasuredSubstrate, set.getSubstrateSpectral());
}

TEST_F(PatchSetMeasurementTest, BlackSolidReachesEveryBlackTintAndTintsFetchTheGradedBlack) {
  set.setMeasurement(paperPatch, paper());
  const auto solid = ink(3, 1);
  set.setMeasurement(black, solid);
  EXPECT_EQ(blackTint->referenceSolidMeasurement, solid);

  const Patch laterTint = processPatch(3, 30);
  set.addPatch(laterTint, false);
  // This tint joined after black was measured and without notification, so it gets the solid
  // through its own measurement.
  set.setMeasurement(laterTint, ink(3, 0.3));
  EXPECT_EQ(laterTint->referenceSolidMeasurement, solid);
}

TEST_F(PatchSetMeasurementTest, SpotSolidAndItsTintsFindEachOtherByTheColourName) {
  // The tint is titled "Orange 50%", named "Orange" in its simulated aim; the solid is renamed
  // with blanks and capitals. Both directions still meet.
  orangeSpot->Title = "  ORANGE ";
  // Begins with the same word but is another colour, so neither the solid's hand-out nor this
  // tint's own search below may connect it to Orange.
  const Patch otherTint = spotPatch("Orange peel", 50);
  set.addPatch(otherTint, false);
  set.setMeasurement(paperPatch, paper());

  const auto solid = orange();
  set.setMeasurement(orangeSpot, solid);
  EXPECT_EQ(orangeTint->referenceSolidMeasurement, solid);
  EXPECT_EQ(otherTint->referenceSolidMeasurement, nullptr);

  const Patch laterTint = spotPatch(" orange", 30);
  set.addPatch(laterTint, false);
  set.setMeasurement(laterTint, orange(0.3));
  EXPECT_EQ(laterTint->referenceSolidMeasurement, solid);
  EXPECT_GT(laterTint->SCTV, 0);

  set.setMeasurement(otherTint, orange(0.5));
  EXPECT_EQ(otherTint->referenceSolidMeasurement, nullptr);
}

TEST_F(PatchSetMeasurementTest, PropagationReachesNoOtherKindOfPatch) {
  set.setMeasurement(paperPatch, paper());
  set.setMeasurement(gray, paper(-0.4));
  // A gray patch has no solid to refer to, but it does get the measured paper like the other
  // patches.
  EXPECT_EQ(gray->referenceSolidMeasurement, nullptr);
  EXPECT_EQ(gray->MeasuredSubstrate, set.getSubstrateSpectral());
}

TEST_F(PatchSetMeasurementTest, UpdateSubtratesIsIdleOnARecordedJob) {
  set.setMeasurement(paperPatch, paper());
  // Emptied by hand, so that any new choice of a substrate would show.
  set.substrate = nullptr;
  set.fixed = true;
  set.UpdateSubtrates();
  EXPECT_EQ(set.substrate, nullptr);

  // Open again, it reruns the substrate hand-out even when nothing changed.
  set.fixed = false;
  set.UpdateSubtrates();
  EXPECT_EQ(set.substrate, paperPatch);
  // The substrate is already chosen and only cyan has lost it, so the second call has to hand it
  // out again although the choice stays the same.
  cyan->MeasuredSubstrate = nullptr;
  set.UpdateSubtrates();
  EXPECT_EQ(cyan->MeasuredSubstrate, paperPatch->SampleValue());
}

TEST_F(PatchSetMeasurementTest, SubstrateSpectralIsNothingWithoutAMeasuredSubstrate) {
  EXPECT_EQ(set.getSubstrateSpectral(), nullptr);
  // A substrate that is chosen but not measured gives nothing, the same as none chosen.
  set.substrate = paperPatch;
  EXPECT_EQ(set.getSubstrateSpectral(), nullptr);
}

TEST_F(PatchSetMeasurementTest, AddingWithNotificationPropagatesTheNewPatch) {
  set.setMeasurement(paperPatch, paper());
  set.setMeasurement(cyan, ink(0, 1));
  const Patch tint = processPatch(0, 75);
  // The sample is set before the patch joins, so adding it with notification has to do what
  // `setMeasurement` does: fetch the solid and the paper and list the patch as changed.
  tint->setSampleValue(ink(0, 0.7));
  set.addPatch(tint, true);
  EXPECT_EQ(tint->referenceSolidMeasurement, cyan->SampleValue());
  EXPECT_EQ(tint->MeasuredSubstrate, paperPatch->SampleValue());
  EXPECT_TRUE(set.GetDidChange(tint));
}
