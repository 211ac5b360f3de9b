#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "portal_state/HistoryPage.h"
#include "portal_cache/HistoryValues.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDWorkspace.h"

class CMColor;
class PatchSet;
namespace Sqlite {
class Connection;
}

// The portal client's state as the rest of the program reads it: who is signed in, the selected
// workspace and its rights, whether the client works online, which workspace the cached content
// belongs to, the uploads noted for the cloud history search and the cloud history values. The
// answers about one page of that search (its paging, its jobs, which local jobs belong beside it)
// are read from the page that the search returned and the caller holds and hands in. The sign-in,
// content sync and history search fill this state through the setters; tests set it directly.
//
// The state is one object, `PortalState`, made and owned by the shell and handed down to the
// windows, workers and functions that use it; each holds the one it was given and calls its
// operations. Nothing else reaches it: no process-wide road leads to it, so that a test that
// forgot to make one fails to build rather than reading state left by whatever ran before.
//
// Threads: the portal workers read and write this state as well as the user-interface thread;
// every operation takes the object's own lock for its reads and writes, and none holds it while
// calling out (so local history operations may call back in).
namespace QVDPortal {

// As many patches as a QC job or a colour bar may be sent to the portal with, and so the most a
// received one is read with: decoding a larger one takes seconds and hundreds of megabytes.
inline constexpr qsizetype kMaxPatches = 10000;

// The jobs of one page of the history search, on the portal's pages and on the local pages that
// follow them, when the search asks for no other size.
constexpr qint64 kHistoryPageSize = 50;
constexpr qsizetype kKeptUploadNotes = 1000;

// The paging of a search page while it is a valid page of the history workspace (offset, page
// size and total); 0, kHistoryPageSize and 0 for none, or for a page the workspace or its rights
// no longer stand behind.
struct HistoryPaging {
  qint64 offset = 0;
  qint64 limit = kHistoryPageSize;
  qint64 total = 0;
};

// Offered by the job store this state was given to (T7NApp::JobStore) when its history opens, so
// that the portal can find and bind local jobs without depending on it, and so that whatever is
// handed this state reads the history kept for its account and workspace.
struct LocalHistory {
  // Of the jobs that the job store lists for upload to the workspace, those whose capture
  // ids are among the given ones: capture id -> local job id (the newest where several give one).
  std::function<QHash<QString, QString>(const QString& workspaceID, bool includeUnbound,
                                        const QSet<QString>& captureIDs)>
      JobIDsForCaptures;
  std::function<bool(const QString& jobID, const QString& workspaceID)> BindJobToWorkspace;
  // Of the same jobs, the revisions of the portal's record they were last found current with:
  // capture id -> PortalRevision, for those that have one.
  std::function<QHash<QString, QString>(const QString& workspaceID, bool includeUnbound,
                                        const QSet<QString>& captureIDs)>
      PortalRevisionsForCaptures;
  // The open history database; nullptr while none is open.
  std::shared_ptr<Sqlite::Connection> database;
};

// The library store lies below the portal client and calls it through these; the client installs
// them when it initialises. Each call of PortalState answers as documented; without them
// installed it answers as nobody signed in would ("Sign-in is required.", false or none) and does
// nothing.
struct WorkspaceLibraryCalls {
  std::function<bool(const QString& workspaceID)> CanModifyWorkspaceLibraries;
  std::function<std::optional<QJsonObject>(const QString& name, QString& error)> CreateWorkspaceLibrary;
  std::function<bool(const QString& workspaceID, const QString& libraryID, QString& error)> DeleteWorkspaceLibrary;
  std::function<bool(const QString& workspaceID, const QString& libraryID, const QString& newName, QString& error)>
      RenameWorkspaceLibrary;
  std::function<std::optional<QJsonObject>(const QString& workspaceID, const QString& libraryID,
                                           const std::shared_ptr<const CMColor>& colour, QString& error)>
      CreateWorkspaceColor;
  std::function<bool(const QString& workspaceID, const QString& libraryID, const QString& colourID, QString& error)>
      DeleteWorkspaceColor;
  std::function<bool(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                     const QString& newName, QString& error)>
      RenameWorkspaceColor;
  std::function<void()> BeginBackgroundRefresh;
  // Brings the registered files of portal libraries in line with the workspace.
  std::function<void()> ReconcilePortalLibraries;
};

// --- Capture ids and job records, which read no state ------------------------------------------

// The platform name of this desktop application as the portal knows it.
QString DesktopPlatformName();
// The canonical capture id (8-4-4-4-12 lower-case hexadecimal digits, version 5 and variant
// digits forced) of a 32-digit job id, hyphens allowed; empty for anything else.
QString JobCaptureID(const QString& jobID);
QString CaptureIDForHistoryJob(const QString& jobID);
// Every job id of 32 lower-case digits whose capture id this is: the version and variant digits
// that the capture id forces may have been any that give its own. Empty for a text that is no
// capture id as JobCaptureID writes it.
QStringList JobIDsOfCapture(const QString& captureID);
// One revision of the portal's record of a job, from its job id and change time ("updated_at"),
// both trimmed; empty when either is missing. A local job keeps the revision it was last found
// current with, and a page listing that revision needs nothing fetched or read to show it.
QString PortalRevision(const QString& portalJobID, const QString& updatedAt);
// "ios", "android", "macos" or "windows" from a job record's "source_platform" or "source_app";
// empty when it names none.
QString JobRecordSourcePlatform(const QJsonValue& record);
// The measured job of a full job record, named after its capture id without hyphens; nullptr
// when the record cannot give one.
std::shared_ptr<PatchSet> PatchSetFromPortalJobRecord(const QJsonValue& record);
// "<updated-at trimmed, or unknown>-c<count>".
QString PortalLibraryRevision(const QString& updatedAt, qint64 colourCount);

class HistorySearchLocalJobTest;
class RemoteHistoryCreators;

// The portal client's state as one object: sign-in, workspaces, connection, content, cache, sync
// requests, the held search page with its decoded jobs and the history values. The program's is
// made and owned by the shell and handed down; everything is read and written under its one
// lock, since the portal workers share it with the user-interface thread. Two objects share
// nothing but the numbering of their history values.
class PortalState {
public:
  PortalState();
  ~PortalState();
  // Handed down by reference: each worker and window reads the one it was given.
  PortalState(const PortalState&) = delete;
  PortalState& operator=(const PortalState&) = delete;

  // --- Sign-in -------------------------------------------------------------------------------

  // The signed-in account's user id, trimmed and lower-cased; empty when nobody is signed in.
  QString AuthenticatedUserID();
  // The e-mail address of the signed-in or last signed-in account, trimmed, letter case kept.
  QString RememberedEmail();
  // An empty user id signs out; the e-mail address is remembered either way.
  void setSignedInUser(const QString& userID, const QString& email);

  // --- Workspaces and connection -------------------------------------------------------------

  void setWorkspaces(const QList<std::shared_ptr<QVDWorkspace>>& workspaces);
  // A new list of the workspaces in the portal's order; the records are shared.
  QList<std::shared_ptr<QVDWorkspace>> Workspaces();
  void setSelectedWorkspaceID(const QString& workspaceID);
  // The first listed workspace whose id equals the selected id (letter case ignored), or nullptr.
  std::shared_ptr<QVDWorkspace> SelectedWorkspace();

  // Set while the client works from its offline snapshot rather than online.
  bool UsingOfflineCache();
  void setUsingOfflineCache(bool offline);

  // The workspaces that the held content replies (settings, managed libraries, colour libraries)
  // each name in their "workspace_id", published by the portal module whenever it replaces them;
  // an empty id stands for a reply not held. The one-id form says all three belong to it.
  void setWorkspaceContentReplyIDs(const QString& settings, const QString& managedLibraries,
                                   const QString& colorLibraries);
  void setWorkspaceContentID(const QString& workspaceID);
  // True when the trimmed id is not empty, is the selected workspace and each of the three held
  // replies names it (letter case ignored).
  bool WorkspaceContentIsBoundTo(const QString& workspaceID);

  // The portal cache; nullptr until the client initialises it.
  std::shared_ptr<QVDCache> Cache();
  void setCache(std::shared_ptr<QVDCache> cache);

  // --- Content sync --------------------------------------------------------------------------

  // Notes a request for a background content sync, which the portal client makes and then runs
  // (QVDPortal::BeginContentSync). Nothing while the client shuts down; while offline it only
  // sets the status "Working offline"; otherwise the request is counted and true says that the
  // sync may start.
  bool NoteContentSyncRequest();
  // Set once the client shuts down at quit: no content sync starts afterwards.
  bool ShuttingDown();
  void setShuttingDown(bool shuttingDown);
  qint64 ContentSyncRequestCount();
  QString ContentSyncStatus();
  // Stores the status (trimmed) and tells the listener, the main window, which retitles itself.
  void setContentSyncStatus(const QString& status);
  void setContentSyncStatusListener(std::function<void()> listener);

  // --- History workspace and creators --------------------------------------------------------

  // The selected workspace's id when its cached content is bound to it; else empty.
  QString HistoryWorkspaceID();
  // As HistoryWorkspaceID, but empty while working offline: the workspace new jobs belong to.
  QString ActiveWorkspaceIDForHistory();
  // AuthenticatedUserID while a workspace is active for history; else empty.
  QString ActiveHistoryCreatorUserID();
  // RememberedEmail, trimmed, while ActiveHistoryCreatorUserID is not empty; else empty.
  QString ActiveHistoryCreatorEmail();
  // Whether local jobs bound to no workspace are listed: the history workspace is owned.
  bool HistoryIncludesUnboundLocalJobs();
  // Whether the signed-in account may see jobs of that creator in the selected workspace.
  bool HistoryCreatorIsVisible(const QString& creatorUserID);
  // Whether a local job with that creator may be uploaded by the signed-in account: its own
  // jobs, and jobs without a creator in a workspace it owns.
  bool HistoryCreatorMayUpload(const QString& creatorUserID);

  // Whether a full job record is the workspace's job of that capture id with the expected
  // patches, visible to the signed-in user (and editable by them when asked; from the platform
  // when one is given, "local" meaning this one).
  bool JobRecordMatches(const QJsonValue& record, const QString& workspaceID, const QString& captureID,
                        qint64 patchCount, bool requireEditable, const QString& platform);

  // --- The QC job manifest -------------------------------------------------------------------

  // The workspace's job records as a manifest: the content refresh starts an empty one, an
  // offline start restores the one the portal cache keeps. Complete only when every record is
  // present (restored and accepted by PortalJobManifestMatches). Read as a copy; replaced whole.
  std::optional<QJsonObject> PortalJobManifest();
  bool PortalJobManifestComplete();
  void setPortalJobManifest(std::optional<QJsonObject> manifest, bool complete);
  // Whether a manifest is the complete list of that workspace's visible job records, each with a
  // platform, a unique job id, a capture id and patches.
  bool PortalJobManifestMatches(const QJsonValue& manifest, const QString& workspaceID);

  // --- Cloud history search ------------------------------------------------------------------

  // Whether the history workspace is known, the cache exists and the client works online.
  bool HistorySearchReady();
  // True from the start of a history search until its end has been handled.
  bool HistorySearchInProgress();
  void setHistorySearchInProgress(bool running);
  // 0 while a history search is in progress; else the milliseconds since the latest one ended,
  // or none when none ran: the readings that give way to the search wait for a moment after it.
  std::optional<qint64> MsSinceHistorySearch();
  // The worker of the history search that runs, as its starter registered it; nullptr between
  // searches and once the worker is gone. One search runs at a time for each state.
  QObject* HistorySearchWorker();
  void setHistorySearchWorker(QObject* worker);
  HistoryPaging HistorySearchPaging(const std::optional<HistoryPage>& page);
  // Whether the page is a valid search page of the workspace: sound paging, and every record a
  // visible job of that workspace with a platform, a unique job id, a capture id and patches.
  bool HistorySearchPageMatches(const QJsonValue& page, const QString& workspaceID);
  // Whether a local job belongs beside the page: false only on evidence that the portal holds it
  // on another page (or, never uploaded, that this is not the first page).
  bool HistorySearchAllowsLocalJob(const std::optional<HistoryPage>& page, const QString& jobID);
  // The capture ids of the page's records while it is a valid page of the history workspace;
  // none otherwise.
  std::optional<QSet<QString>> HistorySearchPageCaptures(const std::optional<HistoryPage>& page);
  // The upload notes every job that it has just brought to the portal (any thread); a search
  // takes the mark of the notes so far before it asks for its page. The local jobs noted after
  // the page's mark, but not on that page, are missing from its total, which the portal counted
  // before they arrived: the local pages count them until the next page. Empty without a valid
  // page of the history workspace. Only the latest notes are kept (kKeptUploadNotes).
  void NoteJobUploaded(const QString& localJobID);
  qint64 JobUploadMark();
  // The local jobs noted as uploaded after the mark, oldest first, of the notes kept.
  QStringList JobsUploadedAfter(qint64 mark);
  QStringList JobsUploadedSincePage(const std::optional<HistoryPage>& page);
  // Held by the upload from its post to its note, and by whoever reads the portal's count of the
  // workspace's jobs from taking the mark to the page's answer: the uploads run beside the
  // searches, and a job the portal took between the two, or noted after the answer, would be
  // counted by the page's total and by the local pages alike. Under it the total counts exactly
  // the jobs noted up to the mark.
  std::unique_lock<std::mutex> HoldJobUploadNotes() { return std::unique_lock(mUploadNotes); }
  // The portal jobs of the page whose full records are cached, as measured jobs in page order;
  // without a valid page of the history workspace, those of the job manifest. On the way the
  // signed-in user's own jobs are bound to the workspace locally. The jobs are handed out again
  // (the same objects) until the page, the workspace and its rights, the account, the
  // connection, the cached records or the local history change; binding happens with each such
  // change, and a job is decoded again only when its stored record changed.
  QList<std::shared_ptr<PatchSet>> RemoteHistoryJobs(const std::optional<HistoryPage>& page);
  // Decodes the jobs of a page about to be handed back, so that RemoteHistoryJobs finds them
  // decoded (the search's worker runs it, sparing the user-interface thread); binds nothing.
  void DecodeHistoryPageJobs(const QJsonObject& page);
  // Creator options (user id, label) of the cloud history values or, without them, of the page.
  QList<QPair<QString, QString>> VisibleHistoryCreatorOptions(const std::optional<HistoryPage>& page);

  // --- Cloud history values ------------------------------------------------------------------

  // "<workspace id>:<user id>:<owned True/False>:<can view all True/False>"; empty without a
  // selected workspace, a history workspace or a signed-in user.
  QString HistorySuggestionAccessKey();
  // The values held, while search is ready and their "scope" is the current access key.
  std::optional<HistoryValues> CloudHistoryValues();
  // The same as JSON, made anew at each call: for readers of the values as they were given.
  std::optional<QJsonObject> CloudHistorySuggestionData();
  // Sets the values with the upload marks of the collection that gave them; none clears both.
  void setHistorySuggestionData(std::optional<HistoryValues> data, ValuesUploadMarks marks = {});
  ValuesUploadMarks HistoryValuesUploadMarks();
  // A number that changes with every setting of the values (and with every new state object), so
  // that what is worked out from them can be kept until they change.
  qint64 HistorySuggestionDataNumber();

  // --- The local history, as the job store offers it ----------------------------------------

  void setLocalHistory(LocalHistory history);
  // The history database offered with it; nullptr while none is open. From any thread.
  std::shared_ptr<Sqlite::Connection> LocalHistoryDatabase();

  // --- Workspace libraries, as the portal client offers them ---------------------------------

  void setWorkspaceLibraryCalls(WorkspaceLibraryCalls calls);
  // True only while signed in and online, for the selected workspace, when the held
  // colour-library list of that workspace grants "can_modify_libraries".
  bool CanModifyWorkspaceLibraries(const QString& workspaceID);
  // The portal's library object, or none with the error.
  std::optional<QJsonObject> CreateWorkspaceLibrary(const QString& name, QString& error);
  bool DeleteWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, QString& error);
  bool RenameWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, const QString& newName,
                              QString& error);
  // The saved colour record ("color_id", "display_name"), or none with the error.
  std::optional<QJsonObject> CreateWorkspaceColor(const QString& workspaceID, const QString& libraryID,
                                                  const std::shared_ptr<const CMColor>& colour, QString& error);
  bool DeleteWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                            QString& error);
  bool RenameWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                            const QString& newName, QString& error);
  // Starts a context refresh on the portal's general worker, or marks one pending while it is busy.
  void BeginBackgroundRefresh();
  // A library list's selection changed: unless shutting down or already reconciling, the portal
  // reconciles its library files.
  void LibrarySelectionChanged();

  // --- For the module's own files ------------------------------------------------------------

  struct Fields;
  // Runs f on the fields under the lock and hands back its answer.
  template <typename F>
  auto with(F f) {
    std::lock_guard guard(mMutex);
    return f(*mFields);
  }

private:
  std::mutex mMutex;
  std::mutex mUploadNotes;
  std::unique_ptr<Fields> mFields;
};

// HistorySearchAllowsLocalJob for the many local jobs of one search: the history workspace and
// the portal cache are taken, and the page checked, once, when it is made; each job then costs a
// look-up rather than a pass over the page.
class HistorySearchLocalJobTest {
public:
  HistorySearchLocalJobTest(PortalState& state, const std::optional<HistoryPage>& page);
  bool operator()(const QString& jobID) const;

private:
  bool mPageHeld = false;  // a valid page of the history workspace
  bool mFirstPage = false;
  QString mWorkspaceID;
  QString mEmail;
  QSet<QString> mPageCaptures;
  std::shared_ptr<QVDCache> mCache;
};

// {"user_id", and with a matching "creator" object "display_name" and "verified_email"} for the
// record of the job's capture id on the page (without a valid page of the history workspace, in
// the job manifest); none when there is none or it is hidden. The records are indexed when it is
// made, so the many jobs of one search each cost a look-up.
class RemoteHistoryCreators {
public:
  RemoteHistoryCreators(PortalState& state, const std::optional<HistoryPage>& page);
  std::optional<QJsonObject> operator()(const QString& jobID) const;

private:
  PortalState& mState;
  std::optional<HistoryPage> mPage;              // a valid page of the history workspace
  QHash<QString, QJsonObject> mManifestRecords;  // by capture id, without such a page
};

}  // namespace QVDPortal
