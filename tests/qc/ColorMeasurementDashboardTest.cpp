/*
 * Checks when the dashboard warns that tolerances differ from the default set, and what a click on
 * that warning does. SetUp installs a fresh default and hands over a set with a spot tolerance of
 * 1.5, so the warning is up when a test begins. A permitted click opens a popover as a child of
 * the dashboard, which is how popover() finds it, and its second button turns into a signal of the
 * dashboard.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/SimpleButton.h"
#include "platform/Appearance.h"
#include "qc/ColorMeasurementDashboard.h"

namespace {

class ColorMeasurementDashboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    dashboard.setGeometry(300, 300, 400, 200);
    differing->ToleranceSpot = 1.5;
    dashboard.updateToleranceWarning(differing);
    dashboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dashboard));
  }
  void TearDown() override {
    T7NCM::setDefaultTolerance(mSettings);
    Appearance::clearDarkModeOverride();
    T7NGUI::resetColors();
  }
  void clickWarning() { QTest::mouseClick(dashboard.tolWarningText, Qt::LeftButton); }
  ToleranceUpdateDialogue* popover() const { return dashboard.findChild<ToleranceUpdateDialogue*>(); }

  ColorMeasurementDashboard dashboard;
  std::shared_ptr<T7NCM::ToleranceSet> differing = std::make_shared<T7NCM::ToleranceSet>();

private:
  // Read while the fixture is constructed, before SetUp replaces the default, so that TearDown can
  // put back the set other tests rely on.
  std::shared_ptr<T7NCM::ToleranceSet> mSettings = T7NCM::defaultTolerance();
};

TEST_F(ColorMeasurementDashboardTest, WarningShowsOnlyForTolerancesThatDifferFromTheSettings) {
  EXPECT_TRUE(dashboard.tolWarningText->isVisible());
  EXPECT_TRUE(dashboard.ToleranceCaution->isVisible());
  // This is another object than the default but with equal values, so the comparison has to go by
  // content and not by pointer.
  dashboard.updateToleranceWarning(std::make_shared<T7NCM::ToleranceSet>());
  EXPECT_FALSE(dashboard.tolWarningText->isVisible());
  dashboard.updateToleranceWarning(nullptr);
  EXPECT_FALSE(dashboard.tolWarningText->isVisible());
  EXPECT_FALSE(dashboard.ToleranceCaution->isVisible());
}

TEST_F(ColorMeasurementDashboardTest, WarningOpensNothingWhenEditingIsBlockedOrNotPermitted) {
  struct Case {
    const char* what;
    bool blocked;
    std::function<bool()> canUpdate;
  };
  const QList<Case> cases = {
      {"no permission asked", false, {}},
      {"not permitted", false, [] { return false; }},
      {"blocked", true, [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dashboard.BlockEdit = c.blocked;
    dashboard.getCanUpdate = c.canUpdate;
    clickWarning();
    EXPECT_EQ(popover(), nullptr);
  }
}

TEST_F(ColorMeasurementDashboardTest, UpdateInThePopoverRaisesOneRequest) {
  QSignalSpy requests(&dashboard, &ColorMeasurementDashboard::UpdateToleranceRequested);
  dashboard.getCanUpdate = [] { return true; };
  clickWarning();
  ToleranceUpdateDialogue* shown = popover();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->parentControl, &dashboard);
  const QPoint caution = dashboard.ToleranceCaution->mapToGlobal(QPoint(dashboard.ToleranceCaution->width() / 2, 0));
  EXPECT_EQ(shown->x(), caution.x() - shown->width() / 2);
  // The popover is centred on the caution sign and sits directly on top of it. QRect::bottom is
  // top plus height minus one, hence the added one.
  EXPECT_EQ(shown->geometry().bottom() + 1, caution.y());

  QTest::mouseClick(shown->SimpleButton2, Qt::LeftButton);
  EXPECT_EQ(requests.count(), 1);
  EXPECT_FALSE(shown->isVisible());
}

TEST_F(ColorMeasurementDashboardTest, DismissingThePopoverRaisesNothing) {
  QSignalSpy requests(&dashboard, &ColorMeasurementDashboard::UpdateToleranceRequested);
  dashboard.getCanUpdate = [] { return true; };
  clickWarning();
  ASSERT_NE(popover(), nullptr);
  popover()->close();
  // Closing leaves the deletion to a posted event. No event loop runs here, so it is delivered by
  // hand before the child is looked up again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(popover(), nullptr);
  EXPECT_EQ(requests.count(), 0);
}

}  // namespace
