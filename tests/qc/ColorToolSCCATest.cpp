// Substrate correction from the QC panel: its refusals, its question and its outcome.
#include "ColorToolFixture.h"
#include "ColorToolMenuCommands.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"

namespace {

using Commands = ColorToolMenuCommands;

// Paper, cyan and a spot colour on the panel, the process patches measured; the graph page on
// show so that a correction's return to the dashboard shows.
class ColorToolSCCATest : public ColorToolTest {
protected:
  void SetUp() override {
    ColorToolTest::SetUp();
    loadBar();
  }

  // Patches and set are made anew on each call, so a case that clears an aim or marks the set as
  // corrected leaves nothing behind. The spot colour gets no sample: the confirmed correction
  // below goes through all the same, so an unmeasured spot does not count as incomplete.
  void loadBar() {
    paperPatch = substratePatch();
    cyan = processPatch(0);
    spot = spotPatch("Orange");
    set = std::make_shared<PatchSet>();
    for (const Patch& patch : {paperPatch, cyan, spot}) set->addPatch(patch, false);
    set->setMeasurement(paperPatch, paper(-0.05));
    set->setMeasurement(cyan, ink(0, 1));
    tool->TheColorBar()->setPatchSet(set);
    tool->PagePanel1()->setCurrentIndex(2);
  }

  QString shown() const {
    QStringList texts;
    for (const auto& asked : questions) texts << asked.kind + ": " + asked.title + " / " + asked.text;
    return texts.join(" | ");
  }

  std::shared_ptr<PatchSet> set;
  Patch paperPatch, cyan, spot;
};

TEST_F(ColorToolSCCATest, RefusalsAreExplainedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    QString message;
  };
  // Each `prepare` runs on a freshly loaded bar and spoils one condition, so the message can be
  // traced to that condition.
  const Case cases[] = {
      {"empty bar", [this] { tool->TheColorBar()->setPatchSet(std::make_shared<PatchSet>()); },
       "Substrate required / SCCA requires a defined substrate to be measured"},
      {"paper without aim",
       [this] {
         auto bar = std::make_shared<PatchSet>();
         bar->addPatch(substratePatch(false), false);
         tool->TheColorBar()->setPatchSet(bar);
       },
       "Substrate not defined / SCCA requires a defined substrate to be measured"},
      {"cyan unmeasured", [this] { cyan->setSampleValue(nullptr); },
       "Incomplete measurements / Please measure all the patches before proceeding"},
      {"cyan's aim changed", [this] { cyan->ProcessLab = nullptr; },
       "Incompatible measurements / The reference values have been modified from their original values"},
      {"corrected before", [this] { set->SCCAApplied = true; },
       "Already adapted / SCCA has already been applied to this patch set"},
  };
  // With yes as the answer, a refusal that failed to stop the command would let the correction
  // run, and the checks on the patch and the page would show it.
  answer = true;
  for (const Case& test : cases) {
    loadBar();
    questions.clear();
    test.prepare();
    EXPECT_TRUE(Commands::applySCCA(*tool)) << test.what;
    EXPECT_EQ(shown(), "message: " + test.message) << test.what;
    EXPECT_FALSE(cyan->isAdapted) << test.what;
    EXPECT_EQ(tool->PagePanel1()->currentIndex(), 2) << test.what;
  }
  // Events pile up over all rounds, so one check after the loop covers every case.
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(ColorToolSCCATest, SubstrateDeltaEOutsideTwoToFiveWarnsAndADeclineChangesNothing) {
  const QString ask = "Are you sure you want to apply correction?\n\nThis cannot be undone.";
  // Both limits belong to the accepted range: 2.0 and 5.0 get the plain question, while 1.2 and
  // 6.3 get a warning line in front of the same text.
  const std::pair<double, QString> cases[] = {
      {1.2, "Substrate Delta E is < 2.0.\n" + ask},
      {2.0, ask},
      {5.0, ask},
      {6.3, "Substrate Delta E is > 5.0, SCCA may be unreliable for this data set.\n" + ask},
  };
  const auto cyanAim = cyan->ProcessLab;
  answer = false;
  for (const auto& [deltaE, question] : cases) {
    questions.clear();
    // Written straight into the patch, because a measured colour would hardly land on exactly 2.0
    // or 5.0.
    paperPatch->computedDE = deltaE;
    EXPECT_TRUE(Commands::applySCCA(*tool));
    EXPECT_EQ(shown(), "T7NMessageBoxConfirm: Confirm / " + question) << deltaE;
  }
  EXPECT_FALSE(set->SCCAApplied);
  EXPECT_EQ(cyan->ProcessLab, cyanAim);
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 2);
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(ColorToolSCCATest, ConfirmedCorrectionShowsTheFirstPatchOnTheDashboard) {
  // The spot is the last patch, so the jump to the first one shows in the selection.
  tool->TheColorBar()->setSelectedPatch(spot);
  // Kept as a pointer: the correction gives the patch another aim object.
  const auto cyanAim = cyan->ProcessLab;
  answer = true;
  EXPECT_TRUE(Commands::applySCCA(*tool));
  EXPECT_TRUE(set->SCCAApplied);
  EXPECT_TRUE(cyan->isAdapted);
  EXPECT_NE(cyan->ProcessLab, cyanAim);
  // The correction adapts the process colour and leaves the spot colour alone.
  EXPECT_FALSE(spot->isAdapted);
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(tool->TheColorBar()->getSelectedPatch(), paperPatch);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].first, "scca_applied");
  EXPECT_TRUE(events[0].second.isEmpty());

  // The answer is still yes, so the second run is stopped by the set's own mark, before any
  // question.
  questions.clear();
  EXPECT_TRUE(Commands::applySCCA(*tool));
  EXPECT_EQ(shown(), "message: Already adapted / SCCA has already been applied to this patch set");
}

TEST_F(ColorToolSCCATest, FailedCorrectionSaysSoInAPlainBoxAndIsStillRecorded) {
  set->fixed = true;  // a recorded job: the set refuses the correction itself
  answer = true;
  EXPECT_TRUE(Commands::applySCCA(*tool));
  // The confirmation comes first in the joined text, hence the comparison of the end. The two
  // spaces after "message:" come from the empty title between the separators.
  EXPECT_TRUE(shown().endsWith("message:  / There was a problem applying SCCA"));
  EXPECT_FALSE(set->SCCAApplied);
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 2);
  // The event is recorded even though the correction failed, so it counts confirmed attempts, not
  // successes.
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].first, "scca_applied");
}

}  // namespace
