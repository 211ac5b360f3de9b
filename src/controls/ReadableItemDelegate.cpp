#include "controls/ReadableItemDelegate.h"

#include <QFontInfo>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/TextContrast.h"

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
                            TextContrast::readable(option.palette.color(group, QPalette::HighlightedText),
                                                   option.palette.color(group, QPalette::Highlight), enabled, size, bold));
  }
}

void ReadableItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  makeReadable(*option);
}

void ReadableItemDelegate::drawGridLine(QPainter* painter, const QStyleOptionViewItem& option) {
  painter->save();
  painter->setPen(T7NGUI::themeColor(T7NGUI::smartGray()));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}
