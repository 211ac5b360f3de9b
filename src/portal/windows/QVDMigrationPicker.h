#pragma once

#include <QList>
#include <memory>

#include "dialogs/DialogFrame.h"
#include "portal/QVDMigrationInventory.h"

class QLabel;
class QTreeWidget;
class SimpleButton;

// The modal window in which the user checks which of the previous major version's libraries and
// colour bars to migrate. Only items that are ready can be checked; it migrates nothing itself.
class QVDMigrationPicker : public DialogFrame {
  Q_OBJECT
public:
  explicit QVDMigrationPicker(QWidget* parent = nullptr);

  // Shows the inventory's items through ModalQuestions (kind "QVDMigrationPicker", choices
  // Cancel and Migrate) over the parent and returns the checked items in list order. The answer
  // is the list of the checked rows; rows of items that are not ready are left out. Cancel,
  // Escape, the close box or no inventory give an empty list.
  static QList<QVDMigrationItemPtr> Choose(const std::shared_ptr<QVDMigrationInventory>& inventory, QWidget* parent);

  // Fills the list from the inventory, nothing checked.
  void PopulateList();
  // Migrate is enabled while a row is checked.
  void UpdateButtons();
  // The rows checked, in list order.
  QList<int> CheckedRows() const;

  std::shared_ptr<QVDMigrationInventory> mInventory;
  QList<int> mSelectedRows;  // the result: set by Migrate, empty otherwise

  QLabel* Heading = nullptr;
  QTreeWidget* ItemList = nullptr;
  SimpleButton* CancelButton = nullptr;
  SimpleButton* MigrateButton = nullptr;

private:
  void CancelButton_Pressed();
  void MigrateButton_Pressed();
};
