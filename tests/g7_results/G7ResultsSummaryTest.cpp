// The G7 panel's summary rows, spot tally and overall result, from jobs whose figures are set
// directly, judged against the default tolerances (substrate 3.0, primaries 3.5, overprints 4.2,
// black 5.0, grey max 3.0 and average 1.5, CMYK average 3.5 and max 5.0).
#include <limits>

#include "G7ResultsFixture.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/SimpleButton.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/SpiderPlot.h"

namespace {

// Not-a-number compares false with everything, itself included, so a plain "at or below -255" test
// would let it through to the label.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The cases pair each summary row with the smallest job that fills it: a single patch, so that a
// maximum and an average over it come to the same figure.
class G7ResultsSummaryTest : public G7ResultsTest {
protected:
  // What a row is judged on: a job holding the figure, and the row's criteria text.
  struct RowCase {
    const char* name;
    // Adds one patch to the set so that the row under test shows exactly this figure with this
    // grade. Other rows may be filled too; the test looks only at its own.
    std::function<void(PatchSet&, double figure, Results grade)> job;
    double tolerance;
    QString criteria;
    double sign = 1;  // the weighted maxima are shown with their sign and graded by their magnitude
  };

  // The twelve rows in the order they are written.
  static QList<RowCase> rowCases() {
    // The closure keeps the role by value, because it is called long after this helper has
    // returned.
    const auto role = [](Types type) {
      return [type](PatchSet& set, double figure, Results grade) { add(set, type, grade, figure); };
    };
    const auto blackTint = [](PatchSet& set, double figure, Results grade) { addBlackTint(set, grade, figure); };
    // The other weighted figure is set to 0, so a row that read the wrong one of the two would
    // show 0.00 and fail the comparison.
    const auto grayL = [](PatchSet& set, double figure, Results grade) { addGray(set, grade, figure, 0); };
    const auto grayCH = [](PatchSet& set, double figure, Results grade) { addGray(set, grade, 0, figure); };
    // The position in this list is the row number passed to rowLabels, so the order here must
    // match the order of names there.
    return {
        {"substrate", role(Types::Substrate), 3.0, "CIE2000 ≤ 3.0"},
        {"CMY max", role(Types::Primary), 3.5, "CIE2000 ≤ 3.5"},
        {"RGB max", role(Types::Overprint), 4.2, "CIE2000 ≤ 4.2"},
        {"black max", role(Types::Black), 5.0, "CIE2000 ≤ 5.0"},
        {"black w∆L max", blackTint, 3.0, "w∆L ≤ 3.0", -1},
        {"black w∆L avg", blackTint, 1.5, "w∆L ≤ 1.5"},
        {"CMYK avg", role(Types::CMYK), 3.5, "CIE2000 ≤ 3.5"},
        {"CMYK max", role(Types::CMYK), 5.0, "CIE2000 ≤ 5.0"},
        {"w∆CH max", grayCH, 3.0, "∆wCH ≤ 3.0", -1},
        {"w∆L max", grayL, 3.0, "w∆L ≤ 3.0", -1},
        {"w∆CH avg", grayCH, 1.5, "w∆CH ≤ 1.5"},
        {"w∆L avg", grayL, 1.5, "w∆L ≤ 1.5"},
    };
  }
};

}  // namespace

TEST_F(G7ResultsSummaryTest, EachRowShowsItsFigureAndGradePassingInCautionAndFailing) {
  struct Grade {
    double fromTolerance;
    Results result;
    const char* word;
  };
  const Grade grades[] = {{-1.0, Results::Pass, "Pass"}, {-0.1, Results::Caution, "Caution"},
                          {1.0, Results::Fail, "Fail"}};
  const QList<RowCase> cases = rowCases();
  for (int index = 0; index < cases.size(); ++index) {
    for (const Grade& grade : grades) {
      const RowCase& c = cases[index];
      SCOPED_TRACE(std::string(c.name) + " " + grade.word);
      // A new set for each grade, since patches left from the previous pass would mix into the
      // maximum and the average.
      auto job = std::make_shared<PatchSet>();
      // The sign applies to the sum, not to the tolerance alone. The weighted maximum of a black
      // tint failing by 1 is -1 × (3.0 + 1.0) = -4.00: it is shown as -4.00 and still fails,
      // though it is less than 3.0.
      const double figure = c.sign * (c.tolerance + grade.fromTolerance);
      c.job(*job, figure, grade.result);
      panel->setPatchSet(job, true);
      EXPECT_EQ(row(rowLabels(index)),
                c.criteria + "|" + QString::number(figure, 'f', 2) + "|" + QString(grade.word));
      // The colour is checked as well as the word, because the two are set separately on the
      // label.
      EXPECT_EQ(colourOf(rowLabels(index)[2]), resultColour(grade.result));
    }
  }
}

TEST_F(G7ResultsSummaryTest, AJobWithoutGreysShowsNAInTheGreyRowsBesideTheirCriteria) {
  auto job = std::make_shared<PatchSet>();
  // One primary patch gives the panel something to judge, so the grey rows are empty for want of
  // greys and not for want of a job.
  add(*job, Types::Primary, Results::Pass, 2);
  panel->setPatchSet(job, false);
  EXPECT_EQ(row(rowLabels(8)), "∆wCH ≤ 3.0|N/A|N/A");
  EXPECT_EQ(row(rowLabels(9)), "w∆L ≤ 3.0|N/A|N/A");
  EXPECT_EQ(row(rowLabels(10)), "w∆CH ≤ 1.5|N/A|N/A");
  EXPECT_EQ(row(rowLabels(11)), "w∆L ≤ 1.5|N/A|N/A");
  // An empty result takes the ordinary text colour, so "N/A" doesn't look like a grade.
  for (int index = 8; index < 12; ++index) EXPECT_EQ(colourOf(rowLabels(index)[2]), textColour());
  // No spot colour was measured either.
  for (const ThemeLabel* label : tally()) EXPECT_EQ(label->text(), "N/A");
  // Rows without a figure don't count against the job: the primary alone makes it pass.
  EXPECT_EQ(panel->overallResults()->text(), "Pass");
}

// The cases stand on both sides of the limit: -254.99 is still printed as a number, -255 is not.
// Zero is a real figure and prints as 0.00, while its missing grade leaves the result text empty
// and not "N/A".
TEST_F(G7ResultsSummaryTest, OnlyAFigureAtOrBelowMinus255OrNotFiniteIsShownAsNA) {
  struct Case {
    double value;
    Results result;
    QString shown;
  } cases[] = {
      {-254.99, Results::Fail, "-254.99|Fail"}, {-255, Results::None, "N/A|N/A"},
      {-1000, Results::None, "N/A|N/A"},        {kNaN, Results::Fail, "N/A|N/A"},
      {kInfinity, Results::Fail, "N/A|N/A"},    {-kInfinity, Results::None, "N/A|N/A"},
      {0, Results::None, "0.00|"},  // a tolerance of 0 tests nothing
  };
  const Labels labels = rowLabels(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The row is written directly, without a job, so values can be tried that a set's own
    // calculation might never hand over.
    panel->writeResults("CIE2000 ≤ 3.0", c.value, c.result, labels);
    EXPECT_EQ(labels[1]->text() + "|" + labels[2]->text(), c.shown);
    // The colour of the result follows the result, also beside "N/A".
    EXPECT_EQ(colourOf(labels[2]), c.result == Results::None ? textColour() : resultColour(c.result));
  }
}

// The values go in through the patches, so they pass through the model's maxima and averages
// before they reach the labels. The check is on the text shown, wherever on the way the value was
// caught.
TEST_F(G7ResultsSummaryTest, FiguresADamagedJobFileLeftNotFiniteShowNoNumber) {
  auto job = std::make_shared<PatchSet>();
  add(*job, Types::Primary, Results::Fail, kNaN);
  add(*job, Types::Substrate, Results::Fail, kInfinity);
  addGray(*job, Results::Fail, kNaN, -kInfinity);
  panel->setPatchSet(job, false);
  for (int index = 0; index < 12; ++index) {
    SCOPED_TRACE(index);
    // The comparison ignores case but can't mistake "N/A" for "nan", because of the slash.
    for (const ThemeLabel* label : rowLabels(index)) EXPECT_FALSE(label->text().contains("nan", Qt::CaseInsensitive));
    EXPECT_FALSE(rowLabels(index)[1]->text().contains("inf", Qt::CaseInsensitive));
  }
  // The primaries row has one patch and that patch has no usable figure, so the row must fall back
  // to "N/A" and not to 0.00.
  EXPECT_EQ(rowLabels(1)[1]->text(), "N/A");
}

TEST_F(G7ResultsSummaryTest, ABlackTintFailingLeavesTheOverallResultAndASpotFailingCountsAsTheJobsStatusHasIt) {
  auto job = std::make_shared<PatchSet>();
  add(*job, Types::Primary, Results::Pass, 2);
  // 4.5 is above both limits for a black tint, 3.0 for the maximum and 1.5 for the average, so
  // this single patch fails two rows.
  addBlackTint(*job, Results::Fail, 4.5);
  panel->setPatchSet(job, false);
  EXPECT_EQ(rowLabels(4)[2]->text(), "Fail");
  EXPECT_EQ(rowLabels(5)[2]->text(), "Fail");
  // The overall result is not the worst of the rows on show: two of them fail here and it still
  // says Pass.
  EXPECT_EQ(panel->overallResults()->text(), "Pass");
  EXPECT_EQ(colourOf(panel->overallResults()), resultColour(Results::Pass));

  // The overall result is the job's status, which the status tile and the report show too; the
  // model counts the spot solids' own grades in it.
  add(*job, Types::Spot, Results::Fail, 6, 100, false);
  add(*job, Types::Spot, Results::Pass, 1, 100, false);
  // Forced, so the new spot patches are counted whether or not adding them moved the set's
  // counter.
  panel->setPatchSet(job, true);
  // The tally reads pass, caution, fail. One spot passed and one failed, and a single failure is
  // enough to make the spot result Fail.
  EXPECT_EQ(panel->sPass()->text() + " " + panel->sCaution()->text() + " " + panel->sFail()->text(), "1 0 1");
  EXPECT_EQ(panel->sResult()->text(), "Fail");
  EXPECT_EQ(colourOf(panel->sResult()), resultColour(Results::Fail));
  EXPECT_EQ(panel->overallResults()->text(), "Fail");
}

// The last formula, 9, is outside the listed values and checks the fallback name. Such a number
// must still give readable criteria.
TEST_F(G7ResultsSummaryTest, CriteriaNameTheFormulaInUseWithTheToleranceInTheUsersLocale) {
  const QList<std::pair<T7NCM::DeltaETypes, QString>> formulas = {
      {T7NCM::DeltaETypes::CIE2000, "CIE2000"}, {T7NCM::DeltaETypes::CMC, "CMC"},
      {T7NCM::DeltaETypes::CIE94, "CIE94"},     {T7NCM::DeltaETypes::CIE76, "CIE76"},
      {T7NCM::DeltaETypes::WeightedLCH, "Weighted ∆LCH"}, {T7NCM::DeltaETypes::EvaluatedOnly, "Evaluated only"},
      {T7NCM::DeltaETypes(9), "∆E"},
  };
  auto job = std::make_shared<PatchSet>();
  add(*job, Types::Primary, Results::Pass, 2.5);
  for (const auto& [type, name] : formulas) {
    SCOPED_TRACE(name.toStdString());
    job->getTolerances()->DeltaEType = type;
    panel->setPatchSet(job, true);
    // These are the rows judged by the chosen colour difference. The others use the weighted
    // figures, whose names stay the same whatever formula is set, as row 4 shows.
    for (const int index : {0, 1, 2, 3, 6, 7}) EXPECT_TRUE(rowLabels(index)[0]->text().startsWith(name + " ≤ "));
    EXPECT_EQ(rowLabels(4)[0]->text(), "w∆L ≤ 3.0");
  }

  // The default locale holds for the whole process; the base TearDown sets it back to C. Both the
  // tolerance and the figure must follow it: 3.5 becomes "3,5" and 2.50 becomes "2,50".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  job->getTolerances()->DeltaEType = T7NCM::DeltaETypes::CIE2000;
  panel->setPatchSet(job, true);
  EXPECT_EQ(row(rowLabels(1)), "CIE2000 ≤ 3,5|2,50|Pass");
}

TEST_F(G7ResultsSummaryTest, NoneHandedInEmptiesEveryRowTheTallyAndTheChartButKeepsTheJob) {
  const auto job = measuredSheet();
  panel->setPatchSet(job, false);
  // Kept to compare with the result after the job is shown again. The assertions that follow make
  // sure that there is something to empty, or the checks after it would prove nothing.
  const QString spots = panel->sResult()->text();
  ASSERT_NE(spots, "N/A");
  ASSERT_TRUE(panel->ReportButton()->isEnabled());
  ASSERT_FALSE(panel->allDotGain()->isHidden());

  panel->setPatchSet(nullptr, true);
  for (int index = 0; index < 12; ++index) {
    SCOPED_TRACE(index);
    for (const ThemeLabel* label : rowLabels(index)) EXPECT_EQ(label->text(), "N/A");
    EXPECT_EQ(colourOf(rowLabels(index)[2]), textColour());
  }
  for (const ThemeLabel* label : tally()) EXPECT_EQ(label->text(), "N/A");
  EXPECT_EQ(colourOf(panel->sResult()), textColour());
  EXPECT_EQ(panel->overallResults()->text(), "N/A");
  EXPECT_EQ(colourOf(panel->overallResults()), textColour());
  EXPECT_TRUE(panel->allDotGain()->isHidden());
  EXPECT_TRUE(panel->ToneValueLabel()->isHidden());
  EXPECT_FALSE(panel->ReportButton()->isEnabled());
  // -1 marks that nothing is worked out, so the unforced call at the end computes the summary
  // although it brings the very same, unchanged job.
  EXPECT_EQ(panel->LastUpdate(), -1);
  // The panel still refers to the job after its display is emptied, so thePatchSet doesn't tell
  // whether figures are on show.
  EXPECT_EQ(panel->thePatchSet(), job);

  // With none, the next job is always worked out.
  panel->setPatchSet(job, false);
  // The spot result is back without force, which shows that the emptied state was noticed.
  EXPECT_EQ(panel->sResult()->text(), spots);
}

// The panel compares the job and its UpdateVersion with what it last worked out. The figure goes
// 2.00, 3.00, 4.00 and 1.00, so each step shows whether the summary was computed again.
TEST_F(G7ResultsSummaryTest, TheSummaryIsWorkedOutAgainForAnotherOrChangedJobOrWhenForced) {
  auto job = std::make_shared<PatchSet>();
  const Patch primary = add(*job, Types::Primary, Results::Pass, 2);
  panel->setPatchSet(job, false);
  EXPECT_EQ(panel->LastUpdate(), job->UpdateVersion);
  ASSERT_EQ(rowLabels(1)[1]->text(), "2.00");

  // Changed without its counter moving: only a forced call sees it.
  primary->computedDE = 3;
  panel->setPatchSet(job, false);
  EXPECT_EQ(rowLabels(1)[1]->text(), "2.00");
  panel->setPatchSet(job, true);
  EXPECT_EQ(rowLabels(1)[1]->text(), "3.00");

  primary->computedDE = 4;
  // Unlike writing the field directly, updatePatch moves the set's counter. Code that changes a
  // patch without it must force the panel, or the old figures stay.
  job->updatePatch(primary);
  ASSERT_NE(job->UpdateVersion, panel->LastUpdate());
  panel->setPatchSet(job, false);
  EXPECT_EQ(rowLabels(1)[1]->text(), "4.00");
  EXPECT_EQ(panel->LastUpdate(), job->UpdateVersion);

  // Another job is worked out whatever its counter.
  auto other = std::make_shared<PatchSet>();
  add(*other, Types::Primary, Results::Pass, 1);
  // With equal counters only the identity of the set can tell the two jobs apart. A panel that
  // compared counters alone would go on showing 4.00.
  other->UpdateVersion = job->UpdateVersion;
  panel->setPatchSet(other, false);
  EXPECT_EQ(rowLabels(1)[1]->text(), "1.00");
}

TEST_F(G7ResultsSummaryTest, ARefreshThatChangesNothingRepaintsNoSummaryLabel) {
  const auto job = measuredSheet();
  panel->resize(1008, 720);
  // A hidden widget gets no paint events, so the count would be zero for the wrong reason if the
  // panel were not on screen.
  showAndWait(*panel);
  panel->setPatchSet(job, true);
  QList<std::shared_ptr<PaintCounter>> counters;
  // Twelve rows of three labels, the four of the tally and the overall result make 41 labels under
  // watch.
  for (int index = 0; index < 12; ++index)
    for (ThemeLabel* label : rowLabels(index)) counters << std::make_shared<PaintCounter>(label);
  for (ThemeLabel* label : tally() + Labels{panel->overallResults()}) counters << std::make_shared<PaintCounter>(label);
  // This first round lets the paints caused by the setup run out, so the second counts only what
  // the repeated call brings about.
  for (const auto& counter : counters) counter->settle();

  // Forced, so everything is computed again and written to the labels. Equal text and colour must
  // then cost no repaint, which keeps a periodic refresh from flickering.
  panel->setPatchSet(job, true);
  int painted = 0;
  for (const auto& counter : counters) painted += counter->settle();
  EXPECT_EQ(painted, 0);
}

TEST_F(G7ResultsSummaryTest, TheToneValueChartShowsWithTheJobsTintsUnderTheCaptionOfItsToneMeasure) {
  const auto sheet = measuredSheet();
  panel->setPatchSet(sheet, false);
  // The curves come from the sheet's cyan tints at 25, 50 and 75; solids alone give none.
  EXPECT_GT(panel->allDotGain()->CurveCount(), 0);
  for (const QWidget* shown : QList<QWidget*>{panel->allDotGain(), panel->ToneValueLabel(), panel->InputValue(0),
                                               panel->InputValue(4), panel->outputValue(3)})
    EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
  EXPECT_EQ(panel->ToneValueLabel()->text(), "Tone value");
  // The switch sits in the job's tolerances, so the caption belongs to the job and changes only
  // when the summary is worked out again.
  sheet->getTolerances()->useMurrayDavies = true;
  panel->setPatchSet(sheet, true);
  EXPECT_EQ(panel->ToneValueLabel()->text(), "Dot gain");

  // The patch has the helper's default tint of 100, so the set has no tints. The chart and its
  // axis labels then disappear together, although the sheet before had shown them.
  auto solids = std::make_shared<PatchSet>();
  add(*solids, Types::Primary, Results::Pass, 2);
  panel->setPatchSet(solids, false);
  EXPECT_EQ(panel->allDotGain()->CurveCount(), 0);
  EXPECT_TRUE(panel->allDotGain()->isHidden());
  EXPECT_TRUE(panel->outputValue(0)->isHidden());
}

// The a*b* picture shows the sheet the figures show: worked out again with them, also where the
// set's counter saw no change (the host forces it), as the paper's contour is the plot's own.
TEST_F(G7ResultsSummaryTest, ThePictureIsWorkedOutWithTheFigures) {
  // Both plots are drawn by the same code on the same white ground, so equal pictures mean equal
  // content, pixel for pixel.
  const auto picture = [](SpiderPlot& plot) {
    QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    plot.render(&image);
    return image;
  };
  const auto sheet = measuredSheet();
  panel->setPatchSet(sheet, false);
  SpiderPlot& shown = *panel->SpiderPlot1();
  ASSERT_GT(shown.width(), 200);
  const QImage measured = picture(shown);
  // The readings are taken from the patches while the set stays the same object, so the panel
  // can't tell from its identity that something changed.
  for (const Patch& patch : sheet->getAllPatches()) patch->clear(false, true);

  panel->setPatchSet(sheet, true);
  EXPECT_EQ(row(rowLabels(0)), "CIE2000 ≤ 3.0|N/A|N/A");
  // A plot that never saw the measured sheet serves as the reference. It needs the same size and
  // alignment, or the pictures would differ for reasons that have nothing to do with the job.
  SpiderPlot unmeasured;
  unmeasured.resize(shown.size());
  unmeasured.alignment = shown.alignment;
  unmeasured.setPatchSet(sheet);
  const QImage cleared = picture(unmeasured);
  // Guards the comparison after it: if clearing the readings made no visible difference, a plot
  // that had not been updated would pass too.
  EXPECT_TRUE(cleared != measured);
  EXPECT_TRUE(picture(shown) == cleared) << "the picture keeps a marker of the measured sheet";
}
