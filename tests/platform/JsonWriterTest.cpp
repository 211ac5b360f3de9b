/*
 * Checks the JSON text built by the writer's types, mostly by comparing it with literal text or
 * with Qt's own output for the same data. Object and Array keep members in the order they were
 * added, while QtObject must match QJsonDocument's compact form byte for byte, sorted keys
 * included. Value can also stand for a number with fixed decimals, for null, or for raw JSON that
 * is copied in as it stands.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <limits>

#include "platform/JsonWriter.h"

namespace {

using Value = JsonWriter::Value;

TEST(JsonWriter, WritesMembersInOrderWithNumbersInTheirGivenForm) {
  // decimal keeps the places asked for, so "l" is 2.0 where a plain double 2.0 would give 2. 1 <<
  // 40 is 1099511627776, beyond 32 bits, and is written without an exponent.
  JsonWriter::Object object;
  object.add("type", "lab")
      .add("l", Value::decimal(2.0, 1))
      .add("a", -0.1)
      .add("count", 3)
      .add("big", qint64(1) << 40)
      .add("ok", true)
      .add("none", Value())
      .add("list", JsonWriter::Array().add(1.5).add("x").add(JsonWriter::Object()));
  EXPECT_EQ(object.toJson(),
            R"({"type":"lab","l":2.0,"a":-0.1,"count":3,"big":1099511627776,"ok":true,"none":null,)"
            R"("list":[1.5,"x",{}]})");
}

TEST(JsonWriter, RepeatedKeyReplacesTheValueInPlace) {
  JsonWriter::Object object;
  // The third add finds "a" already there: its value becomes 3 and the key stays ahead of "b".
  object.add("a", 1).add("b", 2).add("a", 3);
  EXPECT_EQ(object.toJson(), R"({"a":3,"b":2})");
}

TEST(JsonWriter, NumbersReadBackExactlyAndNonFiniteBecomesNull) {
  // These must parse back to the identical double, from the smallest positive one, 5e-324, to
  // 1e300. The seven finite values take indexes 0 to 6, so NaN and minus infinity land at 7 and 8.
  const double values[] = {0.1, 1.0 / 3, -2.5e-300, 1e300, 123456789.125, 5e-324, 2.0};
  JsonWriter::Array array;
  for (double v : values) array.add(v);
  array.add(std::numeric_limits<double>::quiet_NaN()).add(-std::numeric_limits<double>::infinity());

  QJsonParseError error;
  const QJsonArray parsed = QJsonDocument::fromJson(array.toJson(), &error).array();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << array.toJson().toStdString();
  for (int i = 0; i < int(std::size(values)); ++i) EXPECT_EQ(parsed[i].toDouble(), values[i]) << i;
  EXPECT_TRUE(parsed[7].isNull());
  EXPECT_TRUE(parsed[8].isNull());
  EXPECT_EQ(Value(2.0).toJson(), "2");
  EXPECT_EQ(Value(0.1).toJson(), "0.1");
  // -1.25 is an exact tie in binary, and it goes away from zero to -1.3.
  EXPECT_EQ(Value::decimal(-1.25, 1).toJson(), "-1.3");
  EXPECT_EQ(Value::decimal(7.0, 0).toJson(), "7");
  EXPECT_EQ(Value::decimal(std::numeric_limits<double>::infinity(), 2).toJson(), "null");
}

TEST(JsonWriter, StringsAreEscapedSoQtReadsThemBack) {
  const QString awkward = QString::fromUtf8("quote\" back\\slash\n\r\t\b\f \x01\x1f é → 🎨 </script>");
  JsonWriter::Object object;
  object.add(awkward, awkward);
  const QByteArray json = object.toJson();
  EXPECT_TRUE(json.contains("\\u0001"));
  EXPECT_TRUE(json.contains("\\u001f"));
  EXPECT_TRUE(json.contains("é"));  // non-ASCII stays UTF-8

  QJsonParseError error;
  const QJsonObject parsed = QJsonDocument::fromJson(json, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  EXPECT_EQ(parsed.value(awkward).toString(), awkward);
}

TEST(JsonWriter, QtValuesAndRawTextAreEmbedded) {
  const QJsonObject qtObject{{"b", 1}, {"a", "x"}};
  JsonWriter::Object object;
  object.add("qt", QJsonValue(qtObject))
      .add("list", QJsonValue(QJsonArray{1, "two"}))
      .add("n", QJsonValue(2.5))
      .add("s", QJsonValue("t\"x"))
      .add("raw", Value::raw(R"({"z":[1,2]})"));
  // The Qt object comes out with its keys sorted, "a" before "b" though given the other way round,
  // while the outer members keep their order of adding.
  EXPECT_EQ(object.toJson(), R"({"qt":{"a":"x","b":1},"list":[1,"two"],"n":2.5,"s":"t\"x","raw":{"z":[1,2]}})");
}

// The same members into either kind of record.
template <typename Record>
Record sampleRecord() {
  // Includes both zeros, the step at 2^53 (9007199254740992) past which not every whole number has
  // a double, the limits of the range, and NaN and infinity, which JSON cannot express.
  const double numbers[] = {0, -0.0, 1, -1, 2.5, 1e15, 1e16, 9007199254740992.0, 9007199254740994.0, 1e21, 1e-4,
                            1e-7, 0.1, 1.0 / 3, 5e-324, std::numeric_limits<double>::max(), 123456789012345678.0,
                            -42.125, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  Record record;
  for (int i = 0; i < int(std::size(numbers)); ++i) record.insert(QStringLiteral("n%1").arg(i), numbers[i]);
  record.insert(QStringLiteral("int"), 7);
  record.insert(QStringLiteral("big"), std::numeric_limits<qint64>::min());
  record.insert(QStringLiteral("flag"), false);
  // Two of the texts hold a lone surrogate: U+D83C followed by x, and U+DC00 by itself. Neither is
  // valid UTF-16, so what counts is agreement with how Qt writes them.
  const QString texts[] = {QStringLiteral("quote\" back\\slash\n\r\t\b\f \x01\x1f\x7f"),
                           QStringLiteral("\u00e9 \u2028 \U0001F3A8"), QString(QChar(0xD83C)) + "x",
                           QString(QChar(0xDC00)), QString(), QStringLiteral("</script>")};
  for (int i = 0; i < int(std::size(texts)); ++i) record.insert(QStringLiteral("t%1").arg(i), texts[i]);
  // Keys in an order of their own: Qt sorts them by UTF-16 code units.
  for (const QString& key : {QStringLiteral("point_10"), QStringLiteral("point_2"), QStringLiteral("B"),
                             QStringLiteral("_"), QStringLiteral("\u00c4"), QStringLiteral("a"), QStringLiteral("\U0001F3A8"),
                             QStringLiteral("\uFF21")})
    record.insert(key, int(key.size()));
  // "a" already holds 1, the length of its key, from the loop above; the later text must win.
  record.insert(QStringLiteral("a"), QStringLiteral("replaced"));
  Record inner;
  inner.insert(QStringLiteral("y"), 2.0);
  inner.insert(QStringLiteral("x"), 1.5);
  record.insert(QStringLiteral("inner"), inner);
  record.insert(QStringLiteral("empty"), Record());
  record.insert(QStringLiteral("qt"), QJsonObject{{"b", 1}, {"a", "x"}});
  return record;
}

TEST(JsonWriter, QtObjectWritesWhatQtWritesForTheSameMembers) {
  // Order is part of the comparison: n10 comes before n2, and the key U+1F3A8 before U+FF21,
  // because its first code unit is 0xD83C.
  EXPECT_EQ(sampleRecord<JsonWriter::QtObject>().toJson(),
            QJsonDocument(sampleRecord<QJsonObject>()).toJson(QJsonDocument::Compact));
}

// Text written elsewhere (a job's patches) is held apart from the other members' values and still
// takes its place in key order, a repeated key keeping the last value of either kind, also when
// the record is written inside another.
TEST(JsonWriter, QtObjectPlacesWrittenTextAmongItsMembers) {
  JsonWriter::QtObject record;
  record.insert(QStringLiteral("patch_10"), Value::raw(R"({"b":2})"));
  record.insert(QStringLiteral("name"), QStringLiteral("bar"));
  record.insert(QStringLiteral("patch_2"), Value::raw("[1,2]"));
  record.insert(QStringLiteral("count"), 3);
  record.insert(QStringLiteral("name"), Value::raw(R"("held")"));
  record.insert(QStringLiteral("patch_10"), 5);
  record.insert(QStringLiteral("none"), Value());
  // patch_10 precedes patch_2 because '1' sorts before '2'. name went from a string to raw text
  // and patch_10 from raw text to a number, so replacement is covered in both directions.
  const QByteArray expected = R"({"count":3,"name":"held","none":null,"patch_10":5,"patch_2":[1,2]})";
  EXPECT_EQ(record.toJson(), expected);

  JsonWriter::QtObject outer;
  outer.insert(QStringLiteral("z"), true);
  outer.insert(QStringLiteral("job"), record);
  EXPECT_EQ(outer.toJson(), "{\"job\":" + expected + ",\"z\":true}");
}

// Latin-1 text, as the numbers of spectra and curves come, is written as the same QString is.
TEST(JsonWriter, QtObjectWritesLatin1TextAsTheSameQString) {
  // Byte E9 must come out as the two UTF-8 bytes C3 A9; copied unchanged it would make the JSON
  // invalid UTF-8.
  const QByteArray latin1("0.25 -1e-07 \"q\" back\\slash\ttab\x01\x1f caf\xe9 \xff\x7f");
  JsonWriter::QtObject record;
  record.insert(QStringLiteral("refl"), QLatin1StringView(latin1));
  const QJsonObject expected{{QStringLiteral("refl"), QString::fromLatin1(latin1)}};
  EXPECT_EQ(record.toJson(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

}  // namespace
