#include "job_history/HistoryUsage.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "job_history/HistorySearchSupport.h"
#include "platform/WorkPool.h"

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

// The count of the jobs there are. The jobs' workspace, creator and e-mail come from the jobs' own
// columns kept apart from their rows where the file has them (HistorySearchSupport::jobColumns):
// in the rows of the history they come after the record, which the read would otherwise go
// through for every job.
QString creatorsFill(const QString& jobColumns) {
  return QStringLiteral(
             "insert into usage_creators (workspace_id, user_id, email, jobs) select coalesce(workspace_id, ''), "
             "coalesce(created_by_user_id, ''), coalesce(created_by_email, ''), count(*) from %1 group by 1, 2, 3")
      .arg(jobColumns);
}

// A text's bytes behind their length, so that texts packed one after another never run together.
void pack(QByteArray& into, QByteArrayView text) {
  const auto length = qint32(text.size());
  into.append(reinterpret_cast<const char*>(&length), sizeof length);
  into.append(text);
}
QByteArray unpack(const char*& from) {
  qint32 length = 0;
  std::memcpy(&length, from, sizeof length);
  from += sizeof length;
  QByteArray text(from, length);
  from += length;
  return text;
}

// How a job identifier compares in the join of a counted row with the jobs' rows on h.id =
// x.job_id: both sides are columns, of text affinity and of none, so that SQLite compares the
// values as they are stored: equal in type and bytes.
QByteArray joinKey(QByteArrayView type, QByteArrayView id) {
  QByteArray key;
  key.reserve(type.size() + id.size() + 1);
  pack(key, type);
  key.append(id);
  return key;
}

// The counts of one counted table by owner and values, the owner as its place in the owners.
using Counts = QHash<QByteArray, qint64>;

// The counts of the counted tables, as the join of their rows with the jobs' rows grouped by the
// usage tables' columns gives them, gathered in one pass over each table's rows. In SQL that join
// sorted every colour row of the history (millions at 100,000 jobs) to group them, most of the
// usage tables' time; a history has few owners and names, and the counts are kept by them here.
class UsageCounts {
public:
  UsageCounts(Sqlite::Connection& database, const QString& jobColumns) : mDatabase(database) {
    Sqlite::Statement jobs = database.prepare(QStringLiteral("select typeof(id), id, %1, %2 from %3 where id is not null")
                                                  .arg(workspaceOf({}), creatorOf({}), jobColumns));
    QHash<QByteArray, qint32> owners;
    while (jobs.step()) {
      QByteArray owner;
      pack(owner, jobs.columnUtf8(2));
      pack(owner, jobs.columnUtf8(3));
      auto known = owners.find(owner);
      if (known == owners.end()) {
        known = owners.insert(owner, qint32(mOwners.size()));
        mOwners << owner;
      }
      // A job of two rows is counted under each, as the join counts it.
      mOwnersOfJob[joinKey(jobs.columnUtf8(0), jobs.columnUtf8(1))] << known.value();
    }
  }

  // The rows of each counted table counted: on several read-only connections to the source's
  // file at once where it has a pool and the tables are large, else on the connection.
  void count(const HistoryJobColumns::Source& source) {
    if (source.file.isEmpty() || !source.pool || !countInParallel(source)) {
      for (int table = 0; table < kTables; ++table) {
        mCounts[table].clear();
        Sqlite::Statement rows = mDatabase.prepare(rowsStatement(table, {}));
        countRows(rows, table, mCounts[table]);
      }
    }
  }

  void write() {
    for (int table = 0; table < kTables; ++table) write(table);
  }

private:
  static constexpr int kTables = 2;
  static const Counted& counted(int table) { return table == 0 ? kColours : kMetadata; }

  static QString rowsStatement(int table, const QString& condition) {
    return QStringLiteral("select typeof(job_id), job_id, %1 from %2 where job_id is not null %3")
        .arg(valuesOf(counted(table), {}).join(QStringLiteral(", ")), counted(table).table, condition);
  }

  // Counts the rows the statement gives; reads only what the constructor gathered, so that
  // several threads count at once.
  void countRows(Sqlite::Statement& rows, int table, Counts& counts) const {
    const int columns = int(counted(table).columns.size());
    QByteArray key;
    QByteArray values;
    while (rows.step()) {
      key.resize(0);
      pack(key, rows.columnUtf8(0));
      key.append(rows.columnUtf8(1));
      const auto owners = mOwnersOfJob.constFind(key);
      if (owners == mOwnersOfJob.cend()) continue;
      values.resize(0);
      for (int column = 0; column < columns; ++column) pack(values, rows.columnUtf8(2 + column));
      for (const qint32 owner : owners.value()) {
        QByteArray group(reinterpret_cast<const char*>(&owner), sizeof owner);
        counts[group + values] += 1;
      }
    }
  }

  // A range of rowids of one counted table.
  struct Range {
    int table;
    qint64 first;
    qint64 last;
  };

  // The tables read a range of rowids at a time on read-only connections, one to each of the
  // pool's helpers free now and the calling thread, each counting on its own: one thread took
  // over two seconds for the millions of colour rows of 100,000 jobs. The caller's
  // transaction has not changed the counted tables, so every reader sees the rows it counts.
  // False when there is too little to share or a reader failed (the file would not open beside
  // the upgrading connection, a statement failed): the caller counts on its connection then.
  bool countInParallel(const HistoryJobColumns::Source& source) {
    constexpr qint64 kFewestRowsShared = 20000;
    constexpr qint64 kRangesPerReader = 8;
    constexpr int kMostReaders = 8;
    const qsizetype readers = std::min(qsizetype(source.pool->helpers()) + 1, qsizetype(kMostReaders));
    if (readers < 2) return false;
    qint64 rows = 0;
    std::vector<Range> ranges;
    for (int table = 0; table < kTables; ++table) {
      Sqlite::Statement bounds = mDatabase.prepare(
          QStringLiteral("select min(rowid), max(rowid) from %1").arg(counted(table).table));
      if (!bounds.step() || bounds.isNull(0)) continue;
      // The span of rowids, which the bounds give without a count reading every row; unsigned,
      // so that rowids far apart (a negative one given by a writer) do not overflow it.
      const qint64 first = bounds.columnInt64(0);
      const qint64 last = bounds.columnInt64(1);
      const quint64 span = quint64(last) - quint64(first);
      rows += qint64(std::min<quint64>(span, quint64(kFewestRowsShared)));
      const quint64 width = span / quint64(readers * kRangesPerReader) + 1;
      for (quint64 offset = 0;; offset += width) {
        const qint64 from = qint64(quint64(first) + offset);
        const bool lastRange = span - offset < width;
        ranges.push_back({table, from, lastRange ? last : qint64(quint64(from) + width - 1)});
        if (lastRange) break;
      }
    }
    if (rows < kFewestRowsShared) return false;
    std::vector<std::array<Counts, kTables>> counts(readers);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const int pageSize = mDatabase.cipherPageSize();
    source.pool->run(readers, [&](qsizetype reader) {
      try {
        std::optional<Sqlite::Connection> connection;
        std::array<std::optional<Sqlite::Statement>, kTables> statements;
        for (std::size_t taken; !failed && (taken = next++) < ranges.size();) {
          const Range& range = ranges[taken];
          if (!connection) {
            connection.emplace(source.file, source.key, Sqlite::Connection::OpenMode::ReadOnly,
                               Sqlite::Connection::Origin::Ours, pageSize);
            // Each page is read once: a small cache keeps the readers' memory small.
            connection->exec(QStringLiteral("PRAGMA cache_size=-512"));
          }
          auto& statement = statements[range.table];
          if (!statement) statement.emplace(connection->prepare(rowsStatement(range.table, QStringLiteral("and rowid between ? and ?"))));
          statement->reset();
          statement->bindInt64(1, range.first).bindInt64(2, range.last);
          countRows(*statement, range.table, counts[reader][range.table]);
        }
      } catch (const std::exception&) {
        failed = true;
      }
    });
    if (failed) return false;
    for (int table = 0; table < kTables; ++table) {
      mCounts[table].clear();
      for (const auto& readerCounts : counts) {
        for (auto group = readerCounts[table].cbegin(); group != readerCounts[table].cend(); ++group)
          mCounts[table][group.key()] += group.value();
      }
    }
    return true;
  }

  void write(int table) {
    const Counted& counts = counted(table);
    Sqlite::Statement insert = mDatabase.prepare(QStringLiteral("insert into %1 (%2) values (?, ?%3, ?)")
                                                     .arg(counts.usage, columnList(counts),
                                                          QStringLiteral(", ?").repeated(counts.columns.size())));
    for (auto group = mCounts[table].cbegin(); group != mCounts[table].cend(); ++group) {
      qint32 owner = 0;
      std::memcpy(&owner, group.key().constData(), sizeof owner);
      const char* ownerAt = mOwners.at(owner).constData();
      const char* valueAt = group.key().constData() + sizeof owner;
      insert.reset();
      int index = 1;
      for (int part = 0; part < 2; ++part) insert.bindUtf8(index++, unpack(ownerAt));
      for (int column = 0; column < counts.columns.size(); ++column) insert.bindUtf8(index++, unpack(valueAt));
      insert.bindInt64(index, group.value());
      insert.step();
    }
  }

  Sqlite::Connection& mDatabase;
  QList<QByteArray> mOwners;  // workspace and creator, packed
  QHash<QByteArray, QVarLengthArray<qint32, 1>> mOwnersOfJob;  // by joinKey
  std::array<Counts, kTables> mCounts;
};

}  // namespace

void create(Sqlite::Connection& database, const HistoryJobColumns::Source& source) {
  const QString jobs = HistorySearchSupport::jobColumnsByID(database);
  for (const QString& statement : schemaStatements(jobs)) database.exec(statement);
  for (const QString& table : {QStringLiteral("usage_creators"), kColours.usage, kMetadata.usage})
    database.exec(QStringLiteral("delete from %1").arg(table));
  const QString jobColumns = HistorySearchSupport::jobColumns(database);
  database.exec(creatorsFill(jobColumns));
  UsageCounts counts(database, jobColumns);
  counts.count(source);
  counts.write();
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
