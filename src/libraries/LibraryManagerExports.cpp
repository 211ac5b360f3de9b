// The library page's exports: the colours chosen, the file asked for, the writer run, and the
// user told when the file was not saved.

#include "controls/FileTypes.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "libraries/LibraryFilesExport.h"
#include "libraries/LibraryManagerFiles.h"
#include "libraries/store/SpotColorLibrary.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace LibraryManagerFiles {

namespace {

enum ExportChoice { kSelectedColours = 1, kAllColours = 2 };

using Colours = QList<std::shared_ptr<CMColor>>;

struct ExportKind {
  FileTypes::Type type;
  QString extension;
  QString nothingToExport;
  std::function<QString(const Colours&, const QString&)> write;
};

ExportKind exportKind(ExportFormat format) {
  switch (format) {
  case ExportFormat::ASE:
    return {FileTypes::ASE(), QStringLiteral("ase"), Translations::kNoColorsToExport(), LibraryFilesExport::writeASE};
  case ExportFormat::Library:
    return {FileTypes::VexoOrvelSpotColorLibrary(), QStringLiteral("vexo"), Translations::kNoColorsToExport(),
            LibraryFilesExport::writeLibraryFile};
  case ExportFormat::CxF3: break;
  }
  return {FileTypes::CxF3(), QStringLiteral("cxf"), QStringLiteral("There are no colors in this library to export"),
          LibraryFilesExport::writeCxF3};
}

// All colours of the library, or the selected ones when the user says so; none when cancelled.
std::optional<Colours> exportList(const ExportSource& source) {
  const Colours all = source.library ? source.library->Colors : Colours();
  // Compared with the library, not the rows shown: a filtered list wholly selected still asks.
  if (source.selected.isEmpty() || source.selected.size() >= all.size()) return all;
  switch (T7NMessageBoxThreeWay::Ask(Translations::kExportSelection(), Translations::kExportAllOrSelected(),
                                     Translations::kAll(), Translations::kSelected())) {
  case kAllColours: return all;
  case kSelectedColours: return source.selected;
  default: return std::nullopt;
  }
}

}  // namespace

QString ExportLibraryFileName(const std::shared_ptr<SpotColorLibrary>& library, const QString& extension) {
  return LibraryFilesExport::ExportLibraryFileName(library ? library->DisplayName() : QString(), extension);
}

bool Export(const ExportSource& source, ExportFormat format) {
  if (!source.showing) return false;
  const ExportKind kind = exportKind(format);
  const auto colours = exportList(source);
  if (!colours) return true;
  if (colours->isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kCannotExport(), kind.nothingToExport);
    return true;
  }
  const QString file = FileChoosers::saveFile(
      {kind.type, kind.extension, ExportLibraryFileName(source.library, kind.extension), Translations::kExportLibrary()});
  if (file.isEmpty()) return true;
  const QString reason = kind.write(*colours, file);
  if (!reason.isEmpty()) T7NApp::T7NMessageBox(Translations::kNotSaved(), reason);
  return true;
}

}  // namespace LibraryManagerFiles
