// Why a write failed, in the words the boxes show.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/WriteFailure.h"

// The reasons in the user's words, each with what to do, and the system's own for the rest.
TEST(WriteFailureTest, EachReasonSaysWhatHappenedAndWhatToDo) {
  const QList<QPair<int, QString>> cases = {
      {EROFS, "can only be read"},    {EACCES, "no permission"}, {EPERM, "no permission"},
      {ENOSPC, "The disk is full"},   {EDQUOT, "The disk is full"}, {ETXTBSY, "in use by another program"},
      {EBUSY, "in use by another program"}, {ENOENT, "does not exist"}, {EISDIR, "A folder of that name is in the way"},
      {EIO, "The system said: "},
  };
  for (const auto& [error, words] : cases) {
    const QString said = WriteFailure::describe(error);
    EXPECT_TRUE(said.contains(words)) << error << ": " << said.toStdString();
    EXPECT_TRUE(said.endsWith(" and save again.")) << said.toStdString();
  }
}

// What stands in the way of a file is found without writing it; a place that can be written
// is left as it was.
TEST(WriteFailureTest, AProbeFindsWhatStandsInTheFilesWay) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkdir("report.pdf"));
  QFile plain(root + "/plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QList<QPair<QString, int>> cases = {
      {root + "/new.pdf", 0},           {root + "/plain.txt", 0},          {root + "/report.pdf", EISDIR},
      {root + "/gone/new.pdf", ENOENT}, {root + "/plain.txt/new.pdf", ENOTDIR},
  };
  for (const auto& [path, error] : cases) EXPECT_EQ(WriteFailure::probe(path), error) << path.toStdString();
  EXPECT_FALSE(QFileInfo::exists(root + "/new.pdf"));
}
