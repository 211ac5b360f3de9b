/*
 * Runs the two checkbox lists through one shared fixture, first the list that allows several marks
 * and then the one that allows a single choice. Showing a list raises Opening, which fills in the
 * rows, so rows can be addressed only after that. Clicks and keys then change the marks, and the
 * tests compare the selection, the signals and the colours of single pixels. Rows are 40 high, so
 * the centre of row n lies at y = 40n + 20.
 */
#include <QSignalSpy>

#include "controls/CheckboxLists.h"
#include "support/ControlsTestSupport.h"

namespace {

// Any list type used here must offer an Opening signal and an addItem that takes a text and a tag.
template <typename List>
class CheckboxListTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    list.resize(240, 200);
    // The rows are added when the list opens, so a test must change the number of rows before
    // showing it. Row 0 becomes "10 %" with tag 1 and row 2 "30 %" with tag 3. The font is noted
    // first, to show that it is set before the owner adds anything.
    QObject::connect(&list, &List::Opening, [this] {
      fontAtOpening = list.font();
      for (int row = 0; row < rows; ++row) list.addItem(QString("%1 %").arg((row + 1) * 10), row + 1);
    });
  }
  QPoint rowCentre(int row) const { return list.visualItemRect(list.item(row)).center(); }
  // Sent to the viewport, since that is the widget which receives the mouse in an item view and
  // the one that row rectangles refer to.
  void click(int row) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(row)); }
  QImage viewport() { return list.viewport()->grab().toImage(); }

  List list;
  int rows = 3;
  QFont fontAtOpening;
};

using CheckBoxListMultipleTest = CheckboxListTest<CheckBoxListMultiple>;
using SingleCheckboxListTest = CheckboxListTest<CheckboxList>;

TEST_F(CheckBoxListMultipleTest, OpeningSetsTheFontThenLetsTheOwnerFill) {
  showAndWait(list);
  EXPECT_EQ(fontAtOpening.pixelSize(), 18);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.RowTagAt(1), QVariant(2));
  EXPECT_EQ(list.visualItemRect(list.item(1)).height(), 40);
}

TEST_F(CheckBoxListMultipleTest, ClickTogglesOneRowAndSignals) {
  QSignalSpy counted(&list, &CheckBoxListMultiple::SelectionCountChanged);
  showAndWait(list);
  EXPECT_EQ(list.getCount(), 0);
  click(0);
  click(2);
  EXPECT_EQ(list.getCount(), 2);
  click(0);
  EXPECT_FALSE(list.item(0)->isSelected());
  EXPECT_TRUE(list.item(2)->isSelected());
  click(0);
  EXPECT_TRUE(list.item(0)->isSelected());
  // One signal for each of the four clicks, whether it marks or clears: rows 0, 2, 0 and 0 again,
  // which leaves rows 0 and 2 marked.
  EXPECT_EQ(counted.count(), 4);

  // Below the rows nothing changes.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, 180));
  EXPECT_EQ(list.getCount(), 2);
  EXPECT_EQ(counted.count(), 4);
}

TEST_F(CheckBoxListMultipleTest, CountsMarkedRowsOfTen) {
  rows = 10;
  // Ten rows of 40 need 400 pixels, so this height shows them without scrolling.
  list.resize(240, 420);
  showAndWait(list);
  for (int row : {1, 4, 9}) list.item(row)->setSelected(true);
  EXPECT_EQ(list.getCount(), 3);
}

TEST_F(CheckBoxListMultipleTest, KeysChangeNothing) {
  QSignalSpy counted(&list, &CheckBoxListMultiple::SelectionCountChanged);
  // Keys go to the active window, so without this the test could pass merely because no key
  // arrived.
  showActive(list);
  list.setFocus();
  click(1);
  const int current = list.currentRow();
  for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Up, Qt::Key_A, Qt::Key_Home, Qt::Key_End}) {
    QTest::keyClick(&list, Qt::Key(key));
  }
  // Control+A would normally mark all rows in a list with multiple selection, so it is tried on
  // its own. The one signal counted is that of the click.
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.getCount(), 1);
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_EQ(list.currentRow(), current);
  EXPECT_EQ(counted.count(), 1);
}

TEST_F(CheckBoxListMultipleTest, RowsDrawRingDotSeparatorAndText) {
  showAndWait(list);
  click(1);
  const QImage image = viewport();
  const int top0 = list.visualItemRect(list.item(0)).top();
  const int top1 = list.visualItemRect(list.item(1)).top();
  EXPECT_RGB(pixelAt(image, 12, top0 + 20), rgb(254, 254, 254));   // unmarked: empty ring
  EXPECT_RGB(pixelAt(image, 3, top0 + 20), rgb(1, 1, 1));          // the ring
  EXPECT_RGB(pixelAt(image, 12, top1 + 20), rgb(1, 1, 1));         // marked: the dot
  EXPECT_RGB(pixelAt(image, 150, top1 + 20), rgb(254, 254, 254));  // no selection highlight
  EXPECT_RGB(pixelAt(image, 150, top0 + 37), rgb(220, 220, 220));  // separator 3 above the bottom
  EXPECT_RGB(pixelAt(image, 150, top0 + 38), rgb(254, 254, 254));
  // Starts at x = 24 to pass the marker and ends above the separator at y = 37, so the text alone
  // is measured.
  const QRect text = extentOfColour(image, QRect(24, top0 + 2, 200, 34), rgb(1, 1, 1));
  ASSERT_FALSE(text.isNull());
  EXPECT_GE(text.left(), 40);
  EXPECT_LE(text.left(), 43);

  // Below the rows: background only, no markers, no lines.
  const QRect below(0, 3 * 40, image.width(), image.height() - 3 * 40);
  EXPECT_EQ(extentOfColour(image, below, rgb(254, 254, 254), 0), below);
}

TEST_F(CheckBoxListMultipleTest, DarkAppearance) {
  useDarkAppearance();
  showAndWait(list);
  click(0);
  const QImage image = viewport();
  EXPECT_RGB(pixelAt(image, 12, 20), rgb(255, 255, 255));
  // Row 1 is unmarked, so this is its ring, while the pixel above is the dot of row 0. The
  // separator keeps its light theme grey.
  EXPECT_RGB(pixelAt(image, 3, 60), rgb(255, 255, 255));
  EXPECT_RGB(pixelAt(image, 150, 20), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 150, 37), rgb(220, 220, 220));
  EXPECT_RGB(pixelAt(image, 150, 190), rgb(1, 1, 1));
}

TEST_F(SingleCheckboxListTest, OneChoiceByClickOrKeyboard) {
  showActive(list);
  list.setFocus();
  click(0);
  click(2);
  EXPECT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.currentRow(), 2);
  // The arrow key moves the choice along with the current row, from 2 to 1, unlike in the multiple
  // list, where keys do nothing.
  QTest::keyClick(&list, Qt::Key_Up);
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_EQ(list.selectedItems().size(), 1);
  EXPECT_RGB(pixelAt(viewport(), 12, 60), rgb(1, 1, 1));
}

TEST_F(SingleCheckboxListTest, CellTagColoursTheText) {
  showAndWait(list);
  // Possible only after showing, because there are no rows before that. The areas searched start
  // at x = 40, past the markers, and the one for row 0 must hold no blue, so the colour belongs to
  // a single row.
  list.setCellTagAt(1, QColor(0, 0, 255));
  const QImage image = viewport();
  EXPECT_FALSE(extentOfColour(image, QRect(40, 42, 190, 34), rgb(0, 0, 255), 40).isNull());
  EXPECT_TRUE(extentOfColour(image, QRect(40, 2, 190, 34), rgb(0, 0, 255), 40).isNull());
  EXPECT_FALSE(extentOfColour(image, QRect(40, 2, 190, 34), rgb(1, 1, 1)).isNull());
}

}  // namespace
