// Usage analytics as the main window starts it, against the stand-in collector.
#include <QJsonArray>

#include "AnalyticsCollectorStandIn.h"
#include "MainGUIFixture.h"
#include "analytics/GA4Settings.h"

namespace {

class AnalyticsTest : public MainGUITest {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    GA4::setSettings({QStringLiteral("G-TEST000001"),
                      QStringLiteral("secretsecretsecret0001"),
                      collector.baseURL()});
  }
  void TearDown() override {
    MainGUITest::TearDown();
    GA4::setSettings({});
  }

  // As a new run of the program would find it; the module clock stands still.
  static void newRun() {
    GA4::resetClient();
    GA4::TestHooks hooks;
    // A constant clock means no time passes between events, so the durations the test expects do
    // not depend on how fast the machine is.
    hooks.clockMilliseconds = [] { return 5000.0; };
    hooks.triggerIntervalMs = 50;
    GA4::setTestHooks(hooks);
  }

  QJsonObject firstBatchAfter(qsizetype requests) {
    // The argument is the number of requests already seen, which is also the index of the next
    // batch: with 1 seen, this waits for a second and returns batch 1. On a timeout the
    // expectation fails and an empty object comes back, so the caller's comparisons fail too.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return collector.requests().size() > requests; }, 10000));
    return collector.batches().value(requests);
  }

  static QStringList names(const QJsonObject &batch) {
    return AnalyticsCollectorStandIn::eventNames(batch);
  }
  static QJsonObject params(const QJsonObject &batch, int index) {
    return AnalyticsCollectorStandIn::eventParameters(batch, index);
  }

  AnalyticsCollectorStandIn collector;
};

TEST_F(
    AnalyticsTest,
    TheMainWindowStartsAnalyticsOnceAndItsFirstScreenCarriesTheOpeningEvent) {
  newRun();
  make();
  const QJsonObject batch = firstBatchAfter(0);
  EXPECT_EQ(names(batch),
            QStringList({"screen_view", "new_installation", "engagement"}));
  EXPECT_EQ(params(batch, 0).value("screen_id").toString(), "qc_color_bar");
  EXPECT_EQ(params(batch, 0).value("screen_resolution").toString(), "800x800");
  EXPECT_EQ(params(batch, 1).value("duration_msec").toInt(), 100);
  EXPECT_EQ(params(batch, 2).value("duration_msec").toInt(), 1000);
  EXPECT_EQ(batch.value("user_properties")
                .toObject()
                .value("app_name")
                .toObject()
                .value("value")
                .toString(),
            "Vexo Orvel");
  EXPECT_EQ(
      collector.requests().first().target,
      "/mp/"
      "collect?measurement_id=G-TEST000001&api_secret=secretsecretsecret0001");

  // The next run keeps the installation's identity and opens a session.
  const QString clientID = batch.value("client_id").toString();
  // The first window goes before the client is reset, and the requests are counted before the
  // second window is made, so a batch from the first run is not taken for the second's.
  window.reset();
  newRun();
  const qsizetype before = collector.requests().size();
  make();
  const QJsonObject next = firstBatchAfter(before);
  EXPECT_EQ(names(next),
            QStringList({"screen_view", "session_start", "engagement"}));
  EXPECT_EQ(next.value("client_id").toString(), clientID);
}

} // namespace
