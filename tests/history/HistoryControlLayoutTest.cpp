/*
 * Checks the history browser's geometry and its first state against a table of designed frames.
 * placements() gives a control's frame at 1440 by 801, how it follows the panel's width and
 * height, and the pages it lies on. followed() turns that frame into the one expected after a
 * resize, and expectFrames() shows a row's pages and compares. The fixture shows the browser at
 * the design size, so a growth of zero must reproduce the table. The remaining tests cover the
 * state before any search and the notices above the colour bar.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>

#include "HistoryControlFixture.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "colour_views/ColorBar.h"

namespace {

// How a control follows one dimension of the panel: it stays, it stretches, or it moves.
enum Follow { Stays, Stretches, Moves };

// The two directions are independent: ModifyFIlterButton stretches in width while it moves down
// with the bottom edge. The name has to equal the widget's object name, because control() finds
// the widget by it.
struct Placement {
  const char* name;
  QRect frame;  // in the panel's coordinates at the design size
  Follow horizontal;
  Follow vertical;
  int page;       // the page of PagePanel2 it lies on, -1 for PagePanel2 itself
  // Page 0 is a real page, so -1 stands for none and the code tests for >= 0.
  int innerPage;  // on the record view the page of PagePanel1, on the search page that of
                  // dateOptionPanel; -1 outside them
};

// The rows need no particular order, since reveal() turns to the pages a row names before its
// frame is read.
const QList<Placement>& placements() {
  // Ends at x = 412 + 1008 = 1420, which leaves 20 to the right edge of 1440, and at y = 81 + 637
  // = 718, just above the buttons at 721.
  const QRect view(412, 81, 1008, 637);
  // Four date fields share this frame because they lie on different pages of dateOptionPanel. It
  // starts 8 below the panel's top at 418.
  const QRect picker(480, 426, 140, 24);
  static const QList<Placement> table = {
      {"PagePanel2", {0, 0, 1440, 801}, Stretches, Stretches, -1, -1},
      {"ModifyFIlterButton", {412, 721, 742, 60}, Stretches, Moves, 0, -1},
      {"ClearRecord", {220, 721, 180, 60}, Stays, Moves, 0, -1},
      {"ClearALL", {20, 721, 180, 60}, Stays, Moves, 0, -1},
      {"theRecordTitle", {20, 82, 380, 22}, Stays, Stays, 0, -1},
      {"RecordCreator", {20, 102, 380, 16}, Stays, Stays, 0, -1},
      {"RecordNumber", {124, 10, 172, 60}, Stays, Stays, 0, -1},
      {"LastRecord", {360, 10, 40, 60}, Stays, Stays, 0, -1},
      {"nextRecord", {308, 10, 40, 60}, Stays, Stays, 0, -1},
      {"PrevousRecord", {72, 10, 40, 60}, Stays, Stays, 0, -1},
      {"FirstRecord", {20, 10, 40, 60}, Stays, Stays, 0, -1},
      {"statusButton", {1266, 10, 154, 60}, Moves, Stays, 0, -1},
      {"CurrentSwatch", {412, 10, 842, 60}, Stretches, Stays, 0, -1},
      {"theTitle", {443, 11, 749, 55}, Stretches, Stays, 0, -1},
      {"exitbutton", {1195, 12, 56, 56}, Moves, Stays, 0, -1},
      {"PagePanel1", view, Stretches, Stretches, 0, -1},
      {"curveWidget", {412, 81, 1008, 639}, Stretches, Stretches, 0, 1},
      {"theLCHGraph", view, Stretches, Stretches, 0, 2},
      {"DensityDeltaEWidget1", view, Stretches, Stretches, 0, 3},
      {"NumericWidget1", view, Stretches, Stretches, 0, 4},
      {"G7Results1", {412, 81, 1008, 635}, Stretches, Stretches, 0, 5},
      {"ColorMeasurementDashboard1", {412, 81, 1008, 628}, Stretches, Stretches, 0, 0},
      {"HistoryPortalNotice", {20, 120, 380, 34}, Stays, Stays, 0, -1},
      {"TheColorBar", {20, 122, 380, 587}, Stays, Stretches, 0, -1},
      {"ResumeMeasurementButton", {1166, 721, 254, 60}, Moves, Moves, 0, -1},
      {"Label5", {20, 20, 167, 20}, Stays, Stays, 1, -1},
      {"Label3", {20, 62, 167, 20}, Stays, Stays, 1, -1},
      {"Label2", {20, 146, 167, 20}, Stays, Stays, 1, -1},
      {"CreatorFilterLabel", {20, 104, 167, 20}, Stays, Stays, 1, -1},
      {"CreatorFilter", {212, 100, 434, 28}, Stays, Stays, 1, -1},
      {"HistorySuggestionNotice", {658, 104, 363, 34}, Stays, Stays, 1, -1},
      {"MetadataList", {212, 146, 434, 220}, Stays, Stays, 1, -1},
      {"deleteButton", {658, 146, 211, 40}, Stays, Stays, 1, -1},
      {"ReloadMetadataButton", {658, 198, 211, 40}, Stays, Stays, 1, -1},
      {"Label1", {20, 378, 167, 20}, Stays, Stays, 1, -1},
      {"Label4", {20, 418, 167, 20}, Stays, Moves, 1, -1},
      {"dateoption0", {212, 418, 256, 40}, Stays, Moves, 1, -1},
      {"dateoption3", {212, 538, 256, 40}, Stays, Moves, 1, -1},
      {"dateoption6", {212, 658, 256, 40}, Stays, Moves, 1, -1},
      {"filterName", {212, 20, 809, 30}, Stays, Stays, 1, -1},
      {"filterColors", {212, 62, 809, 30}, Stays, Stays, 1, -1},
      {"filterComments", {212, 378, 809, 28}, Stays, Stays, 1, -1},
      {"dateOptionPanel", {480, 418, 242, 281}, Stays, Moves, 1, -1},
      {"onDate", picker, Stays, Moves, 1, 2},
      {"afterDate", picker, Stays, Moves, 1, 3},
      {"BeforeDate", picker, Stays, Moves, 1, 4},
      {"firstDate", picker, Stays, Moves, 1, 5},
      {"secondDate", {480, 462, 140, 24}, Stays, Moves, 1, 5},
      {"applyFilterButton1", {212, 721, 1208, 60}, Stretches, Moves, 1, -1},
      {"ClearALL1", {20, 721, 180, 60}, Stays, Moves, 1, -1},
      {"ColorUsage", {1033, 104, 387, 554}, Stretches, Stretches, 1, -1},
      {"deleteButton1", {1033, 670, 387, 40}, Stretches, Moves, 1, -1},
      {"Label6", {1033, 20, 387, 30}, Stretches, Stays, 1, -1},
      {"MetaDataKeys", {658, 250, 363, 116}, Stays, Stays, 1, -1},
      {"colorSearch", {1033, 62, 387, 30}, Stretches, Stays, 1, -1},
  };
  // The table is static, so the reference stays valid after the return and the rows are built
  // once.
  return table;
}

// The frame expected after the panel grew by (dx, dy).
QRect followed(const Placement& placement, int dx, int dy) {
  // A copy is changed and the table keeps the design frames. Stays matches none of the conditions,
  // so that dimension is returned as it was.
  QRect frame = placement.frame;
  // Stretching keeps the left edge and moving keeps the width. With dx = 100, ModifyFIlterButton
  // stays at x = 412 and grows from 742 to 842, while ResumeMeasurementButton goes from x = 1166
  // to 1266 and stays 254 wide.
  if (placement.horizontal == Stretches) frame.setWidth(frame.width() + dx);
  if (placement.horizontal == Moves) frame.translate(dx, 0);
  // The same for the height: with dy = 50, TheColorBar grows from 587 to 637 and the buttons at y
  // = 721 go to 771.
  if (placement.vertical == Stretches) frame.setHeight(frame.height() + dy);
  if (placement.vertical == Moves) frame.translate(0, dy);
  return frame;
}

class HistoryControlLayoutTest : public HistoryTest {
 protected:
  // Call it for rows with an inner page, which lie on page 0 or 1; a number other than 0 gives
  // dateOptionPanel. The cast is unchecked, so the object named PagePanel1 has to be a PagePanel.
  PagePanel* innerPanel(int page) const {
    return page == 0 ? static_cast<PagePanel*>(control("PagePanel1")) : history->dateOptionPanel();
  }
  // Shows the pages the control lies on, so that it is placed for the panel's present size.
  void reveal(const Placement& placement) {
    // A row without an inner page leaves the inner panel where the row before it left it.
    if (placement.page >= 0) history->PagePanel2()->setCurrentIndex(placement.page);
    if (placement.innerPage >= 0) innerPanel(placement.page)->setCurrentIndex(placement.innerPage);
    // Lets the pending resize and layout events run, as the frame is read straight afterwards.
    QApplication::processEvents();
  }
  // dx and dy count from the design size, not from the size before the last resize. A missing
  // control ends this function at its row, and the calling test goes on.
  void expectFrames(int dx, int dy) {
    for (const Placement& placement : placements()) {
      reveal(placement);
      QWidget* widget = control(placement.name);
      ASSERT_NE(widget, nullptr) << placement.name;
      // frameOf() maps through the parents, so nested controls compare in the same coordinates:
      // theTitle at x = 443 sits 31 inside CurrentSwatch, which starts at 412.
      EXPECT_EQ(frameOf(widget), followed(placement, dx, dy)) << placement.name;
    }
  }
};

// Parentage is checked before the frames, because a control on the wrong page could still have the
// right coordinates.
TEST_F(HistoryControlLayoutTest, ControlsLieOnTheirPagesAtTheirDesignedFrames) {
  for (const Placement& placement : placements()) {
    // The lookup also finds controls on pages that are not showing, so no page has to be turned
    // here.
    QWidget* widget = control(placement.name);
    ASSERT_NE(widget, nullptr) << placement.name;
    if (placement.page >= 0)
      EXPECT_TRUE(history->PagePanel2()->page(placement.page)->isAncestorOf(widget)) << placement.name;
    if (placement.innerPage >= 0)
      EXPECT_TRUE(innerPanel(placement.page)->page(placement.innerPage)->isAncestorOf(widget)) << placement.name;
  }
  expectFrames(0, 0);
  // The table tells just the page of these two; their place inside the swatch needs a check of its
  // own.
  EXPECT_TRUE(control("CurrentSwatch")->isAncestorOf(history->theTitle()));
  EXPECT_TRUE(control("CurrentSwatch")->isAncestorOf(history->exitbutton()));
  EXPECT_EQ(history->PagePanel2()->count(), 2);
  EXPECT_EQ(static_cast<PagePanel*>(control("PagePanel1"))->count(), 6);
  // The table puts date fields on pages 2 to 5, which leaves 0, 1 and 6 to be empty.
  EXPECT_EQ(history->dateOptionPanel()->count(), 7);
  for (int page : {0, 1, 6}) EXPECT_TRUE(history->dateOptionPanel()->page(page)->children().isEmpty()) << page;
  for (int index = 0; index < 7; ++index) {
    EXPECT_EQ(history->dateoption(index)->objectName(), QStringLiteral("dateoption%1").arg(index));
    // The options stand 40 apart without a gap: index 3 lies at 418 + 120 = 538 and index 6 at
    // 658, as in the table's rows.
    EXPECT_EQ(frameOf(history->dateoption(index)), QRect(212, 418 + 40 * index, 256, 40)) << index;
  }
}

TEST_F(HistoryControlLayoutTest, ControlsFollowTheEdgesTheyAreLockedTo) {
  // One dimension grows at a time, so a control that follows the wrong one is noticed. The second
  // resize also takes the width back to 1440, which shows that the first growth is fully undone.
  history->resize(1540, 801);
  expectFrames(100, 0);
  history->resize(1440, 851);
  expectFrames(0, 50);
}

// What construction leaves before any search: the record view with nothing to show.
TEST_F(HistoryControlLayoutTest, ConstructionState) {
  EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  EXPECT_EQ(static_cast<PagePanel*>(control("PagePanel1"))->currentIndex(), 0);
  EXPECT_EQ(history->dateOptionPanel()->currentIndex(), 0);
  EXPECT_EQ(history->theRecordTitle()->text(), "No selection");
  EXPECT_EQ(history->RecordNumber()->text(), "0/0");
  EXPECT_EQ(history->theTitle()->text(), "No patch selected");
  // isVisibleTo() asks whether the button would show along with the browser, so the answer does
  // not depend on the window's own visibility.
  EXPECT_FALSE(history->exitbutton()->isVisibleTo(history.get()));
  for (SimpleButton* button :
       {history->FirstRecord(), history->PrevousRecord(), history->nextRecord(), history->LastRecord(),
        history->ClearRecord(), history->ClearALL(), history->ResumeMeasurementButton()})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_FALSE(history->ModifyFIlterButton()->isEnabled()) << "no search without the portal";
  EXPECT_EQ(history->ModifyFIlterButton()->fontSize(), 32);
  EXPECT_EQ(history->ClearALL()->fontSize(), 16);
  EXPECT_EQ((QStringList{history->FirstRecord()->caption(), history->PrevousRecord()->caption(),
                         history->nextRecord()->caption(), history->LastRecord()->caption()}),
            (QStringList{"|<", "<", ">", ">|"}));

  // The record view's opening fills the creator choices, the own jobs chosen.
  EXPECT_EQ(history->CreatorFilter()->count(), 2);
  EXPECT_EQ(history->CreatorFilter()->currentIndex(), 0);
  EXPECT_TRUE(history->HistorySuggestionNotice()->text().isEmpty());
  EXPECT_EQ(history->ColorUsage()->topLevelItemCount(), 0);
  EXPECT_EQ(history->ColorUsage()->headerItem()->text(0), "Color");
  EXPECT_EQ(history->ColorUsage()->headerItem()->text(1), "Samples");
  EXPECT_EQ(history->MetaDataKeys()->count(), 0);
  EXPECT_EQ(history->filterComments()->HintText(), "Enter partial comments (optional)");
  EXPECT_EQ(history->filterName()->HintText(), "Enter all or part of a job name (Optional)");
  EXPECT_EQ(history->applyFilterButton1()->caption(), "Search history with selected filters");
  EXPECT_FALSE(history->onDate()->calendarPopup());
}

// A repair of the history is told above the colour bar with how far it is, beside the portal's
// notice; each goes by itself, and the bar gives up room only while a notice shows.
TEST_F(HistoryControlLayoutTest, TheRepairIsToldBesideThePortalNoticeUntilItEnds) {
  // Kept from before the first notice, to check at the end that the bar returns to exactly this
  // place.
  const int barTop = history->TheColorBar()->y();
  // With a total of 0 there is no share to work out, so the text goes on without a percentage.
  history->showHistoryRepair(std::pair(qint64(0), qint64(0)));
  EXPECT_TRUE(history->shownNotice().startsWith("The job history is being repaired:")) << history->shownNotice().toStdString();
  history->showPortalNotice("Working offline.");
  // The pair is the amount done and the total: 450 of 1000 gives 45%. The update replaces the
  // earlier repair text and leaves the portal's line below it.
  history->showHistoryRepair(std::pair(qint64(450), qint64(1000)));
  const QString both = history->shownNotice();
  EXPECT_TRUE(both.startsWith("The job history is being repaired (45% done)")) << both.toStdString();
  EXPECT_TRUE(both.endsWith("\nWorking offline.")) << both.toStdString();
  // bottom() is the last row inside the notice, so a greater y means that the bar starts below it.
  EXPECT_GT(history->TheColorBar()->y(), history->HistoryPortalNotice()->geometry().bottom()) << "the bar makes room for both";

  // No value ends the repair, unlike the pair of zeros above, which reports one of unknown extent.
  history->showHistoryRepair(std::nullopt);
  EXPECT_EQ(history->shownNotice(), "Working offline.");
  EXPECT_GT(history->TheColorBar()->y(), history->HistoryPortalNotice()->geometry().bottom());
  history->showPortalNotice({});
  EXPECT_EQ(history->shownNotice(), "");
  EXPECT_EQ(history->TheColorBar()->y(), barTop);
}

}  // namespace
