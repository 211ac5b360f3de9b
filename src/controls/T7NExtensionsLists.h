#pragma once

#include "controls/TaggedRows.h"
#include "platform/T7NExtensions.h"

// The shared helpers that work on the program's lists.
namespace T7NExtensions {

// Makes the tag the row tag of the row added last; a list without rows is left as it is.
template <class RowTag, class CellTag>
void LastAddedRowTag(TaggedRows<RowTag, CellTag>& rows, RowTag tag) {
  rows.setRowTag(rows.rowCount() - 1, std::move(tag));
}

}  // namespace T7NExtensions
