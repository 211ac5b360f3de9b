/*
 * Checks how the analytics settings are put together from the environment and the values held by
 * GA4. The ID and the secret are resolved separately, so a variable that is set replaces its own
 * field and leaves the other alone.
 */
#include <gtest/gtest.h>

#include "services/GA4Settings.h"

namespace {

class GA4SettingsTest : public ::testing::Test {
protected:
  // Environment variables and held settings outlive a test, so both are cleared for the next one.
  void TearDown() override {
    qunsetenv("ORVEL_GA4_MEASUREMENT_ID");
    qunsetenv("ORVEL_GA4_API_SECRET");
    GA4::setSettings({});
  }
};

TEST_F(GA4SettingsTest, TheEditionsPropertyUnlessTheEnvironmentNamesAnother) {
  struct Case {
    const char* measurementID;  // nullptr: unset
    const char* apiSecret;
    QString expectedID, expectedSecret;
  };
  // Covers neither variable, each one alone, and both; the padded ID shows that blanks around a
  // value are trimmed.
  const Case cases[] = {
      {nullptr, nullptr, "G-QM4WRT7BXN", "Rw7mKdQz2PfLx9TnVbHs4E"},
      {"G-ABCDEF1234", nullptr, "G-ABCDEF1234", "Rw7mKdQz2PfLx9TnVbHs4E"},
      {nullptr, "Zz9-_aBcDeFgHiJkLmNoPq", "G-QM4WRT7BXN", "Zz9-_aBcDeFgHiJkLmNoPq"},
      {" G-ABCDEF1234 ", "Zz9-_aBcDeFgHiJkLmNoPq", "G-ABCDEF1234", "Zz9-_aBcDeFgHiJkLmNoPq"},
      // Blank variables would only stop analytics, which has no switch: they count as unset.
      {"", "  ", "G-QM4WRT7BXN", "Rw7mKdQz2PfLx9TnVbHs4E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedID.toStdString() + " " + c.expectedSecret.toStdString());
    // Clears what the row before has set; otherwise a nullptr row would read its predecessor's
    // value.
    qunsetenv("ORVEL_GA4_MEASUREMENT_ID");
    qunsetenv("ORVEL_GA4_API_SECRET");
    if (c.measurementID) qputenv("ORVEL_GA4_MEASUREMENT_ID", c.measurementID);
    if (c.apiSecret) qputenv("ORVEL_GA4_API_SECRET", c.apiSecret);
    const GA4::PropertySettings settings = GA4::SettingsFromEnvironment();
    EXPECT_EQ(settings.measurementID, c.expectedID);
    EXPECT_EQ(settings.apiSecret, c.expectedSecret);
  }
}

TEST_F(GA4SettingsTest, TheEnvironmentGoesOverTheSettingsHeld) {
  GA4::setSettings({QStringLiteral("G-HELD000001"), QStringLiteral("heldheldheldheldheld01")});
  EXPECT_EQ(GA4::SettingsFromEnvironment().measurementID, "G-HELD000001");
  // Sets only one variable, so the ID must still come from the held settings.
  qputenv("ORVEL_GA4_API_SECRET", "fromtheenvironment0001");
  const GA4::PropertySettings settings = GA4::SettingsFromEnvironment();
  EXPECT_EQ(settings.measurementID, "G-HELD000001");
  EXPECT_EQ(settings.apiSecret, "fromtheenvironment0001");
  // Reading the environment sets nothing.
  EXPECT_EQ(GA4::Settings().apiSecret, "heldheldheldheldheld01");
}

}  // namespace
