// Libraries backed by the portal: creating a workspace library, its portal identity, keeping
// one registered file per portal library, and the portal side of deleting and renaming one.
// The portal is changed first and the local copy second.

#include <QFileInfo>
#include <QJsonObject>
#include <mutex>

#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"

namespace {

std::mutex& broadcastsMutex() {
  static std::mutex mutex;
  return mutex;
}

SpotColorLibrary::ListBroadcasts& installedBroadcasts() {
  static SpotColorLibrary::ListBroadcasts broadcasts;
  return broadcasts;
}

SpotColorLibrary::ListBroadcasts broadcasts() {
  std::lock_guard guard(broadcastsMutex());
  return installedBroadcasts();
}

bool sameLibraryID(const QString& first, const QString& second) {
  return first.trimmed().compare(second.trimmed(), Qt::CaseInsensitive) == 0;
}

// Undoes a workspace library whose local copy could not be bound to it: off the portal, out of
// the registry, and its file off the disk when this operation made it.
void undoWorkspaceLibrary(QVDPortal::PortalState& portal, const QString& workspaceID, const QString& libraryID,
                          SpotColorLibrary& library, const QString& madeFile) {
  QString ignored;
  portal.DeleteWorkspaceLibrary(workspaceID, libraryID, ignored);
  SpotColorLibrary::LIbraryDeregister(&library);
  library.disconnect();
  if (!madeFile.isEmpty()) LibraryFiles::removeDatabaseFile(madeFile);
}

}  // namespace

void SpotColorLibrary::setListBroadcasts(ListBroadcasts listBroadcasts) {
  std::lock_guard guard(broadcastsMutex());
  installedBroadcasts() = std::move(listBroadcasts);
}

QVDPortal::PortalState* SpotColorLibrary::portalForChange(QString& error) const {
  // The words of a portal without the client's calls, which is what no portal state amounts to.
  if (!mPortal) error = QStringLiteral("Sign-in is required.");
  return mPortal;
}

// The lists that installed them may be gone with the test that made them.
const ProcessState::OnReset kResetWithTheProcess([] { SpotColorLibrary::setListBroadcasts({}); });

void SpotColorLibrary::tellListsContentChanged() {
  if (const auto tell = broadcasts().PortalLibraryContentChanged) tell(PortalLibraryID, this);
}

std::shared_ptr<SpotColorLibrary> SpotColorLibrary::CreateWorkspaceLibrary(QVDPortal::PortalState& portal,
                                                                           const QString& name, QString& error) {
  error.clear();
  try {
    if (!CanAddLibraryWithName(name)) {
      error = QStringLiteral("A library with that name already exists.");
      return nullptr;
    }
    const std::shared_ptr<QVDWorkspace> workspace = portal.SelectedWorkspace();
    if (!workspace || !portal.CanModifyWorkspaceLibraries(workspace->ID)) {
      error = QStringLiteral("You do not have permission to create libraries in the selected workspace.");
      return nullptr;
    }
    const std::optional<QJsonObject> created = portal.CreateWorkspaceLibrary(name, error);
    if (!created) return nullptr;
    const QString libraryID = LibraryFiles::jsonText(created->value(QStringLiteral("library_id"))).trimmed();
    const QJsonValue portalName = created->value(QStringLiteral("display_name"));
    const QString displayName = portalName.isUndefined() ? name.trimmed() : LibraryFiles::jsonText(portalName).trimmed();
    if (libraryID.isEmpty()) {
      error = QStringLiteral("The portal did not return an ID for the created library.");
      return nullptr;
    }
    // A file that was there before is not this operation's to remove when binding it fails.
    const QString plannedFile = LibraryFiles::libraryFileFor(name);
    const bool fileWasThere = !plannedFile.isEmpty() && QFileInfo::exists(plannedFile);
    auto library = createLibrary(name);
    if (!library) {
      QString ignored;
      portal.DeleteWorkspaceLibrary(workspace->ID, libraryID, ignored);
      error = QStringLiteral("The workspace library was not created because its local cache could not be prepared.");
      return nullptr;
    }
    library->mPortal = &portal;
    const QString revision =
        QVDPortal::PortalLibraryRevision(LibraryFiles::jsonText(created->value(QStringLiteral("updated_at"))), 0);
    if (!library->SetPortalMetadata(libraryID, workspace->ID, displayName, false, true, revision)) {
      undoWorkspaceLibrary(portal, workspace->ID, libraryID, *library, fileWasThere ? QString() : plannedFile);
      error = QStringLiteral("The workspace library identity could not be stored locally.");
      return nullptr;
    }
    RegisterPortalLibrary(library.get());
    return library;
  } catch (const std::exception& failure) {
    error = LibraryFiles::messageOf(failure);
    return nullptr;
  }
}

bool SpotColorLibrary::SetPortalMetadata(const QString& libraryID, const QString& workspaceID, const QString& displayName,
                                         bool managed, bool canModify, const QString& revision) {
  if (!db || libraryID.trimmed().isEmpty() || workspaceID.trimmed().isEmpty()) return false;
  try {
    // One transaction: a failed insert never leaves the file without its identity.
    Sqlite::Transaction transaction(*db);
    db->exec(QStringLiteral("delete from portal"));
    db->prepare(QStringLiteral("insert into portal (library_id, workspace_id, display_name, managed, can_modify, revision) "
                               "values (?, ?, ?, ?, ?, ?)"))
        .bindText(1, libraryID.trimmed())
        .bindText(2, workspaceID.trimmed())
        .bindText(3, displayName.trimmed())
        .bindInt64(4, managed ? 1 : 0)
        .bindInt64(5, canModify ? 1 : 0)
        .bindText(6, revision)
        .step();
    transaction.commit();
  } catch (const std::exception&) {
    return false;
  }
  PortalLibraryID = libraryID.trimmed();
  PortalWorkspaceID = workspaceID.trimmed();
  PortalDisplayName = displayName.trimmed();
  PortalManaged = managed;
  PortalCanModify = canModify;
  PortalRevision = revision;
  return true;
}

bool SpotColorLibrary::RegisterPortalLibrary(const SpotColorLibrary* library) {
  if (!library || !library->Live() || !library->isPortalBacked()) return false;
  try {
    const QString ownFile = library->file();
    for (const QString& other : RegisteredPortalLibraries()) {
      if (SameFile(other, ownFile)) continue;
      const auto opened = openIfPresent(other, true);
      if (!opened) continue;
      if (opened->Live() && sameLibraryID(opened->PortalLibraryID, library->PortalLibraryID)) LIbraryDeregister(opened.get());
      opened->disconnect();
    }
    LibraryRegister(library, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

QStringList SpotColorLibrary::RegisteredPortalLibraries() {
  QStringList found;
  try {
    for (const QString& file : ListLibraries(false)) {
      const auto opened = openIfPresent(file, true);
      if (!opened) continue;
      if (opened->Live() && opened->isPortalBacked()) found << file;
      opened->disconnect();
    }
  } catch (const std::exception&) {
  }
  return found;
}

QString SpotColorLibrary::RegisteredPortalLibraryFile(const QString& libraryID) {
  if (libraryID.trimmed().isEmpty()) return {};
  try {
    for (const QString& file : ListLibraries(false)) {
      const auto opened = openIfPresent(file, true);
      if (!opened) continue;
      const bool match = opened->Live() && sameLibraryID(opened->PortalLibraryID, libraryID);
      opened->disconnect();
      if (match) return file;
    }
  } catch (const std::exception&) {
  }
  return {};
}

// By the portal identity and the file this object opened, which a list closing the object
// meanwhile leaves as they were; a synchronisation that moved the library's cache to another
// file meanwhile has that file removed as well.
bool SpotColorLibrary::deletePortalLibrary() {
  const QString libraryID = PortalLibraryID;
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  if (!portal || !portal->DeleteWorkspaceLibrary(PortalWorkspaceID, libraryID, error)) {
    LastMutationError = error;
    return false;
  }
  QStringList caches;
  if (!mOpenedFile.isEmpty()) caches << mOpenedFile;
  if (const QString registered = RegisteredPortalLibraryFile(libraryID);
      !registered.isEmpty() && (mOpenedFile.isEmpty() || !SameFile(registered, mOpenedFile)))
    caches << registered;
  for (const QString& cache : caches) forgetFile(cache);
  if (const auto release = broadcasts().ReleasePortalLibrary) release(libraryID, false);
  disconnect();
  mOpenedFile.clear();
  for (const QString& cache : caches)
    if (!LibraryFiles::removeDatabaseFile(cache))
      LastMutationError = QStringLiteral("The cloud library was removed, but its local cache could not be removed.");
  return true;
}

bool SpotColorLibrary::renamePortalLibrary(const QString& newName) {
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  if (!portal || !portal->RenameWorkspaceLibrary(PortalWorkspaceID, PortalLibraryID, newName, error)) {
    LastMutationError = error;
    return false;
  }
  LIbraryDeregister(this);
  if (!SetPortalMetadata(PortalLibraryID, PortalWorkspaceID, newName, false, true, PortalRevision))
    PortalDisplayName = newName.trimmed();
  LibraryRegister(this, true);
  return true;
}
