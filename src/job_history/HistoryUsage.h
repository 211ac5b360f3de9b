#pragma once

#include <QList>
#include <QString>

#include "database/Sqlite.h"
#include "job_history/HistoryJobColumns.h"

// The usage tables of the history: how many jobs each creator saved in each workspace (with the
// address they were saved under), and how often each colour name and each metadata pair occurs
// per workspace and creator. The creator filter and the filter suggestions are read from these
// few hundred rows instead of from the jobs' rows, whose records make the history table large.
// Triggers on the tables "history", "colors" and "metadata" keep them in step with every writer
// of the file, also an older copy of the program, using SQL's own functions only; the counts are
// exactly those of the joins of "colors" and "metadata" with "history" on the job identifier.
//
// Workspaces are kept as stored (null as empty), creators of colours and metadata trimmed and
// lower-cased, colour names, keys and values as stored.
namespace T7NApp::HistoryUsage {

// Makes the tables and their triggers and fills them from the history. Raises on failure; run
// inside the caller's transaction, once the history can be looked up by job identifier. With a
// source, a large history's colours and metadata are counted on several read-only connections
// to its file at once: only for a transaction that has not changed those tables, since the
// other connections see the file as last committed, and while it has written little, since
// they cannot read while it writes the file itself.
void create(Sqlite::Connection& database, const HistoryJobColumns::Source& source = {});

// A creator of jobs of a workspace: the user identifier and address as stored.
struct Creator {
  QString userID;
  QString email;
};
// The creators of the workspace's jobs with a user identifier that is not blank, in the order of
// identifier and address. Raises on failure.
QList<Creator> creatorsOf(Sqlite::Connection& database, const QString& workspaceID);

}  // namespace T7NApp::HistoryUsage
