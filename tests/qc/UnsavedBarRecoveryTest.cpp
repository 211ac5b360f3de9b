// The file of unsaved measurements between copies of the program on one home: each copy its own
// file, a file held by a running copy never read by another, a damaged one kept aside.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qc/UnsavedBarRecovery.h"
#include "support/PatchSetFixture.h"

namespace {

QByteArray contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

class UnsavedBarRecoveryTest : public PatchSetTest {
protected:
  void SetUp() override {
    PatchSetTest::SetUp();
    ASSERT_TRUE(mFolder.isValid());
  }

  // A bar of paper and cyan, the cyan measured.
  static std::shared_ptr<PatchSet> halfMeasuredBar(const QString& name) {
    auto bar = std::make_shared<PatchSet>();
    bar->Name = name;
    bar->addPatch(substratePatch(), false);
    bar->addPatch(processPatch(0), false);
    bar->getPatchAtIdx(1)->setSampleValue(ink(0, 0.9));
    return bar;
  }

  QString folder() const { return mFolder.path(); }
  QString slot(int number) const {
    return QDir(folder()).filePath(number == 1 ? QStringLiteral("unsaved-measurements.json")
                                               : QStringLiteral("unsaved-measurements-%1.json").arg(number));
  }

private:
  QTemporaryDir mFolder;
};

TEST_F(UnsavedBarRecoveryTest, TwoCopiesKeepTheirOwnFilesAndACopyReadsOnlyWhatNoRunningCopyHolds) {
  const UnsavedBarRecovery::Entries entries{"Sheet 12", "first pull", {{"Press", "KBA 5"}, {"Paper", "Gloss"}}};
  UnsavedBarRecovery::Found found;
  auto first = std::make_unique<UnsavedBarRecovery>(folder());
  ASSERT_TRUE(first->claim(found));
  EXPECT_FALSE(found.kept);
  EXPECT_EQ(first->file(), slot(1));
  const auto bar = halfMeasuredBar("Bar A");
  ASSERT_TRUE(first->keep(*bar, entries));
  const QByteArray firstKept = contentOf(slot(1));

  // The second copy gets a file of its own and finds nothing of the first's.
  UnsavedBarRecovery second(folder());
  ASSERT_TRUE(second.claim(found));
  EXPECT_FALSE(found.kept);
  EXPECT_EQ(second.file(), slot(2));
  ASSERT_TRUE(second.keep(*halfMeasuredBar("Bar B"), {"Other job", {}, {}}));
  EXPECT_EQ(contentOf(slot(1)), firstKept);

  // Once the first copy has ended, a third takes its file over, with everything kept in it.
  first.reset();
  UnsavedBarRecovery third(folder());
  ASSERT_TRUE(third.claim(found));
  EXPECT_EQ(third.file(), slot(1));
  ASSERT_TRUE(found.kept);
  EXPECT_EQ(found.kept->bar->Name, "Bar A");
  EXPECT_EQ(found.kept->entries.jobName, entries.jobName);
  EXPECT_EQ(found.kept->entries.comment, entries.comment);
  EXPECT_EQ(found.kept->entries.metadata, entries.metadata);
  ASSERT_EQ(found.kept->bar->count(), 2);
  EXPECT_FALSE(found.kept->bar->getPatchAtIdx(0)->SampleValue());
  EXPECT_EQ(found.kept->bar->getPatchAtIdx(1)->SampleValue()->toJson(), bar->getPatchAtIdx(1)->SampleValue()->toJson());

  third.forget();
  EXPECT_FALSE(QFile::exists(slot(1)));
  EXPECT_TRUE(QFile::exists(slot(2)));
}

TEST_F(UnsavedBarRecoveryTest, ADamagedFileIsKeptAsideAndTheCopyKeepsAFreshOneInItsPlace) {
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"empty", ""},
      {"cut short", R"({"bar":{"type":"patchset","name":"Bar A","patch_0":{)"},
      {"not a record", R"(["bar"])"},
      {"a bar without patches", R"({"bar":{"type":"patchset","name":"Bar A"},"entries":{}})"},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    for (const QString& file : QDir(folder()).entryList(QDir::Files)) QFile::remove(QDir(folder()).filePath(file));
    QFile file(slot(1));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged.content);
    file.close();

    UnsavedBarRecovery recovery(folder());
    UnsavedBarRecovery::Found found;
    ASSERT_TRUE(recovery.claim(found));
    EXPECT_FALSE(found.kept);
    EXPECT_EQ(found.damagedFile, slot(1));
    EXPECT_EQ(found.keptAside, slot(1) + ".damaged");
    EXPECT_EQ(contentOf(slot(1) + ".damaged"), damaged.content);
    EXPECT_EQ(recovery.file(), slot(1));
    EXPECT_TRUE(recovery.keep(*halfMeasuredBar("Bar B"), {}));
    EXPECT_TRUE(UnsavedBarRecovery::read(contentOf(slot(1))));
  }
}
