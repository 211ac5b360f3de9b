// The G7 panel as its hosts make it: its controls, their places before and after the hosts size it,
// and its two pages drawn with a judged job in both appearances.
#include "G7ResultsFixture.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/SpiderPlot.h"
#include "platform/Fonts.h"
#include "g7_results/G7ResultsTable.h"
#include "support/ScreenshotsFixture.h"

namespace {

using G7ResultsLayoutTest = G7ResultsTest;

// A control's position is relative to its own parent, which may be a page inside the panel, so it
// is mapped from there. The panel must be that parent or one of its ancestors.
QRect frameIn(const QWidget* control, const QWidget* panel) {
  return QRect(control->parentWidget()->mapTo(panel, control->pos()), control->size());
}

// The panel placed in a host of that size with all four edges locked, as the QC panel and the
// history browser place it, on the window's background.
std::unique_ptr<QWidget> hostOf(G7Results& panel, int width, int height) {
  // The order matters: host and panel both measure 1016 by 632 when the edges are locked, so all
  // four margins are zero. The resize at the end then carries the panel along, and a host of 1008
  // by 720 gives a panel of 1008 by 720.
  auto host = std::make_unique<QWidget>();
  host->resize(1016, 632);
  host->setAutoFillBackground(true);
  QPalette palette = host->palette();
  palette.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  host->setPalette(palette);
  // From here the host owns the panel and deletes it as its child, so the panel must have been
  // made with new and must not be deleted elsewhere.
  panel.setParent(host.get());
  panel.setGeometry(0, 0, 1016, 632);
  LockingLayout::lock(&panel, LockingLayout::LockAll);
  host->resize(width, height);
  return host;
}

}  // namespace

TEST_F(G7ResultsLayoutTest, ANewPanelShowsTheSummaryPageWithEveryFigureNA) {
  EXPECT_EQ(panel->size(), QSize(1016, 632));
  EXPECT_EQ(panel->labels().size(), 77);
  EXPECT_EQ(panel->PagePanel1()->currentIndex(), 0);
  for (int row = 0; row < 12; ++row)
    for (const ThemeLabel* label : rowLabels(row)) EXPECT_EQ(label->text(), "N/A") << row;
  for (const ThemeLabel* label : tally() + Labels{panel->overallResults()}) EXPECT_EQ(label->text(), "N/A");
  for (const ThemeLabel* label : panel->labels()) EXPECT_EQ(label->textColor(), T7NGUI::SmartBlack());
  // The panel is never shown in this test, so isVisible would be false for everything. isHidden
  // tells whether a control was hidden on its own account.
  for (const QWidget* chart : QList<QWidget*>{panel->allDotGain(), panel->ToneValueLabel(), panel->outputValue(0),
                                               panel->InputValue(4)})
    EXPECT_TRUE(chart->isHidden());
  EXPECT_FALSE(panel->visualizeButton()->isHidden());
  EXPECT_TRUE(panel->visualizeButton()->isEnabled());  // before a job it opens an empty 3D view
  EXPECT_FALSE(panel->ReportButton()->isEnabled());
  EXPECT_EQ(panel->ReportButton()->caption(), "Export report to PDF");
  EXPECT_TRUE(panel->SimpleButton1()->isEnabled());
  EXPECT_EQ(panel->thePatchSet(), nullptr);
  // A new panel starts at 0, while one that was handed no job stands at -1.
  EXPECT_EQ(panel->LastUpdate(), 0);
}

// Each control is reached in two ways, by its accessor and by name with index, and both must give
// the same object. The frames are in panel coordinates at the size the panel is made with, before
// any host stretches it.
TEST_F(G7ResultsLayoutTest, ControlsAreFoundByNameAndIndexAtTheirPlacesInTheirStyles) {
  struct Case {
    const char* name;
    int index;
    QWidget* accessor;
    QRect frame;
    QString text;
    const char* face;
    double size;
  };
  // An index of -1 marks a control that stands alone; the others are members of a numbered group.
  // The names are looked up as strings, so renaming a control breaks its lookup at run time and
  // not at compile time.
  const Case cases[] = {
      {"overallResults", -1, panel->overallResults(), {411, 0, 252, 38}, "N/A", "Arial Bold", 28},
      {"ValueLabel", -1, panel->ValueLabel(), {380, 44, 75, 26}, "Value", "Arial Bold", 18},
      {"ProcessColorLabel", -1, panel->ProcessColorLabel(), {20, 106, 220, 28}, "Primary and overprint",
       "Arial Bold", 18},
      {"weightedDeltaCH1", -1, panel->weightedDeltaCH1(), {20, 452, 220, 22}, "w∆CH avg", "Arial", 16},
      {"SubstrateResults", 0, panel->SubstrateResults(0), {252, 75, 152, 22}, "N/A", "Courier New Bold", 16},
      {"WeightedDeltaCHResultsAvg", 2, panel->WeightedDeltaCHResultsAvg(2), {544, 452, 114, 22}, "N/A",
       "Courier New Bold", 16},
      {"ToleranceLabel1", -1, panel->ToleranceLabel1(), {217, 483, 90, 26}, "Passed", "Arial Bold", 18},
      {"weightedDeltaCH2", -1, panel->weightedDeltaCH2(), {20, 508, 170, 22}, "Spot color results", "Arial", 16},
      {"outputValue", 3, panel->outputValue(3), {854, 297, 37, 20}, "100%", "Arial Narrow", 12},
      {"InputValue", 0, panel->InputValue(0), {686, 460, 37, 20}, "0%", "Arial Narrow", 12},
      {"ToneValueLabel", -1, panel->ToneValueLabel(), {670, 281, 205, 26}, "TVI", "Arial Bold", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    auto* label = static_cast<ThemeLabel*>(c.accessor);
    EXPECT_EQ(panel->control(c.name, c.index), label);
    EXPECT_EQ(frameIn(label, panel.get()), c.frame);
    EXPECT_EQ(label->text(), c.text);
    // The whole font is compared, so a different weight or size fails even where the text and the
    // frame still agree.
    EXPECT_EQ(label->font(), Fonts::font(c.face, c.size));
  }
  EXPECT_EQ(panel->control("SpiderPlot1"), panel->SpiderPlot1());
  EXPECT_EQ(frameIn(panel->SpiderPlot1(), panel.get()), QRect(670, 50, 205, 205));
  EXPECT_EQ(frameIn(panel->allDotGain(), panel.get()), QRect(702, 310, 150, 150));
  EXPECT_EQ(panel->control("datalist"), panel->datalist());
  // Both an unknown name and an index past the end give null: a summary row has labels 0 to 2, so
  // 3 is the first that doesn't exist.
  EXPECT_EQ(panel->control("nothing"), nullptr);
  EXPECT_EQ(panel->control("CMYResults", 3), nullptr);
}

// The pages take the host's height less 80: 720 gives 640 and 635 gives 555. The two buttons, 60
// high, start where the pages end, which leaves 20 below them.
TEST_F(G7ResultsLayoutTest, TheHostsSizesStretchThePagesListAndSwitchAndMoveTheReportButton) {
  struct Case {
    const char* host;
    int height;
    int pages;
  } cases[] = {{"QC panel", 720, 640}, {"history browser", 635, 555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // A fresh panel for each height, so that no size left by the previous host can influence the
    // result. It is destroyed with its host at the end of the pass.
    auto& shown = *new G7Results;  // the host's from here on
    const auto host = hostOf(shown, 1008, c.height);
    showAndWait(*host);
    EXPECT_EQ(shown.PagePanel1()->geometry(), QRect(0, 0, 1008, c.pages));
    EXPECT_EQ(shown.SimpleButton1()->geometry(), QRect(0, c.pages, 742, 60));
    // The report button keeps to the right edge: 754 + 254 = 1008. The switch ends at 742, so a
    // gap of 12 remains between them.
    EXPECT_EQ(shown.ReportButton()->geometry(), QRect(754, c.pages, 254, 60));
    // The summary page's controls stay where they were drawn.
    EXPECT_EQ(frameIn(shown.SpiderPlot1(), &shown), QRect(670, 50, 205, 205));
    EXPECT_EQ(frameIn(shown.sResult(), &shown), QRect(544, 508, 90, 22));
    EXPECT_EQ(frameIn(shown.outputValue(0), &shown), QRect(854, 413, 37, 20));
    // The list's page takes its size when it is first shown.
    shown.SimpleButton1()->Press();
    // The list stops 20 short of the page's height, so it is 620 high for the first host and 535
    // for the second.
    EXPECT_EQ(frameIn(shown.datalist(), &shown), QRect(0, 0, 1008, c.pages - 20));
  }
}

// --- Pictures -------------------------------------------------------------------------------------

using G7ResultsScreenshots = ScreenshotsOf<G7ResultsTest>;

// A measured sheet on both pages, at the size each host gives the panel.
TEST_P(G7ResultsScreenshots, BothPagesOfAJudgedSheet) {
  const struct {
    const char* host;
    int height;
  } hosts[] = {{"qc", 720}, {"history", 635}};
  // One sheet serves both hosts, so their pictures differ by size and not by figures.
  const auto sheet = measuredSheet();
  for (const auto& host : hosts) {
    SCOPED_TRACE(host.host);
    // The panel is made inside the test body, after the fixture has set up the appearance this run
    // is for.
    auto& shown = *new G7Results;  // the host's from here on
    const auto window = hostOf(shown, 1008, host.height);
    shown.setPatchSet(sheet, true);
    save(*window, QStringLiteral("g7-summary-%1").arg(host.host));
    // The summary is saved before the press, as the switch leaves the panel on the patch list.
    shown.SimpleButton1()->Press();
    save(*window, QStringLiteral("g7-patches-%1").arg(host.host));
  }
}

// The suite runs once for false and once for true, and appearanceName turns the flag into the
// readable part of the test's name.
INSTANTIATE_TEST_SUITE_P(Appearances, G7ResultsScreenshots, ::testing::Bool(), appearanceName);
