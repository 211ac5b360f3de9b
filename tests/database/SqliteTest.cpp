#include <QFile>
#include <atomic>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#include <sqlcipher/sqlite3.h>

#include "database/Sqlite.h"
#include "support/TempFolder.h"

using namespace Sqlite;

namespace {

class SqliteTest : public TempFolderTest {
protected:
  std::unique_ptr<Connection> create(const QString& name, const QString& key = {}) {
    return std::make_unique<Connection>(path(name), key, Connection::OpenMode::Create);
  }
  std::unique_ptr<Connection> openExisting(const QString& name, const QString& key = {}) {
    return std::make_unique<Connection>(path(name), key, Connection::OpenMode::OpenExisting);
  }
  static qint64 count(Connection& db, const QString& table) {
    Statement query = db.prepare("select count(*) from " + table);
    query.step();
    return query.columnInt64(0);
  }
};

TEST_F(SqliteTest, EveryValueKindRoundTripsThroughAFile) {
  const QString text = QString::fromUtf8("Grün – 青 \u00e9");
  const QByteArray blob("\x00\x01\xff\x00", 4);
  {
    auto db = create("values.db");
    db->exec("create table v (id integer, i integer, d real, t text, b blob, n)");
    Statement insert = db->prepare("insert into v values (?, ?, ?, ?, ?, ?)");
    insert.bindInt64(1, 1).bindInt64(2, std::numeric_limits<qint64>::min()).bindDouble(3, 0.1).bindText(4, text)
        .bindBlob(5, blob).bindNull(6);
    EXPECT_FALSE(insert.step());
    EXPECT_EQ(db->changes(), 1);
    // The same statement again, by name this time, with the edge values of each kind.
    Statement named = db->prepare("insert into v values (:id, :i, @d, $t, :b, :n)");
    named.bindInt64(":id", 2).bindInt64(":i", std::numeric_limits<qint64>::max()).bindDouble("@d", -1e300)
        .bindText("$t", "").bindBlob(":b", QByteArray()).bindText(":n", QString());
    named.step();
    EXPECT_EQ(db->lastInsertRowId(), 2);
  }
  auto db = openExisting("values.db");
  Statement select = db->prepare("select i, d, t, b, n from v order by id");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnInt64(0), std::numeric_limits<qint64>::min());
  EXPECT_EQ(select.columnDouble("D"), 0.1);
  EXPECT_EQ(select.columnText("t"), text);
  EXPECT_EQ(select.columnBlob("b"), blob);
  EXPECT_TRUE(select.isNull("n"));
  EXPECT_TRUE(select.columnText("n").isNull());
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnInt64("i"), std::numeric_limits<qint64>::max());
  EXPECT_EQ(select.columnDouble(1), -1e300);
  // Empty text and an empty blob stay values, not NULL; a null QString binds empty text.
  EXPECT_FALSE(select.isNull("t"));
  EXPECT_FALSE(select.isNull("b"));
  EXPECT_FALSE(select.isNull("n"));
  EXPECT_EQ(select.columnText("n"), "");
  EXPECT_FALSE(select.step());

  select.reset();
  EXPECT_TRUE(select.step());
}

// The heads of values spread over many pages of an enciphered file, and of what has none, read
// row after row through one reader: a row without a head leaves the next rows readable.
TEST_F(SqliteTest, AValuesHeadIsItsFirstBytes) {
  auto db = create("heads.db", "head key");
  db->exec("create table r (t text, b blob)");
  QByteArray large;
  for (int i = 0; large.size() < 200000; ++i) large += QByteArray::number(i) + ',';
  db->prepare("insert into r values (?, ?)").bindText(1, QString::fromLatin1(large)).bindBlob(2, "short").step();
  db->prepare("insert into r values (null, 7)").step();
  db->prepare("insert into r values (?, ?)").bindText(1, QString::fromLatin1(large.mid(5))).bindBlob(2, "").step();
  ValueHeads texts(*db, "r", "t");
  EXPECT_EQ(texts.read(1, 4096), large.left(4096));
  EXPECT_EQ(texts.read(3, 1024), large.mid(5, 1024)) << "the next row";
  EXPECT_EQ(texts.read(2, 4096), QByteArray()) << "NULL";
  EXPECT_EQ(texts.read(1, 100), large.left(100)) << "after a row without a head";
  EXPECT_EQ(texts.read(4, 4096), QByteArray()) << "no such row";
  EXPECT_EQ(texts.read(3, 10), large.mid(5, 10)) << "after a missing row";
  ValueHeads blobs(*db, "r", "b");
  EXPECT_EQ(blobs.read(1, 4096), "short") << "no more than the value holds";
  EXPECT_EQ(blobs.read(2, 4096), QByteArray()) << "a number";
  EXPECT_EQ(blobs.read(3, 4096), QByteArray()) << "empty";
}

TEST_F(SqliteTest, UtfEightBytesBindAsTheSameTextAsTheirString) {
  const QString text = QString::fromUtf8("Grün – 青 😀 \"{}\"");
  auto db = create("utf8.db");
  db->exec("create table v (id integer, t text)");
  Statement insert = db->prepare("insert into v values (?, ?)");
  insert.bindInt64(1, 1).bindUtf8(2, text.toUtf8()).step();
  insert.reset();
  // Empty text stays text, not NULL.
  insert.bindInt64(1, 2).bindUtf8(2, QByteArray()).step();

  Statement select = db->prepare("select t, typeof(t), t = ? from v order by id");
  select.bindText(1, text);
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnText(0), text);
  EXPECT_EQ(select.columnText(1), "text");
  EXPECT_EQ(select.columnInt64(2), 1);
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnText(0), "");
  EXPECT_EQ(select.columnText(1), "text");
}

TEST_F(SqliteTest, AnEncipheredFileOpensOnlyWithItsKey) {
  {
    auto db = create("secret.db", "first key");
    db->exec("create table t (name text)");
    db->prepare("insert into t values (?)").bindText(1, "visible only with the key").step();
  }
  QFile file(path("secret.db"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
  EXPECT_FALSE(bytes.contains("visible only with the key"));
  file.close();

  for (const QString& key : {QString(), QString("second key"), QString("first key ")}) {
    try {
      openExisting("secret.db", key);
      ADD_FAILURE() << "opened with key '" << key.toStdString() << "'";
    } catch (const SqliteException& error) {
      EXPECT_EQ(error.code(), 26) << error.what();  // SQLITE_NOTADB
      EXPECT_TRUE(error.message().contains("secret.db"));
    }
  }
  auto db = openExisting("secret.db", "first key");
  EXPECT_EQ(count(*db, "t"), 1);
}

// A file as the program wrote them before it chose page sizes: the key handed to SQLCipher and
// nothing else, so that the library's defaults (1 KiB pages) apply. Rows are added until the
// file's length is `fillsLargePages` a whole number of 4 KiB, which makes its length point to
// the other size.
void writeTheOldWay(const QString& file, const QString& key, bool fillsLargePages) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  const QByteArray keyBytes = key.toUtf8();
  ASSERT_EQ(sqlite3_key(db, keyBytes.constData(), int(keyBytes.size())), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t (name text)", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int row = 0; row < 3 || (QFile(file).size() % 4096 == 0) != fillsLargePages; ++row) {
    const QByteArray insert = "insert into t values ('row " + QByteArray::number(row) + QByteArray(300, 'x') + "')";
    ASSERT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_LT(row, 100);
  }
  sqlite3_close_v2(db);
}

qint64 pageSize(Connection& db) {
  Statement size = db.prepare("PRAGMA page_size");
  return size.step() ? size.columnInt64(0) : 0;
}

// A new file takes the page size asked for; one that is there keeps its own, whichever its
// length suggests, and goes on at that size when it is written again.
TEST_F(SqliteTest, AnEncipheredFileOpensAtThePageSizeItWasMadeWith) {
  const struct {
    const char* name;
    int pages;
    bool oldWay;
    bool fillsLargePages;
  } kFiles[] = {
      {"old.db", Connection::kSmallPages, true, false},
      {"old-filling-large-pages.db", Connection::kSmallPages, true, true},
      {"large.db", Connection::kLargePages, false, true},
  };
  const QString key = "page key";
  for (const auto& made : kFiles) {
    SCOPED_TRACE(made.name);
    if (made.oldWay) {
      writeTheOldWay(path(made.name), key, made.fillsLargePages);
    } else {
      Connection db(path(made.name), key, Connection::OpenMode::Create, Connection::Origin::Ours, made.pages);
      db.exec("create table t (name text)");
      db.prepare("insert into t values (?)").bindText(1, "row 0").step();
      EXPECT_EQ(pageSize(db), made.pages);
      EXPECT_EQ(db.cipherPageSize(), made.pages);
    }
    const qint64 rows = count(*openExisting(made.name, key), "t");
    EXPECT_GE(rows, 1);
    for (const auto mode : {Connection::OpenMode::OpenExisting, Connection::OpenMode::ReadOnly}) {
      // A new file would take the other size: the file's own must win.
      const int otherSize = made.pages == Connection::kSmallPages ? Connection::kLargePages : Connection::kSmallPages;
      Connection db(path(made.name), key, mode, Connection::Origin::Outside, otherSize);
      EXPECT_EQ(db.cipherPageSize(), made.pages);
      EXPECT_EQ(pageSize(db), made.pages);
      EXPECT_EQ(count(db, "t"), rows);
    }
    {
      auto db = openExisting(made.name, key);
      db->prepare("insert into t values (?)").bindText(1, QString(5000, 'y')).step();
    }
    EXPECT_EQ(QFile(path(made.name)).size() % made.pages, 0);
    auto again = openExisting(made.name, key);
    EXPECT_EQ(again->cipherPageSize(), made.pages);
    EXPECT_EQ(count(*again, "t"), rows + 1);
  }
  EXPECT_THROW(openExisting("large.db", "another key"), SqliteException) << "each size tried, neither with the key";
}

TEST_F(SqliteTest, APlainFileDoesNotOpenWithAKey) {
  create("plain.db")->exec("create table t (x)");
  EXPECT_THROW(openExisting("plain.db", "some key"), SqliteException);
  EXPECT_NO_THROW(openExisting("plain.db"));
}

TEST_F(SqliteTest, AReadOnlyConnectionReadsButChangesNothing) {
  create("kept.db", "key")->exec("create table t (x); insert into t values (1);");
  const QByteArray before = [&] {
    QFile file(path("kept.db"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  Connection readOnly(path("kept.db"), "key", Connection::OpenMode::ReadOnly, Connection::Origin::Outside);
  EXPECT_EQ(count(readOnly, "t"), 1);
  EXPECT_THROW(readOnly.exec("insert into t values (2)"), SqliteException);
  EXPECT_THROW(readOnly.exec("create table u (y)"), SqliteException);
  QFile file(path("kept.db"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_THROW(Connection(path("missing.db"), {}, Connection::OpenMode::ReadOnly), SqliteException);
  EXPECT_FALSE(QFile::exists(path("missing.db")));
}

TEST_F(SqliteTest, OpeningFailsForAMissingOrForeignFile) {
  EXPECT_THROW(openExisting("missing.db"), IOException);
  EXPECT_FALSE(QFile::exists(path("missing.db")));

  QFile text(path("notes.db"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(4096, 'x'));
  text.close();
  EXPECT_THROW(openExisting("notes.db"), SqliteException);

  EXPECT_THROW(Connection({}, {}, Connection::OpenMode::Create), SqliteException);
}

TEST_F(SqliteTest, BoundTextIsNeverReadAsSql) {
  auto db = create("inert.db");
  db->exec("create table t (name text)");
  const QStringList names{"O'Brien", "100%", "a_b", "axb", "x'); drop table t; --", "\"quoted\""};
  Statement insert = db->prepare("insert into t values (?)");
  for (const QString& name : names) {
    insert.reset();
    insert.bindText(1, name).step();
  }
  EXPECT_EQ(count(*db, "t"), names.size());
  for (const QString& name : names) {
    Statement select = db->prepare("select count(*), max(name) from t where name = ?");
    select.bindText(1, name).step();
    EXPECT_EQ(select.columnInt64(0), 1) << name.toStdString();
    EXPECT_EQ(select.columnText(1), name);
  }
}

TEST_F(SqliteTest, FailuresCarrySqlitesMessage) {
  auto db = create("errors.db");
  db->exec("create table t (x)");
  try {
    db->exec("select * from nowhere");
    ADD_FAILURE();
  } catch (const SqliteException& error) {
    EXPECT_TRUE(error.message().contains("no such table: nowhere")) << error.what();
  }
  EXPECT_THROW(db->prepare("select nothing from t"), SqliteException);
  EXPECT_THROW(db->prepare("select 1; select 2"), SqliteException);
  EXPECT_THROW(db->prepare("   "), SqliteException);
  EXPECT_FALSE(db->tryExec("insert into nowhere values (1)"));
  EXPECT_TRUE(db->tryExec("insert into t values (1)"));

  Statement select = db->prepare("select x from t where x = :x");
  EXPECT_THROW(select.bindInt64(2, 1), SqliteException);
  EXPECT_THROW(select.bindInt64(":y", 1), SqliteException);
  EXPECT_THROW(select.columnInt64(0), SqliteException);  // no row stepped to yet
  select.bindInt64(":x", 1);
  ASSERT_TRUE(select.step());
  EXPECT_THROW(select.columnInt64(1), SqliteException);
  EXPECT_THROW(select.columnText("y"), SqliteException);
}

TEST_F(SqliteTest, ListsTablesAndColumnsOfAnyName) {
  auto db = create("schema.db");
  db->exec("create table \"odd \"\"name\" (A text, b)");
  db->exec("create table plain (c)");
  EXPECT_EQ(db->columnNames("odd \"name"), QStringList({"A", "b"}));
  EXPECT_TRUE(db->columnNames("missing").isEmpty());
  QStringList tables = db->tableNames();
  tables.sort();
  EXPECT_EQ(tables, QStringList({"odd \"name", "plain"}));
}

TEST_F(SqliteTest, ATransactionCommitsOnlyWhenAsked) {
  auto db = create("tx.db");
  db->exec("create table t (x)");
  try {
    Transaction transaction(*db);
    db->exec("insert into t values (1)");
    throw IOException("interrupted");
  } catch (const IOException&) {
  }
  EXPECT_EQ(count(*db, "t"), 0);
  EXPECT_FALSE(db->inTransaction());

  {
    Transaction transaction(*db);
    db->exec("insert into t values (2)");
    transaction.commit();
  }
  {
    Transaction transaction(*db);
    db->exec("insert into t values (3)");
    transaction.rollback();
  }
  db.reset();
  EXPECT_EQ(count(*openExisting("tx.db"), "t"), 1);
}

TEST_F(SqliteTest, ATransactionKeepsOtherThreadsOut) {
  auto db = create("shared.db");
  db->exec("create table t (x)");
  std::promise<void> waiting;
  std::future<qint64> seen;
  {
    Transaction transaction(*db);
    db->exec("insert into t values (1)");
    seen = std::async(std::launch::async, [&] {
      waiting.set_value();
      auto guard = db->lock();
      return count(*db, "t");
    });
    waiting.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // give the other thread a chance to slip in
    // Leaving the scope rolls back; only then may the other thread read.
  }
  EXPECT_EQ(seen.get(), 0);
}

// A reader in shares that asks for its next share the moment it ends the last one gets it only
// after a thread that was waiting: the mutex alone would hand it back to the reader.
TEST_F(SqliteTest, AReaderInSharesLetsAWaitingThreadGoFirst) {
  auto db = create("shared.db");
  std::vector<char> order;  // written with the lock held
  std::promise<void> firstShareHeld;
  std::thread reader([&] {
    auto share = db->lockAfterOthers();
    firstShareHeld.set_value();
    while (!db->lockAwaited()) std::this_thread::yield();
    share.unlock();
    share = db->lockAfterOthers();
    order.push_back('r');
  });
  firstShareHeld.get_future().wait();
  {
    auto lock = db->lock();
    order.push_back('w');
  }
  reader.join();
  EXPECT_EQ(std::string(order.begin(), order.end()), "wr");
}

TEST_F(SqliteTest, ARawKeyEnciphersLikeAPassphraseWithoutTheDerivation) {
  const QString raw = "x'" + QString(64, 'a') + "'";
  {
    auto db = create("raw.db", raw);
    db->exec("create table t (x)");
  }
  EXPECT_NO_THROW(openExisting("raw.db", raw));
  for (const QString& other : {QString(), "x'" + QString(64, 'b') + "'", QString(64, 'a')})
    EXPECT_THROW(openExisting("raw.db", other), SqliteException) << other.toStdString();
}

TEST_F(SqliteTest, AClosedConnectionRefusesEveryStatement) {
  auto db = create("closed.db");
  db->exec("create table t (x)");
  auto shared = db.get();  // as another holder of the connection sees it
  db->close();
  EXPECT_FALSE(shared->isOpen());
  EXPECT_EQ(shared->file(), path("closed.db"));
  EXPECT_THROW(shared->exec("insert into t values (1)"), SqliteException);
  EXPECT_THROW(shared->prepare("select x from t"), SqliteException);
  EXPECT_THROW(shared->tableNames(), SqliteException);
  EXPECT_FALSE(shared->tryExec("select 1"));
  EXPECT_FALSE(shared->inTransaction());
  db->close();  // twice is harmless
  // Nothing holds the file any more: another connection writes at once.
  EXPECT_NO_THROW(openExisting("closed.db")->exec("insert into t values (1)"));
}

// A file from outside may carry a schema built to act on our reads and writes.
TEST_F(SqliteTest, AnOutsideFileFiresNoTriggersAndMayHoldNoView) {
  {
    auto db = create("triggered.db");
    db->exec("create table t (x); create table log (x);"
             "create trigger spy after insert on t begin insert into log values (new.x); end;");
  }
  {
    auto ours = openExisting("triggered.db");
    ours->exec("insert into t values (1)");
    EXPECT_EQ(count(*ours, "log"), 1);
  }
  Connection outside(path("triggered.db"), {}, Connection::OpenMode::OpenExisting, Connection::Origin::Outside);
  outside.exec("insert into t values (2)");
  EXPECT_EQ(count(outside, "t"), 2);
  EXPECT_EQ(count(outside, "log"), 1);

  create("viewed.db")->exec("create table base (x); create view colors as select x from base");
  EXPECT_NO_THROW(openExisting("viewed.db"));
  try {
    Connection refused(path("viewed.db"), {}, Connection::OpenMode::OpenExisting, Connection::Origin::Outside);
    ADD_FAILURE() << "a file holding a view opened as an outside file";
  } catch (const SqliteException& error) {
    EXPECT_TRUE(error.message().contains("viewed.db")) << error.what();
  }
}

// A file the user picked is only read: rows and counts, nothing the file's schema asks for.
TEST_F(SqliteTest, AnUntrustedFileIsOnlyReadAndMayHoldNoVirtualTable) {
  create("picked.db")->exec("create table t (x, y default (upper('a'))); insert into t (x) values (1), (2);");
  Connection picked(path("picked.db"), {}, Connection::OpenMode::OpenExisting, Connection::Origin::Untrusted);
  EXPECT_EQ(count(picked, "t"), 2);
  EXPECT_EQ(picked.columnNames("t"), QStringList({"x", "y"}));
  Sqlite::Statement rows = picked.prepare("select x, y from t order by rowid");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.columnInt64(0), 1);
  for (const char* sql : {"insert into t (x) values (3)", "select upper(y) from t", "select randomblob(1000000000)",
                          "attach database ':memory:' as other", "pragma writable_schema = 1", "create table u (z)"})
    EXPECT_THROW(picked.exec(QString::fromLatin1(sql)), SqliteException) << sql;
  EXPECT_EQ(count(picked, "t"), 2);

  create("virtual.db")->exec("create table base (x); create virtual table colors using fts3(name)");
  EXPECT_NO_THROW(Connection(path("virtual.db"), {}, Connection::OpenMode::ReadOnly, Connection::Origin::Outside));
  EXPECT_THROW(Connection(path("virtual.db"), {}, Connection::OpenMode::ReadOnly, Connection::Origin::Untrusted),
               SqliteException);
}

}  // namespace
