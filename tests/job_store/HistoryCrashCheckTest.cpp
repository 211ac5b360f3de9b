// The check of a history after an unclean end: the journal a killed transaction left, and what
// the check reads of the file.

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <csignal>
#include <functional>

#include "job_history/HistorySalvage.h"
#include "database/Sqlite.h"
#include "preferences/StorageSettings.h"
#include "job_store/T7NAppFixture.h"
#include "support/ChildProcess.h"
#include "support/MeasuredJob.h"

namespace {

using HistorySalvage::CheckExtent;
using HistorySalvage::CutOffTransaction;

class HistoryCrashCheckTest : public T7NAppTest {
protected:
  QString key() const { return StorageSettings::historyDatabaseKey(); }

  // A history of `jobs` saved jobs, closed; the file's length after each save.
  QList<qint64> savedHistory(int jobs) {
    signIn();
    start();
    QList<qint64> lengths;
    for (int i = 1; i <= jobs; ++i) {
      EXPECT_TRUE(MeasuredJob::saved(jobStore, QString("Job %1").arg(i), 24));
      lengths << QFileInfo(historyFile()).size();
    }
    closeDatabases();
    return lengths;
  }

  // A transaction that rewrote every job's record was killed after its pages reached the file.
  void killInTheMiddleOfATransaction() {
    ASSERT_EQ(exitCodeOf(startChild([&] {
                Sqlite::Connection database(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
                database.exec("PRAGMA cache_size=2");  // the pages spill to the file before the kill
                database.exec("begin immediate");
                database.exec("update history set data = data || ' changed', comment = 'changed'");
                std::raise(SIGKILL);
                return 0;
              })),
              -1);
    ASSERT_TRUE(QFile::exists(historyFile() + "-journal"));
  }

  static void changeByte(const QString& file, qint64 at) {
    QFile changed(file);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    char byte = 0;
    ASSERT_TRUE(changed.seek(at) && changed.getChar(&byte) && changed.seek(at) && changed.putChar(char(byte ^ 0x5a)));
  }
};

// A killed transaction's journal is told whole when SQLite can put back every page it names, and
// not whole when a record of it is torn or the journal is cut, which SQLite plays back only up to
// there. A start after the kill then checks what a crash leaves or every page, and an open plays
// a whole journal back: the file is as before the transaction.
TEST_F(HistoryCrashCheckTest, AKilledTransactionsJournalTellsWhetherItIsPutBackWhole) {
  savedHistory(3);
  EXPECT_EQ(HistorySalvage::cutOffTransaction(historyFile()), CutOffTransaction::None);
  killInTheMiddleOfATransaction();
  const QString journal = historyFile() + "-journal";
  const QByteArray whole = [&] {
    QFile read(journal);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
  }();
  ASSERT_GT(whole.size(), 4096);
  EXPECT_EQ(HistorySalvage::cutOffTransaction(historyFile()), CutOffTransaction::Restorable);

  // Where the records lie: after the header's sector, each the page's number, the page and its
  // check sum.
  const auto field = [&](int at) { return qFromBigEndian<quint32>(whole.constData() + at); };
  const qint64 sector = field(20);
  const qint64 record = field(24) + 8;
  const struct {
    const char* damage;
    std::function<void()> apply;
  } damages[] = {
      {"a byte its check sum counts changed in the first record", [&] { changeByte(journal, sector + 4 + field(24) - 200); }},
      {"cut in its third record", [&] { QFile::resize(journal, sector + 2 * record + 100); }},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.damage);
    d.apply();
    EXPECT_EQ(HistorySalvage::cutOffTransaction(historyFile()), CutOffTransaction::PartlyRestorable);
    T7NApp::HistoryRecovery recovery;
    {
      // Opened on a copy, so that the next case finds the file and journal as the kill left them.
      const QString copy = path("copy");
      ASSERT_TRUE(QDir().mkpath(copy));
      QFile::remove(QDir(copy).filePath("history.db"));
      QFile::remove(QDir(copy).filePath("history.db-journal"));
      ASSERT_TRUE(QFile::copy(historyFile(), QDir(copy).filePath("history.db")));
      ASSERT_TRUE(QFile::copy(journal, QDir(copy).filePath("history.db-journal")));
      EXPECT_TRUE(T7NApp::OpenHistoryDatabase(copy, {}, &recovery, T7NApp::HistoryCheck::Behind));
    }
    if (recovery.damagedFile.isEmpty()) {
      ASSERT_TRUE(recovery.pendingCheck);
      EXPECT_EQ(recovery.pendingCheckExtent, CheckExtent::EveryPage);
    }
    QFile restore(journal);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(restore.write(whole), whole.size());
  }

  T7NApp::HistoryRecovery recovery;
  const auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery, T7NApp::HistoryCheck::Behind);
  ASSERT_TRUE(history);
  ASSERT_TRUE(recovery.pendingCheck);
  EXPECT_EQ(recovery.pendingCheckExtent, CheckExtent::WhatACrashLeaves);
  // Emptied or gone: the history keeps an empty journal once it writes again.
  EXPECT_EQ(HistorySalvage::cutOffTransaction(historyFile()), CutOffTransaction::None) << "played back at the open";
  EXPECT_EQ(rows(*history, "select count(*) from history where comment = 'changed'"), QStringList{"0"});
  EXPECT_FALSE(HistorySalvage::isDamagedInSlices(historyFile(), key(), [] { return false; }));
}

// A history that does not exist yet, as at the first start, is made and used at once: no check
// runs behind the window and none is told, while a history that exists and was not noted closed
// is checked.
TEST_F(HistoryCrashCheckTest, ANewHistoryIsNotCheckedAndAnUnnotedOneIs) {
  const QString fresh = path("fresh");
  ASSERT_TRUE(QDir().mkpath(fresh));
  T7NApp::HistoryRecovery made;
  ASSERT_TRUE(T7NApp::OpenHistoryDatabase(fresh, {}, &made, T7NApp::HistoryCheck::Behind));
  EXPECT_FALSE(made.pendingCheck) << "nothing to check in a history just made";
  ASSERT_TRUE(QFile::remove(QDir(fresh).filePath("history.db.closed")));
  T7NApp::HistoryRecovery unnoted;
  ASSERT_TRUE(T7NApp::OpenHistoryDatabase(fresh, {}, &unnoted, T7NApp::HistoryCheck::Behind));
  EXPECT_TRUE(unnoted.pendingCheck) << "an existing history whose close was not noted";
}

// The history keeps its journal between saves, emptied rather than deleted (which changed the
// folder at every save): an empty journal is no transaction, to the check and to the next open.
TEST_F(HistoryCrashCheckTest, ASaveLeavesTheJournalEmptyAndAnEmptyJournalIsNoTransaction) {
  savedHistory(2);
  const QString journal = historyFile() + "-journal";
  ASSERT_TRUE(QFile::exists(journal)) << "kept after the saves";
  EXPECT_EQ(QFileInfo(journal).size(), 0);
  EXPECT_EQ(HistorySalvage::cutOffTransaction(historyFile()), CutOffTransaction::None);
  T7NApp::HistoryRecovery recovery;
  const auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery, T7NApp::HistoryCheck::Behind);
  ASSERT_TRUE(history);
  EXPECT_FALSE(recovery.pendingCheck) << "a clean close, whatever journal is left";
  EXPECT_EQ(rows(*history, "select count(*) from history"), QStringList{"2"});
}

// After an unclean end the check reads the trees of every table and index and the newest jobs'
// records, which the last transactions wrote, and not the records of the jobs before them; after
// a journal that could not be put back whole it reads every page.
TEST_F(HistoryCrashCheckTest, TheCheckReadsTheNewestRecordsWholeAndTheOlderOnesOnlyWithEveryPage) {
  const QList<qint64> lengths = savedHistory(4);
  constexpr int kNewestJobs = 2;
  const struct {
    const char* where;
    int job;  // whose record's pages, in the middle of what its save added
    bool foundByTheCheckAfterACrash;
  } cases[] = {
      {"an older job's record", 2, false},
      {"the newest job's record", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const QString file = path(QString("job-%1.db").arg(c.job));
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(historyFile(), file));
    changeByte(file, (lengths[c.job - 2] + lengths[c.job - 1]) / 2);
    EXPECT_TRUE(HistorySalvage::isDamagedInSlices(file, key(), [] { return false; }, CheckExtent::EveryPage));
    EXPECT_EQ(HistorySalvage::isDamagedInSlices(file, key(), [] { return false; }, CheckExtent::WhatACrashLeaves,
                                                kNewestJobs),
              c.foundByTheCheckAfterACrash);
  }
}

}  // namespace
