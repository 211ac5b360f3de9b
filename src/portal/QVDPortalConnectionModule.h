#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Listeners.h"
#include "portal/QVDPortalAuth.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal/PortalClient.h"
#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalWorker.h"

struct QVDLibrary;

// The working state of one portal client (PortalClient::state), which the portal library's source
// files share. The flags are read by workers; the held replies are replaced whole under the lock
// and read as copies.
namespace QVDPortal::Connection {

// The jobs the signed-in account may upload to the workspace, listed once per run of the content
// sync and walked from unit to unit (QVDPortalJobs.cpp): each unit starts where the last one
// stopped. Only those the history does not note as uploaded are listed, by key.
struct JobRun {
  std::mutex mutex;
  bool listed = false;
  QString workspaceID;
  bool owned = false;
  QStringList jobIDs;
  qsizetype next = 0;
};

// A workspace-settings change on its way to the portal (QVDPortalWorkspaceSettings.cpp): the
// payload waits as pending until the general worker is free; then it runs, and the worker
// leaves the reply it got here for the user-interface thread.
struct SettingsSaves {
  std::mutex mutex;
  std::optional<QJsonObject> pending;
  QString pendingWorkspaceID;
  std::optional<QJsonObject> running;
  QString runningWorkspaceID;
  std::optional<QJsonObject> reply;  // what the portal answered to the running save
  bool unanswered = false;           // the running save got no answer, or the portal failed (5xx)
  // Sent, but its answer never came: the portal may hold the change. What the user is told then.
  QString mayHaveBeenSaved;
};

struct State {
  std::unique_ptr<QVDPortalAuth> auth;
  // This client's own listening to the store's saves and to what the API client's calls found
  // of the portal, from its start; its end lets them go, and another client's go on.
  Listeners<>::Registration savesHeard;
  Listeners<bool>::Registration answersHeard;
  std::atomic<bool> forceWorkspaceChoice{false};
  std::atomic<bool> accessValidated{false};
  std::atomic<bool> reconciliationRequired{false};
  std::atomic<bool> backgroundRefreshPending{false};
  // The sync pass now running, or last run, did a unit of work: cleared at the start of each
  // pass and prefetch job, set by the step that did it (worker), read at the end (UI thread).
  std::atomic<bool> contentSyncDidWork{false};
  // Whether the last failed step failed for want of the portal (no reply, or 5xx), when the
  // offline snapshot may stand in.
  std::atomic<bool> portalUnavailable{false};
  // The content-sync cycle, run and progress window (user-interface thread only).
  bool contentSyncCycleActive = false;
  bool contentSyncPending = false;  // asked for while the general slot was busy
  bool managedVariantPrefetchPending = false;
  bool contentSyncNoticeDismissed = false;
  QString managedLibrariesRefusalTold;  // the refusal of the managed-library list the user was told
  std::atomic<bool> contentSyncHeldBack{false};  // see HoldContentSyncBack
  qint64 contentSyncCompletedUnits = 0;
  qint64 contentSyncEstimatedUnits = 0;
  qint64 contentSyncEstimatedColors = 0;
  qint64 contentSyncEstimatedBytes = 0;
  // Local items left out of the content sync (LeaveOutOfContentSync): the run's items, the
  // messages of those not yet told, and the items told to the user while they stay as they are.
  std::mutex leftOutMutex;
  QSet<QString> leftOut;
  QStringList untold;
  QSet<QString> told;
  // The portal gave no answer to the last request (user-interface thread): the title says
  // "Working offline", the loop's own status waits in statusWhileAway, and a probe asks again.
  bool portalAway = false;
  QString statusWhileAway;
  QPointer<QTimer> reachabilityProbe;
  // Working from the snapshot, a portal that answers the probe but fails the sign-in renewal
  // again and again is asked less and less often: the refreshes that failed in a row since it
  // last answered, and the answers to let pass before the next refresh.
  int offlineRefreshFailures = 0;
  int answersBeforeNextRefresh = 0;
  // The working status the title shows while titleHold runs, whatever the status became since.
  QString heldTitleStatus;
  QPointer<QTimer> titleHold;
  // The last run, or the last context refresh, ended for a fault that may pass: it starts again
  // once the portal answers after having been away.
  bool contentSyncPaused = false;
  bool contextRefreshPaused = false;
  // What to do when the portal refuses the saved sign-in that the snapshot stood in for.
  std::function<void(const QString& message)> offlineSignInRefused;
  // The right to change the workspace's settings as the settings window last showed it.
  std::optional<bool> toldSettingsRight;
  // The snapshot this start found unreadable, until the start-up has told the user.
  std::optional<UnreadableSnapshot> unreadableSnapshot;
  std::mutex repliesMutex;
  ContentReplies replies;
  QPointer<QVDPortalWorker> worker;
  std::function<void()> workspaceViewClearer;
  RegisteredColorBars* colorBarList = nullptr;  // see setColorBarList
  SyncNotice syncNotice;
  // The portal's reason code of the last workspace-library change that failed.
  std::mutex reasonCodeMutex;
  QString libraryReasonCode;
  // The inventory of the previous version's data (MigrationInventory), made at its first use.
  std::shared_ptr<QVDMigrationInventory> migrationInventory;
  // The workspace's colour-bar manifest, its marks and the copies of the local bars to send.
  ColorBars::SyncState colorBarSync;
  // The content sync's walk through the jobs to upload, and the mark that the history shown
  // belongs to another workspace now (set by a manifest reset, taken by the sync's end).
  JobRun jobRun;
  std::atomic<bool> portalHistoryChanged{false};
  SettingsSaves settingsSaves;
  // The catalogue libraries of the held managed-libraries reply; the records never change once
  // made, so the list is replaced whole and read as a copy.
  std::mutex managedLibrariesMutex;
  QList<std::shared_ptr<const QVDLibrary>> managedLibraries;
  // What the main window installed to hear of this session: the history browsers, and its
  // settings panels after workspace settings were applied (user-interface thread).
  HistoryListener historyListener;
  std::function<void()> workspaceSettingsUpdated;
  // A pass of a test's own in place of the sync's steps (setContentSyncPassForTests).
  std::function<bool(QString& message)> passForTests;
};

inline const QString kNoWorkspace = QStringLiteral("No Vexo Orvel workspace was found for this account.");
inline const QString kIncompleteAccess =
    QStringLiteral("The selected workspace access data is incomplete. Choose Refresh access and try again.");

ContentReplies heldReplies(PortalClient& portalClient);
void holdReplies(PortalClient& portalClient, ContentReplies replies);
// The portal facts that other modules read follow the session: its user and e-mail.
void publishUser(PortalClient& portalClient);
// Records whether a failed request failed for want of the portal.
void noteFailure(PortalClient& portalClient, const QVDAPIClient& client);
// The account's part of a preference key: the remembered e-mail, trimmed and lower-cased, as
// upper-case hexadecimal of its UTF-8 bytes.
QString accountKey(PortalClient& portalClient);

// Workspace ids are compared as the portal compares them: letter case aside.
bool sameID(const QString& a, const QString& b);
QString selectedID(PortalClient& portalClient);
// The usable workspaces of a list reply in the portal's order, one record per id.
QList<std::shared_ptr<QVDWorkspace>> workspacesOf(const std::optional<QJsonObject>& reply);
// The remembered choice while listed, else the first owned, else the last default, else the first.
QString preferredWorkspaceID(const QList<std::shared_ptr<QVDWorkspace>>& workspaces, const QString& remembered);
// The account's remembered choice in the preferences (user-interface thread only).
QString rememberedWorkspaceID(PortalClient& portalClient);
// Applies a list received from the portal: the list, the choice, the flags, the snapshot. False
// with the message when it holds no usable workspace (the held list is then empty).
bool applyWorkspaceList(PortalClient& portalClient, const std::optional<QJsonObject>& reply, QString& message);
// The three content replies of the workspace, each checked to be its own; touches nothing held.
std::optional<ContentReplies> fetchContent(PortalClient& portalClient, QVDAPIClient& client, const QString& workspaceID, QString& message);
// Holds fetched replies, noting that the libraries need reconciling when one changed.
void holdContent(PortalClient& portalClient, const ContentReplies& fetched);

// Starts a context refresh on the general worker, or marks one pending while it is busy. The
// library store reaches it as QVDPortal::BeginBackgroundRefresh.
void startBackgroundRefresh(PortalClient& portalClient);

}  // namespace QVDPortal::Connection
