#pragma once

// Forms a history's schema is taken to by tests and benchmarks: back to version 4, and the form
// of version 6 that earlier copies of the program made (the jobs' own columns in the index
// search_job_id, the usage triggers looking jobs up in the history), which files upgraded by
// them keep. The benchmarks' history is shared with other copies of the program, which open a
// file of version 6 unchanged whichever form it has: put back in theirs after the case that
// upgrades it, they find it as they left it.

#include <QScopeGuard>
#include <QString>
#include <QStringList>

#include "database/Sqlite.h"
#include "job_history/HistoryUsage.h"

namespace HistorySchemaForms {

inline void dropUsage(Sqlite::Connection& database, bool tablesToo) {
  for (const char* table : {"creators", "colors", "metadata"}) {
    if (tablesToo) database.exec(QStringLiteral("drop table if exists usage_%1").arg(QLatin1String(table)));
    for (const char* event : {"insert", "update", "delete"})
      database.exec(QStringLiteral("drop trigger if exists usage_%1_%2")
                        .arg(QLatin1String(table == QLatin1String("creators") ? "history" : table), QLatin1String(event)));
  }
}

inline void dropJobColumns(Sqlite::Connection& database) {
  database.exec(QStringLiteral("drop trigger if exists job_columns_insert; drop trigger if exists job_columns_update; "
                               "drop trigger if exists job_columns_delete; drop table if exists job_columns; "
                               "drop index if exists search_job_row;"));
}

// Everything the steps from version 4 add, taken out again; in the caller's transaction.
inline void takeBackToVersion4(Sqlite::Connection& database) {
  database.exec(QStringLiteral("drop trigger job_keys_insert; drop trigger job_keys_update; "
                               "drop trigger job_keys_delete; drop table job_keys; delete from version where vers >= 5; "
                               "insert into version (vers) select 4 where not exists (select 1 from version);"));
  dropUsage(database, true);
  dropJobColumns(database);
  for (const char* index : {"search_job_id", "search_job_date", "search_title", "search_comment", "search_color_name",
                            "search_color_job", "search_metadata_job", "search_metadata_value"})
    database.exec(QStringLiteral("drop index if exists %1").arg(QLatin1String(index)));
}

// A file of version 6 in the earlier form; nothing for one that has it. The index reads every
// job's record, most of a minute at 100,000 jobs. In one transaction of its own.
inline void toTheEarlierForm(Sqlite::Connection& database) {
  if (!database.tableNames().contains(QStringLiteral("job_columns"), Qt::CaseInsensitive)) return;
  const auto lock = database.lock();
  const auto setting = [&](const char* pragma) {
    Sqlite::Statement value = database.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return value.step() ? value.columnInt64(0) : 0;
  };
  const qint64 cacheSize = setting("cache_size");
  const qint64 tempStore = setting("temp_store");
  // Sorted in files, in runs of a bounded cache, as the upgrade sorts: not the hundreds of
  // megabytes an index of every job takes in memory.
  database.exec(QStringLiteral("PRAGMA temp_store=FILE; PRAGMA cache_size=-16384"));
  const auto restore = qScopeGuard([&] {
    database.tryExec(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore));
    database.tryExec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
  });
  Sqlite::Transaction transaction(database);
  database.exec(QStringLiteral("create index if not exists search_job_id on history "
                               "(id, stamp, title, comment, workspace_id, created_by_user_id, created_by_email)"));
  dropJobColumns(database);
  // Made again without the table, the usage triggers look jobs up in the history, and the counts
  // come out as before.
  dropUsage(database, false);
  T7NApp::HistoryUsage::create(database);
  transaction.commit();
}

}  // namespace HistorySchemaForms
