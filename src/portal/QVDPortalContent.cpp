// The held content replies of the active workspace, the context refresh, the offline snapshot,
// the sync status and the general worker's finish.

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace QVDPortal {

using Connection::state;

namespace {

constexpr qint64 kSnapshotLifetimeSeconds = 604800;

double nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

QString jsonText(const std::optional<QJsonObject>& reply) {
  return reply ? QString::fromUtf8(QJsonDocument(*reply).toJson(QJsonDocument::Compact)) : QString();
}

bool changed(const std::optional<QJsonObject>& held, const QJsonObject& fresh) {
  return !held || jsonText(held).compare(jsonText(fresh), Qt::CaseInsensitive) != 0;
}

std::optional<QJsonObject> objectMember(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isObject()) return value.toObject();
  return std::nullopt;
}

}  // namespace

using Connection::sameID;
using Connection::selectedID;

bool WorkspaceResponseMatches(const std::optional<QJsonObject>& reply, const QString& workspaceID) {
  const QString id = workspaceID.trimmed();
  if (!reply || id.isEmpty()) return false;
  return reply->value("workspace_id").toString().trimmed().compare(id, Qt::CaseInsensitive) == 0;
}

std::optional<QJsonObject> WorkspaceSettings() { return Connection::heldReplies().settings; }
std::optional<QJsonObject> ManagedLibrariesResponse() { return Connection::heldReplies().managedLibraries; }
std::optional<QJsonObject> WorkspaceColorLibrariesResponse() { return Connection::heldReplies().colorLibraries; }
bool PortalLibraryReconciliationRequired() { return state().reconciliationRequired; }

namespace Connection {

std::optional<ContentReplies> fetchContent(QVDAPIClient& client, const QString& workspaceID, QString& message) {
  const QString base = QStringLiteral("/v1/workspaces/") + QString::fromLatin1(QUrl::toPercentEncoding(workspaceID));
  const struct {
    const char* path;
    const char* mismatch;
  } requests[] = {{"/settings", "The portal returned settings for a different workspace."},
                  {"/libraries", "The portal returned managed libraries for a different workspace."},
                  {"/color-libraries", "The portal returned color libraries for a different workspace."}};
  QList<QJsonObject> fetched;
  for (const auto& request : requests) {
    const auto reply = client.Get(base + QLatin1String(request.path), message);
    if (!reply) return std::nullopt;
    if (!WorkspaceResponseMatches(reply, workspaceID)) {
      message = QString::fromLatin1(request.mismatch);
      return std::nullopt;
    }
    fetched.append(*reply);
  }
  return ContentReplies{fetched[0], fetched[1], fetched[2]};
}

void holdContent(const ContentReplies& fetched) {
  const ContentReplies held = heldReplies();
  if (changed(held.settings, *fetched.settings) || changed(held.managedLibraries, *fetched.managedLibraries) ||
      changed(held.colorLibraries, *fetched.colorLibraries)) {
    state().reconciliationRequired = true;
  }
  holdReplies(fetched);
  ApplyManagedLibraries(fetched.managedLibraries);
}

}  // namespace Connection

bool RefreshContentMetadata(const QString& workspaceID, QString& message) {
  QVDAPIClient client = CreateAPIClient();
  const auto fetched = Connection::fetchContent(client, workspaceID, message);
  if (!fetched) {
    Connection::noteFailure(client);
    return false;
  }
  Connection::holdContent(*fetched);
  return true;
}

bool RequestContextRefresh(ContextRefresh& refresh, QString& message) {
  message.clear();
  refresh.renewed = Auth().Refresh(message);
  if (!refresh.renewed) return false;
  QVDAPIClient client = CreateAPIClient();
  refresh.workspacesReply = client.Get(QStringLiteral("/v1/workspaces"), message);
  if (!refresh.workspacesReply) {
    Connection::noteFailure(client);
    return false;
  }
  const auto listed = Connection::workspacesOf(refresh.workspacesReply);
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
  refresh.content = Connection::fetchContent(client, refresh.workspaceID, message);
  if (!refresh.content) Connection::noteFailure(client);
  return refresh.content.has_value();
}

bool CompleteContextRefresh(const ContextRefresh& refresh, QString& message) {
  Initialize();
  if (!refresh.renewed) {
    const QString renewal = message;
    const bool restored = RestoreOfflineSnapshot();
    message = renewal;
    return restored;
  }
  if (!refresh.workspacesReply || !Connection::applyWorkspaceList(refresh.workspacesReply, message)) return false;
  const QString selected = selectedID();
  // The choice came out otherwise than on the worker (the user chose meanwhile): what it fetched
  // belongs to another workspace, so a new refresh asks again.
  if (!sameID(selected, refresh.workspaceID)) {
    state().backgroundRefreshPending = true;
    return false;
  }
  // The workspace that stays selected keeps its confirmation when only its content failed.
  state().accessValidated = refresh.content.has_value() || sameID(selected, refresh.previousWorkspaceID);
  if (!refresh.content) return false;
  Connection::holdContent(*refresh.content);
  setWorkspaceContentID(selected);
  SaveContentSnapshot();
  return true;
}

void SaveWorkspaceSnapshot(const std::optional<QJsonObject>& workspacesReply) {
  const auto cache = Cache();
  if (!cache) return;
  const QString email = RememberedEmail();
  QJsonObject snapshot = cache->LoadSnapshot().value_or(QJsonObject());
  if (snapshot.value("user_email").toString().trimmed().toLower() != email.trimmed().toLower()) snapshot = {};
  const std::optional<QJsonObject> list = workspacesReply ? workspacesReply : objectMember(snapshot, "workspaces_response");
  if (!list) return;
  snapshot.insert("cached_at", nowSeconds());
  snapshot.insert("user_email", email);
  snapshot.insert("selected_workspace_id", selectedID());
  snapshot.insert("workspaces_response", *list);
  cache->SaveSnapshot(snapshot);
}

void SaveContentSnapshot() {
  const auto cache = Cache();
  const QString selected = selectedID();
  if (!cache || !WorkspaceContentIsBoundTo(selected)) return;
  const ContentReplies held = Connection::heldReplies();
  if (!held.settings || !held.managedLibraries || !held.colorLibraries) return;
  QJsonObject snapshot = cache->LoadSnapshot().value_or(QJsonObject());
  snapshot.insert("cached_at", nowSeconds());
  snapshot.insert("user_email", RememberedEmail());
  snapshot.insert("selected_workspace_id", selected);
  snapshot.insert("content_workspace_id", selected);
  snapshot.insert("workspace_settings_response", *held.settings);
  snapshot.insert("workspace_color_libraries_response", *held.colorLibraries);
  snapshot.insert("managed_libraries_response", *held.managedLibraries);
  cache->SaveSnapshot(snapshot);
}

bool RestoreOfflineSnapshot() {
  const auto cache = Cache();
  const auto snapshot = cache ? cache->LoadSnapshot() : std::nullopt;
  if (!snapshot) return false;
  const double cachedAt = snapshot->value("cached_at").toDouble(0);
  if (cachedAt <= 0 || nowSeconds() - cachedAt > kSnapshotLifetimeSeconds) return false;
  const QString owner = snapshot->value("user_email").toString().trimmed().toLower();
  if (owner.isEmpty() || owner != RememberedEmail().trimmed().toLower()) return false;
  if (snapshot->contains("workspaces_response") && !snapshot->value("workspaces_response").isObject()) return false;

  ApplyWorkspaces(objectMember(*snapshot, "workspaces_response"));
  // A restored snapshot asks for no choice: the start goes on in the workspace it names.
  state().forceWorkspaceChoice = false;
  setSelectedWorkspaceID(snapshot->value("selected_workspace_id").toString().trimmed());
  if (!SelectedWorkspace()) ChoosePreferredWorkspace();
  const QString selected = selectedID();
  const ContentReplies replies{objectMember(*snapshot, "workspace_settings_response"),
                                    objectMember(*snapshot, "managed_libraries_response"),
                                    objectMember(*snapshot, "workspace_color_libraries_response")};
  const QString contentID = snapshot->value("content_workspace_id").toString().trimmed();
  const bool bound = (contentID.isEmpty() || contentID.compare(selected, Qt::CaseInsensitive) == 0) &&
                     WorkspaceResponseMatches(replies.settings, selected) &&
                     WorkspaceResponseMatches(replies.managedLibraries, selected) &&
                     WorkspaceResponseMatches(replies.colorLibraries, selected);
  if (!bound) {
    Connection::holdReplies({});
    setWorkspaceContentID({});
    return false;
  }
  Connection::holdReplies(replies);
  setWorkspaceContentID(selected);
  ApplyManagedLibraries(replies.managedLibraries);
  const bool offline = SelectedWorkspace() != nullptr;
  setUsingOfflineCache(offline);
  return offline;
}

void SetContentSyncStatus(const QString& status) { setContentSyncStatus(status); }

QString WindowTitle(const QString& base) {
  const QString b = base.trimmed();
  const QString s = ContentSyncStatus().trimmed();
  return s.isEmpty() ? b : b + QStringLiteral(" - ") + s;
}

void setSyncNotice(SyncNotice notice) { state().syncNotice = std::move(notice); }

void BeginWorkspacePreparation(const QString& workspaceID) {
  if (InitialContentSyncComplete(workspaceID) || !state().syncNotice.BeginPreparation) return;
  state().syncNotice.BeginPreparation();
}

void CancelWorkspacePreparation() { HideInitialContentSyncNotice(); }

void HideInitialContentSyncNotice() {
  if (state().syncNotice.Hide) state().syncNotice.Hide();
}

QString InitialContentSyncKey(const QString& workspaceID) {
  return QStringLiteral("qvdportal.initial-content-sync.") + Connection::accountKey() + '.' +
         workspaceID.trimmed().toLower();
}

bool InitialContentSyncComplete(const QString& workspaceID) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || workspaceID.trimmed().isEmpty()) return true;
  return preferences->BooleanValue(InitialContentSyncKey(workspaceID));
}

void Connection::startBackgroundRefresh() {
  if (IsShuttingDown()) return;
  if (state().worker) {
    state().backgroundRefreshPending = true;
    return;
  }
  state().backgroundRefreshPending = false;
  // Made here, not on the worker: making the sign-in authority reads the preferences.
  Initialize();
  SetContentSyncStatus(QStringLiteral("Checking for updates..."));
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::ContextRefresh);
  worker->Context.previousWorkspaceID = selectedID();
  worker->Context.rememberedWorkspaceID = Connection::rememberedWorkspaceID();
  state().worker = worker;
  worker->start();
}

bool BackgroundRefreshPending() { return state().backgroundRefreshPending; }
QVDPortalWorker* GeneralWorker() { return state().worker; }

void WorkerFinished(QVDPortalWorker* worker) {
  if (IsShuttingDown() || !worker) return;
  if (worker->Work == QVDPortalWorker::WorkTypes::HistorySearch) {
    HistorySearchWorkerFinished(worker);
    return;
  }
  if (state().worker == worker) state().worker.clear();
  if (worker->Work == QVDPortalWorker::WorkTypes::SettingsSave) Connection::finishWorkspaceSettingsSave(*worker);
  if (worker->Work == QVDPortalWorker::WorkTypes::ContextRefresh)
    worker->Succeeded = CompleteContextRefresh(worker->Context, worker->ErrorMessage);
  if (state().backgroundRefreshPending) {
    Connection::startBackgroundRefresh();
    return;
  }
  if (worker->Work == QVDPortalWorker::WorkTypes::ContextRefresh) {
    if (worker->Succeeded) {
      ApplyWorkspaceSettingsToApplication();
      BeginContentSync();
    } else {
      SetContentSyncStatus(QStringLiteral("Data sync paused - Refresh access to retry"));
    }
  }
  // A settings change queued while the slot was taken goes now.
  BeginWorkspaceSettingsSave();
}

}  // namespace QVDPortal
