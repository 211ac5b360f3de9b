// The shared pieces under the controls: locking layout, font faces, theme colours, panel base.
#include <QFontInfo>

#include "controls/AwareContainer.h"
#include "controls/LockingLayout.h"
#include "platform/Fonts.h"
#include "support/ControlsTestSupport.h"

namespace {

using Lock = LockingLayout::Lock;

// The parent grows by 50 across and 30 down. Locked on both sides, the child takes up the growth:
// 30 + 50 = 80 wide, 40 + 30 = 70 high. Locked only right and bottom, it keeps its size and moves
// to 60, 50. With no locks it stays put, just as with left and top.
TEST(LockingLayoutTest, KeepsDistancesToLockedEdges) {
  struct Case {
    LockingLayout::Locks locks;
    QRect after;
  };
  // Placed at (10, 20, 30, 40) in 100 x 100; the parent then grows to 150 x 130.
  const Case cases[] = {
      {Lock::LockLeft | Lock::LockTop, QRect(10, 20, 30, 40)},
      {Lock::LockAll, QRect(10, 20, 80, 70)},
      {Lock::LockRight | Lock::LockBottom, QRect(60, 50, 30, 40)},
      {Lock::LockLeft | Lock::LockRight | Lock::LockTop, QRect(10, 20, 80, 40)},
      {{}, QRect(10, 20, 30, 40)},
  };
  for (const Case& c : cases) {
    QWidget parent;
    parent.resize(100, 100);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 20, 30, 40);
    // Comes after the parent is sized and the child placed, since the distances expected below are
    // those of this moment.
    LockingLayout::lock(child, c.locks);
    parent.show();
    parent.resize(150, 130);
    EXPECT_EQ(child->geometry(), c.after) << int(c.locks);
  }
}

// Distances of 10 on each side in a parent 5 wide would leave 5 - 20 = -15, which must become 0.
TEST(LockingLayoutTest, ShrinkingNeverGivesANegativeSize) {
  QWidget parent;
  parent.resize(100, 100);
  auto* child = new QWidget(&parent);
  child->setGeometry(10, 10, 80, 80);
  LockingLayout::lock(child, Lock::LockAll);
  parent.show();
  parent.resize(5, 5);
  EXPECT_EQ(child->size(), QSize(0, 0));
}

TEST(LockingLayoutTest, AControlMovedToAnotherParentNoLongerFollowsTheFirst) {
  QWidget first, second;
  first.resize(100, 100);
  second.resize(300, 300);
  auto* child = new QWidget(&first);
  child->setGeometry(10, 10, 80, 80);
  LockingLayout::lock(child, Lock::LockAll);
  // Had the child still followed the first parent, the resize below would have stretched it by 50
  // each way.
  child->setParent(&second);
  child->setGeometry(20, 20, 50, 50);
  first.show();
  first.resize(150, 150);
  EXPECT_EQ(child->geometry(), QRect(20, 20, 50, 50));
}

TEST(FontsTest, FacesMapToInstalledFamilies) {
  struct Case {
    QString face;
    QString family;
    bool bold;
  };
  // "Bold" in a face name becomes the font's weight, while "Narrow" selects another family.
  const Case cases[] = {
      {"Arial", "Liberation Sans", false},
      {"Arial Bold", "Liberation Sans", true},
      {"Arial Narrow", "Liberation Sans Narrow", false},
      {"Courier New Bold", "Liberation Mono", true},
  };
  for (const Case& c : cases) {
    const QFont font = Fonts::font(c.face, 18);
    // QFontInfo names the family actually found, so this passes only where the Liberation fonts
    // are installed.
    EXPECT_EQ(QFontInfo(font).family(), c.family) << c.face.toStdString();
    EXPECT_EQ(font.bold(), c.bold) << c.face.toStdString();
    EXPECT_EQ(font.pixelSize(), 18);
  }
  EXPECT_EQ(Fonts::font("System", 12).family(), QApplication::font().family());
  // 0.2 would round to 0, which is no valid pixel size for a QFont, so 1 is the least.
  EXPECT_EQ(Fonts::font("Arial", 0.2).pixelSize(), 1);
}

class ThemeColoursTest : public ControlsTest {};

TEST_F(ThemeColoursTest, LightAndDarkVariants) {
  struct Case {
    std::shared_ptr<const T7NGUI::ColorGroup> group;
    QColor light, dark;
  };
  const Case cases[] = {
      {T7NGUI::SmartBlack(), rgb(1, 1, 1), rgb(255, 255, 255)},
      {T7NGUI::SmartWhite(), rgb(254, 254, 254), rgb(1, 1, 1)},
      {T7NGUI::smartGray(), rgb(220, 220, 220), rgb(150, 150, 150)},
      {T7NGUI::SmartDarkGray(), rgb(127, 127, 127), rgb(127, 127, 127)},
      {T7NGUI::BackgroundColor(), rgb(242, 242, 242), rgb(47, 47, 47)},
      {T7NGUI::BorderColor(), rgb(124, 124, 124), rgb(124, 124, 124)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.group);
    EXPECT_EQ(c.group->color(), c.light);
    useDarkAppearance();
    // The same group object is asked again after the switch, so its colour must follow the current
    // appearance.
    EXPECT_EQ(c.group->color(), c.dark);
    // Back to light, or the next case would read its light colour in dark mode.
    Appearance::setDarkModeOverride(false);
  }
  // After a reset the accessor gives a null pointer, so callers can't count on a group from then
  // on.
  T7NGUI::resetColors();
  EXPECT_FALSE(T7NGUI::SmartBlack());
}

// The panel has no parent and is never shown, so isShowing starts out true whatever the widget's
// own visibility.
TEST(AwareContainerTest, APanelMadeOutsideTheMainWindowIsShowing) {
  AwareContainer panel;
  EXPECT_TRUE(panel.isShowing);
}

}  // namespace
