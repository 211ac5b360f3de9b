#pragma once

#include <QString>
#include <functional>

#include "database/Sqlite.h"

// The table "job_columns" of the history: each job's own columns (id, stamp, title, comment,
// workspace_id, created_by_user_id, created_by_email) without its record, one row for each row of
// the history, under that row's rowid (column job_row), with the same names and declared types.
// In a row of the history the workspace, the creator and the e-mail come after the record,
// hundreds of kilobytes in a job of many patches, and SQLite reaches them only by reading and
// deciphering every page of it: the search, its counts and the usage tables read them here
// instead. Triggers on "history" keep the table in step with every writer of the file, also an
// older copy of the program.
//
// A file that an earlier version of the program made searchable holds these columns in the
// history's index "search_job_id" instead, and keeps that form: HistorySearchSupport::jobColumns
// reads whichever of the two the file has.
namespace T7NApp::HistoryJobColumns {

inline constexpr const char* kTable = "job_columns";

// The file the connection has open and its key, for reading the history on connections of its
// own. Empty when the rows are to be read on the connection alone.
struct Source {
  QString file;
  QString key;
};

// Told as the history's rows are read: the share read, 0 to 1.
using ReadProgress = std::function<void(double share)>;

// Whether the file has the table.
bool present(Sqlite::Connection& database);

// Makes the table, fills it from the history, then adds its index and its triggers; nothing when
// the file has the table. With a
// source the history's rows are read on several read-only connections at once, each deciphering
// its own pages; on the connection itself when there is no source or that read fails. Raises on
// failure; run inside the caller's transaction, before it changes the history.
void create(Sqlite::Connection& database, const Source& source = {}, const ReadProgress& progress = {});

// Whether the table is there and holds another number of rows than the history or another
// largest rowid: a writer changed the history past the triggers. Counting reads narrow indexes.
bool rowsMissing(Sqlite::Connection& database);
// Adds the rows of jobs that a writer put into the history past the triggers, and takes out those
// of rows no longer there; nothing when the file lacks the table. Raises on failure; run inside
// the caller's transaction.
void fillMissing(Sqlite::Connection& database);

}  // namespace T7NApp::HistoryJobColumns
