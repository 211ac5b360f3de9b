/*
 * Answers a view's tooltip request with the item's display text and leaves other help events to
 * the base delegate.
 */
#include "controls/WholeNameTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool WholeNameTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !view) return QStyledItemDelegate::helpEvent(event, view, option, index);
  // The tip goes once the pointer leaves the row's rectangle.
  QToolTip::showText(event->globalPos(), index.data().toString(), view->viewport(), option.rect);
  return true;
}
