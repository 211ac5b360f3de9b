#include "job_history/HistoryPageSalvage.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <optional>

#include "job_history/HistoryJobRows.h"
#include "model/PatchSet.h"

using Sqlite::Connection;
using SqlitePages::Row;

namespace HistorySalvage {
namespace {

// The columns of the history's tables in their order when the file's schema does not read: as
// this version makes them, and as a file of the first version has them once brought forward
// (the columns added since at the end).
const QStringList kHistoryColumns{
    QStringLiteral("id"),   QStringLiteral("stamp"),        QStringLiteral("title"),
    QStringLiteral("comment"), QStringLiteral("data"),      QStringLiteral("workspace_id"),
    QStringLiteral("created_by_user_id"), QStringLiteral("created_by_email")};
const QStringList kFirstVersionHistoryColumns{
    QStringLiteral("id"),   QStringLiteral("stamp"),        QStringLiteral("comment"),
    QStringLiteral("data"), QStringLiteral("title"),        QStringLiteral("workspace_id"),
    QStringLiteral("created_by_user_id"), QStringLiteral("created_by_email")};
const QStringList kJobKeyColumns{QStringLiteral("job_id"),        QStringLiteral("capture_id"),
                                 QStringLiteral("stamp"),         QStringLiteral("workspace_id"),
                                 QStringLiteral("creator"),       QStringLiteral("title"),
                                 QStringLiteral("portal_job_id"), QStringLiteral("portal_record_cached"),
                                 QStringLiteral("portal_updated_at")};
const QStringList kPortalColumns{QStringLiteral("portal_job_id"), QStringLiteral("portal_record_cached"),
                                 QStringLiteral("portal_updated_at")};

struct Table {
  quint32 root = 0;
  QStringList columns;  // lower-cased, in the order of the rows' values
};

// The columns a table's statement makes, as SQLite itself reads the statement.
QStringList columnsOf(const QString& statement) {
  if (!statement.trimmed().startsWith(QLatin1String("create table"), Qt::CaseInsensitive)) return {};
  try {
    Connection scratch(QStringLiteral(":memory:"), {}, Connection::OpenMode::Create);
    scratch.prepare(statement).step();
    Sqlite::Statement names = scratch.prepare(QStringLiteral("select name from sqlite_master where type = 'table'"));
    if (!names.step()) return {};
    QStringList columns = scratch.columnNames(names.columnText(0));
    for (QString& column : columns) column = column.toLower();
    return columns;
  } catch (const Sqlite::SqliteException&) {
    return {};
  }
}

// The tables of the file's schema, by name in lower case, as far as its pages read.
QHash<QString, Table> schemaOf(const SqlitePages::File& pages, SqlitePages::PageMarks& marks) {
  QHash<QString, Table> tables;
  pages.tableRows(1, marks, [&](Row&& row) {
    if (row.values.size() < 5 || row.values[0].toString() != QLatin1String("table")) return;
    tables.insert(row.values[1].toString().toLower(),
                  {quint32(row.values[3].toLongLong()), columnsOf(row.values[4].toString())});
  });
  return tables;
}

bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString; }

QVariant valueOf(const Row& row, const QStringList& columns, const QString& column) {
  const qsizetype at = columns.indexOf(column);
  return at >= 0 && at < row.values.size() ? row.values[at] : QVariant();
}

void bind(Sqlite::Statement& statement, int index, const QVariant& value) {
  switch (value.typeId()) {
  case QMetaType::LongLong: statement.bindInt64(index, value.toLongLong()); break;
  case QMetaType::Double: statement.bindDouble(index, value.toDouble()); break;
  case QMetaType::QString: statement.bindText(index, value.toString()); break;
  case QMetaType::QByteArray: statement.bindBlob(index, value.toByteArray()); break;
  default: statement.bindNull(index);
  }
}

// Of the ways a history row may be laid out, the one under which the row reads as a job's
// record: an id, and the record's text naming that id. None for a row of another table.
std::optional<QStringList> recordLayout(const Row& row, const QStringList& known) {
  const QList<QStringList> layouts =
      known.isEmpty() ? QList<QStringList>{kHistoryColumns, kFirstVersionHistoryColumns} : QList<QStringList>{known};
  for (const QStringList& layout : layouts) {
    if (row.values.size() > layout.size()) continue;
    const QVariant id = valueOf(row, layout, QStringLiteral("id"));
    const QVariant data = valueOf(row, layout, QStringLiteral("data"));
    if (!isText(id) || !isText(data) || id.toString().trimmed().isEmpty()) continue;
    const QString record = data.toString();
    if (record.startsWith(QLatin1Char('{')) && record.contains(QStringLiteral("\"id\":\"%1\"").arg(id.toString())))
      return layout;
  }
  return std::nullopt;
}

// Whether the row reads as one of the narrow key rows: a job id and its capture id.
bool isJobKeyRow(const Row& row, const QStringList& layout) {
  static const QRegularExpression capture(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  return row.values.size() >= 6 && row.values.size() <= layout.size() && isText(row.values[0]) &&
         capture.match(row.values[1].toString()).hasMatch();
}

// Writes in shares, each a transaction of its own, so that the saves that go into the new
// history while the salvage runs wait for one share at most.
class Shares {
public:
  // `committed` is told after each share.
  Shares(Connection& into, std::function<void()> committed) : mInto(into), mCommitted(std::move(committed)) {}

  // Before a write: begins a share when none is open.
  void begin() {
    if (!mTransaction) mTransaction.emplace(mInto);
  }
  // After a write of about that many bytes: ends the share once it holds enough, or at once
  // when a save waits for the history.
  void wrote(qint64 bytes) {
    mBytes += bytes;
    if (mBytes >= kShareBytes || mInto.lockAwaited()) commit();
  }
  void commit() {
    if (!mTransaction) return;
    mTransaction->commit();
    mTransaction.reset();
    mBytes = 0;
    if (mCommitted) mCommitted();
  }

private:
  // Some tens of milliseconds of writing.
  static constexpr qint64 kShareBytes = 2 * 1024 * 1024;

  Connection& mInto;
  std::function<void()> mCommitted;
  std::optional<Sqlite::Transaction> mTransaction;
  qint64 mBytes = 0;
};

class PageSalvage {
public:
  PageSalvage(const SqlitePages::File& pages, Connection& into, SalvageProgress progress)
      : mPages(pages), mInto(into), mShares(into, [this] { tellProgress(); }), mMarks(pages.noMarks()),
        mProgress(std::move(progress)), mWork(pages.pageCount()) {}

  Salvaged run() {
    mSchema = schemaOf(mPages, mMarks);
    mJobsInFile = jobsCounted();
    mPages.markFreePages(mMarks);
    const bool keysWhole = walk(QStringLiteral("job_keys"), [this](Row&& row) { takeKey(row, keyColumns()); });
    // Whether the metadata and colour rows read whole decides where every job's come from: from
    // those rows, or made again from its record as its save wrote them.
    const auto name = [this](Row&& row) {
      if (!row.values.isEmpty() && isText(row.values[0])) mNamed.insert(row.values[0].toString());
    };
    const qint64 beforeSearchRows = marked(mMarks);
    const bool metadataWhole = walk(QStringLiteral("metadata"), name);
    const bool colorsWhole = walk(QStringLiteral("colors"), name);
    mSearchRowsFromRecords = !metadataWhole || !colorsWhole;
    // Read once more for their rows (copySearchRows).
    if (!mSearchRowsFromRecords) mWork += marked(mMarks) - beforeSearchRows;
    tellProgress();
    const QStringList records = historyColumns();
    const bool recordsWhole = walk(QStringLiteral("history"), [&](Row&& row) { takeRecord(row, records, true); });
    if (!recordsWhole || !keysWhole) scanCutOffLeaves();
    mFirstReadDone = true;
    if (!mSearchRowsFromRecords) copySearchRows();
    mShares.commit();
    mAgain = nullptr;
    if (mProgress) mProgress(mWork, mWork);
    return counts();
  }

  ~PageSalvage() {
    finalizeLocked(mRecordInsert);
    finalizeLocked(mPortalUpdate);
  }

private:
  // Saves use the new history on other threads between shares: a statement is finished with
  // the connection's lock held, as it is used.
  void finalizeLocked(std::optional<Sqlite::Statement>& statement) {
    const auto lock = mInto.lock();
    statement.reset();
  }

  QStringList historyColumns() const { return mSchema.value(QStringLiteral("history")).columns; }
  QStringList keyColumns() const {
    const QStringList known = mSchema.value(QStringLiteral("job_keys")).columns;
    return known.isEmpty() ? kJobKeyColumns : known;
  }

  // The rows of the table's tree as far as it reads; false when it did not read whole or the
  // schema does not say where it begins.
  bool walk(const QString& table, const std::function<void(Row&&)>& take) {
    return walk(table, take, mMarks);
  }
  bool walk(const QString& table, const std::function<void(Row&&)>& take, SqlitePages::PageMarks& marks) {
    const quint32 root = mSchema.value(table).root;
    return root != 0 && mPages.tableRows(root, marks, take);
  }

  Sqlite::Statement& recordInsert() {
    if (!mRecordInsert) {
      for (const QString& column : mInto.columnNames(QStringLiteral("history"))) mRecordColumns << column.toLower();
      QStringList placeholders;
      for (qsizetype i = 0; i < mRecordColumns.size(); ++i) placeholders << QStringLiteral("?");
      mRecordInsert.emplace(mInto.prepare(QStringLiteral("insert into history (%1) values (%2)")
                                              .arg(mRecordColumns.join(QStringLiteral(", ")),
                                                   placeholders.join(QStringLiteral(", ")))));
    }
    return *mRecordInsert;
  }

  // A row of the history's tree, taken as it is, or one found in a cut-off leaf, taken when it
  // reads as a job's record.
  void takeRecord(const Row& row, const QStringList& known, bool ofItsTree) {
    const auto layout = ofItsTree && !known.isEmpty() ? std::optional(known) : recordLayout(row, known);
    if (!layout || !isText(valueOf(row, *layout, QStringLiteral("id")))) return;
    const QString id = valueOf(row, *layout, QStringLiteral("id")).toString();
    if (mJobs.contains(id)) return;  // an older copy of a record found again
    mShares.begin();
    Sqlite::Statement& insert = recordInsert();
    insert.reset();
    insert.clearBindings();
    for (qsizetype i = 0; i < mRecordColumns.size(); ++i) bind(insert, int(i + 1), valueOf(row, *layout, mRecordColumns[i]));
    insert.step();
    const QString data = valueOf(row, *layout, QStringLiteral("data")).toString();
    if (mSearchRowsFromRecords) searchRowsFromRecord(id, data);
    mJobs.insert(id);
    // In the same share as the record: a sync that runs between shares would take a job without
    // them for one the portal does not hold yet.
    writePortalColumnsOf(id);
    mShares.wrote(data.size());
  }

  void searchRowsFromRecord(const QString& id, const QString& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) return;
    const QJsonObject record = document.object();
    try {
      T7NApp::InsertSearchRows(mInto, id, PatchSet(&record, true));
    } catch (const Sqlite::SqliteException&) {
      throw;
    } catch (const std::exception&) {
      // A record the job cannot be built from: the job stays, without search rows.
    }
  }

  void takeKey(const Row& row, const QStringList& layout) {
    if (!isJobKeyRow(row, layout)) return;
    QVariantList portal;
    for (const QString& column : kPortalColumns) portal << valueOf(row, layout, column);
    const QString id = row.values[0].toString();
    // The tree's row is the current one; a leaf it no longer reaches may hold an older copy.
    if (mKeys.contains(id)) return;
    mKeys.insert(id, portal);
    if (mJobs.contains(id)) {  // a key row found in the scan after its job's record
      mShares.begin();
      writePortalColumnsOf(id);
      mShares.wrote(64);
    }
  }

  // The leaves no tree reached hold the rows of a damaged page's children, or of every table
  // when the schema did not read: each is read for records and key rows.
  void scanCutOffLeaves() {
    const QStringList records = historyColumns();
    const QStringList keys = keyColumns();
    for (quint32 number = 1; number <= mPages.pageCount(); ++number) {
      if (mMarks[number]) continue;
      mMarks[number] = true;
      const auto rows = mPages.leafRows(number, mMarks);
      if (!rows) continue;
      for (const Row& row : *rows) {
        takeRecord(row, records, false);
        takeKey(row, keys);
      }
    }
  }

  // The metadata and colour rows of the jobs copied, as they read; the trees are read again,
  // their rows being too many to hold.
  void copySearchRows() {
    copyRowsOf(QStringLiteral("metadata"), QStringLiteral("insert into metadata (job_id, key, value) values (?, ?, ?)"), 3);
    copyRowsOf(QStringLiteral("colors"), QStringLiteral("insert into colors (job_id, color) values (?, ?)"), 2);
  }

  void copyRowsOf(const QString& table, const QString& sql, int width) {
    std::optional<Sqlite::Statement> insert;
    const auto finalized = qScopeGuard([&] { finalizeLocked(insert); });
    SqlitePages::PageMarks again = mPages.noMarks();
    mAgain = &again;
    const auto counted = qScopeGuard([&] {
      mReadAgain += marked(again);
      mAgain = nullptr;
    });
    walk(
        table,
        [&](Row&& row) {
          if (row.values.isEmpty() || !mJobs.contains(row.values[0].toString())) return;
          mShares.begin();
          if (!insert) insert.emplace(mInto.prepare(sql));
          insert->reset();
          for (int i = 0; i < width; ++i) bind(*insert, i + 1, row.values.value(i));
          insert->step();
          mShares.wrote(width * 16);
        },
        again);
  }

  static qint64 marked(const SqlitePages::PageMarks& marks) { return std::count(marks.cbegin(), marks.cend(), true); }

  // How far the salvage is, in pages read of those it reads: every page of the file once, and the
  // pages of the search rows again when they are copied as they read.
  void tellProgress() {
    if (!mProgress) return;
    qint64 done = mFirstReadDone ? mPages.pageCount() : marked(mMarks);
    done += mReadAgain + (mAgain ? marked(*mAgain) : 0);
    mProgress(std::min(done, mWork), mWork);
  }

  // What was known of the job's copy on the portal, so that it is not taken for a new job. Within
  // a share.
  void writePortalColumnsOf(const QString& id) {
    const QVariantList portal = mKeys.value(id);
    if (portal.value(0).isNull()) return;
    if (!mPortalUpdate) {
      mPortalUpdate.emplace(mInto.prepare(QStringLiteral(
          "update job_keys set portal_job_id = ?, portal_record_cached = ?, portal_updated_at = ? where job_id = ?")));
    }
    mPortalUpdate->reset();
    for (int i = 0; i < kPortalColumns.size(); ++i) bind(*mPortalUpdate, i + 1, portal.value(i));
    mPortalUpdate->bindText(4, id);
    mPortalUpdate->step();
  }

  // How many jobs the file held when it was last written, as the creators' usage table counts
  // them (kept by the history's triggers with every job saved or deleted): none when its pages
  // did not read. A cut or damaged page takes jobs with all the rows that would name them; the
  // usage table, small and written in place, still reads.
  std::optional<qint64> jobsCounted() const {
    const Table usage = mSchema.value(QStringLiteral("usage_creators"));
    // A table without row numbers is stored with its key columns first; these lead the table.
    const qsizetype jobs = usage.columns.indexOf(QStringLiteral("jobs"));
    if (usage.root == 0 || jobs < 0) return std::nullopt;
    qint64 total = 0;
    bool counts = true;
    SqlitePages::PageMarks own = mPages.noMarks();
    const bool whole = mPages.indexEntries(usage.root, own, [&](QVariantList&& entry) {
      const QVariant count = entry.value(jobs);
      if (count.typeId() == QMetaType::LongLong && count.toLongLong() >= 0) total += count.toLongLong();
      else counts = false;
    });
    if (!whole || !counts) return std::nullopt;
    return total;
  }

  // The jobs left behind: those some other row still names, and as many more as the file's count
  // says are missing beside them.
  Salvaged counts() const {
    QSet<QString> named = mNamed;
    for (auto key = mKeys.cbegin(); key != mKeys.cend(); ++key) named.insert(key.key());
    Salvaged salvaged;
    salvaged.recovered = int(mJobs.size());
    for (const QString& id : std::as_const(named)) {
      if (mJobs.contains(id)) continue;
      ++salvaged.lost;
      const QVariant portalJob = mKeys.value(id).value(0);
      if (!portalJob.isNull() && !portalJob.toString().trimmed().isEmpty()) ++salvaged.lostOnPortal;
      else if (!mKeys.contains(id)) ++salvaged.lostUntold;  // named by a colour or metadata row alone
    }
    if (mJobsInFile) {
      const qint64 missing = *mJobsInFile - salvaged.recovered;
      if (missing > salvaged.lost) {
        salvaged.lostUntold += int(missing - salvaged.lost);
        salvaged.lost = int(missing);
      }
    }
    salvaged.countRead = mJobsInFile.has_value();
    return salvaged;
  }

  const SqlitePages::File& mPages;
  Connection& mInto;
  Shares mShares;
  SqlitePages::PageMarks mMarks;
  QHash<QString, Table> mSchema;
  std::optional<qint64> mJobsInFile;
  SalvageProgress mProgress;
  qint64 mWork = 0;         // pages to read, counting those read twice twice
  bool mFirstReadDone = false;
  qint64 mReadAgain = 0;    // pages of the search rows' trees read again so far
  const SqlitePages::PageMarks* mAgain = nullptr;  // those of the tree being read again
  bool mSearchRowsFromRecords = false;
  QStringList mRecordColumns;
  std::optional<Sqlite::Statement> mRecordInsert;
  std::optional<Sqlite::Statement> mPortalUpdate;
  QSet<QString> mJobs;
  QSet<QString> mNamed;                // the jobs the metadata and colour rows name
  QHash<QString, QVariantList> mKeys;  // the portal columns, by job id
};

}  // namespace

Salvaged copyReadablePages(const SqlitePages::File& pages, Connection& into, const SalvageProgress& progress) {
  return PageSalvage(pages, into, progress).run();
}

}  // namespace HistorySalvage
