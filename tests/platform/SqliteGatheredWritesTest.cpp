/*
 * Checks that SQLite's page writes reach the file gathered into far fewer system writes, and that
 * commits, rollbacks and a transaction left open by another process still leave the right
 * contents. Each test starts from created(), which makes a keyed file with one row, and then
 * judges the file through further connections from open().
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

#include "platform/Sqlite.h"
#include "platform/SqliteGatheredWrites.h"
#include "support/TempFolder.h"

using namespace Sqlite;

namespace {

const QString kKey = QStringLiteral("secret");

class SqliteGatheredWritesTest : public TempFolderTest {
protected:
  std::unique_ptr<Connection> open(Connection::OpenMode mode = Connection::OpenMode::OpenExisting) {
    return std::make_unique<Connection>(path(QStringLiteral("jobs.db")), kKey, mode);
  }
  // A file holding one small job, in the history's journal mode.
  std::unique_ptr<Connection> created() {
    auto db = open(Connection::OpenMode::Create);
    db->exec(QStringLiteral("PRAGMA journal_mode=DELETE;"));
    db->exec(QStringLiteral("create table jobs (id integer, data blob)"));
    insert(*db, 1, QByteArray(100, 'a'));
    return db;
  }
  static void insert(Connection& db, qint64 id, const QByteArray& data) {
    db.prepare(QStringLiteral("insert into jobs values (?, ?)")).bindInt64(1, id).bindBlob(2, data).step();
  }
  // Gives the first column of the first row, or -1 without a row; counts and lengths are never
  // negative, so -1 cannot pass for one.
  static qint64 single(Connection& db, const QString& sql) {
    Statement query = db.prepare(sql);
    return query.step() ? query.columnInt64(0) : -1;
  }
  static bool intact(Connection& db) {
    Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    return check.step() && check.columnText(0) == QLatin1String("ok");
  }
  // A record of thousands of pages, each byte its own.
  static QByteArray largeRecord() {
    QByteArray record(3 * 1024 * 1024, Qt::Uninitialized);
    // Neighbouring bytes differ (i = 1 gives 131 >> 3 = 16, i = 3 gives 393 >> 3 = 49), so content
    // shifted by a byte fails the comparison.
    for (qsizetype i = 0; i < record.size(); ++i) record[i] = char((i * 131) >> 3);
    return record;
  }
};

TEST_F(SqliteGatheredWritesTest, ALargeJobReachesTheFileInFewWritesAndReadsBack) {
  ASSERT_NE(GatheredWrites::vfsName(), nullptr);
  const QByteArray record = largeRecord();
  {
    auto db = created();
    // created() has already written through the same counters, so only differences tell. The
    // second reading has to follow the commit, which sends out the pages still in the cache.
    const auto before = GatheredWrites::counts();
    Transaction transaction(*db);
    insert(*db, 2, record);
    transaction.commit();
    const auto after = GatheredWrites::counts();
    const auto asked = after.asked - before.asked, handed = after.handed - before.handed;
    EXPECT_GE(asked, 3000) << "a page a write";
    // With pages of 1 KiB the record alone asks for 3072 writes, of which at most 153 may be
    // handed on.
    EXPECT_LE(handed, asked / 20) << "the pages are handed to the system " << handed << " times for " << asked;
  }
  auto db = open();
  Statement query = db->prepare(QStringLiteral("select data from jobs where id = 2"));
  ASSERT_TRUE(query.step());
  EXPECT_EQ(query.columnBlob(0), record);
  EXPECT_TRUE(intact(*db));
}

TEST_F(SqliteGatheredWritesTest, AnotherConnectionSeesACommitAndARollbackLeavesTheFileAsItWas) {
  auto writer = created();
  auto reader = open();
  EXPECT_EQ(single(*reader, QStringLiteral("select count(*) from jobs")), 1);

  insert(*writer, 2, QByteArray(5000, 'b'));
  EXPECT_EQ(single(*reader, QStringLiteral("select length(data) from jobs where id = 2")), 5000);

  // A transaction larger than the cache writes pages to the file before its end; rolled back,
  // they are read back from the journal.
  writer->exec(QStringLiteral("PRAGMA cache_size=20;"));
  {
    Transaction transaction(*writer);
    // Overwrites content that is already committed, so the rollback has something old to restore;
    // the large insert then overflows the small cache and forces pages out early.
    writer->exec(QStringLiteral("update jobs set data = zeroblob(4000) where id = 2"));
    insert(*writer, 3, largeRecord());
    transaction.rollback();
  }
  EXPECT_EQ(single(*writer, QStringLiteral("select count(*) from jobs")), 2);
  EXPECT_EQ(single(*reader, QStringLiteral("select count(*) from jobs")), 2);
  // Comparing the bytes tells the restored 5000 b's from the 4000 zeros of the update; without a
  // matching row the result would be -1.
  EXPECT_EQ(single(*reader, QStringLiteral("select length(data) from jobs where id = 2 and data = cast(x'%1' as blob)")
                                .arg(QString::fromLatin1(QByteArray(5000, 'b').toHex()))),
            5000);
  EXPECT_TRUE(intact(*reader));
}

TEST_F(SqliteGatheredWritesTest, AProgramKilledInATransactionLeavesTheFileAsItWas) {
  // Closes the parent's connection before the fork, because an SQLite connection must not be
  // carried into a child process.
  created().reset();
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Pages of the transaction reach the file before its end (the cache holds few), then the
    // program ends without a word, as a killed one does.
    try {
      auto db = open();
      db->exec(QStringLiteral("PRAGMA cache_size=20;"));
      db->exec(QStringLiteral("begin immediate"));
      db->exec(QStringLiteral("update jobs set data = zeroblob(100) where id = 1"));
      insert(*db, 2, largeRecord());
    } catch (...) {
      // _exit skips the exit handlers copied from the test program; code 2 fails the parent's
      // status check if a statement threw.
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto db = open();
  EXPECT_EQ(single(*db, QStringLiteral("select count(*) from jobs")), 1);
  EXPECT_EQ(single(*db, QStringLiteral("select count(*) from jobs where data = cast(x'%1' as blob)")
                            .arg(QString::fromLatin1(QByteArray(100, 'a').toHex()))),
            1);
  EXPECT_TRUE(intact(*db));
}

}  // namespace
