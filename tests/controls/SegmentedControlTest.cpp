/*
 * Drives a segmented control and a pair of up and down arrows with simulated mouse clicks and
 * checks the widths, indexes and signals that come out. The fixture gives each test a control 380
 * pixels wide with three segments, and the expected numbers rest on that setup. The arrows have no
 * fixture, so their test loads and resets the theme colours itself.
 */
#include <QSignalSpy>

#include "controls/SegmentedControl.h"
#include "controls/UpDownArrows.h"
#include "platform/Errors.h"
#include "support/ControlsTestSupport.h"

namespace {

class SegmentedControlTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    control.resize(380, 24);
    for (const char* caption : {"One", "Two", "Three"}) control.addSegment({caption, 126, {}});
  }
  SegmentedControl control;
};

TEST_F(SegmentedControlTest, SizeToFitSharesTheWidthAndGivesTheRemainderToTheLast) {
  struct Case {
    int width;
    int segments;
    QList<int> widths;
  };
  // A segment gets the width divided by the count, rounded down, and the last one also takes what
  // is left: 383 over 4 gives 95 three times and 95 + 3 = 98.
  for (const Case& test : {Case{380, 3, {126, 126, 128}}, Case{380, 4, {95, 95, 95, 95}}, Case{383, 4, {95, 95, 95, 98}},
                           Case{10, 3, {3, 3, 4}}}) {
    while (control.segmentCount() < test.segments) control.addSegment({"More", 126, {}});
    while (control.segmentCount() > test.segments) control.removeSegment(control.segmentCount() - 1);
    control.sizeToFit(test.width);
    QList<int> widths;
    for (int i = 0; i < control.segmentCount(); ++i) widths << control.segment(i).width;
    EXPECT_EQ(widths, test.widths) << test.width << " over " << test.segments;
  }
}

TEST_F(SegmentedControlTest, APressSelectsTheSegmentUnderTheMouseAndReportsIt) {
  control.sizeToFit();
  showAndWait(control);
  QSignalSpy pressed(&control, &SegmentedControl::Pressed);
  // The third segment starts at 126 + 126 = 252, so x = 300 falls in it.
  QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(300, 12));
  EXPECT_EQ(control.selectedIndex(), 2);
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 2);

  control.setEnabled(false);
  // x = 10 lies in the first segment, so an enabled control would move to index 0 here.
  QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(10, 12));
  EXPECT_EQ(control.selectedIndex(), 2);
  EXPECT_EQ(pressed.count(), 1);
}

TEST_F(SegmentedControlTest, RemovingASegmentKeepsTheSelectionOnItsSegment) {
  control.setSelectedIndex(2);
  control.removeSegment(0);
  EXPECT_EQ(control.selectedIndex(), 1);
  EXPECT_EQ(control.segment(1).caption, "Three");
  // Removing the selected segment itself leaves no selection, -1, and does not pass it to a
  // neighbour.
  control.removeSegment(1);
  EXPECT_EQ(control.selectedIndex(), -1);
  control.setSelectedIndex(5);
  EXPECT_EQ(control.selectedIndex(), -1);
  EXPECT_THROW(control.segment(1), OutOfBoundsException);
  EXPECT_THROW(control.removeSegment(-1), OutOfBoundsException);
}

TEST_F(SegmentedControlTest, OpeningIsRaisedOnceWhenFirstShown) {
  QSignalSpy opened(&control, &SegmentedControl::Opening);
  showAndWait(control);
  control.hide();
  control.show();
  EXPECT_EQ(opened.count(), 1);
}

TEST(UpDownArrowsTest, TheUpperHalfRaisesUpAndTheLowerDown) {
  T7NGUI::loadColors();
  UpDownArrows arrows;
  arrows.resize(14, 23);
  arrows.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&arrows));
  QSignalSpy up(&arrows, &UpDownArrows::UpPressed);
  QSignalSpy down(&arrows, &UpDownArrows::DownPressed);
  // The arrows are 23 high, so y = 3 is above the middle and 20 and 19 are below it.
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 3));
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 20));
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 19));
  EXPECT_EQ(up.count(), 1);
  EXPECT_EQ(down.count(), 2);
  T7NGUI::resetColors();
}

}  // namespace
