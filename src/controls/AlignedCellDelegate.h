#pragma once

#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include "controls/CellAlignment.h"

// Paints a table cell from its model's roles: background and text colour, font, and the text
// placed by CellRoles::Alignment and CellRoles::Offset (a decimal cell lines its separator up
// with the column's other numbers). Painted cells are never edited.
class AlignedCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

  // The left edge of the text within a cell spanning `left` .. `right`, for the metrics given.
  static double textLeft(const QString& text, CellAlignment alignment, int offset, double left, double right,
                         const QFontMetricsF& metrics);
};
