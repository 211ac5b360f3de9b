#include "job_history/HistoryJobKeys.h"

#include <optional>

#include "portal_state/QVDPortal.h"

#include "job_history/HistoryJobColumns.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/HistoryStore.h"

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

const QString kTableStatement = QStringLiteral(
    "create table if not exists job_keys (job_id text primary key, capture_id text not null, "
    "stamp text not null, workspace_id text not null, creator text not null, title text not null, "
    "portal_job_id text, portal_record_cached integer, portal_updated_at text)");

// The table's indexes and the triggers that keep it in step with the history.
QStringList schemaStatements() {
  return {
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

// The rows of the jobs without one, from the search's index of the jobs' columns where the file
// has it: the workspace and the creator come after the record in each row of the history. In the
// order of the table's key, so that each key goes in after the one before instead of into the
// middle of the key's index, a page of it at a time.
void fillRows(Sqlite::Connection& database) {
  database.exec(QStringLiteral("insert or ignore into job_keys (%1) select %2 from %3 order by id")
                    .arg(kColumns.join(QStringLiteral(", ")), valuesOf(QString()).join(QStringLiteral(", ")),
                         HistorySearchSupport::jobColumns(database)));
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

// What changed since the planner's statistics were gathered, kept by triggers so that an open
// learns it without reading an index: the rows added, and the jobs that left the local pages
// (the jobs the portal does not hold) because the portal was found to hold them.
const QString kChangesTable = QStringLiteral("job_keys_since_statistics");

QStringList changeCountStatements() {
  return {
      QStringLiteral("create table if not exists %1 (added integer not null, uploaded integer not null)").arg(kChangesTable),
      QStringLiteral("insert into %1 (added, uploaded) select 0, 0 where not exists (select 1 from %1)").arg(kChangesTable),
      QStringLiteral("create trigger if not exists job_keys_count_insert after insert on job_keys begin "
                     "update %1 set added = added + 1; end")
          .arg(kChangesTable),
      QStringLiteral("create trigger if not exists job_keys_count_upload after update of portal_job_id on job_keys "
                     "when old.portal_job_id is null and new.portal_job_id is not null begin "
                     "update %1 set uploaded = uploaded + 1; end")
          .arg(kChangesTable),
  };
}

void countChanges(Sqlite::Connection& database) {
  for (const QString& statement : changeCountStatements()) database.exec(statement);
}

enum class Staleness { None, LocalPages, Table };

// Whether the statistics no longer show the planner the table's shape: none were gathered, the
// table took in more rows than they were gathered on, or more than half of the entries they give
// the local pages' index left it. The upload of a large backlog empties that index; statistics of
// the backlog would have every count of the local pages read the whole upload index instead, a
// fifth of a second at 100,000 jobs. Below a thousand entries no plan that matters changes.
Staleness staleness(Sqlite::Connection& database) {
  if (!database.tableNames().contains(QStringLiteral("sqlite_stat1"), Qt::CaseInsensitive)) return Staleness::Table;
  Sqlite::Statement statistics = database.prepare(
      QStringLiteral("select c.added > coalesce((select cast(stat as integer) from sqlite_stat1 where tbl = 'job_keys' "
                     "and idx is null), (select max(cast(stat as integer)) from sqlite_stat1 where tbl = 'job_keys'), 0), "
                     "c.uploaded, coalesce((select max(cast(stat as integer)) from sqlite_stat1 "
                     "where tbl = 'job_keys' and idx = 'job_keys_local'), 0) from %1 c")
          .arg(kChangesTable));
  if (!statistics.step()) return Staleness::Table;
  if (statistics.columnInt64(0) != 0) return Staleness::Table;
  constexpr qint64 kFewestReconsidered = 1000;
  const qint64 uploaded = statistics.columnInt64(1);
  const qint64 localEntries = statistics.columnInt64(2);
  return localEntries >= kFewestReconsidered && uploaded > localEntries / 2 ? Staleness::LocalPages : Staleness::None;
}

// Statistics and the changes counted since them go together, in the caller's transaction if any.
void gather(Sqlite::Connection& database, const QString& analysis, const QString& countsSince) {
  const auto lock = database.lock();
  std::optional<Sqlite::Transaction> transaction;
  if (!database.inTransaction()) transaction.emplace(database);
  countChanges(database);
  database.exec(analysis);
  database.exec(QStringLiteral("update %1 set %2").arg(kChangesTable, countsSince));
  if (transaction) transaction->commit();
}

// Whether the history holds jobs without a key. Counting reads narrow indexes; the rows are only
// walked when a job has no key.
bool keysMissing(Sqlite::Connection& database) {
  Sqlite::Statement counts =
      database.prepare(QStringLiteral("select (select count(*) from history) - (select count(*) from job_keys)"));
  return counts.step() && counts.columnInt64(0) != 0;
}

// The local pages' index alone: it reads only what is left in it.
void analyzeLocalPages(Sqlite::Connection& database) {
  gather(database, QStringLiteral("analyze job_keys_local"), QStringLiteral("uploaded = 0"));
}

}  // namespace

void create(Sqlite::Connection& database) {
  // The rows before the indexes and triggers: an index made over the rows sorts them once, where
  // one made before takes every row into its place as it comes, and the triggers would count
  // every row filled as a change since statistics that are still to be gathered.
  database.exec(kTableStatement);
  fillRows(database);
  for (const QString& statement : schemaStatements()) database.exec(statement);
  completeSchema(database);
}

void completeSchema(Sqlite::Connection& database) {
  const auto lock = database.lock();
  countChanges(database);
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

void fillMissing(Sqlite::Connection& database, bool othersMayHaveWritten) {
  try {
    const auto lock = database.lock();
    const QStringList tables = database.tableNames();
    if (!tables.contains(QStringLiteral("job_keys"), Qt::CaseInsensitive)) return;
    // Statistics gathered before the changes were counted may be of any age.
    const bool counted = tables.contains(kChangesTable, Qt::CaseInsensitive);
    completeSchema(database);
    const bool columnsMissing = othersMayHaveWritten && HistoryJobColumns::rowsMissing(database);
    if (columnsMissing || (othersMayHaveWritten && keysMissing(database))) {
      Sqlite::Transaction transaction(database);
      // The keys are filled from the jobs' own columns: those first.
      if (columnsMissing) HistoryJobColumns::fillMissing(database);
      if (keysMissing(database)) fillRows(database);
      transaction.commit();
    }
    switch (counted ? staleness(database) : Staleness::Table) {
      case Staleness::Table: analyze(database); break;
      case Staleness::LocalPages: analyzeLocalPages(database); break;
      case Staleness::None: break;
    }
  } catch (const std::exception&) {
    // The jobs without a key stay out of the local pages until a later open fills them.
  }
}

void analyze(Sqlite::Connection& database) {
  gather(database, QStringLiteral("analyze job_keys"), QStringLiteral("added = 0, uploaded = 0"));
}

void renewLocalPagesStatistics(Sqlite::Connection& database) {
  try {
    const auto lock = database.lock();
    if (staleness(database) == Staleness::LocalPages) analyzeLocalPages(database);
  } catch (const std::exception&) {
    // The local counts read more than they need until the next open tries again.
  }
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
