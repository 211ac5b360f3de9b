#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "io/ExcelRecords.h"

namespace ExcelReader {

class CellBudget;
class Worksheet;
class XmlElement;
class XmlStream;
class ZipPackage;
struct SharedTables;

// A workbook in the Office Open XML form, read whole by `Open`: its worksheets in workbook
// order, shared strings with their runs, cell formats with fonts, fills and borders, theme
// colours and defined names. Nothing is read from the file afterwards, and nothing is
// written to it.
class Workbook : public std::enable_shared_from_this<Workbook> {
public:
  // More sheets than any workbook a person keeps; a list of more is refused.
  static constexpr qint64 kSheetLimit = 4096;

  // The workbook in the file; nullptr when no path is given. Raises IOException naming the
  // file, the part and the problem when the file cannot be read as a workbook, or when it
  // passes a bound of the package (ZipPackage), of its XML (XmlStream, XmlDocument) or of its
  // cells (IoSettings::workbookCellLimit), and when memory runs out while it reads. It keeps no state outside the workbook, so it may
  // run on any thread; reading a large workbook takes seconds, so callers with a window run
  // it on a worker thread.
  static std::shared_ptr<Workbook> Open(const QString& path);

  const QList<ExcelReader::DefinedName>& DefinedNames() const { return mDefinedNames; }
  // The worksheet at a zero-based position, nullptr past the last.
  std::shared_ptr<ExcelReader::Worksheet> Worksheet(quint32 position) const;
  qint64 WorksheetCount() const { return mWorksheets.size(); }
  const QList<QColor>& ThemeColors() const;
  const QList<std::shared_ptr<const ExcelReader::Fill>>& Fills() const { return mFills; }
  const QList<std::shared_ptr<const Format>>& Styles() const;
  const QStringList& SharedStrings() const;
  // Whether serial dates count from 1904 rather than 1900.
  bool Date1904() const;

private:
  Workbook();
  void ReadPackage(ZipPackage& package, CellBudget& budget);
  void ReadThemes(const XmlElement& root);
  void ReadSharedStrings(XmlStream& stream, CellBudget& budget);
  void ReadStyles(const XmlElement& root);
  void ReadStyleFills(const XmlElement* fills);
  std::shared_ptr<const Border> ParseBorderNode(const XmlElement& side) const;
  void Read(const XmlElement& root, ZipPackage& package, CellBudget& budget);
  void ReadDefinedNames(const XmlElement& definedNames);

  QList<ExcelReader::DefinedName> mDefinedNames;
  QHash<QString, Relationship> mDocumentRelationships;  // by case-folded id
  QList<std::shared_ptr<const ExcelReader::Fill>> mFills;
  const std::shared_ptr<const Border> mNoBorder;  // every side without a line
  const std::shared_ptr<SharedTables> mTables;
  QList<std::shared_ptr<ExcelReader::Worksheet>> mWorksheets;
};

}  // namespace ExcelReader
