/*
 * Puts questions to a patch set and checks the answers: lookup by key, fit with another set or a
 * colour, overprints and channel solids, presence by name or ink values, and the tints that belong
 * to a solid. The sets are filled by `addPatch` without notification, so no measurement is handed
 * on and the answers rest on what each patch brings along. Patches are compared by identity, which
 * tells twins with equal values apart. Some answers follow the order of adding and others are
 * sorted, so that order is part of each case.
 */
#include "support/PatchSetFixture.h"
#include "platform/Errors.h"

using PatchSetLookupsTest = PatchSetTest;

// --- Matching keys -----------------------------------------------------------------------------

TEST_F(PatchSetLookupsTest, KeysFindTheFirstMatchingPatchWhateverTheCase) {
  PatchSet set;
  const Patch cyan = processPatch(0), twin = processPatch(0), magenta = processPatch(1);
  for (const Patch& patch : {cyan, magenta, twin}) set.addPatch(patch, false);
  // The list has one entry for each patch in the order of the strip, so the key of the twins
  // appears twice. The lookup below, asked in capitals, gives the first of them.
  EXPECT_EQ(set.getGeneralizedPatches(), (QStringList{"2 cmyk 100_0_0_0", "2 cmyk 0_100_0_0", "2 cmyk 100_0_0_0"}));
  EXPECT_EQ(set.getGeneralized("2 CMYK 100_0_0_0"), cyan);
  EXPECT_TRUE(set.hasGeneralized("2 cmyk 0_100_0_0"));
  EXPECT_FALSE(set.hasGeneralized("2 cmyk 0_0_100_0"));
  EXPECT_TRUE(PatchSet().getGeneralizedPatches().isEmpty());
}

// --- Compatibility -----------------------------------------------------------------------------

class PatchSetCompatibilityTest : public PatchSetTest {
protected:
  static std::shared_ptr<PatchSet> bar(std::initializer_list<Patch> list) {
    auto set = std::make_shared<PatchSet>();
    for (const Patch& patch : list) set->addPatch(patch, false);
    return set;
  }
  // A patch whose matching key is set by hand, so that `compatible` can be tried on short keys
  // without caring about ink values.
  static Patch keyed(const QString& key) {
    Patch patch = gradedPatch(Types::Spot, Results::None);
    patch->setGeneralized(key);
    return patch;
  }
};

TEST_F(PatchSetCompatibilityTest, SamePatchesInAnyOrderMatchOncePerKey) {
  const auto set = bar({processPatch(0), processPatch(1), substratePatch()});
  EXPECT_TRUE(set->compatible(set, true));
  EXPECT_TRUE(set->compatible(bar({substratePatch(), processPatch(1), processPatch(0)}), true));
  // The second bar lacks the paper, so the sets differ in size.
  EXPECT_FALSE(set->compatible(bar({processPatch(0), processPatch(1)}), true));
  EXPECT_FALSE(set->compatible(nullptr, false));
  // Both bars have three patches and the same two distinct keys, yet they do not match: "a" occurs
  // twice on the left and once on the right, so the second "a" finds no partner. Comparing sizes
  // and distinct keys alone would accept them.
  EXPECT_FALSE(bar({keyed("a"), keyed("a"), keyed("b")})->compatible(bar({keyed("A"), keyed("b"), keyed("b")}), false));
  EXPECT_TRUE(bar({})->compatible(bar({}), true));
  EXPECT_TRUE(bar({keyed("a"), keyed("B")})->compatible(bar({keyed("A"), keyed("b")}), false));
  EXPECT_FALSE(bar({keyed("a"), keyed("b")})->compatible(bar({keyed("a"), keyed("c")}), false));
}

TEST_F(PatchSetCompatibilityTest, ToleranceCheckAsksForEquivalentSets) {
  const auto set = bar({processPatch(0)}), other = bar({processPatch(0)});
  EXPECT_TRUE(set->compatible(other, true));  // equal copies of the current set
  // Each set has its own copy of the tolerances, so this changes one side only. The keys still
  // match, and just the call that asks for the tolerance check refuses.
  other->getTolerances()->ToleranceGrayMax = 2.5;
  EXPECT_FALSE(set->compatible(other, true));
  EXPECT_TRUE(set->compatible(other, false));
}

TEST_F(PatchSetCompatibilityTest, ColourFitsWhenTakenUnderTheSetsConditions) {
  const auto set = bar({processPatch(0)});
  set->getTolerances()->defaultMCondition = T7NCM::MeasurementModes::M1;
  const auto measured = [](const QString& mode) {
    auto value = ink(0, 1);
    value->MeasurementMode = mode;
    return value;
  };
  EXPECT_TRUE(set->isCompatible(measured("M1")));
  EXPECT_FALSE(set->isCompatible(measured("M2")));
  // No colour at all and a CMYK value are answered with false and raise nothing.
  EXPECT_FALSE(set->isCompatible(nullptr));
  EXPECT_FALSE(set->isCompatible(std::make_shared<CMCMYK>(100, 0, 0, 0)));

  set->getTolerances()->defaultMCondition = T7NCM::MeasurementModes::M0;
  // A measurement that does not name its mode fits a set whose condition is M0.
  EXPECT_TRUE(set->isCompatible(measured("")));
  const auto lab = [](const QString& illuminant, const QString& observer, const QString& mode) {
    auto value = std::make_shared<CMLab>(50, 0, 0, illuminant, observer);
    value->MeasurementMode = mode;
    return value;
  };
  // Fits with the illuminant in lower case and no mode named. Each call after it departs in one
  // respect, the illuminant, the observer or the mode, so each refusal has a single cause.
  EXPECT_TRUE(set->isCompatible(lab("d50", "2", "")));
  EXPECT_FALSE(set->isCompatible(lab("D65", "2", "M0")));
  EXPECT_FALSE(set->isCompatible(lab("D50", "10", "M0")));
  EXPECT_FALSE(set->isCompatible(lab("D50", "2", "M1")));
}

// --- Overprint, channel and presence lookups ---------------------------------------------------

TEST_F(PatchSetLookupsTest, OverprintsAreFoundOnlyAmongOverprintsByExactValues) {
  PatchSet set;
  const Patch almostRed = overprintPatch(0), red = overprintPatch(0), secondRed = overprintPatch(0),
              blue = overprintPatch(2), bare = gradedPatch(Types::Overprint, Results::None),
              redBuild = buildPatch(0, 100, 100, 0);
  // Half a percent less yellow than red needs. It is added before the true red, so a lookup with
  // some leeway would return it first.
  almostRed->ProcessValue = std::make_shared<CMCMYK>(0, 100, 99.5, 0);
  // Has the ink values of red but the type of a plain CMYK patch. It is the very first in the
  // strip, so a lookup that ignored the type would return it.
  redBuild->PatchType = Types::CMYK;
  for (const Patch& patch : {redBuild, bare, almostRed, red, secondRed, blue}) set.addPatch(patch, false);
  // The first exact match wins, so `secondRed` further on is not returned.
  EXPECT_EQ(set.Red(), red);
  EXPECT_EQ(set.Blue(), blue);
  EXPECT_EQ(set.Green(), nullptr);
}

TEST_F(PatchSetLookupsTest, PrimaryForChannelReadsTheRoleListOfChannelAndKind) {
  PatchSet set;
  const Patch cyan = processPatch(0), cyanTint = processPatch(0, 50), magentaTint = processPatch(1, 50),
              black = processPatch(3), blackTint = processPatch(3, 50), richBlack = processPatch(3);
  // With 60 cyan beside the full black this is no patch of channel 3 alone, and neither the solids
  // nor the tints of black contain it.
  richBlack->ProcessValue = std::make_shared<CMCMYK>(60, 0, 0, 100);
  for (const Patch& patch : {cyan, cyanTint, magentaTint, black, blackTint, richBlack}) set.addPatch(patch, false);
  EXPECT_EQ(set.PrimaryForChannel(3, false), patches({black}));
  EXPECT_EQ(set.PrimaryForChannel(3, true), patches({blackTint}));
  EXPECT_EQ(set.PrimaryForChannel(0, true), patches({cyanTint}));
  EXPECT_EQ(set.PrimaryForChannel(0, false), patches({cyan}));
  // A channel number beyond the four inks gives an empty list and no failure.
  EXPECT_TRUE(set.PrimaryForChannel(7, false).isEmpty());
}

TEST_F(PatchSetLookupsTest, PresenceByNameCMYKAndSpotTint) {
  PatchSet set;
  const Patch paper = substratePatch(), tint = processPatch(1, 50), spot = spotPatch("Orange"),
              spotTint = spotPatch("Orange", 50), build = buildPatch(50.004, 0, 0, 0);
  for (const Patch& patch : {paper, tint, spot, spotTint, build}) set.addPatch(patch, false);

  // Names are compared without regard to case or outer blanks, but as whole titles: "Magenta" is
  // not found below, as the bar has just "Magenta 50%".
  EXPECT_TRUE(set.hasPatchWithName(" SUBSTRATE"));
  EXPECT_TRUE(set.hasPatchWithName("magenta 50%"));
  EXPECT_FALSE(set.hasPatchWithName("Magenta"));

  // Ink values match when they agree at two decimals, not when they are merely close. The bar's
  // 50.004 and 50.001 both give 50.00, while 50.006 gives 50.01 although it lies nearer to 50.004.
  EXPECT_TRUE(set.hasProcessPatch(buildPatch(50.001, 0, 0, 0)));
  EXPECT_FALSE(set.hasProcessPatch(buildPatch(50.006, 0, 0, 0)));
  EXPECT_FALSE(set.hasProcessPatch(spotPatch("Orange")));
  EXPECT_FALSE(set.hasProcessPatch(nullptr));

  EXPECT_TRUE(set.hasSpotColor("orange", 100));
  EXPECT_TRUE(set.hasSpotColor("Orange ", 50)) << "the tint titled Orange 50% is the colour Orange";
  EXPECT_FALSE(set.hasSpotColor("Orange", 50.5));
  // With the solid gone, the 50% tint still carries the name Orange but does not answer for 100%.
  set.RemovePatch(spot);
  EXPECT_FALSE(set.hasSpotColor("Orange", 100));
}

// --- Tint association --------------------------------------------------------------------------

TEST_F(PatchSetLookupsTest, TintsOfASolidComeSortedByTintValue) {
  PatchSet set;
  const Patch cyan = processPatch(0), c75 = processPatch(0, 75), c25 = processPatch(0, 25), c50 = processPatch(0, 50),
              magentaTint = processPatch(1, 50), black = processPatch(3), blackTint = processPatch(3, 40),
              oddBlackTint = gradedPatch(Types::Black, Results::None, 0, 60);
  for (const Patch& patch : {cyan, c75, c25, c50, magentaTint, black, blackTint, oddBlackTint}) set.addPatch(patch, false);
  // Sorted by tint value, whereas they were added as 75, 25, 50.
  EXPECT_EQ(set.getAssociatedTints(cyan), patches({c25, c50, c75}));
  EXPECT_EQ(set.getAssociatedTints(black), patches({blackTint, oddBlackTint}));
  EXPECT_TRUE(set.getAssociatedTints(nullptr).isEmpty());
  // Kinds of patch that have no tints give an empty list, as does a missing patch.
  for (const Patch& other : {substratePatch(), overprintPatch(0), grayPatch(50, 40, 40), buildPatch(60, 60, 0, 0)})
    EXPECT_TRUE(set.getAssociatedTints(other).isEmpty());
  // Unlike the tints of one solid, this list keeps the order of adding, and it leaves the black
  // tints out.
  EXPECT_EQ(set.GetProcessTints(), patches({c75, c25, c50, magentaTint}));
}

TEST_F(PatchSetLookupsTest, SpotTintsBelongToTheSolidOfTheirColourName) {
  PatchSet set;
  const Patch solid = spotPatch("Orange"), spaced = spotPatch("  orange ", 60), capitals = spotPatch("ORANGE", 30),
              other = spotPatch("Orange peel", 50);
  for (const Patch& patch : {solid, spaced, capitals, other}) set.addPatch(patch, false);
  // The colour names are compared as a whole, without case or outer blanks, so "Orange peel" stays
  // out although it begins with the same word. The 30% tint comes before the 60% one.
  EXPECT_EQ(set.getAssociatedTints(solid), patches({capitals, spaced}));
  solid->Title = " Orange";  // the title does not decide
  EXPECT_EQ(set.getAssociatedTints(solid), patches({capitals, spaced}));
  // A tint asked for its own tints gets all of its colour, itself included.
  EXPECT_EQ(set.getAssociatedTints(spaced), patches({capitals, spaced}));
}

TEST_F(PatchSetLookupsTest, SolidsWithTintsAreListedBlackFirstThenSpots) {
  PatchSet set;
  for (qint64 channel = 0; channel < 3; ++channel) {
    set.addPatch(processPatch(channel), false);
    set.addPatch(processPatch(channel, 50), false);
  }
  const Patch firstBlack = processPatch(3), secondBlack = processPatch(3), blackTint = processPatch(3, 50);
  const Patch orange = spotPatch("Orange"), orangeTint = spotPatch("Orange", 50), orangeTint2 = spotPatch("Orange", 30),
              green = spotPatch("Green"), greenTint = spotPatch("Green", 50), blue = spotPatch("Blue"),
              blueTint = spotPatch("Blue", 50), oddTint = processPatch(0, 40);
  oddTint->ProcessValue = std::make_shared<CMCMYK>(40, 40, 0, 0);  // no single channel
  for (const Patch& patch : {firstBlack, secondBlack, blackTint, green, orange, blue, greenTint, orangeTint, orangeTint2,
                             blueTint, oddTint})
    set.addPatch(patch, false);
  // Nothing is measured in this test, so the solids are graded by hand; an ungraded solid is not
  // listed, as the test after this one shows.
  for (const Patch& patch : set.primaries) patch->Result = Results::Pass;
  // A spot solid is found through the solid measurement stored with its tints. Blue's tint gets
  // none, which keeps blue off the list.
  for (const Patch& tint : {orangeTint, orangeTint2, greenTint}) tint->referenceSolidMeasurement = PatchSetTest::orange();

  const PatchSet::PatchList solids = set.GetPatchesWithTints();
  // One black, three process solids and two spots. The second black and blue are missing, and
  // orange is listed once although it has two tints.
  ASSERT_EQ(solids.size(), 6);
  EXPECT_EQ(solids[0], firstBlack);
  // The process solids come in falling channel order, the reverse of the order in which they were
  // added.
  EXPECT_EQ(solids[1]->Title, "Yellow");
  EXPECT_EQ(solids[2]->Title, "Magenta");
  EXPECT_EQ(solids[3]->Title, "Cyan");
  EXPECT_EQ(solids[4], green);  // the order in which the tints found them
  EXPECT_EQ(solids[5], orange);
  // Blue's tint has no stored solid measurement; it still belongs to blue.
  EXPECT_EQ(set.getAssociatedTints(blue), patches({blueTint}));
}

TEST_F(PatchSetLookupsTest, ChannelWithTintsButNoGradedSolidIsLeftOut) {
  PatchSet set;
  set.addPatch(processPatch(1), false);  // not graded
  set.addPatch(processPatch(1, 50), false);
  EXPECT_TRUE(set.GetPatchesWithTints().isEmpty());
}
