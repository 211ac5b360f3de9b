/*
 * Runs the densitometer client against a scripted TCP service on the loopback address and checks
 * both sides of the talk: the requests that go out and the events that come back. When data
 * arrives, the service side reads the whole received text again, picks out the requests it has not
 * handled yet and sends the scripted answers. The client's callbacks append to one ordered list,
 * so a test can assert the order of events as well as their presence. Tests bring the client
 * online first, then clear the list or skip the five handshake requests before they judge what
 * follows.
 */
#include <QByteArrayList>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

#include "instruments/DensitometerClient.h"
#include "platform/Errors.h"
#include "support/LoopbackTcpServer.h"

namespace {

// Builds a service frame with CR LF after each line, the last one included, unlike the client's
// own requests, which are joined by bare line feeds.
QByteArray answer(const QByteArray& name, const QByteArray& data, const QByteArray& type = "Answer") {
  return "BEGIN_MESSAGE\r\nTYPE: " + type + "\r\nNAME: " + name + "\r\nBEGIN_DATA\r\n" + data +
         "\r\nEND_DATA\r\nEND_MESSAGE\r\n";
}

// Tab-separated values rising by 0.02 from 0.05, so 31 of them end at 0.05 + 0.02 * 30 = 0.65. A
// bad value replaces the fourth field and leaves the number of fields as it was; it therefore
// needs a count of at least 4.
QByteArray remission(int count, const QByteArray& bad = {}) {
  QByteArrayList fields;
  for (int i = 0; i < count; ++i) fields << QByteArray::number(0.05 + 0.02 * i);
  if (!bad.isEmpty()) fields[3] = bad;
  return fields.join('\t');
}

}  // namespace

// A densitometer service on the loopback address that answers every request of the client from
// a script (request name -> answer frame), and the client with every event written down.
class DensitometerClientTest : public ::testing::Test {
protected:
  // The keys are the names of requests, and the answer may bear another name: the request
  // MeasurementMode is answered by StartSpot, which is what takes the client online. The blanks
  // around some values check that the client trims them. A test that removes a key leaves that
  // request unanswered and so halts the exchange at that point.
  void SetUp() override {
    script = {
        {"Connect", answer("ConnectionState", " TRUE ")},
        {"SerialNumber", answer("SerialNumber", " SD-7781 ")},
        {"HardwareVersion", answer("HardwareVersion", "2.1")},
        {"DeviceType", answer("DeviceType", "4")},
        {"MeasurementMode", answer("StartSpot", "")},
        {"MeasurementCondition", answer("MeasurementCondition", " M1 ")},
        {"SampleRemission", answer("SampleRemission", remission(31))},
    };
    // The bytes passed in are ignored because they may hold a part of a request or several; the
    // handler works from the whole text received.
    service.onData = [this](const QByteArray&) { answerNewRequests(); };
    client.Log = [this](const QString& text) { events << "Log " + text; };
    client.Online = [this] { events << "Online"; };
    client.IsDisconnected = [this] { events << "IsDisconnected"; };
    client.BadMeasurementData = [this] { events << "BadMeasurementData"; };
    client.MeasurementDataAvailable = [this](const QString& condition, const QList<double>& values) {
      events << "MeasurementDataAvailable " + condition;
      readings << values;
    };
  }

  // The requests the client sent so far, as "TYPE NAME DATA".
  QStringList requests() const {
    // Cuts the text at each terminator and steps over its 11 characters. What precedes the
    // terminator of a one-line request splits into 7 pieces, the last one empty, so mid(4, 7 - 6)
    // yields the single data line. The headers lose the 6 characters of "TYPE: " or "NAME: ".
    // Empty data leaves a trailing blank, as in "GetProperty SerialNumber ". An unfinished request
    // at the end is left out until its terminator has come.
    QStringList all;
    QByteArray rest = service.received();
    for (qsizetype end; (end = rest.indexOf("END_MESSAGE")) >= 0; rest = rest.mid(end + 11)) {
      const QByteArrayList lines = rest.left(end).split('\n');
      // BEGIN_MESSAGE, TYPE: x, NAME: y, BEGIN_DATA, data..., END_DATA
      all << QString::fromUtf8(lines.value(1).mid(6) + ' ' + lines.value(2).mid(6) + ' ' +
                               lines.mid(4, lines.size() - 6).join('\n'));
    }
    return all;
  }

  // The counter moves past a request whether or not the script has an answer for it, so an entry
  // added later does not answer an old request.
  void answerNewRequests() {
    const QStringList all = requests();
    for (; answered < all.size(); ++answered) {
      const QString name = all.at(answered).section(' ', 1, 1);
      if (script.contains(name)) service.send(script.value(name));
    }
  }

  // ASSERT_TRUE needs a function that returns void. When it fails it leaves this helper, not the
  // test that called it.
  void goOnline() {
    client.Start("127.0.0.1", service.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.contains("Online"); }, 3000)) << events.join(" | ").toStdString();
  }

  // Counts list entries equal to the whole text, including ones written before the call. A test
  // that expects a repeat must clear the events first or ask for a higher count.
  bool waitFor(const QString& event, int times = 1) {
    return QTest::qWaitFor([&] { return events.count(event) >= times; }, 3000);
  }

  LoopbackTcpServer service;
  SD client;
  QMap<QString, QByteArray> script;
  int answered = 0;
  QStringList events;
  QList<QList<double>> readings;
};

TEST_F(DensitometerClientTest, HandshakeIntroducesItselfReadsTheInstrumentAndGoesOnline) {
  goOnline();
  EXPECT_EQ(requests(), QStringList({"Connect Connect SpectroDens", "GetProperty SerialNumber ",
                                     "GetProperty HardwareVersion ", "GetProperty DeviceType ",
                                     "SetProperty MeasurementMode Remission"}));
  // The added "B" is the first letter of the next request: it shows that the client puts no line
  // end between two frames.
  const QByteArray first("BEGIN_MESSAGE\nTYPE: Connect\nNAME: Connect\nBEGIN_DATA\nSpectroDens\nEND_DATA\nEND_MESSAGE");
  EXPECT_EQ(service.received().left(first.size() + 1), first + "B");
  EXPECT_TRUE(client.Available);
  EXPECT_EQ(client.SN, "SD-7781");
  EXPECT_EQ(client.HW, "2.1");
  EXPECT_EQ(client.deviceType, 4);
  EXPECT_EQ(events.first(), "Log Socket connected");
  EXPECT_EQ(events.count("Online"), 1);
}

// The announcement carries no values. It makes the client ask for the condition and then for the
// values, and the condition's answer labels the reading.
TEST_F(DensitometerClientTest, AnnouncedReadingIsFetchedAndDeliveredWithItsCondition) {
  goOnline();
  service.send(answer("Measurement", ""));
  ASSERT_TRUE(waitFor("MeasurementDataAvailable M1"));
  EXPECT_EQ(requests().mid(5), QStringList({"GetProperty MeasurementCondition ", "GetValues SampleRemission "}));
  ASSERT_EQ(readings.size(), 1);
  ASSERT_EQ(readings.first().size(), 31);
  EXPECT_DOUBLE_EQ(readings.first().at(0), 0.05);
  EXPECT_DOUBLE_EQ(readings.first().at(30), 0.65);
  EXPECT_EQ(client.GetMeasureMode(), "M1");
}

TEST_F(DensitometerClientTest, RemissionAnswersThatAreNotThirtyOneReflectancesAreBadData) {
  goOnline();
  // A wrong number of values is bad without a complaint about a single value, whereas blank data
  // is passed over without being called bad.
  struct Case {
    QByteArray data;
    bool bad;
    bool noReflectance;  // logged as a value no reflectance can be
  };
  const Case cases[] = {{remission(30), true, false},          {remission(32), true, false},
                        {remission(31, "n/a"), true, true},     {remission(31, "nan"), true, true},
                        {remission(31, "inf"), true, true},     {remission(31, "-0.4"), true, true},
                        {remission(31, "1e300"), true, true},   {" \t \r\n ", false, false}};
  for (const Case& c : cases) {
    events.clear();
    // The Connect answer sent behind the reading serves as a marker. Frames are handled in order,
    // so once "Connected!" is logged the reading has been dealt with, and the absence of an event
    // means something.
    service.send(answer("SampleRemission", c.data) + answer("Connect", ""));
    ASSERT_TRUE(waitFor("Log Connected!")) << c.data.toStdString();
    EXPECT_EQ(events.contains("BadMeasurementData"), c.bad) << c.data.toStdString();
    EXPECT_FALSE(events.join(' ').contains("MeasurementDataAvailable")) << c.data.toStdString();
    EXPECT_EQ(!events.filter("Log Error remission value").isEmpty(), c.noReflectance) << c.data.toStdString();
  }
  // The faint noise below black and the glow of brighteners above white are real readings.
  events.clear();
  // No condition has been asked for in this session, so the awaited event ends in a blank with an
  // empty condition after it.
  service.send(answer("SampleRemission", remission(31, "-0.01")) + answer("SampleRemission", remission(31, "1.25")));
  ASSERT_TRUE(waitFor("MeasurementDataAvailable ", 2)) << events.join(" | ").toStdString();
  EXPECT_EQ(events.count("BadMeasurementData"), 0);
  // An exception from the owner's callback must stay inside the client, which reports it as bad
  // data.
  client.MeasurementDataAvailable = [](const QString&, const QList<double>&) { throw RuntimeException("owner failed"); };
  events.clear();
  service.send(answer("SampleRemission", remission(31)));
  EXPECT_TRUE(waitFor("BadMeasurementData"));
}

TEST_F(DensitometerClientTest, ReadingBeforeAnyConditionAnswerCarriesAnEmptyCondition) {
  script.remove("MeasurementCondition");
  goOnline();
  service.send(answer("MeasurementCondition", "") + answer("SampleRemission", remission(31)));
  EXPECT_TRUE(waitFor("MeasurementDataAvailable "));
}

TEST_F(DensitometerClientTest, HandshakeStopsSilentlyUnlessTheConnectionStateIsTrue) {
  script["Connect"] = answer("ConnectionState", "false");
  client.Start("localhost", service.port());
  ASSERT_TRUE(service.waitForReceived("SpectroDens"));
  // That nothing more is sent can't be waited for as an event, so the test gives the client a
  // fixed time in which it could have gone on.
  QTest::qWait(100);
  EXPECT_EQ(requests().size(), 1);
  EXPECT_EQ(events, QStringList({"Log Socket connected"}));
  EXPECT_FALSE(client.Available);
}

TEST_F(DensitometerClientTest, DeviceTypeThatIsNoNumberIsMinusOneAndTheHandshakeGoesOn) {
  script["DeviceType"] = answer("DeviceType", "spectro");
  goOnline();
  EXPECT_EQ(client.deviceType, -1);
}

TEST_F(DensitometerClientTest, AnswersAreDispatchedByNameInAnyLetterCaseWhateverTheirType) {
  script["Connect"] = answer("connectionstate", "true", "Whatever");
  script["MeasurementMode"] = answer("STARTSPOT", "", "");
  goOnline();
}

TEST_F(DensitometerClientTest, OnDemandRequestsAreSentOnlyWhileOnline) {
  // With the fifth request unanswered the client is connected but not yet online. The two commands
  // given in that state are dropped and not queued: the count is still 5 after going online.
  script.remove("MeasurementMode");
  client.Start("127.0.0.1", service.port());
  ASSERT_TRUE(service.waitForReceived("MeasurementMode"));
  client.WriteSendCalibrationCommand();
  client.WriteSetMCondition(2);
  service.send(answer("StartSpot", ""));
  ASSERT_TRUE(waitFor("Online"));
  EXPECT_EQ(requests().size(), 5);
  client.WriteSetMCondition(2);
  client.WriteSendCalibrationCommand();
  ASSERT_TRUE(service.waitForReceived("AbsWhiteCalibration"));
  EXPECT_EQ(requests().mid(5),
            QStringList({"SetProperty MeasurementCondition M2", "SendMessage AbsWhiteCalibration "}));
}

TEST_F(DensitometerClientTest, FramesAreHandledWhenCompleteInArrivalOrder) {
  goOnline();
  const QByteArray measurement = answer("Measurement", "");
  // The cut after 20 bytes falls behind "TYPE:", as the first line takes 13 + 2 bytes, so the
  // client holds an incomplete header.
  service.send(measurement.left(20));
  QTest::qWait(50);
  EXPECT_EQ(requests().size(), 5);
  service.send(measurement.mid(20));
  ASSERT_TRUE(waitFor("MeasurementDataAvailable M1"));

  // Two frames and half of a third in one read: the two now, in order, the third when complete.
  const QByteArray connect = answer("Connect", "");
  events.clear();
  service.send(answer("StartSpot", "") + connect + connect.left(30));
  ASSERT_TRUE(waitFor("Log Connected!"));
  EXPECT_EQ(events.first(), "Online");
  QTest::qWait(50);
  EXPECT_EQ(events.count("Log Connected!"), 1);
  service.send(connect.mid(30));
  EXPECT_TRUE(waitFor("Log Connected!", 2));
}

TEST_F(DensitometerClientTest, GarbageFromThePeerIsLoggedAndTheNextFrameStillCounts) {
  goOnline();
  // The log joins name, type and data with blanks; all three are empty here, hence the three
  // blanks at the end of the expected text.
  service.send("hello there\r\nEND_MESSAGE\r\n" + answer("Connect", ""));
  ASSERT_TRUE(waitFor("Log Connected!"));
  EXPECT_TRUE(events.contains("Log Error invalid message   "));
  // A frame whose data holds the terminator is cut there; the rest arrives as a broken frame.
  service.send(answer("Connect", "END_MESSAGE\r\nrest"));
  ASSERT_TRUE(waitFor("Log Error invalid message Connect Answer END_MESSAGE"));
  EXPECT_TRUE(client.Available);
}

TEST_F(DensitometerClientTest, EndlessFrameEndsTheSessionInsteadOfFillingTheMemory) {
  goOnline();
  // Four chunks of 16384 bytes make exactly 65536, so the fifth is the first to exceed the limit.
  // Eight leave some room, and the loop ends early once the client has hung up.
  const QByteArray endless(16 * 1024, 'x');
  for (int i = 0; i < 8 && client.state() == QAbstractSocket::ConnectedState; ++i) {
    service.send(endless);
    QTest::qWait(20);
  }
  ASSERT_TRUE(waitFor("IsDisconnected"));
  EXPECT_TRUE(events.join('|').contains("Log Error message longer than 65536 bytes"));
  EXPECT_FALSE(client.Available);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !service.hasClient(); }, 3000));
}

TEST_F(DensitometerClientTest, PeerClosingMidFrameIsAnErrorAndANewConnectionStartsAfresh) {
  goOnline();
  service.send(answer("Measurement", "").left(25));
  QTest::qWait(50);
  service.closeClient();
  ASSERT_TRUE(waitFor("IsDisconnected"));
  EXPECT_TRUE(events.contains("Log Error 1 The remote host closed the connection")) << events.join(" | ").toStdString();
  EXPECT_FALSE(client.Available);
  EXPECT_FALSE(client.connectionStarted.isValid());

  // Reconnecting repeats the whole handshake; the old facts stay until new answers come.
  script["SerialNumber"] = answer("SerialNumber", "SD-9000");
  // Without this answer the repeated handshake halts at the hardware version, so the value still
  // seen below must come from the first session.
  script.remove("HardwareVersion");
  answered = 0;
  client.abort();
  events.clear();
  client.Start("127.0.0.1", service.port());
  ASSERT_TRUE(service.waitForReceived("HardwareVersion"));
  QTest::qWait(50);
  EXPECT_EQ(client.SN, "SD-9000");
  EXPECT_EQ(client.HW, "2.1");
  // The half frame of the closed connection must be thrown away; put in front of the new answers
  // it would spoil the first of them.
  EXPECT_FALSE(events.join('|').contains("invalid"));
}

TEST_F(DensitometerClientTest, NoServiceIsASocketError) {
  const quint16 port = service.port();
  service.stop();
  // Set by hand so that the last check shows a failed connection clearing it, and not just a value
  // that was invalid from the start.
  client.connectionStarted = QDateTime::currentDateTime();
  client.Start("127.0.0.1", port);
  ASSERT_TRUE(waitFor("IsDisconnected"));
  EXPECT_EQ(events.first(), "Log Error 0 Connection refused");
  EXPECT_FALSE(client.connectionStarted.isValid());
}

TEST_F(DensitometerClientTest, OnlyThisComputerIsEverReached) {
  for (const char* address : {"192.168.1.20", "10.0.0.1", "example.com", ""}) {
    EXPECT_THROW(client.Start(address, service.port()), UnsupportedOperationException) << address;
  }
  EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);
  EXPECT_EQ(SD::ServicePort(), 20102);
  // The port is shared by all clients in the process, so the test puts the default back at its
  // end.
  SD::setServicePort(service.port());
  client.StartDefault();
  EXPECT_TRUE(service.waitForConnection());
  SD::setServicePort(20102);
}

TEST_F(DensitometerClientTest, EndSessionDisconnectsAndTellsTheOwner) {
  goOnline();
  events.clear();
  client.EndSession();
  // Checked without running the event loop: both callbacks have run by the time EndSession
  // returns.
  EXPECT_EQ(events, QStringList({"Log Disconnected", "IsDisconnected"}));
  EXPECT_FALSE(client.Available);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !service.hasClient(); }, 3000));
}
