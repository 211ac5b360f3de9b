// A save on a disk that is full is refused with the disk's reason and leaves the history sound:
// the next save once space returns goes through, and nothing is told or checked as damage.

#include "job_history/HistorySalvage.h"
#include "job_store/T7NAppFixture.h"
#include "support/FullDiskFiles.h"
#include "support/MeasuredJob.h"

namespace {

class HistoryFullDiskTest : public T7NAppTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    disk = std::make_unique<FullDiskFiles>();  // before the history is opened, which goes through it
    signIn();
    start();
  }
  void TearDown() override {
    closeDatabases();
    disk.reset();
    T7NAppTest::TearDown();
  }

  std::unique_ptr<FullDiskFiles> disk;
};

// The room left when the disk fills: none, so that the journal's first write is refused, or some,
// so that the job's record runs out of it part of the way into the file.
TEST_P(HistoryFullDiskTest, ARefusedSaveTellsTheDiskAndTheNextOneAfterSpaceReturnsGoesThrough) {
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "Before the disk filled", 24));
  disk->leaveRoom(GetParam());
  for (int press = 1; press <= 2; ++press) {
    QString whyNot;
    EXPECT_FALSE(jobStore.saveMeasuredJob(MeasuredJob::make("On a full disk", 500), &whyNot)) << "press " << press;
    EXPECT_TRUE(whyNot.startsWith("The disk is full.")) << whyNot.toStdString();
    EXPECT_FALSE(whyNot.contains("damaged")) << whyNot.toStdString();
  }
  EXPECT_GT(disk->refused(), 0) << "the saves ran into the full disk";

  disk->freeSpace();
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "After space returned", 500)) << "the history takes saves again at once";
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "And the one after", 24));
  EXPECT_EQ(rows(*jobStore.history(), "select title from history order by rowid"),
            (QStringList{"before the disk filled", "after space returned", "and the one after"}))
      << "titles are kept in lower case for the search";
  EXPECT_EQ(rows(*jobStore.history(), "PRAGMA integrity_check"), QStringList{"ok"});

  closeDatabases();
  EXPECT_TRUE(HistorySalvage::unchangedSinceClosed(historyFile())) << "the next start has no damage to look for";
}

INSTANTIATE_TEST_SUITE_P(RoomLeft, HistoryFullDiskTest, ::testing::Values(0, 32 * 1024),
                         [](const auto& info) { return info.param == 0 ? "None" : "Some"; });

}  // namespace
