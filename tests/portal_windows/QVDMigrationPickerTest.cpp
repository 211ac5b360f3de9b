#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "portal/windows/QVDMigrationPicker.h"
#include "support/ModalDialogs.h"

namespace {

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

// Two ready items around one that is not, then one already migrated.
class QVDMigrationPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    mInventory->setItems({item("Press inks", QVDMigrationItem::ItemKinds::Library, 250, "Ready"),
                          item("Old spots", QVDMigrationItem::ItemKinds::Library, 3, "Could read 3 of 4 colors"),
                          item("Daily bar", QVDMigrationItem::ItemKinds::ColorBar, 1, "Ready"),
                          item("Weekly bar", QVDMigrationItem::ItemKinds::ColorBar, 12, "Already migrated")});
  }
  void TearDown() override { ModalQuestions::setAnswerer({}); }

  static void check(QVDMigrationPicker& picker, int row, bool checked) {
    picker.ItemList->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }

  std::shared_ptr<QVDMigrationInventory> mInventory = std::make_shared<QVDMigrationInventory>();
};

TEST_F(QVDMigrationPickerTest, ListsEveryItemAndOnlyReadyOnesCanBeChecked) {
  QVDMigrationPicker picker;
  picker.mInventory = mInventory;
  picker.PopulateList();
  ASSERT_EQ(picker.ItemList->topLevelItemCount(), 4);
  const QStringList expected[] = {{"", "Press inks", "Library", "250 colors", "Ready"},
                                  {"", "Old spots", "Library", "3 colors", "Could read 3 of 4 colors"},
                                  {"", "Daily bar", "Color bar", "1 patches", "Ready"},
                                  {"", "Weekly bar", "Color bar", "12 patches", "Already migrated"}};
  for (int row = 0; row < 4; ++row) {
    const QTreeWidgetItem* shown = picker.ItemList->topLevelItem(row);
    for (int column = 0; column < 5; ++column) EXPECT_EQ(shown->text(column), expected[row][column]) << row;
    EXPECT_EQ(bool(shown->flags() & Qt::ItemIsUserCheckable), row == 0 || row == 2) << row;
  }

  EXPECT_FALSE(picker.MigrateButton->isEnabled());
  check(picker, 2, true);
  EXPECT_TRUE(picker.MigrateButton->isEnabled());
  check(picker, 1, true);  // not ready: stays out of the choice
  EXPECT_EQ(picker.CheckedRows(), QList<int>{2});
  check(picker, 2, false);
  EXPECT_FALSE(picker.MigrateButton->isEnabled());
}

TEST_F(QVDMigrationPickerTest, MigrateReturnsTheCheckedItemsInListOrder) {
  duringNextModal<QVDMigrationPicker>([](QVDMigrationPicker& picker) {
    EXPECT_EQ(picker.windowTitle(), "Migrate libraries and color bars");
    check(picker, 2, true);
    check(picker, 0, true);
    picker.MigrateButton->Press();
  });
  const QList<QVDMigrationItemPtr> items = mInventory->Items();
  EXPECT_EQ(QVDMigrationPicker::Choose(mInventory, nullptr), (QList<QVDMigrationItemPtr>{items[0], items[2]}));
}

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

  EXPECT_TRUE(QVDMigrationPicker::Choose(nullptr, nullptr).isEmpty());
}

TEST_F(QVDMigrationPickerTest, AnAnsweredQuestionKeepsOnlyRowsOfReadyItemsInListOrder) {
  ModalQuestions::setAnswerer([](const ModalQuestions::Question& question) {
    EXPECT_EQ(question.kind, "QVDMigrationPicker");
    return QVariant(QVariantList{2, 1, 3, 0, 9, -1});
  });
  const QList<QVDMigrationItemPtr> items = mInventory->Items();
  EXPECT_EQ(QVDMigrationPicker::Choose(mInventory, nullptr), (QList<QVDMigrationItemPtr>{items[0], items[2]}));
}

}  // namespace
