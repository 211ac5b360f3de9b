/*
 * Checks what every colour value gets from CMColor: reading coordinates, comparing, parsing the
 * creation date, formatting as text and duplicating. Values are built in place or through lab(),
 * and most expected results are written out as literals, so a change of rounding or format fails
 * on the exact string. Two tests replace the process-wide default QLocale and depend on
 * LocaleGuard to put the old one back for later tests in the same process.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "ColourValueSamples.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmMulti.h"
#include "colour/cmSpectral.h"

namespace {

// Restores the default locale after a test that changes it.
class LocaleGuard {
public:
  // mPrevious is a default-constructed QLocale, initialised before this body runs, so it already
  // holds the old default when setDefault replaces it. Capturing it after the call would save the
  // new locale instead.
  explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleGuard() { QLocale::setDefault(mPrevious); }

private:
  QLocale mPrevious;
};

std::shared_ptr<CMLab> lab(double L, double a, double b) {
  return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
}

}  // namespace

TEST(ColourValueBase, EmptyValueHasNoCoordinatesAndAnswersMinus1000) {
  const CMColor empty({}, QStringLiteral("Lab"));
  EXPECT_EQ(empty.ChannelCount(), 0);
  EXPECT_EQ(empty.toRoundedString(2, QStringLiteral(", ")), "");
  EXPECT_EQ(empty.ToString(QStringLiteral("0.00"), QStringLiteral(", ")), "");
  EXPECT_TRUE(empty.GetCoordinates().isEmpty());
  EXPECT_EQ(empty.CoordinateAtIndex(0), -1000);

  const CMColor three({1, 2, 3}, QStringLiteral("XYZ"));
  EXPECT_EQ(three.CoordinateAtIndex(-1), -1000);
  // The count, 3, is the first index past the end; 2 below is the last valid one.
  EXPECT_EQ(three.CoordinateAtIndex(three.ChannelCount()), -1000);
  EXPECT_EQ(three.CoordinateAtIndex(2), 3);
}

TEST(ColourValueBase, OwnsItsCoordinates) {
  QList<double> given{1, 2, 3};
  CMColor colour(given, QStringLiteral("XYZ"));
  // The list passed in and the list handed out are both changed, so a colour sharing storage with
  // either would show a 99.
  given[0] = 99;
  QList<double> handedOut = colour.GetCoordinates();
  handedOut[1] = 99;
  EXPECT_EQ(colour.GetCoordinates(), (QList<double>{1, 2, 3}));
}

TEST(ColourValueBase, EquivalentComparesSpaceCountAndQuarters) {
  // On the nearest quarter 50.05 and 50.10 both become 50.0, while 50.40 below becomes 50.5.
  EXPECT_TRUE(lab(50.05, 2.00, -3.00)->equivalent(lab(50.10, 2.05, -3.10)));
  EXPECT_FALSE(lab(50.10, 2, -3)->equivalent(lab(50.40, 2, -3)));
  // The space name compares without letter case; the record fields play no part.
  auto named = lab(50, 2, -3);
  named->name = QStringLiteral("other");
  EXPECT_TRUE(CMColor({50, 2, -3}, QStringLiteral("LAB")).equivalent(named));
  // The two numbers present match, so the count alone makes this pair differ.
  EXPECT_FALSE(CMColor({50, 2}, QStringLiteral("Lab")).equivalent(named));

  auto spectral = std::make_shared<cmSpectral>(QList<double>(36, 0.5), QStringLiteral("M0"));
  // Both sides hold the same 36 numbers, which leaves the colour space as the difference.
  EXPECT_FALSE(spectral->equivalent(std::make_shared<CMColor>(spectral->GetCoordinates(), QStringLiteral("Lab"))));
  EXPECT_THROW(named->equivalent(nullptr), NilObjectException);
}

TEST(ColourValueBase, CreationDateReadsTheSqlFormInLocalTime) {
  CMColor colour({}, QStringLiteral("Lab"));
  colour.setCreationDate(QStringLiteral("2024-03-05 14:07:09"));
  EXPECT_EQ(colour.Created, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime));
  EXPECT_EQ(colour.CreationDateText(), "2024-03-05 14:07:09");

  // The last text has the right shape but month 13 and hour 25. Unreadable text leaves the earlier
  // date in place, so the valid date set above has to come first.
  for (const QString& unreadable : {QString(), QStringLiteral("yesterday"), QStringLiteral("2024-13-40 25:00:00")}) {
    colour.setCreationDate(unreadable);
    EXPECT_EQ(colour.CreationDateText(), "2024-03-05 14:07:09") << unreadable.toStdString();
  }
}

TEST(ColourValueBase, TipNameAddsTheCommentOnItsOwnLine) {
  CMColor colour({}, QStringLiteral("Lab"));
  colour.name = QStringLiteral("Reflex Blue");
  EXPECT_EQ(colour.TipName(), "Reflex Blue");
  colour.Comment = QStringLiteral("press 2");
  EXPECT_EQ(colour.TipName(), "Reflex Blue\npress 2");
}

TEST(ColourValueBase, RoundedStringIsLocaleIndependent) {
  const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  // The 2 is an upper limit on decimals: 52.347 rounds to 52.35, but -3.1 gets no trailing zero.
  // The German default would show as a decimal comma if it leaked in.
  EXPECT_EQ(CMColor({52.347, -3.1, 0.014}, QStringLiteral("Lab")).toRoundedString(2, QStringLiteral(", ")),
            "52.35, -3.1, 0.01");
  EXPECT_EQ(CMColor({1234567.891}, QStringLiteral("X")).toRoundedString(1, QStringLiteral(" ")), "1,234,567.9");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // -0.4 rounds to 0 without a minus sign, -3.5 goes away from zero to -4, and NaN becomes a word.
  EXPECT_EQ(CMColor({52.6, -0.4, -3.5, nan}, QStringLiteral("X")).toRoundedString(0, QStringLiteral(" ")),
            "53 0 -4 NaN");
}

TEST(ColourValueBase, ToStringUsesTheUsersLocale) {
  const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  // Unlike toRoundedString, the pattern 0.00 pads, so -3.1 becomes -3,10.
  EXPECT_EQ(CMColor({52.347, -3.1}, QStringLiteral("X")).ToString(QStringLiteral("0.00"), QStringLiteral("; ")),
            "52,35; -3,10");
}

TEST(ColourValueBase, DuplicateCopiesLabAndSpectralOnly) {
  // Null comes back for a null input as well as for a kind that is not copied, so callers have to
  // check the result.
  EXPECT_EQ(CMColor::Duplicate(nullptr), nullptr);
  EXPECT_EQ(CMColor::Duplicate(std::make_shared<CMCMYK>(0, 0, 0, 100)), nullptr);
  EXPECT_EQ(CMColor::Duplicate(std::make_shared<cmMulti>(QList<double>{1, 2})), nullptr);

  auto original = lab(50, 2, -3);
  original->name = QStringLiteral("Ref");
  original->Created = QDateTime::currentDateTime();
  const auto copy = std::dynamic_pointer_cast<CMLab>(CMColor::Duplicate(original));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  // Changing the copy shows that the two do not share their coordinates.
  copy->setL(70);
  EXPECT_EQ(original->L(), 50);
  EXPECT_EQ(copy->name, "Ref");
  EXPECT_EQ(copy->Created, original->Created);

  const auto spectral = std::make_shared<cmSpectral>(ColourValueSamples::paper(), QStringLiteral("M1"));
  const auto spectralCopy = std::dynamic_pointer_cast<cmSpectral>(CMColor::Duplicate(spectral));
  ASSERT_NE(spectralCopy, nullptr);
  EXPECT_EQ(spectralCopy->GetCoordinates(), spectral->GetCoordinates());
  EXPECT_EQ(spectralCopy->MeasurementMode, "M1");
}
