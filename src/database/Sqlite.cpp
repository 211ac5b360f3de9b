#include "database/Sqlite.h"

#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#include <sqlcipher/sqlite3.h>

#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/WriteFailure.h"

namespace Sqlite {

namespace {

// Another instance of the program may hold the file briefly; wait for it rather than fail.
constexpr int kBusyTimeoutMs = 5000;

QString fileLabel(const QString& file) { return QStringLiteral("“%1”").arg(QFileInfo(file).fileName()); }

// The system's reason behind a failed open or statement, for the box that tells of a failed
// save. A full file system that SQLite noticed by itself leaves no error number: it is told as one.
void noteSystemError(sqlite3* db, int code) {
  int systemError = db ? sqlite3_system_errno(db) : 0;
  if (systemError == 0 && (code & 0xff) == SQLITE_FULL) systemError = ENOSPC;
  if (systemError != 0) WriteFailure::note(systemError);
}

// What a file from outside may not do to us: fire triggers on our writes, or reach the
// tokenizer and extension loaders through its schema.
int distrustSchema(sqlite3* db) {
  for (const int option : {SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER,
                           SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION}) {
    const int code = sqlite3_db_config(db, option, 0, static_cast<int*>(nullptr));
    if (code != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

// What a statement on a file the user picked may do: read rows, count them and ask the two
// pragmas that read the schema. Everything else (writes, attaching, other functions, which a
// crafted schema could call) is refused when the statement is prepared.
int readingOnly(void*, int action, const char* first, const char* second, const char*, const char*) {
  switch (action) {
  case SQLITE_SELECT:
  case SQLITE_READ: return SQLITE_OK;
  case SQLITE_FUNCTION: return second && sqlite3_stricmp(second, "count") == 0 ? SQLITE_OK : SQLITE_DENY;
  case SQLITE_PRAGMA:
    return first && (sqlite3_stricmp(first, "table_info") == 0 || sqlite3_stricmp(first, "data_version") == 0)
               ? SQLITE_OK
               : SQLITE_DENY;
  default: return SQLITE_DENY;
  }
}

// Functions named in a file's schema run only when they are harmless; SQLite before 3.31 has
// neither switch, and there the authorizer of readingOnly keeps them out.
int distrustSchemaFunctions([[maybe_unused]] sqlite3* db) {
  int code = SQLITE_OK;
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
  code = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
#endif
#ifdef SQLITE_DBCONFIG_DEFENSIVE
  if (code == SQLITE_OK) code = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
#endif
  return code;
}

// The cipher page sizes to try for the file, the likelier first. SQLCipher writes no page size
// in the clear, and a page read at the wrong size fails its check as one read with the wrong key
// does; but a file holds whole pages, so a length that 4 KiB pages do not fill holds 1 KiB ones,
// and any other is likeliest of the size its kind of file is made with now. A new or empty file
// takes that size.
std::array<int, 2> pageSizesFor(const QString& file, int newFilePages) {
  const qint64 length = QFileInfo(file).size();
  if (length <= 0) return {newFilePages, 0};
  if (length % Connection::kLargePages != 0) return {Connection::kSmallPages, Connection::kLargePages};
  return {newFilePages, newFilePages == Connection::kLargePages ? Connection::kSmallPages : Connection::kLargePages};
}

// One of SQLite's figures of the connection, as it is now.
int statusNow(sqlite3* db, int which) {
  int current = 0;
  int highest = 0;
  if (sqlite3_db_status(db, which, &current, &highest, 0) != SQLITE_OK) return -1;
  return current;
}

}  // namespace

Connection::Connection(const QString& file, const QString& key, OpenMode mode, Origin origin, int newFilePages)
    : mFile(file) {
  if (file.isEmpty()) throw SqliteException(QStringLiteral("No database file was given."), SQLITE_CANTOPEN);
  if (newFilePages != kSmallPages && newFilePages != kLargePages)
    throw SqliteException(QStringLiteral("A new database file has pages of 1024 or 4096 bytes."), SQLITE_MISUSE);
  const bool untrusted = origin == Origin::Untrusted;
  const int access = mode == OpenMode::ReadOnly || untrusted ? SQLITE_OPEN_READONLY
                     : mode == OpenMode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                : SQLITE_OPEN_READWRITE;
  const int flags = access | SQLITE_OPEN_FULLMUTEX;
  int code = openHandle(flags, origin);
  if (code == SQLITE_OK && !key.isEmpty()) {
    const QByteArray keyBytes = key.toUtf8();
    const auto sizes = pageSizesFor(file, newFilePages);
    code = keyAndRead(keyBytes, sizes[0]);
    // Only a page that failed its check is worth a second try: a file that is missing, locked
    // or unreadable fails at any size.
    if (code == SQLITE_NOTADB && sizes[1] != 0) {
      sqlite3_close_v2(mDb);
      mDb = nullptr;
      code = openHandle(flags, origin);
      if (code == SQLITE_OK) code = keyAndRead(keyBytes, sizes[1]);
      if (code == SQLITE_OK) {
        qInfo().noquote() << QStringLiteral("The database %1 opened at %2-byte cipher pages, not at the %3 bytes tried first.")
                                 .arg(fileLabel(file))
                                 .arg(sizes[1])
                                 .arg(sizes[0]);
      }
    }
  } else if (code == SQLITE_OK) {
    code = checkCellsAndRead();
  }
  if (code != SQLITE_OK) {
    noteSystemError(mDb, code);
    const QString message = QStringLiteral("Could not open the database %1: %2. Check that the file is intact and the key is right.")
                                .arg(fileLabel(file), QString::fromUtf8(mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(code)));
    close();
    throw SqliteException(message, code);
  }
  if (origin != Origin::Ours) {
    try {
      refuseViews();
      if (untrusted) restrictToReading();
    } catch (...) {
      close();  // no destructor runs for a constructor that throws
      throw;
    }
  }
}

// The file opened through SQLite's own file layer, with the settings that must come before
// anything reads it.
int Connection::openHandle(int flags, Origin origin) {
  int code = sqlite3_open_v2(mFile.toUtf8().constData(), &mDb, flags, nullptr);
  // Before anything reads: the first read already waits for a writer in another program. A
  // connection setting, so it may come before the key.
  if (code == SQLITE_OK) code = sqlite3_busy_timeout(mDb, kBusyTimeoutMs);
  if (code == SQLITE_OK && origin != Origin::Ours) code = distrustSchema(mDb);
  if (code == SQLITE_OK && origin == Origin::Untrusted) code = distrustSchemaFunctions(mDb);
  return code;
}

// Every page's cells are checked against its bounds as the page is read: without it, a page
// whose cell points outside it has this SQLite read from memory it does not own, or crash, where
// with it the read fails as damage (SQLITE_CORRUPT). Then the first page is read: SQLCipher only
// notices a wrong key, a missing key or a wrong page size when it reads one.
int Connection::checkCellsAndRead() {
  const int code = sqlite3_exec(mDb, "PRAGMA cell_size_check=ON;", nullptr, nullptr, nullptr);
  return code == SQLITE_OK ? sqlite3_exec(mDb, "select count(*) from sqlite_master;", nullptr, nullptr, nullptr) : code;
}

// The key and the cipher page size handed to SQLCipher, both before the first page is read or
// written, and the first page read, where SQLCipher checks them.
int Connection::keyAndRead(const QByteArray& key, int pageSize) {
  int code = sqlite3_key(mDb, key.constData(), int(key.size()));
  if (code == SQLITE_OK) {
    const QByteArray pages = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize) + ";";
    code = sqlite3_exec(mDb, pages.constData(), nullptr, nullptr, nullptr);
  }
  if (code == SQLITE_OK) code = checkCellsAndRead();
  if (code == SQLITE_OK) mCipherPageSize = pageSize;
  return code;
}

void Connection::refuseViews() {
  Statement views = prepare(QStringLiteral("select count(*) from sqlite_master where type = 'view'"));
  if (views.step() && views.columnInt64(0) > 0) {
    throw SqliteException(QStringLiteral("The database %1 holds views, which a file from outside may not carry.").arg(fileLabel(mFile)),
                          SQLITE_AUTH);
  }
}

void Connection::refuseVirtualTables() {
  Statement tables = prepare(
      QStringLiteral("select count(*) from sqlite_master where type = 'table' and ltrim(sql) like 'create%virtual%'"));
  if (tables.step() && tables.columnInt64(0) > 0) {
    throw SqliteException(
        QStringLiteral("The database %1 holds virtual tables, which a file from outside may not carry.").arg(fileLabel(mFile)),
        SQLITE_AUTH);
  }
}

void Connection::restrictToReading() {
  refuseVirtualTables();
  exec(QStringLiteral("PRAGMA query_only=ON;"));
  if (const int code = sqlite3_set_authorizer(mDb, readingOnly, nullptr); code != SQLITE_OK)
    fail(QStringLiteral("The file could not be restricted to reading"), code);
}

void Connection::close() noexcept {
  std::lock_guard guard(mMutex);
  sqlite3_close_v2(mDb);
  mDb = nullptr;
}

void Connection::requireOpen() const {
  if (!mDb) throw SqliteException(QStringLiteral("The database %1 has been closed.").arg(fileLabel(mFile)), SQLITE_MISUSE);
}

Connection::~Connection() { sqlite3_close_v2(mDb); }

bool SqliteException::isDamage(int code) noexcept { return (code & 0xff) == SQLITE_CORRUPT; }

void Connection::noteDamage(int code) const {
  if (SqliteException::isDamage(code)) mFoundDamaged = true;
}

void Connection::fail(const QString& what, int code) const {
  noteSystemError(mDb, code);
  noteDamage(code);
  throw SqliteException(QStringLiteral("%1 in %2: %3").arg(what, fileLabel(mFile), QString::fromUtf8(sqlite3_errmsg(mDb))),
                        code);
}

void Connection::exec(const QString& sql) {
  requireOpen();
  char* error = nullptr;
  const int code = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (code == SQLITE_OK) return;
  noteSystemError(mDb, code);
  noteDamage(code);
  const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(code));
  sqlite3_free(error);
  throw SqliteException(QStringLiteral("A database statement failed in %1: %2").arg(fileLabel(mFile), message), code);
}

bool Connection::tryExec(const QString& sql) noexcept {
  if (!mDb) return false;
  const int code = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  noteDamage(code);
  return code == SQLITE_OK;
}

std::unique_lock<std::recursive_mutex> Connection::lock() {
  std::unique_lock held(mMutex, std::try_to_lock);
  if (held.owns_lock()) return held;
  mWaiting.fetch_add(1);
  held.lock();
  mWaiting.fetch_sub(1);
  return held;
}

std::unique_lock<std::recursive_mutex> Connection::lockAfterOthers() {
  while (lockAwaited()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  return lock();
}

void Connection::releaseCachedPages() noexcept {
  if (mDb) sqlite3_db_release_memory(mDb);
}

qint64 Connection::cachedPageBytes() const {
  requireOpen();
  int current = 0;
  int highest = 0;
  if (const int code = sqlite3_db_status(mDb, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0); code != SQLITE_OK)
    fail(QStringLiteral("The page cache's size could not be read"), code);
  return current;
}

Statement Connection::prepare(const QString& sql) {
  requireOpen();
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int code = sqlite3_prepare_v2(mDb, text.constData(), int(text.size()), &statement, &tail);
  if (code != SQLITE_OK) fail(QStringLiteral("A database statement could not be prepared"), code);
  Statement result(*this, statement);
  if (!statement || !QByteArray(tail).trimmed().isEmpty()) {
    throw SqliteException(QStringLiteral("Exactly one database statement must be prepared at a time."), SQLITE_MISUSE);
  }
  return result;
}

qint64 Connection::lastInsertRowId() const {
  requireOpen();
  return sqlite3_last_insert_rowid(mDb);
}

int Connection::changes() const {
  requireOpen();
  return sqlite3_changes(mDb);
}

std::pair<qint64, qint64> Connection::changeMark() {
  // data_version tells of other connections' commits only, the change count of our own writes.
  Statement version = prepare(QStringLiteral("pragma data_version"));
  if (!version.step()) fail(QStringLiteral("Reading the data version"), SQLITE_ERROR);
  return {version.columnInt64(0), sqlite3_total_changes(mDb)};
}

bool Connection::inTransaction() const { return mDb && sqlite3_get_autocommit(mDb) == 0; }

void Connection::setProgressHandler(int instructions, std::function<void()> handler) {
  requireOpen();
  mProgress = std::move(handler);
  if (!mProgress) {
    sqlite3_progress_handler(mDb, 0, nullptr, nullptr);
    return;
  }
  sqlite3_progress_handler(
      mDb, instructions,
      [](void* connection) {
        static_cast<Connection*>(connection)->mProgress();
        return 0;  // never interrupts
      },
      this);
}

qint64 Connection::pagesRead() const {
  requireOpen();
  return statusNow(mDb, SQLITE_DBSTATUS_CACHE_MISS);
}

QStringList Connection::tableNames() {
  Statement query = prepare(QStringLiteral("select name from sqlite_master where type = 'table'"));
  QStringList names;
  while (query.step()) names << query.columnText(0);
  return names;
}

QStringList Connection::columnNames(const QString& table) {
  // A pragma takes no bound values (and this SQLite predates pragma_table_info()), so the
  // name goes in as a quoted identifier: whatever it holds, it can only name a table.
  QString quoted = table;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  Statement query = prepare(QStringLiteral("pragma table_info(\"%1\")").arg(quoted));
  QStringList names;
  while (query.step()) names << query.columnText("name");
  return names;
}

Statement::Statement(Statement&& other) noexcept
    : mConnection(other.mConnection), mStatement(std::exchange(other.mStatement, nullptr)), mHasRow(other.mHasRow) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(mStatement);
    mConnection = other.mConnection;
    mStatement = std::exchange(other.mStatement, nullptr);
    mHasRow = other.mHasRow;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(mStatement); }

void Statement::checkBind(int code, int index) {
  if (code != SQLITE_OK) mConnection->fail(QStringLiteral("Value %1 could not be bound").arg(index), code);
}

int Statement::parameterIndex(std::string_view name) const {
  const int index = sqlite3_bind_parameter_index(mStatement, std::string(name).c_str());
  if (index == 0) {
    throw SqliteException(QStringLiteral("The statement has no parameter %1.").arg(QString::fromUtf8(name.data(), qsizetype(name.size()))),
                          SQLITE_RANGE);
  }
  return index;
}

Statement& Statement::bindNull(int index) {
  checkBind(sqlite3_bind_null(mStatement, index), index);
  return *this;
}

Statement& Statement::bindInt64(int index, qint64 value) {
  checkBind(sqlite3_bind_int64(mStatement, index, value), index);
  return *this;
}

Statement& Statement::bindDouble(int index, double value) {
  checkBind(sqlite3_bind_double(mStatement, index, value), index);
  return *this;
}

Statement& Statement::bindText(int index, const QString& text) { return bindUtf8(index, text.toUtf8()); }

Statement& Statement::bindUtf8(int index, const QByteArray& text) { return bindUtf8(index, text, SQLITE_TRANSIENT); }

Statement& Statement::bindUtf8Uncopied(int index, const QByteArray& text) {
  return bindUtf8(index, text, SQLITE_STATIC);
}

Statement& Statement::bindUtf8(int index, const QByteArray& text, void (*lifetime)(void*)) {
  // Empty text is still text, not NULL (which a null data pointer would bind).
  checkBind(sqlite3_bind_text64(mStatement, index, text.isEmpty() ? "" : text.constData(), sqlite3_uint64(text.size()),
                                lifetime, SQLITE_UTF8),
            index);
  return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& bytes) {
  // An empty blob is still a blob, not NULL (which a null data pointer would bind).
  checkBind(bytes.isEmpty() ? sqlite3_bind_zeroblob(mStatement, index, 0)
                            : sqlite3_bind_blob64(mStatement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                                  SQLITE_TRANSIENT),
            index);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(mStatement);
  mHasRow = code == SQLITE_ROW;
  if (code != SQLITE_ROW && code != SQLITE_DONE) mConnection->fail(QStringLiteral("A database statement failed"), code);
  return mHasRow;
}

void Statement::reset() {
  mHasRow = false;
  sqlite3_reset(mStatement);  // repeats the last step's error, which step() has already raised
}

void Statement::clearBindings() { sqlite3_clear_bindings(mStatement); }

int Statement::columnCount() const { return sqlite3_column_count(mStatement); }

QString Statement::columnName(int index) const {
  if (index < 0 || index >= columnCount()) throw SqliteException(QStringLiteral("No result column %1.").arg(index), SQLITE_RANGE);
  return QString::fromUtf8(sqlite3_column_name(mStatement, index));
}

int Statement::columnIndex(std::string_view name) const {
  const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
  for (int index = 0; index < columnCount(); ++index) {
    if (columnName(index).compare(wanted, Qt::CaseInsensitive) == 0) return index;
  }
  throw SqliteException(QStringLiteral("The statement has no result column %1.").arg(wanted), SQLITE_RANGE);
}

void Statement::checkColumn(int index) const {
  if (!mHasRow) throw SqliteException(QStringLiteral("No row has been stepped to."), SQLITE_MISUSE);
  if (index < 0 || index >= columnCount()) throw SqliteException(QStringLiteral("No result column %1.").arg(index), SQLITE_RANGE);
}

bool Statement::isNull(int index) const {
  checkColumn(index);
  return sqlite3_column_type(mStatement, index) == SQLITE_NULL;
}

qint64 Statement::columnInt64(int index) const {
  checkColumn(index);
  return sqlite3_column_int64(mStatement, index);
}

double Statement::columnDouble(int index) const {
  checkColumn(index);
  return sqlite3_column_double(mStatement, index);
}

QString Statement::columnText(int index) const {
  checkColumn(index);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, index));
  if (!text) return {};
  return QString::fromUtf8(text, sqlite3_column_bytes(mStatement, index));
}

QByteArrayView Statement::columnUtf8(int index) const {
  checkColumn(index);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, index));
  return text ? QByteArrayView(text, sqlite3_column_bytes(mStatement, index)) : QByteArrayView();
}

ValueHeads::ValueHeads(Connection& connection, const QString& table, const QString& column)
    : mConnection(connection), mLock(connection.lock()), mTable(table.toUtf8()), mColumn(column.toUtf8()) {}

ValueHeads::~ValueHeads() { close(); }

void ValueHeads::close() noexcept {
  sqlite3_blob_close(mBlob);
  mBlob = nullptr;
}

QByteArray ValueHeads::read(qint64 rowid, int bytes) {
  mConnection.requireOpen();
  // A handle that failed to move (no such row, no text) is spent: the next row opens a new one.
  const int opened = mBlob ? sqlite3_blob_reopen(mBlob, rowid)
                           : sqlite3_blob_open(mConnection.mDb, "main", mTable.constData(), mColumn.constData(), rowid, 0, &mBlob);
  QByteArray head;
  if (opened != SQLITE_OK) {
    mConnection.noteDamage(opened);
    close();
    return head;
  }
  head.resize(std::min(bytes, sqlite3_blob_bytes(mBlob)));
  if (const int code = sqlite3_blob_read(mBlob, head.data(), int(head.size()), 0); code != SQLITE_OK) {
    mConnection.noteDamage(code);
    head.clear();
    close();
  }
  return head;
}

QByteArray Statement::columnBlob(int index) const {
  checkColumn(index);
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(mStatement, index));
  const int size = sqlite3_column_bytes(mStatement, index);
  return bytes ? QByteArray(bytes, size) : QByteArray();
}

Transaction::Transaction(Connection& connection) : mConnection(connection), mLock(connection.lock()) {
  // Take the write lock at once, so that a transaction never fails half-way for want of it.
  mConnection.exec(QStringLiteral("begin immediate"));
}

Transaction::~Transaction() {
  if (mOpen && mConnection.inTransaction()) mConnection.tryExec(QStringLiteral("rollback"));
}

void Transaction::commit() {
  mConnection.exec(QStringLiteral("commit"));
  mOpen = false;
}

void Transaction::rollback() {
  mOpen = false;
  // Some failures (a full disk, an interrupt) have already rolled SQLite's transaction back.
  if (mConnection.inTransaction()) mConnection.exec(QStringLiteral("rollback"));
}

}  // namespace Sqlite
