#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/Errors.h"

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

// A thin layer over SQLCipher's C API: a connection, prepared statements and a transaction
// guard. Values always travel as bound parameters; SQL text is only ever our own.
//
// Threads: a connection and its statements are used by one thread at a time. A connection
// shared between threads is guarded by its lock(): hold it for a whole operation or
// transaction, so that no other thread's statements slip in between. Transaction takes it
// itself. The lock is recursive, so an operation holding it may call others that take it too.
namespace Sqlite {

// A failure reported by SQLite, with its message and result code.
class SqliteException : public IOException {
public:
  SqliteException(const QString& message, int code) : IOException(message), mCode(code) {}
  int code() const noexcept { return mCode; }  // SQLite's primary result code
  // Whether SQLite found the file's bytes damaged ("database disk image is malformed"), rather
  // than a lock, a key, the disk or a statement of ours at fault.
  bool damage() const noexcept { return isDamage(mCode); }
  static bool isDamage(int code) noexcept;

private:
  int mCode;
};

class Statement;

class Connection {
public:
  // ReadOnly opens an existing file that nothing through this connection can change.
  enum class OpenMode { OpenExisting, Create, ReadOnly };
  // Where the file comes from. A file that came from outside (a library received from a server
  // or copied in by the user) may carry a schema crafted to run work of its own when we read or
  // write: its triggers never fire, its pages are checked as they are read, and a file holding
  // a view (which can make a plain select do endless work) does not open.
  // A file the user picked to be read (an import) is Untrusted: besides all of Outside, it opens
  // read-only whatever the mode, no virtual table may be in it, its schema may call no function
  // of its own, and the connection may only read rows and its own pragmas, with count() as its
  // only function.
  enum class Origin { Ours, Outside, Untrusted };

  // The sizes of the pages SQLCipher enciphers one by one. Every file the program wrote before
  // has SQLCipher 3's default of 1 KiB, which every earlier copy of the program reads; a file
  // that pays for larger pages (the history, whose jobs run to megabytes) is made at 4 KiB,
  // the default of SQLCipher's later versions.
  static constexpr int kSmallPages = 1024;
  static constexpr int kLargePages = 4096;

  // Opens the file, creating it in Create mode when missing. A non-empty key is handed to
  // SQLCipher before the first page is read or written, so a new file is enciphered with it,
  // at `newFilePages` bytes a page; a key of the form x'<64 hexadecimal digits>' is taken as the
  // raw cipher key, which spares the key derivation. An enciphered file that is there already
  // keeps the page size it was made with: the size its length and `newFilePages` suggest is
  // tried first, then the other one. The file is read once here: a damaged file, or one enciphered with another key
  // (or with a key when none is given, or none when one is), fails now rather than at first use.
  Connection(const QString& file, const QString& key, OpenMode mode, Origin origin = Origin::Ours,
             int newFilePages = kSmallPages);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const QString& file() const { return mFile; }
  // The size of the file's cipher pages; 0 for a file that is not enciphered.
  int cipherPageSize() const { return mCipherPageSize; }

  // Whether a statement on this connection has found the file damaged (SqliteException::damage):
  // what holds the file then treats it as a file that does not open, now or at its next open.
  bool foundDamaged() const { return mFoundDamaged.load(); }

  // Closes the file at once, also while others hold this connection; every later statement
  // fails with a SqliteException.
  void close() noexcept;
  bool isOpen() const { return mDb != nullptr; }

  // Runs one or more statements that take no values (schema, pragmas).
  void exec(const QString& sql);
  // As exec, but a failure only gives false (tuning statements that may be passed over).
  bool tryExec(const QString& sql) noexcept;
  // Compiles exactly one statement.
  Statement prepare(const QString& sql);

  qint64 lastInsertRowId() const;
  int changes() const;  // rows changed by the last insert, update or delete
  // Differs from an earlier answer once this connection has changed rows or another connection
  // has committed a change to the file; what was derived from the file may be kept while it stays.
  std::pair<qint64, qint64> changeMark();
  bool inTransaction() const;

  // Gives back the pages cached from the file that no statement holds. SQLite drops all of them
  // at the first read after another connection's commit, and that read waited for the freeing
  // of every page a large read on another thread had left: a thread that read much frees them
  // itself.
  void releaseCachedPages() noexcept;
  // The memory the connection's cache of the file's pages takes now, in bytes.
  qint64 cachedPageBytes() const;

  // Has `handler` called every `instructions` steps of SQLite's engine while a statement runs,
  // for telling how far a long statement has come; an empty handler takes it away. The handler
  // must not use the connection.
  void setProgressHandler(int instructions, std::function<void()> handler);
  // The pages read from the file into the cache since the connection opened.
  qint64 pagesRead() const;

  QStringList tableNames();
  QStringList columnNames(const QString& table);

  std::unique_lock<std::recursive_mutex> lock();
  // The lock for the next share of a long read off the user-interface thread, taken once no
  // other thread waits for it. The mutex is not fair: a reader that releases it and takes it
  // again at once keeps a waiting thread out, a search among them, until its whole read ends.
  // Never for a thread that holds the lock already, which would wait for itself.
  std::unique_lock<std::recursive_mutex> lockAfterOthers();
  // Whether another thread waits for the lock now.
  bool lockAwaited() const { return mWaiting.load() > 0; }

private:
  friend class Statement;
  friend class ValueHeads;
  [[noreturn]] void fail(const QString& what, int code) const;
  void noteDamage(int code) const;
  int openHandle(int flags, Origin origin);
  int checkCellsAndRead();
  int keyAndRead(const QByteArray& key, int pageSize);
  void requireOpen() const;
  void refuseViews();
  void refuseVirtualTables();
  void restrictToReading();

  sqlite3* mDb = nullptr;
  QString mFile;
  int mCipherPageSize = 0;
  std::recursive_mutex mMutex;
  std::atomic<int> mWaiting{0};  // threads blocked in lock()
  std::function<void()> mProgress;
  mutable std::atomic<bool> mFoundDamaged{false};
};

// One prepared statement. Parameters are numbered from 1 or named as written in the SQL
// (":name", "@name", "$name"); columns are numbered from 0 or named by their result name,
// without regard to case. Column readers are only valid while step() reports a row. A statement
// must not outlive its connection.
class Statement {
public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bindNull(int index);
  Statement& bindInt64(int index, qint64 value);
  Statement& bindDouble(int index, double value);
  Statement& bindText(int index, const QString& text);
  // Text already in UTF-8, bound as it is: spares a large text its conversions to and from QString.
  Statement& bindUtf8(int index, const QByteArray& text);
  // The same without a copy, for a text of megabytes: it must stay alive and unchanged until the
  // statement has been stepped for the last time with it.
  Statement& bindUtf8Uncopied(int index, const QByteArray& text);
  Statement& bindBlob(int index, const QByteArray& bytes);
  Statement& bindNull(std::string_view name) { return bindNull(parameterIndex(name)); }
  Statement& bindInt64(std::string_view name, qint64 value) { return bindInt64(parameterIndex(name), value); }
  Statement& bindDouble(std::string_view name, double value) { return bindDouble(parameterIndex(name), value); }
  Statement& bindText(std::string_view name, const QString& text) { return bindText(parameterIndex(name), text); }
  Statement& bindBlob(std::string_view name, const QByteArray& bytes) { return bindBlob(parameterIndex(name), bytes); }

  // True when a row is ready to be read, false once the statement has run to its end.
  bool step();
  // Makes the statement ready to run again; bound values stay until clearBindings().
  void reset();
  void clearBindings();

  int columnCount() const;
  QString columnName(int index) const;
  int columnIndex(std::string_view name) const;
  bool isNull(int index) const;
  qint64 columnInt64(int index) const;
  double columnDouble(int index) const;
  QString columnText(int index) const;  // a null QString for NULL
  // The text as SQLite holds it, in UTF-8, without a copy: valid until the statement steps again.
  QByteArrayView columnUtf8(int index) const;
  QByteArray columnBlob(int index) const;
  bool isNull(std::string_view name) const { return isNull(columnIndex(name)); }
  qint64 columnInt64(std::string_view name) const { return columnInt64(columnIndex(name)); }
  double columnDouble(std::string_view name) const { return columnDouble(columnIndex(name)); }
  QString columnText(std::string_view name) const { return columnText(columnIndex(name)); }
  QByteArray columnBlob(std::string_view name) const { return columnBlob(columnIndex(name)); }

private:
  friend class Connection;
  Statement(Connection& connection, sqlite3_stmt* statement) : mConnection(&connection), mStatement(statement) {}
  int parameterIndex(std::string_view name) const;
  void checkBind(int code, int index);
  void checkColumn(int index) const;
  // SQLite's destructor argument: whether it copies the text or takes it as it stands.
  Statement& bindUtf8(int index, const QByteArray& text, void (*lifetime)(void*));

  Connection* mConnection;
  sqlite3_stmt* mStatement;
  bool mHasRow = false;
};

// The first bytes of a text or blob column's values, row after row, read without the rest: a
// large value's pages are read and deciphered only as far as asked. One handle serves every row,
// moved from row to row rather than looked up anew, which costs SQLite as much as the read of a
// short head. Holds the connection's lock while it lives.
class ValueHeads {
public:
  ValueHeads(Connection& connection, const QString& table, const QString& column);
  ~ValueHeads();
  ValueHeads(const ValueHeads&) = delete;
  ValueHeads& operator=(const ValueHeads&) = delete;

  // The first `bytes` bytes of the value in the row of that rowid. Empty when the value is NULL,
  // neither text nor a blob, or the row is not there.
  QByteArray read(qint64 rowid, int bytes);

private:
  void close() noexcept;

  Connection& mConnection;
  std::unique_lock<std::recursive_mutex> mLock;
  QByteArray mTable;
  QByteArray mColumn;
  sqlite3_blob* mBlob = nullptr;
};

// Begins a transaction and holds the connection's lock until it ends. Without commit() the
// transaction is rolled back when the guard goes out of scope, also when an exception passes.
class Transaction {
public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  void rollback();

private:
  Connection& mConnection;
  std::unique_lock<std::recursive_mutex> mLock;
  bool mOpen = true;
};

}  // namespace Sqlite
