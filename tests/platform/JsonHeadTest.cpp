// Members read from the head of an object written in key order.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "platform/JsonHead.h"

// The prefixed members come back whole whatever their values hold; a head cut short, out of
// order or unlike what this program writes gives none, so that the caller reads the whole text.
TEST(JsonHead, ReadsThePrefixedMembersOrTellsThatItCannot) {
  struct Case {
    const char* head;
    const char* members;  // the object expected, compact; nullptr for none
  };
  const Case cases[] = {
      {R"({"id":"j1","metadata_0":{"Press":"1"},"metadata_1":["a","}"],"patch_0":{)",
       R"({"metadata_0":{"Press":"1"},"metadata_1":["a","}"]})"},
      {R"({ "id" : 7 , "metadata_0" : "a\"b" , "name": "x"})", R"({"metadata_0":"a\"b"})"},
      {R"({"id":1,"name":"x"})", "{}"},
      {R"({"id":1,"metadata_0":{"Press":)", nullptr},     // cut inside the value
      {R"({"metadata_0":1,"id":2})", nullptr},            // not in key order
      {R"({"id":1,"metad\u0061ta_0":2,"z":1})", nullptr},  // an escape in a key
      {R"(["metadata_0"])", nullptr},
      {R"({"id":1,"metadata_0":2)", nullptr},             // the head ends before the next key
  };
  for (const Case& c : cases) {
    const auto members = JsonHead::membersWithPrefix(QByteArrayView(c.head), "metadata_");
    if (!c.members) {
      EXPECT_FALSE(members.has_value()) << c.head;
      continue;
    }
    ASSERT_TRUE(members.has_value()) << c.head;
    EXPECT_EQ(QJsonDocument(*members).toJson(QJsonDocument::Compact).toStdString(), c.members) << c.head;
  }
}

// Only a string the parser would read as it stands is read without it.
TEST(JsonHead, ReadsAPlainStringAndLeavesAnyOtherValueToTheParser) {
  const struct {
    QByteArray value;
    std::optional<QString> text;
  } cases[] = {
      {R"("Night Shift ")", QStringLiteral("Night Shift ")},
      {R"("")", QString()},
      {"\"\xc3\x9cn\xc3\xab\"", QStringLiteral("\u00dcn\u00eb")},
      {R"("a\"b")", std::nullopt},
      {R"("a\nb")", std::nullopt},
      {"\"a\tb\"", std::nullopt},  // a control character the parser refuses
      {"\"\xff\"", std::nullopt},   // not UTF-8
      {"12", std::nullopt},
      {"true", std::nullopt},
      {R"(")", std::nullopt},
      {R"({"a":"b"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonHead::plainString(c.value), c.text) << c.value.toStdString();
}
