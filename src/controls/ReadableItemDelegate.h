#pragma once

#include <QStyledItemDelegate>

// The platform's item delegate with its texts kept readable: an item's text on the item's own
// background or the view's, moved only as far as it must be to read there; a selected item's on
// the selection colour, black or white where its own does not read there. A text too long for its row is cut in the middle, where names
// that share a start still differ, and shows whole as the row's tooltip.
class ReadableItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static void makeReadable(QStyleOptionViewItem& option);
  // The theme's grey line along the bottom of a row, for lists drawn with horizontal grid lines.
  static void drawGridLine(QPainter* painter, const QStyleOptionViewItem& option);
  // What every row drawn through this delegate shares, for the subclasses that fill the option
  // themselves: readable colours, and a long text cut in its middle.
  static void finishOption(QStyleOptionViewItem& option);

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
