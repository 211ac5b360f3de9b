// The databases of a home that the world has been hard on, each start in a process of its own as
// a real start is: two copies of the program creating them together, and a history file cut
// short or with changed bytes, which must be found, kept aside, told and replaced by a new
// history holding every job that still reads.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <ostream>

#include "job_history/HistorySalvage.h"
#include "database/Sqlite.h"
#include "platform/UserActivity.h"
#include "preferences/StorageSettings.h"
#include "job_store/T7NAppFixture.h"
#include "support/ChildProcess.h"
#include "support/DamagedFile.h"
#include "support/MeasuredJob.h"

namespace {

// What a start in a child process found; the exit code of the child.
enum Outcome {
  kStarted = 0,
  kNoColorBars = 10,
  kNoHistory = 11,
  kColorBarNotStored = 12,
  kJobNotSaved = 13,
  kDamageNotReported = 14,
  kDamageReportedForSoundFile = 15,
  kRecoveredCountWrong = 16,
  kRecoveredJobUnreadable = 17,
};

class HostileHomeTest : public T7NAppTest {
protected:
  // Opens both databases as start-up does once `go` exists, then stores a colour bar and a job
  // named `name` in them.
  int startCopy(const QString& name, const QString& go) {
    while (!QFile::exists(go)) QThread::usleep(200);
    const auto colorBars = T7NApp::OpenColorBarDatabase(dataFolder());
    if (!colorBars) return kNoColorBars;
    const auto history = T7NApp::OpenHistoryDatabase(dataFolder());
    if (!history) return kNoHistory;
    try {
      colorBars->prepare("insert into colorbar (id, data) values (?, '{}')").bindText(1, name).step();
    } catch (const Sqlite::SqliteException&) {
      return kColorBarNotStored;
    }
    jobStore.setHistory(history);
    signIn();
    return MeasuredJob::saved(jobStore, name) ? kStarted : kJobNotSaved;
  }

  // Starts the history as start-up does: the report must name the damage exactly when
  // `damaged`, count the jobs the new history holds, each of which reads whole, and a new job
  // must save.
  int startHistory(bool damaged) {
    T7NApp::HistoryRecovery recovery;
    const auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery);
    if (!history) return kNoHistory;
    if (damaged != !recovery.damagedFile.isEmpty())
      return damaged ? kDamageNotReported : kDamageReportedForSoundFile;
    jobStore.setHistory(history);
    signIn();
    const QStringList ids = rows(*history, "select id from history");
    if (damaged && recovery.recoveredJobs != ids.size()) return kRecoveredCountWrong;
    for (const QString& id : ids) {
      if (!T7NApp::HistoryJobForPortal(portalState, id)) return kRecoveredJobUnreadable;
    }
    return MeasuredJob::saved(jobStore, "After the start") ? kStarted : kJobNotSaved;
  }

  int inChild(const std::function<int()>& program) {
    // The parent holds no database open while the child runs (see startChild).
    closeDatabases();
    return exitCodeOf(startChild(program));
  }
};

TEST_F(HostileHomeTest, TwoCopiesStartedTogetherOnANewHomeBothOpenAndKeepBothDatabases) {
  // A few rounds, each on a new home: the race is not lost every time.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    for (const QString& file : {colorBarFile(), historyFile()}) QFile::remove(file);
    const QString go = path(QString("go-%1").arg(round));
    const pid_t first = startChild([&] { return startCopy("First", go); });
    const pid_t second = startChild([&] { return startCopy("Second", go); });
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_EQ(exitCodeOf(first), kStarted);
    EXPECT_EQ(exitCodeOf(second), kStarted);
    EXPECT_EQ(rows(*openColorBars(), "select id from colorbar order by id"), QStringList({"First", "Second"}));
    EXPECT_EQ(rows(*openHistory(), "select title from history order by title"), QStringList({"first", "second"}));
    EXPECT_FALSE(QFile::exists(colorBarFile() + ".lock"));
  }
}

// A history closed by its last holder needs no check of its pages at the next open, unless the
// file changed in any way since; the note that says so serves one open only, so a run that dies
// with the file open leaves the next one to check it.
TEST_F(HostileHomeTest, OnlyAHistoryUnchangedSinceItsLastCloseIsOpenedWithoutTheCheck) {
  const struct {
    const char* change;
    std::function<void(const QString& file)> apply;
    bool unchanged;
  } cases[] = {
      {"none", [](const QString&) {}, true},
      {"a byte changed, its time set back",
       [](const QString& file) {
         const QDateTime modified = QFileInfo(file).lastModified();
         QFile changed(file);
         ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
         changed.seek(changed.size() - 10);
         changed.putChar('x');
         changed.setFileTime(modified, QFileDevice::FileModificationTime);
       }},
      {"cut", [](const QString& file) { QFile::resize(file, QFileInfo(file).size() - 4096); }},
      {"written by a connection that does not note its close",
       [](const QString& file) {
         Sqlite::Connection other(file, StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
         other.exec("create table other_program (x)");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    QFile::remove(historyFile());
    QFile::remove(historyFile() + ".closed");
    ASSERT_TRUE(T7NApp::OpenHistoryDatabase(dataFolder()));  // let go at once: the close is noted
    c.apply(historyFile());
    EXPECT_EQ(HistorySalvage::unchangedSinceClosed(historyFile()), c.unchanged);
    EXPECT_FALSE(HistorySalvage::unchangedSinceClosed(historyFile())) << "the note serves one open";
  }

  // Held open, as by a run that is killed: nothing is noted until the last holder lets go.
  const auto held = T7NApp::OpenHistoryDatabase(dataFolder());
  ASSERT_TRUE(held);
  EXPECT_FALSE(HistorySalvage::unchangedSinceClosed(historyFile()));
}

// The check behind the window reads a sound history in slices while this program goes on
// writing between them, and once it found the file sound the close is noted again.
TEST_F(HostileHomeTest, ASoundHistoryCheckedBehindTheOpenTakesWritesMeanwhile) {
  signIn();
  start();
  for (int i = 1; i <= 40; ++i) ASSERT_TRUE(MeasuredJob::saved(jobStore, QString("Job %1").arg(i), 24));
  closeDatabases();
  ASSERT_TRUE(QFile::remove(historyFile() + ".closed"));

  T7NApp::HistoryRecovery recovery;
  auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery, T7NApp::HistoryCheck::Behind);
  ASSERT_TRUE(history);
  ASSERT_TRUE(recovery.pendingCheck);
  EXPECT_TRUE(recovery.damagedFile.isEmpty());
  jobStore.setHistory(history);
  int slices = 0;
  bool savedMeanwhile = true;
  const bool damaged = HistorySalvage::isDamagedInSlices(historyFile(), StorageSettings::historyDatabaseKey(), [&] {
    // Each slice has let go of the file: a save does not wait for the check.
    if (++slices <= 3)
      savedMeanwhile = savedMeanwhile && MeasuredJob::saved(jobStore, QString("During %1").arg(slices), 24);
    return false;
  });
  EXPECT_FALSE(damaged);
  EXPECT_GT(slices, 3);
  EXPECT_TRUE(savedMeanwhile);
  *recovery.pendingCheck = true;
  jobStore.setHistory(nullptr);
  history.reset();
  EXPECT_TRUE(HistorySalvage::unchangedSinceClosed(historyFile()));
}

// How the history file was damaged between two runs.
struct Damage {
  const char* name;
  std::function<void(QFile& file)> apply;
  int leastRecovered;  // of the five jobs stored before
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedHistoryTest : public HostileHomeTest, public ::testing::WithParamInterface<Damage> {};

// Five jobs large enough to fill many pages; the first ones lie in the front of the file, which
// every damage here leaves whole.
constexpr int kStoredJobs = 5;

TEST_P(DamagedHistoryTest, IsKeptAsideOnceAndTheJobsThatReadGoOnInANewHistory) {
  signIn();
  start();
  for (int i = 1; i <= kStoredJobs; ++i)
    ASSERT_TRUE(MeasuredJob::saved(jobStore, QString("Job %1").arg(i), 60, {{"Press", "North"}}));
  closeDatabases();
  QFile file(historyFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  GetParam().apply(file);
  file.close();
  const QByteArray damaged = [&] {
    QFile read(historyFile());
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
  }();

  ASSERT_EQ(inChild([this] { return startHistory(true); }), kStarted);
  QFile kept(historyFile() + ".damaged");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged) << "the damaged file is kept as it was";
  const auto history = openHistory();
  EXPECT_EQ(rows(*history, "PRAGMA quick_check"), QStringList{"ok"});
  const QStringList titles = rows(*history, "select title from history where title like 'job %' order by title");
  RecordProperty("recovered_jobs", int(titles.size()));
  EXPECT_GE(titles.size(), GetParam().leastRecovered) << titles.join(", ").toStdString();
  EXPECT_LE(titles.size(), kStoredJobs);
  EXPECT_EQ(rows(*history, "select count(*) from history where title = 'after the start'"), QStringList{"1"});
  // The colours and metadata that still read come along with their jobs, and none of a job left
  // behind.
  for (const char* table : {"colors", "metadata"}) {
    SCOPED_TRACE(table);
    EXPECT_GT(count(*history, table), 1);
    EXPECT_EQ(rows(*history, QString("select count(*) from %1 where job_id not in (select id from history)").arg(table)),
              QStringList{"0"});
  }
  history->close();

  // The new history is sound: the next start finds nothing to report and keeps every job.
  EXPECT_EQ(inChild([this] { return startHistory(false); }), kStarted);
  EXPECT_FALSE(QFile::exists(historyFile() + ".damaged-2"));
}

// Opened for a start that checks behind its window, a history a killed run left open is usable
// at once; the check in slices then finds the damage all the same, a cut file already at the
// open. Until a check found the file sound, its close is not noted, so the next start checks.
TEST_P(DamagedHistoryTest, CheckedBehindTheOpenTheDamageIsStillFound) {
  signIn();
  start();
  for (int i = 1; i <= kStoredJobs; ++i)
    ASSERT_TRUE(MeasuredJob::saved(jobStore, QString("Job %1").arg(i), 60, {{"Press", "North"}}));
  closeDatabases();
  ASSERT_TRUE(QFile::remove(historyFile() + ".closed"));  // as a killed run leaves it
  QFile file(historyFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  GetParam().apply(file);
  file.close();

  T7NApp::HistoryRecovery recovery;
  auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery, T7NApp::HistoryCheck::Behind);
  ASSERT_TRUE(history);
  if (!recovery.damagedFile.isEmpty()) {
    EXPECT_FALSE(recovery.pendingCheck);
    EXPECT_EQ(std::string(GetParam().name), "CutToHalf") << "only a cut is found without reading the pages";
    return;
  }
  ASSERT_TRUE(recovery.pendingCheck);
  EXPECT_TRUE(HistorySalvage::isDamagedInSlices(historyFile(), StorageSettings::historyDatabaseKey(), [] { return false; }));
  history.reset();
  EXPECT_FALSE(QFile::exists(historyFile() + ".closed")) << "a close before the check found the file sound";
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedHistoryTest,
    ::testing::Values(Damage{"CutToHalf", [](QFile& file) { file.resize(file.size() / 2); }, 1},
                      Damage{"SixteenFlippedBytes", [](QFile& file) { flipBytesInBackHalf(file); },
                             1}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace

// The history's usage tables have no row numbers. The check in slices reads them whole and goes on
// to the tables and indexes after them, rather than ending there and calling the file sound.
TEST_F(HostileHomeTest, TheCheckInSlicesReadsOnPastATableWithoutRowNumbers) {
  const QString file = path("without-rowid.db");
  const QString key = StorageSettings::historyDatabaseKey();
  {
    Sqlite::Connection database(file, key, Sqlite::Connection::OpenMode::Create);
    database.exec("create table first_usage (k text primary key, uses integer) without rowid");
    database.exec("insert into first_usage values ('Press', 3)");
    database.exec("create table later_records (record blob)");
    for (int i = 0; i < 64; ++i)
      database.prepare("insert into later_records values (?)").bindBlob(1, QByteArray(4096, char('a' + i % 26))).step();
  }
  EXPECT_FALSE(HistorySalvage::isDamagedInSlices(file, key, [] { return false; }));
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  flipBytesInBackHalf(damaged);
  damaged.close();
  EXPECT_TRUE(HistorySalvage::isDamagedInSlices(file, key, [] { return false; }));
}

// While the user acts, the check after an unclean end reads nothing: it waits between its reads
// until the user leaves the window alone, or until it is given up, and a damaged file then counts
// as sound for this run (its close stays unnoted, so the next start checks it). Run behind the
// window, a check given up before it starts reads nothing either.
TEST_F(HostileHomeTest, TheCheckInSlicesWaitsWhileTheUserActs) {
  const QString file = path("damaged.db");
  const QString key = StorageSettings::historyDatabaseKey();
  qint64 pageSize = 0;
  {
    Sqlite::Connection database(file, key, Sqlite::Connection::OpenMode::Create);
    database.exec("create table records (record blob)");
    for (int i = 0; i < 64; ++i)
      database.prepare("insert into records values (?)").bindBlob(1, QByteArray(4096, char('a' + i % 26))).step();
    Sqlite::Statement size = database.prepare("PRAGMA page_size");
    ASSERT_TRUE(size.step());
    pageSize = size.columnInt64(0);
  }
  // Every page but the first changed, so that the check's first read finds the damage.
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  for (qint64 at = pageSize + 100; at < damaged.size(); at += pageSize) {
    char byte = 0;
    ASSERT_TRUE(damaged.seek(at) && damaged.getChar(&byte) && damaged.seek(at) && damaged.putChar(char(byte ^ 0x5a)));
  }
  damaged.close();

  int asked = 0;
  UserActivity::noteInput();
  EXPECT_FALSE(HistorySalvage::isDamagedInSlices(file, key, [&] { return ++asked > 3; })) << "it read while the user acted";
  EXPECT_EQ(asked, 4);

  HistorySalvage::CheckBehindWindow behind;
  EXPECT_TRUE(behind.start(file, key).result()) << "read once the user has left the window alone";
  behind.stop();
  EXPECT_FALSE(behind.start(file, key).result());
}
