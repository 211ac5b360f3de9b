#pragma once

#include <QAbstractListModel>
#include <iterator>
#include <vector>

// The rows of an owner-drawn list: each row carries its tag (the model object it shows) and a
// tag of its one cell. Rows have no text; their painter draws everything.
template <class RowTag, class CellTag>
class TaggedRows : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(mTags.size()); }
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
  // once. The given tags become the rows as they are: a list of 10,000 rows is not copied.
  void replaceRows(std::vector<RowTag> tags, std::vector<CellTag> cells = {}) {
    beginResetModel();
    take(std::move(tags), std::move(cells));
    endResetModel();
  }
  // New tags for as many rows as there are, silent as setRowTag: the view keeps its layout of
  // the rows, where a reset or even a change of every row's data has it lay out each row again.
  // The caller has the rows drawn again, and clears what a reset would clear in the view.
  void retagRows(std::vector<RowTag> tags, std::vector<CellTag> cells = {}) {
    Q_ASSERT(tags.size() == mTags.size());
    take(std::move(tags), std::move(cells));
  }
  void removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    mTags.erase(mTags.begin() + row);
    mCells.erase(mCells.begin() + row);
    endRemoveRows();
  }
  void removeAllRows() {
    beginResetModel();
    mTags.clear();
    mCells.clear();
    endResetModel();
  }

  // Rows outside the list have no tags.
  RowTag rowTag(int row) const { return contains(row) ? mTags[size_t(row)] : RowTag{}; }
  CellTag cellTag(int row) const { return contains(row) ? CellTag(mCells[size_t(row)]) : CellTag{}; }
  void setRowTag(int row, RowTag tag) {
    if (contains(row)) mTags[size_t(row)] = std::move(tag);
  }
  void setCellTag(int row, CellTag tag) {
    if (contains(row)) mCells[size_t(row)] = std::move(tag);
  }

private:
  bool contains(int row) const { return row >= 0 && row < rowCount(); }
  // Rows given fewer cell tags than row tags have empty cell tags.
  void push(std::vector<RowTag> tags, std::vector<CellTag> cells) {
    cells.resize(tags.size());
    mTags.insert(mTags.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
    mCells.insert(mCells.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
  }
  void take(std::vector<RowTag> tags, std::vector<CellTag> cells) {
    cells.resize(tags.size());
    mTags = std::move(tags);
    mCells = std::move(cells);
  }
  // Side by side, one of each for every row.
  std::vector<RowTag> mTags;
  std::vector<CellTag> mCells;
};
