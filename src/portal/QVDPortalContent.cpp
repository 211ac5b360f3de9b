// The held content replies of the active workspace, the context refresh, the offline snapshot
// and the estimate of a content-sync run.

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <exception>
#include <limits>

#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"

namespace QVDPortal {


namespace {

// Seven days: 7 * 86400 seconds. RestoreOfflineSnapshot compares it with `cached_at`, so both must
// stay in seconds.
constexpr qint64 kSnapshotLifetimeSeconds = 604800;

// Wall-clock seconds since the epoch with milliseconds as the fraction. This is the unit stored as
// `cached_at`, so changing it would make the age of snapshots already on disk come out wrong.
double nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

// An absent reply gives an empty string while an empty object gives "{}", so the two stay
// distinct.
QString jsonText(const std::optional<QJsonObject>& reply) {
  return reply ? QString::fromUtf8(QJsonDocument(*reply).toJson(QJsonDocument::Compact)) : QString();
}

// Compares the compact JSON text. QJsonObject keeps its keys sorted, so a reply that merely lists
// its members in another order does not count as changed. With nothing held, a fresh reply counts
// as changed.
bool changed(const std::optional<QJsonObject>& held, const QJsonObject& fresh) {
  return !held || jsonText(held).compare(jsonText(fresh), Qt::CaseInsensitive) != 0;
}

// Gives nothing for a missing member, a JSON null or a value of another type; an empty object is
// still returned as a value.
std::optional<QJsonObject> objectMember(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isObject()) return value.toObject();
  return std::nullopt;
}

}  // namespace

using Connection::sameID;
using Connection::selectedID;

// A blank workspace id matches nothing, not even a reply that lacks `workspace_id`; without that
// test, two empty strings would compare equal. Otherwise blanks at the ends and letter case are
// ignored, so " Ab1 " matches "aB1".
bool WorkspaceResponseMatches(const std::optional<QJsonObject>& reply, const QString& workspaceID) {
  const QString id = workspaceID.trimmed();
  if (!reply || id.isEmpty()) return false;
  return reply->value("workspace_id").toString().trimmed().compare(id, Qt::CaseInsensitive) == 0;
}

// This and the next two getters each take their own copy of the held replies. Code that needs
// replies belonging together should take one heldReplies copy, since the set may be replaced
// between two calls.
std::optional<QJsonObject> WorkspaceSettings(PortalClient& portalClient) { return Connection::heldReplies(portalClient).settings; }
std::optional<QJsonObject> ManagedLibrariesResponse(PortalClient& portalClient) { return Connection::heldReplies(portalClient).managedLibraries; }
std::optional<QJsonObject> WorkspaceColorLibrariesResponse(PortalClient& portalClient) { return Connection::heldReplies(portalClient).colorLibraries; }
bool PortalLibraryReconciliationRequired(PortalClient& portalClient) { return portalClient.state().reconciliationRequired; }

namespace Connection {

namespace {
// What stands for a managed-library list that was refused: the list held for the workspace, or
// one without libraries. Its libraries stay as they were rather than go with the list.
QJsonObject managedListKeptFor(PortalClient& portalClient, const QString& workspaceID) {
  // The held list may still be that of the workspace selected before, so it is used only when its
  // own id matches. The substitute carries `workspace_id` too, because the snapshot's restore
  // checks each reply for it.
  const std::optional<QJsonObject> held = heldReplies(portalClient).managedLibraries;
  if (WorkspaceResponseMatches(held, workspaceID)) return *held;
  return QJsonObject{{QStringLiteral("workspace_id"), workspaceID}, {QStringLiteral("libraries"), QJsonArray()}};
}
}  // namespace

std::optional<ContentReplies> fetchContent(PortalClient& portalClient, QVDAPIClient& client, const QString& workspaceID, QString& message) {
  // The id is encoded as a single path segment: "a/b" becomes "a%2Fb" and cannot add a level to
  // the path.
  const QString base = QStringLiteral("/v1/workspaces/") + QString::fromLatin1(QUrl::toPercentEncoding(workspaceID));
  // The order matters: the results are picked by position at the end and must follow the fields of
  // ContentReplies (settings, managed libraries, colour libraries).
  const struct {
    const char* path;
    const char* mismatch;
  } requests[] = {{"/settings", "The portal returned settings for a different workspace."},
                  {"/libraries", "The portal returned managed libraries for a different workspace."},
                  {"/color-libraries", "The portal returned color libraries for a different workspace."}};
  QList<QJsonObject> fetched;
  QString refusal;
  for (const auto& request : requests) {
    // The managed-library list is held to the libraries that are read, before it is read.
    const bool managed = QLatin1String(request.path) == QLatin1String("/libraries");
    const auto reply = managed ? client.Get(base + QLatin1String(request.path), ManagedLibrariesReplyBytes(), message)
                               : client.Get(base + QLatin1String(request.path), message);
    // The list is refused in two ways: the reply arrived but ManagedLibrariesRefusal objects to
    // it, or there is no reply because it exceeded the byte bound. A list missing for another
    // reason falls through to the plain failure below.
    if (managed && (reply ? !ManagedLibrariesRefusal(*reply).isEmpty() : client.TooLarge())) {
      // One list over its bound does not cost the workspace its settings and colour libraries.
      refusal = reply ? ManagedLibrariesRefusal(*reply) : ManagedLibrariesTooLong();
      qWarning().noquote() << refusal;
      // The fetch goes on and may still succeed, so the message of this request must not remain as
      // if it were the outcome. The refusal travels in `managedLibrariesRefusal` instead.
      message.clear();
      // Keeps the position in `fetched` filled. Skipping it would move the colour libraries into
      // the managed-library place and leave the third index out of range.
      fetched.append(managedListKeptFor(portalClient, workspaceID));
      continue;
    }
    if (!reply) return std::nullopt;
    if (!WorkspaceResponseMatches(reply, workspaceID)) {
      message = QString::fromLatin1(request.mismatch);
      return std::nullopt;
    }
    fetched.append(*reply);
  }
  return ContentReplies{fetched[0], fetched[1], fetched[2], refusal};
}

// All three replies must be present, as they are dereferenced unchecked; fetchContent guarantees
// that for what it returns.
void holdContent(PortalClient& portalClient, const ContentReplies& fetched) {
  // The old replies are copied before holdReplies replaces them; comparing afterwards would find
  // no change. When a refused list was replaced by the held one, that part compares equal and asks
  // for no reconciling by itself.
  const ContentReplies held = heldReplies(portalClient);
  if (changed(held.settings, *fetched.settings) || changed(held.managedLibraries, *fetched.managedLibraries) ||
      changed(held.colorLibraries, *fetched.colorLibraries)) {
    // Raised here but not lowered when nothing changed, so a reconciliation still due from an
    // earlier refresh is not lost.
    portalClient.state().reconciliationRequired = true;
  }
  holdReplies(portalClient, fetched);
  // The catalogue libraries are derived from this reply, so they are renewed together with it.
  ApplyManagedLibraries(portalClient, fetched.managedLibraries);
}

}  // namespace Connection

// Fetches and applies in one call, unlike the context refresh, which splits these halves between
// threads. Held content is replaced only after the whole fetch succeeded. Exceptions become a
// false result with a message, in keeping with the header's rule that operations do not throw.
bool RefreshContentMetadata(PortalClient& portalClient, const QString& workspaceID, QString& message) {
  try {
    QVDAPIClient client = CreateAPIClient(portalClient);
    const auto fetched = Connection::fetchContent(portalClient, client, workspaceID, message);
    if (!fetched) {
      Connection::noteFailure(portalClient, client);
      return false;
    }
    Connection::holdContent(portalClient, *fetched);
    // Success may carry a message: the refusal of the managed-library list, or an empty text that
    // clears what was there before.
    message = fetched->managedLibrariesRefusal;
    // Each refresh pages the workspace's colour bars again and starts its job manifest anew.
    ResetWorkspaceColorBarManifest(portalClient, workspaceID);
    ResetPortalJobManifest(portalClient, workspaceID);
    return true;
  } catch (const std::exception& failure) {
    message = QStringLiteral("Workspace content could not be prepared: ") + QString::fromUtf8(failure.what());
    return false;
  }
}

// Each step fills its part of `refresh` before the next one starts, so after a failure
// CompleteContextRefresh can tell how far the worker came: not renewed, no list, or a list without
// content.
bool RequestContextRefresh(PortalClient& portalClient, ContextRefresh& refresh, QString& message) {
  message.clear();
  refresh.renewed = Auth(portalClient).Refresh(message);
  // `renewed` staying false is what sends CompleteContextRefresh to the offline snapshot.
  if (!refresh.renewed) return false;
  QVDAPIClient client = CreateAPIClient(portalClient);
  refresh.workspacesReply = client.Get(QStringLiteral("/v1/workspaces"), message);
  if (!refresh.workspacesReply) {
    Connection::noteFailure(portalClient, client);
    return false;
  }
  const auto listed = Connection::workspacesOf(refresh.workspacesReply);
  // Uses the remembered choice taken when the refresh started, because the preferences may be read
  // only on the user-interface thread.
  refresh.workspaceID = Connection::preferredWorkspaceID(listed, refresh.rememberedWorkspaceID);
  if (refresh.workspaceID.isEmpty()) {
    message = Connection::kNoWorkspace;
    return false;
  }
  // A workspace other than the one selected is activated, which wants its id in UUID form.
  if (!sameID(refresh.workspaceID, refresh.previousWorkspaceID) && !IsUUID(refresh.workspaceID)) {
    message = Connection::kIncompleteAccess;
    return false;
  }
  // The list already received stays in `refresh` when this fails, so the other half can still
  // apply it.
  refresh.content = Connection::fetchContent(portalClient, client, refresh.workspaceID, message);
  if (!refresh.content) Connection::noteFailure(portalClient, client);
  return refresh.content.has_value();
}

// Runs even when the worker failed and applies as much as was found. False does not mean that
// nothing changed: the workspace list may have been applied although the content is missing.
bool CompleteContextRefresh(PortalClient& portalClient, const ContextRefresh& refresh, QString& message) {
  Initialize(portalClient);
  if (!refresh.renewed) {
    const QString renewal = message;
    // Offline without the snapshot (it no longer read) stays so until the portal answers.
    const bool restored = RestoreOfflineSnapshot(portalClient) || (portalClient.portal().UsingOfflineCache() && portalClient.portal().Workspaces().isEmpty());
    message = renewal;
    return restored;
  }
  // A start resumed from the saved sign-in learns its user again from the renewal.
  Connection::publishUser(portalClient);
  // This makes the choice again, so the selection must be read after it and not before.
  if (!refresh.workspacesReply || !Connection::applyWorkspaceList(portalClient, refresh.workspacesReply, message)) return false;
  const QString selected = selectedID(portalClient);
  // The choice came out otherwise than on the worker (the user chose meanwhile): what it fetched
  // belongs to another workspace, so a new refresh asks again.
  if (!sameID(selected, refresh.workspaceID)) {
    // For example, the worker fetched workspace A and the user chose B meanwhile: A's content is
    // dropped here and the pending refresh will fetch B's.
    portalClient.state().backgroundRefreshPending = true;
    return false;
  }
  // The workspace that stays selected keeps its confirmation when only its content failed.
  portalClient.state().accessValidated = refresh.content.has_value() || sameID(selected, refresh.previousWorkspaceID);
  // The replies held before are left in place.
  if (!refresh.content) return false;
  Connection::holdContent(portalClient, *refresh.content);
  message = refresh.content->managedLibrariesRefusal;
  ResetWorkspaceColorBarManifest(portalClient, selected);
  ResetPortalJobManifest(portalClient, selected);
  // Comes after holdContent because the snapshot is written from the held replies, not from
  // `refresh`.
  SaveContentSnapshot(portalClient);
  return true;
}

// Updates the list and the choice inside the stored snapshot and leaves its content replies as
// they are. Without a reply, the list already stored is kept and the selection is still written;
// with no list from either source nothing is saved.
void SaveWorkspaceSnapshot(PortalClient& portalClient, const std::optional<QJsonObject>& workspacesReply) {
  const auto cache = portalClient.portal().Cache();
  if (!cache) return;
  const QString email = portalClient.portal().RememberedEmail();
  QJsonObject snapshot = cache->LoadSnapshot().value_or(QJsonObject());
  // A snapshot of another account is emptied rather than merged, or its content replies would be
  // stored under this account's e-mail.
  if (snapshot.value("user_email").toString().trimmed().toLower() != email.trimmed().toLower()) snapshot = {};
  const std::optional<QJsonObject> list = workspacesReply ? workspacesReply : objectMember(snapshot, "workspaces_response");
  if (!list) return;
  snapshot.insert("cached_at", nowSeconds());
  snapshot.insert("user_email", email);
  snapshot.insert("selected_workspace_id", selectedID(portalClient));
  snapshot.insert("workspaces_response", *list);
  cache->SaveSnapshot(snapshot);
}

void SaveContentSnapshot(PortalClient& portalClient) {
  const auto cache = portalClient.portal().Cache();
  const QString selected = selectedID(portalClient);
  // Content is stored only while the held replies are bound to the selected workspace; otherwise
  // they would be filed under the wrong id.
  if (!cache || !portalClient.portal().WorkspaceContentIsBoundTo(selected)) return;
  const ContentReplies held = Connection::heldReplies(portalClient);
  // Stored as a complete set or not at all, since the restore rejects a snapshot in which one of
  // the three is missing.
  if (!held.settings || !held.managedLibraries || !held.colorLibraries) return;
  // Starts from the stored snapshot so that its workspace list survives; only the members below
  // are overwritten.
  QJsonObject snapshot = cache->LoadSnapshot().value_or(QJsonObject());
  snapshot.insert("cached_at", nowSeconds());
  snapshot.insert("user_email", portalClient.portal().RememberedEmail());
  snapshot.insert("selected_workspace_id", selected);
  // Records whose content this is, apart from the selection. If SaveWorkspaceSnapshot later
  // changes the selection from A to B, this still says A, and the restore will not show A's
  // content as B's.
  snapshot.insert("content_workspace_id", selected);
  snapshot.insert("workspace_settings_response", *held.settings);
  snapshot.insert("workspace_color_libraries_response", *held.colorLibraries);
  snapshot.insert("managed_libraries_response", *held.managedLibraries);
  cache->SaveSnapshot(snapshot);
}

// The checks up to the workspace list change nothing. From there on state is modified, and a later
// false does not take back the list and the selection. True means that a workspace is selected and
// its content is held.
bool RestoreOfflineSnapshot(PortalClient& portalClient) {
  const auto cache = portalClient.portal().Cache();
  const auto snapshot = cache ? cache->LoadSnapshot() : std::nullopt;
  if (!snapshot) return false;
  const double cachedAt = snapshot->value("cached_at").toDouble(0);
  // A missing or non-numeric `cached_at` reads as 0 and is refused with the outdated ones.
  if (cachedAt <= 0 || nowSeconds() - cachedAt > kSnapshotLifetimeSeconds) return false;
  const QString owner = snapshot->value("user_email").toString().trimmed().toLower();
  if (owner.isEmpty() || owner != portalClient.portal().RememberedEmail().trimmed().toLower()) return false;
  // A snapshot may lack the list, but one whose list is not an object is refused before anything
  // is applied.
  if (snapshot->contains("workspaces_response") && !snapshot->value("workspaces_response").isObject()) return false;

  ApplyWorkspaces(portalClient, objectMember(*snapshot, "workspaces_response"));
  portalClient.state().forceWorkspaceChoice = portalClient.portal().Workspaces().size() > 1;
  portalClient.portal().setSelectedWorkspaceID(snapshot->value("selected_workspace_id").toString().trimmed());
  // The stored id may no longer be in the list just applied; then the usual preference picks a
  // workspace.
  if (!portalClient.portal().SelectedWorkspace()) ChoosePreferredWorkspace(portalClient);
  const QString selected = selectedID(portalClient);
  const ContentReplies replies{objectMember(*snapshot, "workspace_settings_response"),
                                    objectMember(*snapshot, "managed_libraries_response"),
                                    objectMember(*snapshot, "workspace_color_libraries_response")};
  // An empty id is accepted here, because each reply must still name the selected workspace
  // itself. An empty selection cannot pass, since WorkspaceResponseMatches refuses a blank id.
  const QString contentID = snapshot->value("content_workspace_id").toString().trimmed();
  const bool bound = (contentID.isEmpty() || contentID.compare(selected, Qt::CaseInsensitive) == 0) &&
                     WorkspaceResponseMatches(replies.settings, selected) &&
                     WorkspaceResponseMatches(replies.managedLibraries, selected) &&
                     WorkspaceResponseMatches(replies.colorLibraries, selected);
  if (!bound) {
    // Drops whatever was held, so that no earlier workspace's replies remain beside the selection
    // made above.
    Connection::holdReplies(portalClient, {});
    return false;
  }
  Connection::holdReplies(portalClient, replies);
  ApplyManagedLibraries(portalClient, replies.managedLibraries);
  RestorePortalJobManifest(portalClient);
  const bool offline = portalClient.portal().SelectedWorkspace() != nullptr;
  portalClient.portal().setUsingOfflineCache(offline);
  return offline;
}

namespace {

constexpr qint64 kMostCount = std::numeric_limits<qint64>::max();

// The portal's counts and sizes: a negative one counts as none, so a lying reply cannot shrink
// the estimate; sums stop at the largest count rather than overflow.
void addCount(qint64& sum, qint64 amount) {
  // Testing against the room left avoids the overflowing addition itself: with `sum` 3 below the
  // maximum and an amount of 5, 5 > 3 sets the maximum. `sum` must not be negative, which holds as
  // the counters start at 0 and only grow.
  if (amount > 0) sum = amount > kMostCount - sum ? kMostCount : sum + amount;
}

struct WorkEstimate {
  qint64 units = 0;
  qint64 colours = 0;
  qint64 bytes = 0;
};

// A file of the wrong size counts as missing, so a partial download is estimated again. Without a
// stated size (below 1), existence is enough. The checksum serves to find the file; its bytes are
// not read here.
bool artifactMissing(const QVDCache& cache, const QVDLibrary& library, const QVDLibraryArtifact& artifact) {
  const QFileInfo file(cache.ManagedLibraryFile(library.ID, artifact.ChecksumSHA256, artifact.FileName));
  if (file.filePath().isEmpty() || !file.exists()) return true;
  return artifact.SizeBytes >= 1 && file.size() != artifact.SizeBytes;
}

// Adds the work for one library under one measurement condition. Without an artifact to download,
// the library is built from reference pages; with one, the download and the build are counted
// separately.
void estimateManagedCondition(const QVDCache& cache, const QVDLibrary& library, const QString& condition,
                              WorkEstimate& work) {
  const auto artifact = PreferredManagedArtifact(library, condition);
  if (!artifact) {
    const QString revision = ManagedLibraryContentRevision(library.UpdatedAt, library.ColorCount, condition);
    if (cache.ManagedLibraryGeneratedIsCurrent(library.ID, revision)) return;
    // A negative count becomes 0 before the division. An empty library still costs two units, one
    // page and one build; one colour more than a full page costs three, two pages and one build.
    const qint64 colours = std::max<qint64>(0, library.ColorCount);
    // One unit per reference page and one for the library file built from them.
    const qint64 pages = colours / kLibraryPageSize + (colours % kLibraryPageSize ? 1 : 0);
    addCount(work.units, std::max<qint64>(1, pages));
    addCount(work.units, 1);
    addCount(work.colours, colours);
    return;
  }
  // Independent of the next test: a missing file with a current build adds one unit, a present
  // file with an outdated build adds one, and both together add two.
  if (artifactMissing(cache, library, *artifact)) {
    addCount(work.units, 1);
    addCount(work.bytes, artifact->SizeBytes);
  }
  if (!cache.ManagedLibraryGeneratedIsCurrent(library.ID, ManagedLibraryRevision(library, artifact, condition))) {
    addCount(work.units, 1);
    addCount(work.colours, library.ColorCount);
  }
}

// False when the reply is not what a colour-library list can be: the estimate ends there.
bool estimateWorkspaceLibraries(PortalClient& portalClient, const QVDCache& cache, WorkEstimate& work) {
  const auto reply = WorkspaceColorLibrariesResponse(portalClient);
  const QJsonValue libraries = reply ? reply->value("libraries") : QJsonValue();
  // An absent list, a null or an object means no libraries to count, and the estimate goes on;
  // other types that are not arrays end it.
  if (libraries.isObject() || libraries.isNull() || libraries.isUndefined()) return true;
  if (!libraries.isArray()) return false;
  for (const QJsonValue& element : libraries.toArray()) {
    if (element.isNull()) continue;
    // What earlier elements added stays in `work`; the caller merely leaves out its closing units.
    if (!element.isObject()) return false;
    const QJsonObject library = element.toObject();
    const QString id = library.value("library_id").toString().trimmed();
    if (id.isEmpty()) continue;
    const qint64 colours = LibrarySync::count(library.value("color_count"));
    const QString revision = PortalLibraryRevision(library.value("updated_at").toString(), colours);
    // Libraries whose generated file matches the revision made of update time and colour count
    // need no work.
    if (cache.ManagedLibraryGeneratedIsCurrent(id, revision)) continue;
    addCount(work.units, 2);
    addCount(work.colours, colours);
  }
  return true;
}

}  // namespace

// The three outputs are set on every path: to zero without a cache, and to the part counted so far
// when an exception cuts the estimate short.
void EstimateContentSyncWork(PortalClient& portalClient, qint64& units, qint64& colours, qint64& bytes) {
  WorkEstimate work;
  const auto cache = portalClient.portal().Cache();
  try {
    if (cache) {
      for (const auto& library : ManagedLibraries(portalClient)) {
        if (!library || !library->IsAvailable) continue;
        for (const QString& condition : ManagedLibraryMeasurementConditions(library.get()))
          estimateManagedCondition(*cache, *library, condition, work);
      }
      // The passes that find the colour bars and the measured jobs up to date.
      if (estimateWorkspaceLibraries(portalClient, *cache, work)) addCount(work.units, 2);
    }
  } catch (const std::exception&) {
    // An estimate is a guess: what was counted before the failure stands.
  }
  units = work.units;
  colours = work.colours;
  bytes = work.bytes;
}

}  // namespace QVDPortal
