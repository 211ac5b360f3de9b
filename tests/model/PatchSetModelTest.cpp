/*
 * Checks how a PatchSet files, finds, reports and clears its patches, and how StripReference
 * objects compare. Patches go in through addPatch, which keeps bar order in Strip, sorts solids
 * and tints into role lists and ties each patch to the tolerance holder of the set. Measurements,
 * tolerance updates and clearing then act on those same shared patch objects, so the tests read
 * the effects from the patches as well as from the set. Changes are reported through two members
 * that behave differently: the list Changed and the counter UpdateVersion.
 */
#include "support/PatchSetFixture.h"
#include "model/StripReference.h"
#include "platform/Errors.h"

using PatchSetModelTest = PatchSetTest;

// An empty set is not complete, although no patch lacks a sample. Index 0 gives null here instead
// of throwing.
TEST_F(PatchSetModelTest, NewSetIsEmptyAndUsesTheCurrentTolerances) {
  PatchSet set;
  EXPECT_EQ(set.count(), 0);
  EXPECT_FALSE(set.complete());
  EXPECT_TRUE(set.getAllPatches().isEmpty());
  EXPECT_EQ(set.getPatchAtIdx(0), nullptr);
  EXPECT_EQ(set.Rows, 1);
  // Compares pointers: until a patch is filed, the set hands out the current tolerance object
  // itself, not a copy of it.
  EXPECT_EQ(set.getTolerances(), current());
}

TEST_F(PatchSetModelTest, FilesEveryPatchInStripAndOneRoleList) {
  PatchSet set;
  const Patch cyanTint = processPatch(0, 50), cyan = processPatch(0), black = processPatch(3),
              blackTint = processPatch(3, 40), spot = spotPatch("Orange"), spotTint = spotPatch("Orange", 50),
              red = overprintPatch(0), gray = grayPatch(50, 40, 40), build = buildPatch(60, 60, 0, 0),
              paper = substratePatch(), unspecified = gradedPatch(Types::Unspecified, Results::None),
              outside = gradedPatch(Types(9), Results::None);
  gray->TintValue = 50;  // greys are filed alike whatever their tint
  // The order of this list fixes the positions checked below: black is third, so position 2, and
  // the last patch has index 11.
  for (const Patch& patch : {cyanTint, cyan, black, blackTint, spot, spotTint, red, gray, build, paper, unspecified,
                             outside})
    set.addPatch(patch, false);

  EXPECT_EQ(set.Strip, patches({cyanTint, cyan, black, blackTint, spot, spotTint, red, gray, build, paper,
                                unspecified, outside}));
  EXPECT_EQ(set.PrimaryTints, patches({cyanTint}));
  EXPECT_EQ(set.primaries, patches({cyan}));
  EXPECT_EQ(set.Blacks, patches({black}));
  EXPECT_EQ(set.blackTints, patches({blackTint}));
  EXPECT_EQ(set.spots, patches({spot}));
  EXPECT_EQ(set.SpotTints, patches({spotTint}));
  EXPECT_EQ(set.overprints, patches({red}));
  EXPECT_EQ(set.Grays, patches({gray}));
  EXPECT_EQ(set.Builds, patches({build}));
  EXPECT_EQ(set.substrates, patches({paper}));
  // The patch typed Types(9) is missing here and from the other role lists compared above. Only
  // Strip holds it, so walking the role lists does not reach the whole bar.
  EXPECT_EQ(set.others, patches({unspecified}));
  // Filing raises no change notices.
  EXPECT_EQ(set.UpdateVersion, 0);
  EXPECT_TRUE(set.Changed.isEmpty());

  // The lookup by type returns solids only, so the cyan tint is left out. For Gray it gives an
  // empty list although Grays holds a patch; callers that want greys must read that list directly.
  EXPECT_EQ(set.getPatchesByType(Types::Primary), patches({cyan}));
  EXPECT_TRUE(set.getPatchesByType(Types::Gray).isEmpty());
  EXPECT_TRUE(set.getPatchesByType(Types::CMYK).isEmpty());
  EXPECT_EQ(set.getPatchPosition(black), 2);
  EXPECT_EQ(set.getPatchPosition(processPatch(1)), -1);
  EXPECT_EQ(set.getPatchPosition(nullptr), -1);
  // With 12 patches the last valid index is 11. One step past either end, 12 or -1, gives null,
  // while -2 throws.
  EXPECT_EQ(set.getPatchAtIdx(11), outside);
  EXPECT_EQ(set.getPatchAtIdx(12), nullptr);
  EXPECT_EQ(set.getPatchAtIdx(-1), nullptr);
  EXPECT_THROW(set.getPatchAtIdx(-2), OutOfBoundsException);

  // A null patch is dropped without an error and leaves the count at 12.
  set.addPatch(nullptr, false);
  EXPECT_EQ(set.count(), 12);
}

// Tolerances are reached through two levels: set and patches share one holder, and the holder
// points to the tolerance values. Filing the first patch creates the holder with its own copy, and
// later patches receive the same holder.
TEST_F(PatchSetModelTest, FirstPatchGivesTheSetACopyOfTheCurrentTolerancesSharedWithEveryPatch) {
  PatchSet set;
  const Patch cyan = processPatch(0), magenta = processPatch(1);
  set.addPatch(cyan, false);
  set.addPatch(magenta, false);

  ASSERT_TRUE(set.theTolerances && set.theTolerances->IsDefined());
  EXPECT_NE(set.getTolerances(), current());
  EXPECT_EQ(cyan->LocalTolerances, set.theTolerances);
  EXPECT_EQ(magenta->LocalTolerances, set.theTolerances);
  // Changes the object the copy was taken from. The set must still answer 3.5, so editing the
  // current tolerances does not regrade a bar that already has patches.
  current()->TolerancePrimary = 1;
  EXPECT_EQ(set.getTolerances()->TolerancePrimary, 3.5);

  // A new set for the holder reaches every patch at once.
  auto strict = std::make_shared<T7NCM::ToleranceSet>();
  strict->TolerancePrimary = 0.5;
  // Only the content of the shared holder is exchanged, so both patches see the new values without
  // being visited. Giving the set a fresh holder instead would leave them on the old one.
  set.setTolerances(strict);
  EXPECT_EQ(cyan->getTolerances(), strict);
  EXPECT_EQ(magenta->getTolerance(), 0.5);
}

TEST_F(PatchSetModelTest, ClearedTolerancesReachOnlyPatchesAddedAfterwards) {
  PatchSet set;
  const Patch before = processPatch(0), after = processPatch(1);
  set.addPatch(before, false);
  // Kept before clearing, because the set lets go of this holder and the later checks need it for
  // comparison.
  const auto shared = set.theTolerances;
  // Detaches the set from its holder instead of emptying the holder. The patch already filed keeps
  // its old tolerances, and the set falls back to the current ones until the next addPatch builds
  // a new holder.
  set.ClearTolerances();
  EXPECT_EQ(set.getTolerances(), current());
  EXPECT_EQ(before->LocalTolerances, shared);

  set.addPatch(after, false);
  EXPECT_EQ(after->LocalTolerances, set.theTolerances);
  EXPECT_NE(after->LocalTolerances, shared);
  EXPECT_TRUE(set.theTolerances->IsDefined());
}

TEST_F(PatchSetModelTest, UpdateTolerancesHandsANewHolderOnlyWhenTheSetHadNone) {
  PatchSet set;
  const Patch cyan = processPatch(0);
  set.Strip.append(cyan);  // a patch not filed through addPatch has no holder of the set
  auto loose = std::make_shared<T7NCM::ToleranceSet>();
  // The set has no holder yet, so one is created, handed to the patches in Strip and reported as a
  // change: the counter goes from 0 to 1.
  set.updateTolerances(loose);
  EXPECT_EQ(cyan->LocalTolerances, set.theTolerances);
  EXPECT_EQ(cyan->getTolerances(), loose);
  EXPECT_TRUE(set.GetDidChange(cyan));
  EXPECT_EQ(set.UpdateVersion, 1);

  auto strict = std::make_shared<T7NCM::ToleranceSet>();
  // Now the holder exists and only its content is replaced. Cyan sees the strict values through
  // it, but no notice is raised and the counter stays at 1.
  set.updateTolerances(strict);
  EXPECT_EQ(cyan->getTolerances(), strict);
  EXPECT_EQ(set.UpdateVersion, 1);
}

// Two reports for one patch leave one entry in Changed but raise UpdateVersion by two, so the
// counter cannot be used as the number of changed patches. Clearing the list does not turn the
// counter back.
TEST_F(PatchSetModelTest, ChangeListKeepsEachPatchOnceWhileTheCounterRises) {
  PatchSetProbe set;
  const Patch cyan = processPatch(0);
  set.addPatch(cyan, false);
  set.addChanged(cyan);
  set.updatePatch(cyan);
  EXPECT_EQ(set.Changed, patches({cyan}));
  EXPECT_EQ(set.UpdateVersion, 2);
  EXPECT_TRUE(set.GetDidChange(cyan));
  EXPECT_FALSE(set.GetDidChange(nullptr));
  set.clearChanged();
  EXPECT_TRUE(set.Changed.isEmpty());
  EXPECT_EQ(set.UpdateVersion, 2);
}

TEST_F(PatchSetModelTest, CompleteOnceEveryPatchHasASample) {
  PatchSet set;
  const Patch paper = substratePatch(), cyan = processPatch(0);
  set.addPatch(paper, false);
  set.addPatch(cyan, false);
  // Cyan is measured before the paper although it comes second in the bar; completeness depends on
  // the samples present, not on the order in which they arrive.
  set.setMeasurement(cyan, ink(0, 1));
  EXPECT_FALSE(set.complete());
  // The qualified name is needed because the local variable paper hides the fixture function of
  // that name.
  set.setMeasurement(paper, PatchSetTest::paper());
  EXPECT_TRUE(set.complete());
}

TEST_F(PatchSetModelTest, RecordedJobLocksMetadataUntilUnfixed) {
  PatchSet set;
  const Patch cyan = processPatch(0);
  set.addPatch(cyan, false);
  set.setMetadata({{"Press", "A"}, {"Shift", "2"}});
  set.fixed = true;
  // Set by hand so that clearFixed can be seen to release the patches as well as the set.
  cyan->fixed = true;
  // While the set is fixed, both this call and clearMetadata are ignored without an error; a
  // caller gets no sign that nothing was stored.
  set.setMetadata({{"Press", "B"}});
  set.clearMetadata();
  EXPECT_EQ(set.getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "A"}, {"Shift", "2"}}));

  set.clearFixed();
  EXPECT_FALSE(set.fixed);
  EXPECT_FALSE(cyan->fixed);
  // Metadata is replaced as a whole, not merged: the Shift entry is gone afterwards.
  set.setMetadata({{"Press", "B"}});
  EXPECT_EQ(set.getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "B"}}));
  set.clearMetadata();
  EXPECT_TRUE(set.getMetadata().isEmpty());
}

TEST_F(PatchSetModelTest, ClearAllMeasurementsKeepsAimsAndFixedSamplesButDropsSubstrateAndSolid) {
  PatchSet set;
  const Patch paper = substratePatch(), cyan = processPatch(0), tint = processPatch(0, 50);
  for (const Patch& patch : {paper, cyan, tint}) set.addPatch(patch, false);
  set.setMeasurement(paper, PatchSetTest::paper());
  set.setMeasurement(cyan, ink(0, 1));
  set.setMeasurement(tint, ink(0, 0.4));
  // Measuring paper and cyan before the tint has given the tint a substrate and a solid. This is
  // asserted first so that their absence after clearing means something.
  ASSERT_TRUE(tint->referenceSolidMeasurement && tint->MeasuredSubstrate);
  set.clearChanged();

  // The fixed flag of a patch protects its sample only. Its solid and substrate are still dropped,
  // and it is still listed as changed.
  tint->fixed = true;
  set.clearAllMeasurements();
  EXPECT_FALSE(cyan->SampleValue());
  EXPECT_TRUE(cyan->hasReference());
  EXPECT_TRUE(tint->SampleValue());
  EXPECT_FALSE(tint->referenceSolidMeasurement);
  EXPECT_FALSE(tint->MeasuredSubstrate);
  EXPECT_EQ(set.Changed, patches({paper, cyan, tint}));
}

TEST_F(PatchSetModelTest, SolidLookupsTakeTheFirstGradedSolid) {
  PatchSetProbe set;
  const Patch ungradedCyan = gradedPatch(Types::Primary, Results::None), cyan = processPatch(0),
              secondCyan = processPatch(0), ignoredBlack = processPatch(3), black = processPatch(3),
              blackTint = processPatch(3, 50);
  // Full cyan values leave the missing grade as the only reason to pass over this patch, which
  // stands first in the bar.
  ungradedCyan->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  // The black tint and the ignored black are graded too, so each is ruled out by its tint or its
  // ignore flag, not by a missing result.
  cyan->Result = secondCyan->Result = ignoredBlack->Result = black->Result = blackTint->Result = Results::Pass;
  ignoredBlack->ignoreTest = true;
  for (const Patch& patch : {ungradedCyan, cyan, secondCyan, blackTint, ignoredBlack, black}) set.addPatch(patch, false);

  EXPECT_EQ(set.FindProcessSolidPrimary(0), cyan);
  EXPECT_EQ(set.FindProcessSolidPrimary(1), nullptr);
  // Channel numbers outside 0 to 3 give null like a channel without a solid; they do not throw.
  EXPECT_EQ(set.FindProcessSolidPrimary(-1), nullptr);
  EXPECT_EQ(set.FindProcessSolidPrimary(4), nullptr);
  // Only primaries are searched for a channel; blacks have their own lookup.
  EXPECT_EQ(set.FindProcessSolidPrimary(3), nullptr);
  EXPECT_EQ(set.FindBlack(), black);
  // In a fixed set FindBlack finds nothing, although the graded black is still in the bar.
  set.fixed = true;
  EXPECT_EQ(set.FindBlack(), nullptr);
}

TEST_F(PatchSetModelTest, SpotSolidIsFoundByItsColourNameWhateverCaseAndBlanks) {
  PatchSetProbe set;
  const Patch tint = spotPatch("Orange", 50), solid = spotPatch("Orange");
  set.addPatch(tint, false);
  set.addPatch(solid, false);
  // Blanks at the ends and letter case are ignored. The tint was filed first, so taking the first
  // patch of that colour would give the wrong one.
  EXPECT_EQ(set.FindSpotColorSolid("  oRANGE "), solid);  // unmeasured, and never the tint
  EXPECT_EQ(set.FindSpotColorSolid("Orange 50%"), nullptr);
  EXPECT_EQ(set.FindSpotColorSolid("  "), nullptr);

  // A renamed patch is still found by its colour; a patch without a colour name by its title.
  solid->Title = "Orange ink";
  EXPECT_EQ(set.FindSpotColorSolid("orange"), solid);
  const Patch placeholder = ColorBarPatchDefinition::CreateGenericReference(nullptr, 100);
  set.addPatch(placeholder, false);
  EXPECT_EQ(set.FindSpotColorSolid("reference"), placeholder);
}

TEST(StripReferenceTest, EqualsIgnoresPatchesPerRow) {
  auto first = std::make_shared<StripReference>();
  // Set on the first object alone, so the two differ in this field and must still compare equal.
  first->PatchesPerRow = 10;
  first->RowCount = 3;
  first->SelectedRowIndex = 1;
  first->SelectedRowPatchCount = 10;
  first->SelectedRowStartingIndex = 10;
  auto second = std::make_shared<StripReference>();
  second->RowCount = 3;
  second->SelectedRowIndex = 1;
  second->SelectedRowPatchCount = 10;
  second->SelectedRowStartingIndex = 10;
  EXPECT_TRUE(first->Equals(second));
  EXPECT_FALSE(first->Equals(nullptr));
  // Walks the compared fields through member pointers. Each round copies the second object and
  // raises one field by 1, so a field left out of Equals would show up as a failure here. A new
  // field that matters for equality belongs in this list.
  for (qint64 StripReference::*field : {&StripReference::RowCount, &StripReference::SelectedRowIndex,
                                        &StripReference::SelectedRowPatchCount,
                                        &StripReference::SelectedRowStartingIndex}) {
    auto other = std::make_shared<StripReference>(*second);
    ++((*other).*field);
    EXPECT_FALSE(first->Equals(other));
  }
}
