#include "database/SQLiteHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaMethod>
#include <QStringList>
#include <algorithm>

using Sqlite::Connection;

namespace {

// How long an open waits for another copy of the program: while that copy builds or upgrades the
// file, and otherwise (as the connection itself does). An upgrade that indexes a history of many thousand
// jobs takes minutes, which the waiting copy sits out rather than failing to open the file.
constexpr int kUpgradeWaitMs = 15 * 60000;
constexpr int kOrdinaryWaitMs = 5000;

const QString kCreateVersionTable = QStringLiteral("create table version ( vers integer );");

void recordVersion(Connection& database, qint64 version) {
  database.prepare(QStringLiteral("insert into version (vers) values (?)")).bindInt64(1, version).step();
}

// The page cache of an upgrade, and with it the most that one of its sorts holds in memory
// before it writes what it sorted so far to a temporary file (SQLite sorts in runs of the
// cache's size and merges them from the files).
constexpr int kUpgradeCacheKiB = 16 * 1024;

// An upgrade step that makes an index or counts over the rows of a large file sorts millions of
// values: in memory (this SQLite's default for temporary data) that took hundreds of megabytes.
// During the steps, sorts and temporary tables go to temporary files instead, which SQLite
// deletes as soon as it has opened them, so that no other program finds them by name; they hold
// the values being sorted, not enciphered, until the statement ends. Afterwards the connection's
// defaults come back (SQLite's own cache size, temporary data in memory).
void boundUpgradeMemory(Connection& database, bool upgrading) {
  database.tryExec(upgrading ? QStringLiteral("PRAGMA temp_store=FILE") : QStringLiteral("PRAGMA temp_store=DEFAULT"));
  database.tryExec(upgrading ? QStringLiteral("PRAGMA cache_size=-%1").arg(kUpgradeCacheKiB)
                             : QStringLiteral("PRAGMA cache_size=-2000"));
}

void removeWithJournal(const QString& file) {
  QFile::remove(file);
  QFile::remove(file + QStringLiteral("-journal"));
}

// Twice the file's length taken up to whole mebibytes, at most 64 MiB: room for the file to
// grow during the run without mapping more than a desktop program should.
qint64 memoryMapSize(qint64 fileBytes) {
  constexpr qint64 kMebibyte = 1048576;
  constexpr qint64 kLimit = Connection::kMostMappedBytes;
  const qint64 mebibytes = (std::min(fileBytes, kLimit) + kMebibyte - 1) / kMebibyte;
  return std::min(2 * mebibytes * kMebibyte, kLimit);
}

}  // namespace

std::shared_ptr<Connection> SQLiteHelper::openConnection(const QString& file, const QString& key, Connection::OpenMode mode) {
  auto database = std::make_shared<Connection>(file, key, mode, mOrigin, mNewFilePages);
  // One program writes at a time, through a rollback journal: no write-ahead log. A file written
  // at every save keeps its journal, emptied after each transaction: making and deleting it each
  // time changed the folder twice and synced it once, which on a busy disk took a 24-patch save
  // into a history of 10,000 jobs from 26-33 ms to 38-50 ms. An empty journal is no transaction
  // to SQLite, to earlier versions of the program and to the check after an unclean end alike;
  // a cut-off transaction's journal is played back as before.
  database->exec(mJournalKept ? QStringLiteral("PRAGMA journal_mode=TRUNCATE;") : QStringLiteral("PRAGMA journal_mode=DELETE;"));
  return database;
}

std::shared_ptr<Connection> SQLiteHelper::GetDatabase(const QString& file, const QString& key, qint64 version) {
  if (file.isEmpty()) return nullptr;
  const QString cipherKey = key.trimmed().isEmpty() ? QString() : key;
  if (QFileInfo::exists(file)) return OpenExisting(file, cipherKey, version);
  // Two copies of the program started together on a new home would both build the file under
  // the same temporary name and move it into place, each over the other's work. One builds while
  // the other waits, then opens what the first built. A copy killed while it built leaves a lock
  // that names a process no longer running, which the next one takes over at once.
  QLockFile building(file + QStringLiteral(".lock"));
  if (!building.tryLock(kUpgradeWaitMs)) {
    emit Error(SQLErrorType::CreateFailed);
    return nullptr;
  }
  return QFileInfo::exists(file) ? OpenExisting(file, cipherKey, version) : BuildNew(file, cipherKey, version);
}

std::shared_ptr<Connection> SQLiteHelper::BuildNew(const QString& file, const QString& key, qint64 version) {
  // The file is built under a temporary name and moved into place only when complete, so that
  // a failed or interrupted build never leaves a file that would pass for a finished database.
  const QString building = file + QStringLiteral(".new");
  removeWithJournal(building);
  bool built = false;
  try {
    built = buildSchema(*openConnection(building, key, Connection::OpenMode::Create), version);
  } catch (const std::exception&) {
    emit Error(SQLErrorType::UnexpectedFailure);
  }
  if (built) {
    try {
      if (QFile::rename(building, file)) {
        // A file that keeps its journal left it behind, empty, under the temporary name.
        QFile::remove(building + QStringLiteral("-journal"));
        return openConnection(file, key, Connection::OpenMode::OpenExisting);
      }
    } catch (const std::exception&) {
    }
    emit Error(SQLErrorType::UnexpectedFailure);
  }
  removeWithJournal(building);
  return nullptr;
}

bool SQLiteHelper::buildSchema(Connection& database, qint64 version) {
  // The file under its temporary name has no reader, and one left half-built by a crash is
  // built again: its dozens of statements go unsynced (each synced twice, they kept a new home's
  // start waiting most of a second on a busy disk). The version goes in last, synced, which takes
  // the whole file to the disk before it is moved into place.
  try {
    database.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    database.exec(kCreateVersionTable);
  } catch (const Sqlite::SqliteException&) {
    emit Error(SQLErrorType::CreateFailed);
    return false;
  }
  if (!(CreateTables && CreateTables(database) && AddInitialData && AddInitialData(database))) return false;
  try {
    database.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    recordVersion(database, version);
  } catch (const Sqlite::SqliteException&) {
    emit Error(SQLErrorType::CreateFailed);
    return false;
  }
  return true;
}

std::shared_ptr<Connection> SQLiteHelper::OpenExisting(const QString& file, const QString& key, qint64 version) {
  std::shared_ptr<Connection> database;
  try {
    database = openConnection(file, key, Connection::OpenMode::OpenExisting);
  } catch (const std::exception&) {
    emit Error(SQLErrorType::OpenFailed);
    return nullptr;
  }
  try {
    qint64 current = 0;
    if (!readVersion(*database, current)) {
      emit Error(SQLErrorType::VersionTableFailed);
      return nullptr;
    }
    // A file already above the wanted version is returned unchanged. While another copy of the
    // program takes a step, this one waits for the file longer than for an ordinary write.
    if (current < version) {
      database->tryExec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kUpgradeWaitMs));
      boundUpgradeMemory(*database, true);
    }
    while (current < version) {
      if (!upgradeStep(*database, current)) return nullptr;
    }
    boundUpgradeMemory(*database, false);
    database->tryExec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kOrdinaryWaitMs));
    return database;
  } catch (const std::exception&) {
    emit Error(SQLErrorType::UnexpectedFailure);
    return nullptr;
  }
}

bool SQLiteHelper::readVersion(Connection& database, qint64& version) {
  QStringList tables;
  try {
    tables = database.tableNames();
  } catch (const Sqlite::SqliteException&) {
    // Counts as no version table; creating one below then fails too when the file is unusable.
  }
  if (!tables.contains(QStringLiteral("version"), Qt::CaseInsensitive) && !database.tryExec(kCreateVersionTable)) return false;
  try {
    Sqlite::Statement query = database.prepare(QStringLiteral("select max(vers) as current_version from version;"));
    if (!query.step()) return false;
    version = query.columnInt64("current_version");
    return true;
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
}

bool SQLiteHelper::upgradeStep(Connection& database, qint64& version) {
  // The step and its version row commit together: a step is either recorded or not applied.
  Sqlite::Transaction transaction(database);
  // Another copy of the program may have taken the step while this one waited for the file:
  // the version is read again under the write lock, and a step already taken is not repeated.
  qint64 current = version;
  if (!readVersion(database, current)) {
    emit Error(SQLErrorType::VersionTableFailed);
    return false;
  }
  if (current > version) {
    transaction.commit();
    version = current;
    return true;
  }
  const qint64 reached = Update ? Update(database, version) : 0;
  // A step that does not advance would be asked for again and again. One whose transaction has
  // ended (SQLite rolls back by itself on some failures) must not have its version recorded alone.
  bool recorded = reached != -1 && reached > version && database.inTransaction();
  if (recorded) {
    try {
      recordVersion(database, reached);
    } catch (const Sqlite::SqliteException&) {
      recorded = false;
    }
  }
  if (!recorded) {
    transaction.rollback();
    emit Error(SQLErrorType::UpgradeFailed);
    return false;
  }
  transaction.commit();
  version = reached;
  return true;
}

bool SQLiteHelper::IsEventImplemented(const QString& eventName) const {
  const auto is = [&](const char* name) { return eventName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("CreateTables")) return bool(CreateTables);
  if (is("AddInitialData")) return bool(AddInitialData);
  if (is("Update")) return bool(Update);
  if (is("Error")) return isSignalConnected(QMetaMethod::fromSignal(&SQLiteHelper::Error));
  return false;
}

void SQLiteHelper::Optimize(Connection* database, qint64 megabytes) {
  if (!database) return;
  auto guard = database->lock();
  // The length as given: the pragmas below may write the first page of an empty file.
  const QFileInfo file(database->file());
  const bool onDisk = file.exists();
  const qint64 length = onDisk ? file.size() : 0;
  // A negative cache size counts kibibytes: 10 megabytes become 10000 KiB. SQLite holds the
  // figure in an int, hence the upper bound.
  const qint64 cacheKiB = std::clamp<qint64>(megabytes, 10, 2'000'000) * 1000;
  for (const QString& pragma : {QStringLiteral("PRAGMA synchronous=NORMAL;"), QStringLiteral("PRAGMA cache_size=-%1;").arg(cacheKiB),
                                QStringLiteral("PRAGMA temp_store=MEMORY;"), QStringLiteral("PRAGMA locking_mode=NORMAL;"),
                                QStringLiteral("PRAGMA automatic_index=ON;"), QStringLiteral("PRAGMA optimize;"),
                                QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL;")}) {
    database->tryExec(pragma);
  }
  if (onDisk) database->tryExec(QStringLiteral("PRAGMA mmap_size=%1").arg(memoryMapSize(length)));
}
