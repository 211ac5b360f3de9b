/*
 * Removes, clears and reorders patches of a measured bar and checks that the strip, the role
 * lists, the references handed to other patches and the version counter stay in step. Each test
 * starts from the same eleven patches with an empty change list, so what stands in Changed
 * afterwards comes from its own edits. Tints borrow the sample of a solid and patches borrow that
 * of the substrate, which is why removing one patch can alter others. A set marked fixed takes no
 * edits except a new display order.
 */
#include "support/PatchSetFixture.h"

// A measured bar: paper, two cyan solids with a cyan tint, magenta with its tint, black with
// two tints and an orange spot with its tint.
class PatchSetEditingTest : public PatchSetTest {
protected:
  void SetUp() override {
    PatchSetTest::SetUp();
    paperPatch = substratePatch();
    cyan = processPatch(0);
    secondCyan = processPatch(0);
    cyanTint = processPatch(0, 50);
    magenta = processPatch(1);
    magentaTint = processPatch(1, 50);
    black = processPatch(3);
    blackTint = processPatch(3, 50);
    blackTint2 = processPatch(3, 25);
    spot = spotPatch("Orange");
    spotTint = spotPatch("Orange", 50);
    // Patches join the set before they are measured, because the readings go through
    // set.setMeasurement, which can then pass them on to patches already in the bar.
    for (const Patch& patch : all()) set.addPatch(patch, false);
    set.setMeasurement(paperPatch, paper());
    // The tint value also sets the strength of the simulated ink: a 50 tint is measured with
    // strength 0.5.
    for (const Patch& patch : {cyan, secondCyan, cyanTint}) set.setMeasurement(patch, ink(0, patch->TintValue / 100));
    for (const Patch& patch : {magenta, magentaTint}) set.setMeasurement(patch, ink(1, patch->TintValue / 100));
    for (const Patch& patch : {black, blackTint, blackTint2}) set.setMeasurement(patch, ink(3, patch->TintValue / 100));
    for (const Patch& patch : {spot, spotTint}) set.setMeasurement(patch, orange(patch->TintValue / 100));
    // Adding and measuring mark patches as changed; without this the exact comparison of Changed
    // in the tests would include the setup.
    set.clearChanged();
  }

  PatchSet::PatchList all() const {
    return {paperPatch, cyan, secondCyan, cyanTint, magenta, magentaTint, black, blackTint, blackTint2, spot, spotTint};
  }

  PatchSetProbe set;
  Patch paperPatch, cyan, secondCyan, cyanTint, magenta, magentaTint, black, blackTint, blackTint2, spot, spotTint;
};

TEST_F(PatchSetEditingTest, RemovingTheFirstCyanHandsItsTintsTheNextGradedCyan) {
  // Both cyans are measured with the same ink call, so the tint's reference is told apart by which
  // sample object it holds, not by its values.
  ASSERT_EQ(cyanTint->referenceSolidMeasurement, cyan->SampleValue());
  const qint64 before = set.UpdateVersion;
  set.RemovePatch(cyan);
  EXPECT_FALSE(set.Strip.contains(cyan));
  EXPECT_FALSE(set.primaries.contains(cyan));
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, secondCyan->SampleValue());
  EXPECT_EQ(magentaTint->referenceSolidMeasurement, magenta->SampleValue());
  // Just the tint whose reference moved is marked; the magenta tint keeps its solid and must not
  // appear here.
  EXPECT_EQ(set.Changed, patches({cyanTint}));
  // One raise for the role list, one for the change mark, one for the removal.
  EXPECT_EQ(set.UpdateVersion, before + 3);

  // With no cyan solid left, the tint loses its reference instead of holding on to the sample of a
  // removed patch.
  set.RemovePatch(secondCyan);
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, nullptr);
}

TEST_F(PatchSetEditingTest, RemovingBlackSolidOrTintKeepsTheBlackTintsInStep) {
  set.RemovePatch(blackTint);
  EXPECT_EQ(set.blackTints, patches({blackTint2}));
  // The remaining black tint stays in the bar but has no solid to refer to any more.
  set.RemovePatch(black);
  EXPECT_TRUE(set.Blacks.isEmpty());
  EXPECT_EQ(blackTint2->referenceSolidMeasurement, nullptr);
}

TEST_F(PatchSetEditingTest, RemovingEachKindLeavesItsRoleList) {
  const Patch build = buildPatch(60, 60, 0, 0), gray = grayPatch(50, 40, 40), red = overprintPatch(0),
              other = gradedPatch(Types::Unspecified, Results::None);
  for (const Patch& patch : {build, gray, red, other}) set.addPatch(patch, false);
  set.RemovePatch(build);
  set.RemovePatch(gray);
  set.RemovePatch(red);
  set.RemovePatch(other);
  set.RemovePatch(spotTint);
  set.RemovePatch(magentaTint);
  EXPECT_TRUE(set.Builds.isEmpty() && set.Grays.isEmpty() && set.overprints.isEmpty() && set.others.isEmpty());
  EXPECT_EQ(set.SpotTints.size(), 0);
  EXPECT_EQ(set.spots, patches({spot}));
  EXPECT_EQ(set.PrimaryTints, patches({cyanTint}));
  // Eleven patches from the setup plus four added here, less the six removed, leaves nine.
  EXPECT_EQ(set.Strip.size(), 9);

  const qint64 before = set.UpdateVersion;
  // Removing a patch that is already gone, or null, must not raise the version, or observers of
  // the counter would see an edit that never happened.
  set.RemovePatch(build);  // no longer in the bar
  set.RemovePatch(nullptr);
  EXPECT_EQ(set.UpdateVersion, before);
}

TEST_F(PatchSetEditingTest, RemovingTheSubstrateInEffectChoosesAnotherOrNone) {
  const Patch secondPaper = substratePatch();
  set.addPatch(secondPaper, false);
  // The second paper takes over as substrate once it is measured, which the assertion below
  // confirms before the removal is tried.
  set.setMeasurement(secondPaper, paper(-0.03));
  ASSERT_EQ(set.substrate, secondPaper);
  set.RemovePatch(secondPaper);
  EXPECT_EQ(set.substrate, paperPatch);
  // Patches keep their own pointer to the substrate's sample, so a change of substrate has to
  // reach them too, including the step to none.
  EXPECT_EQ(cyan->MeasuredSubstrate, paperPatch->SampleValue());
  set.RemovePatch(paperPatch);
  EXPECT_EQ(set.substrate, nullptr);
  EXPECT_EQ(cyan->MeasuredSubstrate, nullptr);
}

TEST_F(PatchSetEditingTest, PatchAddedTwiceLeavesOneOccurrenceAtATime) {
  // The same object now stands twice in the strip and in the primaries. One removal must take one
  // entry from each list, not all matching ones.
  set.addPatch(magenta, false);
  set.RemovePatch(magenta);
  EXPECT_EQ(set.Strip.count(magenta), 1);
  EXPECT_EQ(set.primaries.count(magenta), 1);
}

TEST_F(PatchSetEditingTest, LastPatchGoneResetsToleranceHolderAndSCCA) {
  set.SCCAApplied = true;
  const auto holder = set.theTolerances;
  // The loop runs over the fixture's own list, since the strip shrinks with each removal.
  for (const Patch& patch : all()) set.RemovePatch(patch);
  EXPECT_EQ(set.count(), 0);
  // The holder is replaced by a different, undefined one, not emptied in place, so a pointer taken
  // earlier no longer refers to the set's tolerances.
  EXPECT_NE(set.theTolerances, holder);
  EXPECT_FALSE(set.theTolerances->IsDefined());
  EXPECT_FALSE(set.SCCAApplied);
}

TEST_F(PatchSetEditingTest, RemoveAllEmptiesPatchesButKeepsTheDescription) {
  set.Name = "Bar";
  set.Notes = "N";
  set.ID = "id";
  set.Rows = 3;
  set.stamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
  set.setMetadata({{"Press", "4"}});
  set.SCCAApplied = true;
  // The setup left Changed empty, so an edit is made here to give the check on that list something
  // to prove.
  set.updatePatch(cyan);
  const qint64 before = set.UpdateVersion;
  set.RemoveAll();
  for (const PatchSet::PatchList* list : {&set.Strip, &set.Changed, &set.substrates, &set.primaries,
                                          &set.PrimaryTints, &set.Blacks, &set.blackTints, &set.spots, &set.SpotTints})
    EXPECT_TRUE(list->isEmpty());
  EXPECT_EQ(set.substrate, nullptr);
  EXPECT_FALSE(set.SCCAApplied);
  EXPECT_FALSE(set.theTolerances->IsDefined());
  // Clearing counts as one edit however many patches go: the version rises by 1, not by 11.
  EXPECT_EQ(set.UpdateVersion, before + 1);
  EXPECT_EQ(set.Name, "Bar");
  EXPECT_EQ(set.Notes, "N");
  EXPECT_EQ(set.ID, "id");
  EXPECT_EQ(set.Rows, 3);
  EXPECT_TRUE(set.stamp.isValid());
  EXPECT_EQ(set.getMetadata().size(), 1);
}

TEST_F(PatchSetEditingTest, RecordedJobRefusesEveryEditButTheDisplayOrder) {
  set.fixed = true;
  PatchSet::PatchList reversed = set.Strip;
  std::reverse(reversed.begin(), reversed.end());
  set.RemovePatch(cyan);
  set.RemoveAll();
  set.ClearPrimary(cyan);
  // The set's own role list is passed in, so a removal that ignored the fixed mark would show up
  // in the check on primaries below.
  set.RemovePatchFromArray(cyan, set.primaries);
  EXPECT_FALSE(set.UpdateOrder(reversed));
  EXPECT_EQ(set.Strip, all());
  EXPECT_TRUE(set.primaries.contains(cyan));

  // Unlike UpdateOrder, this method works on a fixed set, because it changes the display order
  // alone.
  set.updatePatchOrder(reversed);
  EXPECT_EQ(set.Strip, reversed);

  set.clearFixed();
  set.RemovePatch(cyan);
  EXPECT_FALSE(set.Strip.contains(cyan));
}

TEST_F(PatchSetEditingTest, UpdateOrderReordersAndPropagatesThePrimariesAgain) {
  PatchSet::PatchList reversed = set.Strip;
  std::reverse(reversed.begin(), reversed.end());
  // The reference is wiped first, so it can only come back if reordering propagates the solids
  // again.
  cyanTint->referenceSolidMeasurement = nullptr;
  // The result is false although the new order is taken. Callers can't read acceptance from it;
  // the strip itself has to be compared.
  EXPECT_FALSE(set.UpdateOrder(reversed));
  EXPECT_EQ(set.Strip, reversed);
  EXPECT_EQ(set.primaries.first(), cyan);  // role lists keep their order
  // The first cyan now stands after the second, so its sample reaches the tints last.
  EXPECT_EQ(cyanTint->referenceSolidMeasurement, cyan->SampleValue());
  EXPECT_TRUE(set.GetDidChange(secondCyan));
  EXPECT_TRUE(set.GetDidChange(magenta));
}

TEST_F(PatchSetEditingTest, OrdersThatAreNoPermutationOfTheBarAreRefused) {
  PatchSet::PatchList shorter = set.Strip;
  shorter.removeLast();
  PatchSet::PatchList foreign = set.Strip;
  // This list has the right length but holds a patch from outside the bar, so comparing counts is
  // not enough to refuse it.
  foreign.last() = processPatch(2);
  for (const PatchSet::PatchList& order : {shorter, foreign}) {
    const qint64 before = set.UpdateVersion;
    EXPECT_FALSE(set.UpdateOrder(order));
    set.updatePatchOrder(order);
    EXPECT_EQ(set.Strip, all());
    EXPECT_EQ(set.UpdateVersion, before);
  }
}
