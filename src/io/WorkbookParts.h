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

// A part's text and what it holds.
struct RichText {
  QString text;
  QList<Run> runs;
  bool rich = false;  // made of runs rather than one "t"
};

// The parsed part, or nothing when the package has no part of that name.
std::unique_ptr<XmlDocument> LoadPart(ZipPackage& package, const QString& name);

// The part name a relationship's target stands for, resolved from the folder of the part that
// holds the relationship; empty when it leaves the package.
QString ResolveTarget(const QString& sourcePart, const QString& target);
// "xl/worksheets/sheet1.xml" has its relationships in "xl/worksheets/_rels/sheet1.xml.rels".
QString RelationshipsPartName(const QString& part);
// The relationships of a part by id (case-folded); a later equal id replaces an earlier one.
QHash<QString, Relationship> ReadRelationships(ZipPackage& package, const QString& relationshipsPart);

// A colour element: theme colour with its tint, else "rgb", else "indexed", else black.
QColor ColorFromNode(const XmlElement& element, const QList<QColor>& themeColors);
// A string item or inline string: one "t", or runs whose texts join.
RichText ReadStringItem(const XmlElement& item, const QList<QColor>& themeColors);
// A formatting flag element ("b", "i", "u"): on unless its "val" switches it off.
bool FlagElementOn(const XmlElement& element);

}  // namespace ExcelReader
