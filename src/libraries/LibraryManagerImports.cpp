// The library page's import: a CxF3 or library file turned into a new library of the selected
// portal workspace, and the page's swatch and named-colour profile readers.

#include <QFileInfo>

#include "portal/PortalClient.h"
#include "controls/FileTypes.h"
#include "colour_views/SpotLibraryListBox.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NMessageBox.h"
#include "libraries/LibraryFilesImport.h"
#include "libraries/LibraryManager.h"
#include "libraries/LibraryManagerFiles.h"
#include "controls/PortalWait.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/GA4.h"
#include "platform/NumberFormat.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalLibraries.h"
#include "portal_state/QVDPortal.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

const QString kImportNeedsWorkspace = QStringLiteral(
    "Library files can only be imported into a workspace where you can manage libraries. Select an eligible workspace, "
    "refresh access, and try again.");
const QString kNoFileName = QStringLiteral("The imported library needs a valid file name.");
const QString kNotSavedToWorkspace = QStringLiteral("The colors could not be saved to the workspace.");
// Starts with a space because it is appended directly to a finished failure sentence.
const QString kNotRemoved = QStringLiteral(
    " The incomplete library could not be removed automatically; refresh the workspace before trying again.");

// The blank test trims, but the text itself comes back untouched: "  " gives the fallback, while "
// x " is returned with its spaces.
QString orFallback(const QString& text, const QString& fallback) { return text.trimmed().isEmpty() ? fallback : text; }

// Returns void so that the void import functions can show the message and leave in one return
// statement.
void cannotImport(const QString& message) { T7NApp::T7NMessageBox(Translations::kCannotImport(), message); }

QString importedMessage(qint64 imported, const QString& libraryName, qint64 repeats) {
  QString message = QString::number(imported) + QStringLiteral(" colors were imported into “") + libraryName +
                    QStringLiteral("”.");
  // Zero repeats leave the message at a single line. One repeat has its own singular wording, so
  // the number formatter is needed just for the plural.
  if (repeats == 1) {
    message += QLatin1Char('\n') + QStringLiteral("1 repeated record already present in the file was ignored.");
  } else if (repeats > 1) {
    message += QLatin1Char('\n') + NumberFormat::format(double(repeats), QStringLiteral("###,###,##0")) +
               QStringLiteral(" repeated records already present in the file were ignored.");
  }
  return message;
}

// Creates the library in the portal first and then sends the colours into it, so a failure in the
// second step has to undo the first. By the end of the inner block either reply is set or failure
// holds the text to show, and the rest of the function branches on reply.
void importAsWorkspaceLibrary(QVDPortal::PortalClient& client, QWidget* page, bool* busy,
                              const LibraryFilesImport::ImportableFile& read, const QString& name,
                              const QString& sourceFile) {
  QVDPortal::PortalState& portal = client.portal();
  QString failure;
  std::optional<QJsonObject> reply;
  {
    // The inner block limits the wait: the object is destroyed at the closing brace, before a
    // message box opens with the result.
    const PortalWait waiting(page, busy);
    QString error;
    const auto library = SpotColorLibrary::CreateWorkspaceLibrary(portal, name, error);
    if (!library) {
      failure = orFallback(error, Translations::kProblemCreatingLibrary());
    } else {
      reply = QVDPortal::ImportWorkspaceColors(client, library->PortalWorkspaceID, library->PortalLibraryID, read.colours,
                                               sourceFile, error);
      // No reply counts as not saved, so the library created above is deleted again. If that
      // deletion is not confirmed, the message also asks the user to refresh the workspace.
      if (!reply) {
        failure = orFallback(error, kNotSavedToWorkspace);
        if (!library->DeleteConfirmed()) failure += kNotRemoved;
      }
      library->disconnect();
    }
  }
  if (!reply) return cannotImport(failure);
  SpotLibraryListBox::LibraryAdded();
  portal.BeginBackgroundRefresh();
  // A missing or non-integer count reads as 0, and the message and the event then report 0
  // colours.
  const qint64 imported = reply->value(QStringLiteral("imported_count")).toInteger(0);
  T7NMessageBox::ShowPlain(importedMessage(imported, name, read.ignoredDuplicateCount));
  // The source count is rebuilt from its two parts: 98 imported and 2 ignored colours give a
  // source_record_count of 100.
  GA4::AddEvent(QStringLiteral("import_libraries"),
                {{QStringLiteral("library_size"), QString::number(imported)},
                 {QStringLiteral("import_count"), QString::number(imported)},
                 {QStringLiteral("source_record_count"), QString::number(imported + read.ignoredDuplicateCount)},
                 {QStringLiteral("ignored_duplicate_count"), QString::number(read.ignoredDuplicateCount)},
                 {QStringLiteral("file_format"), read.fileFormat}});
}

}  // namespace

namespace LibraryManagerFiles {

// A candidate name has to pass both checks. The workspace's library list is consulted only when
// CanAddLibraryWithName has accepted the name.
QString UniqueImportedLibraryName(QVDPortal::PortalClient& client, const QString& file) {
  return LibraryFilesImport::UniqueImportedLibraryName(file, [&client](const QString& name) {
    return SpotColorLibrary::CanAddLibraryWithName(name) && !WorkspaceLibraryNameExists(client, name);
  });
}

bool WorkspaceLibraryNameExists(QVDPortal::PortalClient& client, const QString& name) {
  return LibraryFilesImport::WorkspaceLibraryNameExists(name, QVDPortal::WorkspaceColorLibrariesResponse(client));
}

// Nothing is created in the portal until permission, a non-empty colour list and a name are at
// hand. A cancelled file dialog ends the import silently; the other early exits show a message.
void ImportColors(QVDPortal::PortalClient& client, QWidget* page, bool canImport, bool* busy) {
  if (!canImport) return cannotImport(kImportNeedsWorkspace);
  const QString file = FileChoosers::openFile({FileTypes::CxF3(), FileTypes::VexoOrvelSpotColorLibrary()},
                                              Translations::kImportColorReferences(), Translations::kSelectFileWithColor());
  if (file.isEmpty()) return;
  const LibraryFilesImport::ImportableFile read = LibraryFilesImport::ImportableColors(file);
  // An empty list is the sign of failure here. The reader's own message is shown if it gave one,
  // otherwise the general text.
  if (read.colours.isEmpty()) return cannotImport(orFallback(read.failureMessage, Translations::kNoColorReferenceMessage()));
  const QString name = UniqueImportedLibraryName(client, file);
  if (name.isEmpty()) return cannotImport(kNoFileName);
  importAsWorkspaceLibrary(client, page, busy, read, name, QFileInfo(file).fileName());
}

}  // namespace LibraryManagerFiles

// --- The page's handlers ---------------------------------------------------------------------

void LibraryManager::ImportColors_Pressed() {
  LibraryManagerFiles::ImportColors(mClient, this, CanImportLibraryToSelectedWorkspace(), &mBusy);
}

// Without import conditions for the current library the file is not read, and the caller gets an
// empty list rather than an error.
QList<std::shared_ptr<CMColor>> LibraryManager::ImportFromAdobe(const QString& file) const {
  const auto conditions = LibraryFilesImport::importConditions(CurrentLibrary().get());
  return conditions ? LibraryFilesImport::ImportFromAdobe(file, *conditions) : QList<std::shared_ptr<CMColor>>();
}

// Follows the same rule as ImportFromAdobe: no conditions, no reading, an empty list.
QList<std::shared_ptr<CMColor>> LibraryManager::importSpotFromICC(const QString& file) const {
  const auto conditions = LibraryFilesImport::importConditions(CurrentLibrary().get());
  return conditions ? LibraryFilesImport::importSpotFromICC(file, *conditions) : QList<std::shared_ptr<CMColor>>();
}
