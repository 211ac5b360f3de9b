#pragma once

#include <QAbstractListModel>
#include <vector>

// The rows of an owner-drawn list: each row carries its tag (the model object it shows) and a
// tag of its one cell. Rows have no text; their painter draws everything.
template <class RowTag, class CellTag>
class TaggedRows : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(mRows.size()); }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  // The view asks for every row's index each time it lays the rows out; these are the checks
  // of hasIndex without its two virtual calls.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
    return !parent.isValid() && column == 0 && row >= 0 && row < rowCount() ? createIndex(row, 0) : QModelIndex();
  }

  // One insertion for all rows, so that the view lays them out once.
  void appendRows(std::vector<RowTag> tags, std::vector<CellTag> cells = {}) {
    if (tags.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(tags.size()) - 1);
    push(std::move(tags), std::move(cells));
    endInsertRows();
  }
  void appendRow(RowTag tag = {}) { appendRows({std::move(tag)}); }
  // All rows at once in place of the old ones, in one reset, so that the view lays them out
  // once; the room of the old rows is kept for the new ones.
  void replaceRows(std::vector<RowTag> tags, std::vector<CellTag> cells = {}) {
    beginResetModel();
    mRows.clear();
    push(std::move(tags), std::move(cells));
    endResetModel();
  }
  // New tags for as many rows as there are, silent as setRowTag: the view keeps its layout of
  // the rows, where a reset or even a change of every row's data has it lay out each row again.
  // The caller has the rows drawn again, and clears what a reset would clear in the view.
  void retagRows(std::vector<RowTag> tags, std::vector<CellTag> cells = {}) {
    Q_ASSERT(tags.size() == mRows.size());
    mRows.clear();
    push(std::move(tags), std::move(cells));
  }
  void removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    mRows.erase(mRows.begin() + row);
    endRemoveRows();
  }
  void removeAllRows() {
    beginResetModel();
    mRows.clear();
    endResetModel();
  }

  // Rows outside the list have no tags.
  RowTag rowTag(int row) const { return contains(row) ? mRows[size_t(row)].tag : RowTag{}; }
  CellTag cellTag(int row) const { return contains(row) ? mRows[size_t(row)].cell : CellTag{}; }
  void setRowTag(int row, RowTag tag) {
    if (contains(row)) mRows[size_t(row)].tag = std::move(tag);
  }
  void setCellTag(int row, CellTag tag) {
    if (contains(row)) mRows[size_t(row)].cell = std::move(tag);
  }

private:
  struct Row {
    RowTag tag;
    CellTag cell;
  };
  bool contains(int row) const { return row >= 0 && row < rowCount(); }
  void push(std::vector<RowTag> tags, std::vector<CellTag> cells) {
    mRows.reserve(mRows.size() + tags.size());
    for (size_t i = 0; i < tags.size(); ++i)
      mRows.push_back({std::move(tags[i]), i < cells.size() ? std::move(cells[i]) : CellTag{}});
  }
  std::vector<Row> mRows;
};
