/*
 * Opens the tolerance popover over a small anchor widget and checks its texts, its position and
 * what its button does. A counting dashboard takes the place of the real one, so a click can be
 * followed from the button through parentControl to the request. The fixture shows the window
 * first, because the expected positions come from the anchor's place on the screen.
 */
#include <QLabel>
#include <QPointer>

#include "controls/SimpleButton.h"
#include "dialogs/ToleranceUpdateDialogue.h"
#include "support/ControlsTestSupport.h"

namespace {

class CountingDashboard : public ToleranceDashboard {
public:
  // Counts instead of updating, so a test can tell one request from none or from several.
  void fireUpdateTolerances() override { ++requests; }
  int requests = 0;
};

class ToleranceUpdateDialogueTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window.setGeometry(100, 100, 600, 400);
    // The window is the anchor's parent and deletes it.
    anchor = new QWidget(&window);
    anchor->setGeometry(200, 300, 40, 30);
    showAndWait(window);
  }

  QWidget window;
  QWidget* anchor = nullptr;
};

TEST_F(ToleranceUpdateDialogueTest, UpdateRequestsOnceAndCloses) {
  CountingDashboard dashboard;
  QPointer<ToleranceUpdateDialogue> popover = new ToleranceUpdateDialogue(&window);
  // Set before the popover is shown, so the button has a dashboard to call.
  popover->parentControl = &dashboard;
  popover->showAbove(anchor);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
  EXPECT_EQ(popover->windowTitle(), "Tolerance mismatch");
  EXPECT_TRUE(popover->Label1->text().startsWith("One or more of the tolerances"));
  EXPECT_EQ(popover->SimpleButton2->caption(), "Update");
  EXPECT_EQ(popover->SimpleButton2->fontSize(), 16);

  QTest::mouseClick(popover->SimpleButton2, Qt::LeftButton);
  EXPECT_EQ(dashboard.requests, 1);
  // Closing only schedules the deletion. Without a running event loop it has to be delivered by
  // hand before the guarded pointer can turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popover.isNull());
}

TEST_F(ToleranceUpdateDialogueTest, DismissedPopoverRequestsNothing) {
  CountingDashboard dashboard;
  QPointer<ToleranceUpdateDialogue> popover = new ToleranceUpdateDialogue(&window);
  popover->parentControl = &dashboard;
  popover->showAbove(anchor);
  QTest::keyClick(popover, Qt::Key_Escape);
  // The popover may be hidden or already deleted by now; the pointer is checked first so that both
  // count as dismissed.
  EXPECT_FALSE(popover && popover->isVisible());
  EXPECT_EQ(dashboard.requests, 0);
}

// Centred above the anchor; below it when the display has no room above.
TEST_F(ToleranceUpdateDialogueTest, SitsAboveItsAnchorCentredOnIt) {
  auto* popover = new ToleranceUpdateDialogue(&window);
  popover->showAbove(anchor);
  const QPoint anchorTop = anchor->mapToGlobal(QPoint(0, 0));
  // 20 is half the anchor's width, and 385 / 2 is cut to 192, so the left edge lies 172 left of
  // the anchor's. The bottom edge touches the anchor's top.
  EXPECT_EQ(popover->geometry(), QRect(anchorTop.x() + 20 - 385 / 2, anchorTop.y() - 273, 385, 273));
  popover->close();

  // With the window at 100, the anchor's top comes to about 110 on the screen, too little for a
  // popover 273 high. It then starts at the anchor's lower edge, 30 further down.
  anchor->move(200, 10);
  auto* below = new ToleranceUpdateDialogue(&window);
  below->showAbove(anchor);
  EXPECT_EQ(below->y(), anchor->mapToGlobal(QPoint(0, 0)).y() + 30);
  below->close();
}

}  // namespace
