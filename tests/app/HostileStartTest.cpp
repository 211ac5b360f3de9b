// Starts on a home that the world has been hard on, each in a process of its own as a real start
// is: files of ours damaged or emptied between runs, and what runs killed half-way through their
// work left behind. Every start reaches the main window; each damage is told in one message and
// kept aside, and leftovers go.

#include <QFile>
#include <QRandomGenerator>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

#include "AppFixture.h"
#include "colour/CMLab.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/T7NPrivacy.h"
#include "portal_cache/QVDCache.h"
#include "support/ChildProgram.h"
#include "support/FolderRemoval.h"
#include "ShellObjects.h"

namespace {

class HostileStartTest;

// One hostile home: how it is made before the start, the texts each message of the start must
// hold (one entry a message), and what must be true on disk after it.
struct HostileHome {
  const char* name;
  std::function<void(HostileStartTest&)> make;
  QList<QStringList> messages;
  std::function<void(HostileStartTest&)> afterwards;
};

void PrintTo(const HostileHome& home, std::ostream* out) { *out << home.name; }

// A process number that runs no process: a child that has ended and been waited for.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// What a killed build of a portal library leaves beside its partial file's name.
constexpr const char* kBuildLeftovers[] = {"", ".new", ".new-journal", ".lock"};

QByteArray contentOf(const QString& file) {
  QFile input(file);
  return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  QFile output(file);
  ASSERT_TRUE(output.open(QIODevice::WriteOnly));
  output.write(bytes);
}

void cutToHalf(const QString& file) {
  QFile cut(file);
  ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
  ASSERT_TRUE(cut.resize(cut.size() / 2));
}

class HostileStartTest : public AppTest, public ::testing::WithParamInterface<HostileHome> {
public:
  using AppTest::dataFile;
  using AppTest::preferencesFile;
  using AppTest::writePreferences;

  // The temporary folder, which the start sweeps of leftovers, is one inside this test's home,
  // for the child too: what the test leaves there goes with the home.
  void SetUp() override {
    AppTest::SetUp();
    mTemporaryBefore = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    qputenv("TMPDIR", QFile::encodeName(path("tmp")));
  }
  void TearDown() override {
    qputenv("TMPDIR", mTemporaryBefore);
    AppTest::TearDown();
  }

  // The start as the program runs it, in a process of its own on this test's home (a fresh run of
  // the test program, so that it may paint its windows); it says each message of the start.
  void startInChild() {
    ChildProgramRun run("HostileStart", root());
    EXPECT_EQ(run.exitCode(180000), 0) << "the start did not reach the main window\n" << run.output().toStdString();
    for (const QString& line : run.output().split('\n')) {
      if (line.startsWith(kMessage)) childMessages << line.mid(kMessage.size());
    }
  }

  // The child's side: the start with a sign-in that passes the gate, every message answered and
  // said; exit code 0 once the main window is reached.
  static int startAsChild() {
    // The child runs before the test main's resets: it makes its own start a fresh one.
    ProcessState::resetAll();
    useTestSettings();
    QStringList told;
    ModalQuestions::setAnswerer([&told](const ModalQuestions::Question& question) {
      told << question.text;
      return QVariant(0);
    });
    // The shell's portal state, made before anything reads it, as the program's own start makes it.
    QVDPortal::PortalState portal;
    ShellObjects shell{portal};
    // After the store its workers read, so that they stop first.
    QVDPortal::PortalClient client(portal);
    rememberSignIn(portal);
    std::unique_ptr<App> app = EarlyStartup(client, shell.jobs, shell.colorBars, shell.portalColorBars, shell.work);
    app->MakeMainWindow = [] { return nullptr; };
    bool started = false;
    bool quit = false;
    QObject::connect(app.get(), &App::exitRequested, [&quit](int) { quit = true; });
    QObject::connect(app.get(), &App::started, [&started] { started = true; });
    app->Event_Opening();
    const QDeadlineTimer deadline(120000);
    // A damaged history's repair, behind the window, is told when it ends.
    while ((!started || app->isRepairingHistory()) && !quit && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const QString& message : told) childSays(kMessage + message.simplified());
    // The child ends as the program does, which stops the start's work behind the window. Its
    // exit then skips the leak check: on a loaded machine a TLS handshake of that work may still
    // be under way in OpenSSL, whose leftovers the check would take for a failed start. The same
    // start is checked for leaks in the tests that run it in the test program itself.
    if (!quit) app->quit(0);
    app.reset();
    ProcessState::resetAll();
    std::fflush(nullptr);
    std::_Exit(started ? 0 : 1);
  }

  static inline const QString kMessage = QStringLiteral("message: ");

  // Where the portal's built library files of the library lie, as the start's cache finds them.
  static QString versionsFolder(const QString& libraryID) {
    return QDir(QVDCache().ManagedLibrariesFolder()).filePath(libraryID + "/Versions");
  }

  // A built portal library of a few hundred colours, so that it spans many pages.
  static QString buildPortalLibrary(const QString& libraryID) {
    const QString file = QDir(versionsFolder(libraryID)).filePath(libraryID + "-rev-1.vexo");
    EXPECT_TRUE(QDir().mkpath(versionsFolder(libraryID)));
    QList<std::shared_ptr<CMColor>> colours;
    for (int i = 0; i < 300; ++i) {
      auto colour = std::make_shared<CMLab>(50 + i % 40, i % 60 - 30, 20, "D50", "2");
      colour->name = QString("Ink %1").arg(i);
      colours << colour;
    }
    SpotColorLibrary library(file, false);
    QString error;
    EXPECT_GE(library.AddColorsToLocalCache(colours, error), 0) << error.toStdString();
    EXPECT_TRUE(library.SetPortalMetadata(libraryID, "ws-1", libraryID, true, false, "rev-1"));
    library.disconnect();
    return file;
  }

  // A history of `count` jobs of `size` characters written as the program writes its rows: by
  // default three large ones.
  void writeHistory(int count = 3, int size = 40000) {
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const auto history = T7NApp::OpenHistoryDatabase(dataFolder());
    ASSERT_TRUE(history);
    for (int i = 1; i <= count; ++i) {
      const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
      history->prepare("insert into history (id, title, data) values (?, ?, ?)")
          .bindText(1, id)
          .bindText(2, QString("job %1").arg(i))
          .bindText(3, historyRecord(id, i, size))
          .step();
    }
  }
  // A job's record as its save writes it: a JSON object naming the job.
  static QString historyRecord(const QString& id, int job, int size) {
    return QString(R"({"id":"%1","notes":"%2"})").arg(id, QString(size, QChar(u'a' + job % 26)));
  }

  QStringList childMessages;
  QStringList keptForCleanUp;  // folders of the temporary folder
  QByteArray mTemporaryBefore;
  const QString buildID = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

ORVEL_CHILD_PROGRAM(HostileStart) { return HostileStartTest::startAsChild(); }

TEST_P(HostileStartTest, StartsTellingEachDamageOnceAndRemovingLeftovers) {
  GetParam().make(*this);
  startInChild();
  ASSERT_EQ(childMessages.size(), GetParam().messages.size()) << childMessages.join('\n').toStdString();
  for (qsizetype i = 0; i < childMessages.size(); ++i) {
    for (const QString& part : GetParam().messages[i])
      EXPECT_TRUE(childMessages[i].contains(part)) << childMessages[i].toStdString() << "\nlacks: " << part.toStdString();
  }
  GetParam().afterwards(*this);
  for (const QString& folder : keptForCleanUp) removeTestFolder(folder);
}

const HostileHome kHomes[] = {
    {"EmptiedPreferences",
     [](HostileStartTest& test) {
       test.writePreferences({{"shortcut", "F5"}});
       QFile(test.preferencesFile()).resize(0);
     },
     {{"Vexo Orvel 2.prefs", "empty", "default settings"}},
     [](HostileStartTest&) {}},
    {"ServerBookmarksWithChangedBytes",
     [](HostileStartTest& test) {
       const QString file = test.dataFile("ServerBookmarks");
       ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
       ASSERT_TRUE(T7NPrivacy::WriteFile(R"([{"name":"Press room","url":"http://127.0.0.1:9","user":"demo"}])",
                                         ServerBookmark::FilePassword(), file));
       QByteArray bytes = contentOf(file);
       for (int i = 0; i < 16; ++i) bytes[bytes.size() / 2 + i] = char(bytes[bytes.size() / 2 + i] ^ 0x21);
       writeFile(file, bytes);
     },
     {{"ServerBookmarks.damaged", "without server bookmarks"}},
     [](HostileStartTest& test) {
       EXPECT_FALSE(QFile::exists(test.dataFile("ServerBookmarks")));
       EXPECT_FALSE(contentOf(test.dataFile("ServerBookmarks.damaged")).isEmpty());
     }},
    {"ServerBookmarksWithAnElementThatIsNoBookmark",
     [](HostileStartTest& test) {
       const QString file = test.dataFile("ServerBookmarks");
       ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
       ASSERT_TRUE(T7NPrivacy::WriteFile(R"([{"name":"Press room","url":"http://127.0.0.1:9","username":"demo"},5,)"
                                         R"({"name":"Proof room","url":"http://127.0.0.1:10","username":"demo"}])",
                                         ServerBookmark::FilePassword(), file));
     },
     {{"ServerBookmarks.damaged", "could be read are kept (2 of them)"}},
     [](HostileStartTest& test) {
       EXPECT_TRUE(QFile::exists(test.dataFile("ServerBookmarks"))) << "the bookmarks read are written anew";
       EXPECT_FALSE(contentOf(test.dataFile("ServerBookmarks.damaged")).isEmpty());
     }},
    {"HistoryCutToHalf",
     [](HostileStartTest& test) {
       test.writeHistory();
       cutToHalf(test.dataFile("history.db"));
     },
     {{"history.db.damaged", "new history was started", "could still be read"}},
     [](HostileStartTest& test) {
       EXPECT_TRUE(QFile::exists(test.dataFile("history.db.damaged")));
       EXPECT_TRUE(QFile::exists(test.dataFile("history.db")));
     }},
    // Its head destroyed with the salt every page's key comes from: the rest reads under the salt
    // kept beside it. Enough jobs that the later ones' rows lie beyond the damage.
    {"HistoryHeadDestroyed",
     [](HostileStartTest& test) {
       test.writeHistory(60, 4000);
       QFile head(test.dataFile("history.db"));
       ASSERT_TRUE(head.open(QIODevice::ReadWrite));
       ASSERT_GT(head.size(), 3 * 64 * 1024);
       QByteArray noise(64 * 1024, '\0');
       for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
       head.write(noise);
     },
     {{"history.db.damaged", "new history was started with the", "jobs that could still be read",
       "the part of the file that counted its jobs could not be read"}},
     [](HostileStartTest& test) {
       EXPECT_TRUE(QFile::exists(test.dataFile("history.db.damaged")));
       Sqlite::Connection history(test.dataFile("history.db"), StorageSettings::historyDatabaseKey(),
                                  Sqlite::Connection::OpenMode::OpenExisting);
       Sqlite::Statement jobs = history.prepare("select id, title, data from history");
       int back = 0;
       while (jobs.step()) {
         ++back;
         const int number = jobs.columnText(1).mid(4).toInt();
         EXPECT_EQ(jobs.columnText(2), HostileStartTest::historyRecord(jobs.columnText(0), number, 4000))
             << "job " << number << " comes back whole";
       }
       EXPECT_GE(back, 30) << "the jobs beyond the damage come back";
     }},
    {"LeftoversOfKilledRuns",
     [](HostileStartTest& test) {
       const QString ended = QString("p%1").arg(endedProcess());
       const QString running = QString("p%1").arg(getpid());
       const QString temp = QDir::tempPath();
       const QStringList migrations = {QDir(temp).filePath("qvd1-migration-" + ended + "-AbC123"),
                                       QDir(temp).filePath("qvd1-migration-" + running + "-AbC123")};
       for (const QString& folder : migrations) writeFile(QDir(folder).filePath("Inks.vexo"), QByteArray(3000, 'x'));
       test.keptForCleanUp = migrations;
       const QString versions = HostileStartTest::versionsFolder("lib-1");
       const QString uuid = test.buildID;
       // A build killed while it ran leaves its partial file, or, killed earlier, the file the
       // database layer builds it as, with its journal and lock.
       for (const QString& owner : {ended, running})
         for (const char* suffix : kBuildLeftovers)
           writeFile(QDir(versions).filePath("lib-1-rev-1.vexo." + owner + "." + uuid + ".partial" + suffix), "half");
       // Made before names carried their process: one unchanged for hours, one just written.
       for (const QString& age : {"old", "new"}) {
         const QString file = QDir(versions).filePath(QString("lib-%1-rev-1.vexo.%2.partial").arg(age, uuid));
         writeFile(file, "made before names had owners");
         QFile untagged(file);
         ASSERT_TRUE(untagged.open(QIODevice::ReadWrite));
         if (age == QString("old"))
           untagged.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime);
       }
     },
     {},
     [](HostileStartTest& test) {
       const QString ended = QFileInfo(test.keptForCleanUp[0]).fileName();
       EXPECT_FALSE(QFileInfo::exists(test.keptForCleanUp[0])) << ended.toStdString();
       EXPECT_TRUE(QFileInfo::exists(test.keptForCleanUp[1])) << "another copy of the program is using it";
       const QStringList partials =
           QDir(HostileStartTest::versionsFolder("lib-1")).entryList({"*.partial*"}, QDir::Files);
       // The new untagged one could be an older copy's that still runs.
       QStringList kept = {QString("lib-new-rev-1.vexo.%1.partial").arg(test.buildID)};
       for (const char* suffix : kBuildLeftovers)
         kept << QString("lib-1-rev-1.vexo.p%1.%2.partial%3").arg(getpid()).arg(test.buildID, suffix);
       kept.sort();
       EXPECT_EQ(partials, kept);
     }},
    {"DownloadedLibraryDamaged",
     [](HostileStartTest& test) {
       writeFile(test.dataFile("Libraries/Press inks.vexo"), "<html><body>502 Bad Gateway</body></html>");
       writeFile(test.dataFile("Libraries/Proof inks.vexo"), QByteArray(4096, 'x'));
     },
     {{"\"Press inks\"", "Libraries/Press inks.vexo.damaged", "\"Proof inks\"", "Libraries/Proof inks.vexo.damaged",
       "left out of the library lists", "download them again", "import them again"}},
     [](HostileStartTest& test) {
       for (const char* name : {"Libraries/Press inks.vexo", "Libraries/Proof inks.vexo"}) {
         EXPECT_FALSE(QFile::exists(test.dataFile(name))) << name;
         EXPECT_FALSE(contentOf(test.dataFile(QString(name) + ".damaged")).isEmpty()) << name;
       }
     }},
    {"PortalLibraryFileCutShort",
     [](HostileStartTest& test) {
       cutToHalf(HostileStartTest::buildPortalLibrary("lib-cut"));
       HostileStartTest::buildPortalLibrary("lib-whole");
     },
     {},
     [](HostileStartTest&) {
       // Gone, so that the next sync builds it again instead of listing it without colours.
       EXPECT_FALSE(QFile::exists(QDir(HostileStartTest::versionsFolder("lib-cut")).filePath("lib-cut-rev-1.vexo")));
       EXPECT_TRUE(QFile::exists(QDir(HostileStartTest::versionsFolder("lib-whole")).filePath("lib-whole-rev-1.vexo")));
     }},
};

INSTANTIATE_TEST_SUITE_P(Homes, HostileStartTest, ::testing::ValuesIn(kHomes),
                         [](const ::testing::TestParamInfo<HostileHome>& info) { return std::string(info.param.name); });

}  // namespace
