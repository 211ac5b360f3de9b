/*
 * Exercises the ColorTool panel: where its controls lie and how they follow a resize, the state
 * construction leaves, the colouring done on opening, and which key presses start a measurement. A
 * single table pairs an accessor with a design frame, two resize rules and two page numbers; the
 * layout tests walk it and turn both page panels before they compare a frame. The remaining tests
 * read the fixture's panel, or build a second one to see it unopened. The instrument's measuring
 * flag and the last pressed measure button live outside the panel, so the key test sets them
 * itself.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <functional>

#include "ColorToolFixture.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "controls/UpDownArrows.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "instruments/VEXODriverState.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "trends/trending.h"
#include "support/ScreenshotsFixture.h"

namespace {

// How a control follows one dimension of the panel: it stays, it stretches, or it moves.
enum Follow { Stays, Stretches, Moves };

// One row of the expected layout. A page of -1 means that panel is not turned for the control and
// the ancestor check is skipped.
struct Placement {
  const char* name;
  // Takes the panel as an argument rather than holding one, so the same table serves the panel of
  // whichever test is running.
  std::function<QWidget*(const ColorTool&)> control;
  QRect frame;  // in the panel's coordinates at the design size
  Follow horizontal;
  Follow vertical;
  int trendPage;  // the page of PagePanel2 it lies on
  int viewPage;   // the page of PagePanel1, -1 outside it
};

// Wraps an accessor of any control type so that differently typed accessors fit one table. The
// pointer converts to QWidget* only where the control's class is complete, hence the control
// headers above.
template <typename Control>
std::function<QWidget*(const ColorTool&)> get(Control* (ColorTool::*accessor)() const) {
  // The lambda returns the control's own type; std::function converts it to QWidget* on the way
  // out.
  return [accessor](const ColorTool& tool) { return (tool.*accessor)(); };
}

// The table is built on the first call and shared afterwards. Its order matters: the frame test
// compares row i with entry i of the panel's controls().
const QList<Placement>& placements() {
  // The frame shared by the views that fill PagePanel1. It ends at 412 + 1008 = 1420, 20 short of
  // the panel's right edge, and at 81 + 720 = 801, its bottom edge.
  const QRect view(412, 81, 1008, 720);
  // A control added to the panel needs a row at its place in the creation order, and the count
  // asserted in the frame test has to change with it.
  static const QList<Placement> table = {
      {"PagePanel2", get(&ColorTool::PagePanel2), {0, 0, 1440, 801}, Stretches, Stretches, -1, -1},
      {"PagePanel1", get(&ColorTool::PagePanel1), view, Stretches, Stretches, 0, -1},
      {"curveWidget", get(&ColorTool::curveWidget), {412, 81, 1006, 720}, Stretches, Stretches, 0, 2},
      {"theLCHGraph", get(&ColorTool::theLCHGraph), view, Stretches, Stretches, 0, 3},
      {"MeasurementButton1", get(&ColorTool::MeasurementButton1), {604, 721, 650, 60}, Stretches, Moves, 0, 0},
      {"DensityDeltaEWidget1", get(&ColorTool::DensityDeltaEWidget1), view, Stretches, Stretches, 0, 4},
      {"GraphButton", get(&ColorTool::GraphButton), {412, 721, 180, 60}, Stays, Moves, 0, 0},
      {"G7", get(&ColorTool::G7), view, Stretches, Stretches, 0, 7},
      {"ColorBarBuilder1", get(&ColorTool::ColorBarBuilder1), view, Stretches, Stretches, 0, 1},
      {"NumericWidget1", get(&ColorTool::NumericWidget1), view, Stretches, Stretches, 0, 5},
      {"ColorMeasurementDashboard1", get(&ColorTool::ColorMeasurementDashboard1), {412, 81, 1008, 628}, Stretches,
       Stretches, 0, 0},
      {"PrimarySaveButton", get(&ColorTool::PrimarySaveButton), {1266, 721, 154, 60}, Moves, Moves, 0, 0},
      {"statusButton", get(&ColorTool::statusButton), {1266, 10, 154, 60}, Moves, Stays, 0, -1},
      {"CurrentSwatch", get(&ColorTool::CurrentSwatch), {412, 10, 842, 60}, Stretches, Stays, 0, -1},
      {"exitbutton", get(&ColorTool::exitbutton), {1195, 12, 56, 56}, Moves, Stays, 0, -1},
      {"theTitle", get(&ColorTool::theTitle), {432, 11, 745, 55}, Stretches, Stays, 0, -1},
      {"trending1", get(&ColorTool::trending1), {20, 73, 1400, 636}, Stretches, Stretches, 1, -1},
      {"CurrentSwatch1", get(&ColorTool::CurrentSwatch1), {20, 10, 1400, 60}, Stretches, Stays, 1, -1},
      {"exitbutton2", get(&ColorTool::exitbutton2), {1361, 12, 56, 56}, Moves, Stays, 1, -1},
      {"theTitle1", get(&ColorTool::theTitle1), {29, 11, 1330, 55}, Stretches, Stays, 1, -1},
      {"ClearTrendButton", get(&ColorTool::ClearTrendButton), {1090, 721, 330, 60}, Moves, Moves, 1, -1},
      {"LoadInHisoryButton", get(&ColorTool::LoadInHisoryButton), {20, 721, 192, 60}, Stays, Moves, 1, -1},
      {"ReturnToMeasure", get(&ColorTool::ReturnToMeasure), {224, 721, 854, 60}, Stretches, Moves, 1, -1},
      {"addToColorBarButton", get(&ColorTool::addToColorBarButton), {20, 10, 380, 60}, Stays, Stays, 0, -1},
      {"TheColorBar", get(&ColorTool::TheColorBar), {20, 82, 380, 565}, Stays, Stretches, 0, -1},
      {"RemoveButton", get(&ColorTool::RemoveButton), {20, 721, 176, 60}, Stays, Moves, 0, -1},
      {"ClearButton", get(&ColorTool::ClearButton), {208, 721, 192, 60}, Stays, Moves, 0, -1},
      {"AdvanceModeControl", get(&ColorTool::AdvanceModeControl), {20, 659, 380, 24}, Stays, Moves, 0, -1},
      {"TheRowCount", get(&ColorTool::TheRowCount), {46, 689, 354, 20}, Stays, Moves, 0, -1},
      {"UpDownArrows1", get(&ColorTool::UpDownArrows1), {20, 689, 14, 23}, Stays, Moves, 0, -1},
      {"CheckBox1", get(&ColorTool::CheckBox1), {300, 695, 100, 20}, Stays, Moves, 0, -1},
      {"exitbutton1", get(&ColorTool::exitbutton1), {1206, -84, 56, 56}, Moves, Stays, -1, -1},
  };
  return table;
}

// The frame expected after the panel grew by (dx, dy).
QRect followed(const Placement& placement, int dx, int dy) {
  // MeasurementButton1 at (604, 721, 650, 60) stretches across and moves down, so for dx = 100 and
  // dy = 50 it is expected at (604, 771, 750, 60).
  QRect frame = placement.frame;
  // setWidth keeps the left edge, so a stretching control holds its distance to both sides of the
  // panel.
  if (placement.horizontal == Stretches) frame.setWidth(frame.width() + dx);
  // Moving keeps the size: PrimarySaveButton goes from x = 1266 to 1366 when dx is 100. A control
  // that stays matches none of the four conditions.
  if (placement.horizontal == Moves) frame.translate(dx, 0);
  if (placement.vertical == Stretches) frame.setHeight(frame.height() + dy);
  if (placement.vertical == Moves) frame.translate(0, dy);
  return frame;
}

// Adds the walk over the placement table to the panel fixture. A control on a page that is not
// showing may still have an older frame, so the page is turned before the frame is read.
class ColorToolLayoutTest : public ColorToolTest {
protected:
  // Shows the pages the control lies on, so that it is placed for the panel's present size.
  void reveal(const Placement& placement) {
    // The outer panel goes first, because PagePanel1 itself lies on page 0 of PagePanel2. A -1
    // leaves a panel on the page an earlier row chose.
    if (placement.trendPage >= 0) tool->PagePanel2()->setCurrentIndex(placement.trendPage);
    if (placement.viewPage >= 0) tool->PagePanel1()->setCurrentIndex(placement.viewPage);
    // Lets events queued by the page change run before the caller reads the frame.
    QApplication::processEvents();
  }
  // The caller resizes the panel first. dx and dy count from the design size, not from the size
  // before the last resize.
  void expectFrames(int dx, int dy) {
    for (const Placement& placement : placements()) {
      reveal(placement);
      // EXPECT rather than ASSERT, so one misplaced control does not hide the others; the name
      // tells the rows apart.
      EXPECT_EQ(frameOf(placement.control(*tool)), followed(placement, dx, dy)) << placement.name;
    }
  }
};

TEST_F(ColorToolLayoutTest, ControlsLieOnTheirPagesAtTheirDesignedFrames) {
  // Has to stop the test on failure, since the loop below indexes controls() by table row.
  ASSERT_EQ(tool->controls().size(), 32);
  for (int i = 0; i < placements().size(); ++i) {
    const Placement& placement = placements().at(i);
    QWidget* control = placement.control(*tool);
    EXPECT_EQ(tool->controls().at(i), control) << placement.name << " is not created in its place";
    // isAncestorOf accepts any depth, so a control on a page of PagePanel1 also passes this check
    // for the PagePanel2 page around it.
    if (placement.trendPage >= 0) {
      EXPECT_TRUE(tool->PagePanel2()->page(placement.trendPage)->isAncestorOf(control)) << placement.name;
    }
    if (placement.viewPage >= 0) {
      EXPECT_TRUE(tool->PagePanel1()->page(placement.viewPage)->isAncestorOf(control)) << placement.name;
    }
  }
  // No growth: the frames must equal the table as written, which needs the fixture's panel at 1440
  // by 801.
  expectFrames(0, 0);

  // The overview is page 7; pages 6 and 8 stay empty.
  EXPECT_TRUE(tool->PagePanel1()->page(6)->children().isEmpty());
  EXPECT_TRUE(tool->PagePanel1()->page(8)->children().isEmpty());
  EXPECT_EQ(tool->PagePanel1()->count(), 9);
  EXPECT_EQ(tool->PagePanel2()->count(), 2);
}

TEST_F(ColorToolLayoutTest, ControlsFollowTheEdgesTheyAreLockedTo) {
  tool->resize(1540, 801);
  expectFrames(100, 0);
  // Goes back to the design width, so that only the height differs and the two directions are
  // checked apart.
  tool->resize(1440, 851);
  expectFrames(0, 50);
}

TEST_F(ColorToolLayoutTest, AnotherViewHidesTheDashboardButtonsButNotTheColourBarColumn) {
  // Page 2 holds curveWidget, while the four controls expected to hide lie on page 0 of the same
  // panel.
  tool->PagePanel1()->setCurrentIndex(2);
  // The list type is spelled out because the accessors return different pointer types, from which
  // no common type is deduced.
  for (QWidget* hidden : std::initializer_list<QWidget*>{tool->MeasurementButton1(), tool->GraphButton(),
                                                         tool->PrimarySaveButton(), tool->ColorMeasurementDashboard1()})
    EXPECT_FALSE(hidden->isVisible());
  // Apart from curveWidget these lie directly on the PagePanel2 page, outside PagePanel1, so
  // turning the view leaves them showing.
  for (QWidget* shown : std::initializer_list<QWidget*>{tool->TheColorBar(), tool->CurrentSwatch(), tool->statusButton(),
                                                        tool->AdvanceModeControl(), tool->curveWidget()})
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(ColorToolLayoutTest, TheCompactBoxLiesOverTheRowCountAndTakesItsClicks) {
  // At the design size the box covers x 300 to 399 and y 695 to 714, so its centre is (349, 704).
  // The row count covers x 46 to 399 and y 689 to 708, which includes that point.
  const QPoint overlap = frameOf(tool->CheckBox1()).center();
  ASSERT_TRUE(frameOf(tool->TheRowCount()).contains(overlap));
  // childAt answers with the topmost visible widget at the point, so the stacking order of the two
  // decides the result. It may be a child of the box, which the next check allows for.
  QWidget* hit = tool->childAt(overlap);
  EXPECT_TRUE(hit == tool->CheckBox1() || tool->CheckBox1()->isAncestorOf(hit));
  // QTest sends the click straight to the box whatever lies over it; the childAt check is what
  // shows that a real click would arrive there.
  QTest::mouseClick(tool->CheckBox1(), Qt::LeftButton);
  EXPECT_TRUE(tool->CheckBox1()->isChecked());
}

// The state that construction leaves, before any control or the panel has opened.
TEST_F(ColorToolTest, ConstructionState) {
  // A panel of its own, never shown, because the fixture's panel may already have been opened and
  // changed by that.
  ColorTool fresh(jobStore, colorBars, catalogue);
  EXPECT_EQ(fresh.size(), QSize(1440, 801));
  EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(fresh.acceptDrops());
  EXPECT_TRUE(fresh.isShowing);
  EXPECT_EQ(fresh.PagePanel2()->currentIndex(), 0);
  EXPECT_EQ(fresh.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(fresh.statusColor, T7NCM::DEResults::None);
  EXPECT_EQ(fresh.measurementPatch, nullptr);
  EXPECT_TRUE(fresh.recent.isEmpty());
  EXPECT_FALSE(fresh.SuppressStripUpdateMessages);

  for (QWidget* control : fresh.controls()) {
    // These two are the only controls expected to start hidden; exitbutton2 starts visible within
    // its parent.
    const bool hidden = control == fresh.exitbutton() || control == fresh.exitbutton1();
    // isVisible would be false for everything here, as the panel is not on screen. isVisibleTo
    // asks whether the control would show once its parent does.
    EXPECT_EQ(!control->isVisibleTo(control->parentWidget()), hidden) << control->metaObject()->className();
    // GraphButton alone starts disabled.
    EXPECT_EQ(control->isEnabled(), control != fresh.GraphButton()) << control->metaObject()->className();
  }
  EXPECT_EQ(fresh.theTitle()->text(), "No patch selected");
  EXPECT_EQ(fresh.theTitle1()->text(), "Trend & analysis");
  EXPECT_EQ(fresh.TheRowCount()->text(), "1 Row");
  EXPECT_EQ(fresh.CheckBox1()->text(), "Compact");
  EXPECT_FALSE(fresh.CheckBox1()->isChecked());
  EXPECT_FALSE(fresh.TheColorBar()->TinyRows());
  EXPECT_FALSE(fresh.ColorMeasurementDashboard1()->BlockEdit);

  const SegmentedControl* modes = fresh.AdvanceModeControl();
  ASSERT_EQ(modes->segmentCount(), 3);
  EXPECT_EQ(modes->segment(0).caption, "Manual");
  EXPECT_EQ(modes->segment(1).caption, "Auto select");
  EXPECT_EQ(modes->segment(2).caption, "Auto advance");
  EXPECT_EQ(modes->selectedIndex(), 0);
  // Three segments of 126 shared out over the control's 380 pixels.
  EXPECT_EQ(modes->segment(0).width, 126);
  // Three times 126 is 378; the last segment is expected to take the 2 pixels left over, so that
  // the row fills the control exactly.
  EXPECT_EQ(modes->segment(2).width, 128);

  // Holds only what differs between the buttons; alignment, outline and shape are the same for the
  // whole list and are checked as constants in the loop.
  struct Caption {
    SimpleButton* button;
    const char* caption;
    bool reversed;
  };
  for (const Caption& expected : {Caption{fresh.GraphButton(), "Show trend", false},
                                  Caption{fresh.PrimarySaveButton(), "Save", true},
                                  Caption{fresh.ClearTrendButton(), "Clear trend history", false},
                                  Caption{fresh.LoadInHisoryButton(), "View in history tool", false},
                                  Caption{fresh.ReturnToMeasure(), "Return to current measurement", true},
                                  Caption{fresh.addToColorBarButton(), "Add to color bar...", false},
                                  Caption{fresh.RemoveButton(), "Remove patch", false},
                                  Caption{fresh.ClearButton(), "Clear measurement", false}}) {
    EXPECT_EQ(expected.button->caption(), expected.caption);
    EXPECT_EQ(expected.button->isReversed, expected.reversed) << expected.caption;
    EXPECT_EQ(expected.button->alignment(), SimpleButton::Center) << expected.caption;
    EXPECT_TRUE(expected.button->hasOutline) << expected.caption;
    EXPECT_FALSE(expected.button->square()) << expected.caption;
  }
  EXPECT_TRUE(fresh.PrimarySaveButton()->bold());
  EXPECT_FALSE(fresh.RemoveButton()->bold());
  EXPECT_EQ(fresh.PrimarySaveButton()->reversedColor->light(), QColor(128, 128, 128));
  EXPECT_EQ(fresh.ReturnToMeasure()->fontSize(), 32);
}

TEST_F(ColorToolTest, OpeningColoursEveryLabelAndRectangleAndCentresTheDashboard) {
  // The counts keep the loop honest: if no cast matched, its checks would be skipped and the test
  // would still pass.
  int labels = 0, rectangles = 0;
  for (QWidget* control : tool->controls()) {
    if (auto* label = dynamic_cast<ThemeLabel*>(control)) {
      EXPECT_EQ(label->textColor(), T7NGUI::SmartBlack());
      ++labels;
    } else if (auto* rectangle = dynamic_cast<RoundRectangle*>(control)) {
      EXPECT_EQ(rectangle->FillColor, T7NGUI::smartGray());
      ++rectangles;
    }
  }
  EXPECT_EQ(labels, 3);
  EXPECT_EQ(rectangles, 2);
  // The title bar is drawn in the panel grey, not the white its own opening gives it.
  QApplication::processEvents();
  // Grabs what is really painted, since the FillColor checked above could be right while the
  // drawing is not. The sample lies a quarter of the way across, 5 pixels below the top.
  const QImage bar = tool->CurrentSwatch()->grab().toImage();
  EXPECT_NEAR_RGB(bar.pixelColor(bar.width() / 4, 5), T7NGUI::themeColor(T7NGUI::smartGray()));

  // Centred: the view area's left edge plus half its width less half the dashboard's.
  const QRect area = frameOf(tool->PagePanel1());
  const QRect dashboard = frameOf(tool->ColorMeasurementDashboard1());
  // At the design size this is 412 + 504 - 504 = 412, as both are 1008 wide. The cast drops a half
  // pixel: a dashboard of 1007 would give 412.5 and so 412.
  EXPECT_EQ(dashboard.left(), static_cast<int>(area.left() + area.width() / 2.0 - dashboard.width() / 2.0));
}

// Sends keys straight to the panel, with no need for keyboard focus.
class ColorToolKeysTest : public ColorToolTest {
protected:
  void TearDown() override {
    // The flag belongs to the driver, not to the panel, and the last case leaves it set. Without
    // this a later test would find an instrument that is still measuring.
    VEXO::detail::state().isMeasuring = false;
    ColorToolTest::TearDown();
  }
  // Sends the key to the panel and answers whether the panel took it.
  bool press(int key, const QString& text) {
    // sendEvent delivers before it returns, so the event can live on the stack and be read
    // afterwards.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(tool.get(), &event);
    // A key event starts out accepted, so false means that a handler ignored it, as QWidget does
    // by default.
    return event.isAccepted();
  }
};

TEST_F(ColorToolKeysTest, AnyKeyMeasuresOnTheDashboardPageWhenTheButtonIsReady) {
  // The first four values are the conditions set up on the panel and the driver; the last is the
  // answer expected for all three keys.
  struct Case {
    const char* what;
    int viewPage;
    int trendPage;
    bool buttonEnabled;
    bool measuring;
    bool handled;
  };
  // Each refused row differs from the first in a single condition, so a failure points at that
  // condition. The second row shows that the page of PagePanel2 plays no part.
  const Case cases[] = {
      {"dashboard, ready", 0, 0, true, false, true},
      {"trend page over the dashboard page", 0, 1, true, false, true},
      {"colour-bar builder", 1, 0, true, false, false},
      {"spectral curve", 2, 0, true, false, false},
      {"numbers table", 5, 0, true, false, false},
      {"overview", 7, 0, true, false, false},
      {"measure button disabled", 0, 0, false, false, false},
      {"instrument measuring", 0, 0, true, true, false},
  };
  // A letter, a blank and a key without text: neither the key nor its text may change the answer.
  const std::pair<int, QString> keys[] = {{Qt::Key_A, "a"}, {Qt::Key_Space, " "}, {Qt::Key_Down, ""}};
  for (const Case& test : cases) {
    // The panel is shared by all rows, so the four conditions are set afresh and nothing carries
    // over from the row before.
    tool->PagePanel1()->setCurrentIndex(test.viewPage);
    tool->PagePanel2()->setCurrentIndex(test.trendPage);
    tool->MeasurementButton1()->setEnabled(test.buttonEnabled);
    VEXO::detail::state().isMeasuring = test.measuring;
    for (const auto& [key, text] : keys) {
      // Cleared before every key; otherwise a refused key would still find the button recorded by
      // a handled one.
      MeasurementButton::wasPressed = nullptr;
      EXPECT_EQ(press(key, text), test.handled) << test.what << ", key " << key;
      // A handled key taps the measure button, which records itself as the one that asked.
      EXPECT_EQ(MeasurementButton::wasPressed == tool->MeasurementButton1(), test.handled) << test.what;
    }
  }
}

TEST_F(ColorToolTest, HandlersWithAFixedAnswer) {
  // The canvases take the press so that their release follows.
  for (Canvas* canvas : {tool->statusButton(), tool->exitbutton(), tool->exitbutton1(), tool->exitbutton2()}) {
    // The handler is a member that can be unset, so it is tested before it is called.
    ASSERT_TRUE(canvas->MouseDown);
    EXPECT_TRUE(canvas->MouseDown());
  }
  // Here too the callback must be set before its answer can be read.
  ASSERT_TRUE(tool->trending1()->isLive);
  EXPECT_TRUE(tool->trending1()->isLive());
}

TEST_F(ColorToolTest, AdvanceModeIsSharedByEveryPanel) {
  ColorTool::setAutoSelect(ColorTool::AdvanceMode::AutoAdvance);
  // Building another panel must not put the shared mode back to its starting value.
  ColorTool other(jobStore, colorBars, catalogue);
  EXPECT_EQ(ColorTool::AutoSelect(), ColorTool::AdvanceMode::AutoAdvance);
}

using ColorToolScreenshotsTest = ScreenshotsOf<ColorToolTest>;

TEST_P(ColorToolScreenshotsTest, EmptyPanel) {
  const auto window = host(1440, 801);
  // Changing the parent hides a widget, so the panel has to be shown again before the picture is
  // taken.
  tool->setParent(window.get());
  tool->move(0, 0);
  tool->show();
  save(*window, QStringLiteral("colortool-empty"));
  // A parent deletes its children, so the panel must leave the window before the window goes out
  // of scope, or it would be deleted twice.
  tool->setParent(nullptr);  // the fixture owns the panel
}

// Runs the picture once for false and once for true, with appearanceName telling the runs apart.
INSTANTIATE_TEST_SUITE_P(Appearances, ColorToolScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
