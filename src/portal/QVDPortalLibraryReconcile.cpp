// Which library files stand for the portal's libraries in the library lists: on the
// user-interface thread, the registered portal-backed files are brought in line with the held
// replies and the workspace's measurement condition, and every library list is told.

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalWorkspaceSettings.h"

namespace QVDPortal {

namespace {

// Process-wide as what it guards: every client's reconciliation changes the one library registry
// of the program and the lists that show it.
std::atomic<bool>& reconciling() {
  static std::atomic<bool> running{false};
  return running;
}

// Holds the flag for one reconciliation; false when one already runs (the lists it tells call
// back in).
class ReconcilingScope {
public:
  ReconcilingScope() : mEntered(!reconciling().exchange(true)) {}
  ~ReconcilingScope() {
    if (mEntered) reconciling() = false;
  }
  bool entered() const { return mEntered; }

private:
  bool mEntered;
};

// A portal library the workspace offers, with its identity and the file built for it now (empty
// while none is built for the current revision).
struct Wanted {
  QString id;
  bool managed = false;
  bool canModify = false;
  QString condition;  // a managed library's: the workspace's
  QString currentFile;
  QString revision;  // the current one
};

QString key(const QString& id) { return id.trimmed().toLower(); }

QString currentFile(const QVDCache& cache, const QString& id, const QString& revision) {
  return cache.ManagedLibraryGeneratedIsCurrent(id, revision) ? cache.ManagedLibraryGeneratedFile(id, revision) : QString();
}

void addWorkspaceLibraries(PortalClient& portalClient, const QVDCache& cache, QHash<QString, Wanted>& wanted) {
  const auto reply = WorkspaceColorLibrariesResponse(portalClient);
  if (!reply) return;
  const bool canModify = reply->value("can_modify_libraries").toBool(false);
  for (const QJsonValue& element : reply->value("libraries").toArray()) {
    const QJsonObject library = element.toObject();
    const QString id = library.value("library_id").toString().trimmed();
    if (id.isEmpty() || wanted.contains(key(id))) continue;
    const QString revision = PortalLibraryRevision(library.value("updated_at").toString(),
                                                   LibrarySync::count(library.value("color_count")));
    wanted.insert(key(id), {id, false, canModify, {}, currentFile(cache, id, revision), revision});
  }
}

void addManagedLibraries(PortalClient& portalClient, const QVDCache& cache, QHash<QString, Wanted>& wanted) {
  const QString condition = WorkspaceMeasurementCondition();
  for (const auto& library : ManagedLibraries(portalClient)) {
    if (!library || !library->IsAvailable || wanted.contains(key(library->ID))) continue;
    const QString revision = ManagedLibraryRevision(*library, PreferredManagedArtifact(*library, condition), condition);
    wanted.insert(key(library->ID),
                  {library->ID, true, false, condition, currentFile(cache, library->ID, revision), revision});
  }
}

// The portal libraries the selected workspace offers, by id in lower case.
QHash<QString, Wanted> wantedLibraries(PortalClient& portalClient, PortalState& portal, const QString& workspaceID) {
  QHash<QString, Wanted> wanted;
  const auto cache = portal.Cache();
  if (!cache || !portal.WorkspaceContentIsBoundTo(workspaceID)) return wanted;
  addWorkspaceLibraries(portalClient, *cache, wanted);
  addManagedLibraries(portalClient, *cache, wanted);
  return wanted;
}

std::unique_ptr<SpotColorLibrary> openIdentity(const QString& file) {
  if (file.isEmpty() || !QFileInfo::exists(file)) return nullptr;
  auto library = std::make_unique<SpotColorLibrary>(file, true);
  if (library->Live() && !library->PortalLibraryID.trimmed().isEmpty()) return library;
  library->disconnect();
  return nullptr;
}
// A registered portal-backed file as its portal row names it.
struct Registered {
  QString file;
  QString id;
  QString workspaceID;
  bool managed = false;
  QString revision;
  bool canModify = false;
};

// The portal identity of a file, read once.
std::optional<Registered> identityOf(const QString& file) {
  const auto library = openIdentity(file);
  if (!library) return std::nullopt;
  const Registered identity{file, library->PortalLibraryID.trimmed(), library->PortalWorkspaceID,
                            library->PortalManaged, library->PortalRevision, library->PortalCanModify};
  library->disconnect();
  return identity;
}

// Without a snapshot that reads, nothing says which libraries the workspace offers: the files
// built in earlier runs stand in, those of the workspace chosen last (without a choice kept, of
// the one whose file was built last), the newest of each library (of a catalogue library, the
// newest built for the workspace's condition), each with the identity it was built with.
QHash<QString, Wanted> keptLibraries(PortalState& portal, QString& workspaceID) {
  QList<std::pair<Registered, QDateTime>> built;
  if (const auto cache = portal.Cache())
    for (const QString& file : cache->GeneratedLibraryFiles())
      if (const auto identity = identityOf(file)) built.append({*identity, QFileInfo(file).lastModified()});
  std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (workspaceID.isEmpty() && !built.isEmpty()) workspaceID = built.first().first.workspaceID.trimmed();
  const QString condition = WorkspaceMeasurementCondition();
  QHash<QString, Wanted> kept;
  for (const auto& [identity, modified] : built) {
    if (!Connection::sameID(identity.workspaceID, workspaceID) || kept.contains(key(identity.id))) continue;
    if (identity.managed && LibrarySync::revisionCondition(identity.revision) != condition) continue;
    kept.insert(key(identity.id), {identity.id, identity.managed, identity.canModify,
                                   identity.managed ? condition : QString(), identity.file});
  }
  return kept;
}

// Every registered portal-backed file, each opened once: the lists ask for a reconciliation at
// every pick, so no file is opened once per library.
QList<Registered> registeredFiles() {
  QList<Registered> registered;
  for (const QString& file : SpotColorLibrary::RegisteredPortalLibraries())
    if (const auto identity = identityOf(file)) registered.append(*identity);
  return registered;
}

// A registered file may stay while its library is offered for this workspace and, for a
// catalogue library, was built for the workspace's condition; an older revision stays until the
// sync has built the current one.
bool mayStay(const Registered& registered, const QHash<QString, Wanted>& wanted, const QString& workspaceID) {
  const auto found = wanted.constFind(key(registered.id));
  if (found == wanted.constEnd() || !Connection::sameID(registered.workspaceID, workspaceID)) return false;
  if (registered.managed != found->managed) return false;
  return !found->managed || LibrarySync::revisionCondition(registered.revision) == found->condition;
}

// Releases and deregisters every registered file that may not stay; gives the files that stay
// by library id.
QHash<QString, QString> removeUnwanted(const QHash<QString, Wanted>& wanted, const QString& workspaceID, bool& removed) {
  QHash<QString, QString> staying;
  for (const Registered& registered : registeredFiles()) {
    if (mayStay(registered, wanted, workspaceID)) {
      staying.insert(key(registered.id), registered.file);
      continue;
    }
    SpotLibraryListBox::ReleasePortalLibrary(registered.id, true);
    if (const auto library = openIdentity(registered.file)) {
      SpotColorLibrary::LIbraryDeregister(library.get());
      library->disconnect();
    }
    removed = true;
  }
  return staying;
}

// The account's right follows the workspace without a new revision. The name does not: a
// rename here reaches the file before the held list hears of it, and one on the portal gives the
// library a new revision, whose file is built under the new name.
bool refreshIdentity(SpotColorLibrary& library, const Wanted& wanted, const QString& workspaceID) {
  if (library.PortalCanModify == wanted.canModify) return false;
  return library.SetPortalMetadata(wanted.id, workspaceID, library.PortalDisplayName, wanted.managed, wanted.canModify,
                                   library.PortalRevision);
}

// Once the lists show the current revision's file, the files of the revisions before it are
// of no more use.
void pruneSuperseded(const QVDCache* cache, const Wanted& wanted) {
  if (cache && !wanted.currentFile.isEmpty()) LibrarySync::removeSuperseded(*cache, wanted.id, wanted.revision);
}

// Registers the current file of one library in place of the registered one, or brings the
// registered one's identity up to date; true when the lists have something new to show.
bool bringInLine(const QVDCache* cache, const Wanted& wanted, const QString& registeredFile, const QString& workspaceID) {
  const bool replacing = !wanted.currentFile.isEmpty() && !SpotColorLibrary::SameFile(registeredFile, wanted.currentFile);
  const auto library = openIdentity(replacing ? wanted.currentFile : registeredFile);
  if (!library) return false;
  const bool refreshed = refreshIdentity(*library, wanted, workspaceID);
  if (!replacing && !refreshed) {
    library->disconnect();
    pruneSuperseded(cache, wanted);
    return false;
  }
  const bool shown = replacing && SpotLibraryListBox::PortalLibraryIsSelected(wanted.id);
  SpotColorLibrary::RegisterPortalLibrary(library.get());
  if (shown) SpotLibraryListBox::SwitchPortalLibrary(wanted.id, wanted.currentFile);
  if (refreshed) SpotLibraryListBox::PortalLibraryContentChanged(wanted.id, library.get());
  library->disconnect();
  pruneSuperseded(cache, wanted);
  return true;
}

}  // namespace

void ReconcilePortalLibraries(PortalClient& portalClient) {
  const ReconcilingScope scope;
  if (!scope.entered()) return;
  PortalState& portal = portalClient.portal();
  const bool withoutSnapshot = portal.UsingOfflineCache() && !portal.SelectedWorkspace();
  QString workspaceID = (withoutSnapshot ? Connection::rememberedWorkspaceID(portalClient) : Connection::selectedID(portalClient)).trimmed();
  const QHash<QString, Wanted> wanted =
      withoutSnapshot ? keptLibraries(portal, workspaceID) : wantedLibraries(portalClient, portal, workspaceID);
  bool changed = false;
  const QHash<QString, QString> staying = removeUnwanted(wanted, workspaceID, changed);
  const auto cache = portal.Cache();
  for (const Wanted& library : wanted)
    changed = bringInLine(cache.get(), library, staying.value(key(library.id)), workspaceID) || changed;
  if (changed) SpotLibraryListBox::LibraryCatalogChanged();
}

void RemoveAllRegisteredPortalLibraries() {
  const ReconcilingScope scope;
  if (!scope.entered()) return;
  bool removed = false;
  removeUnwanted({}, {}, removed);
  if (removed) SpotLibraryListBox::LibraryCatalogChanged();
}

}  // namespace QVDPortal
