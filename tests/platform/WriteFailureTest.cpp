// Why a write failed, in the words the boxes show.
#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <cerrno>

#include "platform/WriteFailure.h"

// The reasons in the user's words, each with what to do, and the system's own for the rest.
TEST(WriteFailureTest, EachReasonSaysWhatHappenedAndWhatToDo) {
  const QList<QPair<int, QString>> cases = {
      {EROFS, "can only be read"},    {EACCES, "no permission"}, {EPERM, "no permission"},
      {ENOSPC, "The disk is full"},   {EDQUOT, "The disk is full"}, {ETXTBSY, "in use by another program"},
      {EBUSY, "in use by another program"}, {ENOENT, "does not exist"}, {EIO, "The system said: "},
  };
  for (const auto& [error, words] : cases) {
    const QString said = WriteFailure::describe(error);
    EXPECT_TRUE(said.contains(words)) << error << ": " << said.toStdString();
    EXPECT_TRUE(said.endsWith(" and save again.")) << said.toStdString();
  }
}
