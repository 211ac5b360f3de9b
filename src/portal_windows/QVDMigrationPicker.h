#pragma once

#include <QList>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

#include "dialogs/DialogFrame.h"
#include "portal/QVDMigrationInventory.h"

class QLabel;
class QTreeWidget;
class SimpleButton;

// The modal window in which the user checks which of the previous major version's libraries and
// colour bars to migrate. A row is checked exactly when it is selected; only items that are
// ready can be. It migrates nothing itself.
class QVDMigrationPicker : public DialogFrame {
  Q_OBJECT
public:
  explicit QVDMigrationPicker(QWidget* parent = nullptr);
  ~QVDMigrationPicker() override;

  // Shows the inventory's items through ModalQuestions (kind "QVDMigrationPicker", choices
  // Cancel and Migrate) over the parent and returns the checked items in list order. The answer
  // is the list of the checked rows; rows of items that are not ready are left out. Cancel,
  // Escape, the close box or no inventory give an empty list.
  static QList<QVDMigrationItemPtr> Choose(const std::shared_ptr<QVDMigrationInventory>& inventory, QWidget* parent);

  // Fills the list from the inventory, nothing checked.
  void PopulateList();
  // Migrate is enabled while a row of a ready item is checked.
  void UpdateButtons();
  bool RowIsChecked(int row) const;
  // The checked rows of ready items, in list order.
  QList<int> CheckedRows() const;
  // The item a row shows, or nullptr.
  QVDMigrationItemPtr RowItem(int row) const;

  // The check box of column 0: its place within the cell, and the colours it is drawn in.
  static QRect CheckBoxRect(const QRect& cell);
  static void PaintCheckBox(QPainter& painter, const QRect& cell, const QColor& under, bool selectable, bool checked);

  std::shared_ptr<QVDMigrationInventory> mInventory;
  QList<QVDMigrationItemPtr> mRowItems;  // the item of each row, the row's tag
  QList<int> mSelectedRows;  // the result: set by Migrate, empty otherwise
  bool mUpdatingSelection = false;

  QLabel* Heading = nullptr;
  QLabel* Explanation = nullptr;
  QTreeWidget* ItemList = nullptr;
  SimpleButton* SelectAllButton = nullptr;
  SimpleButton* ClearButton = nullptr;
  SimpleButton* CancelButton = nullptr;
  SimpleButton* MigrateButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Return presses Migrate, the window's default button, wherever the focus is.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ItemList_CellPressed(int row);
  void ItemList_SelectionChanged();
  void SelectAllButton_Pressed();
  void ClearButton_Pressed();
  void CancelButton_Pressed();
  void MigrateButton_Pressed();
  // Sets each row's selection under the guard, then redraws and updates the buttons.
  void setRowSelections(const std::function<bool(int row)>& selected);
};

// Paints the picker's rows: the check box in column 0 on the window's own background, and the
// text of already-migrated rows in grey.
class QVDMigrationPickerDelegate : public QStyledItemDelegate {
public:
  explicit QVDMigrationPickerDelegate(QVDMigrationPicker* picker);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  QVDMigrationPicker* mPicker;
};
