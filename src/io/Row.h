#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "io/ExcelRecords.h"

namespace ExcelReader {

class Worksheet;
class XmlStream;
struct SheetReading;

// One cell of a row, with its value as text and what its format makes of it.
struct Cell {
  enum class CellType : qint64 { General, Text, Date, CustomDate, Number };

  qint64 ColumnNumber = 0;  // zero-based: column A is 0
  QDateTime DateValue;      // set for date-formatted numbers only; invalid otherwise
  std::shared_ptr<const ExcelReader::Format> Format;
  QString Formula;
  std::shared_ptr<const ExcelReader::Hyperlink> Hyperlink;
  std::shared_ptr<const CellMergeInfo> MergeInfo;
  qint64 RowNumber = 0;  // zero-based: row 1 is 0
  QList<Run> StyleRuns;  // the runs of a rich string
  CellType Type = CellType::General;
  QString Value;

  // The first defined name of the workbook that denotes exactly this cell of the sheet.
  std::optional<ExcelReader::DefinedName> DefinedName(const std::shared_ptr<const Worksheet>& sheet) const;
};

// One row of a sheet and its cells in document order. Only cells with a value, a formula or
// a style are kept: an empty cell costs nothing beyond its share of the workbook's cells.
class Row {
public:
  // Reads the cells of the row element just started. Raises WorkbookFault naming the sheet
  // part when a cell refers to a shared string or cell format that the workbook does not
  // have, and naming the sheet when the workbook passes its cells.
  Row(XmlStream& stream, qint64 rowNumber, const std::shared_ptr<Worksheet>& sheet, const SheetReading& reading);

  // The cell at a zero-based column of this row, as the sheet finds it; nullptr when there is
  // none or the sheet is gone.
  std::shared_ptr<ExcelReader::Cell> Cell(qint64 column) const;
  QString CellValue(qint64 column) const;
  // Raises OutOfBoundsException past the last cell.
  std::shared_ptr<ExcelReader::Cell> PopulatedCell(quint32 position) const;
  qint64 PopulatedCellCount() const { return mPopulatedCells.size(); }
  bool Hidden() const { return mHidden; }
  qint64 RowNumber() const { return mRowNumber; }
  // The cell of this row element at a zero-based column, the last one of that column when the
  // element repeats it; nullptr when it has none there.
  std::shared_ptr<ExcelReader::Cell> CellOfElement(qint64 column) const;

private:
  bool mAscending = true;  // each cell's column lies past the one before: found by halving
  bool mHidden = false;
  QList<std::shared_ptr<ExcelReader::Cell>> mPopulatedCells;
  qint64 mRowNumber = 0;
  std::weak_ptr<Worksheet> mWorksSheetRef;
};

}  // namespace ExcelReader
