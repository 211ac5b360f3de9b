#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "io/ExcelRecords.h"

namespace ExcelReader {

class CellBudget;
class Row;
class Workbook;
class XmlStream;
class ZipPackage;
struct Cell;
struct SharedTables;
struct SheetReading;

// One sheet of a workbook, read whole when the workbook opens: rows and cells, columns,
// default row height, tab colour, merged areas and hyperlinks.
class Worksheet : public std::enable_shared_from_this<Worksheet> {
public:
  // Reads the sheet part `part` and its relationships as the part inflates, taking its cells
  // from the workbook's budget.
  static std::shared_ptr<Worksheet> Read(const std::shared_ptr<Workbook>& workbook, const QString& name,
                                         ZipPackage& package, std::shared_ptr<const SharedTables> tables,
                                         const QString& part, CellBudget& budget);

  // The sheet read already under another name, for a workbook that lists its part again: the
  // same rows, cells and index, not a copy of them.
  static std::shared_ptr<Worksheet> Renamed(const Worksheet& read, const QString& name);

  // The cell at zero-based column and row, nullptr when the sheet has none there.
  std::shared_ptr<ExcelReader::Cell> Cell(qint64 column, qint64 row) const;
  QString CellValue(qint64 column, qint64 row) const;
  // The column element at a position of the list; a default column outside it.
  ExcelReader::Column Column(qint64 position) const;
  // Rows in document order, rows with a repeated number included; raises
  // OutOfBoundsException past the last.
  std::shared_ptr<ExcelReader::Row> PopulatedRow(quint32 position) const;
  // The number of distinct row numbers.
  qint64 PopulatedRowCount() const { return mContents->rows.size(); }
  // Raises OutOfBoundsException outside the list.
  std::shared_ptr<const CellMergeInfo> CellMergeInfoRecord(qint64 position) const;
  qint64 CellMergeInfoRecordCount() const { return mContents->mergeInfoRecords.size(); }
  double DefaultRowHeight() const { return mContents->defaultRowHeight; }
  const QString& Name() const { return mName; }
  QColor TabColor() const { return mContents->tabColor; }
  // The workbook while it exists.
  std::shared_ptr<Workbook> Owner() const { return mWorkbookRef.lock(); }

  // Sets the zero-based column and row of an address such as "B3"; an address without digits
  // sets the column only.
  static void CellAddressToIndexes(const QString& address, quint16& column, quint32& row);

private:
  using Position = std::pair<qint64, qint64>;  // zero-based row and column
  // A hyperlink element, kept until every cell is read.
  struct Link {
    QString reference;
    QString relationshipId;
    QString location;
  };

  Worksheet() = default;
  // Each reads the children of the element just started.
  void ReadSheetData(XmlStream& stream, const SheetReading& reading);
  void ReadColumns(XmlStream& stream, const SheetReading& reading);
  void ReadTabColor(XmlStream& stream);
  void ReadMergeCells(XmlStream& stream, const SheetReading& reading);
  static void ReadHyperlinks(XmlStream& stream, const SheetReading& reading, QList<Link>& links);
  void MarkMergedCells();
  void ProcessHyperlinks(const QList<Link>& links);

  // What the sheet part holds, read once and shared by every listing of the part: a workbook may
  // name one part hundreds of times, and a copy of a large sheet's row index for each listing
  // took gigabytes.
  struct Contents {
    QList<ExcelReader::Column> columns;
    double defaultRowHeight = 0;
    QList<std::shared_ptr<const CellMergeInfo>> mergeInfoRecords;
    QList<std::shared_ptr<ExcelReader::Row>> populatedRows;
    // For each row element, the position of the element before it with the same row number; -1
    // for none. A cell is looked for in the row's last element first, so that, as in a table by
    // position, a later cell stands for an earlier one of the same place: no such table is kept,
    // which for a large sheet cost more than its cells' values.
    std::vector<qsizetype> earlierElement;
    QHash<QString, Relationship> relationships;  // by case-folded id
    QHash<qint64, qsizetype> rows;  // row number -> position of its last element in populatedRows
    QColor tabColor = Qt::black;
  };

  QString mName;
  std::shared_ptr<Contents> mContents = std::make_shared<Contents>();
  std::weak_ptr<Workbook> mWorkbookRef;
  std::shared_ptr<const SharedTables> mTables;  // shared strings, runs and formats, kept with the rows
};

}  // namespace ExcelReader
