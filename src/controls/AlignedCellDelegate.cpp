#include "controls/AlignedCellDelegate.h"

#include <QLocale>
#include <QPainter>

void AlignedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QRectF cell = option.rect;
  painter->save();
  const QVariant background = index.data(Qt::BackgroundRole);
  if (background.canConvert<QColor>()) painter->fillRect(cell, background.value<QColor>());
  const QVariant font = index.data(Qt::FontRole);
  painter->setFont(font.canConvert<QFont>() ? font.value<QFont>() : option.font);
  painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
  const QString text = index.data(Qt::DisplayRole).toString();
  const QFontMetricsF metrics(painter->font());
  const auto alignment = CellAlignment(index.data(CellRoles::Alignment).toInt());
  const double x = textLeft(text, alignment, index.data(CellRoles::Offset).toInt(), cell.left(),
                            cell.left() + cell.width(), metrics);
  const double baseline = cell.top() + (cell.height() + metrics.ascent() - metrics.descent()) / 2;
  painter->setRenderHint(QPainter::TextAntialiasing);
  painter->drawText(QPointF(x, baseline), text);
  painter->restore();
}

double AlignedCellDelegate::textLeft(const QString& text, CellAlignment alignment, int offset, double left,
                                     double right, const QFontMetricsF& metrics) {
  const double width = metrics.horizontalAdvance(text);
  switch (alignment) {
  case CellAlignment::Default:
  case CellAlignment::Left:
    return left + offset;
  case CellAlignment::Center:
    return (left + right - width) / 2 + offset;
  case CellAlignment::Right:
    return right - width + offset;
  case CellAlignment::Decimal: {
    const qsizetype separator = text.indexOf(QLocale().decimalPoint());
    const double beforeSeparator = separator < 0 ? width : metrics.horizontalAdvance(text.left(separator));
    return right + offset - beforeSeparator;
  }
  }
  return left;
}
