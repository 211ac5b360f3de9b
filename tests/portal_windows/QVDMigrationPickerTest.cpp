/*
 * Checks the window that lists migratable libraries and colour bars and hands back the checked
 * ones. A fixture template puts the same four-item inventory and row helpers on either the plain
 * controls base or the light and dark screenshot base. Some tests fill a picker directly and
 * inspect its rows, button and pixels; others go through the modal Choose, with the user's actions
 * queued beforehand. Expectations name rows by number, so they depend on the order of the items in
 * the fixture.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "portal/PortalClient.h"
#include "portal_state/QVDPortal.h"
#include "portal_windows/QVDMigrationPicker.h"
#include "support/ModalDialogs.h"
#include "support/ScreenshotsFixture.h"

namespace {

// Both flags follow from the exact status text: "Ready" makes the item selectable, "Already
// migrated" marks it as done, and any other text, such as "Could read 3 of 4 colors", leaves both
// false.
QVDMigrationItemPtr item(const QString& name, QVDMigrationItem::ItemKinds kind, qint64 count, const QString& status) {
  auto made = std::make_shared<QVDMigrationItem>();
  made->DisplayName = name;
  made->ItemKind = kind;
  made->DecodedCount = count;
  made->Status = status;
  made->Selectable = status == "Ready";
  made->AlreadyMigrated = status == "Already migrated";
  return made;
}

// Two ready items around one that is not, then one already migrated, for "Press Room".
template <class Base>
class PickerOf : public Base {
protected:
  // Rows 0 and 2 are the ready ones; the tests rely on these positions, so a new item belongs at
  // the end.
  void SetUp() override {
    Base::SetUp();
    mInventory->setItems({item("Press inks", QVDMigrationItem::ItemKinds::Library, 250, "Ready"),
                          item("Old spots", QVDMigrationItem::ItemKinds::Library, 3, "Could read 3 of 4 colors"),
                          item("Daily bar", QVDMigrationItem::ItemKinds::ColorBar, 1, "Ready"),
                          item("Weekly bar", QVDMigrationItem::ItemKinds::ColorBar, 12, "Already migrated")});
    mInventory->DestinationWorkspaceName = "Press Room";
  }

  // Fills the picker without the modal loop of Choose. After the inventory changes, PopulateList
  // has to be called again.
  void fill(QVDMigrationPicker& picker) {
    picker.mInventory = mInventory;
    picker.PopulateList();
  }
  // Sets the selection directly, without a mouse event, so it can also try rows that a click would
  // refuse. A row's selection is its check state, as RowIsChecked reports it.
  static void check(QVDMigrationPicker& picker, int row, bool checked) {
    picker.ItemList->topLevelItem(row)->setSelected(checked);
  }
  // The list gives rectangles in viewport coordinates, but the pixel tests read a grab of the
  // whole picker, hence the translation. The click helper sends its event to the viewport itself
  // and needs none.
  static QRect cell(QVDMigrationPicker& picker, int row, int column) {
    const QRect inList = picker.ItemList->visualRect(picker.ItemList->model()->index(row, column));
    return inList.translated(picker.ItemList->viewport()->mapTo(&picker, QPoint(0, 0)));
  }
  static void click(QVDMigrationPicker& picker, int row, int column = 1) {
    const QRect place = picker.ItemList->visualRect(picker.ItemList->model()->index(row, column));
    QTest::mouseClick(picker.ItemList->viewport(), Qt::LeftButton, {}, place.center());
  }
  // Rows come out in ascending order whatever the order of the clicks, so the expected lists are
  // written that way.
  static QList<int> selected(QVDMigrationPicker& picker) {
    QList<int> rows;
    for (int row = 0; row < picker.ItemList->topLevelItemCount(); ++row)
      if (picker.RowIsChecked(row)) rows << row;
    return rows;
  }

  // The picker only lists what it is given: a client over a state of the test's own stands for
  // the one whose workspace the data would go to.
  QVDPortal::PortalState mPortal;
  // Built from mPortal and in turn used to build mInventory; members are initialised in
  // declaration order, so these three must keep theirs.
  QVDPortal::PortalClient mClient{mPortal};
  std::shared_ptr<QVDMigrationInventory> mInventory = std::make_shared<QVDMigrationInventory>(mClient);
};

using QVDMigrationPickerTest = PickerOf<ControlsTest>;

TEST_F(QVDMigrationPickerTest, ListsEveryItemAndExplainsWhereTheyGo) {
  QVDMigrationPicker picker;
  fill(picker);
  EXPECT_EQ(picker.size(), QSize(760, 510));
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(picker.minimumSize(), picker.maximumSize());
  EXPECT_EQ(picker.Explanation->text().toStdString(),
            "Select the custom libraries and color bars to copy into \u201CPress Room.\u201D Vexo Orvel 1 files are "
            "not changed.");
  ASSERT_EQ(picker.ItemList->topLevelItemCount(), 4);
  // Column 0 has no text because the check box is painted there. The count is the number decoded,
  // so "Old spots" shows 3 although its status speaks of 4.
  const QStringList expected[] = {{"", "Press inks", "Library", "250 colors", "Ready"},
                                  {"", "Old spots", "Library", "3 colors", "Could read 3 of 4 colors"},
                                  {"", "Daily bar", "Color bar", "1 patches", "Ready"},
                                  {"", "Weekly bar", "Color bar", "12 patches", "Already migrated"}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(picker.ItemList->topLevelItem(row)->text(column), expected[row][column]) << row;
  }
  EXPECT_TRUE(selected(picker).isEmpty());
  EXPECT_FALSE(picker.MigrateButton->isEnabled());
}

TEST_F(QVDMigrationPickerTest, ClicksToggleOneReadyRowAndTheGuardKeepsOtherRowsOut) {
  QVDMigrationPicker picker;
  fill(picker);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));

  click(picker, 2);
  EXPECT_EQ(selected(picker), QList<int>{2});
  EXPECT_TRUE(picker.MigrateButton->isEnabled());
  // Column 0 toggles a row just as the name column does, and a click adds to the rows already
  // checked instead of replacing them.
  click(picker, 0, 0);
  EXPECT_EQ(selected(picker), (QList<int>{0, 2}));
  click(picker, 1);  // not ready
  click(picker, 3);  // already migrated
  EXPECT_EQ(selected(picker), (QList<int>{0, 2}));
  click(picker, 2);  // only that row is unchecked
  EXPECT_EQ(selected(picker), QList<int>{0});
  click(picker, 0);
  EXPECT_FALSE(picker.MigrateButton->isEnabled());
  EXPECT_EQ(picker.MigrateButton->caption(), "Migrate");

  // Selections made by keyboard or code are undone for rows that are not ready.
  picker.ItemList->setFocus();
  // NoUpdate makes row 0 current without selecting it. Down then moves to row 1, which is not
  // ready, and Space tries to check it.
  picker.ItemList->setCurrentItem(picker.ItemList->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  QTest::keyClick(picker.ItemList, Qt::Key_Down);
  QTest::keyClick(picker.ItemList, Qt::Key_Space);
  check(picker, 3, true);
  EXPECT_TRUE(selected(picker).isEmpty()) << QDebug::toString(selected(picker)).toStdString();
  EXPECT_FALSE(picker.MigrateButton->isEnabled());

  picker.SelectAllButton->Press();
  EXPECT_EQ(selected(picker), (QList<int>{0, 2}));
  EXPECT_TRUE(picker.MigrateButton->isEnabled());
  picker.ClearButton->Press();
  EXPECT_TRUE(selected(picker).isEmpty());
  EXPECT_FALSE(picker.MigrateButton->isEnabled());

  // Nothing ready: Select all ready checks nothing.
  mInventory->setItems({item("Old spots", QVDMigrationItem::ItemKinds::Library, 3, "No colors found")});
  picker.PopulateList();
  picker.SelectAllButton->Press();
  EXPECT_TRUE(selected(picker).isEmpty());
  EXPECT_FALSE(picker.MigrateButton->isEnabled());
}

TEST_F(QVDMigrationPickerTest, TheCheckBoxStandsInItsPlaceInTheColoursOfItsState) {
  QVDMigrationPicker picker;
  fill(picker);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  check(picker, 0, true);
  // The colours below are all read from this one grab, so row 0 has to be checked before it is
  // taken.
  const QImage shown = picker.grab().toImage();
  const QRect row0 = cell(picker, 0, 0);
  ASSERT_EQ(row0.height(), 30);
  EXPECT_EQ(QVDMigrationPicker::CheckBoxRect(row0).topLeft() - row0.topLeft(), QPoint(12, 6));

  // Offsets count from the box's top left corner: (9, 9) lies inside it and (0, 9) on its left
  // outline.
  const auto colourAt = [&](int row, int dx, int dy) {
    const QRect box = QVDMigrationPicker::CheckBoxRect(cell(picker, row, 0));
    return QColor(shown.pixel(box.left() + dx, box.top() + dy));
  };
  EXPECT_EQ(colourAt(0, 2, 15), QColor(113, 63, 227));  // checked: purple, away from the tick
  EXPECT_GT(colourAt(0, 6, 11).lightness(), 220);       // ... with its white tick
  EXPECT_EQ(colourAt(2, 9, 9), QColor(255, 255, 255));  // ready, unchecked: white
  EXPECT_EQ(colourAt(2, 0, 9), QColor(100, 100, 100));  // ... outlined dark grey
  EXPECT_EQ(colourAt(1, 9, 9), QColor(220, 220, 220));  // not ready: grey
  EXPECT_EQ(colourAt(1, 0, 9), QColor(170, 170, 170));
  EXPECT_EQ(colourAt(3, 9, 9), QColor(220, 220, 220));
  // The box starts 12 pixels into the cell, so a point 4 pixels in shows the field beside it,
  // which must have the list's base colour.
  const QRect beside = cell(picker, 2, 0);
  EXPECT_EQ(QColor(shown.pixel(beside.left() + 4, beside.center().y())), picker.ItemList->palette().color(QPalette::Base));
}

TEST_F(QVDMigrationPickerTest, MigrateReturnsTheCheckedItemsInListOrder) {
  // Queued first because Choose blocks until the window closes. Row 2 is clicked before row 0, yet
  // the result must list item 0 first.
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    EXPECT_EQ(picker.windowTitle(), "Migrate libraries and color bars");
    click(picker, 2);
    click(picker, 0);
    picker.MigrateButton->Press();
  });
  const QList<QVDMigrationItemPtr> items = mInventory->Items();
  // Shared pointers compare by address, so the very objects of the inventory must come back, not
  // equal copies.
  EXPECT_EQ(QVDMigrationPicker::Choose(mInventory, nullptr), (QList<QVDMigrationItemPtr>{items[0], items[2]}));
}

// Return is the default button's key: it does nothing while Migrate is disabled, then migrates.
TEST_F(QVDMigrationPickerTest, ReturnPressesMigrateOnceItIsEnabled) {
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    picker.ItemList->setFocus();
    QTest::keyClick(picker.ItemList, Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible());
    click(picker, 2);
    QTest::keyClick(picker.ItemList, Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible());
  });
  EXPECT_EQ(QVDMigrationPicker::Choose(mInventory, nullptr), QList<QVDMigrationItemPtr>{mInventory->Items()[2]});
}

// Row 0 is checked before each dismissal, so an empty result shows that the choice was dropped,
// not that none was made.
TEST_F(QVDMigrationPickerTest, CancelEscapeOrNoInventoryChooseNothing) {
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    check(picker, 0, true);
    picker.CancelButton->Press();
  });
  EXPECT_TRUE(QVDMigrationPicker::Choose(mInventory, nullptr).isEmpty());

  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    check(picker, 0, true);
    QTest::keyClick(&picker, Qt::Key_Escape);
  });
  EXPECT_TRUE(QVDMigrationPicker::Choose(mInventory, nullptr).isEmpty());

  // No action is queued here, so with a null inventory Choose has to return without waiting for a
  // user.
  EXPECT_TRUE(QVDMigrationPicker::Choose(nullptr, nullptr).isEmpty());
}

TEST_F(QVDMigrationPickerTest, AnAnsweredQuestionKeepsOnlyRowsOfReadyItemsInListOrder) {
  // The answer stands for the window and lists row numbers. Rows 1 and 3 are not ready and 9 and
  // -1 do not exist, so they are dropped; 2 and 0 remain and come back as items 0 and 2.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question& question) {
    EXPECT_EQ(question.kind, "QVDMigrationPicker");
    return QVariant(QVariantList{2, 1, 3, 0, 9, -1});
  });
  const QList<QVDMigrationItemPtr> items = mInventory->Items();
  EXPECT_EQ(QVDMigrationPicker::Choose(mInventory, nullptr), (QList<QVDMigrationItemPtr>{items[0], items[2]}));
}

// The picker light and dark: column 0 lies on the list's own field as the rows' other cells do
// (no stripe of the theme's near-black beside them in the dark), the boxes keep their colours.
using QVDMigrationPickerScreenshotsTest = PickerOf<ScreenshotsFixture>;

TEST_P(QVDMigrationPickerScreenshotsTest, ThePicker) {
  QVDMigrationPicker picker;
  fill(picker);
  check(picker, 0, true);
  save(picker, "migration-picker");
  const QImage shown = picker.grab().toImage();
  // This local hides the helper of the same name, even within its own initialiser, so the helper
  // is called through PickerOf.
  const QRect cell = PickerOf::cell(picker, 2, 0);
  EXPECT_EQ(QColor(shown.pixel(cell.left() + 4, cell.center().y())), picker.ItemList->palette().color(QPalette::Base));
  const QRect box = QVDMigrationPicker::CheckBoxRect(PickerOf::cell(picker, 0, 0));
  // The purple is a fixed value in both appearances, while the field colour above is taken from
  // the palette and follows the theme.
  EXPECT_EQ(QColor(shown.pixel(box.left() + 2, box.top() + 15)), QColor(113, 63, 227));
}

// Bool() runs the test twice, with false and true, once for each appearance.
INSTANTIATE_TEST_SUITE_P(Appearances, QVDMigrationPickerScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
