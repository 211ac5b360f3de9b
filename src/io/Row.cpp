#include "io/Row.h"

#include <algorithm>

#include "io/ExcelUtilities.h"
#include "io/Workbook.h"
#include "io/WorkbookFault.h"
#include "io/WorkbookParts.h"
#include "io/Worksheet.h"
#include "platform/Errors.h"

namespace ExcelReader {

using namespace ExcelUtilities;

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The date type a format gives a number: built-in dates 14 to 22 and times 45 to 47, or a
// custom format whose code shows a date or time.
std::optional<Cell::CellType> dateTypeOf(const Format& format) {
  if (!format.ApplyNumberFormat) return std::nullopt;
  const quint16 id = format.NumberFormatID;
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return Cell::CellType::Date;
  if (id >= 164 && IsDateFormatCode(format.FormatCode)) return Cell::CellType::CustomDate;
  return std::nullopt;
}

// The column a cell's reference starts with; a cell without one follows the cell before it.
qint64 columnOf(QStringView reference, qint64 previousColumn) {
  constexpr qint64 kLastColumn = qint64(1) << 53;  // far beyond any sheet, so that +1 never overflows
  qsizetype letters = 0;
  while (letters < reference.size() && isAsciiLetter(reference[letters])) ++letters;
  if (letters == 0) return previousColumn + 1;
  return std::clamp(ExcelColumnNameToNumber(reference.left(letters)), qint64(0), kLastColumn) - 1;
}

// The position that a cell's text selects in one of the workbook's tables (`what`: "shared
// string"); raises WorkbookFault naming the cell when the table has nothing there.
qint64 positionIn(qsizetype tableSize, QStringView text, const char* what, const Cell& cell,
                  const SheetReading& reading) {
  const qint64 position = Truncated(Number(text));
  if (position < 0 || position >= tableSize)
    throw WorkbookFault(QStringLiteral("%1: cell %2 refers to %3 %4, but the workbook has %5.")
                            .arg(reading.part,
                                 GetExcelColumnName(cell.ColumnNumber + 1) + QString::number(cell.RowNumber + 1),
                                 QLatin1String(what), text.toString(), QString::number(tableSize)));
  return position;
}

// The shared string that a shared-string cell's value selects, with its runs.
void takeSharedString(Cell& cell, QStringView index, const SheetReading& reading) {
  const qint64 position = positionIn(reading.tables.strings.size(), index, "shared string", cell, reading);
  cell.Value = reading.tables.strings[position];
  cell.StyleRuns = reading.tables.runs.value(position);
}

// `number`: the cell's type is a number's, stated or not. Only numbers are dates: text keeps its
// type whatever its format says.
void takeFormat(Cell& cell, QStringView style, bool number, const SheetReading& reading) {
  cell.Format = reading.tables.styles[positionIn(reading.tables.styles.size(), style, "cell format", cell, reading)];
  if (const auto dateType = dateTypeOf(*cell.Format); dateType && number) {
    cell.Type = *dateType;
    cell.DateValue = ExcelDateToDate(cell.Value, reading.tables.date1904);
  }
}

// The cell element just started, or nothing when it holds no value, formula or style.
// `column` comes in as the previous cell's column and leaves as this one's.
std::shared_ptr<Cell> readCell(XmlStream& stream, qint64 rowNumber, qint64& column, const SheetReading& reading) {
  // Views of the reader's text, read before the first child replaces it: every cell passes here,
  // and copies of its attributes cost more than the rest of its reading.
  column = columnOf(stream.attributeView(u"r"), column);
  const QStringView type = stream.attributeView(u"t");
  const QString style = stream.attributeView(u"s").toString();
  const bool sharedString = type.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ||
                            type.compare(QLatin1String("inlineStr"), Qt::CaseInsensitive) == 0;
  const bool number = type.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
  const bool numberOrUntyped = number || type.isEmpty();

  std::shared_ptr<Cell> cell;
  const auto kept = [&]() -> Cell& {
    if (!cell) {
      cell = std::make_shared<Cell>();
      cell->RowNumber = rowNumber;
      cell->ColumnNumber = column;
      cell->Type = sharedString ? Cell::CellType::Text : number ? Cell::CellType::Number : Cell::CellType::General;
    }
    return *cell;
  };
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    if (stream.is(u"v")) {
      const QString text = stream.readText();
      if (sharedString)
        takeSharedString(kept(), text, reading);
      else
        kept().Value = text;
    } else if (stream.is(u"f")) {
      kept().Formula = stream.readText();
    } else if (stream.is(u"is")) {
      RichText string = ReadStringItem(stream, reading.tables.themeColors, reading.budget, reading.where);
      kept().Value = std::move(string.text);
      cell->StyleRuns = std::move(string.runs);
    }
  }
  if (!style.isEmpty()) takeFormat(kept(), style, numberOrUntyped, reading);
  return cell;
}

}  // namespace

std::optional<DefinedName> Cell::DefinedName(const std::shared_ptr<const Worksheet>& sheet) const {
  if (!sheet) return std::nullopt;
  const std::shared_ptr<Workbook> workbook = sheet->Owner();
  if (!workbook) return std::nullopt;
  for (const ExcelReader::DefinedName& name : workbook->DefinedNames())
    if (name.Worksheet.compare(sheet->Name(), Qt::CaseInsensitive) == 0 && name.FromRow == RowNumber &&
        name.ToRow == RowNumber && name.FromColumn == ColumnNumber && name.ToColumn == ColumnNumber)
      return name;
  return std::nullopt;
}

Row::Row(XmlStream& stream, qint64 rowNumber, const std::shared_ptr<Worksheet>& sheet, const SheetReading& reading)
    : mHidden(IsTrue(stream.attribute(u"hidden"))), mRowNumber(rowNumber), mWorksSheetRef(sheet) {
  qint64 column = -1;
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    reading.budget.take(reading.where);
    if (std::shared_ptr<ExcelReader::Cell> cell = readCell(stream, rowNumber, column, reading)) {
      if (!mPopulatedCells.isEmpty() && mPopulatedCells.last()->ColumnNumber >= cell->ColumnNumber) mAscending = false;
      mPopulatedCells.append(std::move(cell));
    }
  }
}

std::shared_ptr<Cell> Row::CellOfElement(qint64 column) const {
  if (mAscending) {
    const auto found = std::lower_bound(mPopulatedCells.cbegin(), mPopulatedCells.cend(), column,
                                        [](const auto& cell, qint64 wanted) { return cell->ColumnNumber < wanted; });
    return found != mPopulatedCells.cend() && (*found)->ColumnNumber == column ? *found : nullptr;
  }
  for (auto cell = mPopulatedCells.crbegin(); cell != mPopulatedCells.crend(); ++cell)
    if ((*cell)->ColumnNumber == column) return *cell;
  return nullptr;
}

std::shared_ptr<Cell> Row::Cell(qint64 column) const {
  const std::shared_ptr<Worksheet> sheet = mWorksSheetRef.lock();
  return sheet ? sheet->Cell(column, mRowNumber) : nullptr;
}

QString Row::CellValue(qint64 column) const {
  const std::shared_ptr<Worksheet> sheet = mWorksSheetRef.lock();
  return sheet ? sheet->CellValue(column, mRowNumber) : QString();
}

std::shared_ptr<Cell> Row::PopulatedCell(quint32 position) const {
  if (position >= quint32(mPopulatedCells.size()))
    throw OutOfBoundsException(QStringLiteral("The row has %1 cells; there is no cell %2.")
                                   .arg(mPopulatedCells.size())
                                   .arg(position));
  return mPopulatedCells[position];
}

}  // namespace ExcelReader
