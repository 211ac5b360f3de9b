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
#include "database/SQLiteHelper.h"
#include "database/Sqlite.h"
#include "portal_state/HistoryPage.h"

class WorkPool;

namespace QVDPortal {
class PortalState;
}

// The job store: the measurement history of one portal state, opened (and repaired) at
// start-up, the saving of measured jobs into it, their binding to portal workspaces and what
// the upload reads and notes of them.
//
// Threads: everything here runs on the user-interface thread, except that the portal workers use
// the history connection too. Every history operation therefore holds history()->lock() for its
// whole run (a Sqlite::Transaction takes it itself), so no other thread's statements slip in
// between; the lock is recursive, so an operation may call another that takes it as well.
// Operations report failure through their result and never show a message themselves.
namespace T7NApp {

class ColorBarRegistry;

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

// --- Opening the history -------------------------------------------------------------------

// Once, after the preferences are handed over and the application data folder is fixed: reads
// the shortcut, opens (creating or upgrading) both databases of the application data folder,
// tunes them, loads the colour bars into `colorBars` and hands the history to `jobs`. A database
// that cannot be opened leaves its handle empty and start-up goes on. No preferences or no
// application data folder: NilObjectException.
void init(JobStore& jobs, ColorBarRegistry& colorBars);
// The history of `folder`, opened (created or upgraded) and tuned: nullptr when it cannot be
// opened. Opening a keyed database costs a key derivation of a few tenths of a second, so
// start-up opens it and the colour bars (OpenColorBarDatabase) on worker threads at once; neither
// touches module state, and either may run on any thread. Hand the result over with
// JobStore::setHistory.
//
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
// `recovery` (when given) says so; one that cannot be moved aside gives nullptr. An upgrade of an
// older file splits its reading on `pool` when given one.
std::shared_ptr<Sqlite::Connection> OpenHistoryDatabase(const QString& folder, const HistoryProgress& progress = {},
                                                        HistoryRecovery* recovery = nullptr,
                                                        HistoryCheck check = HistoryCheck::AtOpen,
                                                        WorkPool* pool = nullptr);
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
inline constexpr const char* kHistoryFileName = "history.db";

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
