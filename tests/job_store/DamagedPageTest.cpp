// A page of the history or of the colour bars whose content is damaged though it passes its
// check, signed with the file's key as a faulty write would leave it: the statement that meets it
// is told of damage rather than reading memory it does not own, and the file is then treated as
// one that does not open: the history is checked and repaired at its next open, the colour bars
// kept aside with those that still read brought over.
#include <QFile>

#include "job_history/JobHistory.h"
#include "job_store/T7NAppFixture.h"
#include "support/MeasuredJob.h"
#include "support/ResignedPages.h"

namespace {

using DamagedPageTest = T7NAppTest;

TEST_F(DamagedPageTest, AHistorySearchThatMeetsADamagedPageHasTheHistoryRepairedAtItsNextOpen) {
  signIn();
  jobStore.setHistory(T7NApp::OpenHistoryDatabase(dataFolder()));
  for (const QString name : {"Morning run", "Noon run", "Evening run"}) ASSERT_TRUE(MeasuredJob::saved(jobStore, name));
  jobStore.setHistory(nullptr);  // closed cleanly: the next open needs no check

  T7NApp::HistoryRecovery recovery;
  std::shared_ptr<Sqlite::Connection> history = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &recovery);
  ASSERT_TRUE(history);
  ASSERT_TRUE(recovery.damagedFile.isEmpty());
  jobStore.setHistory(history);
  // Damaged while the history is open, as by a write of another program or a failing disk.
  ASSERT_GT(PointIndexCellsOutside(historyFile(), StorageSettings::historyDatabaseKey()), 0);
  history->releaseCachedPages();

  // Every job of the workspace, found through its index.
  T7NApp::JobHistory::Search(portalState, {{}, kWorkspace}, {});
  EXPECT_TRUE(history->foundDamaged());
  // Let go of by its last holder, its close is not noted: the next open checks the file.
  jobStore.setHistory(nullptr);
  ASSERT_EQ(history.use_count(), 1);
  history.reset();

  const QByteArray damaged = [&] {
    QFile file(historyFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  T7NApp::HistoryRecovery repaired;
  const auto reopened = T7NApp::OpenHistoryDatabase(dataFolder(), {}, &repaired);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(repaired.damagedFile, historyFile() + ".damaged");
  EXPECT_EQ(repaired.recoveredJobs, 3) << "the jobs' own pages are whole";
  EXPECT_EQ(repaired.lostJobs, 0);
  QFile kept(repaired.damagedFile);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged) << "the damaged file is kept as it was";
  EXPECT_EQ(rows(*reopened, "select title from history order by title"), QStringList({"evening run", "morning run", "noon run"}));
}

TEST_F(DamagedPageTest, AColourBarFileWithADamagedPageIsKeptAsideAndTheBarsThatReadComeOver) {
  constexpr int kBars = 60;
  {
    const auto store = T7NApp::OpenColorBarDatabase(dataFolder());
    ASSERT_TRUE(store);
    for (int i = 1; i <= kBars; ++i)
      store->prepare("insert into colorbar (id, data) values (?, ?)")
          .bindText(1, QString("bar-%1").arg(i))
          .bindText(2, QString(R"({"id":"bar-%1","name":"Bar %1","notes":"%2"})").arg(i).arg(QString(40, 'n')))
          .step();
  }
  {
    ResignedPages pages(colorBarFile(), StorageSettings::colorBarDatabaseKey());
    ASSERT_TRUE(pages.readable());
    const QList<quint32> leaves = pages.pagesOfKind(0x0d);
    ASSERT_GT(leaves.size(), 3) << "the bars fill several pages";
    ASSERT_TRUE(pages.pointFirstCellOutside(leaves.last()));
  }
  const QByteArray damaged = [&] {
    QFile file(colorBarFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  T7NApp::ColorBarRecovery recovery;
  const auto store = T7NApp::OpenColorBarDatabase(dataFolder(), &recovery);
  ASSERT_TRUE(store);
  EXPECT_EQ(recovery.damagedFile, colorBarFile() + ".damaged");
  EXPECT_GT(recovery.recoveredBars, kBars / 2) << "only the bars of the damaged page are lost";
  EXPECT_LT(recovery.recoveredBars, kBars);
  EXPECT_EQ(count(*store, "colorbar"), recovery.recoveredBars);
  EXPECT_EQ(rows(*store, "select data from colorbar where id = 'bar-1'").value(0).contains("Bar 1"), true);
  QFile kept(recovery.damagedFile);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged) << "the damaged file is kept as it was";

  // The new file is sound: the next open keeps it.
  T7NApp::ColorBarRecovery again;
  EXPECT_TRUE(T7NApp::OpenColorBarDatabase(dataFolder(), &again));
  EXPECT_TRUE(again.damagedFile.isEmpty());
}

}  // namespace
