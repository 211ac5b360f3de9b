// The analytics client against the stand-in collector: identity, batches, body
// and sender.
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include "AnalyticsCollectorStandIn.h"
#include "analytics/GA4Client.h"
#include "analytics/GA4Settings.h"
#include "support/TempFolder.h"

namespace {

constexpr char kApp[] = "Vexo Orvel";

// Counts what it is asked to send; sends nothing.
class CountingNetwork : public QNetworkAccessManager {
public:
  int requests = 0;

protected:
  QNetworkReply *createRequest(Operation operation,
                               const QNetworkRequest &request,
                               QIODevice *data) override {
    ++requests;
    return QNetworkAccessManager::createRequest(operation, request, data);
  }
};

class GA4ClientTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    useCollector(collector.baseURL());
    startRun();
  }

  void TearDown() override {
    GA4::setSettings({});
    TempFolderTest::TearDown();
  }

  static void useCollector(const QString &address) {
    GA4::setSettings({QStringLiteral("G-TEST000001"),
                      QStringLiteral("secretsecretsecret0001"), address});
  }

  // A new run of the program as far as analytics sees it; its clock stands
  // still unless moved.
  void startRun() {
    GA4::resetClient();
    GA4::TestHooks hooks;
    hooks.localeIdentifier = [] { return QStringLiteral("de_DE@euro"); };
    hooks.systemFacts = [] {
      return GA4::SystemFacts{"debian", "12", "Test CPU", "", 8.0e9};
    };
    hooks.clockMilliseconds = [this] { return clock; };
    hooks.network = network;
    hooks.triggerIntervalMs = 50;
    hooks.sendTimeoutMs = 300;
    GA4::setTestHooks(hooks);
  }

  void screen(const QString &name = QStringLiteral("Measure"),
              const QString &className = QStringLiteral("ColorTool")) {
    GA4::ScreenChanged(name, className, &window, {});
  }

  // The next batch the collector receives.
  QJsonObject nextBatch() {
    const qsizetype before = collector.requests().size();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return collector.requests().size() > before; }, 5000));
    return collector.batches().value(before);
  }

  static QStringList names(const QJsonObject &batch) {
    return AnalyticsCollectorStandIn::eventNames(batch);
  }

  static QJsonObject params(const QJsonObject &batch, int index) {
    return AnalyticsCollectorStandIn::eventParameters(batch, index);
  }
  static QJsonValue userProperty(const QJsonObject &batch, const QString &key) {
    return batch.value("user_properties")
        .toObject()
        .value(key)
        .toObject()
        .value("value");
  }

  static QString identity() {
    QFile file(GA4::IdentityFile(kApp));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QString();
  }

  AnalyticsCollectorStandIn collector;
  QNetworkAccessManager *network = nullptr;
  double clock = 5000;
  QWidget window;
};

TEST_F(
    GA4ClientTest,
    AFreshInstallSendsItsOpeningWithTheFirstScreenAndASecondRunStartsASession) {
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  const QString clientID = identity();
  EXPECT_TRUE(
      QRegularExpression("^\\d{8,9}\\.\\d{10}$").match(clientID).hasMatch())
      << clientID.toStdString();
  EXPECT_EQ(GA4::ClientID(), clientID);
  EXPECT_EQ(GA4::IdentityFile(kApp).section('/', -1),
            QString::number(GA4::StableHash(kApp)) + ".ga4");
  QTest::qWait(
      150); // deferred runs of the trigger: without a screen nothing goes
  EXPECT_TRUE(collector.requests().isEmpty());

  window.show();
  screen();
  const QJsonObject batch = nextBatch();
  const AnalyticsCollectorStandIn::Request &request =
      collector.requests().first();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(
      request.target,
      "/mp/"
      "collect?measurement_id=G-TEST000001&api_secret=secretsecretsecret0001");
  EXPECT_EQ(request.contentType, "application/json");
  EXPECT_EQ(batch.value("client_id").toString(), clientID);
  EXPECT_EQ(batch.value("user_id").toString(), GA4::AnonymousUserID());
  EXPECT_EQ(qint64(batch.value("timestamp_micros").toDouble()) % 1000000, 0);
  const QJsonObject properties = batch.value("user_properties").toObject();
  EXPECT_EQ(properties.keys(),
            QStringList({"app_name", "app_version", "country", "cpu_brand",
                         "language", "os_name", "os_version", "physical_ram"}))
      << "the machine model, which this computer did not tell, is left out";
  EXPECT_EQ(userProperty(batch, "app_name").toString(), kApp);
  EXPECT_EQ(userProperty(batch, "country").toString(), "DE");
  EXPECT_EQ(userProperty(batch, "language").toString(), "de_DE");
  EXPECT_EQ(userProperty(batch, "physical_ram").toDouble(), 8.0e9);

  EXPECT_EQ(names(batch),
            QStringList({"screen_view", "new_installation", "engagement"}));
  const QJsonObject view = params(batch, 0);
  EXPECT_EQ(view["screen_id"].toString(), "qc_color_bar");
  EXPECT_EQ(view["client_platform"].toString(), "linux");
  EXPECT_EQ(view["environment"].toString(), "production");
  EXPECT_EQ(view["screen_resolution"].toString(), "800x800");
  EXPECT_FALSE(view["session_id"].toString().isEmpty());
  EXPECT_TRUE(
      params(batch, 1).value("timestamp_micros").toString().endsWith("000000"));
  EXPECT_EQ(params(batch, 1).value("duration_msec").toInt(), 100);
  EXPECT_EQ(params(batch, 2).value("duration_msec").toInt(), 1000)
      << "no time passed on the screen";

  // The next run finds the identifier, keeps the user and opens a session
  // instead.
  const QString userID = GA4::AnonymousUserID();
  startRun();
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  EXPECT_EQ(GA4::ClientID(), clientID);
  EXPECT_EQ(GA4::UserID(), userID);
  screen();
  EXPECT_EQ(names(nextBatch()),
            QStringList({"screen_view", "session_start", "engagement"}));
  EXPECT_EQ(identity(), clientID);
}

TEST_F(GA4ClientTest,
       BeforeTheStartNothingIsQueuedAndASecondStartChangesNothing) {
  GA4::AddEvent("export", {{"name", QString("CSV")}});
  screen();
  GA4::ClearAnalyticsContext();
  EXPECT_TRUE(GA4::recordedEvents().isEmpty());
  EXPECT_TRUE(GA4::UserID().isEmpty());
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  const QString clientID = GA4::ClientID();
  EXPECT_TRUE(GA4::Init("Another", "G-OTHER00001", "other"));
  EXPECT_EQ(GA4::ClientID(), clientID);
  EXPECT_FALSE(QFile::exists(GA4::IdentityFile("Another")));
  GA4::ClearAnalyticsContext();
  EXPECT_EQ(GA4::UserID(), GA4::AnonymousUserID());
}

TEST_F(GA4ClientTest, TheIdentityFileIsTrimmedTakenAsItStandsOrMadeAgain) {
  struct Case {
    const char *name;
    QByteArray content;
    bool kept; // else a new identifier replaces it
  };
  const QList<Case> cases = {
      {"spaces and a line end", " 12345678.1700000000 \n", true},
      {"garbage", QByteArray("\"}\\ \x01\xff{", 8), true},
      {"only white space", " \t\n", false},
      {"empty", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    startRun();
    ASSERT_TRUE(
        QDir().mkpath(QFileInfo(GA4::IdentityFile(kApp)).absolutePath()));
    QFile file(GA4::IdentityFile(kApp));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
    screen();
    const QJsonObject batch = nextBatch();
    if (c.kept) {
      EXPECT_EQ(GA4::ClientID(), QString::fromUtf8(c.content).trimmed());
      EXPECT_EQ(batch.value("client_id").toString(), GA4::ClientID())
          << "sent as JSON text, whatever it holds";
      EXPECT_EQ(identity().toUtf8(), QString::fromUtf8(c.content).toUtf8())
          << "never rewritten";
      EXPECT_EQ(names(batch).value(1), "session_start");
    } else {
      EXPECT_EQ(identity(), GA4::ClientID());
      EXPECT_EQ(names(batch).value(1), "new_installation");
    }
  }
}

TEST_F(GA4ClientTest,
       AnIdentityThatCannotBeKeptFailsTheStartButTheRunStillReports) {
  // The preferences folder is a file: the identifier cannot be written, and
  // nothing half-written is left for the next run.
  QFile blocker(QFileInfo(GA4::IdentityFile(kApp)).absolutePath());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  EXPECT_TRUE(GA4::isInitialized());
  EXPECT_FALSE(GA4::ClientID().isEmpty());
  EXPECT_TRUE(GA4::UserID().isEmpty());
  EXPECT_TRUE(GA4::recordedEvents().isEmpty()) << "no opening event";
  screen();
  const QJsonObject batch = nextBatch();
  EXPECT_EQ(names(batch), QStringList({"screen_view", "engagement"}));
  EXPECT_FALSE(batch.contains("user_properties"));
  EXPECT_EQ(batch.value("user_id").toString(), "");
}

TEST_F(GA4ClientTest, ScreensHaveFixedIdentifiers) {
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"Measure", "ColorTool", "qc_color_bar"},
      {"Tools", "Tools", "tools"},
      {"History", "HistoryControl", "history"},
      {"Library", "LibraryManager", "library"},
      {"Server", "ServerControl", "server"},
      {"Settings", "Configuration", "settings"},
      {"colortool", "dashboard", "qc_color_bar"},
      {"colortool", "color_bar_builder", "color_bar_builder"},
      {"colortool", "density_de_tint", "qc_result"},
      {"colortool", "trend", "qc_result"},
      {"Library Lookup", "Library Lookup", "library_lookup"},
      {"CMYK Calculator", "CMYK Calculator", "cmyk_lookup"},
      {"Quick Check", "Quick Check", "quick_compare"},
      {"Calibrate MYIRO", "CalibrationWindowMYIRO", "calibration"},
      {"Device Connect", "ConnectionWindow", "device_connection"},
      {"measurement average", "AveragingWindow", "measurement_average"},
      {"Visualizer3D", "Visualizer3D", "visualizer"},
      {"Server bookmark", "ServerBookmark", "server_bookmarks"},
      {"Admin lock", "WinSetPassword", "other"},
      {"DownLoadAvailable", "Update Available", "other"},
      {"  Tools  ", "", "tools"},
      {"history", "configuration", "settings"}, // the class wins
      {"", "", "other"},
  };
  for (const auto &[name, className, identifier] : cases)
    EXPECT_EQ(GA4::CanonicalScreenID(name, className), identifier)
        << name << " / " << className;
}

TEST_F(GA4ClientTest, TheLocaleGivesCountryAndLanguage) {
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"en_US@calendar=gregorian", "US", "en_US"},
      {"de_DE@euro", "DE", "de_DE"},
      {"en-US", "", "en-US"},
      {"fr_FR=collation", "FR", "fr_FR"},
      {"C", "", "C"},
  };
  for (const auto &[locale, country, language] : cases) {
    EXPECT_EQ(GA4::CountryCode(locale), country) << locale;
    EXPECT_EQ(GA4::LanguageCode(locale), language) << locale;
  }
}

TEST_F(GA4ClientTest,
       EventsWaitForAScreenAndGoNewestFirstWithTheEngagementTime) {
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  for (const char *name : {"A", "B", "C"})
    GA4::AddEvent(name);
  GA4::AddEvent(" \t ");
  GA4::AddEvent(" spaced ");
  QTest::qWait(150);
  EXPECT_TRUE(collector.requests().isEmpty());
  screen();
  EXPECT_EQ(names(nextBatch()),
            QStringList({"screen_view", " spaced ", "C", "B", "A",
                         "new_installation", "engagement"}));

  // The engagement time counts from the screen's start, rounded; none that
  // passed gives 1000.
  const std::pair<double, int> times[] = {
      {1234.4, 1234}, {1234.6, 1235}, {0.3, 1000}};
  for (const auto &[passed, sent] : times) {
    clock = 5000;
    screen(QString(),
           QStringLiteral(
               "trend")); // no name: the clock restarts, nothing is queued
    clock += passed;
    GA4::AddEvent("export");
    const QJsonObject batch = nextBatch();
    ASSERT_EQ(names(batch), QStringList({"export", "engagement"}));
    EXPECT_EQ(params(batch, 1).value("duration_msec").toInt(), sent) << passed;
  }
}

TEST_F(GA4ClientTest, DefaultsReplaceEventPairsOfTheirNamesAndKindsAreKept) {
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  screen();
  nextBatch();
  GA4::AddEvent("measurement", {{"session_id", QString("mine")},
                                {"client_platform", QString("windows")},
                                {"ref_temp", 25.5},
                                {"battery_percent", qint64(80)},
                                {"flag", true},
                                {"tint", QString("100")}});
  const QJsonObject sent = params(nextBatch(), 0);
  EXPECT_TRUE(QRegularExpression("^\\d{10}$")
                  .match(sent.value("session_id").toString())
                  .hasMatch());
  EXPECT_EQ(sent.value("client_platform").toString(), "linux");
  EXPECT_EQ(sent.value("ref_temp").toDouble(), 25.5);
  EXPECT_TRUE(sent.value("battery_percent").isDouble());
  EXPECT_TRUE(sent.value("flag").isBool());
  EXPECT_TRUE(sent.value("tint").isString());

  // A window off every display takes the resolution away from every later
  // event.
  window.move(-5000, -5000);
  screen();
  EXPECT_FALSE(params(nextBatch(), 0).contains("screen_resolution"));
}

TEST_F(GA4ClientTest, TheQueueKeepsTheNewestFiveHundredEvents) {
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  for (int i = 1; i <= 600; ++i)
    GA4::AddEvent(QString("e%1").arg(i));
  screen();
  const QStringList sent = names(nextBatch());
  ASSERT_EQ(sent.size(), 501);
  EXPECT_EQ(sent.first(), "screen_view");
  EXPECT_EQ(sent.value(1), "e600");
  EXPECT_EQ(sent.value(499), "e102");
  EXPECT_EQ(sent.last(), "engagement");
}

// 400, 500, a stall past the time-out, a hang-up and a refused connection: each
// batch is posted once, and its request is let go at the next run of the
// trigger.
// Every answer, none, a hang-up or an answer trickling in for longer than the
// time-out ends the request within it, and each batch reaches the collector
// once.
TEST_F(GA4ClientTest, NoAnswerLeavesASenderBehindNorSendsABatchTwice) {
  using Answer = AnalyticsCollectorStandIn::Answer;
  for (const Answer answer :
       {Answer::Acknowledge, Answer::BadRequest, Answer::ServerError,
        Answer::Stall, Answer::HangUp, Answer::Trickle}) {
    SCOPED_TRACE(int(answer));
    startRun();
    collector.setAnswer(answer);
    ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
    const qsizetype before = collector.requests().size();
    screen();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return collector.requests().size() > before; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return GA4::liveSenderCount() == 0; }, 5000));
    const qsizetype settled = collector.requests().size();
    QTest::qWait(150);
    EXPECT_EQ(collector.requests().size(), settled);
    EXPECT_EQ(settled, before + 1);
  }
  startRun();
  {
    AnalyticsCollectorStandIn gone;
    useCollector(gone.baseURL());
  }
  ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
  screen();
  EXPECT_EQ(GA4::liveSenderCount(), 1);
  EXPECT_TRUE(
      QTest::qWaitFor([] { return GA4::liveSenderCount() == 0; }, 5000));
}

TEST_F(GA4ClientTest, WithoutAnAllowedCollectorNoRequestIsMade) {
  CountingNetwork counting;
  network = &counting;
  for (const QString &address :
       {QString(), QStringLiteral("http://collector.example.com")}) {
    SCOPED_TRACE(address.toStdString());
    startRun();
    useCollector(address);
    ASSERT_TRUE(GA4::Init(kApp, "G-TEST000001", "secretsecretsecret0001"));
    screen();
    GA4::AddEvent("export", {{"name", QString("CSV")}});
    QTest::qWait(150);
    EXPECT_EQ(GA4::recordedEvents().size(), 3) << "all else runs";
    EXPECT_EQ(GA4::liveSenderCount(), 0);
  }
  EXPECT_EQ(counting.requests, 0);
  GA4::resetClient();
}

} // namespace
