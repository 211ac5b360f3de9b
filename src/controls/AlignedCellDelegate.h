#pragma once

#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include "controls/CellAlignment.h"

// Paints a table cell from its model's roles: background and text colour (SmartBlack when the
// model gives none; moved where it must be to read on the cell's background), font, and the text
// placed by CellRoles::Alignment and CellRoles::Offset (a decimal cell lines its separator up
// with the column's other numbers). Nothing is drawn outside the cell: a text that does not fit
// at its place moves into the cell, and one wider than the cell is cut short with an ellipsis so
// that its end shows (NameElision), the whole text then shown as the cell's tooltip. Painted
// cells are never edited.
class AlignedCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The left edge of the text within a cell spanning `left` .. `right`, for the metrics given.
  static double textLeft(const QString& text, CellAlignment alignment, int offset, double left, double right,
                         const QFontMetricsF& metrics);

  // The text as it is drawn in a cell spanning `left` .. `right`, and its left edge.
  struct Placement {
    QString text;
    double left = 0;
  };
  static Placement place(const QString& text, CellAlignment alignment, int offset, double left, double right,
                         const QFontMetricsF& metrics);

protected:
  // The colour the cell is filled with under its text; none leaves the view's background.
  virtual QColor background(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
