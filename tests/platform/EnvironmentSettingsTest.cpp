/*
 * Checks how an environment variable is read as an optional setting, through a table that sets or
 * unsets one variable and reads it with and without a default.
 */
#include <gtest/gtest.h>

#include "platform/EnvironmentSettings.h"

namespace {
const char* const kName = "ORVEL_TEST_SETTING";
}

TEST(EnvironmentSettings, BlankCountsAsUnsetAndAnythingElseStandsAsGiven) {
  const struct {
    const char* value;  // nullptr: unset
    std::optional<QString> expected;
  } cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {" \t\n ", std::nullopt},
      {"x", QString("x")},
      {" pass word ", QString(" pass word ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) qputenv(kName, c.value);
    else qunsetenv(kName);
    EXPECT_EQ(EnvironmentSettings::value(kName), c.expected);
    // For the blank cases this expects "default", for " pass word " the text with its outer
    // spaces.
    EXPECT_EQ(EnvironmentSettings::value(kName, "default"), c.expected.value_or("default"));
  }
  qunsetenv(kName);
}
