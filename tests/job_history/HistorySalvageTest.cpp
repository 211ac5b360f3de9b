// A history damaged at one page gives back every job whose own rows still read, whatever the
// page held: the schema, a table's root, an index, the colours, a job's record or the end of a
// cut file. Each job comes back whole, with its colours, metadata and what was known of it on
// the portal, and the start tells how many were left behind and how many of those the portal
// holds.

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <ostream>

#include "job_history/HistorySalvage.h"
#include "database/Sqlite.h"
#include "preferences/StorageSettings.h"
#include "job_store/T7NAppFixture.h"
#include "support/CipherPageCopy.h"
#include "support/MeasuredJob.h"

namespace {

constexpr int kSaltSize = 16;  // the first page's first bytes, without which no page reads
constexpr int kJobs = 40;

// Where the damage goes, found from the sound file's schema and size.
struct Place {
  QHash<QString, qint64> roots;  // root page of each table and index
  qint64 pages = 0;
  qint64 pageSize = 0;
};

struct Damage {
  const char* name;
  std::function<void(QFile& file, const Place& place)> apply;
  int mostLost;  // jobs whose own rows the damage may hit
  bool takesKeyRows = false;  // the damage may take what the history knew of jobs on the portal
  // Whether the file's count of its jobs still reads; unset where that depends on the page size,
  // which moves the count's page into the damage or out of it.
  std::optional<bool> keepsCount = true;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Writes random bytes over [from, from + length), as a stray write or a failing disk does: with
// `from` 0 the salt goes too.
void randomBytes(QFile& file, qint64 from, qint64 length) {
  QByteArray noise(length, '\0');
  for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
  file.seek(from);
  file.write(noise);
}

// Turns the bytes of pages [first, first + count) over, as a failing disk does.
void changePages(QFile& file, const Place& at, qint64 first, qint64 count = 1) {
  for (qint64 page = first; page < first + count; ++page) {
    const qint64 from = (page - 1) * at.pageSize + (page == 1 ? kSaltSize : 0);
    file.seek(from);
    QByteArray bytes = file.read(page * at.pageSize - from);
    for (char& byte : bytes) byte = char(byte ^ 0x5a);
    file.seek(from);
    file.write(bytes);
  }
}

// The same history at the cipher pages of the files made before (1 KiB), copied by SQLCipher.
void copyToSmallPages(const QString& file, const QString& key) {
  const QString copy = file + ".small";
  ASSERT_TRUE(copyAtPageSize(file, copy, key, Sqlite::Connection::kSmallPages));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(copy, file));
}

// Turns the bytes of `size` bytes from `offset` over, as whole pages.
void changeBytes(QFile& file, const Place& at, qint64 offset, qint64 size) {
  changePages(file, at, offset / at.pageSize + 1, std::max<qint64>(1, size / at.pageSize));
}

class HistoryFixture : public T7NAppTest {
protected:
  // The cipher pages of the history the test damages: those of a new one unless told.
  virtual int pageSize() const { return Sqlite::Connection::kLargePages; }

  // The sound history: jobs with colours and metadata, every second one known to be on the
  // portal; a copy of it to compare with.
  void SetUp() override {
    T7NAppTest::SetUp();
    signIn();
    start();
    for (int i = 1; i <= kJobs; ++i)
      ASSERT_TRUE(MeasuredJob::saved(jobStore, QString("Job %1").arg(i), 6, {{"Press", QString("North %1").arg(i)}}));
    closeDatabases();
    if (pageSize() == Sqlite::Connection::kSmallPages) {
      copyToSmallPages(historyFile(), StorageSettings::historyDatabaseKey());
      // The copy has a salt of its own, which the program notes at its next sound open.
      HistorySalvage::noteSalt(historyFile());
    }
    {
      const auto history = openHistory();
      ASSERT_EQ(history->cipherPageSize(), pageSize());
      history->exec("update job_keys set portal_job_id = 'portal-' || job_id, portal_updated_at = '2026-01-01' "
                    "where job_id in (select id from history where rowid % 2 = 0)");
      for (const QString& row : rows(*history, "select name, rootpage from sqlite_master where rootpage > 0"))
        place.roots.insert(row.section('|', 0, 0), row.section('|', 1).toLongLong());
    }
    place.pageSize = pageSize();
    place.pages = QFileInfo(historyFile()).size() / place.pageSize;
    ASSERT_TRUE(QFile::copy(historyFile(), path("sound.db")));
    sound = openFile(path("sound.db"), StorageSettings::historyDatabaseKey());
  }

  // A job as the history holds it: its record's columns, its colours, its metadata and its
  // portal id, each in row order.
  // The record's text stands as its digest.
  static QStringList jobIn(Sqlite::Connection& history, const QString& id, bool withPortal = true) {
    const QString data = rows(history, "select data from history where id = ?1", {id}).value(0);
    return rows(history,
                "select id, stamp, title, comment, workspace_id, created_by_user_id, created_by_email "
                "from history where id = ?1",
                {id}) +
           QStringList{QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha256).toHex()} +
           rows(history, "select color from colors where job_id = ?1 order by rowid", {id}) +
           rows(history, "select key, value from metadata where job_id = ?1 order by rowid", {id}) +
           (withPortal ? rows(history, "select coalesce(portal_job_id, '') from job_keys where job_id = ?1", {id})
                       : QStringList());
  }

  Place place;
  std::unique_ptr<Sqlite::Connection> sound;
};

class HistorySalvageTest : public HistoryFixture, public ::testing::WithParamInterface<std::tuple<Damage, int>> {
protected:
  static const Damage& damage() { return std::get<0>(GetParam()); }
  int pageSize() const override { return std::get<1>(GetParam()); }
};

TEST_P(HistorySalvageTest, EveryJobWhoseRowsReadComesBackWholeAndTheLostAreCounted) {
  QFile file(historyFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  damage().apply(file, place);
  file.close();

  T7NApp::HistoryRecovery recovery;
  const auto history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery);
  ASSERT_TRUE(history);
  ASSERT_FALSE(recovery.damagedFile.isEmpty()) << "the damage is found";

  const QStringList soundIDs = rows(*sound, "select id from history order by rowid");
  const QStringList ids = rows(*history, "select id from history");
  EXPECT_EQ(recovery.recoveredJobs, ids.size());
  RecordProperty("recovered_jobs", int(ids.size()));
  EXPECT_GE(ids.size(), kJobs - damage().mostLost);
  const bool withPortal = !damage().takesKeyRows;
  for (const QString& id : ids) {
    ASSERT_TRUE(soundIDs.contains(id));
    EXPECT_EQ(jobIn(*history, id, withPortal), jobIn(*sound, id, withPortal)) << "job " << soundIDs.indexOf(id) + 1;
  }

  // Every job left behind is counted, also one that nothing left in the file names; of those the
  // portal holds, every one whose key row still reads is told, and the rest are told as not known.
  const QSet<QString> back(ids.begin(), ids.end());
  int onPortal = 0;
  for (const QString& id : soundIDs)
    onPortal += !back.contains(id) && rows(*sound, "select 1 from history where id = ?1 and rowid % 2 = 0", {id}).size();
  if (damage().keepsCount) EXPECT_EQ(recovery.jobCountRead, *damage().keepsCount);
  if (recovery.jobCountRead) EXPECT_EQ(recovery.lostJobs, kJobs - ids.size());
  else EXPECT_LE(recovery.lostJobs, kJobs - ids.size());
  if (!damage().takesKeyRows) {
    EXPECT_EQ(recovery.lostJobsOnPortal, onPortal);
    EXPECT_EQ(recovery.lostJobsUntold, 0);
  }
  EXPECT_LE(recovery.lostJobsOnPortal, onPortal);
  EXPECT_GE(recovery.lostJobsOnPortal + recovery.lostJobsUntold, onPortal);
  EXPECT_LE(recovery.lostJobsOnPortal + recovery.lostJobsUntold, recovery.lostJobs);
  EXPECT_EQ(rows(*history, "PRAGMA quick_check"), QStringList{"ok"});
}

INSTANTIATE_TEST_SUITE_P(
    OnePlace, HistorySalvageTest,
    ::testing::Combine(
        ::testing::Values(
            Damage{"FirstPage", [](QFile& file, const Place& at) { changePages(file, at, 1); }, 0, false, false},
            // The salt destroyed too: the other pages read under the salt kept beside the file.
            Damage{"FirstPageWithItsSalt", [](QFile& file, const Place& at) { randomBytes(file, 0, at.pageSize); }, 0,
                   false, false},
            Damage{"SixtyFourKilobytesAtTheHead", [](QFile& file, const Place&) { randomBytes(file, 0, 64 * 1024); },
                   8, true, false},
            Damage{"FourKilobytesAtEightKilobytes", [](QFile& file, const Place& at) { changeBytes(file, at, 8192, 4096); },
                   0, false, std::nullopt},
            Damage{"HistoryRoot", [](QFile& file, const Place& at) { changePages(file, at, at.roots.value("history")); }, 0},
            Damage{"MetadataIndex",
                   [](QFile& file, const Place& at) { changePages(file, at, at.roots.value("job_metadata_key")); }, 0},
            Damage{"ColoursRoot", [](QFile& file, const Place& at) { changePages(file, at, at.roots.value("colors")); }, 0},
            Damage{"JobKeysRoot", [](QFile& file, const Place& at) { changePages(file, at, at.roots.value("job_keys")); },
                   0},
            // A page of a record, or of the history's leaves, which hold a few records' heads each.
            Damage{"MiddlePage", [](QFile& file, const Place& at) { changePages(file, at, at.pages / 2); }, 8},
            Damage{"CutTail",
                   [](QFile& file, const Place& at) { file.resize((at.pages - at.pages / 4) * at.pageSize + 300); },
                   kJobs / 4 + 8, true}),
        ::testing::Values(Sqlite::Connection::kLargePages, Sqlite::Connection::kSmallPages)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Sqlite::Connection::kSmallPages ? "_SmallPages" : "_LargePages");
    });

// Found damaged while in use, the history is replaced by a new one at once, and the salvage
// fills it afterwards: a job saved into it before the salvage stays, is not taken for a salvaged
// one, and the salvaged jobs come with what was known of them on the portal, so that the sync does
// not send them again.
using HistoryRepairTest = HistoryFixture;

TEST_F(HistoryRepairTest, JobsSavedIntoTheNewHistoryBeforeTheSalvageStayBesideTheSalvagedOnes) {
  QFile file(historyFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  changeBytes(file, place, 8192, 4096);
  file.close();
  T7NApp::setPreferences(preferences.get());  // the history's key, as the running program has it

  T7NApp::HistoryRecovery recovery;
  const auto history = T7NApp::StartNewHistory(dataFolder(), recovery);
  ASSERT_TRUE(history);
  EXPECT_EQ(recovery.damagedFile, historyFile() + ".damaged");
  EXPECT_EQ(rows(*history, "select count(*) from history"), QStringList{"0"});
  jobStore.setHistory(history);
  const auto during = MeasuredJob::saved(jobStore, "Saved during the repair", 6);
  ASSERT_TRUE(during) << "the new history takes saves before the salvage";

  T7NApp::RecoverDamagedJobs(*history, recovery);
  EXPECT_EQ(recovery.recoveredJobs, kJobs);
  EXPECT_EQ(recovery.lostJobs, 0);
  EXPECT_EQ(rows(*history, "select count(*) from history"), QStringList{QString::number(kJobs + 1)});
  EXPECT_EQ(rows(*history, "select count(*) from colors where job_id = ?1", {during->ID}), QStringList{"6"});
  EXPECT_EQ(rows(*history, "select count(*) from job_keys where portal_job_id is not null"),
            QStringList{QString::number(kJobs / 2)});
  for (const QString& id : rows(*sound, "select id from history"))
    EXPECT_EQ(jobIn(*history, id), jobIn(*sound, id));
  EXPECT_EQ(rows(*history, "PRAGMA quick_check"), QStringList{"ok"});
}

}  // namespace
