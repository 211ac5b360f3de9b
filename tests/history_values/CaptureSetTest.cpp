/*
 * Checks which texts a CaptureSet accepts, finds again and compares as equal. The tests build
 * their sets through setOf, which feeds a Builder one text at a time, so order, duplicates and
 * malformed texts all pass through insert.
 */
#include <gtest/gtest.h>

#include "history_values/CaptureSet.h"
#include "portal_state/QVDPortal.h"

using T7NApp::CaptureSet;

namespace {

CaptureSet setOf(const QStringList& captures) {
  CaptureSet::Builder builder;
  for (const QString& capture : captures) builder.insert(capture);
  // finish is called on an rvalue, so the builder is given up once the set is made.
  return std::move(builder).finish();
}

// Capture ids of job ids whose digits differ at one end or the other of the 16 bytes, given out
// of order and one of them twice.
const QString kFirst = QVDPortal::JobCaptureID("00000000000000000000000000000001");
const QString kHighEnd = QVDPortal::JobCaptureID("f0000000000000000000000000000001");
const QString kMiddle = QVDPortal::JobCaptureID("0000000000000001f000000000000001");
const QString kSmallest = QVDPortal::JobCaptureID("00000000000000000000000000000000");

TEST(CaptureSetTest, HoldsExactlyTheCaptureIdsGiven) {
  const CaptureSet set = setOf({kMiddle, kFirst, kHighEnd, kFirst});
  EXPECT_EQ(set.size(), 3);
  for (const QString& held : {kFirst, kHighEnd, kMiddle}) EXPECT_TRUE(set.contains(held)) << held.toStdString();

  QString digitChanged = kFirst;
  digitChanged[35] = QLatin1Char('2');
  QString hyphenMoved = kFirst;
  // Swapping the hyphen at 8 with the digit after it keeps the length and the digits; only the
  // grouping differs.
  std::swap(hyphenMoved[8], hyphenMoved[9]);
  for (const QString& other : {kSmallest, digitChanged, hyphenMoved, kHighEnd.toUpper(), QString(kFirst).remove('-'),
                               "{" + kFirst + "}", " " + kFirst, kFirst.left(35), QString(),
                               QString(kFirst).replace(0, 1, QChar(0x0660))})
    EXPECT_FALSE(set.contains(other)) << "'" << other.toStdString() << "'";
}

TEST(CaptureSetTest, SetsOfTheSameCapturesAreEqualHoweverGiven) {
  EXPECT_EQ(setOf({kFirst, kHighEnd, kMiddle}), setOf({kMiddle, kHighEnd, kFirst, kMiddle}));
  // Both sets hold two ids and share kFirst, so equal sizes cannot make them equal.
  EXPECT_FALSE(setOf({kFirst, kHighEnd}) == setOf({kFirst, kMiddle}));
  EXPECT_FALSE(setOf({kFirst}) == setOf({}));
  EXPECT_EQ(setOf({}), CaptureSet());

  // The upper-case id differs from a valid one only in letter case, yet it is not taken in.
  const CaptureSet notCaptures = setOf({"", kHighEnd.toUpper(), "not a capture id"});
  EXPECT_TRUE(notCaptures.isEmpty()) << "texts of another form are passed over";
  EXPECT_EQ(notCaptures, CaptureSet());
}

}  // namespace
