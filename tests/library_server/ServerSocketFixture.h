#pragma once

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

#include "LibraryServerStandIn.h"
#include "colour/CMLab.h"
#include "library_store/SpotColorLibrary.h"
#include "portal_state/QVDPortal.h"
#include "library_server/ServerBookmarkFixture.h"
#include "library_server/T7NServerSocket.h"
#include "support/TempFolder.h"

// A client and a stand-in server on a loopback port, the library store started on the test's
// own home and a temporary folder of the test's own. Every event the client raises is written to
// `events` in order, with its arguments.
class ServerSocketTest : public TempFolderTest {
public:
  // The old TMPDIR is read before it is overwritten, and the server must be running before
  // makeClient() asks for its address. The account "ann" is an administrator, "bo" is not.
  void SetUp() override {
    TempFolderTest::SetUp();
    mTemporaryBefore = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(temporaryFolder()));
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
    SpotColorLibrary::Init();
    server = std::make_unique<LibraryServerStandIn>(path("server"));
    server->addAccount("ann", "pw-ann", true);
    server->addAccount("bo", "pw-bo", false);
    ASSERT_TRUE(server->start());
    makeClient();
  }
  void TearDown() override {
    socket.reset();
    server.reset();
    qputenv("TMPDIR", mTemporaryBefore);
    TempFolderTest::TearDown();
  }

  // Replaces any earlier client with one that has seen no reply, and so knows neither a token nor
  // an API version. The record starts empty again.
  void makeClient() {
    events.clear();
    socket = std::make_unique<T7NServerSocket>();
    socket->myAddress = server->address();
    socket->usr = "ann";
    socket->pwd = "pw-ann";
    record();
  }

  // Waits until the request in flight has been handled.
  bool idle() const {
    // Gives false after ten seconds, and true at once when nothing is in flight. qWaitFor keeps
    // processing events meanwhile; without that no reply would arrive.
    return QTest::qWaitFor([this] { return !socket->busy; }, 10000);
  }
  // Signs in as the administrator and clears the record of it.
  void signIn(const QString& user = "ann", const QString& password = "pw-ann") {
    socket->Login(user, password);
    // A failed assertion leaves only signIn(), with the record uncleared; the calling test runs
    // on.
    ASSERT_TRUE(idle());
    events.clear();
    server->clearRequests();
  }

  QString temporaryFolder() const { return path("tmp"); }
  // Hidden files count here, so a leftover whose name starts with a dot is noticed too.
  QStringList temporaryFiles() const { return QDir(temporaryFolder()).entryList(QDir::Files | QDir::Hidden); }
  static QStringList libraryFiles() { return QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files); }

  static std::shared_ptr<CMColor> lab(const QString& name, double L, double a, double b) {
    auto colour = std::make_shared<CMLab>(L, a, b, "D50", "2");
    colour->name = name;
    return colour;
  }
  // The last request the stand-in received.
  LibraryServerStandIn::Request lastRequest() const {
    const auto requests = server->requests();
    // With no request received, a blank Request is returned, as last() may not be called on an
    // empty list.
    return requests.isEmpty() ? LibraryServerStandIn::Request() : requests.last();
  }

  std::unique_ptr<LibraryServerStandIn> server;
  std::unique_ptr<T7NServerSocket> socket;
  QStringList events;

private:
  void record();
  QByteArray mTemporaryBefore;
};

// The connections belong to the socket and end with it, so each new client needs its own call. The
// lambdas keep a pointer to the fixture, which outlives the socket.
inline void ServerSocketTest::record() {
  using S = T7NServerSocket;
  const auto note = [this](const QString& event) { return [this, event] { events << event; }; };
  const auto withResult = [this](const QString& event) {
    // The result is written as its number, so a success of CreateLibrary reads
    // "NewLibraryResult(0)".
    return [this, event](S::Results result) { events << QStringLiteral("%1(%2)").arg(event).arg(qint64(result)); };
  };
  S* s = socket.get();
  QObject::connect(s, &S::CannotReachServer, note("CannotReachServer"));
  QObject::connect(s, &S::Denied, note("Denied"));
  QObject::connect(s, &S::GotColors, note("GotColors"));
  QObject::connect(s, &S::GotLibraries, note("GotLibraries"));
  QObject::connect(s, &S::PermissionError, note("PermissionError"));
  QObject::connect(s, &S::ProhibitedContent, note("ProhibitedContent"));
  QObject::connect(s, &S::AddColorResult, withResult("AddColorResult"));
  QObject::connect(s, &S::DeleteColorsResult, withResult("DeleteColorsResult"));
  QObject::connect(s, &S::DeleteLibraryResult, withResult("DeleteLibraryResult"));
  QObject::connect(s, &S::NewLibraryResult, withResult("NewLibraryResult"));
  QObject::connect(s, &S::RenameLibraryResult, withResult("RenameLibraryResult"));
  QObject::connect(s, &S::GotLibrary, [this](const QString& library) { events << "GotLibrary(" + library + ")"; });
  QObject::connect(s, &S::GotReference, [this](const std::shared_ptr<CMColor>& colour) {
    events << "GotReference(" + (colour ? colour->name : QStringLiteral("none")) + ")";
  });
  QObject::connect(s, &S::LoginResult, [this](bool accepted, bool admin) {
    events << QStringLiteral("LoginResult(%1,%2)").arg(accepted ? "true" : "false", admin ? "true" : "false");
  });
}
