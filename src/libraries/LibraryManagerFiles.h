#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CMColor;
class QWidget;
class SpotColorLibrary;
namespace QVDPortal {
class PortalClient;
class PortalState;
}

// What the library page's import, export and clipboard commands do, given what they read of
// the page: the selected library, the selected colours in row order, whether the page is on
// show. The page's handlers pass these on; every question and message goes through the modal
// question hook.
namespace LibraryManagerFiles {

// --- Importing a file as a new workspace library ---------------------------------------------

// A library name that no registered library and no library of the workspace bears; empty when
// the file gives none or no candidate is free.
QString UniqueImportedLibraryName(QVDPortal::PortalClient& client, const QString& file);
bool WorkspaceLibraryNameExists(QVDPortal::PortalClient& client, const QString& name);
// The import command: refused at once unless the selected workspace allows it (canImport);
// else asks for a CxF3 or library file, creates the workspace library and uploads its colours,
// removing the library again when the upload fails, and asks the portal state for a background
// refresh after one made. The page waits for the portal with its busy mark `busy` set (PortalWait).
void ImportColors(QVDPortal::PortalClient& client, QWidget* page, bool canImport, bool* busy = nullptr);

// --- Exports -------------------------------------------------------------------------------

enum class ExportFormat { ASE, Library, CxF3 };
struct ExportSource {
  std::shared_ptr<SpotColorLibrary> library;
  QList<std::shared_ptr<CMColor>> selected;  // in row order
  bool showing = false;
};
// The proposed file name of an export of the library.
QString ExportLibraryFileName(const std::shared_ptr<SpotColorLibrary>& library, const QString& extension);
// Runs one export command: false when the page is not on show, true otherwise.
bool Export(const ExportSource& source, ExportFormat format);
// Tells that a write of the page failed, under the one title of a failed write: the system's
// reason when the write noted one since WriteFailure::note(0), else what the writer gave.
void TellNotSaved(const QString& problem);

// --- The colour clipboard --------------------------------------------------------------------

// "~" copies the selected colours; true when the clipboard was written.
bool CopyColours(const QString& key, bool showing, const QList<std::shared_ptr<CMColor>>& selected);
// Paste: Lab colours from the clipboard into the library, then `showColours` lists it anew;
// true once a clipboard with text was read for a library that takes Lab colours. The page waits
// for the portal, one request a line of a workspace library, with its busy mark `busy` set.
bool PasteColours(bool showing, const std::shared_ptr<SpotColorLibrary>& library,
                  const std::function<void()>& showColours, QWidget* page = nullptr, bool* busy = nullptr);

}  // namespace LibraryManagerFiles
