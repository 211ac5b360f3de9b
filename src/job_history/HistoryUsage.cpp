#include "job_history/HistoryUsage.h"

#include <QStringList>

#include "job_history/HistorySearchSupport.h"

namespace T7NApp::HistoryUsage {
namespace {

// A table of job rows counted by its value columns: "colors" or "metadata".
struct Counted {
  QString table;
  QString usage;
  QStringList columns;
  QString name;  // in trigger names
};

const Counted kColours{QStringLiteral("colors"), QStringLiteral("usage_colors"), {QStringLiteral("color")},
                       QStringLiteral("colors")};
const Counted kMetadata{QStringLiteral("metadata"), QStringLiteral("usage_metadata"),
                        {QStringLiteral("key"), QStringLiteral("value")}, QStringLiteral("metadata")};

// The workspace and creator of a history row (its columns prefixed as given) as the usage
// tables keep them.
QString workspaceOf(const QString& row) { return QStringLiteral("coalesce(%1workspace_id, '')").arg(row); }
QString creatorOf(const QString& row) { return QStringLiteral("lower(trim(coalesce(%1created_by_user_id, '')))").arg(row); }

QStringList valuesOf(const Counted& counted, const QString& row) {
  QStringList values;
  for (const QString& column : counted.columns) values << QStringLiteral("coalesce(%1%2, '')").arg(row, column);
  return values;
}

// The usage row's value columns equal to those of the counted row.
QString sameValues(const Counted& counted, const QString& row) {
  const QStringList values = valuesOf(counted, row);
  QStringList conditions;
  for (qsizetype i = 0; i < values.size(); ++i)
    conditions << QStringLiteral("%1.%2 = %3").arg(counted.usage, counted.columns[i], values[i]);
  return conditions.join(QStringLiteral(" and "));
}

QString columnList(const Counted& counted) {
  return QStringLiteral("workspace_id, creator, %1, uses").arg(counted.columns.join(QStringLiteral(", ")));
}

QString sign(bool adding) { return adding ? QStringLiteral("+") : QStringLiteral("-"); }

// The creator of a history row counted in or out.
QString creatorStatements(const QString& row, bool adding) {
  const QString match = QStringLiteral("workspace_id = coalesce(%1workspace_id, '') and user_id = coalesce(%1created_by_user_id, '') "
                                       "and email = coalesce(%1created_by_email, '')")
                            .arg(row);
  QString statements;
  if (adding) {
    statements += QStringLiteral("insert or ignore into usage_creators (workspace_id, user_id, email, jobs) values "
                                 "(coalesce(%1workspace_id, ''), coalesce(%1created_by_user_id, ''), "
                                 "coalesce(%1created_by_email, ''), 0); ")
                      .arg(row);
  }
  statements += QStringLiteral("update usage_creators set jobs = jobs %1 1 where %2; ").arg(sign(adding), match);
  if (!adding) statements += QStringLiteral("delete from usage_creators where %1 and jobs <= 0; ").arg(match);
  return statements;
}

// The counted rows of a history row's job counted in or out under that row's workspace and
// creator: when the job row comes, goes or changes either.
QString jobStatements(const Counted& counted, const QString& row, bool adding) {
  const QString ownRows = QStringLiteral("x.job_id = %1id and %2").arg(row, sameValues(counted, QStringLiteral("x.")));
  const QString owner = QStringLiteral("workspace_id = %1 and creator = %2").arg(workspaceOf(row), creatorOf(row));
  QString statements;
  if (adding) {
    statements += QStringLiteral("insert or ignore into %1 (%2) select %3, %4, %5, 0 from %6 x where x.job_id = %7id; ")
                      .arg(counted.usage, columnList(counted), workspaceOf(row), creatorOf(row),
                           valuesOf(counted, QStringLiteral("x.")).join(QStringLiteral(", ")), counted.table, row);
  }
  statements += QStringLiteral("update %1 set uses = uses %2 (select count(*) from %3 x where %4) where %5 and "
                               "exists (select 1 from %3 x where %4); ")
                    .arg(counted.usage, sign(adding), counted.table, ownRows, owner);
  if (!adding) statements += QStringLiteral("delete from %1 where %2 and uses <= 0; ").arg(counted.usage, owner);
  return statements;
}

// One counted row counted in or out under the workspace and creator of every history row of
// its job, looked up in `jobs` (HistorySearchSupport::jobColumnsByID).
QString rowStatements(const Counted& counted, const QString& jobs, const QString& row, bool adding) {
  const QString jobRows = QStringLiteral("from %1 h where h.id = %2job_id").arg(jobs, row);
  QString valueMatch;
  {
    const QStringList values = valuesOf(counted, row);
    QStringList conditions;
    for (qsizetype i = 0; i < values.size(); ++i) conditions << QStringLiteral("%1 = %2").arg(counted.columns[i], values[i]);
    valueMatch = conditions.join(QStringLiteral(" and "));
  }
  QString statements;
  if (adding) {
    statements += QStringLiteral("insert or ignore into %1 (%2) select %3, %4, %5, 0 %6; ")
                      .arg(counted.usage, columnList(counted), workspaceOf(QStringLiteral("h.")),
                           creatorOf(QStringLiteral("h.")), valuesOf(counted, row).join(QStringLiteral(", ")), jobRows);
  }
  statements += QStringLiteral("update %1 set uses = uses %2 (select count(*) %3 and %4 = %1.workspace_id and %5 = %1.creator) "
                               "where %6 and workspace_id in (select %4 %3); ")
                    .arg(counted.usage, sign(adding), jobRows, workspaceOf(QStringLiteral("h.")),
                         creatorOf(QStringLiteral("h.")), valueMatch);
  if (!adding) statements += QStringLiteral("delete from %1 where %2 and uses <= 0; ").arg(counted.usage, valueMatch);
  return statements;
}

QString trigger(const QString& name, const QString& event, const QString& body) {
  return QStringLiteral("create trigger if not exists %1 after %2 begin %3end").arg(name, event, body);
}

QStringList schemaStatements(const QString& jobs) {
  QStringList statements{
      QStringLiteral("create table if not exists usage_creators (workspace_id text not null, user_id text not null, "
                     "email text not null, jobs integer not null, primary key (workspace_id, user_id, email)) "
                     "without rowid"),
      QStringLiteral("create table if not exists usage_colors (workspace_id text not null, creator text not null, "
                     "color text not null, uses integer not null, primary key (color, workspace_id, creator)) "
                     "without rowid"),
      QStringLiteral("create table if not exists usage_metadata (workspace_id text not null, creator text not null, "
                     "key text not null, value text not null, uses integer not null, "
                     "primary key (key, value, workspace_id, creator)) without rowid"),
  };
  const QString newRow = QStringLiteral("new.");
  const QString oldRow = QStringLiteral("old.");
  QString added = creatorStatements(newRow, true);
  QString removed = creatorStatements(oldRow, false);
  for (const Counted& counted : {kColours, kMetadata}) {
    added += jobStatements(counted, newRow, true);
    removed += jobStatements(counted, oldRow, false);
  }
  statements << trigger(QStringLiteral("usage_history_insert"), QStringLiteral("insert on history"), added)
             << trigger(QStringLiteral("usage_history_delete"), QStringLiteral("delete on history"), removed)
             << trigger(QStringLiteral("usage_history_update"),
                        QStringLiteral("update of id, workspace_id, created_by_user_id, created_by_email on history"),
                        removed + added);
  for (const Counted& counted : {kColours, kMetadata}) {
    const QString in = rowStatements(counted, jobs, newRow, true);
    const QString out = rowStatements(counted, jobs, oldRow, false);
    statements << trigger(QStringLiteral("usage_%1_insert").arg(counted.name), QStringLiteral("insert on %1").arg(counted.table), in)
               << trigger(QStringLiteral("usage_%1_delete").arg(counted.name), QStringLiteral("delete on %1").arg(counted.table), out)
               << trigger(QStringLiteral("usage_%1_update").arg(counted.name),
                          QStringLiteral("update of job_id, %1 on %2").arg(counted.columns.join(QStringLiteral(", ")), counted.table),
                          out + in);
  }
  return statements;
}

// The counts of the jobs there are. The jobs' workspace, creator and e-mail come from the jobs' own
// columns kept apart from their rows where the file has them (HistorySearchSupport::jobColumns):
// in the rows of the history they come after the record, which the read would otherwise go
// through for every job.
QStringList fillStatements(const QString& jobColumns, const QString& jobs) {
  QStringList statements{QStringLiteral(
      "insert into usage_creators (workspace_id, user_id, email, jobs) select coalesce(workspace_id, ''), "
      "coalesce(created_by_user_id, ''), coalesce(created_by_email, ''), count(*) from %1 group by 1, 2, 3")
                             .arg(jobColumns)};
  for (const Counted& counted : {kColours, kMetadata}) {
    QStringList groups;
    for (qsizetype i = 0; i < counted.columns.size() + 2; ++i) groups << QString::number(i + 1);
    statements << QStringLiteral("insert into %1 (%2) select %3, %4, %5, count(*) from %6 x join %7 h on h.id = x.job_id "
                                 "group by %8")
                      .arg(counted.usage, columnList(counted), workspaceOf(QStringLiteral("h.")), creatorOf(QStringLiteral("h.")),
                           valuesOf(counted, QStringLiteral("x.")).join(QStringLiteral(", ")), counted.table, jobs,
                           groups.join(QStringLiteral(", ")));
  }
  return statements;
}

}  // namespace

void create(Sqlite::Connection& database) {
  const QString jobs = HistorySearchSupport::jobColumnsByID(database);
  for (const QString& statement : schemaStatements(jobs)) database.exec(statement);
  for (const QString& table : {QStringLiteral("usage_creators"), kColours.usage, kMetadata.usage})
    database.exec(QStringLiteral("delete from %1").arg(table));
  for (const QString& statement : fillStatements(HistorySearchSupport::jobColumns(database), jobs)) database.exec(statement);
}

QList<Creator> creatorsOf(Sqlite::Connection& database, const QString& workspaceID) {
  const auto lock = database.lock();
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select user_id, email from usage_creators where workspace_id = ? and trim(user_id) <> '' "
                     "order by user_id, email"));
  query.bindText(1, workspaceID);
  QList<Creator> creators;
  while (query.step()) creators.append({query.columnText(0), query.columnText(1)});
  return creators;
}

}  // namespace T7NApp::HistoryUsage
