#include "colour_views/MetadataTable.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "controls/Graphics.h"
#include "controls/KeyKeeping.h"
#include "controls/ReadableItemDelegate.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

enum Roles { CellTagRole = Qt::UserRole + 1, CellTypeRole };

// The first letter of every word in upper case; the other letters as they are.
QString titleCase(const QString& text) {
  QString result = text;
  bool wordStart = true;
  for (QChar& c : result) {
    if (wordStart && c.isLetterOrNumber()) c = c.toUpper();
    wordStart = !c.isLetterOrNumber();
  }
  return result;
}

}  // namespace

// Paints the cells (background, column divider, line under each row, then the list's own
// selection highlight and text) and routes the keys typed into an open cell to the table.
class MetadataCellDelegate : public ReadableItemDelegate {
public:
  explicit MetadataCellDelegate(MetadataTable* table) : ReadableItemDelegate(table), mTable(table) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->translate(option.rect.topLeft());
    Graphics g(*painter);
    const double w = option.rect.width();
    const double h = option.rect.height();
    g.setColor(T7NGUI::BackgroundColor());
    g.fillRect(0, 0, w, h);
    g.setColor(T7NGUI::SmartWhite());
    g.setPenSize(0.5);
    if (index.column() == 1) g.drawLine(0.5, 0, 0.5, h);
    const double rowBottom = mTable->verticalHeader()->defaultSectionSize() - 0.5;
    g.drawLine(0, rowBottom, w, rowBottom);
    painter->restore();

    QStyleOptionViewItem textOption(option);
    const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
    textOption.palette.setColor(QPalette::Text, text);
    textOption.palette.setColor(QPalette::HighlightedText, text);
    textOption.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, textOption, index);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, T7NGUI::themeColor(T7NGUI::BackgroundColor()));
    palette.setColor(QPalette::Text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
    editor->setPalette(palette);
    return editor;
  }

protected:
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && mTable->mEditedCell.isValid() &&
        mTable->CellKeyDown(mTable->mEditedCell.row(), mTable->mEditedCell.column(),
                            static_cast<QKeyEvent*>(event))) {
      return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }

private:
  MetadataTable* mTable;
};

MetadataTable::MetadataTable(QWidget* parent) : QTableWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setHorizontalHeader(new MetadataHeader(this));
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // cells open only through EditCellAt
  // Outside an edit, Tab moves on to the window's next control instead of walking the cells.
  setTabKeyNavigation(false);
  setItemDelegate(new MetadataCellDelegate(this));
  connect(this, &QTableWidget::itemSelectionChanged, this, &MetadataTable::SelectionChanged);
}

void MetadataTable::AddField() {
  if (isBlocked()) return;
  const QString base = Translations::kField();
  QStringList keys;
  for (int row = 0; row < rowCount(); ++row) keys.append(CellTextAt(row, 0).trimmed().toLower());
  QString candidate = base;
  for (int n = 2; keys.contains(candidate.toLower()); ++n) {
    candidate = base + QLatin1Char(' ') + QString::number(n);
  }
  const QString key = titleCase(candidate).trimmed();

  const int row = AddRow(key, QString());
  item(row, 0)->setData(CellTagRole, key);
  selectRow(row);
  setCellTypeAt(row, 0, CellTypes::TextField);
  setCellTypeAt(row, 1, CellTypes::TextField);
  EditCellAt(row, 0);
  emit SelectionChanged();
}

void MetadataTable::ClearAll() {
  setRowCount(0);
  emit SelectionChanged();
}

void MetadataTable::ClearAllValues() {
  for (int row = 0; row < rowCount(); ++row) setCellTextAt(row, 1, QString());
  emit SelectionChanged();
}

void MetadataTable::DeleteSelected() {
  // The rows the selection model holds, as SelectedRowCount counts them: a key cell can keep its
  // own selected mark after its row lost the selection, and its row must not go with it.
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) removeRow(row);
  emit SelectionChanged();
}

QList<MetadataPair> MetadataTable::getMetadata() const {
  QList<MetadataPair> pairs;
  for (int row = 0; row < rowCount(); ++row) {
    const QString key = CellTextAt(row, 0).trimmed();
    if (!key.isEmpty()) pairs.append({key, CellTextAt(row, 1).trimmed()});
  }
  return pairs;
}

void MetadataTable::SetFields(const QStringList& keys) {
  ClearAll();
  for (const QString& key : keys) AddRow(key, QString());
}

void MetadataTable::SetMetadata(const QList<MetadataPair>& pairs) {
  setRowCount(0);
  for (const MetadataPair& pair : pairs) {
    const int row = AddRow(pair.first, pair.second);
    const CellTypes type = isBlocked() ? CellTypes::Normal : CellTypes::TextField;
    setCellTypeAt(row, 0, type);
    setCellTypeAt(row, 1, type);
  }
  emit SelectionChanged();
}

int MetadataTable::AddRow(const QString& key, const QString& value) {
  const int row = rowCount();
  insertRow(row);
  setItem(row, 0, new QTableWidgetItem(key));
  setItem(row, 1, new QTableWidgetItem(value));
  return row;
}

QString MetadataTable::CellTextAt(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

void MetadataTable::setCellTextAt(int row, int column, const QString& text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(text);
}

void MetadataTable::setColumnTypeAt(int column, CellTypes type) {
  if (column == 0 || column == 1) mColumnTypes[column] = type;
}

void MetadataTable::setCellTypeAt(int row, int column, CellTypes type) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setData(CellTypeRole, static_cast<int>(type));
}

int MetadataTable::SelectedRowIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

int MetadataTable::SelectedRowCount() const { return selectionModel()->selectedRows().size(); }

bool MetadataTable::isEditable(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  if (!cell) return false;
  auto type = static_cast<CellTypes>(cell->data(CellTypeRole).toInt());
  if (type == CellTypes::Default) type = ColumnTypeAt(column);
  return type == CellTypes::TextField;
}

void MetadataTable::EditCellAt(int row, int column) {
  if (!isEditable(row, column)) return;
  // Moving the current cell commits and closes a cell that is still open.
  setCurrentCell(row, column);
  mEditedCell = model()->index(row, column);
  editItem(item(row, column));
}

bool MetadataTable::CellKeyDown(int row, int column, const QKeyEvent* event) {
  if (isBlocked()) return true;
  if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) return false;
  const bool shift = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
  if (!shift) {
    if (column == 0) EditCellAt(row, 1);
    else if (row < rowCount() - 1) EditCellAt(row + 1, 0);
  } else {
    if (column == 1) EditCellAt(row, 0);
    else if (row > 0) EditCellAt(row - 1, 1);
  }
  return true;  // Tab never moves the focus out of the list
}

void MetadataTable::CellAction(int row, int column) {
  if (isBlocked() || column != 0) return;
  QTableWidgetItem* key = item(row, 0);
  if (!key) return;
  if (key->text().trimmed().isEmpty()) key->setText(key->data(CellTagRole).toString());
  else key->setData(CellTagRole, key->text());
}

void MetadataTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const QPersistentModelIndex edited = mEditedCell;
  mEditedCell = QPersistentModelIndex();
  QTableWidget::closeEditor(editor, hint);
  if (edited.isValid()) CellAction(edited.row(), edited.column());
}

void MetadataTable::showEvent(QShowEvent* event) {
  QTableWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  setSortingEnabled(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setFixedHeight(28);
}

// The area below the last row keeps the background and the column divider.
void MetadataTable::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(viewport());
    Graphics g(painter);
    g.setColor(T7NGUI::BackgroundColor());
    g.fillRect(0, 0, viewport()->width(), viewport()->height());
    if (columnCount() > 1) {
      g.setColor(T7NGUI::SmartWhite());
      g.setPenSize(0.5);
      const double divider = columnViewportPosition(1) + 0.5;
      g.drawLine(divider, 0, divider, viewport()->height());
    }
  }
  QTableWidget::paintEvent(event);
}

void MetadataTable::keyPressEvent(QKeyEvent* event) {
  QTableWidget::keyPressEvent(event);
  keepKey(this, event);
}

// A press selects the pressed row and opens the pressed cell; a press below the last row is
// left to the list.
void MetadataTable::mousePressEvent(QMouseEvent* event) {
  if (isBlocked()) return event->accept();
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return QTableWidget::mousePressEvent(event);
  if (SelectedRowIndex() == index.row()) emit SelectionChanged();
  else selectRow(index.row());
  EditCellAt(index.row(), index.column());
  event->accept();
}

void MetadataTable::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void MetadataHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (logicalIndex != 0 && logicalIndex != 1) return;
  painter->save();
  painter->setClipRect(rect);
  painter->translate(rect.topLeft());
  Graphics g(*painter);
  const double w = rect.width();
  const double h = rect.height();
  // Rounded shapes larger than the cell, shifted so that only the outer upper corners show.
  const double shapeX = logicalIndex == 0 ? 0 : -10;
  g.setColor(T7NGUI::SmartWhite());
  g.setPenSize(1);
  g.fillRoundRect(shapeX, 0, w + 10, h + 10, 10, 10);
  g.setColor(T7NGUI::smartGray());
  g.drawRoundRect(shapeX, 2, w + 10, h + 10, 10, 10);
  if (logicalIndex == 0) {
    g.setPenSize(0.5);
    g.drawLine(w - 0.5, 0, w - 0.5, h);
  } else {
    g.drawLine(0.5, 0, 0.5, h);
  }
  g.setPenSize(1);
  g.drawLine(0, h - 1, w, h - 1);

  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString().trimmed() : QString();
  if (!caption.isEmpty()) {
    g.setColor(T7NGUI::SmartBlack());
    g.setFont(Fonts::font(QStringLiteral("Arial Bold"), 14));
    const QFontMetricsF metrics = g.metrics();
    g.drawText(caption, w / 2 - metrics.horizontalAdvance(caption) / 2, h / 2 + metrics.ascent() / 2);
  }
  painter->restore();
}
