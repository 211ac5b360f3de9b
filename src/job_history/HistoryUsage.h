#pragma once

#include <QList>
#include <QString>

#include "database/Sqlite.h"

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
// inside the caller's transaction, once the history can be looked up by job identifier.
void create(Sqlite::Connection& database);

// A creator of jobs of a workspace: the user identifier and address as stored.
struct Creator {
  QString userID;
  QString email;
};
// The creators of the workspace's jobs with a user identifier that is not blank, in the order of
// identifier and address. Raises on failure.
QList<Creator> creatorsOf(Sqlite::Connection& database, const QString& workspaceID);

}  // namespace T7NApp::HistoryUsage
