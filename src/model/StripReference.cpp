/*
 * Compares two row divisions by value, testing the pointer first so that null is never
 * dereferenced.
 */
#include "model/StripReference.h"

bool StripReference::Equals(const std::shared_ptr<const StripReference>& other) const {
  return other && SelectedRowIndex == other->SelectedRowIndex &&
         SelectedRowPatchCount == other->SelectedRowPatchCount &&
         SelectedRowStartingIndex == other->SelectedRowStartingIndex && RowCount == other->RowCount;
}
