#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "database/Sqlite.h"

// The table "job_keys" of the history: one narrow row per job with what finding jobs needs
// without reading their records: the capture id, the stamp, the workspace, the creator, the
// title and, once the portal has been seen to hold the job, its portal job id, and whether the
// upload has cached the portal's record of it, which lets later uploads pass over the job
// without reading its record or the cached one. Triggers on the
// table "history" keep it in step with every writer of the file, also an older copy of the
// program, using SQL's own functions only; a row missing all the same is filled at the next
// open of a file changed since this program closed it. The capture id is QVDPortal::JobCaptureID
// of the job id, written in SQL.
namespace T7NApp::HistoryJobKeys {

// Makes the table, its indexes and triggers where missing and fills the rows of jobs without
// one. Raises on failure; run inside the caller's transaction.
void create(Sqlite::Connection& database);
// Fills the rows of jobs without one, when the table is there and the file may have been written
// by others than this program, and renews the planner's statistics once the history has grown to
// twice what they tell or most of the local pages' jobs were found on the portal; a failure is
// passed over. A file as this program closed it was written past the triggers alone: the count
// that finds the jobs without a key reads two indexes, a good part of a large history's start.
void fillMissing(Sqlite::Connection& database, bool othersMayHaveWritten = true);
// Gathers the planner's statistics of the table: without them SQLite takes a workspace to be
// rare and sorts every job for each local page. Raises on failure.
void analyze(Sqlite::Connection& database);
// Renews the statistics of the local pages' index once most of the jobs they give it were found
// on the portal, reading only the entries left; for the sync, which uploads a backlog while the
// program runs. A failure is passed over.
void renewLocalPagesStatistics(Sqlite::Connection& database);
// Adds the columns and indexes that a table made by an earlier version of the program lacks.
// Raises on failure.
void completeSchema(Sqlite::Connection& database);
// The job ids (as stored) of the capture ids, among the jobs of the workspace (with
// includeUnbound also those bound to none), oldest first, with their creators.
struct KeyedJob {
  QString jobID;
  QString captureID;
  QString creator;  // trimmed, lower-cased
  QString portalRevision;  // the portal's record it was last found current with (QVDPortal::PortalRevision)
};
QList<KeyedJob> jobsOfCaptures(Sqlite::Connection& database, const QString& workspaceID, bool includeUnbound,
                               const QSet<QString>& captureIDs);
// The condition that a job_keys row (alias k) belongs to the workspace (with includeUnbound
// also to none), in a form its indexes serve; one value to bind, the workspace lower-cased.
QString workspaceCondition(bool includeUnbound);

}  // namespace T7NApp::HistoryJobKeys
