/*
 * Turns one sheet part of a workbook into rows, columns, merged areas and links, and looks them up
 * afterwards. Worksheet::Read streams the part once: each section's reader fills mContents as its
 * elements come, while hyperlinks wait in a local list for the cells they belong to. The shared
 * tables must be set before reading starts, as the rows and the tab colour use them. Lookups by
 * row number go through an index that chains the row elements with the same number.
 */
#include "io/Worksheet.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "io/ExcelUtilities.h"
#include "io/Row.h"
#include "io/WorkbookParts.h"
#include "platform/Errors.h"

namespace ExcelReader {

using namespace ExcelUtilities;
using XmlHelper::FindNode;

namespace {

// The zero-based row and column of a single cell's address such as "B3"; nothing for a range
// or any other text.
std::optional<std::pair<qint64, qint64>> positionOf(const QString& address) {
  // Up to four letters and eight digits: more than any sheet holds, and little enough that the
  // arithmetic stays small.
  const auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  qsizetype letters = 0;
  while (letters < address.size() && letters < 4 && isLetter(address[letters])) ++letters;
  qsizetype digits = letters;
  while (digits < address.size() && digits - letters < 8 && isDigit(address[digits])) ++digits;
  // Both parts must be there and the digits must end the text: "B3" passes and gives row 2, column
  // 1, while "A1:B2" stops at the colon and "B" has no digits.
  if (letters == 0 || digits == letters || digits != address.size()) return std::nullopt;
  return std::pair{Truncated(Number(address.mid(letters))) - 1, ExcelColumnNameToNumber(address.left(letters)) - 1};
}

}  // namespace

// Reads an area into inclusive zero-based corners: "B2:D5" becomes columns 1 to 3 and rows 1 to 4.
CellMergeInfo::CellMergeInfo(const QString& reference) {
  const QStringList corners = reference.split(u':');
  Worksheet::CellAddressToIndexes(corners[0], FirstColumn, FirstRow);
  // An area without a second corner is the one cell.
  LastColumn = FirstColumn;
  // Set before the second corner is read, because an address without digits leaves the row as it
  // is: "B2:D" ends in row 1, where it began.
  LastRow = FirstRow;
  if (corners.size() > 1) Worksheet::CellAddressToIndexes(corners[1], LastColumn, LastRow);
}

Column::Column(const XmlElement* element) {
  if (!element) return;
  mHasCustomWidth = IsTrue(element->attribute(u"customWidth"));
  mWidth = Number(element->attribute(u"width"));
  mHidden = IsTrue(element->attribute(u"hidden"));
}

Relationship::Relationship(const XmlElement& element)
    : Id(element.attribute(u"Id")),
      Target(element.attribute(u"Target")),
      Type(element.attribute(u"Type").compare(
               QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"),
               Qt::CaseInsensitive) == 0
               ? RelationshipType::Hyperlink
               : RelationshipType::Other) {}

std::shared_ptr<Worksheet> Worksheet::Read(const std::shared_ptr<Workbook>& workbook, const QString& name,
                                           ZipPackage& package, std::shared_ptr<const SharedTables> tables,
                                           const QString& part, CellBudget& budget) {
  // The constructor is private, so make_shared cannot be used. The sheet must belong to a
  // shared_ptr from here on, because ReadSheetData calls shared_from_this for its rows.
  std::shared_ptr<Worksheet> sheet(new Worksheet);
  sheet->mName = name;
  sheet->mWorkbookRef = workbook;
  sheet->mTables = std::move(tables);
  sheet->mContents->relationships = ReadRelationships(package, RelationshipsPartName(part), budget);
  const std::unique_ptr<XmlStream> stream = OpenPart(package, part);
  if (!stream) return sheet;

  const SheetReading reading{*sheet->mTables, part, QStringLiteral("the sheet \"%1\"").arg(name), budget};
  QList<Link> links;
  if (stream->nextChild(0)) {
    while (stream->nextChild(1)) {
      if (stream->is(u"sheetData"))
        sheet->ReadSheetData(*stream, reading);
      else if (stream->is(u"cols"))
        sheet->ReadColumns(*stream, reading);
      else if (stream->is(u"sheetFormatPr"))
        sheet->mContents->defaultRowHeight = Number(stream->attribute(u"defaultRowHeight"));
      else if (stream->is(u"sheetPr"))
        sheet->ReadTabColor(*stream);
      else if (stream->is(u"mergeCells"))
        sheet->ReadMergeCells(*stream, reading);
      else if (stream->is(u"hyperlinks"))
        ReadHyperlinks(*stream, reading, links);
    }
  }
  stream->finish();
  // Merged areas and links attach to the cells once every row is read, wherever the sheet
  // places their lists.
  sheet->MarkMergedCells();
  sheet->ProcessHyperlinks(links);
  return sheet;
}

// Copies pointers only, so what is set on a cell shows through both sheets. The rows were built
// with the sheet first read, not with this one.
std::shared_ptr<Worksheet> Worksheet::Renamed(const Worksheet& read, const QString& name) {
  std::shared_ptr<Worksheet> sheet(new Worksheet);
  sheet->mName = name;
  sheet->mContents = read.mContents;
  sheet->mWorkbookRef = read.mWorkbookRef;
  sheet->mTables = read.mTables;
  return sheet;
}

void Worksheet::ReadSheetData(XmlStream& stream, const SheetReading& reading) {
  // Starts at -1 so that a first row without a number becomes row 0. Rows numbered 5, none and 9
  // become 4, 5 and 8.
  qint64 previousRow = -1;
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    reading.budget.take(reading.where);
    // A row without a number follows the row before it.
    const QString number = stream.attribute(u"r");
    const qint64 rowNumber = number.isEmpty() ? previousRow + 1 : Truncated(Number(number)) - 1;
    previousRow = rowNumber;
    auto row = std::make_shared<ExcelReader::Row>(stream, rowNumber, shared_from_this(), reading);
    Contents& contents = *mContents;
    const qsizetype position = contents.populatedRows.size();
    // The old position must be taken before insert replaces it. Row numbers 4, 7, 4 get positions
    // 0, 1, 2: rows then maps 4 to 2, and earlierElement holds -1, -1, 0, in step with
    // populatedRows.
    contents.earlierElement.push_back(contents.rows.value(rowNumber, -1));
    contents.rows.insert(rowNumber, position);
    contents.populatedRows.append(std::move(row));
  }
}

void Worksheet::ReadColumns(XmlStream& stream, const SheetReading& reading) {
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    reading.budget.take(reading.where);
    const XmlElement column = stream.element();
    mContents->columns.append(ExcelReader::Column(&column));
  }
}

void Worksheet::ReadTabColor(XmlStream& stream) {
  const int depth = stream.depth();
  while (stream.nextChild(depth))
    if (stream.is(u"tabColor")) {
      mContents->tabColor = ColorFromNode(stream.element(), mTables->themeColors);
      return;
    }
}

void Worksheet::ReadMergeCells(XmlStream& stream, const SheetReading& reading) {
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    reading.budget.take(reading.where);
    // Areas stay in document order, because MarkMergedCells takes the higher index as the later
    // area.
    mContents->mergeInfoRecords.append(std::make_shared<CellMergeInfo>(stream.attribute(u"ref")));
  }
}

void Worksheet::ReadHyperlinks(XmlStream& stream, const SheetReading& reading, QList<Link>& links) {
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    reading.budget.take(reading.where);
    links.append({stream.attribute(u"ref"), stream.attribute(u"r:id"), stream.attribute(u"location")});
  }
}

void Worksheet::MarkMergedCells() {
  // Each cell takes the last area, in document order, that covers it. Rather than visit every
  // position of every area, the cells are swept in row order while the areas that span the
  // current row wait in a segment tree over the 65,536 columns; every node keeps a heap of the
  // areas that cover its whole range, latest on top, and drops areas whose last row has passed.
  // The work grows with the number of cells and areas, never with the size of an area.
  const QList<std::shared_ptr<const CellMergeInfo>>& merged = mContents->mergeInfoRecords;
  const QList<std::shared_ptr<ExcelReader::Row>>& rows = mContents->populatedRows;
  // Indexes into merged, which also rank the areas. An area whose corners are reversed covers no
  // cell and is left out.
  std::vector<int> areas;
  for (int i = 0; i < merged.size(); ++i)
    if (merged[i]->FirstRow <= merged[i]->LastRow &&
        merged[i]->FirstColumn <= merged[i]->LastColumn)
      areas.push_back(i);
  if (areas.empty()) return;
  std::stable_sort(areas.begin(), areas.end(),
                   [&](int a, int b) { return merged[a]->FirstRow < merged[b]->FirstRow; });

  // Every cell that a position finds (a cell that a later one of its place hides is not found).
  std::vector<std::pair<Position, ExcelReader::Cell*>> cells;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const ExcelReader::Row& row = *rows[r];
    const qint64 number = row.RowNumber();
    if (number < 0 || number > std::numeric_limits<quint32>::max()) continue;
    for (quint32 c = 0; c < quint32(row.PopulatedCellCount()); ++c) {
      const std::shared_ptr<ExcelReader::Cell> cell = row.PopulatedCell(c);
      const qint64 column = cell->ColumnNumber;
      // Area corners hold 16-bit columns, so a cell beyond them is in no area; the check also
      // keeps the leaf index inside the tree.
      if (column < 0 || column > std::numeric_limits<quint16>::max() || Cell(column, number) != cell) continue;
      cells.emplace_back(Position{number, column}, cell.get());
    }
  }
  // By row, then column. Rows must not go back during the sweep, because an area is dropped for
  // good once its last row is behind.
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  constexpr int kLeaves = 1 << 16;
  // Node 1 is the root, the children of node n are 2n and 2n + 1, and column c is leaf 65,536 + c.
  // Node 0 is unused.
  std::vector<std::vector<int>> covering(2 * kLeaves);
  size_t nextArea = 0;
  for (const auto& [position, cell] : cells) {
    const auto [row, column] = position;
    for (; nextArea < areas.size() && merged[areas[nextArea]]->FirstRow <= row; ++nextArea) {
      const CellMergeInfo& area = *merged[areas[nextArea]];
      const auto cover = [&](int node) {
        covering[node].push_back(areas[nextArea]);
        std::push_heap(covering[node].begin(), covering[node].end());
      };
      // Splits the columns into whole nodes, with right exclusive. Columns 1 to 3 start as 65,537
      // and 65,540: leaf 65,537 takes column 1, then one level up node 32,769 takes columns 2 and
      // 3, and the bounds meet. However wide the area, a level adds at most two nodes.
      for (int left = area.FirstColumn + kLeaves, right = area.LastColumn + kLeaves + 1; left < right;
           left >>= 1, right >>= 1) {
        if (left & 1) cover(left++);
        if (right & 1) cover(--right);
      }
    }
    int latest = -1;
    // The 17 nodes from the leaf to the root are those whose range holds this column, so an open
    // area over the cell is in one of them.
    for (int node = int(column) + kLeaves; node > 0; node >>= 1) {
      std::vector<int>& heap = covering[node];
      // Only the front is checked: an ended area deeper in the heap does no harm until it reaches
      // the front, and is removed then.
      while (!heap.empty() && merged[heap.front()]->LastRow < row) {
        std::pop_heap(heap.begin(), heap.end());
        heap.pop_back();
      }
      if (!heap.empty()) latest = std::max(latest, heap.front());
    }
    if (latest >= 0) cell->MergeInfo = merged[latest];
  }
}

void Worksheet::ProcessHyperlinks(const QList<Link>& links) {
  for (const Link& link : links) {
    // A relationship leads outside the workbook; without one, "location" is a place inside it.
    const bool documentLink = link.relationshipId.isEmpty();
    QString target = link.location;
    if (!documentLink) {
      // Ids are stored case-folded. One that is not found leaves the target empty, and the link is
      // skipped even if it has a location.
      const auto relationship = mContents->relationships.constFind(link.relationshipId.toCaseFolded());
      target = relationship == mContents->relationships.constEnd() ? QString() : relationship->Target;
    }
    if (target.isEmpty()) continue;
    const auto position = positionOf(link.reference);
    if (!position) continue;
    // The pair is row, then column, so the two are swapped for Cell.
    if (const auto cell = Cell(position->second, position->first)) cell->Hyperlink = std::make_shared<Hyperlink>(target, documentLink);
  }
}

// Follows the chain of row elements with this number from the last to the first. With row numbers
// 4, 7, 4, a search in row 4 looks at positions 2 and 0, then ends at -1.
std::shared_ptr<Cell> Worksheet::Cell(qint64 column, qint64 row) const {
  for (qsizetype element = mContents->rows.value(row, -1); element >= 0; element = mContents->earlierElement[size_t(element)])
    if (auto cell = mContents->populatedRows[element]->CellOfElement(column)) return cell;
  return nullptr;
}

QString Worksheet::CellValue(qint64 column, qint64 row) const {
  const std::shared_ptr<ExcelReader::Cell> cell = Cell(column, row);
  return cell ? cell->Value : QString();
}

Column Worksheet::Column(qint64 position) const {
  return position >= 0 && position < mContents->columns.size() ? mContents->columns[position] : ExcelReader::Column();
}

std::shared_ptr<Row> Worksheet::PopulatedRow(quint32 position) const {
  if (position >= quint32(mContents->populatedRows.size()))
    throw OutOfBoundsException(
        QStringLiteral("The sheet has %1 rows; there is no row %2.").arg(mContents->populatedRows.size()).arg(position));
  return mContents->populatedRows[position];
}

std::shared_ptr<const CellMergeInfo> Worksheet::CellMergeInfoRecord(qint64 position) const {
  if (position < 0 || position >= mContents->mergeInfoRecords.size())
    throw OutOfBoundsException(QStringLiteral("The sheet has %1 merged areas; there is no area %2.")
                                   .arg(mContents->mergeInfoRecords.size())
                                   .arg(position));
  return mContents->mergeInfoRecords[position];
}

// Reads the letters as a base-26 number with A as 1, then the rest as the row. "AB12" gives 1,
// then 1 * 26 + 2 = 28, so column 27, and row 11.
void Worksheet::CellAddressToIndexes(const QString& address, quint16& column, quint32& row) {
  const QByteArray text = address.toLatin1().toUpper();
  quint64 accumulator = 0;  // unsigned, so that a long address wraps instead of overflowing
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      row = quint32(Truncated(Number(QString::fromLatin1(text.mid(i)))) - 1);
      column = quint16(accumulator - 1);
      return;
    }
    accumulator = accumulator * 26 + quint64(qint64(uchar(c)) - 64);
  }
  // Reached only without digits, so the row keeps the caller's value. An empty address gives 0 -
  // 1, which narrows to column 65,535.
  column = quint16(accumulator - 1);
}

}  // namespace ExcelReader
