/*
 * Checks how GA4 settings are read from three environment variables laid over the settings held in
 * the process. Tests set variables with qputenv, call GA4::SettingsFromEnvironment() and compare
 * the fields of the result. The environment and the held settings both outlive a test, so the
 * fixture resets them after each one.
 */
#include <gtest/gtest.h>

#include "analytics/GA4Settings.h"

namespace {

class GA4SettingsTest : public ::testing::Test {
protected:
  void TearDown() override {
    qunsetenv("ORVEL_GA4_MEASUREMENT_ID");
    qunsetenv("ORVEL_GA4_API_SECRET");
    qunsetenv("ORVEL_GA4_COLLECTOR_URL");
    // Held settings show through wherever a variable is unset, so a leftover ID would break the
    // empty results other tests expect.
    GA4::setSettings({});
  }
};

TEST_F(GA4SettingsTest, NoPropertyIsBuiltInTheEnvironmentNamesIt) {
  struct Case {
    const char* measurementID;  // nullptr: unset
    const char* apiSecret;
    QString expectedID, expectedSecret;
  };
  // Values are trimmed: " G-ABCDEF1234 " yields "G-ABCDEF1234", and a secret of two spaces counts
  // as empty.
  const Case cases[] = {
      {nullptr, nullptr, "", ""},
      {"G-ABCDEF1234", nullptr, "G-ABCDEF1234", ""},
      {nullptr, "Zz9-_aBcDeFgHiJkLmNoPq", "", "Zz9-_aBcDeFgHiJkLmNoPq"},
      {" G-ABCDEF1234 ", "Zz9-_aBcDeFgHiJkLmNoPq", "G-ABCDEF1234", "Zz9-_aBcDeFgHiJkLmNoPq"},
      {"", "  ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedID.toStdString() + " " + c.expectedSecret.toStdString());
    // A nullptr row sets nothing, so without this the third row would still read the ID set by the
    // second.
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
  GA4::setSettings({QStringLiteral("G-HELD000001"), QStringLiteral("heldheldheldheldheld01"), {}});
  EXPECT_EQ(GA4::SettingsFromEnvironment().measurementID, "G-HELD000001");
  // Only the secret is set, which shows that each field falls back to its held value separately.
  qputenv("ORVEL_GA4_API_SECRET", "fromtheenvironment0001");
  const GA4::PropertySettings settings = GA4::SettingsFromEnvironment();
  EXPECT_EQ(settings.measurementID, "G-HELD000001");
  EXPECT_EQ(settings.apiSecret, "fromtheenvironment0001");
  // Reading the environment sets nothing.
  EXPECT_EQ(GA4::Settings().apiSecret, "heldheldheldheldheld01");
}

// The batches carry the API secret in their address: plain HTTP may not leave this computer.
TEST_F(GA4SettingsTest, TheCollectorIsHttpsOrPlainHttpOnThisComputer) {
  // A refused address comes back empty, an accepted one trimmed but otherwise as written, so
  // "HTTPS" keeps its capitals. "127.0.0.1.example.com" merely begins like the loopback address,
  // so a prefix match on the host would wrongly accept it.
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, ""},
      {"  ", ""},
      {" https://collector.example.com ", "https://collector.example.com"},
      {"HTTPS://collector.example.com:8443", "HTTPS://collector.example.com:8443"},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {"http://localhost:9000", "http://localhost:9000"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://collector.example.com", ""},
      {"http://127.0.0.1.example.com", ""},
      {"ftp://127.0.0.1", ""},
      {"collector.example.com", ""},
      {"https://", ""},
  };
  for (const auto& [variable, expected] : cases) {
    SCOPED_TRACE(variable ? variable : "(unset)");
    qunsetenv("ORVEL_GA4_COLLECTOR_URL");
    if (variable) qputenv("ORVEL_GA4_COLLECTOR_URL", variable);
    EXPECT_EQ(GA4::SettingsFromEnvironment().collectorURL, QString::fromLatin1(expected));
  }
}

}  // namespace
