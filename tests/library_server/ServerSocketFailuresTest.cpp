/*
 * Checks what the client socket reports when a request ends without a usable reply. One
 * parameterised test lists the libraries under each arrangement of kFailures and expects the same
 * events from all of them, whatever went wrong underneath. The tests after it cover what differs
 * by command, the time-out, values that cannot be sent as headers, and a request given up on
 * purpose. Faults, settings or the socket's address must be changed before the request starts.
 */
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include "TestCertificate.h"
#include "library_server/ServerSocketFixture.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// How a request can end without a usable reply, and the events a library list then raises after
// the two it raises at once.
struct FailureCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  // Runs inside the test, before the request, and may change the socket's address, its settings or
  // the server.
  std::function<void(ServerSocketTest&)> arrange;
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would print the
// bytes of the structure.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The fixture is a plain one, so the parameter comes in through the additional interface.
class ServerFailuresTest : public ServerSocketTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServerFailuresTest, EndAsAnUnreachableServer) {
  GetParam().arrange(*this);
  socket->ListLibraries(socket->myAddress);
  // Both events come from the call itself, while the request is still under way; the failure then
  // raises them again and adds CannotReachServer.
  EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors"}));
  EXPECT_TRUE(socket->busy);
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors", "GotLibraries", "GotColors", "CannotReachServer"}));
  EXPECT_TRUE(socket->Libraries.isEmpty());
  EXPECT_TRUE(socket->done);
}

const FailureCase kFailures[] = {
    {"RefusedPort",
     [](ServerSocketTest& t) {
       // Listening without a port number takes a free one. The listener goes at the end of this
       // function, so the address then names a port that nobody serves.
       QTcpServer closed;
       ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
       t.socket->myAddress = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
     }},
    {"StallPastTheTimeOut",
     [](ServerSocketTest& t) {
       T7NServerSocket::Settings settings;
       settings.timeoutMs = 300;
       T7NServerSocket::setSettings(settings);
       t.server->setFault("library_list", Fault::stall());
     }},
    {"DropMidReply",
     [](ServerSocketTest& t) { t.server->setFault("library_list", Fault::dropMidway(R"({"result":"success","list":["A","B"]})")); }},
    {"NotJson", [](ServerSocketTest& t) { t.server->setFault("library_list", Fault::reply(200, "<html>Welcome</html>")); }},
    {"JsonThatIsNoObject", [](ServerSocketTest& t) { t.server->setFault("library_list", Fault::reply(200, R"(["A"])")); }},
    {"EmptyBody", [](ServerSocketTest& t) { t.server->setFault("library_list", Fault::reply(200, "")); }},
    {"Oversize",
     [](ServerSocketTest& t) {
       T7NServerSocket::Settings settings;
       // The reply of 1 MiB is sixteen times this limit.
       settings.replyLimitBytes = 64 * 1024;
       T7NServerSocket::setSettings(settings);
       t.server->setFault("library_list", Fault::oversize(1024 * 1024));
     }},
    {"UnverifiedCertificate",
     [](ServerSocketTest& t) {
       const TestCertificate certificate = TestCertificate::make();
       ASSERT_TRUE(t.server->startSecure(certificate.certificate, certificate.key));
       // The port is read after the secure start, and the address needs https for the certificate
       // to be checked at all.
       t.socket->myAddress = QStringLiteral("https://127.0.0.1:%1").arg(t.server->port());
     }},
};

// The table is copied while the program starts up, so it has to be defined above this line.
INSTANTIATE_TEST_SUITE_P(Failures, ServerFailuresTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

using ServerFailureDetailsTest = ServerSocketTest;

TEST_F(ServerFailureDetailsTest, AStalledServerTimesOutWhileTheUserInterfaceRuns) {
  T7NServerSocket::Settings settings;
  settings.timeoutMs = 300;
  T7NServerSocket::setSettings(settings);
  server->setFault("new_library", Fault::stall());
  int ticks = 0;
  QTimer ui;
  QObject::connect(&ui, &QTimer::timeout, [&] { ++ticks; });
  ui.start(20);
  QElapsedTimer waited;
  waited.start();
  socket->CreateLibrary("Slow");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"CannotReachServer"});
  EXPECT_GE(waited.elapsed(), 300);
  // In 300 ms a 20 ms timer can fire about 15 times; asking for 5 leaves room for a slow machine.
  EXPECT_GE(ticks, 5) << "the user interface stood still while the client waited";
}

TEST_F(ServerFailureDetailsTest, AServerErrorWithJsonIsAReplyLikeAnyOther) {
  // The body decides, not the status: 500 with a readable object counts as a success.
  server->setFault("library_list", Fault::reply(500, R"({"result":"success","list":["Kept"]})"));
  socket->ListLibraries(socket->myAddress);
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors", "GotLibraries"}));
  EXPECT_EQ(socket->Libraries, QStringList{"Kept"});
}

TEST_F(ServerFailureDetailsTest, EachCommandRaisesOnlyItsOwnFailureEvents) {
  // The star sets the fault for every command.
  server->setFault("*", Fault::reply(200, "not json"));
  socket->CreateLibrary("A");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"CannotReachServer"});

  events.clear();
  socket->ListColors("Lib", "", "");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"GotColors", "GotColors", "CannotReachServer"}));

  // A download needs a server that announced a version: one real reply first.
  server->clearFaults();
  // The faults are lifted for this one request, then set again before the download.
  socket->ListLibraries(socket->myAddress);
  ASSERT_TRUE(idle());
  server->setFault("*", Fault::reply(200, "not json"));
  events.clear();
  socket->CurrentLibrary = "Lib";
  socket->DownloadLibrary();
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"GotLibrary()", "CannotReachServer"}));
}

TEST_F(ServerFailureDetailsTest, HeaderValuesWithLineBreaksAreNeverSent) {
  server->setAPIVersion(0);
  // The zero character is added on its own, because a C string would end at it.
  const QString hostile[] = {"ann\r\nX-Injected: 1", "ann\nadmin: true", QString("ann") + QChar(0) + "x"};
  for (const QString& user : hostile) {
    events.clear();
    socket->usr = user;
    socket->ListLibraries(socket->myAddress);
    ASSERT_TRUE(idle());
    EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors", "GotLibraries", "GotColors", "CannotReachServer"}));
  }
  socket->usr = "ann";
  events.clear();
  socket->CreateLibrary("Line\nbreak");  // sent as it is while the server announces no version
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"CannotReachServer"});
  // None of the four attempts reached the server: they failed before anything was sent, though the
  // events are those of an unreachable server.
  EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(ServerFailureDetailsTest, DisconnectAbandonsTheRequestWithoutAnEvent) {
  server->setFault("library_list", Fault::stall());
  socket->ListLibraries(socket->myAddress);
  // Waits until the server has the request, so that Disconnect really abandons one in flight.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !server->requests().isEmpty(); }));
  socket->Disconnect();
  socket->busy = false;
  QTest::qWait(100);
  EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors"}));
}

}  // namespace
