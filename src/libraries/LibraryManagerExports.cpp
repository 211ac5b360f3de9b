// The library page's exports: the colours chosen, the file asked for, the writer run, and the
// user told when the file was not saved.

#include <QAction>

#include "controls/AppCore.h"
#include "controls/FileTypes.h"
#include "colour_views/LibraryColors.h"
#include "controls/MenuItems.h"
#include "controls/SimpleButton.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "libraries/LibraryFilesExport.h"
#include "libraries/LibraryManager.h"
#include "libraries/LibraryManagerFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/WriteFailure.h"
#include "preferences/Preferences.h"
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
      {kind.type, kind.extension, ExportLibraryFileName(source.library, kind.extension),
       Translations::kSpecifyLibrarySaveLocation()});
  if (file.isEmpty()) return true;
  WriteFailure::note(0);
  const QString problem = kind.write(*colours, file);
  if (!problem.isEmpty()) TellNotSaved(problem);
  return true;
}

void TellNotSaved(const QString& problem) {
  const QString general = Translations::kProblemSavingFile();
  // The writers' own words for a system failure name the path and the system's terse text; the
  // system's reason in the user's words says what to do instead.
  const QString reason = WriteFailure::last() != 0 ? WriteFailure::describeLast()
                         : problem.trimmed() == general ? QString()
                                                        : problem.trimmed();
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(), WriteFailure::withReason(general, reason));
}

}  // namespace LibraryManagerFiles

// --- The page's handlers ---------------------------------------------------------------------

QString LibraryManager::ExportLibraryFileName(const QString& extension) const {
  return LibraryManagerFiles::ExportLibraryFileName(CurrentLibrary(), extension);
}

void LibraryManager::moveFileTo(const QString& file, const QString& folder) const {
  LibraryFilesExport::moveFileTo(file, folder);
}

// The row a refill selects by itself is no choice: only colours the user selected are offered.
QList<std::shared_ptr<CMColor>> LibraryManager::coloursChosenForExport() const {
  return mColorList->SelectionChosen() ? mColorList->getSelectedColors() : QList<std::shared_ptr<CMColor>>();
}

bool LibraryManager::_ExportASE_Action() {
  return LibraryManagerFiles::Export({CurrentLibrary(), coloursChosenForExport(), isShowing},
                                     LibraryManagerFiles::ExportFormat::ASE);
}

bool LibraryManager::_ExportLibrary_Action() {
  return LibraryManagerFiles::Export({CurrentLibrary(), coloursChosenForExport(), isShowing},
                                     LibraryManagerFiles::ExportFormat::Library);
}

bool LibraryManager::_ExportSaveToCXF_Action() {
  return LibraryManagerFiles::Export({CurrentLibrary(), coloursChosenForExport(), isShowing},
                                     LibraryManagerFiles::ExportFormat::CxF3);
}

void LibraryManager::bindFileCommands() {
  connect(mImportColors, &SimpleButton::Pressed, this, [this] { ImportColors_Pressed(); });
  mColorList->installEventFilter(this);
  if (!MenuItems::applicationMenuBar()) return;  // a page made without the menu bar (tests, tools)
  using Action = bool (LibraryManager::*)();
  const std::pair<const char*, Action> bindings[] = {{"ExportASE", &LibraryManager::_ExportASE_Action},
                                                      {"ExportLibrary", &LibraryManager::_ExportLibrary_Action},
                                                      {"ExportSaveToCXF", &LibraryManager::_ExportSaveToCXF_Action},
                                                      {"EditPaste", &LibraryManager::_EditPaste_Action}};
  for (const auto& [name, action] : bindings) {
    QAction* item = MenuItems::find(QString::fromLatin1(name));
    if (!item) continue;
    // Every panel bound to the item hears it; those not on show answer false and do nothing.
    connect(item, &QAction::triggered, this, [this, action = action] {
      try {
        (this->*action)();
      } catch (const std::exception& error) {
        AppCore::Event_UnhandledException(error);
      }
    });
  }
}
