// The check of a history after an unclean end: what a crash can have left unfinished, read in
// short slices behind the window.
//
// What a crash can damage. The history is written through SQLite's rollback journal
// (journal_mode=TRUNCATE) with synchronous=NORMAL: before a transaction changes a page of the file,
// the page as it was goes into the journal, the journal is synced, and only then are the file's
// pages written; the file is synced before the journal is emptied, which is the commit. So:
// - A crash of the program (a kill, a fault) loses nothing the system already holds: every
//   write it made is in the system's cache and reaches the disk. A transaction it cut off leaves
//   its journal behind, and SQLite plays that back at the next open, putting every page the
//   transaction changed back as it was. A cut-off transaction's own pages appended past the
//   file's old end are cut away with it.
// - A power cut or a crash of the system can also lose writes the system still held. Every
//   commit before the last one was synced and stays. The last transactions' writes may be torn
//   or missing, if the disk acknowledged a sync before its write reached the platter: those are
//   the pages of the newest jobs and the pages of the tables' trees they were filed into.
// - A journal the system did not write whole (a record torn, or the journal cut) is played back
//   only as far as SQLite finds its records whole: the pages it names after that stay as the
//   cut-off transaction left them, and any page of the file may be among them.
//
// Hence the check: the pages of every table's and index's tree (every row but the jobs'
// records, which are nearly all of a large history's bytes and which no finished commit leaves
// half-written), and the whole records of the newest jobs (kNewestJobsChecked), which the last
// transactions wrote.
// Reading a page deciphers it and checks its authentication code, so a torn page fails; reading
// a tree follows every link in it, so a page of the wrong version fails too. Only after a journal
// that SQLite could not play back whole is every page of the file read.

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

#include "job_history/HistorySalvage.h"
#include "platform/UserActivity.h"

using Sqlite::Connection;

namespace {

const QString kJournalSuffix = QStringLiteral("-journal");

// The table of the jobs and the column from which on its rows hold the job's record (some
// hundred kilobytes of a job of a few dozen patches) and what the record makes SQLite read to
// reach (the columns after it).
const QString kJobsTable = QStringLiteral("history");
const QString kRecordColumn = QStringLiteral("data");
// Rows read by one slice of the check, each slice a read transaction of its own, so that a write
// waits for one slice at most (some tens of milliseconds): a few jobs with their records, or many
// narrow rows.
constexpr int kRecordsPerSlice = 16;
constexpr int kNarrowRowsPerSlice = 1024;

bool isDamage(const Sqlite::SqliteException& error) { return error.damage(); }

QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// --- The journal a cut-off transaction left ----------------------------------------------------

// SQLite's rollback journal: a header of a sector's length, then the records of the pages as
// they were (page number, page, check sum), in one or more such segments.
const QByteArray kJournalMagic = QByteArray::fromHex("d9d505f920a163d7");
constexpr quint32 kRecordsToTheEnd = 0xffffffff;

quint32 bigEndian32(const uchar* bytes) {
  return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

bool isPowerOfTwoIn(quint32 value, quint32 least, quint32 most) {
  return value >= least && value <= most && (value & (value - 1)) == 0;
}

// Whether SQLite plays the whole journal back, as its playback reads it: up to the first segment
// header that is not one, every record there and its check sum right. A journal whose first
// segment holds no count of its records (nothing was synced, so the file was not written yet)
// counts as whole.
HistorySalvage::CutOffTransaction playback(const uchar* journal, qint64 size) {
  using HistorySalvage::CutOffTransaction;
  constexpr qint64 kHeaderFields = 28;
  if (size < kHeaderFields || QByteArray::fromRawData(reinterpret_cast<const char*>(journal), 8) != kJournalMagic)
    return CutOffTransaction::None;  // SQLite passes over it too
  const quint32 sector = bigEndian32(journal + 20);
  const quint32 pageSize = bigEndian32(journal + 24);
  if (!isPowerOfTwoIn(sector, 32, 65536) || !isPowerOfTwoIn(pageSize, 512, 65536))
    return CutOffTransaction::PartlyRestorable;  // SQLite refuses to play it back
  const qint64 recordSize = qint64(pageSize) + 8;
  qint64 header = 0;
  while (header + kHeaderFields <= size &&
         QByteArray::fromRawData(reinterpret_cast<const char*>(journal + header), 8) == kJournalMagic) {
    quint32 records = bigEndian32(journal + header + 8);
    const quint32 salt = bigEndian32(journal + header + 12);
    qint64 at = header + sector;
    if (records == kRecordsToTheEnd) records = quint32(std::max<qint64>(0, (size - at) / recordSize));
    for (quint32 record = 0; record < records; ++record, at += recordSize) {
      if (at + recordSize > size) return CutOffTransaction::PartlyRestorable;  // cut: SQLite stops here
      const uchar* page = journal + at + 4;
      quint32 sum = salt;
      for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200) sum += page[i];
      if (bigEndian32(journal + at) == 0 || sum != bigEndian32(page + pageSize))
        return CutOffTransaction::PartlyRestorable;  // torn: SQLite stops here
    }
    header = (at + sector - 1) / sector * sector;  // the next segment begins at a sector
  }
  return CutOffTransaction::Restorable;
}

// --- The slices -------------------------------------------------------------------------------

struct TableToRead {
  QString name;
  bool withoutRowid = false;
};

// Reads the rows of the table with the bytes of the given values, which reads every page they
// are on, in slices by row number, from `from` on (downwards when `newestFirst`) and at most
// `most` rows. A table without row numbers (the small usage tables) is read in one go. A read
// that fails raises.
void rowReads(Connection& database, const TableToRead& table, const QStringList& columns, int rowsPerSlice,
              const std::function<bool()>& stopped, bool newestFirst = false,
              qint64 most = std::numeric_limits<qint64>::max()) {
  QStringList values;
  for (const QString& column : columns) values << QStringLiteral("length(cast(%1 as blob))").arg(quotedName(column));
  if (values.isEmpty()) values << QStringLiteral("1");
  if (table.withoutRowid) {
    Sqlite::Statement whole =
        database.prepare(QStringLiteral("select %1 from %2").arg(values.join(QStringLiteral(", ")), quotedName(table.name)));
    while (whole.step()) {
      // each step reads one row's values
    }
    return;
  }
  Sqlite::Statement slice = database.prepare(QStringLiteral("select rowid, %1 from %2 where rowid %3 ? order by rowid %4 limit ?")
                                                 .arg(values.join(QStringLiteral(", ")), quotedName(table.name),
                                                      newestFirst ? QStringLiteral("<") : QStringLiteral(">"),
                                                      newestFirst ? QStringLiteral("desc") : QString()));
  qint64 last = newestFirst ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  for (qint64 left = most; left > 0 && !stopped();) {
    const int wanted = int(std::min<qint64>(rowsPerSlice, left));
    slice.bindInt64(1, last);
    slice.bindInt64(2, wanted);
    int rows = 0;
    for (; slice.step(); ++rows) last = slice.columnInt64(0);
    slice.reset();  // ends the slice's read transaction
    if (rows < wanted) return;
    left -= rows;
  }
}

// Reads every entry of the index, one read for the index; the indexes are small beside the
// jobs' records. A partial index is read with its own condition, without which it cannot be used.
void indexReads(Connection& database, const QString& index, const QString& table, const QString& sql) {
  const qsizetype where = sql.lastIndexOf(QStringLiteral(" where "), -1, Qt::CaseInsensitive);
  const QString condition = where < 0 ? QString() : sql.mid(where);
  Sqlite::Statement entries = database.prepare(QStringLiteral("select count(*) from (select 1 from %1 indexed by %2%3)")
                                                   .arg(quotedName(table), quotedName(index), condition));
  entries.step();
}

// Reads the file's tables and indexes: with `everyPage`, every row with all its values; else the
// jobs' records for the newest jobs only (see the top of the file).
void walkReads(Connection& database, bool everyPage, int newestJobs, const std::function<bool()>& stopped) {
  QList<std::pair<QString, QString>> indexes;  // name, table
  QList<TableToRead> tables;
  QStringList definitions;
  {
    Sqlite::Statement schema = database.prepare(
        QStringLiteral("select type, name, tbl_name, coalesce(sql, '') from sqlite_master where type in ('table', 'index')"));
    while (schema.step()) {
      if (schema.columnText(0) == QLatin1String("table")) {
        static const QRegularExpression withoutRowid(QStringLiteral("\\)\\s*without\\s+rowid\\s*;?\\s*$"),
                                                     QRegularExpression::CaseInsensitiveOption);
        tables.append({schema.columnText(1), withoutRowid.match(schema.columnText(3)).hasMatch()});
      } else if (!schema.columnText(3).isEmpty()) {  // an automatic index cannot be named in a query
        indexes.append({schema.columnText(1), schema.columnText(2)});
        definitions << schema.columnText(3);
      }
    }
  }
  for (const TableToRead& table : tables) {
    if (stopped()) return;
    const QStringList columns = database.columnNames(table.name);
    const qsizetype record = columns.indexOf(kRecordColumn);
    if (everyPage || table.withoutRowid || table.name.compare(kJobsTable, Qt::CaseInsensitive) != 0 || record < 0) {
      rowReads(database, table, columns, columns.contains(kRecordColumn) ? kRecordsPerSlice : kNarrowRowsPerSlice, stopped);
      continue;
    }
    // Every job's row up to its record: its cell in the table's tree.
    rowReads(database, table, columns.mid(0, record), kNarrowRowsPerSlice, stopped);
    rowReads(database, table, columns, kRecordsPerSlice, stopped, true, newestJobs);
  }
  for (qsizetype i = 0; i < indexes.size() && !stopped(); ++i)
    indexReads(database, indexes[i].first, indexes[i].second, definitions[i]);
}

}  // namespace

namespace HistorySalvage {

CutOffTransaction cutOffTransaction(const QString& file) {
  QFile journal(file + kJournalSuffix);
  // SQLite takes a journal that is empty or begins with a zero byte for none.
  if (!journal.open(QIODevice::ReadOnly) || journal.size() == 0) return CutOffTransaction::None;
  const qint64 size = journal.size();
  if (uchar* bytes = journal.map(0, size)) return playback(bytes, size);
  const QByteArray read = journal.readAll();
  return playback(reinterpret_cast<const uchar*>(read.constData()), read.size());
}

bool isDamagedInSlices(const QString& file, const QString& key, const std::function<bool()>& stopped, CheckExtent extent,
                       int newestJobs) {
  try {
    // At the page size new histories have, tried first: an older history opens at the second try.
    Connection own(file, key, Connection::OpenMode::OpenExisting, Connection::Origin::Ours, Connection::kLargePages);
    // Every place the walk asks whether to stop lies between two of its reads, no read
    // transaction open: the wait there holds up no write.
    walkReads(own, extent == CheckExtent::EveryPage, newestJobs,
              [&stopped] { return UserActivity::waitUntilIdle(stopped); });
    return false;
  } catch (const Sqlite::SqliteException& error) {
    return isDamage(error);
  }
}

CheckBehindWindow::CheckBehindWindow() {
  // One thread at the ordinary priority. At the lowest one it ran only on a processor no other
  // thread wanted, which a busy machine never has: the check of a few seconds' work took minutes.
  // It gives way to the user by waiting while they act (isDamagedInSlices).
  mThread.setMaxThreadCount(1);
}

CheckBehindWindow::~CheckBehindWindow() {
  stop();
  mThread.waitForDone();
}

QFuture<bool> CheckBehindWindow::start(const QString& file, const QString& key, CheckExtent extent) {
  return QtConcurrent::run(&mThread, [file, key, extent, stopped = mStopped] {
    return isDamagedInSlices(file, key, [stopped] { return stopped->load(); }, extent);
  });
}

void CheckBehindWindow::stop() { *mStopped = true; }

}  // namespace HistorySalvage
