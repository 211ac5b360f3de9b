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
qint64 columnOf(const QString& reference, qint64 previousColumn) {
  constexpr qint64 kLastColumn = qint64(1) << 53;  // far beyond any sheet, so that +1 never overflows
  qsizetype letters = 0;
  while (letters < reference.size() && isAsciiLetter(reference[letters])) ++letters;
  if (letters == 0) return previousColumn + 1;
  return std::clamp(ExcelColumnNameToNumber(reference.left(letters)), qint64(0), kLastColumn) - 1;
}

std::shared_ptr<Cell> readCell(const XmlElement& element, qint64 rowNumber, qint64 previousColumn,
                               const SharedTables& tables, const QString& part) {
  auto cell = std::make_shared<Cell>();
  cell->RowNumber = rowNumber;
  cell->ColumnNumber = columnOf(element.attribute(u"r"), previousColumn);
  const auto address = [&] { return GetExcelColumnName(cell->ColumnNumber + 1) + QString::number(rowNumber + 1); };

  const QString type = element.attribute(u"t");
  const bool sharedString = type.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ||
                            type.compare(QLatin1String("inlineStr"), Qt::CaseInsensitive) == 0;
  const bool number = type.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
  cell->Type = sharedString ? Cell::CellType::Text : number ? Cell::CellType::Number : Cell::CellType::General;

  for (const XmlElement& child : element.children()) {
    if (child.is(u"v")) {
      if (!sharedString) {
        cell->Value = child.text;
        continue;
      }
      const qint64 index = Truncated(Number(child.text));
      if (index < 0 || index >= tables.strings.size())
        throw WorkbookFault(QStringLiteral("%1: cell %2 refers to shared string %3, but the workbook has %4.")
                                .arg(part, address(), child.text)
                                .arg(tables.strings.size()));
      cell->Value = tables.strings[index];
      cell->StyleRuns = tables.runs.value(index);
    } else if (child.is(u"f")) {
      cell->Formula = child.text;
    } else if (child.is(u"is")) {
      const RichText string = ReadStringItem(child, tables.themeColors);
      cell->Value = string.text;
      cell->StyleRuns = string.runs;
    }
  }

  if (const QString style = element.attribute(u"s"); !style.isEmpty()) {
    const qint64 index = Truncated(Number(style));
    if (index < 0 || index >= tables.styles.size())
      throw WorkbookFault(QStringLiteral("%1: cell %2 refers to cell format %3, but the workbook has %4.")
                              .arg(part, address(), style)
                              .arg(tables.styles.size()));
    cell->Format = tables.styles[index];
    // Only numbers are dates: text keeps its type whatever its format says.
    if (const auto dateType = dateTypeOf(*cell->Format); dateType && (type.isEmpty() || number)) {
      cell->Type = *dateType;
      cell->DateValue = ExcelDateToDate(cell->Value, tables.date1904);
    }
  }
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

Row::Row(const XmlElement& element, qint64 rowNumber, const std::shared_ptr<Worksheet>& sheet,
         const SharedTables& tables, const QString& part)
    : mHidden(IsTrue(element.attribute(u"hidden"))), mRowNumber(rowNumber), mWorksSheetRef(sheet) {
  qint64 previousColumn = -1;
  for (const XmlElement& child : element.children()) {
    mPopulatedCells.append(readCell(child, rowNumber, previousColumn, tables, part));
    previousColumn = mPopulatedCells.last()->ColumnNumber;
  }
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
