#include "controls/ReadableItemDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "colour/T7NGUI.h"
#include "controls/NameElision.h"
#include "controls/TextContrast.h"

namespace {

// A selection is a strong fill, and a colour that just reaches the rule on it reads weaker once
// drawn: the thin strokes of a small text blend into the fill (a 12 px text one tenth of the
// way), and the platform's selection shades the fill from top to bottom. So a selected text that
// does not read as it is becomes black or white, whichever stands out on the selection, and not
// the colour nearest to it that only just reads.
QColor selectedText(const QColor& wanted, const QColor& selection, double minimum) {
  return TextContrast::ratio(wanted, selection) >= minimum ? wanted : TextContrast::onPatch(selection);
}

}  // namespace

void ReadableItemDelegate::makeReadable(QStyleOptionViewItem& option) {
  const bool enabled = option.state.testFlag(QStyle::State_Enabled);
  const double size = QFontInfo(option.font).pixelSize();
  const bool bold = option.font.bold();
  const bool ownBackground = option.backgroundBrush.style() != Qt::NoBrush;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor under = ownBackground ? option.backgroundBrush.color() : option.palette.color(group, QPalette::Base);
    option.palette.setColor(group, QPalette::Text,
                            TextContrast::readable(option.palette.color(group, QPalette::Text), under, enabled, size, bold));
    option.palette.setColor(group, QPalette::HighlightedText,
                            selectedText(option.palette.color(group, QPalette::HighlightedText),
                                         option.palette.color(group, QPalette::Highlight), TextContrast::needed(enabled, size, bold)));
  }
}

void ReadableItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  finishOption(*option);
}

void ReadableItemDelegate::finishOption(QStyleOptionViewItem& option) {
  if (option.features.testFlag(QStyleOptionViewItem::HasDisplay)) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const double room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget).width() -
                        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1);
    option.text = NameElision::tellApart(option.text, QFontMetricsF(option.font), room);
  }
  makeReadable(option);
}

bool ReadableItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid() || !view)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString whole = index.data(Qt::DisplayRole).toString();
  if (item.text == whole) {
    QToolTip::hideText();
    return false;
  }
  QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
  return true;
}

void ReadableItemDelegate::drawGridLine(QPainter* painter, const QStyleOptionViewItem& option) {
  painter->save();
  painter->setPen(T7NGUI::themeColor(T7NGUI::smartGray()));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}
