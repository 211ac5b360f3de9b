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
    for (int row : c.selected) list.selectionModel()->select(rows.index(row), QItemSelectionModel::Select);
    EXPECT_EQ(T7NExtensions::HasSelection(list), c.hasSelection);
    EXPECT_EQ(T7NExtensions::SelectedRowTag<Rows>(list), c.tag);
  }
}

TEST_F(ListOperationsTest, LastAddedRowTagTagsTheLastRowAndNothingInAnEmptyList) {
  Rows rows;
  T7NExtensions::LastAddedRowTag(rows, QStringLiteral("lost"));
  EXPECT_EQ(rows.rowCount(), 0);
  rows.appendRows({"a", "b"});
  T7NExtensions::LastAddedRowTag(rows, QStringLiteral("z"));
  EXPECT_EQ(rows.rowTag(0), "a");
  EXPECT_EQ(rows.rowTag(1), "z");
}

}  // namespace
