#pragma once

#include <QItemSelectionModel>

class QAbstractItemView;

// A list whose selection is required: once a row is selected, no click or key of the user
// leaves the list without one (a Ctrl+click or Ctrl+Space on the only selected row, a press on
// the empty area below the rows). Filling and clearing the list from code are not held back.
namespace RequiredSelection {

// The command the view would carry out for the user's input at `index`, or NoUpdate when it
// would leave the view without a selected row while it has one.
QItemSelectionModel::SelectionFlags kept(const QAbstractItemView& view, const QModelIndex& index,
                                         QItemSelectionModel::SelectionFlags command);

}  // namespace RequiredSelection
