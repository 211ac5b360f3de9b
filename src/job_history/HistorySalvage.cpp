#include "job_history/HistorySalvage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QVariant>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sqlcipher/sqlite3.h>

#include "job_history/HistoryPageSalvage.h"
#include "platform/ProcessState.h"
#include "database/SqlitePages.h"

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
      return std::make_unique<Connection>(file, key, Connection::OpenMode::OpenExisting, Connection::Origin::Ours,
                                          Connection::kLargePages);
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
