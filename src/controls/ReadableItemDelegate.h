#pragma once

#include <QStyledItemDelegate>

// The platform's item delegate with its texts kept readable: an item's text on the item's own
// background or the view's, a selected item's on the selection colour, each colour moved only as
// far as it must be to read there.
class ReadableItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static void makeReadable(QStyleOptionViewItem& option);
  // The theme's grey line along the bottom of a row, for lists drawn with horizontal grid lines.
  static void drawGridLine(QPainter* painter, const QStyleOptionViewItem& option);

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
