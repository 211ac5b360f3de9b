#pragma once

#include <QFile>

#include "JobHistoryFixture.h"

// A history file as version 4 of the program wrote it (its schema, its rows), stepped to the
// current version by opening it.
class HistoryUpgradeTest : public JobHistoryTest {
protected:
  QString olderFile() const { return path("older.db"); }
  QString key() const { return StorageSettings::historyDatabaseKey(); }

  // Version 4's schema and `jobs` rows: bound to kWorkspace by kUser, unbound, by another
  // creator, and one whose record is not JSON, in turn; each with a colour and a metadata pair.
  // At the 1 KiB cipher pages every history had then; each JSON record padded to recordBytes.
  void writeVersion4(int jobs, int recordBytes = 0) {
    Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::Create, Sqlite::Connection::Origin::Ours,
                             Sqlite::Connection::kSmallPages);
    older.exec("create table version (vers integer); insert into version values (4);"
               "create table history (id text, stamp datetime, title text, comment text, data text, "
               "workspace_id text, created_by_user_id text, created_by_email text);"
               "create table metadata (job_id text, key text, value text); create table colors (job_id, color text);"
               "create index job_comment on history (comment); create index job_workspace on history (workspace_id);"
               "create index job_workspace_creator on history (workspace_id, created_by_user_id);");
    Sqlite::Transaction transaction(older);
    for (int n = 1; n <= jobs; ++n) {
      const QString id = jobID(n);
      const int kind = n % 4;
      insert(Row{.id = id,
                 .title = QString("job %1").arg(n),
                 .comment = "Épreuve",
                 .stamp = QString("2024-03-05 %1:%2:00").arg(n / 60 % 24, 2, 10, QChar('0')).arg(n % 60, 2, 10, QChar('0')),
                 .workspace = kind == 1 ? QString() : QString(kWorkspace),
                 .creator = kind == 1 ? QString() : kind == 2 ? QString("user-b") : QString(kUser),
                 .colors = {QString("Cyan %1").arg(n)},
                 .metadata = {{"press", QString("press %1").arg(n % 3)}},
                 .data = kind == 3 ? QString("not json")
                                   : QString(R"({"name":"job %1","pad":"%2"})").arg(n).arg(QString(recordBytes, 'p'))},
             &older);
    }
    transaction.commit();
  }

  std::shared_ptr<Sqlite::Connection> openOlder() {
    return T7NApp::HistoryDB().GetDatabase(olderFile(), key(), T7NApp::HistoryDB::kVersion);
  }

  static QStringList column(Sqlite::Connection& database, const QString& sql) {
    QStringList values;
    Sqlite::Statement query = database.prepare(sql);
    while (query.step()) values << (query.isNull(0) ? QString("<null>") : query.columnText(0));
    return values;
  }
  static qint64 number(Sqlite::Connection& database, const QString& sql) {
    Sqlite::Statement query = database.prepare(sql);
    return query.step() ? query.columnInt64(0) : -1;
  }
  static qint64 version(Sqlite::Connection& database) { return number(database, "select max(vers) from version"); }

  // The jobs' own columns kept apart from their rows hold each row's values, of the same types,
  // under its rowid.
  static void expectJobColumnsMirrorTheHistory(Sqlite::Connection& database) {
    const QString values = "%1 || '|' || quote(id) || '|' || quote(stamp) || '|' || quote(title) || '|' || "
                           "quote(comment) || '|' || quote(workspace_id) || '|' || quote(created_by_user_id) || '|' || "
                           "quote(created_by_email)";
    const QStringList rows = column(database, "select " + values.arg("rowid") + " from history order by rowid");
    EXPECT_EQ(column(database, "select " + values.arg("job_row") + " from job_columns order by job_row"), rows);
  }
};
