#pragma once

#include <QPainter>

#include "colour_views/LibraryColors.h"
#include "controls/OwnerDrawnList.h"
#include "support/ElidedNames.h"

// The library colour list's rows for the checks of cut names.
namespace LibraryColourRows {

// A short name with room, one that differs from another only at its end, and two long ones that
// differ only at their end: the names that were once drawn cut ("O…ge 102") or alike.
inline QList<ElidedNames::Row> namesToTellApart() {
  const QString longStart = QStringLiteral("Orange Warm Process Coated Extra Bright Gloss Varnish Batch ");
  return {{"Orange 102", true}, {"Orange Warm 2", true}, {longStart + "1001", false}, {longStart + "1002", false}};
}
// Two names that share their start and their end and differ in the middle, once both drawn
// "Orange W… 1001".
inline QList<ElidedNames::Row> namesThatDifferInTheMiddle() {
  return {{"Orange Warm Process Coated 1001", false},
          {"Orange Warm Process Coated Extra Bright Gloss Varnish 1001", false}};
}

// Draws the first `count` rows afresh, as the list does, for a recorder to see their texts: the
// list itself copies the pictures it kept of rows drawn before.
inline void draw(LibraryColors& list, qsizetype count, QPaintDevice& device) {
  QPainter painter(&device);
  for (int row = 0; row < count; ++row) {
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    painter.save();
    painter.translate(cell.topLeft());
    painter.setFont(OwnerDrawnList::rowFont());
    list.PaintRow(painter, cell.size(), row);
    painter.restore();
  }
}

}  // namespace LibraryColourRows
