#pragma once

#include <QStyledItemDelegate>

// The platform's item delegate with its texts kept readable: an item's text on the item's own
// background or the view's, a selected item's on the selection colour, each colour moved only as
// far as it must be to read there.
class ReadableItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static void makeReadable(QStyleOptionViewItem& option);

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
