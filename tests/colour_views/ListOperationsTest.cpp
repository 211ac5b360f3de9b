// The shared list operations on a view whose model carries the row tags.
#include <QListView>

#include "colour_views/T7NExtensionsLists.h"
#include "support/ControlsTestSupport.h"

namespace {

using Rows = TaggedRows<QString, int>;

class ListOperationsTest : public ControlsTest {};

TEST_F(ListOperationsTest, SelectedRowTagNeedsExactlyOneSelectedRow) {
  struct Case {
    QList<int> selected;
    bool hasSelection;
    QString tag;
  };
  // An empty tag does not by itself mean that nothing is selected: rows 0 and 2 together give true
  // with "".
  const QList<Case> cases = {
      {{}, false, ""},
      {{1}, true, "b"},
      {{0, 2}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selected.size() << " selected");
    QListView list;
    Rows rows;
    rows.appendRows({"a", "b", "c"});
    list.setModel(&rows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Setting the model gives the view a new selection model, so rows are selected only
    // afterwards. Select adds to the selection without clearing it, which leaves both 0 and 2
    // selected.
    for (int row : c.selected) list.selectionModel()->select(rows.index(row), QItemSelectionModel::Select);
    EXPECT_EQ(T7NExtensions::HasSelection(list), c.hasSelection);
    EXPECT_EQ(T7NExtensions::SelectedRowTag<Rows>(list), c.tag);
  }
}

TEST_F(ListOperationsTest, LastAddedRowTagTagsTheLastRowAndNothingInAnEmptyList) {
  Rows rows;
  // With no last row to tag, the call must not add one.
  T7NExtensions::LastAddedRowTag(rows, QStringLiteral("lost"));
  EXPECT_EQ(rows.rowCount(), 0);
  rows.appendRows({"a", "b"});
  T7NExtensions::LastAddedRowTag(rows, QStringLiteral("z"));
  EXPECT_EQ(rows.rowTag(0), "a");
  EXPECT_EQ(rows.rowTag(1), "z");
}

TEST_F(ListOperationsTest, EveryRowKeepsItsOwnCellTagThroughAppendsRemovalsAndReplacements) {
  Rows rows;
  // Reads tag and cell tag together on each call, so a cell tag that slips to a neighbouring row
  // shows up.
  const auto cells = [&] {
    QList<QPair<QString, int>> shown;
    for (int row = 0; row < rows.rowCount(); ++row) shown.append({rows.rowTag(row), rows.cellTag(row)});
    return shown;
  };
  // Rows given fewer cell tags than tags have empty ones, and rows added later get their own.
  rows.appendRows({"a", "b"}, {1});
  // The 3 must land on "c" and not fill the gap at "b", which reads 0.
  rows.appendRows({"c"}, {3});
  EXPECT_EQ(cells(), (QList<QPair<QString, int>>{{"a", 1}, {"b", 0}, {"c", 3}}));
  // The 1 must go with "a"; left behind, it would pass to "b".
  rows.removeRowAt(0);
  EXPECT_EQ(cells(), (QList<QPair<QString, int>>{{"b", 0}, {"c", 3}}));
  // "y" drops to 0 and does not inherit the 3 that "c" had.
  rows.retagRows({"x", "y"}, {9});
  EXPECT_EQ(cells(), (QList<QPair<QString, int>>{{"x", 9}, {"y", 0}}));
  rows.replaceRows({"p", "q", "r"}, {4, 5, 6});
  rows.setCellTag(1, 7);
  EXPECT_EQ(cells(), (QList<QPair<QString, int>>{{"p", 4}, {"q", 7}, {"r", 6}}));
  rows.replaceRows({"s"});
  EXPECT_EQ(cells(), (QList<QPair<QString, int>>{{"s", 0}}));
  EXPECT_EQ(rows.cellTag(1), 0) << "a row past the end has no cell tag";
}

}  // namespace
