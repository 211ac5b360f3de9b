#pragma once

#include <QTableView>
#include <QWidget>
#include <memory>

#include "colour_views/NumericTable.h"

class ColorBarPatchDefinition;
class PagePanel;
class ThemeLabel;

// The numbers view of one patch: "No Selection" until it is given a patch, then a read-only
// table of the patch's colours, deltas and checks (NumericTable) with a black heading bar.
class NumericWidget : public QWidget {
public:
  explicit NumericWidget(QWidget* parent = nullptr);

  // No patch shows the "No Selection" page and keeps the table behind it; a patch rebuilds the
  // table and shows it.
  void SetPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  PagePanel* PagePanel1() const { return mPagePanel; }
  ThemeLabel* Label1() const { return mLabel; }
  QTableView* data() const { return mData; }
  const NumericTable& table() const { return mTable; }

private:
  void CreateControls();

  NumericTable mTable;
  PagePanel* mPagePanel = nullptr;
  ThemeLabel* mLabel = nullptr;
  QTableView* mData = nullptr;
};
