#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The file types that the open and save dialogs filter by. Built once at early start-up; each
// accessor returns its shared record, nothing before _Initialize has run.
namespace FileTypes {

struct FileType {
  QString DisplayName;  // the key the type is registered and named in filters under
  QString Extensions;   // ";"-separated, with or without the leading dot; ".*" is any
  QString MacType;
  QString MacCreator;   // empty for every type
  QString MIMEType;     // empty for every type
  bool IsImported = true;
  QString ConformsTo;
  QString UTI;

  // The extensions without dots, in order ("*" for any).
  QStringList extensionList() const;
  // Whether the file's name ends in one of the extensions, letter case ignored.
  bool matches(const QString& fileName) const;
};
using Type = std::shared_ptr<const FileType>;

// The reverse-domain identifier that begins the identifiers of the program's own formats.
inline constexpr const char* kApplicationIdentifier = "com.vexo.orvel2";

Type CxF3();
Type VexoOrvelMeasuredSheet();
Type VexoOrvelColorBar();
Type ICC();
Type Any();
Type Text();
Type Pdf();
Type VexoOrvelSpotColorLibrary();
Type ASE();
Type MIF();
Type ApplicationVndMsExcel();
Type ACO();
Type Jpeg();
Type Png();

// Builds and registers the fourteen types in their fixed order.
void _Initialize();
// Every registered type, in the order registered.
QList<Type> registered();
// Forgets them again (tests).
void reset();

// The filter text of types joined in order: their display names separated by ";".
QString join(const QList<Type>& types);
// The registered types a filter text names, in its order; unknown names are passed over.
QList<Type> typesOf(const QString& filter);
// The name filters of a Qt file dialog for a filter text: "CxF3 (*.cxf)" and so on.
QStringList nameFilters(const QString& filter);
// Whether the file passes the filter text.
bool passes(const QString& filter, const QString& fileName);

}  // namespace FileTypes
