/*
 * Draws a one-column list in the theme's colours. paintEvent fills the exposed part of the
 * viewport first, then the base class paints the items through the row delegate. The delegate
 * points back to the list and reads row height and grid setting from it on use, so each of those
 * setters has to trigger the layout or repaint that makes its change visible.
 */
#include "controls/ListBox.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/RequiredSelection.h"

namespace {

// Rows of the list's height in the theme's colours, read as each row is painted so that they
// follow the appearance, with the grid line under each row when the list draws one.
class ListBoxRowDelegate : public ReadableItemDelegate {
public:
  explicit ListBoxRowDelegate(ListBox* list) : ReadableItemDelegate(list), mList(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {ReadableItemDelegate::sizeHint(option, index).width(), mList->DefaultRowHeight()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ReadableItemDelegate::paint(painter, option, index);
    if (mList->hasHorizontalGridLines()) drawGridLine(painter, option);
  }

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor field = T7NGUI::themeColor(T7NGUI::SmartWhite());
    const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
    // Set before finishOption, which receives the option with these colours in place. The disabled
    // group keeps its own.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      option->palette.setColor(group, QPalette::Base, field);
      option->palette.setColor(group, QPalette::Text, text);
    }
    finishOption(*option);
  }

private:
  ListBox* mList;
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  // The view does not own its delegate; as the list's child it is deleted with the list.
  setItemDelegate(new ListBoxRowDelegate(this));
}

void ListBox::setDefaultRowHeight(int height) {
  mRowHeight = height;
  doItemsLayout();
}

void ListBox::setHorizontalGridLines(bool lines) {
  mGridLines = lines;
  viewport()->update();
}

// The space below the last row shows the same field colour as the rows.
void ListBox::paintEvent(QPaintEvent* event) {
  // The painter has to end with this block, because the base class opens its own on the same
  // viewport. After a failure the rows are still painted.
  try {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  } catch (const std::exception& failure) {
    qWarning() << "ListBox: background left to the platform -" << failure.what();
  }
  QListWidget::paintEvent(event);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  const auto command = QListWidget::selectionCommand(index, event);
  // A null event means that code is setting the selection, and the command then passes unchanged.
  return mSelectionRequired && event ? RequiredSelection::kept(*this, index, command) : command;
}
