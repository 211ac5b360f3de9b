#include <QSignalSpy>

#include "library_server/ServerSocketFixture.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

struct AddressCase {
  const char* typed;
  const char* url;  // empty: no usable address
};

TEST(ServerRequestURL, FollowsTheAddressAsTyped) {
  const AddressCase cases[] = {
      {"10.0.0.5", "http://10.0.0.5:8080/api"},
      {"  colours.local ", "http://colours.local:8080/api"},
      {"10.0.0.5:9000", "http://10.0.0.5:9000/api"},
      {"HTTP://Colours.Local", "http://colours.local:8080/api"},
      {"http://10.0.0.5:80", "http://10.0.0.5:80/api"},
      {"https://colours.example:8443", "https://colours.example:8443/api"},
      {"https://colours.example", "https://colours.example/api"},
      {"http://colours.local/press/", "http://colours.local:8080/press/api"},
      {"https://colours.example/lib?x=1", "https://colours.example/lib/api?x=1"},
      {"fe80::1", "http://[fe80::1]:8080/api"},
      {"[::1]:9000", "http://[::1]:9000/api"},
      {"http://[::1]", "http://[::1]:8080/api"},
      {"", ""},
      {"http://", ""},
      {"host name with blanks", ""},
  };
  for (const auto& c : cases) {
    const QUrl url = T7NServerSocket::RequestURL(c.typed);
    EXPECT_EQ(url.toString(), QString(c.url)) << c.typed;
  }
  // port() would be -1 if the URL carried no port, so this shows that a typed 80 is kept as an
  // explicit port.
  EXPECT_EQ(T7NServerSocket::RequestURL("http://10.0.0.5:80").port(), 80);
}

using ServerRequestsTest = ServerSocketTest;

TEST_F(ServerRequestsTest, ANewClientSignsInWithTheCommonHeadersAndNoToken) {
  // A stale token is planted so that the check for a missing "token" header below means something.
  socket->token = "left from an earlier session";
  socket->Login("ann", "pw-ann");
  // `busy` is already set when Login returns, which is what lets idle() wait for this request.
  EXPECT_TRUE(socket->busy);
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"LoginResult(true,true)"});
  const auto login = lastRequest();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.path, "/api");
  EXPECT_EQ(login.headers.value("action"), "login");
  EXPECT_EQ(login.headers.value("client_api"), "1");
  EXPECT_EQ(login.headers.value("user"), "ann");
  EXPECT_EQ(login.headers.value("pass"), "pw-ann");
  EXPECT_FALSE(login.headers.contains("token"));
  EXPECT_TRUE(login.body.isEmpty());
  EXPECT_FALSE(socket->token.isEmpty());
  EXPECT_TRUE(socket->done);

  // The session's token goes with the next request.
  socket->ListLibraries(server->address());
  ASSERT_TRUE(idle());
  EXPECT_EQ(lastRequest().headers.value("token"), socket->token.toUtf8());
}

// The first sign-in succeeds, so the refused second one has a user, a password and a token to
// clear. Accepted and administrator are separate answers: "bo" gives (true,false).
TEST_F(ServerRequestsTest, SignInOutcomes) {
  socket->Login("bo", "pw-bo");
  ASSERT_TRUE(idle());
  socket->Login("ann", "wrong");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"LoginResult(true,false)", "LoginResult(false,false)"}));
  EXPECT_TRUE(socket->usr.isEmpty());
  EXPECT_TRUE(socket->pwd.isEmpty());
  EXPECT_TRUE(socket->token.isEmpty());

  // Accepted, but without a token, is no sign-in.
  server->setFault("login", Fault::reply(200, R"({"result":"accepted","admin":true})"));
  socket->Login("ann", "pw-ann");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events.last(), "LoginResult(false,false)");
  EXPECT_TRUE(socket->usr.isEmpty());
}

// How a name is sent depends on the reply before it, not on the server's present setting. Before
// any version is seen a name goes as plain UTF-8; after a reply with version 1 it goes as
// hexadecimal of its UTF-8 bytes. "Grün 2" is 47 72 C3BC 6E 20 32, hence "4772C3BC6E2032".
TEST_F(ServerRequestsTest, NamesTravelAsHexadecimalOnlyWhileTheServerAnnouncesAVersion) {
  server->setAPIVersion(0);
  socket->CreateLibrary("  Grün 1 ");
  ASSERT_TRUE(idle());
  EXPECT_EQ(lastRequest().headers.value("name"), QString::fromUtf8("Grün 1").toUtf8());

  server->setAPIVersion(1);
  socket->CreateLibrary("  Grün 2 ");  // this reply announces the version
  ASSERT_TRUE(idle());
  socket->RenameLibrary(QString::fromUtf8("Grün 2"), "Blau ");
  ASSERT_TRUE(idle());
  EXPECT_EQ(lastRequest().headers.value("original"), "4772C3BC6E2032");
  // The last byte, 20, is the trailing blank of "Blau ": renaming keeps blanks at the ends,
  // whereas creating trims them.
  EXPECT_EQ(lastRequest().headers.value("new"), "426C617520");
  EXPECT_EQ(server->shelf().names(), (QStringList{QString::fromUtf8("Grün 1"), "Blau "}));

  server->setAPIVersion(0);
  // The client still encodes because the last reply announced a version, but the server now takes
  // names as they come. It finds no library of that name, which gives the result 4 in the list of
  // events below.
  socket->DeleteLibrary("Blau ");  // sent encoded; this reply announces no version
  ASSERT_TRUE(idle());
  socket->DeleteLibrary(QString::fromUtf8("Grün 1"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(lastRequest().headers.value("library"), QString::fromUtf8("Grün 1").toUtf8());
  EXPECT_EQ(events, (QStringList{"NewLibraryResult(0)", "NewLibraryResult(0)", "RenameLibraryResult(0)",
                                 "DeleteLibraryResult(4)", "DeleteLibraryResult(0)"}));
}

struct ResultCase {
  const char* action;
  QByteArray reply;
  const char* event;
};

// GoogleTest finds this by the argument's type and uses it to name the failing row by its action
// and reply.
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.action << " " << c.reply.toStdString(); }

class ServerResultsTest : public ServerSocketTest, public ::testing::WithParamInterface<ResultCase> {};

// Calls the client method that sends the given action. The names must match those in kResults: an
// unknown action sends nothing, and its row would then fail for want of an event.
void start(T7NServerSocket& socket, const QString& action) {
  const QList<std::shared_ptr<CMColor>> colours = {ServerSocketTest::lab("Red", 50, 60, 40)};
  if (action == "new_library") socket.CreateLibrary("Lib");
  if (action == "rename_library") socket.RenameLibrary("Lib", "New");
  if (action == "delete_library") socket.DeleteLibrary("Lib");
  if (action == "add_colors") socket.AddColors(colours, "Lib");
  if (action == "delete_colors") socket.deleteReferences("Lib", colours);
  if (action == "library_list") socket.ListLibraries(socket.myAddress);
}

TEST_P(ServerResultsTest, EachReplyGivesItsEvent) {
  server->setFault(GetParam().action, Fault::reply(200, GetParam().reply));
  start(*socket, GetParam().action);
  ASSERT_TRUE(idle());
  // ListLibraries raises these two itself, before any reply has come. They are removed so that
  // just the event caused by the reply is compared.
  events.removeAll("GotLibraries");
  events.removeAll("GotColors");
  const QString expected = QString::fromLatin1(GetParam().event);
  EXPECT_EQ(events, expected.isEmpty() ? QStringList() : QStringList{expected});
}

// One word can mean different results for different actions: "library_exists" gives 2 when
// creating and 6 when renaming, "empty_name" gives 4 when adding colours and 1 when deleting them.
// Letter case does not matter, as "OK" and "INVALID_USER" show. For "complete" the count decides:
// above zero gives 5, zero or no count gives 0.
const ResultCase kResults[] = {
    {"new_library", R"({"result":"success"})", "NewLibraryResult(0)"},
    {"new_library", R"({"result":"error"})", "NewLibraryResult(1)"},
    {"new_library", R"({"result":"library_exists"})", "NewLibraryResult(2)"},
    {"new_library", R"({"other":1})", "NewLibraryResult(1)"},
    {"new_library", R"({"result":"denied"})", "Denied"},
    {"rename_library", R"({"result":"ok"})", "RenameLibraryResult(0)"},
    {"rename_library", R"({"result":"error"})", "RenameLibraryResult(1)"},
    {"rename_library", R"({"result":"library_exists"})", "RenameLibraryResult(6)"},
    {"rename_library", R"({"result":"invalid_library"})", "RenameLibraryResult(4)"},
    {"delete_library", R"({"result":"OK"})", "DeleteLibraryResult(0)"},
    {"delete_library", R"({"result":"Invalid_Library"})", "DeleteLibraryResult(4)"},
    {"delete_library", R"({"result":"error"})", "DeleteLibraryResult(1)"},
    {"add_colors", R"({"result":"complete","errors":2})", "AddColorResult(5)"},
    {"add_colors", R"({"result":"complete","errors":0})", "AddColorResult(0)"},
    {"add_colors", R"({"result":"complete"})", "AddColorResult(0)"},
    {"add_colors", R"({"result":"empty_name"})", "AddColorResult(4)"},
    {"add_colors", R"({"result":"no_colors"})", "AddColorResult(1)"},
    {"delete_colors", R"({"result":"complete","errors":1})", "DeleteColorsResult(5)"},
    {"delete_colors", R"({"result":"empty_name"})", "DeleteColorsResult(1)"},
    {"delete_colors", R"({"result":"invalid_library"})", "DeleteColorsResult(4)"},
    {"delete_colors", R"({"result":"no_references"})", "DeleteColorsResult(1)"},
    {"delete_colors", R"({"result":"no_permission"})", "PermissionError"},
    {"add_colors", R"({"result":"prohibited"})", "ProhibitedContent"},
    {"library_list", R"({"result":"INVALID_USER"})", "LoginResult(false,false)"},
    // A member of the wrong kind ends the handling without an event.
    {"add_colors", R"({"result":"complete","errors":"two"})", ""},
};

INSTANTIATE_TEST_SUITE_P(Replies, ServerResultsTest, ::testing::ValuesIn(kResults));

// The reply is turned into a failed sign-in and no RenameLibraryResult follows. Unlike a refused
// Login, it leaves the user name in place.
TEST_F(ServerRequestsTest, InvalidUserEndsTheSessionWhateverTheAction) {
  signIn();
  ASSERT_FALSE(socket->token.isEmpty());
  server->setFault("rename_library", Fault::result("invalid_user"));
  socket->RenameLibrary("a", "b");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"LoginResult(false,false)"});
  EXPECT_TRUE(socket->token.isEmpty());
  EXPECT_EQ(socket->usr, "ann");  // only the token goes
}

TEST_F(ServerRequestsTest, OneRequestAtATimeAndTheNextMayStartFromAnEvent) {
  QObject::connect(socket.get(), &T7NServerSocket::NewLibraryResult, [this] {
    // `busy` must have fallen before the event is raised, or "Second" would never be sent. The
    // count of one library keeps the second result from starting a third request.
    if (!socket->busy && server->shelf().names().size() == 1) socket->CreateLibrary("Second");
  });
  socket->CreateLibrary("First");
  // Calls made while a request is in flight are dropped, not queued. That is why the server sees
  // two requests in the end and "First" survives the deletion.
  socket->CreateLibrary("Ignored");
  socket->DeleteLibrary("First");
  // Waiting for `busy` alone would not show that both results came, so the count of events is part
  // of the condition.
  EXPECT_TRUE(QTest::qWaitFor([this] { return events.size() == 2 && !socket->busy; }));
  EXPECT_EQ(server->shelf().names(), (QStringList{"First", "Second"}));
  EXPECT_EQ(server->requests().size(), 2);
}

TEST_F(ServerRequestsTest, SendingProgressTellsTheBytesOfAnUpload) {
  signIn();
  auto made = SpotColorLibrary::createLibrary("Upload me");
  ASSERT_TRUE(made && made->Live());
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(made->addColor(lab(QString("Colour %1").arg(i), 50, i % 60, -i % 50)));
  const QString file = made->file();
  made->disconnect();
  // The size is taken once the library is closed and its file no longer changes, as it is compared
  // with the bytes sent.
  const qint64 size = QFileInfo(file).size();
  QSignalSpy progress(socket.get(), &T7NServerSocket::SendingProgressed);
  socket->UploadLibrary(file, " ");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, QStringList{"NewLibraryResult(0)"});
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last().at(0).toLongLong(), size);
  // The second argument stays 0 even at the end, so a listener cannot take the total from it.
  EXPECT_EQ(progress.last().at(1).toLongLong(), 0);
  const auto upload = lastRequest();
  EXPECT_EQ(upload.headers.value("content-type"), "application/octet-stream");
  // The body is as long as the file: the library travels as raw bytes, without any wrapping.
  EXPECT_EQ(upload.body.size(), size);
  EXPECT_EQ(server->shelf().names(), QStringList{"Upload me"});  // named after the library's own name
}

}  // namespace
