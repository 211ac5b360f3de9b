#include "io/ExporterTable.h"

#include <cmath>

#include "colour/T7NCMTypes.h"

namespace Exporter {

namespace {

// Beyond this a double no longer holds the decimals a pattern asks for; no colour figure
// comes near it, so such a value is a fault upstream and is left out rather than written as
// hundreds of digits.
constexpr double kLargestWritten = 1e15;

// Each numeric kind's rounding factor and the decimals of its pattern ("##0.00" 2, "#0.0000"
// 4, "##0.0" 1); factor 0 for text. Those patterns all write fixed-point text with at least one
// digit before the point and no grouping, which QString::number writes at a fraction of the
// cost of reading the pattern for every cell.
struct NumberStyle {
  double factor;
  int decimals;
};

NumberStyle styleOf(Cell::Datatypes type) {
  switch (type) {
    case Cell::Datatypes::LabValue: return {100, 2};
    case Cell::Datatypes::Reflectance: return {1000, 4};
    case Cell::Datatypes::ToneValue: return {10, 1};
    case Cell::Datatypes::Difference: return {100, 2};
    case Cell::Datatypes::ChannelValue: return {10, 1};
    case Cell::Datatypes::Text: break;
  }
  return {0, 0};
}

}  // namespace

bool Cell::hasNumber() const {
  if (isText()) return false;
  const double number = value.toDouble();
  return std::isfinite(number) && std::abs(number) < kLargestWritten;
}

QString Cell::ToString() const {
  if (isText()) return value.toString();
  const NumberStyle style = styleOf(DataType);
  if (style.factor == 0 || !hasNumber()) return {};
  const double rounded = T7NCM::roundTo(value.toDouble(), style.factor);
  // A value rounded to zero is written without sign, as the patterns write it.
  return QString::number(rounded == 0 ? 0.0 : rounded, 'f', style.decimals);
}

Row::Row(qint64 count) {
  if (count > 0) Cells.resize(count);
}

void Row::addAt(const CellRef& cell, qint64 index) {
  if (index >= 0 && index < Cells.size()) Cells[index] = cell;
}

}  // namespace Exporter
