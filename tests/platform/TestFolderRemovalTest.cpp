// The removal tests use for their folders takes only what lies inside the run's temporary root.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "support/FolderRemoval.h"
#include "support/TempFolder.h"

namespace {

// Plants folders with a file in them and checks both what removeTestFolder returns and what is
// left on disk. The fixture supplies the temporary root through root() and path(), and the refusal
// cases pair it with a second temporary folder outside. The last test does without the fixture and
// clears the root override itself.
class TestFolderRemovalTest : public TempFolderTest {
protected:
  // A folder holding one file, made at `folder`.
  static void plant(const QString& folder) {
    // A failed ASSERT returns from plant alone, so the calling test would still go on.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
};

TEST_F(TestFolderRemovalTest, AFolderInsideTheRootGoesWithAllItHolds) {
  plant(path("out/nested"));
  EXPECT_TRUE(removeTestFolder(path("out")));
  EXPECT_FALSE(QDir(path("out")).exists());
  EXPECT_TRUE(removeTestFolder(path("never made"))) << "a folder that is not there is gone already";
}

TEST_F(TestFolderRemovalTest, PathsThatCouldReachBeyondTheRootAreRefusedAndLeftAlone) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  plant(outside.filePath(QStringLiteral("theirs")));
  plant(path("mine"));
  ASSERT_TRUE(QFile::link(outside.path(), path("mine/link")));

  // For example, "mine/../.." starts under the root, but the first ".." leads back to it and the
  // second to its parent.
  const struct {
    const char* what;
    QString folder;
  } cases[] = {
      {"an empty path, which QDir takes for the working folder", QString()},
      {"a relative path", QStringLiteral("mine")},
      {"a path outside the root", outside.filePath(QStringLiteral("theirs"))},
      {"a path that climbs out of the root", path("mine/../..")},
      {"a link inside the root to a folder outside", path("mine/link")},
      {"the root itself", root()},
      {"a sibling whose name begins with the root's", root() + QStringLiteral("-sibling")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(removeTestFolder(c.folder));
  }
  // A false return does not prove that nothing was deleted, so the planted files are checked too.
  EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("theirs/kept.txt"))));
  EXPECT_TRUE(QFile::exists(path("mine/kept.txt")));
}

TEST(TestFolderRemovalWithoutRoot, NothingIsRemovedWhenTheRunHasNoTemporaryRoot) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The override outlives this test, so it is put back; EXPECT, unlike ASSERT, lets a failure
  // still reach that line.
  const QString previous = Folders::overrideRoot();
  Folders::setOverrideRoot({});
  EXPECT_FALSE(removeTestFolder(folder.path()));
  Folders::setOverrideRoot(previous);
  EXPECT_TRUE(QDir(folder.path()).exists());
}

}  // namespace
