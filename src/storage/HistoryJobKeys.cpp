#include "storage/HistoryJobKeys.h"

#include "portal_state/QVDPortal.h"

#include "storage/T7NApp.h"

namespace T7NApp::HistoryJobKeys {
namespace {

// The capture id of a job id in SQL, as QVDPortal::JobCaptureID forms it: 32 hexadecimal digits
// once hyphens are removed, in lower case, the version digit kept when it is 1 to 8 (else 5) and
// the variant digit when it is 8, 9, a or b (else 8); empty for anything else.
QString captureOf(const QString& id) {
  const QString digits = QStringLiteral("lower(replace(trim(%1), '-', ''))").arg(id);
  return QStringLiteral(
             "(case when length(%1) = 32 and %1 not glob '*[^0-9a-f]*' then "
             "substr(%1, 1, 8) || '-' || substr(%1, 9, 4) || '-' || "
             "(case when substr(%1, 13, 1) in ('1','2','3','4','5','6','7','8') then substr(%1, 13, 1) else '5' end) || "
             "substr(%1, 14, 3) || '-' || "
             "(case when substr(%1, 17, 1) in ('8','9','a','b') then substr(%1, 17, 1) else '8' end) || "
             "substr(%1, 18, 3) || '-' || substr(%1, 21, 12) else '' end)")
      .arg(digits);
}

// The values of a job_keys row from a history row (its columns prefixed as given), in the order
// of kColumns: stamps as SQL date-time text of 19 characters (a "T" read as the blank), workspace
// and creator trimmed and lower-cased; identifiers are ASCII, so SQL's lower() is enough for them.
QStringList valuesOf(const QString& row) {
  return {row + QStringLiteral("id"), captureOf(row + QStringLiteral("id")),
          QStringLiteral("substr(replace(trim(coalesce(%1stamp, '')), 'T', ' '), 1, 19)").arg(row),
          QStringLiteral("lower(trim(coalesce(%1workspace_id, '')))").arg(row),
          QStringLiteral("lower(trim(coalesce(%1created_by_user_id, '')))").arg(row),
          QStringLiteral("coalesce(%1title, '')").arg(row)};
}

const QStringList kColumns{QStringLiteral("job_id"),       QStringLiteral("capture_id"), QStringLiteral("stamp"),
                           QStringLiteral("workspace_id"), QStringLiteral("creator"),    QStringLiteral("title")};

QString insertValues(const QString& row) {
  return QStringLiteral("(%1) values (%2)").arg(kColumns.join(QStringLiteral(", ")), valuesOf(row).join(QStringLiteral(", ")));
}

QString assignments(const QString& row) {
  const QStringList values = valuesOf(row);
  QStringList set;
  for (qsizetype i = 0; i < kColumns.size(); ++i) set << kColumns[i] + QStringLiteral(" = ") + values[i];
  return set.join(QStringLiteral(", "));
}

QStringList schemaStatements() {
  return {
      QStringLiteral("create table if not exists job_keys (job_id text primary key, capture_id text not null, "
                     "stamp text not null, workspace_id text not null, creator text not null, title text not null, "
                     "portal_job_id text, portal_record_cached integer, portal_updated_at text)"),
      QStringLiteral("create index if not exists job_keys_capture on job_keys (capture_id)"),
      // The local pages: jobs of a workspace the portal does not hold, in date order.
      QStringLiteral("create index if not exists job_keys_local on job_keys (workspace_id, stamp, creator, title, "
                     "job_id) where portal_job_id is null"),
      QStringLiteral("create trigger if not exists job_keys_insert after insert on history begin "
                     "insert or replace into job_keys %1; end")
          .arg(insertValues(QStringLiteral("new."))),
      QStringLiteral("create trigger if not exists job_keys_update after update of id, stamp, title, workspace_id, "
                     "created_by_user_id on history begin "
                     "update job_keys set %1 where job_id = old.id; end")
          .arg(assignments(QStringLiteral("new."))),
      QStringLiteral("create trigger if not exists job_keys_delete after delete on history begin "
                     "delete from job_keys where job_id = old.id; end"),
  };
}

void fillRows(Sqlite::Connection& database) {
  database.exec(QStringLiteral("insert or ignore into job_keys (%1) select %2 from history")
                    .arg(kColumns.join(QStringLiteral(", ")), valuesOf(QString()).join(QStringLiteral(", "))));
}

const QString kUploadIndex = QStringLiteral("job_keys_upload");
const QStringList kUploadColumns{QStringLiteral("workspace_id"), QStringLiteral("stamp"),
                                 QStringLiteral("creator"), QStringLiteral("portal_job_id"),
                                 QStringLiteral("portal_record_cached"), QStringLiteral("job_id"),
                                 QStringLiteral("title")};

// The columns of an index in their order; none when there is no such index.
QStringList indexColumns(Sqlite::Connection& database, const QString& index) {
  QStringList columns;
  Sqlite::Statement info = database.prepare(QStringLiteral("pragma index_info(%1)").arg(index));
  while (info.step()) columns << info.columnText(2);
  return columns;
}

// Whether the statistics no longer show the planner the table's shape: none were gathered, the
// table holds more than twice the rows they were gathered on, or the local pages' index (the
// jobs the portal does not hold) has lost more than half the entries they give it. The upload of
// a large backlog empties that index; statistics of the backlog would have every count of the
// local pages read the whole upload index instead, a fifth of a second at 100,000 jobs.
bool statisticsStale(Sqlite::Connection& database) {
  if (!database.tableNames().contains(QStringLiteral("sqlite_stat1"), Qt::CaseInsensitive)) return true;
  Sqlite::Statement statistics = database.prepare(
      QStringLiteral("select (select count(*) from job_keys) > 2 * coalesce((select cast(stat as integer) "
                     "from sqlite_stat1 where tbl = 'job_keys' and idx is null), (select max(cast(stat as integer)) "
                     "from sqlite_stat1 where tbl = 'job_keys'), 0), coalesce((select cast(stat as integer) "
                     "from sqlite_stat1 where tbl = 'job_keys' and idx = 'job_keys_local'), 0)"));
  if (!statistics.step()) return false;
  if (statistics.columnInt64(0) != 0) return true;
  // A few entries more or less change no plan that matters; counting stops at half the entries.
  constexpr qint64 kFewestReconsidered = 1000;
  const qint64 localEntries = statistics.columnInt64(1);
  if (localEntries < kFewestReconsidered) return false;
  Sqlite::Statement counted = database.prepare(
      QStringLiteral("select count(*) from (select 1 from job_keys indexed by job_keys_local "
                     "where portal_job_id is null limit ?)"));
  counted.bindInt64(1, localEntries / 2 + 1);
  return counted.step() && counted.columnInt64(0) <= localEntries / 2;
}

}  // namespace

void create(Sqlite::Connection& database) {
  for (const QString& statement : schemaStatements()) database.exec(statement);
  completeSchema(database);
  fillRows(database);
}

void completeSchema(Sqlite::Connection& database) {
  const auto lock = database.lock();
  // An added column is null in every row, which is what a job not yet seen uploaded has; the
  // triggers of any version leave it alone or, replacing a row, null.
  if (!database.columnNames(QStringLiteral("job_keys")).contains(QStringLiteral("portal_record_cached"), Qt::CaseInsensitive))
    database.exec(QStringLiteral("alter table job_keys add column portal_record_cached integer"));
  // The portal's change time of the record a local job was last found to agree with: a page
  // listing the same job id and time needs neither its full record nor the cached copy of it.
  if (!database.columnNames(QStringLiteral("job_keys")).contains(QStringLiteral("portal_updated_at"), Qt::CaseInsensitive))
    database.exec(QStringLiteral("alter table job_keys add column portal_updated_at text"));
  // The upload's list (a workspace's jobs in date order with what tells the uploaded ones) and
  // every count of the local pages, read from the index alone. The counts need the title too:
  // this SQLite takes a partial index to cover a query only when the query's columns are among
  // its own, and job_keys_local lacks portal_job_id, so a count with a name read every row of the
  // table instead. An index of the earlier columns is made again with the title last; the
  // earlier columns keep their order, and an older copy's "if not exists" keeps this one.
  if (indexColumns(database, kUploadIndex) != kUploadColumns) {
    const bool widened = !indexColumns(database, kUploadIndex).isEmpty();
    if (widened) database.exec(QStringLiteral("drop index %1").arg(kUploadIndex));
    database.exec(QStringLiteral("create index if not exists %1 on job_keys (%2)")
                      .arg(kUploadIndex, kUploadColumns.join(QStringLiteral(", "))));
    // Dropping the index dropped its statistics, without which the planner misjudges it.
    if (widened) analyze(database);
  }
}

void fillMissing(Sqlite::Connection& database) {
  try {
    const auto lock = database.lock();
    if (!database.tableNames().contains(QStringLiteral("job_keys"), Qt::CaseInsensitive)) return;
    completeSchema(database);
    // Counting reads narrow indexes; the rows are only walked when a job has no key.
    Sqlite::Statement counts = database.prepare(
        QStringLiteral("select (select count(*) from history) - (select count(*) from job_keys)"));
    if (counts.step() && counts.columnInt64(0) != 0) {
      counts.reset();
      Sqlite::Transaction transaction(database);
      fillRows(database);
      transaction.commit();
    }
    if (statisticsStale(database)) analyze(database);
  } catch (const std::exception&) {
    // The jobs without a key stay out of the local pages until a later open fills them.
  }
}

void analyze(Sqlite::Connection& database) {
  const auto lock = database.lock();
  database.exec(QStringLiteral("analyze job_keys"));
}

QString workspaceCondition(bool includeUnbound) {
  return includeUnbound ? QStringLiteral("k.workspace_id in (?, '')") : QStringLiteral("k.workspace_id = ?");
}

QList<KeyedJob> jobsOfCaptures(Sqlite::Connection& database, const QString& workspaceID, bool includeUnbound,
                               const QSet<QString>& captureIDs) {
  QList<KeyedJob> jobs;
  if (captureIDs.isEmpty()) return jobs;
  const auto lock = database.lock();
  const QStringList captures(captureIDs.begin(), captureIDs.end());
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select k.job_id, k.capture_id, k.creator, k.portal_job_id, k.portal_updated_at from job_keys k where k.capture_id in (%1) and %2 "
                     "order by k.stamp, k.job_id")
          .arg(QStringList(captures.size(), QStringLiteral("?")).join(QLatin1Char(',')),
               workspaceCondition(includeUnbound)));
  int index = 1;
  for (const QString& capture : captures) query.bindText(index++, capture);
  query.bindText(index, NormalizedText(workspaceID));
  while (query.step()) jobs.append({query.columnText(0), query.columnText(1), query.columnText(2),
                 QVDPortal::PortalRevision(query.columnText(3), query.columnText(4))});
  return jobs;
}

}  // namespace T7NApp::HistoryJobKeys
