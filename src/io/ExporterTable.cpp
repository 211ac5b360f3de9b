#include "io/ExporterTable.h"

#include <cmath>

#include "colour/T7NCMTypes.h"
#include "platform/NumberFormat.h"

namespace Exporter {

namespace {

// Beyond this a double no longer holds the decimals a pattern asks for; no colour figure
// comes near it, so such a value is a fault upstream and is left out rather than written as
// hundreds of digits.
constexpr double kLargestWritten = 1e15;

struct NumberStyle {
  double factor;
  const char* pattern;
};

// Rounding factor and pattern of each numeric kind; factor 0 for text.
NumberStyle styleOf(Cell::Datatypes type) {
  switch (type) {
    case Cell::Datatypes::LabValue: return {100, "##0.00"};
    case Cell::Datatypes::Reflectance: return {1000, "#0.0000"};
    case Cell::Datatypes::ToneValue: return {10, "##0.0"};
    case Cell::Datatypes::Difference: return {100, "##0.00"};
    case Cell::Datatypes::ChannelValue: return {10, "##0.0"};
    case Cell::Datatypes::Text: break;
  }
  return {0, nullptr};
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
  if (!style.pattern || !hasNumber()) return {};
  return NumberFormat::formatInvariant(T7NCM::roundTo(value.toDouble(), style.factor), QString::fromLatin1(style.pattern));
}

Row::Row(qint64 count) {
  if (count > 0) Cells.resize(count);
}

void Row::addAt(const CellRef& cell, qint64 index) {
  if (index >= 0 && index < Cells.size()) Cells[index] = cell;
}

}  // namespace Exporter
