#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "job_history/HistorySalvage.h"
#include "job_history/HistoryStore.h"
#include "platform/ProcessState.h"
#include "database/SQLiteHelper.h"
#include "database/Sqlite.h"
#include "portal_state/HistoryPage.h"

class T7NDictionary;
class WorkPool;

namespace QVDPortal {
class PortalState;
}

// The application's storage module: the colour-bar database with its list of saved colour bars,
// the measurement-history database, saving measured jobs, their binding to portal workspaces,
// and the one way windows show a message to the user.
//
// Threads: everything here runs on the user-interface thread, except that the portal workers use
// the history connection too. Every history operation therefore holds history()->lock() for its
// whole run (a Sqlite::Transaction takes it itself), so no other thread's statements slip in
// between; the lock is recursive, so an operation may call another that takes it as well.
// Operations report failure through their result and never show a message themselves.
namespace T7NApp {

// --- Module state --------------------------------------------------------------------------

// The open colour-bar database "colorbars.db", or nullptr.
std::shared_ptr<Sqlite::Connection> ColorBars();
// The account and workspace a local colour bar was saved in: the signed-in user's id and the
// selected workspace's id, both trimmed and lower-cased. A bar saved with no workspace selected,
// and every bar of a store older than the mark, is bound to none: it is listed while no
// workspace is selected, and the first workspace it is listed in afterwards takes it for good.
struct ColorBarOwner {
  QString account;
  QString workspace;
  bool bound() const { return !workspace.isEmpty(); }
  bool operator==(const ColorBarOwner&) const = default;
};
// The owner a bar saved now gets, from the portal's signed-in user and selected workspace (the
// remembered one at an offline start); none bound without a workspace.
ColorBarOwner ActiveColorBarOwner(QVDPortal::PortalState& portal);

// The list of saved colour bars with the one told of its changes, on the user-interface thread
// only. The program's is made and owned by the shell and handed to the windows and operations
// that list, add or take out bars; a test makes its own, so each starts from an empty list.
// It lists the bars of the account and workspace of the portal state it is made with.
class ColorBarRegistry {
public:
  explicit ColorBarRegistry(QVDPortal::PortalState& portal) : mPortal(portal) {}
  // Handed down by reference: a copy would be a second list that the windows do not show.
  ColorBarRegistry(const ColorBarRegistry&) = delete;
  ColorBarRegistry& operator=(const ColorBarRegistry&) = delete;
  // Whose account and workspace the bars listed, added and bound follow; it outlives the list.
  QVDPortal::PortalState& portal() const { return mPortal; }

  // Every saved colour bar, in ascending order of name. The portal client also adds, removes and
  // clears entries.
  QList<PatchSetPtr> colorBars;
  // Told after the store added bars to the list or took one out of it, so that the lists on show
  // follow at once; installed by the main window. Empty: nobody is told.
  std::function<void()> listener;
  // The local bars of colorBars (the others are the portal's) with the owner each was stored
  // under, and the owner whose bars are listed; none before the first listing.
  QList<QPair<PatchSetPtr, ColorBarOwner>> local;
  std::optional<ColorBarOwner> listedOwner;

private:
  QVDPortal::PortalState& mPortal;
};
// The keyboard shortcut the user has chosen; empty means none.
QString Shortcut();
void setShortcut(const QString& shortcut);

// The application's preferences dictionary, owned by the application object, which hands it over
// before init and keeps it alive for the run. nullptr until then.
T7NDictionary* Preferences();
void setPreferences(T7NDictionary* preferences);

// Tests and tools that open the colour-bar database themselves hand it over here.
void setColorBars(std::shared_ptr<Sqlite::Connection> database);

// Forgets the colour-bar handle, the shortcut, the preferences and the message window (tests).
void reset();

// The job store: the measurement history kept open for one portal state, whose signed-in user,
// workspace and rights its saves, bindings and upload marks read. The shell's OrvelApplication
// makes it with the state it owns and hands it to start-up, which opens the history into it, and
// to the QC panel, which saves into it; a test makes its own with the state it means. The store
// offers its history to that state (QVDPortal::LocalHistory), and everything handed the state
// (the history engine, the browser, the portal's workers) reads that history through it, so two
// states given to two stores never read each other's. On the user-interface thread; going, it
// withdraws the history from the state. Its history operations below take that state.
//
// A save's record text and the decoding of its stored copy are split on the pool the store is
// made with (the shell's, which outlives it); a store made without one (a tool's, a test's that
// means none) does that work on the saving thread.
class JobStore {
public:
  explicit JobStore(QVDPortal::PortalState& portal, WorkPool* work = nullptr);
  ~JobStore();
  JobStore(const JobStore&) = delete;
  JobStore& operator=(const JobStore&) = delete;

  QVDPortal::PortalState& portal() const { return mPortal; }
  // The pool its saves split their work on, for the panel that saves into it to read a job file
  // on as well; nullptr when it was made without one.
  WorkPool* work() const { return mWork; }
  // The open history "history.db", or nullptr when it could not be opened (or none is yet).
  std::shared_ptr<Sqlite::Connection> history() const;
  // Holds the history (nullptr: none) and offers it to the state; start-up, the repair of a
  // damaged history and tests that open one themselves hand it over here.
  void setHistory(std::shared_ptr<Sqlite::Connection> database);

  // Writes the job into the history in one transaction, bound to the active portal workspace and
  // creator, and starts a portal content sync: the stored copy (fixed, with the new identifier),
  // or nullptr when nothing was written (no history open, a failed write), `whyNot` then telling
  // the user why and what to do. Without a workspace or creator known the job is stored bound to
  // none.
  PatchSetPtr saveMeasuredJob(const PatchSetPtr& job, QString* whyNot = nullptr);

private:
  QVDPortal::PortalState& mPortal;
  WorkPool* const mWork;
};

// --- Start-up and shared services ----------------------------------------------------------

// Once, after the preferences are handed over and the application data folder is fixed: reads
// the shortcut, opens (creating or upgrading) both databases of the application data folder,
// tunes them, loads the colour bars into `colorBars` and hands the history to `jobs`. A database
// that cannot be opened leaves its handle empty and start-up goes on. No preferences or no
// application data folder: NilObjectException.
void init(JobStore& jobs, ColorBarRegistry& colorBars);
// The two databases of `folder`, each opened (created or upgraded) and tuned: nullptr when it
// cannot be opened. Opening a keyed database costs a key derivation of a few tenths of a second,
// so start-up runs both on worker threads at once; they touch no module state and may run on
// any thread. Hand the results over with setColorBars (then LoadColorBars) and JobStore::setHistory.
//
// What opening the colour bars did with a file whose pages no longer read: where it was kept
// aside and how many of its bars the new file took over.
struct ColorBarRecovery {
  QString damagedFile;  // empty when the file was sound (or was left where it is)
  int recoveredBars = 0;
};
// The colour bars' pages are checked at every open, the file being small: a damaged one is kept
// aside, a new one started with the bars that still read, and `recovery` (when given) says so;
// one that cannot be moved aside gives nullptr.
std::shared_ptr<Sqlite::Connection> OpenColorBarDatabase(const QString& folder, ColorBarRecovery* recovery = nullptr);
// What opening the history did with a file whose pages no longer read (SQLite's check at open):
// where it was kept aside and how many of its jobs the new history took over.
struct HistoryRecovery {
  QString damagedFile;  // empty when the file was sound (or was left where it is)
  int recoveredJobs = 0;
  // Jobs of the damaged file whose own rows did not read (HistorySalvage::Salvaged): how many,
  // how many of those the portal holds (found there by the history search), and of how many the
  // file no longer tells whether it does. Without the file's count of its jobs, more may be lost.
  int lostJobs = 0;
  int lostJobsOnPortal = 0;
  int lostJobsUntold = 0;
  bool jobCountRead = true;
  // The file opened, but its pages are still to be checked (HistoryCheck::Behind): set it once the
  // check found them sound. Until then the history's close is not noted, so the next start
  // checks it again. None when no check is pending.
  std::shared_ptr<std::atomic<bool>> pendingCheck;
  // What that check has to read: what a crash leaves unfinished, or every page when the journal
  // of a transaction cut off by the end was not written whole (HistorySalvage::cutOffTransaction).
  HistorySalvage::CheckExtent pendingCheckExtent = HistorySalvage::CheckExtent::WhatACrashLeaves;
  // Set by the caller: a file found damaged is kept aside and a new history started, but its
  // jobs are left for RecoverDamagedJobs, so that the open does not wait for them.
  bool salvageLater = false;
};
// When the open checks the pages of a history not closed cleanly (or changed since by another
// program), which takes minutes for a large one: at the open; behind it, leaving the check to the
// caller (HistorySalvage::isDamagedInSlices), the open only finding a file that does not open or
// is cut short; or not at all, the file being known damaged by a check behind an earlier open.
enum class HistoryCheck { AtOpen, Behind, KnownDamaged };
// A damaged history file is kept aside, a new one started with the jobs that still read, and
// `recovery` (when given) says so; one that cannot be moved aside gives nullptr.
std::shared_ptr<Sqlite::Connection> OpenHistoryDatabase(const QString& folder, const HistoryProgress& progress = {},
                                                        HistoryRecovery* recovery = nullptr,
                                                        HistoryCheck check = HistoryCheck::AtOpen);
// For a history found damaged while in use: keeps the file aside (recovery.damagedFile) and
// starts a new, empty history in its place at once, so that jobs are saved into it while
// RecoverDamagedJobs brings over those of the damaged file. nullptr when the file cannot be moved
// aside or the new one made.
std::shared_ptr<Sqlite::Connection> StartNewHistory(const QString& folder, HistoryRecovery& recovery);
// Copies into the history the jobs of the damaged file kept aside that still read, saves going on
// between its short transactions, and tells `recovery` how many came back and how many did not.
// For a worker thread; a failure to write is logged, the jobs copied before it staying.
// `progress` is told how far it is, on that thread.
void RecoverDamagedJobs(Sqlite::Connection& history, HistoryRecovery& recovery,
                        const HistorySalvage::SalvageProgress& progress = {});
// The history file of the folder.
QString HistoryFileIn(const QString& folder);
inline constexpr const char* kColorBarFileName = "colorbars.db";
inline constexpr const char* kHistoryFileName = "history.db";
// Reads the shortcut from the preferences. NilObjectException without preferences.
void loadShortcut();
// Writes the current tolerance set back to its file, stores the shortcut in the preferences and
// saves them. False when a file could not be written (a full disk): the settings then hold for
// this run only. Failures pass to the caller.
bool save();

// Tells the user when a settings file (what it holds, as "The settings") could not be written,
// as on a full disk, once for each file until one of its writes succeeds again. The content
// waits to be written once the disk has room (PendingFiles).
void TellUnsavedSettings(const QString& what, const QString& file, bool saved);

// Shows a message and returns when the user has closed it. It is asked as a modal question of
// kind "message" (ModalQuestions), so tests answer it; the real window is the one installed
// with setMessageWindow.
void T7NMessageBox(const QString& title, const QString& message, const QString& linkText = {},
                   const QString& linkAddress = {});
// The window behind T7NMessageBox, installed by the application: it creates the message box with
// the four texts, belonging to the window it opens over (the main window unless a modal window
// is in front), brings that window to the front, and returns when the box is closed. An empty
// function removes it.
using MessageWindow = std::function<void(const QString& title, const QString& message, const QString& linkText,
                                         const QString& linkAddress)>;
void setMessageWindow(MessageWindow window);

// --- Colour-bar store ----------------------------------------------------------------------

// "colorbars.db": one table of JSON records with the account and workspace each was saved in,
// schema version 2; version 1, without the two marks, is upgraded with its bars bound to none.
class ColorBarDB : public SQLiteHelper {
public:
  static constexpr qint64 kVersion = 2;
  ColorBarDB();

  bool Event_AddInitialData(Sqlite::Connection& database);
  bool Event_CreateTables(Sqlite::Connection& database);
  void Event_Error(SQLiteHelper::SQLErrorType type);
  qint64 Event_Update(Sqlite::Connection& database, qint64 currentVersion);
};

// Copies every row of the damaged colour-bar file that still reads into the new store, in one
// transaction; the rows copied. A row whose pages do not read is passed over.
int CopyReadableColorBars(const QString& damagedFile, const QString& key, Sqlite::Connection& into);
// Lists the local colour bars of the active owner (ActiveColorBarOwner) in place of the local
// bars listed before (rows that are empty or not JSON are skipped), sorts the list and tells its
// listener. With a workspace selected, the bars bound to none are first bound to it in the store.
// The bars of other owners stay in the store, unlisted. The portal's bars in the list stay.
// These operations list into, and read, the registry they are given.
void LoadColorBars(ColorBarRegistry& colorBars);
// LoadColorBars when the active owner is not the one whose bars are listed: at sign-in, sign-out
// and a change of workspace.
void FollowColorBarOwner(ColorBarRegistry& colorBars);
// The owner a listed local bar was stored under; none for a bar that is not a listed local one
// (a portal bar).
std::optional<ColorBarOwner> ListedColorBarOwner(const ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// Stores the bar under a new identifier without measurements or notes, bound to the active owner,
// lists the copy read back and starts a portal content sync. False when nothing was stored; a
// failure after the insert leaves no row behind.
bool addColorBar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// As addColorBar but keeping the notes and starting no sync: the stored copy, or nullptr.
PatchSetPtr AddMigratedColorBar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// A new patch set from the first stored row of that identifier, or nullptr.
PatchSetPtr getColorBarWithID(const QString& id);
// The name trimmed, or "name 2", "name 3", ... when a listed bar has it (letter case ignored).
QString GetDistinctColorBarName(const ColorBarRegistry& colorBars, const QString& name);
// Deletes every row of the bar's identifier and drops that very object from the list.
bool removeColorbar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
void sortColorBarList(ColorBarRegistry& colorBars);
// Tells the registry's listener, when it has one.
void tellColorBarListChanged(const ColorBarRegistry& colorBars);
// Told after each job saved to the history and each colour bar added to the store (not a bar
// migrated from the earlier version), once the store has let go of the history: what the portal
// keeps of this computer has grown. The portal's content sync listens from its start, to send
// it; without a listener a save tells no one. An empty function removes it.
void setSaveListener(std::function<void()> listener);
void tellSaved();

// --- Saving measured jobs and portal workspaces --------------------------------------------

// The operations below work on the history of the job store the portal state was given to.
// Records the workspace and the active creator in a local job that is unbound or already bound
// to them. True when the job is bound to both afterwards.
bool BindHistoryJobToWorkspace(QVDPortal::PortalState& portal, const QString& jobID, const QString& workspaceID);
// Copies a name and comment changed on the portal into the local job. True when the job holds
// them afterwards, or when no local job has the identifier.
bool UpdateHistoryJobFromPortal(QVDPortal::PortalState& portal, const QString& jobID, const QString& workspaceID,
                                const QString& creatorUserID, const QString& jobName, const QString& comment);
// The jobs of the workspace (with includeUnbound also those bound to none) that the signed-in
// account may upload, oldest first, as fixed patch sets.
QList<PatchSetPtr> HistoryJobsForPortal(QVDPortal::PortalState& portal, const QString& workspaceID,
                                        bool includeUnbound);
// A job the upload walks, as HistoryUploadEntries lists it.
struct PortalUploadEntry {
  QString jobID;  // as stored, trimmed
  // The upload has verified the portal's record of the job, which is bound to the workspace and
  // to the signed-in creator: the job is on the portal.
  bool uploaded = false;
};
// The jobs HistoryJobsForPortal lists, in its order, read from the job keys without the jobs'
// records: a walk over thousands of jobs the portal already holds reads none of them.
QList<PortalUploadEntry> HistoryUploadEntries(QVDPortal::PortalState& portal, const QString& workspaceID,
                                              bool includeUnbound);
// The saved job of the identifier as a fixed patch set, as HistoryJobsForPortal gives it;
// nullptr when there is none or its record cannot become a job.
PatchSetPtr HistoryJobForPortal(QVDPortal::PortalState& portal, const QString& jobID);
// Records that the portal holds the job, bound to the workspace, under its portal job id, its
// record verified. False when that could not be recorded; the upload then reads the job and its
// cached record again next time.
bool MarkHistoryJobRecordCached(QVDPortal::PortalState& portal, const QString& jobID, const QString& workspaceID,
                                const QString& portalJobID);
// Of the jobs HistoryJobsForPortal lists, those whose capture ids are among the given ones:
// capture id -> job id, the newest job where several give one capture id. Found by their stored
// capture ids; no job is decoded.
QHash<QString, QString> HistoryJobIDsForCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                                 bool includeUnbound, const QSet<QString>& captureIDs);
// The same jobs' revisions of the portal's record they were last found current with (capture id
// -> QVDPortal::PortalRevision), for those that have one.
QHash<QString, QString> HistoryPortalRevisionsForCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                                          bool includeUnbound, const QSet<QString>& captureIDs);
// Both of the above from one reading of the history.
struct HistoryCaptureCopies {
  QHash<QString, QString> jobIDs;     // capture id -> job id
  QHash<QString, QString> revisions;  // capture id -> PortalRevision, for those that have one
};
HistoryCaptureCopies HistoryCopiesOfCaptures(QVDPortal::PortalState& portal, const QString& workspaceID,
                                             bool includeUnbound, const QSet<QString>& captureIDs);
// Records that each local job (job id -> PortalRevision) agrees with that revision of the
// portal's record. False when nothing could be recorded; the next search then checks them again.
bool MarkHistoryJobsCurrentOnPortal(QVDPortal::PortalState& portal, const QHash<QString, QString>& revisions);
// Records that the portal holds the local jobs of these capture ids (capture id -> the portal's
// job id) in the workspace (with includeUnbound also those bound to none): they leave the local
// pages, since the portal's pages list them. False when nothing could be recorded.
bool MarkHistoryJobsOnPortal(QVDPortal::PortalState& portal, const QString& workspaceID, bool includeUnbound,
                             const QHash<QString, QString>& portalJobIDs);
// How many local jobs of the workspace, or bound to none, the history notes as held by the portal
// (MarkHistoryJobsOnPortal), read from an index alone; -1 when the history cannot be read. Between
// two readings it grows by the jobs this computer uploaded, whichever run uploaded them.
qint64 HistoryJobsNotedOnPortal(QVDPortal::PortalState& portal, const QString& workspaceID);

// A local job the portal holds as its upload left it: the portal's job id and the change time
// ("updated_at") of its record.
struct UploadedHistoryJob {
  QString jobID;
  QString portalJobID;
  QString updatedAt;
};
// Records for many jobs of the workspace at once, in one transaction, what the upload records of
// one whose portal record it has verified (MarkHistoryJobRecordCached, then
// MarkHistoryJobsCurrentOnPortal): later uploads pass them over and the search pages need nothing
// fetched for them. For a history whose jobs reached the portal by another road than the content
// sync. The number of jobs recorded; raises on a database failure, which records none.
qint64 MarkHistoryJobsUploaded(QVDPortal::PortalState& portal, const QString& workspaceID,
                               const QList<UploadedHistoryJob>& jobs);

}  // namespace T7NApp
