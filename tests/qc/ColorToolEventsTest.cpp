// The QC panel's control events and its showing of a patch: advance modes, rows and compact
// rows, page switching, view navigation, the status indicator with the Save button, the trend
// page and the title.
#include <QCheckBox>
#include <QSignalSpy>

#include "support/SimulatedLibrary.h"
#include "ColorToolFixture.h"
#include "colour/CMCMYK.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "controls/UpDownArrows.h"
#include "dialogs/AveragingWindow.h"
#include "graphs/CHGraph.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/PredictionGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "graphs/SpectralCurveWidget.h"
#include "instruments/i1Pro.h"
#include "instruments/VEXODriverState.h"
#include "model/StripReference.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "trends/trending.h"
#include "support/ReadableTexts.h"
#include "support/ScreenshotsFixture.h"
#include "texts/Translations.h"

namespace {

// Fixture for the panel tests below. It builds small bars and jobs, hands them to the panel, and
// reads back what the base fixture recorded: reported events, screens and the questions put to the
// user. Tests mostly emit a control's signal or press its button, then compare the panel, the
// shown PatchSet and those records.
class ColorToolEventsTest : public ColorToolTest {
protected:
  using PatchSetPtr = std::shared_ptr<PatchSet>;

  // The instrument state is reached through a free function and outlives the test, so it is put
  // back before the base tears down; otherwise the double-click test would leave an instrument
  // connected for the next one.
  void TearDown() override {
    VEXO::detail::state().isConnected = false;
    ColorToolTest::TearDown();
  }

  // Cyan, magenta and yellow solids measured close to their aims, with the paper.
  static PatchSetPtr judgedBar() {
    // Paper goes in first, so it has index 0 and channels 0, 1 and 2 follow at 1, 2 and 3. Tests
    // that fetch a patch by index rely on this order.
    auto bar = std::make_shared<PatchSet>();
    auto paperPatch = substratePatch();
    paperPatch->setSampleValue(paper(0.005));
    bar->addPatch(paperPatch, true);
    for (qint64 channel : {0, 1, 2}) {
      auto solid = processPatch(channel);
      // The second argument grows with the channel: 1.00, 1.08 and 1.16, so the three solids do
      // not share one sample.
      solid->setSampleValue(ink(channel, 1.0 + 0.08 * channel));
      bar->addPatch(solid, true);
    }
    return bar;
  }
  // The same patches without samples, judged by the current tolerances.
  static PatchSetPtr job() {
    auto set = std::make_shared<PatchSet>();
    // Two patches, channels 0 and 1, with no paper; the refused-save test counts on the 2.
    for (qint64 channel : {0, 1}) set->addPatch(processPatch(channel), true);
    return set;
  }
  // A job like job() under other tolerances.
  static PatchSetPtr jobUnderOtherTolerances() {
    auto set = job();
    // The change is made on a copy, because current() hands out the shared system tolerances that
    // job() is judged by.
    auto other = current()->Copy();
    other->ToleranceSpot += 2;
    other->DeltaEType = T7NCM::DeltaETypes::CIE76;
    set->setTolerances(other);
    return set;
  }
  // Events are processed before returning, so layout and repaints that were only queued are done
  // when the test looks at the panel.
  void showBar(const PatchSetPtr& bar) {
    tool->TheColorBar()->setPatchSet(bar);
    QApplication::processEvents();
  }
  // The colour at the middle of the indicator's left edge, inside its rounded corners.
  QColor statusFill() {
    // grab() renders the widget afresh, so the colour read is what paints now and not a stored
    // property.
    const QImage tile = tool->statusButton()->grab().toImage();
    return tile.pixelColor(4, tile.height() / 2);
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& [name, parameters] : events) names << name;
    return names;
  }
  // Checks on the way that each recorded screen carries the title "colortool", so a test that
  // compares names covers the titles as well.
  QStringList screenNames() const {
    QStringList names;
    for (const Screen& screen : screens) {
      EXPECT_EQ(screen.title, "colortool");
      names << screen.className;
    }
    return names;
  }
  QStringList questionTitles() const {
    QStringList titles;
    for (const auto& question : questions) titles << question.title;
    return titles;
  }
};

// --- Advance modes ------------------------------------------------------------------------------

TEST_F(ColorToolEventsTest, TheAdvanceModeIsRestoredFromThePreferencesWhenThePanelOpens) {
  // A default-constructed QVariant is null and means the key is left out of the preferences, which
  // differs from a stored 0 or false.
  struct Case {
    const char* what;
    QVariant stored;     // "measureadvancemode"; null: absent
    QVariant closePatch;  // null: absent
    ColorTool::AdvanceMode mode;
    int segment;
  };
  using Mode = ColorTool::AdvanceMode;
  // A stored mode wins over "closepatch": 2 with false still gives AutoAdvance. Only without a
  // stored mode does the legacy flag decide, and with neither the result is AutoSelect. Stored
  // values 3 and 9 both end in Manual, even with the legacy flag on.
  const Case cases[] = {
      {"nothing stored: the legacy default", {}, {}, Mode::AutoSelect, 1},
      {"legacy setting off", {}, false, Mode::Manual, 0},
      {"legacy setting on", {}, true, Mode::AutoSelect, 1},
      {"manual", qint64(0), true, Mode::Manual, 0},
      {"auto select", qint64(1), false, Mode::AutoSelect, 1},
      {"auto advance, whatever the legacy setting", qint64(2), false, Mode::AutoAdvance, 2},
      {"scanning is not restored", qint64(3), true, Mode::Manual, 0},
      {"an unknown mode", qint64(9), true, Mode::Manual, 0},
  };
  for (const Case& test : cases) {
    // Each case starts from empty preferences, so a key from the case before cannot decide this
    // one.
    preferences->clear();
    if (!test.stored.isNull()) preferences->insert("measureadvancemode", test.stored);
    if (!test.closePatch.isNull()) preferences->insert("closepatch", test.closePatch);
    // The mode is static and shared by all panels. Setting it to AutoAdvance first means a panel
    // that restored nothing would fail the cases that expect Manual or AutoSelect.
    ColorTool::setAutoSelect(Mode::AutoAdvance);
    // A second panel beside the fixture's own, because the mode is restored on opening and the
    // fixture's panel is already open.
    ColorTool panel(jobStore, colorBars, catalogue);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(ColorTool::AutoSelect(), test.mode) << test.what;
    EXPECT_EQ(panel.AdvanceModeControl()->selectedIndex(), test.segment) << test.what;
    EXPECT_EQ(panel.AdvanceModeControl()->segment(1).toolTip, Translations::kAutoSelectTip()) << test.what;
    // The legacy road never writes the mode, so it runs again at the next start.
    EXPECT_EQ(preferences->contains("measureadvancemode"), !test.stored.isNull()) << test.what;
  }
  EXPECT_EQ(tool->AdvanceModeControl()->segment(0).toolTip, "Select the patch you want to measure");
  EXPECT_TRUE(tool->AdvanceModeControl()->segment(2).toolTip.startsWith("After a measurement is applied"));
}

TEST_F(ColorToolEventsTest, PressingASegmentStoresTheModeAndReportsItsName) {
  // The segment indices are also the numeric values of the modes, which the cast below and the
  // stored integer depend on.
  const std::pair<int, const char*> segments[] = {{0, "manual"}, {1, "auto_select"}, {2, "auto_advance"}};
  for (const auto& [index, name] : segments) {
    events.clear();
    // Emitting the signal runs the panel's handler without going through the control's mouse
    // handling.
    emit tool->AdvanceModeControl()->Pressed(index);
    EXPECT_EQ(int(ColorTool::AutoSelect()), index);
    // Written to the file at once.
    T7NDictionary stored(preferences->location(), QString());
    // A second dictionary opened on the same location reads what reached the file, not what the
    // live preferences object holds in memory.
    EXPECT_EQ(stored.integerValue("measureadvancemode"), index);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, "patch_selection_change");
    // The whole parameter set is compared, so an additional or missing parameter fails too.
    const GA4::Parameters expected = {{"setting_id", "patch_selection_mode"}, {"setting_value", QString(name)}};
    EXPECT_EQ(events[0].second, expected);
  }
}

// --- Rows and compact rows ----------------------------------------------------------------------

// The label always tells the rows the list draws and a strip reader reads: the arrows step to the
// next number of rows the patches fill, so 4 patches skip 3 rows (2 rows of 2) and 5 rows.
TEST_F(ColorToolEventsTest, TheArrowsStepToRowsThePatchesFillAndTheLabelTellsTheRowsDrawn) {
  enum Arrow { Up, Down };
  // One press of an arrow: the patches and rows before it, then the rows kept in the bar, the
  // label and the reported value after it.
  struct Case {
    qint64 patches, rows;
    Arrow arrow;
    qint64 after;
    const char* label;
    const char* reported;  // nullptr: nothing reported
  };
  // Steps start from the rows drawn, not the rows asked for: 4 patches asked for 3 rows lie in 2,
  // so up gives 4 and down gives 1. Up stops at 5. Ten patches with 33 rows are drawn in 10, and
  // the next fewer is 5 rows of 2; 66 patches go from 33 rows of 2 to 22 rows of 3. Without
  // patches the step is one row. With 0 rows, down sets 1 but reports nothing, as 1 row was drawn
  // already.
  const Case cases[] = {
      {4, 1, Up, 2, "2 Rows", "2"},        {4, 2, Up, 4, "4 Rows", "4"},     {4, 4, Up, 4, "4 Rows", nullptr},
      {4, 3, Up, 4, "4 Rows", "4"},        {4, 4, Down, 2, "2 Rows", "2"},   {4, 3, Down, 1, "1 Row", "1"},
      {4, 2, Down, 1, "1 Row", "1"},       {4, 1, Down, 1, "1 Row", nullptr}, {4, 0, Up, 2, "2 Rows", "2"},
      {4, 0, Down, 1, "1 Row", nullptr},   {10, 5, Up, 5, "5 Rows", nullptr}, {10, 33, Up, 33, "10 Rows", nullptr},
      // A bar that came with more than 5 rows still goes down.
      {10, 33, Down, 5, "5 Rows", "5"},    {66, 33, Down, 22, "22 Rows", "22"}, {0, 33, Down, 32, "32 Rows", "32"},
      {0, 4, Up, 5, "5 Rows", "5"},
  };
  for (const Case& test : cases) {
    const std::string what = std::to_string(test.patches) + " patches, " + std::to_string(test.rows) +
                             (test.arrow == Up ? " rows, up" : " rows, down");
    // A new bar for each case, since the arrows write the new number into the bar itself.
    auto bar = std::make_shared<PatchSet>();
    for (qint64 i = 0; i < test.patches; ++i) bar->addPatch(buildPatch(i, 20, 30, 0), false);
    bar->Rows = test.rows;
    showBar(bar);
    // Cleared after the bar is shown, so that only what the arrow press reports is counted.
    events.clear();
    if (test.arrow == Up) emit tool->UpDownArrows1()->UpPressed();
    else emit tool->UpDownArrows1()->DownPressed();
    EXPECT_EQ(bar->Rows, test.after) << what;
    EXPECT_EQ(tool->TheRowCount()->text(), test.label) << what;
    // The strip reference can be absent, and then there is nothing to compare. Otherwise its count
    // must equal the number before the space in the label, such as 4 in "4 Rows".
    if (const auto strip = tool->TheColorBar()->GetStripReference())
      EXPECT_EQ(QString::number(strip->RowCount), tool->TheRowCount()->text().section(' ', 0, 0)) << what;
    if (test.reported) {
      ASSERT_EQ(events.size(), 1) << what;
      EXPECT_EQ(events[0].first, "colorbar_rows_changed");
      EXPECT_EQ(events[0].second, (GA4::Parameters{{"value", QString(test.reported)}})) << what;
    } else {
      EXPECT_TRUE(events.isEmpty()) << what;
    }
  }
}

// Every way a bar reaches the list brings the label in line with it.
TEST_F(ColorToolEventsTest, TheRowLabelFollowsEveryBarTheListTakes) {
  // Rows is set directly on the set, without the arrows, so the label can only learn of it when
  // the list takes the bar.
  const auto barOf = [](qint64 patches, qint64 rows) {
    auto bar = std::make_shared<PatchSet>();
    for (qint64 i = 0; i < patches; ++i) bar->addPatch(buildPatch(i, 20, 30, 0), false);
    bar->Rows = rows;
    return bar;
  };
  showBar(barOf(4, 2));
  EXPECT_EQ(tool->TheRowCount()->text(), "2 Rows");
  // A saved job resumed from the history, as the main window hands it over.
  auto saved = barOf(6, 3);
  saved->stamp = QDateTime::currentDateTime();
  tool->ContinueHistory({saved});
  EXPECT_EQ(tool->TheRowCount()->text(), "3 Rows");
  // Asked for 3 rows, 7 patches lie in rows of 3, 3 and 1, 5 in rows of 2, 2 and 1, 4 in 2 rows of 2.
  tool->TheColorBar()->addPatch(buildPatch(90, 0, 0, 0), false);
  EXPECT_EQ(tool->TheRowCount()->text(), "3 Rows");
  // Deleting from the highest index down removes the last patch each time: index 6 leaves 6
  // patches, 5 leaves 5, and 4 leaves 4, where the label drops to 2.
  tool->TheColorBar()->Delete(6);
  tool->TheColorBar()->Delete(5);
  EXPECT_EQ(tool->TheRowCount()->text(), "3 Rows");
  tool->TheColorBar()->Delete(4);
  EXPECT_EQ(tool->TheRowCount()->text(), "2 Rows");
  // Clearing leaves no patches, and an empty list still reads "1 Row".
  tool->ClearForWorkspaceChange();
  EXPECT_EQ(tool->TheRowCount()->text(), "1 Row");
}

TEST_F(ColorToolEventsTest, CompactRowsAreReportedAndNotStored) {
  EXPECT_EQ(tool->TheRowCount()->text(), "1 Row");
  EXPECT_EQ(tool->TheColorBar()->DefaultRowHeight(), 94);
  // Toggling the box changes the row height between 94 and 40 at once, and each change is reported
  // once, switching off included.
  tool->CheckBox1()->setChecked(true);
  EXPECT_EQ(tool->TheColorBar()->DefaultRowHeight(), 40);
  tool->CheckBox1()->setChecked(false);
  EXPECT_EQ(tool->TheColorBar()->DefaultRowHeight(), 94);
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0], std::make_pair(QString("colorbar_patch_size_change"), GA4::Parameters{{"value", "true"}}));
  EXPECT_EQ(events[1], std::make_pair(QString("colorbar_patch_size_change"), GA4::Parameters{{"value", "false"}}));
  // The key is looked for after both toggles, so neither ticking nor unticking the box may write
  // it.
  EXPECT_TRUE(preferences->isEmpty() || !preferences->contains("Compact"));
}

TEST_F(ColorToolEventsTest, DoubleClickAveragesOnlyWithTheMakersInstrumentReady) {
  const auto bar = judgedBar();
  showBar(bar);
  // Showing the bar leaves a patch selected, and this one is used for the double clicks.
  const Patch patch = tool->TheColorBar()->getSelectedPatch();
  const auto averaged = paper(-0.02);
  // Plays the averaging window: it leaves a result in the window's static member and accepts, but
  // answers false to any other kind of question. It refers to locals of this test, and the
  // answerer set further down replaces it before they go out of scope.
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    questions.append(question);
    AveragingWindow::averaged = averaged;
    return QVariant(question.kind == "AveragingWindow");
  });

  emit tool->TheColorBar()->PatchDoubleClicked(patch);  // nothing connected
  EXPECT_TRUE(questions.isEmpty());

  // From here the driver state counts as connected. The null patch is tried first, to show that a
  // ready instrument alone does not open the window.
  VEXO::detail::state().isConnected = true;
  emit tool->TheColorBar()->PatchDoubleClicked(nullptr);
  EXPECT_TRUE(questions.isEmpty());
  emit tool->TheColorBar()->PatchDoubleClicked(patch);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(patch->SampleValue(), averaged);

  // Leaving the window without applying changes nothing.
  const auto before = patch->SampleValue();
  // Returning false stands for closing the window without applying, so the sample must stay as it
  // was.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question&) { return QVariant(false); });
  emit tool->TheColorBar()->PatchDoubleClicked(patch);
  EXPECT_EQ(patch->SampleValue(), before);
}

// --- Showing a patch ----------------------------------------------------------------------------

TEST_F(ColorToolEventsTest, AShownPatchReachesEveryView) {
  const auto bar = judgedBar();
  showBar(bar);
  // Index 1 is the cyan solid, since the paper is at 0.
  const Patch cyan = bar->getPatchAtIdx(1);
  tool->TheColorBar()->setSelectedPatch(cyan);
  tool->doShowPatch(cyan);

  EXPECT_EQ(tool->ColorMeasurementDashboard1()->abGraph()->patchDef, cyan);
  EXPECT_EQ(tool->curveWidget()->SpectralCurveDiagram1()->Sample, cyan->SampleValue());
  EXPECT_EQ(tool->theLCHGraph()->abGraph->patchDef, cyan);
  EXPECT_EQ(tool->DensityDeltaEWidget1()->dew->patch, cyan);
  // Page 1 of the numbers widget is used with a patch and page 0 without one, as the second half
  // of the test shows.
  EXPECT_EQ(tool->NumericWidget1()->PagePanel1()->currentIndex(), 1);
  EXPECT_TRUE(tool->theTitle()->text().startsWith(cyan->Title));
  EXPECT_EQ(tool->statusColor, bar->getOveralStatus());
  // Makes the check after the reset below meaningful: if the bar's own result were None, a status
  // that was never refreshed would look right.
  EXPECT_NE(tool->statusColor, T7NCM::DEResults::None);
  EXPECT_EQ(tool->G7()->thePatchSet(), bar);
  EXPECT_EQ(tool->getLive(), bar);

  // No patch: the views are emptied, while the status and the overview still show the bar.
  tool->statusColor = T7NCM::DEResults::None;
  tool->doShowPatch(nullptr);
  EXPECT_EQ(tool->ColorMeasurementDashboard1()->ToleranceLabel()->text(), "No selection");
  EXPECT_EQ(tool->curveWidget()->SpectralCurveDiagram1()->Sample, nullptr);
  EXPECT_EQ(tool->theLCHGraph()->abGraph->patchDef, nullptr);
  EXPECT_EQ(tool->DensityDeltaEWidget1()->dew->patch, nullptr);
  EXPECT_EQ(tool->NumericWidget1()->PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(tool->statusColor, bar->getOveralStatus());
  EXPECT_EQ(tool->G7()->thePatchSet(), bar);
}

TEST_F(ColorToolEventsTest, AnEmptyListIsLiveWithAnEmptySet) {
  // getLive() must give a set even when nothing is loaded, so callers can ask for its count
  // without a null check.
  ASSERT_TRUE(tool->getLive());
  EXPECT_EQ(tool->getLive()->count(), 0);
}

// --- Pages --------------------------------------------------------------------------------------

TEST_F(ColorToolEventsTest, ChangingTheViewUpdatesTheTitleBarButtonsAndReportsTheScreen) {
  struct Case {
    int page;
    const char* screen;  // nullptr: none reported
  };
  // Neighbouring entries differ and the dashboard comes last, so each step is a real page change
  // and the loop ends on page 0, which the trend check below needs. Pages 6 and 8 change the view
  // without reporting a screen.
  const Case cases[] = {{5, "table"},          {1, "color_bar_builder"}, {2, "spectral_curve"},
                        {3, "lch"},            {4, "density_de_tint"},   {6, nullptr},
                        {7, "overview"},       {8, nullptr},             {0, "dashboard"}};
  for (const Case& test : cases) {
    screens.clear();
    // A marker text shows that the title is rewritten on every page change, also on pages that
    // report no screen.
    tool->theTitle()->setText("stale");
    tool->PagePanel1()->setCurrentIndex(test.page);
    EXPECT_NE(tool->theTitle()->text(), "stale") << test.page;
    // isVisibleTo() asks whether the button would show if the swatch did, so the answer does not
    // depend on the window's own state.
    EXPECT_EQ(tool->exitbutton()->isVisibleTo(tool->CurrentSwatch()), test.page != 0) << test.page;
    EXPECT_EQ(tool->addToColorBarButton()->isEnabled(), test.page != 1) << test.page;
    EXPECT_EQ(screenNames(), test.screen ? QStringList{test.screen} : QStringList{}) << test.page;
  }

  screens.clear();
  // Leaving the trend reports the view that comes back into sight. That is the dashboard here
  // because PagePanel1 was left on page 0.
  tool->PagePanel2()->setCurrentIndex(1);
  tool->PagePanel2()->setCurrentIndex(0);
  EXPECT_EQ(screenNames(), (QStringList{"trend", "dashboard"}));
}

TEST_F(ColorToolEventsTest, TheDashboardTheIndicatorAndTheCloseButtonsChooseTheView) {
  ColorMeasurementDashboard* dashboard = tool->ColorMeasurementDashboard1();
  // Pairs each dashboard signal with the page it must open. They are held as member pointers so
  // that one loop can emit them all.
  const std::pair<void (ColorMeasurementDashboard::*)(), int> requests[] = {
      {&ColorMeasurementDashboard::showSpectralCurve, 2},
      {&ColorMeasurementDashboard::showLCHGraph, 3},
      {&ColorMeasurementDashboard::ShowDensityDeltaE, 4},
      {&ColorMeasurementDashboard::ShowNumbers, 5}};
  for (const auto& [signal, page] : requests) {
    // Back to the dashboard before each request, so the page seen afterwards comes from this
    // signal and not from the one before.
    tool->PagePanel1()->setCurrentIndex(0);
    (dashboard->*signal)();
    EXPECT_EQ(tool->PagePanel1()->currentIndex(), page);
  }

  // The close button of the measuring page, pressed and released on the numbers table.
  ASSERT_TRUE(tool->exitbutton()->isVisible());
  // A real mouse click needs a visible button, which it is because the loop ended on page 5.
  QTest::mouseClick(tool->exitbutton(), Qt::LeftButton);
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  EXPECT_FALSE(tool->exitbutton()->isVisibleTo(tool->CurrentSwatch()));

  QTest::mouseClick(tool->statusButton(), Qt::LeftButton);
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 7);

  tool->PagePanel2()->setCurrentIndex(1);
  QTest::mouseClick(tool->exitbutton2(), Qt::LeftButton);
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);
  // The trend page is opened again because the close button has just left it; the second way back
  // must work from the same place.
  tool->PagePanel2()->setCurrentIndex(1);
  tool->ReturnToMeasure()->Press();
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);
}

TEST_F(ColorToolEventsTest, TheCloseCrossIsDrawnInTheTitlesColour) {
  // The cross is only shown away from the dashboard, so another page is opened before the button
  // is grabbed.
  tool->PagePanel1()->setCurrentIndex(5);
  QApplication::processEvents();
  // Where the two lines cross, in the middle.
  const auto crossColour = [](Canvas* button) {
    const QImage picture = button->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
  };
  EXPECT_NEAR_RGB(crossColour(tool->exitbutton()), T7NGUI::themeColor(tool->theTitle()->textColor()));
  EXPECT_NEAR_RGB(crossColour(tool->exitbutton2()), T7NGUI::themeColor(tool->theTitle1()->textColor()));
  // The same button is grabbed again without being rebuilt, so the cross must take its colour when
  // painting.
  Appearance::setDarkModeOverride(true);
  EXPECT_NEAR_RGB(crossColour(tool->exitbutton()), QColor(255, 255, 255));
}

// --- Tolerances from the dashboard --------------------------------------------------------------

TEST_F(ColorToolEventsTest, TheBarMayTakeOverTheSystemTolerancesWhenItsPatchesAllowIt) {
  // Each case changes one thing in a copy of the current tolerances and picks which kinds of
  // patches the bar holds.
  struct Case {
    const char* what;
    std::function<void(T7NCM::ToleranceSet&)> change;  // of the bar's own tolerances
    bool spot;         // the bar holds a spot colour given by Lab
    bool labOnly;      // a patch has no reference spectrum
    bool expected;
  };
  // Other tolerance values are always acceptable, even with spot and Lab patches. A changed
  // observer or illuminant is refused once a patch has only a Lab reference, since Lab values hold
  // for one observer and illuminant while a spectrum can be computed for another. A changed
  // measurement condition is refused with a spot colour given by Lab but accepted with spectral
  // references.
  const Case cases[] = {
      {"same conditions, other tolerance values", [](auto& set) { set.ToleranceSpot += 3; }, true, true, true},
      {"observer differs, spectral references", [](auto& set) { set.DefaultObs = "10"; }, false, false, true},
      {"observer differs, a Lab reference", [](auto& set) { set.DefaultObs = "10"; }, false, true, false},
      {"illuminant differs, a Lab reference", [](auto& set) { set.defaultIll = "D65"; }, false, true, false},
      {"condition differs, a spot colour",
       [](auto& set) { set.defaultMCondition = T7NCM::MeasurementModes::M1; }, true, false, false},
      {"condition differs, spectral references",
       [](auto& set) { set.defaultMCondition = T7NCM::MeasurementModes::M1; }, false, false, true},
  };
  // The dashboard asks through this callback, so it has to be set before it can be called.
  ASSERT_TRUE(tool->ColorMeasurementDashboard1()->getCanUpdate);
  EXPECT_FALSE(tool->ColorMeasurementDashboard1()->getCanUpdate());  // an empty bar
  for (const Case& test : cases) {
    auto bar = std::make_shared<PatchSet>();
    auto withSpectrum = processPatch(0);
    // This patch is in every bar of the loop and has a reference spectrum, so the optional patches
    // alone decide whether a reference is Lab only.
    withSpectrum->setReferenceValue(ink(0, 1.0));
    bar->addPatch(withSpectrum, true);
    if (test.labOnly) bar->addPatch(buildPatch(10, 20, 30, 0, "Build"), true);
    if (test.spot) bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(orange(), 100), true);
    auto own = current()->Copy();
    test.change(*own);
    bar->setTolerances(own);
    showBar(bar);
    EXPECT_EQ(tool->ColorMeasurementDashboard1()->getCanUpdate(), test.expected) << test.what;
  }
}

TEST_F(ColorToolEventsTest, TakingOverTheSystemTolerancesGivesTheBarItsOwnCopy) {
  auto bar = judgedBar();
  auto own = current()->Copy();
  own->ToleranceSpot += 3;
  bar->setTolerances(own);
  showBar(bar);
  // The spy is created after the bar is shown, so it counts only what the takeover emits.
  QSignalSpy shown(tool->TheColorBar(), &ColorBar::ShowPatch);
  emit tool->ColorMeasurementDashboard1()->UpdateToleranceRequested();
  EXPECT_TRUE(bar->getTolerances()->isSame(current()));
  // Equal in value but another object. Sharing one would let a later edit of the system tolerances
  // change bars that were already judged.
  EXPECT_NE(bar->getTolerances(), current());
  EXPECT_EQ(shown.count(), 1);  // every view shows the patch again

  // Changes the system tolerances after the takeover; the bar no longer matches them, which proves
  // its copy is independent.
  current()->ToleranceSpot += 1;
  EXPECT_FALSE(bar->getTolerances()->isSame(current()));

  // Before any tolerances are set up there is nothing to take over: the bar keeps its own.
  const auto settings = current();
  const auto kept = bar->getTolerances();
  T7NCM::setDefaultTolerance(nullptr);
  emit tool->ColorMeasurementDashboard1()->UpdateToleranceRequested();
  // The settings are put back before the last check, so the missing default lasts only for the one
  // signal.
  T7NCM::setDefaultTolerance(settings);
  EXPECT_EQ(bar->getTolerances(), kept);
}

// --- Status indicator and Save button -----------------------------------------------------------

TEST_F(ColorToolEventsTest, TheSaveButtonIsGreyUntilTheIndicatorRecoloursIt) {
  // Its own opening has run: the layout's grey survives it.
  ASSERT_TRUE(tool->PrimarySaveButton()->isVisible());
  // The exact value matters: 128 is the layout's grey, while the indicator gives 127 for None, so
  // this tells that the indicator has not coloured the button yet.
  EXPECT_EQ(tool->PrimarySaveButton()->reversedColor->light(), QColor(128, 128, 128));
  const QImage face = tool->PrimarySaveButton()->grab().toImage();
  EXPECT_NEAR_RGB(face.pixelColor(10, face.height() / 2), QColor(128, 128, 128));
  EXPECT_FALSE(tool->PrimarySaveButton()->overrideColor);
}

TEST_F(ColorToolEventsTest, TheIndicatorShowsTheResultAndDressesTheSaveButton) {
  struct Case {
    // One result with the look it gives the indicator and the Save button. The button's text
    // colour and the indicator's text colour are kept apart because they differ for Pass and None.
    T7NCM::DEResults result;
    QColor fill, text;
    bool ownCaption;  // the grey look's text is the reversed button's own caption colour
    QColor shown;     // the small texts of the indicator: white on green reads at 4.25:1 only
    const char* word;
  };
  const Case cases[] = {
      {T7NCM::DEResults::Pass, {20, 142, 2}, {254, 254, 254}, false, {14, 14, 14}, "Pass"},
      {T7NCM::DEResults::Fail, {206, 0, 0}, {254, 254, 254}, false, {254, 254, 254}, "Fail"},
      {T7NCM::DEResults::Caution, {217, 142, 0}, {1, 1, 1}, false, {1, 1, 1}, "Caution"},
      {T7NCM::DEResults::None, {127, 127, 127}, {254, 254, 254}, true, {1, 1, 1}, "N/A"},
  };
  for (const Case& test : cases) {
    // The status is set directly, without a bar, so all four looks can be tested whatever the
    // tolerances would say.
    tool->statusColor = test.result;
    tool->OEMUpdated();  // marks the indicator for redrawing
    QApplication::processEvents();
    EXPECT_NEAR_RGB(statusFill(), test.fill) << test.word;
    SimpleButton* save = tool->PrimarySaveButton();
    EXPECT_EQ(save->reversedColor->light(), test.fill) << test.word;
    EXPECT_EQ(save->overrideTextColor, test.text) << test.word;
    // For None the button keeps its own caption colour, so the override flag stays off although a
    // text colour is set.
    EXPECT_EQ(save->overrideColor, !test.ownCaption) << test.word;
    // Colour and enabled state are separate: with no measured bar here, a green button must still
    // follow canOfferSave().
    EXPECT_EQ(save->isEnabled(), tool->canOfferSave()) << test.word;

    // The word sits above the middle, the hint below it.
    const QImage tile = tool->statusButton()->grab().toImage();
    // The search areas keep off the outline. For a tile of 200 by 60, the word is looked for in
    // rows 5 to 29 and the hint in rows 30 to 56, both between columns 10 and 189.
    const QRect word = extentOfColour(tile, QRect(10, 5, tile.width() - 20, tile.height() / 2 - 5), test.shown, 40);
    const QRect hint = extentOfColour(tile, QRect(10, tile.height() / 2, tile.width() - 20, tile.height() / 2 - 3),
                                      test.shown, 40);
    EXPECT_FALSE(word.isEmpty()) << test.word;
    EXPECT_FALSE(hint.isEmpty()) << test.word;
    EXPECT_NEAR(word.center().x(), tile.width() / 2, 3) << test.word;
  }
  // In the dark appearance the empty tile's text and outline follow the dark colours.
  Appearance::setDarkModeOverride(true);
  tool->OEMUpdated();
  EXPECT_EQ(tool->PrimarySaveButton()->overrideTextColor, QColor(1, 1, 1));
  EXPECT_NEAR_RGB(statusFill(), QColor(127, 127, 127));
  const QImage tile = tool->statusButton()->grab().toImage();
  // The middle of the top pixel row lies on the outline, clear of the rounded corners.
  EXPECT_NEAR_RGB(tile.pixelColor(tile.width() / 2, 0), QColor(255, 255, 255));
}

TEST_F(ColorToolEventsTest, AnIncompleteBarLeavesTheSaveButtonDisabledAndGrey) {
  showBar(job());  // nothing measured
  SimpleButton* save = tool->PrimarySaveButton();
  EXPECT_FALSE(save->isEnabled());
  QApplication::processEvents();
  const QImage face = save->grab().toImage();
  // 127 is the fill the indicator gives for None, so the button has been dressed by it and still
  // looks grey.
  EXPECT_NEAR_RGB(face.pixelColor(10, face.height() / 2), QColor(127, 127, 127));
}

// An unmeasured bar is not saved: nothing is printed or cleared, and no "Saved" follows.
TEST_F(ColorToolEventsTest, ARefusedSaveEndsTheSaveRoad) {
  const auto bar = job();
  showBar(bar);
  // Automatic printing is switched on so that a save that wrongly went through would also go on to
  // the steps after it.
  preferences->insert("EnableAutoPrint", true);
  // An unmeasured bar leaves the button disabled. It is enabled by force so the press reaches the
  // save itself and the refusal is tested there.
  tool->PrimarySaveButton()->setEnabled(true);
  tool->PrimarySaveButton()->Press();
  EXPECT_FALSE(questionTitles().contains("Saved"));
  EXPECT_FALSE(preferences->contains("MeasurementClearedMessage"));
  EXPECT_EQ(tool->TheColorBar()->GetPatchSet(), bar);
  EXPECT_EQ(bar->count(), 2);
  // A refused bar must not join the recent jobs either, as the trend is drawn from them.
  EXPECT_TRUE(tool->recent.isEmpty());
}

TEST_F(ColorToolEventsTest, AddingToTheBarIsRefusedOnceItIsCorrected) {
  tool->addToColorBarButton()->Press();
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 1);
  EXPECT_FALSE(tool->addToColorBarButton()->isEnabled());  // disabled while the builder shows

  // Leaves the builder, so the button is enabled again and the page check below can tell whether
  // the press opened it.
  tool->PagePanel1()->setCurrentIndex(0);
  auto bar = judgedBar();
  bar->SCCAApplied = true;
  showBar(bar);
  // The press is answered with a message and the page stays at 0.
  tool->addToColorBarButton()->Press();
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].title, "Color bar locked");
  EXPECT_EQ(questions[0].text, "You cannot add additional patches to a color bar after SCCA has been applied.");

  // Called directly after the flag changes. It disables the button for a corrected bar and enables
  // it again once the flag is off, with the dashboard still showing.
  tool->checkColorBarButton();
  EXPECT_FALSE(tool->addToColorBarButton()->isEnabled());
  bar->SCCAApplied = false;
  tool->checkColorBarButton();
  EXPECT_TRUE(tool->addToColorBarButton()->isEnabled());
}

// --- Trend page ---------------------------------------------------------------------------------

TEST_F(ColorToolEventsTest, CheckCanGraphDropsJobsThatNoLongerFitTheBar) {
  tool->recent = {job(), jobUnderOtherTolerances()};
  // The button is enabled and the trend opened by hand, so the check has to undo both.
  tool->GraphButton()->setEnabled(true);
  tool->PagePanel2()->setCurrentIndex(1);
  tool->checkCanGraph();  // an empty bar: nothing is dropped
  EXPECT_EQ(tool->recent.size(), 2);
  EXPECT_FALSE(tool->GraphButton()->isEnabled());
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);

  // Now there is a bar to compare with: the job under other tolerances is dropped and one remains,
  // which is too few for a trend.
  showBar(job());
  tool->checkCanGraph();
  EXPECT_EQ(tool->recent.size(), 1);
  EXPECT_FALSE(tool->GraphButton()->isEnabled());

  // Three fitting jobs are enough to enable the button.
  tool->recent = {job(), job(), job()};
  tool->checkCanGraph();
  EXPECT_EQ(tool->recent.size(), 3);
  EXPECT_TRUE(tool->GraphButton()->isEnabled());
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);  // never opens the trend itself
}

TEST_F(ColorToolEventsTest, TheTrendChartsTheNewestThirtyJobsThatFitTheBar) {
  showBar(job());
  const auto stranger = jobUnderOtherTolerances();
  tool->recent = {stranger, job()};
  tool->GraphButton()->setEnabled(true);
  // Unlike checkCanGraph(), a press that finds too few fitting jobs leaves the recent list alone
  // and only disables the button.
  tool->GraphButton()->Press();  // one job fits: no trend, and nothing is dropped
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);
  EXPECT_FALSE(tool->GraphButton()->isEnabled());
  EXPECT_EQ(tool->recent.size(), 2);

  tool->recent = {stranger};
  // Jobs are appended in order of age, so the last is the newest. With the stranger in front the
  // list holds 32.
  for (int i = 0; i < 31; ++i) tool->recent.append(job());
  screens.clear();
  tool->tryShowGraph();
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 1);
  EXPECT_EQ(screenNames(), QStringList{"trend"});
  ASSERT_EQ(tool->recent.size(), 31);  // the stranger left, the oldest fitting job stays
  EXPECT_FALSE(tool->recent.contains(stranger));
  ASSERT_EQ(tool->trending1()->jobs().size(), 30);
  // Of the 31 fitting jobs the chart takes the newest 30, at indices 1 to 30; index 0 stays in the
  // recent list but is not charted.
  EXPECT_EQ(tool->trending1()->jobs().first(), tool->recent.at(1));
  EXPECT_EQ(tool->trending1()->jobs().last(), tool->recent.last());
}

TEST_F(ColorToolEventsTest, ClearingTheTrendAsksFirst) {
  tool->recent = {job(), job()};
  tool->GraphButton()->setEnabled(true);
  tool->PagePanel2()->setCurrentIndex(1);
  // The fixture replies to questions with this value, so the first press is a refusal and must
  // leave list, page and button as they were.
  answer = false;
  tool->ClearTrendButton()->Press();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].text, Translations::kConfirmClearTrendHistory() + "\n");  // can be undone
  EXPECT_EQ(tool->recent.size(), 2);
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 1);
  EXPECT_TRUE(tool->GraphButton()->isEnabled());

  answer = true;
  // After consent the list is emptied, the trend is left and the button is disabled, since nothing
  // remains to chart.
  tool->ClearTrendButton()->Press();
  EXPECT_TRUE(tool->recent.isEmpty());
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);
  EXPECT_FALSE(tool->GraphButton()->isEnabled());
}

TEST_F(ColorToolEventsTest, TrendJobsOpenInTheHistory) {
  QWidget mainWindow;
  // The history belongs to the main window, so a plain widget takes its place and the action below
  // records what would be loaded.
  MainGUI::setCurrent(&mainWindow);
  QList<std::pair<MainGUI::Jobs, QString>> opened;
  MainGUI::Actions actions;
  actions.LoadJobsToHistory = [&](const MainGUI::Jobs& jobs, const QString& name) { opened.append({jobs, name}); };
  MainGUI::setActions(actions);

  // The button loads at once. The single question counted further down belongs to the picked
  // sheet.
  tool->LoadInHisoryButton()->Press();  // an empty trend still goes to the history
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].first.isEmpty());

  const auto picked = job();
  tool->PagePanel2()->setCurrentIndex(1);
  answer = false;
  // A sheet picked in the chart asks before it opens the history; on refusal nothing is loaded and
  // the trend stays in view.
  emit tool->trending1()->SelectedPatch(picked, "Cyan");
  EXPECT_EQ(opened.size(), 1);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].text, "Do you want to view the measurements from this sheet into the history tool?\n");
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 1);

  answer = true;
  emit tool->trending1()->SelectedPatch(picked, "Cyan");
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].first, MainGUI::Jobs{picked});
  EXPECT_EQ(opened[1].second, "Cyan");

  // Without a job there is nothing to load, so not even the question is asked and the count stays
  // at 2.
  emit tool->trending1()->SelectedPatch(nullptr, "Cyan");
  EXPECT_EQ(questions.size(), 2);
}

// --- Title, advance options, measure button -----------------------------------------------------

TEST_F(ColorToolEventsTest, TheTitleNamesThePatchWithItsProfileOnItsReferenceColour) {
  // Profile name and reference colour go in; the title, its text colour and the band behind it
  // come out.
  struct Case {
    const char* what;
    QString profile;
    std::shared_ptr<CMLab> reference;
    QString title;
    QColor text;  // invalid: SmartBlack on SmartWhite; else black or white, the one that reads better
  };
  // Surrounding spaces go, and the extension whatever its case: " Press Profile.ICC " becomes
  // "Press Profile", while "x.icm.icc" loses both endings. A name of spaces alone adds no
  // brackets. The text is white on L* 30 and black on 50 and 70.01.
  const Case cases[] = {
      {"profile trimmed and shortened", " Press Profile.ICC ", lab(30, 0, 0), "Cyan (Press Profile)", {255, 255, 255}},
      {"both extensions", "x.icm.icc", lab(70.01, 0, 0), "Cyan (x)", {0, 0, 0}},
      {"blank profile", "   ", lab(50, 0, 0), "Cyan", {0, 0, 0}},
      {"no reference", "", nullptr, "Cyan", {}},
  };
  for (const Case& test : cases) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->Title = "Cyan";
    patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
    patch->ProcessValue->iccProfileName = test.profile;
    patch->ProcessLab = test.reference;
    auto bar = std::make_shared<PatchSet>();
    bar->addPatch(patch, true);
    showBar(bar);
    EXPECT_EQ(tool->theTitle()->text(), test.title) << test.what;
    // A default-constructed QColor is invalid, which marks the case without a reference; the
    // theme's own text colour is expected there.
    const QColor expectedText = test.text.isValid() ? test.text : T7NGUI::themeColor(T7NGUI::SmartBlack());
    EXPECT_EQ(T7NGUI::themeColor(tool->theTitle()->textColor()), expectedText) << test.what;
    const QColor band = test.reference ? T7NCM::ScreenSimulation(test.reference)
                                       : T7NGUI::themeColor(T7NGUI::SmartWhite());
    EXPECT_EQ(T7NGUI::themeColor(tool->CurrentSwatch()->FillColor), band) << test.what;
  }

  // The builder, actions and overview pages are named whatever is selected.
  const std::pair<int, const char*> pages[] = {
      {1, "Color bar patch definition"}, {6, "Actions"}, {7, "Overall results"}, {0, "Cyan"}};
  for (const auto& [page, title] : pages) {
    tool->PagePanel1()->setCurrentIndex(page);
    EXPECT_EQ(tool->theTitle()->text(), title);
  }
  showBar(std::make_shared<PatchSet>());
  EXPECT_EQ(tool->theTitle()->text(), "No patch selected");
}

// A name longer than the bar at a small screen's width keeps its start and ends in an ellipsis
// inside the bar, with the whole name as its tooltip.
TEST_F(ColorToolEventsTest, ALongPatchNameEndsInAnEllipsisInsideTheBarAndShowsWholeAsItsTooltip) {
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  patch->Title = "Pantone 7621 C Reflex Blue Extra Gloss Varnish Second Pass Lot 4471";
  patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  auto bar = std::make_shared<PatchSet>();
  bar->addPatch(patch, true);
  // The window is narrowed before the bar is shown, so the title is fitted to the small width.
  tool->window()->resize(1180, 760);
  showBar(bar);
  QApplication::processEvents();
  const ThemeLabel* label = tool->theTitle();
  // text() keeps the whole name and only shownText() is shortened, so code that reads the title is
  // not affected by the width.
  EXPECT_EQ(label->text(), patch->Title);
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
  // Without its last character, the ellipsis, the shown text must be an unchanged beginning of the
  // name.
  EXPECT_TRUE(patch->Title.startsWith(label->shownText().chopped(1))) << label->shownText().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
  // Position is checked as well as width: a label that fits its text could still reach past the
  // edge of the bar.
  EXPECT_TRUE(tool->CurrentSwatch()->rect().contains(label->geometry()))
      << label->geometry().right() << " of " << tool->CurrentSwatch()->width();
  EXPECT_EQ(label->toolTip(), patch->Title);
}

// The stand-in of the i1Pro 3 library, with which a strip reader can connect.
class StripReaderTest : public ColorToolEventsTest {
protected:
  // The simulated library is reset before i1Pro::reset(), so the instrument code starts each test
  // with no reader attached.
  void SetUp() override {
    ColorToolEventsTest::SetUp();
    mLibrary.resetQuickly("SimI1Pro_");
    i1Pro::reset();
  }
  // Called while the library member still exists, since members are destroyed only after
  // TearDown().
  void TearDown() override {
    mLibrary.call<void (*)()>("SimI1Pro_Reset")();
    ColorToolEventsTest::TearDown();
  }
  void connectStripReader() {
    // The function is looked up by name, so the pointer type written here has to match the
    // exported function's signature.
    mLibrary.call<qint32 (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")(
        "i1Pro3", "1001234", "ReflectanceSpot;ReflectanceScan");
    // ASSERT macros need a function returning void, and a failure leaves this helper only, not the
    // test that called it.
    ASSERT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3);
  }

private:
  // Members are built in this order and destroyed in reverse, so the folder exists before the
  // library is set up and outlasts it.
  StandInLibraryFolder mFolder;
  SimulatedLibrary mLibrary{i1Pro::kLibrary};
};

TEST_F(StripReaderTest, ScanningIsOfferedWhileAStripReaderIsConnected) {
  SegmentedControl* modes = tool->AdvanceModeControl();
  // The third segment is chosen first, so the last check can show that adding and removing
  // Scanning leaves the choice alone.
  modes->setSelectedIndex(2);
  tool->ShowAdvanceOptions();  // no reader: three segments stay three
  ASSERT_EQ(modes->segmentCount(), 3);

  connectStripReader();
  for (int twice = 0; twice < 2; ++twice) {  // a reader already offered adds nothing
    tool->ShowAdvanceOptions();
    ASSERT_EQ(modes->segmentCount(), 4);
  }
  EXPECT_EQ(modes->segment(3).caption, "Scanning");
  EXPECT_EQ(modes->segment(3).toolTip, "This device is capable of strip reading color bars");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(modes->segment(i).width, 95);  // the list's 380 shared out

  i1Pro::reset();
  tool->ShowAdvanceOptions();
  ASSERT_EQ(modes->segmentCount(), 3);
  // 380 does not divide by 3: the segments get 126 each and the last takes the 2 left over, 128,
  // so the total stays 380.
  EXPECT_EQ(modes->segment(0).width, 126);
  EXPECT_EQ(modes->segment(2).width, 128);
  EXPECT_EQ(modes->selectedIndex(), 2);  // the choice is not touched
}

TEST_F(ColorToolEventsTest, AfterAnImportTheMeasureButtonEndsBeforeTheSaveButton) {
  // The button is given a width that does not fit and Save is hidden, so OEMUpdated() has to
  // restore both.
  tool->MeasurementButton1()->resize(300, 60);
  tool->PrimarySaveButton()->hide();
  tool->OEMUpdated();
  EXPECT_TRUE(tool->PrimarySaveButton()->isVisible());
  // QRect::right() is the last column inside the rectangle, hence the 1 before the gap of 20. A
  // button at 10 that is 300 wide has right() 309, so Save would start at 330.
  EXPECT_EQ(frameOf(tool->MeasurementButton1()).right() + 1 + 20, frameOf(tool->PrimarySaveButton()).left());
  // It keeps that gap as the panel widens.
  tool->resize(1540, 801);
  EXPECT_EQ(frameOf(tool->MeasurementButton1()).right() + 1 + 20, frameOf(tool->PrimarySaveButton()).left());
}

// A change of appearance shows at the next repaint: no control keeps a colour of the appearance
// it was built in (the job name, the comments, the empty grey card, the Save button).
TEST_F(ColorToolEventsTest, ASwitchToDarkPaintsEveryTextAsAPanelBuiltDark) {
  // Gives both panels the same content, each with a bar of its own, so any difference found comes
  // from the appearance alone.
  const auto fill = [](ColorTool& panel) {
    const auto bar = judgedBar();
    panel.ColorMeasurementDashboard1()->setJobName("Sheet 12");
    panel.ColorMeasurementDashboard1()->setComment("Second run on coated stock");
    panel.TheColorBar()->setPatchSet(bar);
    panel.TheColorBar()->setSelectedPatch(bar->getPatchAtIdx(2));
    QApplication::processEvents();
  };
  // The order matters: this panel is filled while light and then switched, whereas the other is
  // built and filled after the switch.
  fill(*tool);
  Appearance::setDarkModeOverride(true);
  ColorTool dark(jobStore, colorBars, catalogue);
  // The same size gives the same layout, so texts are compared like for like.
  dark.resize(tool->size());
  dark.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dark));
  fill(dark);
  EXPECT_EQ(ReadableTexts::textsThatDiffer(dark, *tool), QStringList());
}

// --- Pictures -----------------------------------------------------------------------------------

class ColorToolEventsScreenshotsTest : public ScreenshotsOf<ColorToolEventsTest> {
protected:
  void shoot(const QString& name, const QSize& size = {1440, 801}) {
    const auto window = host(size.width(), size.height());
    // The panel is lent to a host window for the picture. A Qt parent deletes its children, so it
    // must be handed back before the window goes out of scope.
    tool->setParent(window.get());
    tool->move(0, 0);
    tool->resize(size);
    // Changing the parent hides a widget, so it has to be shown again before the picture is saved.
    tool->show();
    save(*window, name);
    tool->setParent(nullptr);  // the fixture owns the panel
  }
};

TEST_P(ColorToolEventsScreenshotsTest, JudgedBarAndTrend) {
  const auto bar = judgedBar();
  tool->ColorMeasurementDashboard1()->setJobName("Sheet 12");
  showBar(bar);
  // Index 2 is magenta, after the paper and cyan.
  tool->TheColorBar()->setSelectedPatch(bar->getPatchAtIdx(2));
  shoot("colortool-judged");

  // Three measured jobs named "Sheet 10" to "Sheet 12", with the same patches and tolerances as
  // the shown bar, so they fit it and are enough for a trend.
  for (int i = 0; i < 3; ++i) {
    auto saved = judgedBar();
    saved->Name = QString("Sheet %1").arg(10 + i);
    tool->recent.append(saved);
  }
  tool->tryShowGraph();
  shoot("colortool-trend");
}

// At a small screen's width, a patch whose name is longer than the title bar.
TEST_P(ColorToolEventsScreenshotsTest, ALongPatchNameOnASmallScreen) {
  const auto bar = judgedBar();
  // The name is changed before the bar is shown, so the title and the list both pick it up.
  bar->getPatchAtIdx(2)->Title = "Pantone 7621 C Reflex Blue Extra Gloss Varnish Second Pass Lot 4471";
  showBar(bar);
  tool->TheColorBar()->setSelectedPatch(bar->getPatchAtIdx(2));
  shoot("colortool-long-name", {1180, 700});
}

// Bool() runs each picture test with false and with true, and appearanceName makes the test's name
// from the value.
INSTANTIATE_TEST_SUITE_P(Appearances, ColorToolEventsScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
