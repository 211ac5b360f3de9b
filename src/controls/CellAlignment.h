#pragma once

#include <Qt>

// How a table cell places its text: a decimal cell puts the locale's decimal separator (or, in a
// text without one, its end) at the cell's right edge plus the cell's offset, so that the numbers
// of a column line up.
enum class CellAlignment { Default, Left, Center, Right, Decimal };

// Item roles through which a table model hands a cell's alignment and offset to its delegate.
namespace CellRoles {
inline constexpr int Alignment = Qt::UserRole + 1;  // CellAlignment as int
inline constexpr int Offset = Qt::UserRole + 2;     // pixels, int
}  // namespace CellRoles
