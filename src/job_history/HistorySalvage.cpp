#include "job_history/HistorySalvage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QVariant>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <sqlcipher/sqlite3.h>

#include "job_history/HistoryPageSalvage.h"
#include "platform/ProcessState.h"
#include "platform/SqlitePages.h"
#include "platform/UserActivity.h"

using Sqlite::Connection;

namespace {

const QString kJournalSuffix = QStringLiteral("-journal");
const QString kClosedSuffix = QStringLiteral(".closed");
const QString kSaltSuffix = QStringLiteral(".salt");

// The files a write of this run found damaged: their close is not noted, so that the next start
// checks them and repairs what it finds.
std::mutex gDamagedMutex;
QSet<QString> gFoundDamaged;

const ProcessState::OnReset kForgetFoundDamaged([] {
  const std::lock_guard guard(gDamagedMutex);
  gFoundDamaged.clear();
});

bool foundDamaged(const QString& file) {
  const std::lock_guard guard(gDamagedMutex);
  return gFoundDamaged.contains(QFileInfo(file).absoluteFilePath());
}
// How many times its own length a shortened file is made at most while it is opened.
constexpr int kMostLengthening = 16;

// Failures that come from the file's bytes, not from its key, its lock or the disk.
bool isDamage(const Sqlite::SqliteException& error) { return error.damage(); }

// The salt the file had while it was sound (see noteSalt); empty when none was kept.
QByteArray keptSaltOf(const QString& file) {
  QFile note(file + kSaltSuffix);
  return note.open(QIODevice::ReadOnly) ? note.read(64) : QByteArray();
}

// SQLCipher tells a damaged first page as it tells another key: "not a database". The key that
// reads the file's other pages tells the two apart, under the file's own salt, or under the one
// kept for it when its first bytes are destroyed too: a page of the file read with the kept salt
// is this file's, which another key or another file cannot give.
bool firstPageDamaged(const QString& file, const QString& key) {
  const SqlitePages::File pages(file, key, keptSaltOf(file));
  return !key.isEmpty() && pages.readable() && pages.page(1).isEmpty();
}

bool failsCheck(Connection& database) {
  try {
    const auto lock = database.lock();
    // The quick check reads every page and its structure without comparing the indexes with
    // their tables: enough to find what a cut or changed byte does to an enciphered file.
    Sqlite::Statement check = database.prepare(QStringLiteral("PRAGMA quick_check(1)"));
    return !check.step() || check.columnText(0) != QLatin1String("ok");
  } catch (const Sqlite::SqliteException& error) {
    return isDamage(error);
  }
}

// Rows of a table read by one slice of the check: a few large jobs, so that a write waits for
// one slice at most (some tens of milliseconds).
constexpr int kRowsPerSlice = 16;

QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Reads every row of the table with every value's bytes, which reads every page of the table and
// of the values that overflow it, in slices by row number. A table without row numbers (the
// small usage tables) is read in one go. A read that fails raises.
void tableReads(Connection& database, const QString& table, bool withoutRowid, const std::function<bool()>& stopped) {
  QStringList values;
  for (const QString& column : database.columnNames(table))
    values << QStringLiteral("length(cast(%1 as blob))").arg(quotedName(column));
  if (values.isEmpty()) return;
  if (withoutRowid) {
    Sqlite::Statement whole =
        database.prepare(QStringLiteral("select %1 from %2").arg(values.join(QStringLiteral(", ")), quotedName(table)));
    while (whole.step()) {
      // each step reads one row's values
    }
    return;
  }
  Sqlite::Statement slice = database.prepare(QStringLiteral("select rowid, %1 from %2 where rowid > ? order by rowid limit %3")
                                                 .arg(values.join(QStringLiteral(", ")), quotedName(table))
                                                 .arg(kRowsPerSlice));
  qint64 last = std::numeric_limits<qint64>::min();
  int rows = kRowsPerSlice;
  while (rows == kRowsPerSlice && !stopped()) {
    slice.bindInt64(1, last);
    for (rows = 0; slice.step(); ++rows) last = slice.columnInt64(0);
    slice.reset();  // ends the slice's read transaction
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

void walkReads(Connection& database, const std::function<bool()>& stopped) {
  QList<std::pair<QString, QString>> indexes;  // name, table
  QList<std::pair<QString, bool>> tables;  // name, without row numbers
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
  for (const auto& [table, withoutRowid] : tables) {
    if (stopped()) return;
    tableReads(database, table, withoutRowid, stopped);
  }
  for (qsizetype i = 0; i < indexes.size() && !stopped(); ++i)
    indexReads(database, indexes[i].first, indexes[i].second, definitions[i]);
}

// The columns the new table and the damaged one share, so that a file of an older schema gives
// what it has. Only names of the new table are ever put into a statement.
QStringList sharedColumns(Connection& from, Connection& into, const QString& table) {
  QStringList shared;
  const QStringList old = from.columnNames(table);
  for (const QString& column : into.columnNames(table)) {
    if (old.contains(column, Qt::CaseInsensitive)) shared << column;
  }
  return shared;
}

// The row numbers of the table as far as its pages read.
QList<qint64> readableRowIDs(Connection& from, const QString& table) {
  QList<qint64> ids;
  try {
    Sqlite::Statement rows = from.prepare(QStringLiteral("select rowid from %1").arg(table));
    while (rows.step()) ids << rows.columnInt64(0);
  } catch (const Sqlite::SqliteException&) {
  }
  return ids;
}

// Copies the rows of the table that read and that `keep` accepts (given the row's first shared
// column); the first columns of the rows copied.
QStringList copyRows(Connection& from, Connection& into, const QString& table,
                     const std::function<bool(const QString& first)>& keep) {
  QStringList copied;
  QStringList columns;
  try {
    columns = sharedColumns(from, into, table);
  } catch (const Sqlite::SqliteException&) {
    return copied;  // no schema to read the rows by
  }
  if (columns.isEmpty()) return copied;
  const QString list = columns.join(QStringLiteral(", "));
  Sqlite::Statement read = from.prepare(QStringLiteral("select %1 from %2 where rowid = ?").arg(list, table));
  QStringList placeholders;
  for (qsizetype i = 0; i < columns.size(); ++i) placeholders << QStringLiteral("?");
  Sqlite::Statement write = into.prepare(
      QStringLiteral("insert into %1 (%2) values (%3)").arg(table, list, placeholders.join(QStringLiteral(", "))));
  for (const qint64 id : readableRowIDs(from, table)) {
    QVariantList values;
    try {
      read.reset();
      read.bindInt64(1, id);
      if (!read.step()) continue;
      for (int column = 0; column < columns.size(); ++column)
        values << (read.isNull(column) ? QVariant() : QVariant(read.columnText(column)));
    } catch (const Sqlite::SqliteException&) {
      continue;  // a page of this row is damaged
    }
    if (!keep(values.first().toString())) continue;
    write.reset();
    write.clearBindings();
    for (int column = 0; column < values.size(); ++column) {
      if (values[column].isNull()) write.bindNull(column + 1);
      else write.bindText(column + 1, values[column].toString());
    }
    write.step();
    copied << values.first().toString();
  }
  return copied;
}

// SQLite refuses to open a file shorter than its first page says it is, as a file cut short
// by a full disk or a crash is. Zero bytes appended for the time of the copy (a sparse extension,
// which costs no room on the disk) let it open; the pages that are missing then read as damaged.
std::unique_ptr<Connection> openShortened(const QString& file, const QString& key, qint64 length) {
  for (int times = 1; times <= kMostLengthening; times *= 2) {
    if (times > 1 && !QFile::resize(file, length * times)) return nullptr;
    try {
      return std::make_unique<Connection>(file, key, Connection::OpenMode::OpenExisting);
    } catch (const Sqlite::SqliteException& error) {
      if (!isDamage(error)) return nullptr;
    }
  }
  return nullptr;
}

// What any write to the file, a cut, a copy over it or a change of its times alters: its size,
// its time of change to the nanosecond, and the time its metadata last changed, which no program
// can set back.
QByteArray identityOf(const QString& file) {
  std::error_code error;
  const auto changed = std::filesystem::last_write_time(file.toStdString(), error);
  if (error) return {};
  const QFileInfo info(file);
  return QByteArray::number(info.size()) + ' ' + QByteArray::number(qint64(changed.time_since_epoch().count())) + ' ' +
         QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch());
}

void noteClosed(const QString& file) {
  const QByteArray identity = identityOf(file);
  if (identity.isEmpty()) return;
  QFile note(file + kClosedSuffix);
  // A note that cannot be written costs the next start a check, nothing else.
  if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)) note.write(identity);
}

}  // namespace

namespace HistorySalvage {

bool unchangedSinceClosed(const QString& file) {
  QFile note(file + kClosedSuffix);
  if (!note.open(QIODevice::ReadOnly)) return false;
  const QByteArray noted = note.readAll();
  note.close();
  note.remove();
  return !noted.isEmpty() && noted == identityOf(file);
}

std::shared_ptr<Connection> closingNoted(std::shared_ptr<Connection> database, const QString& file,
                                         std::shared_ptr<const std::atomic<bool>> checkedSound) {
  if (!database) return database;
  Connection* connection = database.get();
  return std::shared_ptr<Connection>(connection, [database = std::move(database), file,
                                                  checkedSound = std::move(checkedSound)](Connection*) mutable {
    // A statement that found the file damaged, whatever it was for (a search, a save, a count),
    // leaves the next open to check the file and repair it.
    const bool damaged = database->foundDamaged();
    database.reset();  // closes the file, so that the note sees it as the next open will
    if ((!checkedSound || *checkedSound) && !damaged && !foundDamaged(file)) noteClosed(file);
  });
}

bool isDamaged(const std::shared_ptr<Connection>& opened, const QString& file, const QString& key) {
  if (opened) return failsCheck(*opened);
  if (!QFileInfo::exists(file)) return false;
  try {
    Connection probe(file, key, Connection::OpenMode::OpenExisting);
    return failsCheck(probe);
  } catch (const Sqlite::SqliteException& error) {
    return isDamage(error) || firstPageDamaged(file, key);
  }
}

bool isCutShort(Connection& opened) {
  try {
    const auto lock = opened.lock();
    Sqlite::Statement pages = opened.prepare(QStringLiteral("PRAGMA page_count"));
    Sqlite::Statement size = opened.prepare(QStringLiteral("PRAGMA page_size"));
    if (!pages.step() || !size.step()) return false;
    return QFileInfo(opened.file()).size() < pages.columnInt64(0) * size.columnInt64(0);
  } catch (const Sqlite::SqliteException& error) {
    return isDamage(error);
  }
}

bool isDamagedInSlices(const QString& file, const QString& key, const std::function<bool()>& stopped) {
  try {
    Connection own(file, key, Connection::OpenMode::OpenExisting);
    // Every place the walk asks whether to stop lies between two of its reads, no read
    // transaction open: the wait there holds up no write.
    walkReads(own, [&stopped] { return UserActivity::waitUntilIdle(stopped); });
    return false;
  } catch (const Sqlite::SqliteException& error) {
    return isDamage(error);
  }
}

CheckBehindWindow::CheckBehindWindow() {
  mThread.setMaxThreadCount(1);
  mThread.setThreadPriority(QThread::IdlePriority);
}

CheckBehindWindow::~CheckBehindWindow() {
  stop();
  mThread.waitForDone();
}

QFuture<bool> CheckBehindWindow::start(const QString& file, const QString& key) {
  return QtConcurrent::run(&mThread, [file, key, stopped = mStopped] {
    return isDamagedInSlices(file, key, [stopped] { return stopped->load(); });
  });
}

void CheckBehindWindow::stop() { *mStopped = true; }

void noteFoundDamaged(const QString& file) {
  const std::lock_guard guard(gDamagedMutex);
  gFoundDamaged.insert(QFileInfo(file).absoluteFilePath());
}

void noteSalt(const QString& file) {
  const QByteArray salt = SqlitePages::File::saltOf(file);
  if (salt.isEmpty() || keptSaltOf(file) == salt) return;
  // Written whole or not at all; one that cannot be written leaves a destroyed head unread, as
  // before there were notes.
  QSaveFile note(file + kSaltSuffix);
  if (note.open(QIODevice::WriteOnly) && note.write(salt) == salt.size()) note.commit();
}

QString keepAside(const QString& file) {
  QString aside = file + QStringLiteral(".damaged");
  for (int number = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + kJournalSuffix); ++number)
    aside = file + QStringLiteral(".damaged-%1").arg(number);
  if (!QFile::rename(file, aside)) return {};
  {
    const std::lock_guard guard(gDamagedMutex);
    gFoundDamaged.remove(QFileInfo(file).absoluteFilePath());  // the name goes to a new history
  }
  // A journal left beside the new file would be played back into it.
  const QString journal = file + kJournalSuffix;
  if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + kJournalSuffix)) QFile::remove(journal);
  // The salt goes with the file it belongs to; one left from an earlier file of the name is not
  // this one's.
  QFile::remove(aside + kSaltSuffix);
  if (!QFile::rename(file + kSaltSuffix, aside + kSaltSuffix)) QFile::remove(file + kSaltSuffix);
  return aside;
}

Salvaged copyReadableJobs(const QString& damagedFile, const QString& key, Connection& into,
                          const SalvageProgress& progress) {
  {
    const SqlitePages::File pages(damagedFile, key, keptSaltOf(damagedFile));
    if (pages.readable()) return copyReadablePages(pages, into, progress);
  }
  // Not enciphered as this program's SQLCipher writes (nor plain): only SQLite can read it, as
  // far as it reads. The file is given back its own length whatever happens here (see openShortened).
  const qint64 length = QFileInfo(damagedFile).size();
  const auto restoreLength = qScopeGuard([&] { QFile::resize(damagedFile, length); });
  const std::unique_ptr<Connection> from = openShortened(damagedFile, key, length);
  if (!from) return {};
  Sqlite::Transaction transaction(into);
  const QStringList jobs = copyRows(*from, into, QStringLiteral("history"), [](const QString&) { return true; });
  const QSet<QString> copied(jobs.begin(), jobs.end());
  const auto ofCopiedJob = [&copied](const QString& jobID) { return copied.contains(jobID); };
  copyRows(*from, into, QStringLiteral("metadata"), ofCopiedJob);
  copyRows(*from, into, QStringLiteral("colors"), ofCopiedJob);
  transaction.commit();
  Salvaged salvaged;
  salvaged.recovered = int(jobs.size());
  salvaged.countRead = false;  // nothing here counts what the file held
  return salvaged;
}

}  // namespace HistorySalvage
