#include "colour_views/NumericTable.h"

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/cmDensity.h"
#include "controls/ResultNumbers.h"

QColor ColorPair::getBackground() const {
  return Left ? *Left : T7NGUI::themeColor(T7NGUI::SmartWhite());
}

std::shared_ptr<const T7NGUI::ColorGroup> ColorPair::getForeground() const {
  return Left ? std::make_shared<const T7NGUI::ColorGroup>(Right) : T7NGUI::SmartBlack();
}

QColor NumericTable::background(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return T7NGUI::themeColor(T7NGUI::SmartWhite());
  const auto& tag = cell(row, column).tag ? cell(row, column).tag : mRows.at(row).tag;
  return tag ? tag->getBackground() : T7NGUI::themeColor(T7NGUI::SmartWhite());
}

QColor NumericTable::foreground(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return T7NGUI::themeColor(T7NGUI::SmartBlack());
  const auto& tag = cell(row, column).tag ? cell(row, column).tag : mRows.at(row).tag;
  return T7NGUI::themeColor(tag ? tag->getForeground() : T7NGUI::SmartBlack());
}

void NumericTable::clear() {
  mRows.clear();
  mHeaders.clear();
  mWidths.clear();
}

int NumericTable::AddRow(const QString& label) {
  Row row;
  row.cells.resize(columnCount());
  if (!row.cells.isEmpty()) row.cells[0].text = label;
  mRows.append(row);
  return rowCount() - 1;
}

void NumericTable::setHeaders(const QStringList& headers) {
  mHeaders = headers;
  mWidths.clear();
  for (qsizetype i = 0; i < headers.size(); ++i) mWidths.append(i == 0 ? 86 : 60);
  for (Row& row : mRows) row.cells.resize(columnCount());
}

NumericTable::Cell* NumericTable::cellAt(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return &mRows[row].cells[column];
}

void NumericTable::WriteDataRow(const QStringList& values, int row) {
  for (qsizetype i = 0; i < values.size(); ++i) {
    Cell* target = cellAt(row, int(i) + 1);
    if (!target) continue;
    target->text = values[i];
    const bool missing = values[i] == ResultNumbers::kNotAvailable;
    target->alignment = missing ? Alignment::Right : Alignment::Decimal;
    target->offset = missing ? 0 : -20;
  }
}

void NumericTable::fillNA(int row, bool allColumns) {
  if (row < 0 || row >= rowCount()) return;
  const int last = allColumns ? columnCount() - 1 : 1;
  for (int column = 1; column <= last; ++column) {
    Cell* target = cellAt(row, column);
    if (!target) continue;
    target->text = ResultNumbers::kNotAvailable;
    target->alignment = Alignment::Right;
  }
}

void NumericTable::writeCheck(int row, const QString& text, Alignment alignment, int offset) {
  Cell* target = cellAt(row, 1);
  if (!target) return;
  target->text = text;
  target->alignment = alignment;
  target->offset = offset;
}

namespace {

void appendMissing(QStringList& cells, int count, bool missingAsNA) {
  for (int i = 0; i < count; ++i) cells << (missingAsNA ? ResultNumbers::kNotAvailable : QString());
}

}  // namespace

void NumericTable::appendLabCH(QStringList& cells, const std::shared_ptr<CMLab>& colour, bool missingAsNA) {
  if (!colour) return appendMissing(cells, 5, missingAsNA);
  cells << ResultNumbers::oneDecimal(colour->L()) << ResultNumbers::oneDecimal(colour->a())
        << ResultNumbers::oneDecimal(colour->b()) << ResultNumbers::oneDecimal(T7NCM::Chroma(colour))
        << ResultNumbers::oneDecimal(T7NCM::Hue(colour));
}

void NumericTable::appendDensity(QStringList& cells, const std::shared_ptr<cmDensity>& density, bool missingAsNA) {
  if (!density) return appendMissing(cells, 5, missingAsNA);
  cells << density->Channel << ResultNumbers::twoDecimals(density->C()) << ResultNumbers::twoDecimals(density->M())
        << ResultNumbers::twoDecimals(density->Y()) << ResultNumbers::twoDecimals(density->V());
}

void NumericTable::appendHueErrorAndGrayness(QStringList& cells, const std::shared_ptr<cmDensity>& density,
                                             bool missingAsNA) {
  if (!density) return appendMissing(cells, 2, missingAsNA);
  // Grayness below 1 drops its leading zero (".5"); the hue error keeps it.
  cells << ResultNumbers::oneDecimal(density->HueError())
        << ResultNumbers::format(density->Grayness(), 10, QStringLiteral("##.0"));
}
