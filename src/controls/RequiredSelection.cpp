#include "controls/RequiredSelection.h"

#include <QAbstractItemView>
#include <algorithm>

namespace RequiredSelection {

namespace {

// Every selected cell lies in the row of `index`.
bool onlyRowSelected(const QItemSelectionModel& selection, const QModelIndex& index) {
  const QModelIndexList cells = selection.selectedIndexes();
  return std::all_of(cells.begin(), cells.end(), [&](const QModelIndex& cell) {
    return cell.row() == index.row() && cell.parent() == index.parent();
  });
}

}  // namespace

QItemSelectionModel::SelectionFlags kept(const QAbstractItemView& view, const QModelIndex& index,
                                         QItemSelectionModel::SelectionFlags command) {
  using Flag = QItemSelectionModel::SelectionFlag;
  const QItemSelectionModel* selection = view.selectionModel();
  if (!selection || !selection->hasSelection()) return command;
  const bool selectsRow = index.isValid() && (command & (Flag::Select | Flag::Toggle));
  // Clearing without a row to select instead.
  if ((command & Flag::Clear) && !selectsRow) return Flag::NoUpdate;
  // Taking away the one row that is selected.
  const bool takesAway =
      (command & Flag::Deselect) || ((command & Flag::Toggle) && index.isValid() && selection->isSelected(index));
  if (takesAway && !(command & Flag::Clear) && index.isValid() && onlyRowSelected(*selection, index))
    return Flag::NoUpdate;
  return command;
}

}  // namespace RequiredSelection
