#pragma once

#include <QStyledItemDelegate>

// A delegate for rows that draw their own name and may cut it: hovering a row shows its whole
// name (the item's display text) as the tooltip. Rows drawn this way derive from it.
class WholeNameTipDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};
