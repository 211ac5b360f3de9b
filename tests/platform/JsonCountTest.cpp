// Counting a reply's list from its text: strings, escapes and nesting are followed, so that only
// the list's own elements count, and a text it cannot follow leaves the count to the parser.
#include <gtest/gtest.h>

#include <optional>

#include "platform/JsonCount.h"

namespace {

TEST(JsonCount, CountsTheMembersListAndNothingElse) {
  const struct {
    const char* json;
    qint64 enough;
    std::optional<qint64> count;
  } cases[] = {
      {R"({"data":[1,2,3]})", 10, 3},
      {R"( { "data" : [ ] } )", 10, 0},
      {R"({"other":[1,2],"data":[{"a":[1,2,3]},"x,]}",{"b":{"c":"\"]"}}]})", 10, 3},
      {R"({"data":[1,2],"data":[1,2,3,4]})", 10, 4},  // the largest where it is given twice
      {R"({"data":[1,2,3,4,5,6]})", 2, 3},            // stops once past enough
      {R"({"data":[1,2,3,4,5,6)", 2, 3},              // past enough before the text ends
      {R"({"nested":{"data":[1,2,3]}})", 10, std::nullopt},
      {R"({"data":{"0":1}})", 10, std::nullopt},
      {R"({"data":[1,2,3)", 10, std::nullopt},  // cut short
      {R"({"data":[,,,]})", 10, std::nullopt},  // empty elements
      {R"([{"data":[1]}])", 10, std::nullopt},
      {"", 10, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonCount::arrayMember(c.json, QLatin1StringView("data"), c.enough), c.count) << c.json;
  }
}

}  // namespace
