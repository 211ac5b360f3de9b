// The application's menu items by name, and their enabling before a shortcut acts.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/MenuItems.h"

namespace {

// A window with a text field and a bar whose Save item only its menu's opening enables.
class MenuItemsTest : public ::testing::Test {
protected:
  void SetUp() override {
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    save = file->addAction(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("FileSave"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    save->setEnabled(false);
    window.addAction(save);
    bar.addMenu(QStringLiteral("Edit"));
    QObject::connect(save, &QAction::triggered, [this] { ++saves; });
    QObject::connect(file, &QMenu::aboutToShow, [this] {
      ++enablings;
      save->setEnabled(allowed);
    });
    QObject::connect(bar.actions().last()->menu(), &QMenu::aboutToShow, [this] { ++enablings; });
    MenuItems::setApplicationMenuBar(&bar);
    MenuItems::enableBeforeShortcuts();
    field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
  }

  QMenuBar bar;
  QWidget window;
  QLineEdit* field = nullptr;
  QAction* save = nullptr;
  bool allowed = true;
  int saves = 0;
  int enablings = 0;
};

}  // namespace

TEST_F(MenuItemsTest, AShortcutRunsTheEnablingOnceBeforeItActs) {
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1) << "the item was enabled before its key was matched";
  EXPECT_EQ(enablings, 1) << "one menu's opening runs every window's enabling";
  // The enabling decides: an item it leaves disabled does not act.
  allowed = false;
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(save->isEnabled());
}

TEST_F(MenuItemsTest, KeysThatAreNoShortcutRunNoEnabling) {
  QTest::keyClick(field, Qt::Key_S);
  QTest::keyClick(field, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(enablings, 0);
  EXPECT_EQ(field->text(), QStringLiteral("s"));
}
