/*
 * Appends ids of mixed length to a list and expects each back, by index, as its UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "history_values/JobIDList.h"

namespace {

TEST(JobIDListTest, GivesBackEachIdAsItsUtf8) {
  // The empty id must keep its own index; "épreuve-ß-€" is 11 characters but 15 bytes, so lengths
  // counted in characters would cut it short.
  const QStringList ids{"00000000000000000000000000000001", "", "épreuve-ß-€", "x", "last id"};
  T7NApp::JobIDList list;
  for (const QString& id : ids) list.append(id);
  ASSERT_EQ(list.size(), ids.size());
  for (qsizetype i = 0; i < ids.size(); ++i) EXPECT_EQ(list.utf8At(i), ids[i].toUtf8()) << i;
  EXPECT_EQ(T7NApp::JobIDList({"one"}).utf8At(0), QByteArray("one"));
}

}  // namespace
