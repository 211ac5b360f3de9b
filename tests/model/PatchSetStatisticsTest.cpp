/*
 * Checks the figures a set derives from its patches and the grades built on them. The helpers file
 * patches whose results and differences are written by hand; the calculate methods turn these into
 * averages and maxima, the test methods grade the figures against tolerances, and getOveralStatus
 * combines the grades. Figures are worked out anew at each call, so a test can change a patch
 * after filing and ask again. Two conventions run through it all: -1000 means no value, and
 * patches without a result or marked as ignored do not count.
 */
#include "support/PatchSetFixture.h"

// Bars whose patch figures are set directly, as a measurement would leave them.
class PatchSetStatisticsTest : public PatchSetTest {
protected:
  // Type and tint must be right before filing, because addPatch chooses the list by them. The CMYK
  // values are the same for all types; these tests need only their presence or absence. Passing
  // false for process gives a patch like a library spot.
  Patch add(Types type, Results result, double deltaE = 0, double tint = 100, bool process = true) {
    Patch patch = gradedPatch(type, result, deltaE, tint);
    if (process) patch->ProcessValue = std::make_shared<CMCMYK>(50, 40, 40, 0);
    set.addPatch(patch, false);
    return patch;
  }
  // Greys are judged by weighted lightness and weighted chroma-hue difference, so the colour
  // difference is left at 0.
  Patch addGray(Results result, double weightedL, double weightedCH = 0, bool process = true) {
    Patch gray = add(Types::Gray, result, 0, 100, process);
    gray->ComputedWL = weightedL;
    gray->ComputedWCH = weightedCH;
    return gray;
  }
  // The tint of 50 sends the patch to the black tints, which have their own weighted lightness
  // figures. Its colour difference of 1 still counts in the general ones.
  Patch addBlackTint(Results result, double weightedL) {
    Patch tint = add(Types::Black, result, 1, 50);
    tint->ComputedWL = weightedL;
    return tint;
  }

  PatchSet set;
};

TEST_F(PatchSetStatisticsTest, NothingToCountGivesTheNoValueMarks) {
  // Both patches carry a difference of 2 but no grade, and a patch without a grade does not count.
  add(Types::Primary, Results::None, 2);
  add(Types::Spot, Results::None, 2);
  for (const double value : {set.calculateAverageDE(), set.calculateMaxDE(), set.calculateAverageWCH(),
                             set.calculateMaxWCH(), set.calculateAverageWL(), set.calculateMaxWL(),
                             set.calculateAverageWLBlack(), set.calculateMaxWLBlack(), set.GetBlackDEMax()})
    EXPECT_EQ(value, -1000);
  for (const Types type : {Types::Substrate, Types::Spot, Types::Primary, Types::Black, Types::Overprint,
                           Types::Gray, Types::CMYK, Types::Unspecified})
    EXPECT_EQ(set.getMaxDeltaEByType(type), -1000);
  EXPECT_EQ(set.GetMaxBlackDEResults(), Results::None);
  EXPECT_EQ(set.SpotsMeasured(), 0);
  // Without a single graded spot the summary is Caution, not None. Only SpotsMeasured tells this
  // case from a real warning.
  EXPECT_EQ(set.SpotResult(), Results::Caution);
}

TEST_F(PatchSetStatisticsTest, DeltaECoversProcessPatchesOtherThanSubstrateAndGray) {
  add(Types::Primary, Results::Pass, 2);
  add(Types::Primary, Results::Caution, 4, 50);  // tints count through their process values
  add(Types::CMYK, Results::Pass, 3);
  add(Types::Substrate, Results::Fail, 9);
  add(Types::Gray, Results::Fail, 9);
  add(Types::Spot, Results::Fail, 9, 100, false);  // a library colour has no process values
  add(Types::Overprint, Results::Pass, 6)->ignoreTest = true;
  // Counted are 2, 4 and 3, giving 9 / 3 = 3. The substrate, the grey, the spot without process
  // values and the ignored overprint stay out; any of them would raise the average.
  EXPECT_DOUBLE_EQ(set.calculateAverageDE(), 3);
  EXPECT_DOUBLE_EQ(set.calculateMaxDE(), 4);
}

TEST_F(PatchSetStatisticsTest, DeltaEMarkerOfFormulasWithoutDifferenceIsNoFigure) {
  // Under the weighted and evaluated-only formulas a black tint is graded by its weighted
  // lightness alone and keeps the colour-difference marker -1.
  add(Types::Black, Results::Fail, -1, 50);
  EXPECT_EQ(set.calculateAverageDE(), -1000);
  EXPECT_EQ(set.calculateMaxDE(), -1000);
  EXPECT_EQ(set.TestAverageCMYK(), Results::None);
  EXPECT_EQ(set.TestMaxCMYK(), Results::None);

  add(Types::Primary, Results::Pass, 2);
  // Counting the marker would give (2 - 1) / 2 = 0.5 and make the bar look better than it is.
  EXPECT_DOUBLE_EQ(set.calculateAverageDE(), 2);
  EXPECT_DOUBLE_EQ(set.calculateMaxDE(), 2);
}

TEST_F(PatchSetStatisticsTest, FiguresThatAreNotFiniteCountNowhere) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
  add(Types::Primary, Results::Pass, 2);
  add(Types::Primary, Results::Fail, kInfinity);
  add(Types::CMYK, Results::Fail, kNaN);
  add(Types::Black, Results::Pass, 3);
  add(Types::Black, Results::Fail, kInfinity);
  addGray(Results::Pass, 1, -2);
  addGray(Results::Fail, kInfinity, kNaN);
  // Only 2 and 3 remain, giving 2.5. A single infinite value would make the average infinite, and
  // a NaN would carry through the sum.
  EXPECT_DOUBLE_EQ(set.calculateAverageDE(), 2.5);
  EXPECT_DOUBLE_EQ(set.calculateMaxDE(), 3);
  EXPECT_DOUBLE_EQ(set.GetBlackDEMax(), 3);
  EXPECT_DOUBLE_EQ(set.getMaxDeltaEByType(Types::Primary), 2);
  EXPECT_DOUBLE_EQ(set.calculateAverageWL(), 1);
  EXPECT_DOUBLE_EQ(set.calculateMaxWL(), 1);
  EXPECT_DOUBLE_EQ(set.calculateAverageWCH(), -2);
  EXPECT_DOUBLE_EQ(set.calculateMaxWCH(), -2);
}

TEST_F(PatchSetStatisticsTest, ZeroDeltaEIsAValue) {
  add(Types::Primary, Results::Pass, 0);
  // A perfect match gives 0, so callers must test for -1000 and not treat 0 as missing.
  EXPECT_EQ(set.calculateAverageDE(), 0);
  EXPECT_EQ(set.calculateMaxDE(), 0);
}

TEST_F(PatchSetStatisticsTest, WeightedMaximaKeepTheSignOfTheLargestMagnitude) {
  addGray(Results::Pass, -2.5, 1);
  addGray(Results::Pass, 1.0, -2);
  addGray(Results::Pass, 2.0, 2);
  // Magnitudes are compared but the signed value is returned: of -2.5, 1 and 2 the answer is -2.5.
  // The averages use the signs too, so opposite differences cancel out: (-2.5 + 1 + 2) / 3 = 0.5 /
  // 3.
  EXPECT_DOUBLE_EQ(set.calculateMaxWL(), -2.5);
  EXPECT_DOUBLE_EQ(set.calculateAverageWL(), 0.5 / 3);
  EXPECT_DOUBLE_EQ(set.calculateMaxWCH(), -2);  // the first in bar order among equals
  EXPECT_DOUBLE_EQ(set.calculateAverageWCH(), 1.0 / 3);
}

TEST_F(PatchSetStatisticsTest, UncomputableWeightedDifferencesAreNeverAveragedOrCompared) {
  // The stored -1000 marks a weighted difference that could not be computed; -255, used below, is
  // a second such mark.
  addGray(Results::Pass, -1000, -1000);
  EXPECT_EQ(set.calculateMaxWCH(), 0);  // counted, not compared
  EXPECT_EQ(set.calculateMaxWL(), 0);
  // The average has nothing to divide by and gives -1000, while the maximum above gives 0 for the
  // same grey. A maximum of 0 is therefore no proof that a difference was computed.
  EXPECT_EQ(set.calculateAverageWCH(), -1000);
  EXPECT_EQ(set.calculateAverageWL(), -1000);

  // Each of these greys lacks one figure and has the other. Exclusion works per figure, so the
  // first still counts for lightness and the second for chroma-hue.
  addGray(Results::Pass, 1.5, -255);
  addGray(Results::Pass, -255, 0.5);
  EXPECT_DOUBLE_EQ(set.calculateAverageWL(), 1.5);
  EXPECT_DOUBLE_EQ(set.calculateAverageWCH(), 0.5);
  EXPECT_DOUBLE_EQ(set.calculateMaxWL(), 1.5);
  EXPECT_DOUBLE_EQ(set.calculateMaxWCH(), 0.5);

  addBlackTint(Results::Fail, -1000);
  addBlackTint(Results::Pass, 2.0);
  EXPECT_DOUBLE_EQ(set.calculateAverageWLBlack(), 2.0);
  EXPECT_DOUBLE_EQ(set.calculateMaxWLBlack(), 2.0);
}

TEST_F(PatchSetStatisticsTest, GrayWithoutProcessValuesCountsOnlyInTheAverages) {
  // The maxima require process values on a grey and the averages do not, so one bar can have an
  // average without a maximum.
  addGray(Results::Pass, 2, 2, false);
  EXPECT_EQ(set.calculateAverageWL(), 2);
  EXPECT_EQ(set.calculateAverageWCH(), 2);
  EXPECT_EQ(set.calculateMaxWL(), -1000);
  EXPECT_EQ(set.calculateMaxWCH(), -1000);
}

TEST_F(PatchSetStatisticsTest, BlackFiguresSeparateSolidsFromTints) {
  const Patch solid = add(Types::Black, Results::Pass, 4.9);
  solid->ComputedWL = 2.7;  // a solid's stored weighted difference never counts as a tint's
  addBlackTint(Results::Pass, -1.5);
  // Counting the solid would give a mean of (2.7 - 1.5) / 2 = 0.6 and a maximum of 2.7.
  EXPECT_DOUBLE_EQ(set.calculateAverageWLBlack(), -1.5);
  EXPECT_DOUBLE_EQ(set.calculateMaxWLBlack(), -1.5);
  EXPECT_DOUBLE_EQ(set.GetBlackDEMax(), 4.9);
  EXPECT_DOUBLE_EQ(set.getMaxDeltaEByType(Types::Black), 4.9);
  EXPECT_DOUBLE_EQ(set.calculateMaxDE(), 4.9);
}

TEST_F(PatchSetStatisticsTest, BlackDeltaEIsGradedAgainstTheBlackTolerance) {
  const Patch black = add(Types::Black, Results::Pass);
  const struct {
    double deltaE;
    double tolerance;
    Results grade;
  } cases[] = {{4.9, 5, Results::Caution}, {4.8, 5, Results::Pass}, {5.2, 5, Results::Fail}, {4.8, 0, Results::None}};
  for (const auto& c : cases) {
    black->computedDE = c.deltaE;
    // The black is already filed, so the set owns a copy of the tolerances and this write changes
    // that copy, not the current ones. A tolerance of 0 switches the grading off: the last case
    // gives None, not Fail. Caution is a narrow band around the limit: 4.9 against 5 falls in it,
    // 4.8 passes and 5.2 fails.
    set.getTolerances()->ToleranceBlack = c.tolerance;
    EXPECT_EQ(set.GetMaxBlackDEResults(), c.grade) << c.deltaE << " against " << c.tolerance;
  }
}

TEST_F(PatchSetStatisticsTest, MaxDeltaEByTypeReadsTheSolidsOfOneRole) {
  add(Types::Spot, Results::Pass, 2, 100, false);
  add(Types::Spot, Results::Pass, 7, 50, false);  // a tint: filed elsewhere
  add(Types::Gray, Results::Pass, 5);
  add(Types::CMYK, Results::Pass, 5);
  EXPECT_EQ(set.getMaxDeltaEByType(Types::Spot), 2);
  // Greys and builds are not served by this lookup, in line with getPatchesByType, which returns
  // no patches for them. The result is -1000 even though both have a graded 5 in the bar.
  EXPECT_EQ(set.getMaxDeltaEByType(Types::Gray), -1000);
  EXPECT_EQ(set.getMaxDeltaEByType(Types::CMYK), -1000);
}

TEST_F(PatchSetStatisticsTest, SpotCountsAndSummary) {
  add(Types::Spot, Results::Pass, 1, 100, false);
  add(Types::Spot, Results::Caution, 3, 100, false);
  add(Types::Spot, Results::None, 0, 100, false);
  add(Types::Spot, Results::Fail, 9, 100, false)->ignoreTest = true;
  add(Types::Spot, Results::Fail, 9, 50, false);  // a tint's grade is not a spot's
  // Only the pass and the caution count: the ungraded spot, the ignored failure and the failed
  // tint are left out.
  EXPECT_EQ(set.SpotsMeasured(), 2);
  EXPECT_EQ(set.SpotsPassed(), 1);
  EXPECT_EQ(set.SpotsCaution(), 1);
  EXPECT_EQ(set.SpotsFail(), 0);
  EXPECT_EQ(set.SpotResult(), Results::Caution);

  // One failed spot outweighs the others in the summary.
  add(Types::Spot, Results::Fail, 9, 100, false);
  EXPECT_EQ(set.SpotResult(), Results::Fail);

  PatchSet passing;
  for (int i = 0; i < 2; ++i) {
    auto spot = gradedPatch(Types::Spot, Results::Pass);
    passing.addPatch(spot, false);
  }
  EXPECT_EQ(passing.SpotResult(), Results::Pass);
}

// --- Tests and overall status ------------------------------------------------------------------

TEST_F(PatchSetStatisticsTest, ListTestGradesWorstFirstOverPatchesWithResults) {
  // Builds loose patches that are not filed in the set; test grades the list it is given, not the
  // bar.
  const auto list = [&](std::initializer_list<Results> grades) {
    PatchSet::PatchList patches;
    for (const Results grade : grades) patches << gradedPatch(Types::Primary, grade);
    return patches;
  };
  EXPECT_EQ(set.test(list({Results::Pass, Results::Caution, Results::Fail, Results::Pass})), Results::Fail);
  // A patch without a result is skipped and does not pull the grade down to None. None comes out
  // only when no patch has a result that counts.
  EXPECT_EQ(set.test(list({Results::Pass, Results::Caution, Results::None})), Results::Caution);
  EXPECT_EQ(set.test(list({Results::Pass, Results::None})), Results::Pass);
  EXPECT_EQ(set.test(list({Results::None})), Results::None);
  EXPECT_EQ(set.test({}), Results::None);
  PatchSet::PatchList ignored = list({Results::Fail, Results::Pass});
  ignored.first()->ignoreTest = true;
  EXPECT_EQ(set.test(ignored), Results::Pass);
}

TEST_F(PatchSetStatisticsTest, CMYKTestsGradeTheDeltaEFigures) {
  // With a single patch the average and the maximum are the same number, so the two grades differ
  // only through their tolerances: 3.7 fails against 3.5 and passes against 5.0.
  const Patch patch = add(Types::Primary, Results::Pass);
  const struct {
    double deltaE;
    Results average;  // against 3.5
    Results maximum;  // against 5.0
  } cases[] = {{3.0, Results::Pass, Results::Pass},
               {3.4, Results::Caution, Results::Pass},
               {3.7, Results::Fail, Results::Pass},
               {4.9, Results::Fail, Results::Caution},
               {5.3, Results::Fail, Results::Fail}};
  for (const auto& c : cases) {
    patch->computedDE = c.deltaE;
    EXPECT_EQ(set.TestAverageCMYK(), c.average) << c.deltaE;
    EXPECT_EQ(set.TestMaxCMYK(), c.maximum) << c.deltaE;
  }
}

TEST_F(PatchSetStatisticsTest, NeutralTestsGradeMagnitudes) {
  const Patch gray = addGray(Results::Pass, -1.6, 0.2);
  const struct {
    double weightedL;
    Results average;  // against 1.5
    Results maximum;  // against 3.0
  } cases[] = {{-1.6, Results::Caution, Results::Pass},
               {-1.7, Results::Fail, Results::Pass},
               {-1.2, Results::Pass, Results::Pass},
               {-3.5, Results::Fail, Results::Fail}};
  // The sign is dropped before grading; otherwise these negative values would all pass. The
  // caution band also reaches past the limit: 1.6 against 1.5 is a Caution, 1.7 a Fail.
  for (const auto& c : cases) {
    gray->ComputedWL = c.weightedL;
    EXPECT_EQ(set.testAverageNeutralWL(), c.average) << c.weightedL;
    EXPECT_EQ(set.testMaxNeutralsWL(), c.maximum) << c.weightedL;
  }
  // One value, two limits: 2.95 is far above the average limit of 1.5 but just under the maximum
  // limit of 3.0.
  gray->ComputedWCH = -2.95;
  EXPECT_EQ(set.testAverageNeutralWCH(), Results::Fail);
  EXPECT_EQ(set.testMaxNeutralsWCH(), Results::Caution);

  // Greys whose weighted lightness could not be computed are left out; none left grades none.
  gray->ComputedWL = -1000;
  EXPECT_EQ(set.testAverageNeutralWL(), Results::None);
  // The chroma-hue figure is still there, but a limit of 0 means no grade.
  set.getTolerances()->ToleranceGrayAvg = 0;
  EXPECT_EQ(set.testAverageNeutralWCH(), Results::None);
}

TEST_F(PatchSetStatisticsTest, BlackTintTestsAverageOnlyComputedWeightedLightness) {
  add(Types::Black, Results::Pass, 2);  // a solid: its weighted lightness stays -1000
  addBlackTint(Results::Pass, 1.0);
  addBlackTint(Results::Fail, -1000);
  // Only the 1.0 enters the mean. Taking in either -1000 would push its magnitude far past the
  // limit and turn the grade into Fail.
  EXPECT_EQ(set.testAverageNeutralWLBlack(), Results::Pass);
  addBlackTint(Results::Pass, 2.0);
  EXPECT_EQ(set.testAverageNeutralWLBlack(), Results::Caution);  // mean 1.5 against 1.5
}

TEST_F(PatchSetStatisticsTest, EmptyOrUngradedBarHasNoStatusEvenWithoutTolerances) {
  EXPECT_EQ(set.getOveralStatus(), Results::None);
  add(Types::Primary, Results::None, 8);
  // The set already holds its own copy from the patch filed above, while bare has no tolerances to
  // fall back on. Both must answer None, so the check for graded patches has to come before any
  // use of tolerances.
  T7NCM::setDefaultTolerance(nullptr);
  PatchSet bare;
  EXPECT_EQ(bare.getOveralStatus(), Results::None);
  EXPECT_EQ(set.getOveralStatus(), Results::None);
}

TEST_F(PatchSetStatisticsTest, OverallStatusIsTheWorstOfTheElevenGrades) {
  add(Types::Primary, Results::Pass, 1);
  add(Types::Spot, Results::Pass, 1, 100, false);
  addGray(Results::Pass, 0.5, 0.5);
  // There is no substrate and no black in the bar yet, and that does not hold the status below
  // Pass.
  EXPECT_EQ(set.getOveralStatus(), Results::Pass);

  // Outside the status: black tints' neutral tests, tints' own grades, builds' own grades.
  addBlackTint(Results::Fail, 9);
  add(Types::Spot, Results::Fail, 9, 50, false);
  // The Fail stored on this build is not read, but its difference of 1 still enters the average
  // and the maximum, where it passes.
  add(Types::CMYK, Results::Fail, 1);
  EXPECT_EQ(set.testMaxNeutralsWLBlack(), Results::Fail);
  EXPECT_EQ(set.getOveralStatus(), Results::Pass);

  // The grade of the substrate is read directly from its Result. Its difference does not count in
  // the colour-difference figures.
  const Patch paper = add(Types::Substrate, Results::Caution, 1);
  EXPECT_EQ(set.getOveralStatus(), Results::Caution);
  paper->Result = Results::Fail;
  EXPECT_EQ(set.getOveralStatus(), Results::Fail);
  // Set back to Pass so that the failure below can only come from the new grey.
  paper->Result = Results::Pass;
  // The 3.9 exceeds the maximum limit of 3.0. It also lifts the mean to (0.5 + 3.9) / 2 = 2.2,
  // above the average limit of 1.5.
  addGray(Results::Pass, 0.5, 3.9);  // the grey maximum fails
  EXPECT_EQ(set.getOveralStatus(), Results::Fail);
}
