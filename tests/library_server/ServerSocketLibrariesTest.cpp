#include <QDirIterator>
#include <csignal>
#include <sys/resource.h>

#include "library_store/LibraryFiles.h"
#include "database/Sqlite.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerSocketFixture.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// The server's libraries: "Spot" with two colours and "Empty" with none; the client signed in,
// so that it knows the server's API version.
class ServerLibrariesTest : public ServerSocketTest {
protected:
  void SetUp() override {
    ServerSocketTest::SetUp();
    ASSERT_TRUE(server->shelf().create("Spot"));
    ASSERT_EQ(server->shelf().addColours("Spot", {lab("Red", 50, 60, 40), lab("Blue", 30, 20, -60)}), 0);
    ASSERT_TRUE(server->shelf().create("Empty"));
    signIn();
  }
  // Downloads the server library and waits for the outcome.
  void download(const QString& library) {
    socket->CurrentLibrary = library;
    socket->DownloadLibrary();
    ASSERT_TRUE(idle());
  }
  // Every file under the test's home but the stand-in's own.
  QStringList filesOutsideTheServer() const {
    QStringList files;
    QDirIterator all(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext()) {
      const QString file = all.next();
      if (!file.startsWith(path("server"))) files << QDir(root()).relativeFilePath(file);
    }
    return files;
  }
};

TEST_F(ServerLibrariesTest, ListsTheServersLibrariesInItsOrder) {
  socket->ListLibraries(server->address());
  EXPECT_EQ(events, (QStringList{"GotLibraries", "GotColors"}));
  ASSERT_TRUE(idle());
  EXPECT_EQ(socket->Libraries, (QStringList{"Spot", "Empty"}));
  EXPECT_EQ(events.last(), "GotLibraries");

  server->setFault("library_list", Fault::result("empty"));
  socket->ListLibraries(server->address());
  ASSERT_TRUE(idle());
  EXPECT_TRUE(socket->Libraries.isEmpty());
  // Names of the wrong kind end the list where they stand.
  server->setFault("library_list", Fault::reply(200, R"({"result":"success","list":["A",7,"B"]})"));
  socket->ListLibraries(server->address());
  ASSERT_TRUE(idle());
  EXPECT_EQ(socket->Libraries, QStringList{"A"});
}

TEST_F(ServerLibrariesTest, ADownloadBecomesALocalLibraryAndLeavesNoTemporaryFile) {
  download("Spot");
  EXPECT_EQ(events, QStringList{"GotLibrary(Spot)"});
  auto stored = SpotColorLibrary::GetLibrary("Spot", false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Colors.size(), 2);
  EXPECT_TRUE(temporaryFiles().isEmpty());
  const auto request = lastRequest();
  EXPECT_EQ(request.headers.value("library"), "53706F74");
  EXPECT_TRUE(request.headers.contains("reference"));
  EXPECT_TRUE(request.headers.value("reference").isEmpty());

  // A second download of the same name takes the next free name; an empty library is a library.
  download("Spot");
  download("Empty");
  EXPECT_EQ(events, (QStringList{"GotLibrary(Spot)", "GotLibrary(Spot)", "GotLibrary(Empty)"}));
  EXPECT_EQ(libraryFiles(), (QStringList{"Empty.vexo", "Spot 2.vexo", "Spot.vexo"}));
}

TEST_F(ServerLibrariesTest, ADownloadIsAskedForOnlyOfAServerWithAVersionAndALibraryChosen) {
  download(" ");
  makeClient();  // has seen no reply yet
  download("Spot");
  EXPECT_EQ(events, QStringList{"GotLibrary()"});
  EXPECT_FALSE(socket->busy);
  EXPECT_TRUE(server->requests().isEmpty());
  EXPECT_TRUE(libraryFiles().isEmpty());
}

// A database enciphered as library files are, whose tables are not a library's.
QByteArray foreignDatabase(const QString& file) {
  Sqlite::Connection(file, LibraryFiles::cipherKey(), Sqlite::Connection::OpenMode::Create)
      .exec("create table version (vers integer); create table colors (x text)");
  QFile database(file);
  return database.open(QIODevice::ReadOnly) ? database.readAll() : QByteArray();
}

TEST_F(ServerLibrariesTest, ADownloadThatIsNoLibraryStoresNothing) {
  const QString key = server->keys().libraryData;
  const QByteArray foreign = foreignDatabase(path("foreign.db"));
  const QByteArray replies[] = {
      R"({"result":"success"})",
      R"({"result":"success","data":""})",
      R"({"result":"success","data":5})",
      R"({"result":"success","data":")" + T7NPrivacy::EncryptBytes("x", "another key").toUtf8() + R"("})",
      R"({"result":"success","data":")" + T7NPrivacy::EncryptBytes(QByteArray(8192, 'j'), key).toUtf8() + R"("})",
      R"({"result":"success","data":")" + T7NPrivacy::EncryptBytes(foreign, key).toUtf8() + R"("})",
  };
  QStringList refusals;
  for (const QByteArray& reply : replies) {
    server->setFault("get_library", Fault::reply(200, reply));
    download("Spot");
    refusals << socket->DownloadRefusal().section(' ', 0, 4);
  }
  EXPECT_EQ(events, QStringList(std::size(replies), "GotLibrary()"));
  // Nothing, or nothing of ours: each said so, for the box that tells the user.
  EXPECT_EQ(refusals, (QStringList{"The server sent no library.", "The server sent no library.",
                                   "The server sent no library.", "The server sent no library.",
                                   "What the server sent is", "What the server sent is"}));
  EXPECT_TRUE(libraryFiles().isEmpty());
  EXPECT_TRUE(SpotColorLibrary::UserLibraries().isEmpty());
  EXPECT_TRUE(temporaryFiles().isEmpty());
}

// A real library file with one page of its colours overwritten: its schema reads, so it passes
// the first look, but it cannot be read whole.
TEST_F(ServerLibrariesTest, ADownloadWithADamagedPageStoresNothing) {
  QList<std::shared_ptr<CMColor>> more;
  for (int i = 0; i < 300; ++i) more << lab(QString("Colour %1").arg(i), 50, i % 80, -i % 70);
  ASSERT_EQ(server->shelf().addColours("Spot", more), 0);
  QByteArray damaged = *server->shelf().file("Spot");
  ASSERT_GT(damaged.size(), 4 * 4096);
  damaged.replace(2 * 4096, 4096, QByteArray(4096, 'x'));
  const QByteArray data = T7NPrivacy::EncryptBytes(damaged, server->keys().libraryData).toUtf8();
  server->setFault("get_library", Fault::reply(200, R"({"result":"success","data":")" + data + R"("})"));
  download("Spot");
  EXPECT_TRUE(socket->DownloadRefusal().contains("the library may be damaged")) << socket->DownloadRefusal().toStdString();
  EXPECT_EQ(events, QStringList{"GotLibrary()"});
  EXPECT_TRUE(libraryFiles().isEmpty());
  EXPECT_TRUE(QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(SpotColorLibrary::UserLibraries().isEmpty());
  EXPECT_TRUE(temporaryFiles().isEmpty());

  // The whole library is taken under the name the refused one would have had.
  server->clearFaults();
  download("Spot");
  EXPECT_EQ(events.last(), "GotLibrary(Spot)");
  EXPECT_EQ(libraryFiles(), QStringList{"Spot.vexo"});
}

TEST_F(ServerLibrariesTest, AHostileLibraryNameStaysOneFileNameInTheLibraryFolder) {
  for (const QString& name : QStringList{"../../../Escaped", "/tmp/Absolute", "..", "Sub\\Folder", QString("Bell") + QChar(7)}) {
    ASSERT_TRUE(server->shelf().create(name));
    ASSERT_EQ(server->shelf().addColours(name, {lab("Grey", 50, 0, 0)}), 0);
    download(name);
    EXPECT_EQ(events.last(), "GotLibrary(" + name + ")");
  }
  for (const QString& file : filesOutsideTheServer()) {
    const bool inLibraries = file.startsWith("ApplicationData/Vexo Orvel 2/Libraries/") && file.count('/') == 3;
    EXPECT_TRUE(inLibraries) << file.toStdString();
  }
  EXPECT_EQ(libraryFiles().size(), 5);
}

// A library whose header asks for write-ahead logging: SQLite makes a "-wal" and a "-shm" file
// beside any file of it that it opens, even to read it.
QByteArray writeAheadLibrary(const QByteArray& library, const QString& file) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(library) != library.size()) return {};
  out.close();
  Sqlite::Connection(file, LibraryFiles::cipherKey(), Sqlite::Connection::OpenMode::OpenExisting)
      .exec("PRAGMA journal_mode=WAL; create table kept (x text); insert into kept values ('logged');");
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST_F(ServerLibrariesTest, ADownloadOfAWriteAheadLibraryLeavesNoSideFile) {
  const QByteArray logged = writeAheadLibrary(*server->shelf().file("Spot"), path("logged.vexo"));
  ASSERT_FALSE(logged.isEmpty());
  const QByteArray data = T7NPrivacy::EncryptBytes(logged, server->keys().libraryData).toUtf8();
  server->setFault("get_library", Fault::reply(200, R"({"result":"success","data":")" + data + R"("})"));
  download("Spot");
  EXPECT_EQ(events, QStringList{"GotLibrary(Spot)"});
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
  const QStringList inLibraries = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(std::all_of(inLibraries.begin(), inLibraries.end(), [](const QString& name) { return !name.startsWith('.'); }))
      << inLibraries.join(", ").toStdString();
}

TEST_F(ServerLibrariesTest, ADownloadCutOffMidwayStoresNothing) {
  const QByteArray data = T7NPrivacy::EncryptBytes(*server->shelf().file("Spot"), server->keys().libraryData).toUtf8();
  server->setFault("get_library", Fault::dropMidway(R"({"result":"success","data":")" + data + R"("})"));
  download("Spot");
  EXPECT_EQ(events, (QStringList{"GotLibrary()", "CannotReachServer"}));
  EXPECT_TRUE(libraryFiles().isEmpty());
  EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(ServerLibrariesTest, AFullDiskWhileStoringADownloadLeavesNoFileAndRegistersNothing) {
  // Room for small files only, as on a disk about to fill: the library does not fit.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  QList<std::shared_ptr<CMColor>> more;
  for (int i = 0; i < 300; ++i) more << lab(QString("Colour %1").arg(i), 50, i % 80, -i % 70);
  ASSERT_EQ(server->shelf().addColours("Spot", more), 0);
  ASSERT_GT(server->shelf().file("Spot")->size(), 4 * 4096);
  QObject::connect(socket.get(), &T7NServerSocket::ReceivingProgressed, [&](qint64 received, qint64 total) {
    if (received == total) {
      const rlimit limited{4096, before.rlim_max};
      setrlimit(RLIMIT_FSIZE, &limited);
    }
  });
  download("Spot");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(events, QStringList{"GotLibrary()"});
  EXPECT_TRUE(libraryFiles().isEmpty());
  EXPECT_TRUE(SpotColorLibrary::UserLibraries().isEmpty());
  EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(ServerLibrariesTest, UploadOfAMissingFileDoesNothing) {
  for (const QString& file : {path("none.vexo"), QString(), root()}) socket->UploadLibrary(file, "X");
  EXPECT_FALSE(socket->busy);
  QTest::qWait(50);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(server->requests().isEmpty());
}

}  // namespace
