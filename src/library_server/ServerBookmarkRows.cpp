/*
 * Shows the bookmarks as a flat tree whose delegate paints the password column as asterisks and
 * prepares the cell editors. The delegate leaves each editor's row and column on it as properties,
 * and closeEditor reads them back to work out where Tab leads. A drag carries nothing but row
 * numbers: mimeData writes them, and dropEvent reads them, takes those rows out and inserts them
 * where dropRow points. The numbers therefore hold only while the rows keep their order between
 * the start of a drag and its drop.
 */
#include "library_server/ServerBookmarkRows.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

#include "controls/ReadableItemDelegate.h"
#include "platform/Fonts.h"

namespace {

constexpr const char* kEditedRow = "editedRow";
constexpr const char* kEditedColumn = "editedColumn";

// Drops a typed space: addresses, user names and passwords hold none.
class SpaceFilter : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true stops the key press before the field sees it; every other event passes through.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
  }
};

class BookmarkCellDelegate : public ReadableItemDelegate {
public:
  using ReadableItemDelegate::ReadableItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = ReadableItemDelegate::createEditor(parent, option, index);
    // Where Tab goes from depends on the cell being edited, which need not be the current one.
    editor->setProperty(kEditedRow, index.row());
    editor->setProperty(kEditedColumn, index.column());
    // Column 0, the nickname, may hold spaces and gets no filter. The filter is a child of the
    // field, so it is deleted with it.
    if (auto* field = qobject_cast<QLineEdit*>(editor); field && index.column() > 0) {
      field->installEventFilter(new SpaceFilter(field));
      if (index.column() == ServerBookmarkRows::kPasswordColumn) field->setEchoMode(QLineEdit::Password);
    }
    return editor;
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {ReadableItemDelegate::sizeHint(option, index).width(), ServerBookmarkRows::kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data().toString();
    // A password that is empty or only spaces is left to the base, so no asterisks are drawn for
    // it.
    if (index.column() != ServerBookmarkRows::kPasswordColumn || text.trimmed().isEmpty()) {
      ReadableItemDelegate::paint(painter, option, index);
      return;
    }
    // The cell without its text, then one asterisk per character, never the password itself.
    QStyleOptionViewItem cell = option;
    // initStyleOption fills in the cell's text too, so the text can be cleared only after it.
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.widget->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    QFont bold = cell.font;
    bold.setBold(true);
    painter->save();
    painter->setFont(bold);
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Half the ascent below the row's middle: an ascent of 14 puts the baseline at 7 + 16 = 23
    // below the cell's top. This counts on sizeHint keeping rows kRowHeight high.
    const double baseline = QFontMetricsF(bold).ascent() / 2 + ServerBookmarkRows::kRowHeight / 2.0;
    painter->drawText(QPointF(cell.rect.left() + 10, cell.rect.top() + baseline), QString(text.size(), u'*'));
    painter->restore();
  }
};

}  // namespace

ServerBookmarkRows::ServerBookmarkRows(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(kColumns);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemDelegate(new BookmarkCellDelegate(this));
  setFont(Fonts::font(QStringLiteral("Arial"), 14));
  setSelectionMode(ExtendedSelection);
  setEditTriggers(NoEditTriggers);  // a press opens its cell; see the editor window
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // Has to follow the line above, which sets every section alike. Column 1 takes what the others
  // leave: 350 of 800 while they stand at 150 each.
  header()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (const int column : {0, 2, 3}) header()->resizeSection(column, 150);
}

void ServerBookmarkRows::addRow(const QStringList& cells) {
  auto* item = new QTreeWidgetItem(cells);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
  addTopLevelItem(item);
}

// A row that does not exist gives an empty list, not four empty texts.
QStringList ServerBookmarkRows::rowCells(int row) const {
  QStringList cells;
  const QTreeWidgetItem* item = topLevelItem(row);
  for (int column = 0; item && column < kColumns; ++column) cells << item->text(column);
  return cells;
}

// selectedItems promises no order, so the numbers are sorted to run from the top row down.
QList<int> ServerBookmarkRows::selectedRowNumbers() const {
  QList<int> rows;
  for (QTreeWidgetItem* item : selectedItems()) rows << indexOfTopLevelItem(item);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ServerBookmarkRows::selectOnly(int row) {
  // One change of the selection: a moment without any would let blank rows be cleared.
  if (QTreeWidgetItem* item = topLevelItem(row)) {
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
  }
}

void ServerBookmarkRows::editCell(int row, int column) {
  if (QTreeWidgetItem* item = topLevelItem(row); item && column >= 0 && column < kColumns) editItem(item, column);
}

void ServerBookmarkRows::finishEditing() {
  for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
    if (!editor->isVisible()) continue;  // closed already, waiting to be deleted
    // Closing an editor does not store its text, so the text is committed first.
    commitData(editor);
    QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void ServerBookmarkRows::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const bool next = hint == QAbstractItemDelegate::EditNextItem;
  if (!next && hint != QAbstractItemDelegate::EditPreviousItem) {
    QTreeWidget::closeEditor(editor, hint);
    return;
  }
  // Tab stays in the row being edited, wrapping from the last column to the first and back.
  const int row = editor->property(kEditedRow).toInt();
  // Stepping back adds kColumns - 1 instead of subtracting 1, so the sum is never negative: back
  // from column 0 gives (0 + 3) % 4 = 3, forward from column 3 gives (3 + 1) % 4 = 0.
  const int column = (editor->property(kEditedColumn).toInt() + (next ? 1 : kColumns - 1)) % kColumns;
  QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
  editCell(row, column);
}

QStringList ServerBookmarkRows::mimeTypes() const { return {QString::fromLatin1(kRowsMimeType)}; }

// Rows 1 and 3 travel as the text "1 3". The order follows the items handed in, so dropEvent sorts
// the numbers again.
QMimeData* ServerBookmarkRows::mimeData(const QList<QTreeWidgetItem*>& items) const {
  QByteArray rows;
  for (QTreeWidgetItem* item : items) rows += QByteArray::number(indexOfTopLevelItem(item)) + ' ';
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRowsMimeType), rows.trimmed());
  return data;
}

// Gives the row to insert before, from 0 to rowCount(). With row 2 under the pointer, its upper
// half gives 2 and its lower half 3; below the last row the answer is rowCount(), which appends.
int ServerBookmarkRows::dropRow(const QPoint& position) const {
  const QModelIndex under = indexAt(position);
  if (!under.isValid()) return rowCount();
  const QRect cell = visualRect(under);
  return position.y() < cell.center().y() ? under.row() : under.row() + 1;
}

void ServerBookmarkRows::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasFormat(QString::fromLatin1(kRowsMimeType))) {
    event->ignore();
    return;
  }
  // The base moves the drop indicator but may leave the event ignored, so the acceptance has to
  // come after it.
  QTreeWidget::dragMoveEvent(event);
  event->acceptProposedAction();
}

void ServerBookmarkRows::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(QString::fromLatin1(kRowsMimeType))) {
    event->ignore();
    return;
  }
  QList<int> moved;
  for (const QByteArray& number : event->mimeData()->data(QString::fromLatin1(kRowsMimeType)).split(' ')) {
    bool ok = false;
    const int row = number.toInt(&ok);
    // Text that is no number, a row out of range and a repeated row are passed over, so each row
    // is taken once at most.
    if (ok && row >= 0 && row < rowCount() && !moved.contains(row)) moved << row;
  }
  std::sort(moved.begin(), moved.end());
  int target = dropRow(event->position().toPoint());
  // Taken from the last to the first, so that the numbers of the rows still to take hold.
  QList<QTreeWidgetItem*> taken;
  for (auto row = moved.crbegin(); row != moved.crend(); ++row) {
    taken.prepend(takeTopLevelItem(*row));
    // Each row taken from above the target shifts the target up by one. Moving rows 1 and 3 of A B
    // C D to target 3: taking D leaves 3, taking B makes it 2, and the result is A C B D.
    if (*row < target) --target;
  }
  insertTopLevelItems(target, taken);
  clearSelection();
  for (QTreeWidgetItem* item : std::as_const(taken)) item->setSelected(true);
  // The rows are moved here, so the view must not remove the dragged ones once more.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
