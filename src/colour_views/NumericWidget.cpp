/*
 * Shows a patch's table on one of two stacked pages, the other holding a plain label. The widget
 * owns the table data, and a model that only refers to it feeds the view. SetPatch changes that
 * data between a model reset's begin and end, then sets the column widths and turns the page. The
 * view paints its own background before the cells and drops selection and input.
 */
#include "colour_views/NumericWidget.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "controls/AlignedCellDelegate.h"
#include "controls/Graphics.h"
#include "controls/HeadingBar.h"
#include "controls/LockingLayout.h"
#include "controls/PagePanel.h"
#include "controls/ThemeLabel.h"
#include "platform/Fonts.h"

namespace {

// The table's content as the view reads it, colours taken at the moment of painting.
class NumericTableModel : public QAbstractTableModel {
public:
  NumericTableModel(const NumericTable& table, QObject* parent) : QAbstractTableModel(parent), mTable(table) {}

  // Qt keeps the reset calls protected; these two let the widget bracket a change to the table it
  // owns.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }

  // A valid parent is a cell, and cells of a flat table have no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : mTable.rowCount(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : mTable.columnCount();
  }
  // Enabled without the selectable flag, so cells draw normally but cannot be picked.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto& cell = mTable.cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::BackgroundRole: return mTable.background(index.row(), index.column());
    case Qt::ForegroundRole: return mTable.foreground(index.row(), index.column());
    // Row labels bold, numbers regular, both at the list's size.
    case Qt::FontRole: return Fonts::font(index.column() == 0 ? "Arial Bold" : "Arial", 14);
    case CellRoles::Alignment: return int(cell.alignment);
    case CellRoles::Offset: return cell.offset;
    default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The limit is the column count, so the table must hold a heading for each column, the label
    // column included.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= mTable.columnCount()) return {};
    return mTable.headers().at(section);
  }

private:
  // A reference, not a copy: changes made by SetPatch show here at once, which is why they need
  // the reset around them.
  const NumericTable& mTable;
};

// Read-only: nothing is ever selected or edited, keys and presses are swallowed, and the area
// below the last row shows SmartWhite.
class NumericTableView : public QTableView {
public:
  explicit NumericTableView(QWidget* parent) : QTableView(parent) {
    // The label column has no heading.
    setHorizontalHeader(new HeadingBar(this, {.separators = true, .firstHeadingLeft = false}));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(40);
    setFont(Fonts::font("Arial", 14));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setTabKeyNavigation(false);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new AlignedCellDelegate(this));
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner scope ends this painter before the base class opens its own, since a device
      // takes one painter at a time. The fill comes first so that cells draw over it.
      QPainter painter(viewport());
      runHandler("NumericTableView background", [&] {
        painter.fillRect(viewport()->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
      });
    }
    QTableView::paintEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override { forgetSelection(event); }
  void mousePressEvent(QMouseEvent* event) override { forgetSelection(event); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { forgetSelection(event); }
  void mouseMoveEvent(QMouseEvent* event) override { forgetSelection(event); }
  void focusInEvent(QFocusEvent* event) override {
    clearSelection();
    QTableView::focusInEvent(event);
  }

private:
  // The base handlers are not called, and accepting the event keeps it from passing on to the
  // parent widget.
  void forgetSelection(QEvent* event) {
    clearSelection();
    setCurrentIndex({});
    event->accept();
  }
};

}  // namespace

NumericWidget::NumericWidget(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  CreateControls();
}

void NumericWidget::CreateControls() {
  resize(1002, 422);
  setFocusPolicy(Qt::NoFocus);
  mPagePanel = new PagePanel(this, 2, QRect(0, 0, 1002, 422));
  LockingLayout::lock(mPagePanel, LockingLayout::LockAll);

  mLabel = new ThemeLabel(mPagePanel->page(0), QStringLiteral("No Selection"), Fonts::font("Arial Bold", 18),
                          Qt::AlignCenter);
  mLabel->setTextColor(std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0)));
  // 20 pixels stay free above and below: 422 - 2 * 20 = 382.
  mLabel->setGeometry(0, 20, 1002, 382);
  LockingLayout::lock(mLabel, LockingLayout::LockAll);

  mData = new NumericTableView(mPagePanel->page(1));
  mData->setModel(new NumericTableModel(mTable, mData));
  mData->setGeometry(0, 0, 1002, 422);
  LockingLayout::lock(mData, LockingLayout::LockAll);
}

void NumericWidget::SetPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) {
    mPagePanel->setCurrentIndex(0);
    return;
  }
  // The cast relies on the model that CreateControls installed; replacing it through data() would
  // break this.
  auto* model = static_cast<NumericTableModel*>(mData->model());
  model->beginReset();
  try {
    mTable.SetPatch(patch);
  } catch (...) {
    model->endReset();  // the view must match whatever the table holds now
    // The widths and the page turn are skipped, so the page on show stays.
    throw;
  }
  model->endReset();
  // Only after the reset does the header have the new columns' sections to size.
  for (int column = 0; column < mTable.columnCount(); ++column)
    mData->setColumnWidth(column, mTable.columnWidths().at(column));
  mPagePanel->setCurrentIndex(1);
}
