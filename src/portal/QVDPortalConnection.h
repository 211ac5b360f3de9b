#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "portal/PortalClient.h"
#include "portal/QVDAPIClient.h"
#include "portal_state/QVDPortal.h"

class QVDPortalAuth;
class QVDPortalWorker;

// The portal client's module: bringing the client up at start (saved sign-in, workspace list,
// choice and activation, offline snapshot), completing a sign-in, switching the workspace,
// signing out and shutting down; the held content replies of the active workspace and the
// offline snapshot; the general worker slot. The facts other modules read (user, workspaces,
// selection, offline flag, content binding) stay in portal/state and are filled through its
// setters. Operations report failure as false with a message; they do not throw.
namespace QVDPortal {

class PortalClient;
class RegisteredColorBars;

// --- Start-up, sign-in and workspace choice ------------------------------------------------

// Makes the cache and the sign-in authority once (the authority restores the saved sign-in).
void Initialize(PortalClient& client);
// Removes what runs killed half-way through their work left in the cache and the temporary
// folder (partial and unsound library builds, migration copies), before this run adds its own.
// A step of the start, on the user-interface thread: workers may be running later on.
void RemoveLeftoversOfEndedRuns(PortalClient& client);
// The start from the saved sign-in, online, else (no reply, or the portal failing with 5xx)
// from the offline snapshot. A snapshot that no longer reads (cut, changed bytes) costs only the
// portal's content: the start goes on offline without a workspace, with the local data, until the
// portal answers. False: the sign-in window must run, with the message.
bool PrepareStartup(PortalClient& client, QString& message);
// A start that need not wait for the portal: with a saved sign-in and an offline snapshot of its
// one workspace, the program starts from the snapshot at once (true) and
// BeginStartupBehindWindow brings in the portal's answers once the main window is open. False:
// PrepareStartup must run. An account with several workspaces chooses one at each start, which
// needs the portal's list.
bool PrepareStartupFromSnapshot(PortalClient& client);
// The offline snapshot that PrepareStartup found unreadable and started without, kept aside: its
// file and the path it was kept as (empty when it could not be moved). Given once, for the
// start-up to tell the user; nothing when there was none.
struct UnreadableSnapshot {
  QString file;
  QString keptAs;
};
std::optional<UnreadableSnapshot> TakeUnreadableSnapshot(PortalClient& client);
// The portal's start-up behind the open main window, as Refresh access runs it: the sign-in
// renewed, the workspaces and their content loaded, then the content sync, each step's status in
// the title. While the portal does not answer, the program goes on working offline.
void BeginStartupBehindWindow(PortalClient& client);
// Called with the refusal's message when the portal refuses the saved sign-in while the program
// works from the offline snapshot (at the start-up behind the window, or once the portal answers
// again): the snapshot stands in no longer, and the user must sign in again.
void setOfflineSignInRefusedHandler(PortalClient& client, std::function<void(const QString& message)> handler);
bool NeedsSignIn(PortalClient& client);
bool WorkspaceSelectionRequired(PortalClient& client);
// The sign-in job of the worker: touches no module state. Its requests are part of `traffic`
// (the worker's client's), closed at that client's shutdown; without it, of their own.
bool RequestSignIn(const QString& email, const QString& password, std::optional<QJsonObject>& signInReply,
                   std::optional<QJsonObject>& workspacesReply, QString& message,
                   const std::shared_ptr<QVDAPITraffic>& traffic = {});
bool CompleteSignIn(PortalClient& client, const QString& email, const std::optional<QJsonObject>& signInReply,
                    const std::optional<QJsonObject>& workspacesReply, QString& message);
bool LoadWorkspaces(PortalClient& client, QString& message);
void ApplyWorkspaces(PortalClient& client, const std::optional<QJsonObject>& reply);
void ChoosePreferredWorkspace(PortalClient& client);
QString SelectedWorkspaceKey(PortalClient& client);
void SaveSelectedWorkspace(PortalClient& client);
// The user's choice: checks and activates the workspace before anything of the current one is
// cleared, so a failure leaves the current workspace intact.
bool SelectWorkspace(PortalClient& client, const QString& workspaceID, QString& message);
bool ActivateWorkspace(PortalClient& client, const QString& workspaceID, QString& message);
// What a component above the portal client holds of the account's workspace (the history's
// filter values) is cleared when the workspace is left, the account signs out or the program shuts
// down, though the client cannot name it. One object of this type at namespace scope, in the file
// that holds that state, registers how, once for the run, as ProcessState::OnReset does (each clearer
// is given the state of the client that leaves the workspace); the
// clearers run in the order registered, and what one raises is swallowed.
class OnWorkspaceLeft {
public:
  explicit OnWorkspaceLeft(void (*clear)(PortalState& state));
};
// Forgets what the view shows of the previous workspace: what OnWorkspaceLeft registered (the
// history suggestions), the content notice, the portal colour bars of the colour-bar list and whatever the view clearer, which the
// main window installs, forgets on its panels.
void ClearWorkspaceVisibleState(PortalClient& client);
// As ClearWorkspaceVisibleState, then lists the local colour bars saved in the selected
// workspace by the signed-in account and the workspace's portal colour bars that the cache holds
// from its last settled sync.
void PrepareWorkspaceVisibleState(PortalClient& client);
void setWorkspaceViewClearer(PortalClient& client, std::function<void()> clearer);
// The colour-bar list that the sign-in, a change of workspace, the sign-out and the content sync
// keep: the local bars of the active account and workspace and the workspace's portal bars. Its
// owner (the shell) hands it over and takes it back (nullptr) before it goes; without one they
// leave the colour bars alone.
void setColorBarList(PortalClient& client, RegisteredColorBars* colorBars);
void SignOut(PortalClient& client);
// Stops the workers and aborts every request; keeps the saved sign-in.
void Shutdown(PortalClient& client);
bool IsShuttingDown(PortalClient& client);
bool ForceWorkspaceChoice(PortalClient& client);
bool AccessValidated(PortalClient& client);

// A client with the portal settings and the session's current access token. Made on a worker,
// a call the portal refuses (401) renews the sign-in once and goes again
// (QVDAPIClient::RenewAccess).
QVDAPIClient CreateAPIClient(PortalClient& client);
QVDPortalAuth& Auth(PortalClient& client);
bool IsUUID(const QString& text);
// "YYYY-MM-DD?HH:MM" read as UTC; seconds and zone suffixes are ignored.
std::optional<QDateTime> ParseServerDateTime(const QString& text);

// The sign-in the run-only settings give (stand-in portal on loopback): e-mail and password,
// or nothing. Handed out once and then forgotten, so a sign-in after signing out is the user's.
std::optional<std::pair<QString, QString>> TakeRunSignIn();

// --- Content metadata and offline snapshot ---------------------------------------------------

// The three content replies of a workspace: fetched, held and stored together.
struct ContentReplies {
  std::optional<QJsonObject> settings;
  std::optional<QJsonObject> managedLibraries;
  std::optional<QJsonObject> colorLibraries;
  // Why the portal's managed-library list was refused (the list held before standing for it);
  // empty when it was read. Neither held nor stored.
  QString managedLibrariesRefusal;
};

bool WorkspaceResponseMatches(const std::optional<QJsonObject>& reply, const QString& workspaceID);
// Fetches and holds the workspace's content replies. A managed-library list over its bound does
// not fail it: true, with the refusal as `message`, and the list held before stays.
bool RefreshContentMetadata(PortalClient& client, const QString& workspaceID, QString& message);
std::optional<QJsonObject> WorkspaceSettings(PortalClient& client);
std::optional<QJsonObject> ManagedLibrariesResponse(PortalClient& client);
std::optional<QJsonObject> WorkspaceColorLibrariesResponse(PortalClient& client);
bool PortalLibraryReconciliationRequired(PortalClient& client);

// The context refresh ("Refresh access", the end of a migration), split as the sign-in is: the
// general worker only asks the portal, and the user-interface thread applies the answers, since
// only that thread may touch the preferences, the offline snapshot and the list, choice and
// content held here.
struct ContextRefresh {
  // Taken on the user-interface thread as the refresh starts.
  QString previousWorkspaceID;    // the selection then
  QString rememberedWorkspaceID;  // the account's remembered choice then
  // What the worker found.
  bool renewed = false;  // the sign-in could be renewed
  std::optional<QJsonObject> workspacesReply;
  QString workspaceID;                    // the workspace that list and remembered choice give
  std::optional<ContentReplies> content;  // its replies, each checked to be its own
};
// The worker's half: renews the sign-in, loads the list and the chosen workspace's content.
// Changes nothing here but the session; false with a message when a step fails.
bool RequestContextRefresh(PortalClient& client, ContextRefresh& refresh, QString& message);
// The user-interface thread's half. The message holds the worker's on entry. Without a renewed
// sign-in the offline snapshot stands in; otherwise the list is applied and the choice made
// again, and the content is held and stored when it is that of the workspace chosen. When the
// choice came out otherwise (the user chose meanwhile), another refresh is marked pending.
bool CompleteContextRefresh(PortalClient& client, const ContextRefresh& refresh, QString& message);
void SaveWorkspaceSnapshot(PortalClient& client, const std::optional<QJsonObject>& workspacesReply);
void SaveContentSnapshot(PortalClient& client);
bool RestoreOfflineSnapshot(PortalClient& client);

// --- Sync status and the general worker ------------------------------------------------------

void SetContentSyncStatus(PortalClient& client, const QString& status);
// The base, then " - " and the sync status when there is one. A job's working status ("Checking
// for updates...", "Synchronizing data...") stays in it for at least
// Settings().workingStatusShownMs, and the listener of the status is told again when it goes.
QString WindowTitle(PortalClient& client, const QString& base);
// The one sync-progress window, as the windows above install it. Open makes the window when none
// is open and shows it (false when it cannot: no main window); the four calls go to the open
// window and do nothing without one; Hide closes it; IsOpen tells whether one is open. Without
// an installed notice nothing shows.
struct SyncNotice {
  std::function<bool()> Open;
  std::function<bool()> IsOpen;
  std::function<void()> BeginPreparation;
  std::function<void(qint64 units, qint64 colours, qint64 bytes)> BeginSynchronization;
  std::function<void(qint64 completed, qint64 estimated)> UpdateEstimatedProgress;
  std::function<void()> FinishProgress;
  std::function<void()> Hide;
};
void setSyncNotice(PortalClient& client, SyncNotice notice);
// Puts the notice up before a workspace is chosen, unless its first content sync completed.
void BeginWorkspacePreparation(PortalClient& client, const QString& workspaceID);
void CancelWorkspacePreparation(PortalClient& client);
void HideInitialContentSyncNotice(PortalClient& client);
// "qvdportal.initial-content-sync." + the account's e-mail in hexadecimal + "." + the workspace
// id trimmed and lower-cased.
QString InitialContentSyncKey(PortalClient& client, const QString& workspaceID);
// Whether the account's first content sync of the workspace completed; true without preferences
// or a workspace id, when there is nothing to record it for.
bool InitialContentSyncComplete(PortalClient& client, const QString& workspaceID);
bool BackgroundRefreshPending(PortalClient& client);
QVDPortalWorker* GeneralWorker(PortalClient& client);
void WorkerFinished(PortalClient& client, QVDPortalWorker* worker);
// Copies the held settings reply's measurement settings into the current tolerance set, saves
// it and tells the main window (QVDPortalWorkspaceSettings.h). Nothing without a reply.
void ApplyWorkspaceSettingsToApplication(PortalClient& client);

}  // namespace QVDPortal
