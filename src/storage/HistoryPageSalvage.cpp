#include "storage/HistoryPageSalvage.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include "model/PatchSet.h"
#include "storage/HistoryJobRows.h"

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

class PageSalvage {
public:
  PageSalvage(const SqlitePages::File& pages, Connection& into) : mPages(pages), mInto(into), mMarks(pages.noMarks()) {}

  Salvaged run() {
    mSchema = schemaOf(mPages, mMarks);
    mPages.markFreePages(mMarks);
    prepareRecordInsert();
    const QStringList records = historyColumns();
    const bool recordsWhole = walk(QStringLiteral("history"), [&](Row&& row) { takeRecord(row, records, true); });
    const bool keysWhole = walk(QStringLiteral("job_keys"), [this](Row&& row) { takeKey(row, keyColumns()); });
    const bool metadataWhole = walk(QStringLiteral("metadata"), [this](Row&& row) { takeSearchRow(row, mMetadata); });
    const bool colorsWhole = walk(QStringLiteral("colors"), [this](Row&& row) { takeSearchRow(row, mColors); });
    if (!recordsWhole || !keysWhole) scanCutOffLeaves();
    writeSearchRows(metadataWhole && colorsWhole);
    writePortalColumns();
    return counts();
  }

private:
  QStringList historyColumns() const { return mSchema.value(QStringLiteral("history")).columns; }
  QStringList keyColumns() const {
    const QStringList known = mSchema.value(QStringLiteral("job_keys")).columns;
    return known.isEmpty() ? kJobKeyColumns : known;
  }

  // The rows of the table's tree as far as it reads; false when it did not read whole or the
  // schema does not say where it begins.
  bool walk(const QString& table, const std::function<void(Row&&)>& take) {
    const quint32 root = mSchema.value(table).root;
    return root != 0 && mPages.tableRows(root, mMarks, take);
  }

  void prepareRecordInsert() {
    for (const QString& column : mInto.columnNames(QStringLiteral("history"))) mRecordColumns << column.toLower();
    QStringList placeholders;
    for (qsizetype i = 0; i < mRecordColumns.size(); ++i) placeholders << QStringLiteral("?");
    mRecordInsert.emplace(mInto.prepare(QStringLiteral("insert into history (%1) values (%2)")
                                            .arg(mRecordColumns.join(QStringLiteral(", ")),
                                                 placeholders.join(QStringLiteral(", ")))));
  }

  // A row of the history's tree, taken as it is, or one found in a cut-off leaf, taken when it
  // reads as a job's record.
  void takeRecord(const Row& row, const QStringList& known, bool ofItsTree) {
    const auto layout = ofItsTree && !known.isEmpty() ? std::optional(known) : recordLayout(row, known);
    if (!layout || !isText(valueOf(row, *layout, QStringLiteral("id")))) return;
    const QString id = valueOf(row, *layout, QStringLiteral("id")).toString();
    if (mJobs.contains(id)) return;  // an older copy of a record found again
    Sqlite::Statement& insert = *mRecordInsert;
    insert.reset();
    insert.clearBindings();
    for (qsizetype i = 0; i < mRecordColumns.size(); ++i) bind(insert, int(i + 1), valueOf(row, *layout, mRecordColumns[i]));
    insert.step();
    mJobs.insert(id);
  }

  void takeKey(const Row& row, const QStringList& layout) {
    if (!isJobKeyRow(row, layout)) return;
    QVariantList portal;
    for (const QString& column : kPortalColumns) portal << valueOf(row, layout, column);
    mKeys.insert(row.values[0].toString(), portal);
  }

  void takeSearchRow(const Row& row, QHash<QString, QList<QVariantList>>& rows) {
    if (row.values.isEmpty() || !isText(row.values[0])) return;
    rows[row.values[0].toString()].append(row.values.mid(1));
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

  // The metadata and colour rows of the jobs copied: as they read when their tables read whole,
  // else made again from each job's record, as its save wrote them.
  void writeSearchRows(bool asTheyRead) {
    if (!asTheyRead) {
      Sqlite::Statement records = mInto.prepare(QStringLiteral("select id, data from history"));
      QList<std::pair<QString, QString>> jobs;
      while (records.step()) jobs.append({records.columnText(0), records.columnText(1)});
      for (const auto& [id, data] : jobs) {
        if (!rebuildSearchRows(id, data)) copySearchRows(id);
      }
      return;
    }
    for (const QString& id : std::as_const(mJobs)) copySearchRows(id);
  }

  bool rebuildSearchRows(const QString& id, const QString& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) return false;
    const QJsonObject record = document.object();
    std::optional<PatchSet> job;
    try {
      job.emplace(&record, true);
    } catch (const std::exception&) {
      return false;
    }
    T7NApp::InsertSearchRows(mInto, id, *job);
    return true;
  }

  void copySearchRows(const QString& id) {
    insertValues(QStringLiteral("insert into metadata (job_id, key, value) values (?, ?, ?)"), id, mMetadata.value(id), 2);
    insertValues(QStringLiteral("insert into colors (job_id, color) values (?, ?)"), id, mColors.value(id), 1);
  }

  void insertValues(const QString& sql, const QString& id, const QList<QVariantList>& rows, int width) {
    if (rows.isEmpty()) return;
    Sqlite::Statement insert = mInto.prepare(sql);
    for (const QVariantList& values : rows) {
      insert.reset();
      insert.bindText(1, id);
      for (int i = 0; i < width; ++i) bind(insert, i + 2, values.value(i));
      insert.step();
    }
  }

  // What was known of each job's copy on the portal, so that it is not taken for a new job.
  void writePortalColumns() {
    Sqlite::Statement update = mInto.prepare(QStringLiteral(
        "update job_keys set portal_job_id = ?, portal_record_cached = ?, portal_updated_at = ? where job_id = ?"));
    for (auto key = mKeys.cbegin(); key != mKeys.cend(); ++key) {
      if (!mJobs.contains(key.key()) || key.value().value(0).isNull()) continue;
      update.reset();
      for (int i = 0; i < kPortalColumns.size(); ++i) bind(update, i + 1, key.value().value(i));
      update.bindText(4, key.key());
      update.step();
    }
  }

  // The jobs left behind are those some other row still names.
  Salvaged counts() const {
    QSet<QString> named;
    for (const auto* rows : {&mMetadata, &mColors}) {
      for (auto job = rows->cbegin(); job != rows->cend(); ++job) named.insert(job.key());
    }
    for (auto key = mKeys.cbegin(); key != mKeys.cend(); ++key) named.insert(key.key());
    Salvaged salvaged;
    salvaged.recovered = int(mJobs.size());
    for (const QString& id : std::as_const(named)) {
      if (mJobs.contains(id)) continue;
      ++salvaged.lost;
      const QVariant portalJob = mKeys.value(id).value(0);
      if (!portalJob.isNull() && !portalJob.toString().trimmed().isEmpty()) ++salvaged.lostOnPortal;
    }
    return salvaged;
  }

  const SqlitePages::File& mPages;
  Connection& mInto;
  SqlitePages::PageMarks mMarks;
  QHash<QString, Table> mSchema;
  QStringList mRecordColumns;
  std::optional<Sqlite::Statement> mRecordInsert;
  QSet<QString> mJobs;
  QHash<QString, QVariantList> mKeys;  // the portal columns, by job id
  QHash<QString, QList<QVariantList>> mMetadata, mColors;  // the values after the job id, by job id
};

}  // namespace

Salvaged copyReadablePages(const SqlitePages::File& pages, Connection& into) {
  Sqlite::Transaction transaction(into);
  const Salvaged salvaged = PageSalvage(pages, into).run();
  transaction.commit();
  return salvaged;
}

}  // namespace HistorySalvage
