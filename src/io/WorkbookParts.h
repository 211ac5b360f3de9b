#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>

#include "io/ExcelRecords.h"
#include "io/XmlHelper.h"

// What the workbook and its sheets share while they read their parts.
namespace ExcelReader {

class ZipPackage;

// The workbook's tables that every sheet and row refers to: the very objects, not copies, so
// that rows and cells stay readable after the workbook is gone.
struct SharedTables {
  static constexpr int kThemeSlots = 12;  // light and dark 1 and 2, six accents, two hyperlink colours

  QStringList strings;
  QHash<qint64, QList<Run>> runs;  // by shared-string index, for rich strings only
  QList<std::shared_ptr<const Format>> styles;
  QList<QColor> themeColors = QList<QColor>(kThemeSlots, QColor(Qt::black));
  bool date1904 = false;
};

// How many more cells the workbook may take: one budget for every part of it. Listed sheets, rows,
// columns, merged areas, links, shared texts and text runs count as cells too, since each costs
// memory as one does, and so does every element of a part held whole (relationships, styles,
// names); every cell element counts, empty or not, since each costs time to read even when it is
// not kept.
class CellBudget {
public:
  explicit CellBudget(qint64 limit) : mLimit(limit) {}

  // An element of a part held whole is parsed with its attributes before the workbook reads it,
  // and what the workbook keeps of it (a relationship by its id, a defined name taken apart)
  // costs more again: about what two cells cost, in time and in memory (the workbook benchmark).
  static constexpr qint64 kCellsPerHeldElement = 2;

  // Takes `cells`; raises WorkbookFault naming `where` ("the sheet \"Data\"") once the workbook
  // is past its limit.
  void take(const QString& where, qint64 cells = 1) {
    if ((mTaken += cells) > mLimit) exceeded(where);
  }

private:
  [[noreturn]] void exceeded(const QString& where) const;

  qint64 mLimit;
  qint64 mTaken = 0;
};

// What the rows of one sheet are read with.
struct SheetReading {
  const SharedTables& tables;
  QString part;   // the sheet part's name, for faults
  QString where;  // the sheet as faults name it: the sheet "Data"
  CellBudget& budget;
};

// A string item's or inline string's text and runs.
struct RichText {
  QString text;
  QList<Run> runs;
  bool rich = false;  // made of runs rather than one "t"
};

// The part as it inflates, or nothing when the package has no part of that name.
std::unique_ptr<XmlStream> OpenPart(ZipPackage& package, const QString& name);
// The parsed part, or nothing when the package has no part of that name. Each of its elements is
// taken from the budget as it is read (CellBudget::kCellsPerHeldElement): held whole, a part costs
// what its elements cost, and what the workbook keeps of it (relationships, cell formats, names)
// grows with them.
std::unique_ptr<XmlDocument> LoadPart(ZipPackage& package, const QString& name, CellBudget& budget);

// The part name a relationship's target stands for, resolved from the folder of the part that
// holds the relationship; empty when it leaves the package.
QString ResolveTarget(const QString& sourcePart, const QString& target);
// "xl/worksheets/sheet1.xml" has its relationships in "xl/worksheets/_rels/sheet1.xml.rels".
QString RelationshipsPartName(const QString& part);
// The relationships of a part by id (case-folded); a later equal id replaces an earlier one.
QHash<QString, Relationship> ReadRelationships(ZipPackage& package, const QString& relationshipsPart, CellBudget& budget);

// A colour element: theme colour with its tint, else "rgb", else "indexed", else black.
QColor ColorFromNode(const XmlElement& element, const QList<QColor>& themeColors);
// The string item or inline string just started: one "t", or runs whose texts join. Every
// run is taken from the budget in the name of `where`.
RichText ReadStringItem(XmlStream& stream, const QList<QColor>& themeColors, CellBudget& budget, const QString& where);
// A formatting flag element ("b", "i", "u"): on unless its "val" switches it off.
bool FlagElementOn(const XmlElement& element);

}  // namespace ExcelReader
