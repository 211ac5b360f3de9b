#pragma once

#include <QStringList>
#include <QTreeWidget>

// The rows of the bookmark editor: four text columns (nickname, address, user name, password)
// edited in place, several rows selectable at once, reordered by dragging. The password column
// shows one bold asterisk per character, and its editor hides what is typed. Tab and Shift+Tab
// move between the cells of the row being edited and wrap around within it; a space typed into
// the address, user name or password is dropped, as none of them holds one.
class ServerBookmarkRows : public QTreeWidget {
  Q_OBJECT
public:
  static constexpr int kColumns = 4;
  static constexpr int kPasswordColumn = 3;
  static constexpr int kRowHeight = 32;
  // What a drag of rows carries: the dragged rows' numbers. Only a drop on this list uses it.
  static constexpr const char* kRowsMimeType = "application/x-vexo-orvel-bookmark-rows";

  explicit ServerBookmarkRows(QWidget* parent = nullptr);

  void addRow(const QStringList& cells);
  QStringList rowCells(int row) const;
  int rowCount() const { return topLevelItemCount(); }
  QList<int> selectedRowNumbers() const;
  void selectOnly(int row);
  // Opens a cell for editing in place; nothing for a cell that is not there.
  void editCell(int row, int column);
  // Takes what an open cell editor holds into its cell and closes it.
  void finishEditing();

  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;

protected:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  int dropRow(const QPoint& position) const;
};
