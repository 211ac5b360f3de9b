/*
 * Pins down the text and JSON forms that numbers, splines, points, times and colours are given,
 * and how text is cleaned of quotes and uneven line ends. Number lists come first because splines
 * are stored as two such lists, so the exactness of a spline read back rests on them. Where a form
 * can be read again, the tests go both ways and then feed in malformed, empty and null input.
 */
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Errors.h"
#include "platform/SplineMBS.h"
#include "platform/T7NExtensions.h"

using namespace T7NExtensions;

namespace {

TEST(T7NExtensions, NumberListsSurviveWritingAndReadingBitForBit) {
  const QList<double> values = {1, 2.5, 0.1, -1.0 / 3, 1e300, -2.2250738585072014e-308, 5e-324, 123456.789012345678};
  const QString text = doubleArrayToString(values);
  // A comma would break the way back: the reader ends a number at it and skips the rest of the
  // word, so "1,5" gives 1.
  EXPECT_FALSE(text.contains(u',')) << text.toStdString();
  const QList<double> back = StringToDoubleArray(text);
  ASSERT_EQ(back.size(), values.size());
  for (int i = 0; i < values.size(); ++i) EXPECT_EQ(back[i], values[i]) << i;

  EXPECT_EQ(doubleArrayToString({1, 2.5}), "1 2.5");
  EXPECT_EQ(doubleArrayToString({}), "");
  EXPECT_EQ(doubleToString(2.0), "2");
  EXPECT_EQ(doubleToString(0.1), "0.1");
  EXPECT_EQ(doubleToString(0.00001), "0.00001");
  EXPECT_EQ(doubleToString(-1.5e-7), "-0.00000015");
  // Plain digits are kept up to 1e20 and the exponent form starts at 1e21. Small values stay plain
  // at least down to 1.5e-7, while 5e-324 takes an exponent.
  EXPECT_EQ(doubleToString(1e20), "100000000000000000000");
  EXPECT_EQ(doubleToString(1e21), "1e+21");
  EXPECT_EQ(doubleToString(5e-324), "5e-324");
  // NaN is the exception to the round trip: it is written as a word, which the reader turns into
  // 0.
  EXPECT_EQ(doubleArrayToString({std::numeric_limits<double>::quiet_NaN()}), "NaN");
}

TEST(T7NExtensions, NumberListReadingFollowsTheBlankRules) {
  struct Case {
    const char* text;
    QList<double> expected;
  };
  // A word that starts with no number still takes its place as 0, so "abc 2" gives two values and
  // later ones do not move up. Trailing letters and an exponent without digits are dropped, and
  // values out of range become infinity or 0.
  const Case cases[] = {
      {"1\t2  3 ", {1, 2, 3}},
      {"", {}},
      {"  \t ", {}},
      {"abc 2", {0, 2}},
      {"12abc", {12}},
      {"1\n2\r\n3", {1, 2, 3}},  // line breaks separate numbers too
      {"+1.5e2 -.5 3. 1e 2e+", {150, -0.5, 3, 1, 2}},
      {"1,5 NaN inf", {1, 0, 0}},
      {"1e999 -1e999 1e-999", {INFINITY, -INFINITY, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToDoubleArray(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(T7NExtensions, NumberListReadingIgnoresTheLocale) {
  // Holds the default locale of the moment. It is shared by the whole process, so it must be put
  // back; the checks in between are EXPECTs, which let the test go on to that line after a
  // failure.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // "," decimals, "." groups
  EXPECT_EQ(StringToDoubleArray("0.25 1.5"), QList<double>({0.25, 1.5}));
  EXPECT_EQ(doubleArrayToString({0.25, 1234.5}), "0.25 1234.5");
  QLocale::setDefault(previous);
}

TEST(T7NExtensions, SplineJsonRoundTripAndRejections) {
  const auto spline = std::make_shared<SplineMBS>(QList<double>{0.1, 0.5, 1.2}, QList<double>{0.3, 0.75, 1.0 / 3});
  const QJsonObject json = toJSON(spline);
  EXPECT_EQ(json.value("type").toString(), "spline");
  EXPECT_EQ(json.value("x").toString(), "0.1 0.5 1.2");
  const auto back = jsonToSpline(&json);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Count(), 3);
  // 1/3 has no finite decimal form, so exact equality shows that the text keeps every bit.
  EXPECT_EQ(back->Y(2), 1.0 / 3);
  EXPECT_EQ(back->calc(0.8), spline->calc(0.8));

  const QJsonObject empty = toJSON(std::make_shared<SplineMBS>());
  EXPECT_EQ(empty.value("x").toString(), "");
  // An empty spline does not come back as one: its blank lists read as null, the same answer as
  // for lists of unequal length.
  EXPECT_EQ(jsonToSpline(&empty), nullptr);
  EXPECT_THROW(toJSON(nullptr), NilObjectException);
  EXPECT_EQ(jsonToSpline(nullptr), nullptr);

  const QJsonObject uneven{{"x", "1 2 3"}, {"y", "1 2"}};
  EXPECT_EQ(jsonToSpline(&uneven), nullptr);
  const QJsonObject blankY{{"x", "1 2"}, {"y", "  "}};
  EXPECT_EQ(jsonToSpline(&blankY), nullptr);
  const QJsonObject withoutType{{"x", "1 2"}, {"y", "3 4"}};
  const auto twoPoints = jsonToSpline(&withoutType);
  ASSERT_TRUE(twoPoints);
  EXPECT_EQ(twoPoints->Count(), 2);
}

TEST(T7NExtensions, PointJsonRoundTripAndGaps) {
  QList<QPointF> points;
  // Eleven points bring in a two-digit index. QJsonObject sorts its keys as text, with "point_10"
  // before "point_2", so a reader that followed the key order would mix up the points.
  for (int i = 0; i < 11; ++i) points.append(QPointF(i * 0.1, -i / 3.0));
  const QJsonObject json = toJson(points);
  EXPECT_TRUE(json.contains("point_10"));  // plain decimal numbering, no leading zeros
  EXPECT_EQ(json.value("point_3").toObject(), QJsonObject({{"x", 0.30000000000000004}, {"y", -1.0}}));
  EXPECT_EQ(jsonToPointArray(&json), points);
  EXPECT_EQ(toJson(QList<QPointF>()), QJsonObject());
  EXPECT_TRUE(jsonToPointArray(nullptr).isEmpty());

  const QJsonObject gap{{"point_0", QJsonObject{{"x", 1}, {"y", 2}}}, {"point_2", QJsonObject{{"x", 3}, {"y", 4}}}};
  // Reading stops at the first missing index, so point_2 is lost behind the gap without an error;
  // the malformed list below throws instead.
  EXPECT_EQ(jsonToPointArray(&gap), QList<QPointF>{QPointF(1, 2)});
  const QJsonObject notAPoint{{"point_0", QJsonObject{{"x", 1}}}, {"point_1", 5}};
  EXPECT_THROW(jsonToPointArray(&notAPoint), JSONException);

  const QJsonObject onlyX{{"x", 5}};
  EXPECT_EQ(jsonToPoint(&onlyX), QPointF(5, 0));
  EXPECT_EQ(jsonToPoint(nullptr), std::nullopt);
}

TEST(T7NExtensions, GuidIsFreshHexadecimal) {
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
  QSet<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const QString guid = GUID();
    ASSERT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100);
}

TEST(T7NExtensions, FullTimeStringIsUtcWithZ) {
  // Tests run in Europe/Berlin: 14:30 local summer time is 12:30 UTC.
  EXPECT_EQ(ToFullTimeString(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0))), "2024-05-01T12:30:00Z");
  EXPECT_EQ(ToFullTimeString(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0), QTimeZone::utc())),
            "2024-05-01T14:30:00Z");
  // Kolkata is 5:30 ahead of UTC, so 00:15:09 becomes 18:45:09 of the day before, which here also
  // changes the year.
  EXPECT_EQ(ToFullTimeString(QDateTime(QDate(2024, 1, 1), QTime(0, 15, 9), QTimeZone("Asia/Kolkata"))),
            "2023-12-31T18:45:09Z");
  EXPECT_THROW(ToFullTimeString(QDateTime()), NilObjectException);
}

TEST(T7NExtensions, HexColorIsUpperCaseRgbWithoutAlpha) {
  EXPECT_EQ(HexColor(QColor(255, 0, 16, 40)), "FF0010");
  // Each channel keeps two digits: 10 becomes 0A, not A.
  EXPECT_EQ(HexColor(QColor(10, 171, 205)), "0AABCD");
}

}  // namespace

// The two ends are handled independently, so a closing quote goes even without an opening one. A
// lone quote is both ends at once and must be removed only once.
TEST(T7NExtensionsText, RemoveQuoteDropsOneQuoteAtEachEndAfterTrimming) {
  EXPECT_EQ(T7NExtensions::RemoveQuote(R"(  "Cyan 100"  )"), "Cyan 100");
  EXPECT_EQ(T7NExtensions::RemoveQuote(R"(""quoted"")"), R"("quoted")");
  EXPECT_EQ(T7NExtensions::RemoveQuote(R"(say "hi")"), R"(say "hi)");
  EXPECT_EQ(T7NExtensions::RemoveQuote("\""), "");
  EXPECT_EQ(T7NExtensions::RemoveQuote("plain"), "plain");
}

TEST(T7NExtensionsText, NormalizeLineEndingsMakesOneLineEndPerLineAndDropsBlankLines) {
  // "\r\n" counts as one line end and a lone "\r" as another; the blanks before a and after d go
  // as well.
  EXPECT_EQ(T7NExtensions::NormalizeLineEndings("  a\r\nb\rc\n\n\r\nd \n"), "a\nb\nc\nd");
  EXPECT_EQ(T7NExtensions::NormalizeLineEndings("\r\n\r\n"), "");
  EXPECT_EQ(T7NExtensions::NormalizeLineEndings("one line"), "one line");
}
