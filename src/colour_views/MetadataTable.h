#pragma once

#include <QHeaderView>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableWidget>
#include <functional>

// One metadata entry of a job: the key as first, the value as second. Keys need not be unique.
using MetadataPair = QPair<QString, QString>;

// The two-column list of a job's metadata, key in column 0 and value in column 1, edited in
// place: pressing a cell selects its row and opens the cell, Tab walks from a key to its value
// and on to the next key, a new row gets a generated key that no other row uses, and a key that
// the user empties falls back to the key the row had before. The owner forbids editing by
// answering BlockEdit with true.
class MetadataTable : public QTableWidget {
  Q_OBJECT
public:
  // How a cell edits: Default takes its column's type; Normal is plain; TextField is editable.
  enum class CellTypes { Default, Normal, TextField };

  explicit MetadataTable(QWidget* parent = nullptr);

  // A row with a generated key ("Field", "Field 2", ...) and an empty value, selected and with
  // its key open for editing; nothing while editing is blocked.
  void AddField();
  void ClearAll();        // every row removed
  void ClearAllValues();  // every value emptied; keys stay
  void DeleteSelected();  // every selected row removed
  // Trimmed pairs of the rows whose trimmed key is not empty, in row order.
  QList<MetadataPair> getMetadata() const;
  // One row per key, as given, with an empty value; no tag and no cell type of their own.
  void SetFields(const QStringList& keys);
  // One row per pair, editable unless BlockEdit answers true (asked once per pair).
  void SetMetadata(const QList<MetadataPair>& pairs);

  // Rows, cells and types as the owner sees them.
  int AddRow(const QString& key, const QString& value);  // the new row's index
  QString CellTextAt(int row, int column) const;
  void setCellTextAt(int row, int column, const QString& text);
  CellTypes ColumnTypeAt(int column) const { return mColumnTypes[column == 1 ? 1 : 0]; }
  void setColumnTypeAt(int column, CellTypes type);
  void setCellTypeAt(int row, int column, CellTypes type);
  int SelectedRowIndex() const;  // -1 without a selected row
  int SelectedRowCount() const;
  // Opens the cell for typing when its type is editable.
  void EditCellAt(int row, int column);

  // Asked before every edit; true forbids it. Unset answers false.
  std::function<bool()> BlockEdit;

signals:
  void SelectionChanged();  // the selection or the set of rows changed: a request to refresh

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The keys of the table and of its open cell go no further than the table.
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  friend class MetadataCellDelegate;

  bool isBlocked() const { return BlockEdit && BlockEdit(); }
  bool isEditable(int row, int column) const;
  // Keys typed while a cell is open; true consumes the key.
  bool CellKeyDown(int row, int column, const QKeyEvent* event);
  // The user finished editing a cell.
  void CellAction(int row, int column);

  CellTypes mColumnTypes[2] = {CellTypes::Normal, CellTypes::Normal};
  QPersistentModelIndex mEditedCell;
  bool mOpened = false;
};

// The header of a MetadataTable, when it shows one: two caption cells whose outer upper corners
// are rounded.
class MetadataHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit MetadataHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
