#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

#include "portal/QVDPortalAuth.h"

namespace {

// A sign-in reply is outside input: its "expires_in" may be any JSON value, and must become a
// lifetime a date can hold without an out-of-range conversion.
TEST(QVDSessionTest, TheTokensLifetimeIsReadWithinBounds) {
  constexpr qint64 kTenYears = qint64(10) * 365 * 24 * 3600;
  struct Case {
    const char* reply;
    qint64 seconds;
  };
  for (const Case& c : {Case{R"({})", 3600}, Case{R"({"expires_in": 900})", 900},
                        Case{R"({"expires_in": "1800"})", 1800}, Case{R"({"expires_in": 5})", 60},
                        Case{R"({"expires_in": -1e300})", 60}, Case{R"({"expires_in": 1e300})", kTenYears},
                        Case{R"({"expires_in": 9223372036854775807})", kTenYears},
                        Case{R"({"expires_in": "1e300"})", kTenYears}, Case{R"({"expires_in": "soon"})", 60},
                        Case{R"({"expires_in": null})", 60}, Case{R"({"expires_in": [3600]})", 60}}) {
    const QJsonObject reply = QJsonDocument::fromJson(c.reply).object();
    EXPECT_EQ(QVDSession::LifetimeOf(reply.value("expires_in")), c.seconds) << c.reply;
  }
  EXPECT_EQ(QVDSession::LifetimeOf(QJsonValue(std::numeric_limits<double>::quiet_NaN())), 60);
}

}  // namespace
