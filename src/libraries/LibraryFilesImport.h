#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CMColor;
class SpotColorLibrary;

// Files turned into colours for a library: the library and CxF3 files that the library page
// imports as a new workspace library, the name that library gets, and the swatch files and
// named-colour profiles read into Lab colours. Nothing here shows a message or changes a
// library; every answer carries its own failure text.
namespace LibraryFilesImport {

// What reading a chosen file gave: the colours to import, or none with the reason.
struct ImportableFile {
  QList<std::shared_ptr<CMColor>> colours;  // copies without identifiers, in file order
  QString fileFormat;                       // "VEXO", "CXF", or empty when refused before its kind was told
  QString failureMessage;                   // set exactly when `colours` is empty
  qint64 ignoredDuplicateCount = 0;         // repeated records of a library file left out
};

ImportableFile ImportableColors(const QString& file);
// Whether two records of one identifier define the same colour (names are not compared).
bool SameImportedColorDefinition(const std::shared_ptr<const CMColor>& first,
                                 const std::shared_ptr<const CMColor>& second);

// The library name taken from the file name; empty when there is none.
QString ImportedLibraryName(const QString& file);
// The first of "base", "base v1", "base v2", ... that `isFree` accepts; empty when there is no
// base or no candidate of the first kMaxNameCandidates is free (a lookup that keeps failing
// would otherwise never end).
constexpr int kMaxNameCandidates = 10000;
QString UniqueImportedLibraryName(const QString& file, const std::function<bool(const QString&)>& isFree);
// Whether the colour-libraries reply of a workspace lists a library of that name.
bool WorkspaceLibraryNameExists(const QString& name, const std::optional<QJsonObject>& workspaceLibraries);

// Measurement condition, illuminant and observer given to every colour of a swatch or profile
// import: the current tolerance set's, or those of the library's first colour when it is spectral.
struct ImportConditions {
  QString measurementMode;
  QString illuminant;
  QString observer;
};
// None when there is no current tolerance set to take them from.
std::optional<ImportConditions> importConditions(const SpotColorLibrary* currentLibrary);

// The Lab swatches of an ASE or ACO file as Lab colours, in file order; empty for a file that
// yields none or cannot be read.
QList<std::shared_ptr<CMColor>> ImportFromAdobe(const QString& file, const ImportConditions& conditions);
// The named colours of an ICC named-colour profile as Lab colours, in profile order; empty for
// a file that is no such profile. A profile whose named-colour tag claims more entries than
// its bytes hold gives none.
QList<std::shared_ptr<CMColor>> importSpotFromICC(const QString& file, const ImportConditions& conditions);

}  // namespace LibraryFilesImport
