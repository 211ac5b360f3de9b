/*
 * Draws a table cell's text in one unwrapped line and offers the whole text as a tooltip when it
 * is wider than the cell. Painting resolves the fill, font and text colour first, then asks place
 * for the final string and its left edge; place starts from textLeft and corrects its answer only
 * when the text would leave the cell. The tooltip test repeats the font choice and width
 * measurement of painting, so the two must change together.
 */
#include "controls/AlignedCellDelegate.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <QLocale>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/NameElision.h"
#include "controls/TextContrast.h"

void AlignedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QRectF cell = option.rect;
  painter->save();
  // Nothing of a cell reaches its neighbours, whatever its text.
  painter->setClipRect(option.rect);
  const QColor under = background(option, index);
  if (under.isValid()) painter->fillRect(cell, under);
  const QVariant font = index.data(Qt::FontRole);
  // Set before the contrast check and the metrics below, since both read the font back from the
  // painter.
  painter->setFont(font.canConvert<QFont>() ? font.value<QFont>() : option.font);
  const QVariant foreground = index.data(Qt::ForegroundRole);
  QColor text = foreground.isValid() ? foreground.value<QColor>() : T7NGUI::themeColor(T7NGUI::SmartBlack());
  // Without a fill of its own the cell's real background is unknown here, so the text colour stays
  // as given.
  if (under.isValid()) {
    text = TextContrast::readable(text, under, option.state.testFlag(QStyle::State_Enabled),
                                  QFontInfo(painter->font()).pixelSize(), painter->font().bold());
  }
  painter->setPen(text);
  const QFontMetricsF metrics(painter->font());
  const auto alignment = CellAlignment(index.data(CellRoles::Alignment).toInt());
  const Placement placed = place(index.data(Qt::DisplayRole).toString(), alignment,
                                 index.data(CellRoles::Offset).toInt(), cell.left(), cell.left() + cell.width(), metrics);
  // Centres the span from ascent to descent: in a cell 20 high with ascent 11 and descent 3, the
  // baseline lies 14 below the top, leaving 3 free on either side.
  const double baseline = cell.top() + (cell.height() + metrics.ascent() - metrics.descent()) / 2;
  painter->setRenderHint(QPainter::TextAntialiasing);
  painter->drawText(QPointF(placed.left, baseline), placed.text);
  painter->restore();
}

bool AlignedCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  const QVariant font = index.data(Qt::FontRole);
  const QFontMetricsF metrics(font.canConvert<QFont>() ? font.value<QFont>() : option.font);
  if (metrics.horizontalAdvance(text) <= option.rect.width()) {
    // Takes down a tip that may still be showing for another cell.
    QToolTip::hideText();
    return false;
  }
  QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
  return true;
}

QColor AlignedCellDelegate::background(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const QVariant background = index.data(Qt::BackgroundRole);
  return background.isValid() ? background.value<QColor>() : QColor();
}

AlignedCellDelegate::Placement AlignedCellDelegate::place(const QString& text, CellAlignment alignment, int offset,
                                                          double left, double right, const QFontMetricsF& metrics) {
  const double width = metrics.horizontalAdvance(text);
  const double aligned = textLeft(text, alignment, offset, left, right, metrics);
  // In a cell from 0 to 100, a text 30 wide aligned at 80 would end at 110, so it moves to 70.
  if (aligned >= left && aligned + width <= right) return {text, aligned};
  // Whole but moved as little as needed to stay in the cell, so that a number is never cut.
  if (width <= right - left) return {text, std::clamp(aligned, left, right - width)};
  const QString elided = NameElision::tellApart(text, metrics, right - left);
  const double elidedWidth = metrics.horizontalAdvance(elided);
  // The offset is dropped for a shortened text, which has no room to spare.
  switch (alignment) {
  case CellAlignment::Center: return {elided, (left + right - elidedWidth) / 2};
  case CellAlignment::Right:
  case CellAlignment::Decimal: return {elided, right - elidedWidth};
  default: return {elided, left};
  }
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
    // The separator is that of the default locale; a text without it counts as a whole number.
    const qsizetype separator = text.indexOf(QLocale().decimalPoint());
    const double beforeSeparator = separator < 0 ? width : metrics.horizontalAdvance(text.left(separator));
    // The separator's left edge lands at right + offset, so a negative offset makes room for the
    // decimals: with right 100, offset -20 and 14 before the separator, the text starts at 66.
    return right + offset - beforeSeparator;
  }
  }
  return left;
}
