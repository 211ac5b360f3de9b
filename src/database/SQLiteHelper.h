#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "database/Sqlite.h"

// Base of every database whose schema changes between releases. GetDatabase hands back an open
// database at the wanted schema version or later: a new file is built at that version, an older
// one is upgraded one step at a time. The subclass supplies the schema through the events.
//
// Every database holds a table "version" with one row per version the file has reached; the
// file's version is the largest, and a missing or empty table counts as version 0.
class SQLiteHelper : public QObject {
  Q_OBJECT

public:
  enum class SQLErrorType {
    UnexpectedFailure = 0,   // anything the cases below do not cover
    VersionTableFailed = 2,  // opening: the version table cannot be made or read
    OpenFailed = 3,          // opening: the file cannot be opened (damaged, other key)
    CreateFailed = 5,        // building: the version table or its first row cannot be written
    UpgradeFailed = 7,       // an upgrade step refused, did not advance, or could not be recorded
  };
  Q_ENUM(SQLErrorType)

  explicit SQLiteHelper(QObject* parent = nullptr) : QObject(parent) {}

  // Events of a new file, raised in this order; unset, they answer false and no database is
  // returned. They run without a transaction of their own.
  std::function<bool(Sqlite::Connection& database)> CreateTables;
  std::function<bool(Sqlite::Connection& database)> AddInitialData;
  // One upgrade step from the file's current version: the version reached, which must be
  // higher, or -1 to refuse. It runs inside the step's transaction, so it must not begin one.
  // Unset, it answers 0, which refuses any file below the wanted version.
  std::function<qint64(Sqlite::Connection& database, qint64 currentVersion)> Update;

  // The open database, or nullptr when the file cannot be built, opened or upgraded. A key that
  // is empty or only blanks means no encryption. The database belongs to the caller.
  virtual std::shared_ptr<Sqlite::Connection> GetDatabase(const QString& file, const QString& key, qint64 version);

  // Whether the event of that name (CreateTables, AddInitialData, Update, Error) is handled.
  bool IsEventImplemented(const QString& eventName) const;

  // Tunes an open database: a page cache of at least 10 megabytes, memory for temporary data,
  // and a memory map of twice the file's size (up to 64 MiB). Statements that fail are passed
  // over; a missing database is ignored.
  static void Optimize(Sqlite::Connection* database, qint64 megabytes);

signals:
  void Error(SQLiteHelper::SQLErrorType type);

protected:
  // For a subclass whose files may come from outside the program (Sqlite::Connection::Origin).
  void setFileOrigin(Sqlite::Connection::Origin origin) { mOrigin = origin; }
  // For a subclass whose new files pay for larger cipher pages (Sqlite::Connection::kLargePages);
  // a file that is there already keeps its own.
  void setNewFilePages(int bytes) { mNewFilePages = bytes; }

private:
  std::shared_ptr<Sqlite::Connection> BuildNew(const QString& file, const QString& key, qint64 version);
  std::shared_ptr<Sqlite::Connection> OpenExisting(const QString& file, const QString& key, qint64 version);
  bool buildSchema(Sqlite::Connection& database, qint64 version);
  bool readVersion(Sqlite::Connection& database, qint64& version);
  bool upgradeStep(Sqlite::Connection& database, qint64& version);
  std::shared_ptr<Sqlite::Connection> openConnection(const QString& file, const QString& key, Sqlite::Connection::OpenMode mode);

  Sqlite::Connection::Origin mOrigin = Sqlite::Connection::Origin::Ours;
  int mNewFilePages = Sqlite::Connection::kSmallPages;
};
