#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "controls/TaggedRows.h"
#include "platform/T7NExtensions.h"

// The shared helpers that work on the program's lists: views whose model is the TaggedRows
// `Rows`.
namespace T7NExtensions {

// Makes the tag the row tag of the row added last; a list without rows is left as it is.
template <class RowTag, class CellTag>
void LastAddedRowTag(TaggedRows<RowTag, CellTag>& rows, RowTag tag) {
  rows.setRowTag(rows.rowCount() - 1, std::move(tag));
}

inline bool HasSelection(const QAbstractItemView& list) {
  return list.selectionModel() && !list.selectionModel()->selectedRows().isEmpty();
}

// The tag of the selected row when exactly one row is selected; an empty tag for none or
// several, and for a list whose model is not `Rows`.
template <class Rows>
auto SelectedRowTag(const QAbstractItemView& list) -> decltype(std::declval<const Rows&>().rowTag(0)) {
  const auto* rows = dynamic_cast<const Rows*>(list.model());
  if (!rows || !list.selectionModel()) return {};
  const QModelIndexList selected = list.selectionModel()->selectedRows();
  return selected.size() == 1 ? rows->rowTag(selected.first().row()) : decltype(rows->rowTag(0)){};
}

}  // namespace T7NExtensions
