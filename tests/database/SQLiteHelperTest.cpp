/*
 * Runs a database helper against real SQLite files in a temporary folder and checks how it
 * creates, upgrades, refuses and tunes them. The helper calls back into functions that the caller
 * assigns: CreateTables and then AddInitialData for a new file, Update once per step for an older
 * one. Here these callbacks write their names to a list, so the order of calls can be compared as
 * plain text. The stored state is read back through a connection of the test's own, not through
 * the helper.
 */
#include <QFile>
#include <QDir>

#include "database/SQLiteHelper.h"
#include "support/TempFolder.h"

using Sqlite::Connection;
using ErrorType = SQLiteHelper::SQLErrorType;

namespace {

// A helper whose events record themselves and build a small schema: a table "items" at
// creation, and one table "step<N>" per upgrade step from version N.
class SQLiteHelperTest : public TempFolderTest {
protected:
  SQLiteHelperTest() {
    // The Error signal is connected once, while the callbacks are assigned by a separate method
    // that a test can call again after replacing them. Connecting there as well would record each
    // error twice.
    handleEvents();
    QObject::connect(&helper, &SQLiteHelper::Error, [this](ErrorType type) { events << QString("Error %1").arg(int(type)); });
  }

  void handleEvents() {
    helper.CreateTables = [this](Connection& db) {
      events << "CreateTables";
      db.exec("create table items (name text)");
      return true;
    };
    helper.AddInitialData = [this](Connection&) {
      events << "AddInitialData";
      return true;
    };
    helper.Update = [this](Connection& db, qint64 version) {
      // The note is added only when no transaction is open, so a plain "Update 1" in an expected
      // list also proves that the step ran inside one.
      events << QString("Update %1%2").arg(version).arg(db.inTransaction() ? "" : " outside a transaction");
      db.exec(QString("create table step%1 (x)").arg(version));
      // The return value is the version now reached, which the helper records and continues from.
      return version + 1;
    };
  }

  QString file() const { return path("test.db"); }

  // Writes a file by hand: the statements, then the version rows.
  void makeFile(const QStringList& statements, const QList<qint64>& versions = {}, const QString& key = {}) {
    // The connection is closed on return, so the helper finds a finished file. Passing versions
    // requires a statement that creates the version table.
    Connection db(file(), key, Connection::OpenMode::Create);
    for (const QString& statement : statements) db.exec(statement);
    for (qint64 version : versions) db.prepare("insert into version values (?)").bindInt64(1, version).step();
  }

  static QList<qint64> versions(Connection& db) {
    QList<qint64> rows;
    // Read in order of insertion, so the rows show the history of the file: {1, 2, 3} means that
    // it began at 1 and took two steps.
    Sqlite::Statement query = db.prepare("select vers from version order by rowid");
    while (query.step()) rows << query.columnInt64(0);
    return rows;
  }
  QList<qint64> storedVersions(const QString& key = {}) const {
    Connection db(file(), key, Connection::OpenMode::OpenExisting);
    return versions(db);
  }
  QStringList storedTables(const QString& key = {}) const {
    // Sorted, because the expected lists are alphabetical and the order of creation does not
    // matter.
    QStringList tables = Connection(file(), key, Connection::OpenMode::OpenExisting).tableNames();
    tables.sort();
    return tables;
  }
  QStringList folderEntries() const { return QDir(root()).entryList(QDir::Files); }

  SQLiteHelper helper;
  QStringList events;
};

TEST_F(SQLiteHelperTest, ANewFileIsBuiltAtTheWantedVersion) {
  // The second key has blanks around it on purpose: it must be used exactly as given, as the two
  // failing reads below show.
  for (const QString& key : {QString(), QString(" secret ")}) {
    SCOPED_TRACE(key.toStdString());
    QFile::remove(file());
    events.clear();
    auto db = helper.GetDatabase(file(), key, 4);
    ASSERT_TRUE(db);
    EXPECT_EQ(events, QStringList({"CreateTables", "AddInitialData"}));
    // A new file gets one row with the wanted version and runs no upgrade steps, so CreateTables
    // has to build the newest schema directly.
    EXPECT_EQ(versions(*db), QList<qint64>{4});
    EXPECT_EQ(db->file(), file());
    // Closes the file before the folder is listed and the file is opened again.
    db.reset();
    EXPECT_EQ(folderEntries(), QStringList{"test.db"});
    EXPECT_EQ(storedTables(key), QStringList({"items", "version"}));
    if (!key.isEmpty()) {
      EXPECT_THROW(storedTables(), Sqlite::SqliteException);
      EXPECT_THROW(storedTables("secret"), Sqlite::SqliteException);  // the untrimmed key is the key
    }
  }
}

// A file that keeps its journal between transactions leaves nothing of its building behind: the
// empty journal of the temporary name goes with it.
TEST_F(SQLiteHelperTest, ANewFileThatKeepsItsJournalLeavesNothingOfItsBuilding) {
  struct JournalKeeping : SQLiteHelper {
    JournalKeeping() { keepJournalFile(); }
  } keeping;
  keeping.CreateTables = [](Connection& db) {
    db.exec("create table items (name text)");
    return true;
  };
  keeping.AddInitialData = [](Connection&) { return true; };
  auto db = keeping.GetDatabase(file(), {}, 4);
  ASSERT_TRUE(db);
  // A write after the build, so that the journal found below belongs to the final file name.
  db->exec("insert into items values ('one')");
  db.reset();
  EXPECT_EQ(folderEntries(), QStringList({"test.db", "test.db-journal"}));
}

TEST_F(SQLiteHelperTest, AKeyOfBlanksMeansNoEncryption) {
  ASSERT_TRUE(helper.GetDatabase(file(), "   ", 1));
  // Reading without a key succeeds only if the file was written unencrypted.
  EXPECT_EQ(storedVersions(), QList<qint64>{1});
  EXPECT_TRUE(helper.GetDatabase(file(), "\t ", 1));
}

TEST_F(SQLiteHelperTest, ABuildThatFailsLeavesNoFile) {
  // Each case breaks one callback and lists what is recorded before the build stops. A missing
  // callback or one returning false is quiet; only the failing SQL statement raises an error. The
  // replaced callbacks do not record themselves, so "CreateTables false" expects an empty list.
  const struct {
    const char* name;
    std::function<void(SQLiteHelper&)> spoil;
    QStringList events;
  } cases[] = {
      {"no CreateTables", [](SQLiteHelper& h) { h.CreateTables = nullptr; }, {}},
      {"no AddInitialData", [](SQLiteHelper& h) { h.AddInitialData = nullptr; }, {"CreateTables"}},
      {"CreateTables false", [](SQLiteHelper& h) { h.CreateTables = [](Connection&) { return false; }; }, {}},
      {"AddInitialData false", [](SQLiteHelper& h) { h.AddInitialData = [](Connection&) { return false; }; }, {"CreateTables"}},
      {"a failing statement", [](SQLiteHelper& h) { h.CreateTables = [](Connection& db) { db.exec("create nonsense"); return true; }; },
       {"Error 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the callbacks that the previous case replaced.
    handleEvents();
    events.clear();
    c.spoil(helper);
    EXPECT_FALSE(helper.GetDatabase(file(), "key", 1));
    EXPECT_EQ(events, c.events);
    // Not even a partly built file may remain, or the next call would take it for an existing
    // database.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(", ").toStdString();
  }
}

TEST_F(SQLiteHelperTest, AFileAtOrAboveTheWantedVersionOpensUnchanged) {
  // Two stored histories against a wanted version of 2: one exactly there, and one at 5, which is
  // newer and is neither lowered nor refused.
  for (const QList<qint64>& stored : {QList<qint64>{1, 2}, QList<qint64>{5}}) {
    QFile::remove(file());
    makeFile({"create table version (vers integer)"}, stored);
    events.clear();
    auto db = helper.GetDatabase(file(), {}, 2);
    ASSERT_TRUE(db);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(versions(*db), stored);
  }
}

TEST_F(SQLiteHelperTest, EachUpgradeStepRunsInItsOwnTransactionAndIsRecorded) {
  makeFile({"create table version (vers integer)"}, {1});
  auto db = helper.GetDatabase(file(), {}, 4);
  ASSERT_TRUE(db);
  EXPECT_EQ(events, QStringList({"Update 1", "Update 2", "Update 3"}));
  // Each step adds its own row and the old ones stay, so the current version is not kept in a
  // single updated row.
  EXPECT_EQ(versions(*db), QList<qint64>({1, 2, 3, 4}));
  EXPECT_FALSE(db->inTransaction());
}

TEST_F(SQLiteHelperTest, AStepMaySkipVersions) {
  makeFile({"create table version (vers integer)"}, {1});
  helper.Update = [this](Connection&, qint64 version) {
    events << QString("Update %1").arg(version);
    // The first step goes from 1 straight to 3, so no step from 2 is run and no row for 2 is
    // written.
    return version == 1 ? 3 : version + 1;
  };
  ASSERT_TRUE(helper.GetDatabase(file(), {}, 4));
  EXPECT_EQ(events, QStringList({"Update 1", "Update 3"}));
  EXPECT_EQ(storedVersions(), QList<qint64>({1, 3, 4}));
}

TEST_F(SQLiteHelperTest, AMissingEmptyOrCapitalisedVersionTableIsUsed) {
  makeFile({"create table items (name text)"});
  ASSERT_TRUE(helper.GetDatabase(file(), {}, 2));
  // Without a version table, or with an empty one, the file counts as version 0 and upgrading
  // starts there. No row is written for the 0 itself.
  EXPECT_EQ(events, QStringList({"Update 0", "Update 1"}));
  EXPECT_EQ(storedVersions(), QList<qint64>({1, 2}));

  QFile::remove(file());
  events.clear();
  makeFile({"create table version (vers integer)"});
  ASSERT_TRUE(helper.GetDatabase(file(), {}, 1));
  EXPECT_EQ(events, QStringList({"Update 0"}));

  QFile::remove(file());
  events.clear();
  makeFile({"create table VERSION (vers integer)"}, {3});
  ASSERT_TRUE(helper.GetDatabase(file(), {}, 3));
  EXPECT_TRUE(events.isEmpty());
  // The table is found whatever its letter case, and no second one is created beside it.
  EXPECT_EQ(storedTables(), QStringList{"VERSION"});
}

TEST_F(SQLiteHelperTest, AFailedStepIsUndoneAndTheStepsBeforeItKept) {
  // Each case lets the steps from 1 and 2 succeed and spoils the one from 3 in its own way. A
  // result that does not go beyond 3 counts as a failure, as does a version row that cannot be
  // written or a transaction the step has ended itself. Those give error 7, while a failing SQL
  // statement within the step gives error 0.
  const struct {
    const char* name;
    std::function<qint64(Connection&, qint64)> thirdStep;
    QString error;
  } cases[] = {
      {"refused", [](Connection&, qint64) { return -1; }, "Error 7"},
      {"not advancing", [](Connection&, qint64 version) { return version; }, "Error 7"},
      {"going back", [](Connection&, qint64) { return 1; }, "Error 7"},
      {"version row not written", [](Connection& db, qint64 version) { db.exec("drop table version"); return version + 1; }, "Error 7"},
      {"a failing statement", [](Connection& db, qint64) -> qint64 { db.exec("alter table nowhere add column x"); return 4; }, "Error 0"},
      // As SQLite does itself on some failures (a full disk): the version must not be recorded alone.
      {"transaction ended", [](Connection& db, qint64 version) { db.exec("rollback"); return version + 1; }, "Error 7"},
      {"unhandled", nullptr, "Error 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file());
    makeFile({"create table version (vers integer)"}, {1});
    events.clear();
    // Assigned anew on each pass because it refers to the current case. The step's table is
    // created before the failure, so there is something to undo.
    helper.Update = [&](Connection& db, qint64 version) -> qint64 {
      events << QString("Update %1").arg(version);
      db.exec(QString("create table step%1 (x)").arg(version));
      if (version < 3) return version + 1;
      // An unset third step returns 0, which is below 3 and so fails like the others.
      return c.thirdStep ? c.thirdStep(db, version) : 0;
    };
    EXPECT_FALSE(helper.GetDatabase(file(), {}, 4));
    EXPECT_EQ(events, QStringList({"Update 1", "Update 2", "Update 3", c.error}));
    EXPECT_EQ(storedVersions(), QList<qint64>({1, 2, 3}));
    // There is no step3 although it was created, and the version table is back even in the case
    // that dropped it.
    EXPECT_EQ(storedTables(), QStringList({"step1", "step2", "version"}));
  }
}

TEST_F(SQLiteHelperTest, AFileThatCannotBeOpenedGivesNothing) {
  makeFile({"create table version (vers integer)"}, {1}, "right key");
  EXPECT_FALSE(helper.GetDatabase(file(), "wrong key", 1));
  EXPECT_FALSE(helper.GetDatabase(file(), {}, 1));
  // One error for the wrong key and one for no key at all. The right key still works afterwards,
  // so the failed attempts left the file as it was.
  EXPECT_EQ(events, QStringList({"Error 3", "Error 3"}));
  EXPECT_TRUE(helper.GetDatabase(file(), "right key", 1));

  events.clear();
  // An empty file name is turned down without an error signal.
  EXPECT_FALSE(helper.GetDatabase({}, {}, 1));
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(SQLiteHelperTest, AnUnreadableVersionTableGivesNothing) {
  // The view has the expected name but no column "vers", so the version cannot be read. That is an
  // error and is not treated as version 0.
  makeFile({"create view version as select 1 as other"});
  EXPECT_FALSE(helper.GetDatabase(file(), {}, 1));
  EXPECT_EQ(events, QStringList{"Error 2"});
}

TEST_F(SQLiteHelperTest, TellsWhichEventsAreHandled) {
  EXPECT_TRUE(helper.IsEventImplemented("CreateTables"));
  // Names are matched without regard to letter case. Error counts as handled because the fixture
  // is connected to it.
  EXPECT_TRUE(helper.IsEventImplemented("update"));
  EXPECT_TRUE(helper.IsEventImplemented("Error"));
  SQLiteHelper bare;
  for (const char* name : {"CreateTables", "AddInitialData", "Update", "Error", "Opening"}) {
    EXPECT_FALSE(bare.IsEventImplemented(name)) << name;
  }
}

// Returns the first column of the first row, so it suits only settings that answer with a single
// number.
qint64 pragma(Connection& db, const QString& name) {
  Sqlite::Statement query = db.prepare("PRAGMA " + name);
  query.step();
  return query.columnInt64(0);
}

TEST_F(SQLiteHelperTest, OptimizeSizesThePageCache) {
  auto db = helper.GetDatabase(file(), "key", 1);
  ASSERT_TRUE(db);
  // SQLite reads a negative cache size as KiB. The helper sets 1000 per megabyte and never less
  // than 10: 25 gives -25000, while 4 and -3 both end at -10000.
  for (const auto& [megabytes, cacheSize] : {std::pair<qint64, qint64>{4, -10000}, {10, -10000}, {25, -25000}, {-3, -10000}}) {
    SQLiteHelper::Optimize(db.get(), megabytes);
    EXPECT_EQ(pragma(*db, "cache_size"), cacheSize) << megabytes;
  }
  EXPECT_EQ(pragma(*db, "temp_store"), 2);  // MEMORY
  EXPECT_EQ(pragma(*db, "synchronous"), 1);  // NORMAL
  // Passing no database must do nothing and not crash.
  SQLiteHelper::Optimize(nullptr, 10);
}

TEST_F(SQLiteHelperTest, OptimizeMapsTwiceTheFileUpTo64MiB) {
  // Only the file's length counts, so a new, still empty database file is stretched to it.
  for (const auto& [length, mapSize] : {std::pair<qint64, qint64>{0, 0}, {3 * 1048576 + 1, 8388608}, {100 * 1048576, 67108864}}) {
    QFile::remove(file());
    Connection db(file(), {}, Connection::OpenMode::Create);
    ASSERT_TRUE(QFile::resize(file(), length));
    SQLiteHelper::Optimize(&db, 10);
    EXPECT_EQ(pragma(db, "mmap_size"), mapSize) << length;
  }
  auto db = helper.GetDatabase(path("other.db"), {}, 1);
  ASSERT_TRUE(db);
  // With the file gone its length cannot be found, so the value set here must stay. Treating it as
  // an empty file would have set 0.
  db->exec("PRAGMA mmap_size=4096");
  ASSERT_TRUE(QFile::remove(path("other.db")));
  SQLiteHelper::Optimize(db.get(), 10);
  EXPECT_EQ(pragma(*db, "mmap_size"), 4096);
}

}  // namespace
