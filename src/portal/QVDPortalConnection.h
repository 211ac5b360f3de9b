#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "portal/QVDAPIClient.h"
#include "portal/state/QVDPortal.h"

class QVDPortalAuth;
class QVDPortalWorker;

// The portal client's module: bringing the client up at start (saved sign-in, workspace list,
// choice and activation, offline snapshot), completing a sign-in, switching the workspace,
// signing out and shutting down; the held content replies of the active workspace and the
// offline snapshot; the general worker slot. The facts other modules read (user, workspaces,
// selection, offline flag, content binding) stay in portal/state and are filled through its
// setters. Operations report failure as false with a message; they do not throw.
namespace QVDPortal {

// --- Start-up, sign-in and workspace choice ------------------------------------------------

// Makes the cache and the sign-in authority once (the authority restores the saved sign-in).
void Initialize();
// The start from the saved sign-in, online, else (no reply, or the portal failing with 5xx)
// from the offline snapshot. False: the sign-in window must run, with the message.
bool PrepareStartup(QString& message);
bool NeedsSignIn();
bool WorkspaceSelectionRequired();
// The sign-in job of the worker: touches no module state.
bool RequestSignIn(const QString& email, const QString& password, std::optional<QJsonObject>& signInReply,
                   std::optional<QJsonObject>& workspacesReply, QString& message);
bool CompleteSignIn(const QString& email, const std::optional<QJsonObject>& signInReply,
                    const std::optional<QJsonObject>& workspacesReply, QString& message);
bool LoadWorkspaces(QString& message);
void ApplyWorkspaces(const std::optional<QJsonObject>& reply);
void ChoosePreferredWorkspace();
QString SelectedWorkspaceKey();
void SaveSelectedWorkspace();
// The user's choice: checks and activates the workspace before anything of the current one is
// cleared, so a failure leaves the current workspace intact.
bool SelectWorkspace(const QString& workspaceID, QString& message);
bool ActivateWorkspace(const QString& workspaceID, QString& message);
// Forgets what the view shows of the previous workspace: the history suggestions, the content
// notice and whatever the view clearer forgets. Nothing installs a view clearer yet; the
// workspace sync will, for the panels' part.
void ClearWorkspaceVisibleState();
void PrepareWorkspaceVisibleState();
void setWorkspaceViewClearer(std::function<void()> clearer);
void SignOut();
// Stops the workers and aborts every request; keeps the saved sign-in.
void Shutdown();
bool IsShuttingDown();
bool ForceWorkspaceChoice();
bool AccessValidated();

// A client with the portal settings and the session's current access token.
QVDAPIClient CreateAPIClient();
QVDPortalAuth& Auth();
bool IsUUID(const QString& text);
// "YYYY-MM-DD?HH:MM" read as UTC; seconds and zone suffixes are ignored.
std::optional<QDateTime> ParseServerDateTime(const QString& text);

// The sign-in the run-only settings give (stand-in portal on loopback): e-mail and password,
// or nothing. Handed out once and then forgotten, so a sign-in after signing out is the user's.
std::optional<std::pair<QString, QString>> TakeRunSignIn();

// --- Content metadata and offline snapshot ---------------------------------------------------

bool WorkspaceResponseMatches(const std::optional<QJsonObject>& reply, const QString& workspaceID);
bool RefreshContentMetadata(const QString& workspaceID, QString& message);
std::optional<QJsonObject> WorkspaceSettings();
std::optional<QJsonObject> ManagedLibrariesResponse();
std::optional<QJsonObject> WorkspaceColorLibrariesResponse();
bool PortalLibraryReconciliationRequired();
// The context refresh, job of the general worker.
bool RefreshContext(QString& message);
void SaveWorkspaceSnapshot(const std::optional<QJsonObject>& workspacesReply);
void SaveContentSnapshot();
bool RestoreOfflineSnapshot();

// --- Sync status and the general worker ------------------------------------------------------

void SetContentSyncStatus(const QString& status);
QString WindowTitle(const QString& base);
// The sync-progress window, as the windows above install it: BeginPreparation puts it up in its
// preparation state when the main window is open; Hide takes it down. Without one, nothing shows.
struct SyncNotice {
  std::function<void()> BeginPreparation;
  std::function<void()> Hide;
};
void setSyncNotice(SyncNotice notice);
// Puts the notice up before a workspace is chosen, unless its first content sync completed.
void BeginWorkspacePreparation(const QString& workspaceID);
void CancelWorkspacePreparation();
void HideInitialContentSyncNotice();
// "qvdportal.initial-content-sync." + the account's e-mail in hexadecimal + "." + the workspace
// id trimmed and lower-cased.
QString InitialContentSyncKey(const QString& workspaceID);
// Whether the account's first content sync of the workspace completed; true without preferences
// or a workspace id, when there is nothing to record it for.
bool InitialContentSyncComplete(const QString& workspaceID);
// Starts a context refresh on the general worker, or marks one pending while it is busy.
void BeginBackgroundRefresh();
bool BackgroundRefreshPending();
QVDPortalWorker* GeneralWorker();
void WorkerFinished(QVDPortalWorker* worker);
// Still a hook: applies the workspace's shared measurement settings (nothing yet).
void ApplyWorkspaceSettingsToApplication();

// Back to a fresh start (tests): module state, the portal facts, the client's closing flag.
void resetConnection();

}  // namespace QVDPortal
