#pragma once

#include <QtGlobal>
#include <memory>

// How a colour bar is divided into rows for strip-reading instruments, and which row is
// selected. The colour-bar view fills one from its set and the selected patch and keeps it
// only while Equals reports no difference.
class StripReference {
public:
  // False for no other reference; otherwise whether the selected row and the row count agree.
  // PatchesPerRow follows from the others and is not compared.
  bool Equals(const std::shared_ptr<const StripReference>& other) const;

  qint64 PatchesPerRow = 0;
  qint64 RowCount = 0;
  qint64 SelectedRowIndex = 0;
  qint64 SelectedRowPatchCount = 0;
  qint64 SelectedRowStartingIndex = 0;  // position of the selected row's first patch in the bar
};
