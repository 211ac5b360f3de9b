// The start-up sequence on a fresh home, its sign-in gate and the damage it survives.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "AppFixture.h"
#include "app/MainGUI.h"
#include "history/HistoryControl.h"
#include "support/DamagedFile.h"
#include "colour/T7NCMToleranceSet.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/FileCredentialStore.h"
#include "platform/PendingFiles.h"
#include "database/Sqlite.h"
#include "storage/T7NDictionary.h"
#include "support/FileSizeLimit.h"
#include "support/MeasuredJob.h"
#include "support/ResignedPages.h"
#include "storage/StorageSettings.h"
#include "library_server/T7NServerSocket.h"
#include "portal/QVDPortalSettings.h"
#include "cloud_libraries/TintoryManager.h"
#include "texts/Translations.h"

TEST_F(AppTest, FreshHomeStartsWithFoldersDatabasesAndEmptyPreferences) {
  rememberSignIn();
  int windows = 0;
  app().MakeMainWindow = [&] {
    EXPECT_NE(shell.jobs.history(), nullptr) << "the databases are handed over before the main window";
    ++windows;
    return nullptr;
  };
  start();
  EXPECT_EQ(startedCount, 1);
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(dataFile("cmyk")).isDir());
  EXPECT_TRUE(QFileInfo(dataFile("Libraries")).isDir());
  EXPECT_EQ(SpotColorLibrary::LibraryFolder(), dataFile("Libraries"));
  EXPECT_TRUE(SpotColorLibrary::OemLibraryFolder().endsWith("/color_libraries"));
  EXPECT_NE(T7NApp::ColorBars(), nullptr);
  ASSERT_NE(app().Preferences(), nullptr);
  EXPECT_TRUE(app().Preferences()->isEmpty());
  EXPECT_FALSE(app().SavedPrinterSetup().has_value());
  EXPECT_EQ(portalState.ContentSyncRequestCount(), 1);
  // Analytics starts with the main window alone, which this start made none of.
  EXPECT_FALSE(GA4::isInitialized());
}

// What a full disk kept back is written at the quit, should the disk have room by then.
TEST_F(AppTest, SettingsAFullDiskKeptBackAreWrittenAtTheQuit) {
  rememberSignIn();
  start();
  ASSERT_EQ(startedCount, 1);
  T7NCM::defaultTolerance()->useMurrayDavies = true;
  {
    FileSizeLimit full(4);
    EXPECT_FALSE(T7NApp::save());
  }
  const auto stored = [&] {
    QFile file(dataFile("tolerance.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  };
  EXPECT_FALSE(stored()["murraydavies"].toBool());
  app().quit(0);
  EXPECT_TRUE(stored()["murraydavies"].toBool());
}

// A damaged one is left out of the lists, kept aside and told once.
TEST_F(AppTest, TheUserLibrariesAreRegisteredAndADamagedOneKeptAsideAndTold) {
  rememberSignIn();
  ASSERT_TRUE(QDir().mkpath(dataFile("Libraries")));
  { SpotColorLibrary inks(dataFile("Libraries/Inks.vexo")); }
  QFile broken(dataFile("Libraries/Broken.vexo"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(QByteArray(4096, 'x'));
  broken.close();
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].contains("\"Broken\"")) << messages[0].toStdString();
  EXPECT_TRUE(QFile::exists(dataFile("Libraries/Broken.vexo.damaged")));
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{dataFile("Libraries/Inks.vexo")});
}

TEST_F(AppTest, SignInGateShowsThePortalsMessageAndQuitsWhenSignInFails) {
  QStringList asked;
  WinPortalLogin::setSignInWindow([&](QVDPortal::PortalClient&, const QString& message, QWidget*) {
    asked << message;
    return false;
  });
  bool windowMade = false;
  app().MakeMainWindow = [&] {
    windowMade = true;
    return nullptr;
  };
  start();
  EXPECT_EQ(asked, QStringList{"Sign-in is required."});
  EXPECT_EQ(exitCodes, QList<int>{0});
  EXPECT_FALSE(windowMade);
  EXPECT_EQ(portalState.ContentSyncRequestCount(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, SignInThatSucceedsGoesOnToTheMainWindow) {
  WinPortalLogin::setSignInWindow([this](QVDPortal::PortalClient&, const QString&, QWidget*) {
    rememberSignIn();
    return true;
  });
  start();
  EXPECT_EQ(startedCount, 1);
}

TEST_F(AppTest, DamagedBrandingStoreQuitsBeforeThePreferencesOpen) {
  const QString store = QDir(Folders::resources()).filePath(OEMControl::kBrandingStoreFile);
  for (const char* damage : {"missing store", "wrong key", "missing row"}) {
    SCOPED_TRACE(damage);
    if (damage == std::string("missing store")) {
      Folders::setResourcesFolder(path("empty-resources"));
    } else if (damage == std::string("wrong key")) {
      OEMControl::setBrandingStoreKey("another key");
    } else {
      const QString copy = path("resources/" + QString(OEMControl::kBrandingStoreFile));
      QDir().mkpath(path("resources"));
      ASSERT_TRUE(QFile::copy(store, copy));
      Sqlite::Connection(copy, OEMControl::brandingStoreKey(), Sqlite::Connection::OpenMode::OpenExisting)
          .exec("delete from resource where name = 'OrvelQR.png'");
      Folders::setResourcesFolder(path("resources"));
    }
    start();
    EXPECT_EQ(messages, QStringList{Translations::kCorrupt()});
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(app().Preferences(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(preferencesFile()));
    TearDown();
    SetUp();
  }
}

TEST_F(AppTest, DamagedToleranceSetIsKeptAsideAndTheDefaultsAreUsed) {
  rememberSignIn();
  writeDataFile("tolerance.json", "{ damaged");
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(dataFile("tolerance.json"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(dataFile("tolerance.json.damaged")));
  QFile kept(dataFile("tolerance.json.damaged"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "{ damaged");
  ASSERT_NE(T7NCM::defaultTolerance(), nullptr);
  EXPECT_DOUBLE_EQ(T7NCM::defaultTolerance()->ToleranceSpot, 3.0);
}

// A colour-bar file with a damaged page, signed with its key as a faulty write leaves it: kept
// aside, told once with what the new file holds, and the bars that still read are listed.
TEST_F(AppTest, DamagedColourBarFileIsKeptAsideAndTheBarsThatReadAreListed) {
  rememberSignIn();
  QDir().mkpath(dataFolder());
  {
    const auto store = T7NApp::OpenColorBarDatabase(dataFolder());
    ASSERT_TRUE(store);
    for (int i = 1; i <= 40; ++i)
      store->prepare("insert into colorbar (id, data) values (?, ?)")
          .bindText(1, QString("bar-%1").arg(i))
          .bindText(2, QString(R"({"id":"bar-%1","name":"Bar %1","notes":"%2"})").arg(i).arg(QString(60, 'n')))
          .step();
  }
  {
    ResignedPages pages(dataFile("colorbars.db"), StorageSettings::colorBarDatabaseKey());
    ASSERT_TRUE(pages.pointFirstCellOutside(pages.pagesOfKind(0x0d).last()));
  }
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].contains(dataFile("colorbars.db.damaged"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("colour bars that could still be read")) << messages[0].toStdString();
  ASSERT_NE(T7NApp::ColorBars(), nullptr);
  Sqlite::Statement count = T7NApp::ColorBars()->prepare("select count(*) from colorbar");
  ASSERT_TRUE(count.step());
  EXPECT_GT(count.columnInt64(0), 20);
  EXPECT_LT(count.columnInt64(0), 40);
}

TEST_F(AppTest, DamagedAdministratorLockOpensLockedAndTheKeptFileStaysAlone) {
  rememberSignIn();
  writeDataFile("admin.prefs", "not a dictionary at all");
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("admin.prefs"));
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_TRUE(messages[0].contains(AdminLock::kSetAdminLockPassword())) << "the message names the way back";
  EXPECT_FALSE(AdminLock::SetLocked("", false));
  const QStringList kept = QDir(dataFolder()).entryList({"admin.prefs?*"});
  ASSERT_EQ(kept.size(), 1);
  QFile file(dataFile(kept[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "not a dictionary at all");
}

TEST_F(AppTest, DamagedDatabaseIsNamedOnceAndTheRestStarts) {
  rememberSignIn();
  writeDataFile("history.db", QByteArray(4096, 'x'));
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"history.db\""));
  EXPECT_EQ(shell.jobs.history(), nullptr);
  EXPECT_NE(T7NApp::ColorBars(), nullptr);
}

// Another copy of the program holds the history's write lock while it takes the step that makes
// the history searchable: this start waits for it with the preparation window up, then opens the
// file at the version that copy reached without taking the step again.
TEST_F(AppTest, AHistoryAnotherCopyIsPreparingKeepsTheStartWaitingWithTheWindowUp) {
  rememberSignIn();
  QDir().mkpath(dataFolder());
  ASSERT_TRUE(T7NApp::OpenHistoryDatabase(dataFolder()));
  Sqlite::Connection otherCopy(dataFile("history.db"), StorageSettings::historyDatabaseKey(),
                               Sqlite::Connection::OpenMode::OpenExisting);
  otherCopy.exec("update version set vers = 5");
  otherCopy.exec("begin immediate");

  const auto preparationWindow = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "historyPreparation" && widget->isVisible()) return widget;
    return static_cast<QWidget*>(nullptr);
  };
  app().Event_Opening();
  const QDeadlineTimer lockHeld(2500), deadline(20000);
  while (!lockHeld.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(startedCount, 0) << "the start waits for the other copy";
  const bool windowWhileWaiting = preparationWindow() != nullptr;
  otherCopy.exec("insert into version (vers) values (6)");
  otherCopy.exec("commit");
  while (startedCount == 0 && exitCodes.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  EXPECT_TRUE(windowWhileWaiting);
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  ASSERT_NE(shell.jobs.history(), nullptr);
  EXPECT_EQ(preparationWindow(), nullptr) << "the window goes with the wait";
  Sqlite::Statement versions = shell.jobs.history()->prepare("select group_concat(vers) from version");
  ASSERT_TRUE(versions.step());
  EXPECT_EQ(versions.columnText(0), "5,6") << "the step was not taken twice";
}

TEST_F(AppTest, DamagedPreferencesAreKeptAsideWithOneMessage) {
  rememberSignIn();
  QDir().mkpath(Folders::preferences());
  QFile file(preferencesFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("garbage that deciphers to nothing useful");
  file.close();
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Vexo Orvel 2.prefs"));
}

TEST_F(AppTest, MissingMakersLibraryDoesNotStopTheStart) {
  rememberSignIn();
  writePreferences({{AppSettings::kInstrumentLibraryFolder, path("no-libraries")}});
  start();
  EXPECT_EQ(startedCount, 1);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, FolderThatCannotBeMadeEndsTheStartWithAMessageAndNonZeroExit) {
  QFile blocker(Folders::applicationData());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  start();
  EXPECT_EQ(startedCount, 0);
  EXPECT_EQ(exitCodes, QList<int>{1});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Making the application data folder failed")) << messages[0].toStdString();
}

TEST_F(AppTest, PreferencesReachTheSettingsOfTheLowerLayers) {
  rememberSignIn();
  writePreferences({{AppSettings::kColorBarDatabaseKey, "bars key"},
                    {AppSettings::kHistoryDatabaseKey, "history key"},
                    {AppSettings::kLibraryFileKey, "library file key"},
                    {AppSettings::kColorBarFilePassword, "bar password"},
                    {AppSettings::kJobFilePassword, "job password"},
                    {AppSettings::kWorkbookCellLimit, "5000"},
                    {AppSettings::kServerRequestTimeout, "4500"},
                    {AppSettings::kServerReplyLimit, "100000"},
                    {AppSettings::kServerLibraryDataKey, "data key"},
                    {AppSettings::kServerColorUploadKey, "upload key"},
                    {AppSettings::kServerColorListKey, "list key"},
                    {AppSettings::kServerBookmarkFilePassword, "bookmarks password"},
                    {AppSettings::kCloudCacheKey, "cloud cache key"},
                    {QVDPortal::kHistorySearchFetchLimitSetting, "48"},
                    {AppSettings::kInstrumentLibraryFolder, path("no-libraries")}});
  start();
  EXPECT_EQ(QVDPortal::Settings().historySearchFetchBytes, 48 * 1024 * 1024);
  const T7NServerSocket::Settings server = T7NServerSocket::settings();
  EXPECT_EQ(server.timeoutMs, 4500);
  EXPECT_EQ(server.replyLimitBytes, 100000);
  EXPECT_EQ(server.libraryDataKey, "data key");
  EXPECT_EQ(server.colorUploadKey, "upload key");
  EXPECT_EQ(server.colorListKey, "list key");
  EXPECT_EQ(ServerBookmark::FilePassword(), "bookmarks password");
  EXPECT_EQ(Tintory::Settings().cacheKey, "cloud cache key");
  EXPECT_EQ(IoSettings::workbookCellLimit(), 5000);
  EXPECT_EQ(StorageSettings::colorBarDatabaseKey(), "bars key");
  EXPECT_EQ(StorageSettings::historyDatabaseKey(), "history key");
  EXPECT_EQ(LibrarySettings::libraryFileKey(), "library file key");
  EXPECT_EQ(ModelSettings::colorBarFilePassword(), "bar password");
  EXPECT_EQ(ModelSettings::jobFilePassword(), "job password");
  EXPECT_EQ(ThirdPartyLibraries::folder(), path("no-libraries"));
  // The databases were made with the keys of the preferences.
  EXPECT_NO_THROW(Sqlite::Connection(dataFile("history.db"), "history key", Sqlite::Connection::OpenMode::OpenExisting));
}

TEST_F(AppTest, DamagedServerBookmarksAreKeptAsideWithOneMessage) {
  rememberSignIn();
  writeDataFile("ServerBookmarks", R"({"name":"not a list"})");
  start();
  EXPECT_EQ(startedCount, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(dataFile("ServerBookmarks.damaged"))) << messages[0].toStdString();
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
  QFile kept(dataFile("ServerBookmarks.damaged"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), R"({"name":"not a list"})");
}

TEST_F(AppTest, AFreshHomeGetsTheRunOnlyDemoServerBookmarkOfThisComputerOnly) {
  rememberSignIn();
  const auto setDemo = [](const char* url) {
    qputenv("ORVEL_DEMO_SERVER_URL", url);
    qputenv("ORVEL_DEMO_SERVER_USER", "demo");
    qputenv("ORVEL_DEMO_SERVER_PASSWORD", "orvel-demo");
  };
  setDemo("colours.example.com:8080");
  start();
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dataFile("ServerBookmarks")));
  TearDown();
  SetUp();

  rememberSignIn();
  setDemo("127.0.0.1:7777");
  start();
  for (const char* name : {"ORVEL_DEMO_SERVER_URL", "ORVEL_DEMO_SERVER_USER", "ORVEL_DEMO_SERVER_PASSWORD"}) qunsetenv(name);
  ASSERT_EQ(ServerBookmark::bookmarks().size(), 1);
  const auto demo = ServerBookmark::bookmarks().first();
  EXPECT_EQ(demo->DisplayName(), "Demo server");
  EXPECT_EQ(demo->URL, "127.0.0.1:7777");
  EXPECT_EQ(Credentials::store().read(demo->CredentialKey()), QString("orvel-demo"));
  ServerBookmark::Load();  // as the next start reads it
  ASSERT_EQ(ServerBookmark::bookmarks().size(), 1);
  EXPECT_EQ(ServerBookmark::bookmarks().first()->Password, "orvel-demo");
}

// The run command's stand-in update site gives the help and download pages; the preferences
// still name the edition's own over it, and with neither the pages have no address.
TEST_F(AppTest, TheRunsStandInSiteGivesTheHelpAndDownloadPagesUnlessThePreferencesDo) {
  qputenv("ORVEL_SUPPORT_PAGE_URL", "http://127.0.0.1:5000/help");
  qputenv("ORVEL_DOWNLOAD_PAGE_URL", "http://127.0.0.1:5000/download");
  AppSettings::apply(T7NDictionary());
  EXPECT_EQ(OEMControl::getSupportURL(), "http://127.0.0.1:5000/help");
  EXPECT_EQ(OEMControl::getDownloadPageURL(), "http://127.0.0.1:5000/download");

  T7NDictionary preferences;
  preferences.StringValue(AppSettings::kSupportPageAddress, "https://edition.example/help");
  preferences.StringValue(AppSettings::kDownloadPageAddress, "https://edition.example/download");
  AppSettings::apply(preferences);
  EXPECT_EQ(OEMControl::getSupportURL(), "https://edition.example/help");
  EXPECT_EQ(OEMControl::getDownloadPageURL(), "https://edition.example/download");

  for (const char* name : {"ORVEL_SUPPORT_PAGE_URL", "ORVEL_DOWNLOAD_PAGE_URL"}) qunsetenv(name);
  AppSettings::apply(T7NDictionary());
  EXPECT_EQ(OEMControl::getSupportURL(), "");
  EXPECT_EQ(OEMControl::getDownloadPageURL(), "");
}

// Records what stood when the repair window of a damaged history came up: whether it kept the
// user from the program or stood over the main window, what the History page said, and whether a
// measurement could be saved then. An event filter, so that a repair over before the test's next
// turn is seen all the same.
class RepairWindowWatch : public QObject {
public:
  explicit RepairWindowWatch(T7NApp::JobStore& jobs) : mJobs(jobs) {}

  bool shown = false;
  bool blocking = true;
  bool overTheMainWindow = true;
  QString text;
  QString historyNotice;
  T7NApp::PatchSetPtr saved;

  static HistoryControl* historyPage() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* history = window->findChild<HistoryControl*>()) return history;
    return nullptr;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Show || shown || !window || window->objectName() != "historyRepair") return false;
    shown = true;
    blocking = window->isModal() || window->windowModality() != Qt::NonModal;
    // A window kept above another is one with a parent (its transient parent) or one on top.
    overTheMainWindow = window->parentWidget() || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
                        (window->windowHandle() && window->windowHandle()->transientParent());
    for (const QLabel* label : window->findChildren<QLabel*>()) text += label->text();
    if (HistoryControl* history = historyPage()) historyNotice = history->shownNotice();
    saved = MeasuredJob::saved(mJobs, "Saved during the repair");
    return false;
  }

private:
  T7NApp::JobStore& mJobs;  // the one the measurement is saved into
};

// A history a killed run left open is checked behind the main window: the start does not wait
// for it, and the damage the check finds is kept aside and told, the jobs that read coming into a
// new history behind a window that says it is a repair and keeps nobody from saving.
// A history of six jobs that a killed run left open, with bytes changed in its back half.
void leaveDamagedHistoryOpen(const QString& folder) {
  QDir().mkpath(folder);
  {
    const auto history = T7NApp::OpenHistoryDatabase(folder);
    ASSERT_TRUE(history);
    for (int i = 1; i <= 6; ++i) {
      history->prepare("insert into history (id, title, data) values (?, ?, ?)")
          .bindText(1, QString("job-%1").arg(i))
          .bindText(2, QString("job %1").arg(i))
          .bindText(3, QString(40000, QChar(u'a' + i)))
          .step();
    }
  }
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath("history.db.closed")));  // as a killed run leaves it
  // Bytes of the last page changed, as a failing disk does: the job whose record ends there is
  // lost, the others come back. Damage spread over the back half would, at the history's 4 KiB
  // pages, reach the leaves of every job's row.
  QFile file(QDir(folder).filePath("history.db"));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  for (qint64 at = file.size() - 2000; at < file.size() - 1000; at += 64) {
    char byte = 0;
    ASSERT_TRUE(file.seek(at) && file.getChar(&byte) && file.seek(at) && file.putChar(char(byte ^ 0x5a)));
  }
}

TEST_F(AppTest, AHistoryLeftOpenIsCheckedBehindTheWindowAndRepairedWhileSavesGoOn) {
  rememberSignIn();
  leaveDamagedHistoryOpen(dataFolder());
  std::unique_ptr<Shell::MainGUI> window;
  app().MakeMainWindow = [&] {
    window = std::make_unique<Shell::MainGUI>(portalClient(), historyValues, shell.jobs, shell.colorBars, shell.catalogue);
    window->show();
    return window.get();
  };

  RepairWindowWatch watch(shell.jobs);
  qApp->installEventFilter(&watch);
  qsizetype toldBeforeTheWindow = -1;
  QObject::connect(&app(), &App::started, [&] { toldBeforeTheWindow = messages.size(); });
  start();
  ASSERT_EQ(startedCount, 1);
  EXPECT_EQ(toldBeforeTheWindow, 0) << "the window does not wait for the check";
  EXPECT_NE(shell.jobs.history(), nullptr) << "the history is in use before its check";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 20000)) << "the damage is told";
  qApp->removeEventFilter(&watch);
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].contains("history.db.damaged")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("new history was started")) << messages[0].toStdString();
  EXPECT_TRUE(QFile::exists(dataFile("history.db.damaged")));

  ASSERT_TRUE(watch.shown) << "the repair is shown while it runs";
  EXPECT_FALSE(watch.blocking);
  EXPECT_FALSE(watch.overTheMainWindow) << "the main window may come in front of it";
  EXPECT_TRUE(watch.historyNotice.contains("being repaired")) << watch.historyNotice.toStdString();
  ASSERT_NE(RepairWindowWatch::historyPage(), nullptr);
  EXPECT_EQ(RepairWindowWatch::historyPage()->shownNotice(), "") << "the notice goes with the repair";
  EXPECT_TRUE(watch.text.contains("repaired")) << watch.text.toStdString();
  EXPECT_FALSE(watch.text.contains("after an update")) << watch.text.toStdString();
  ASSERT_TRUE(watch.saved) << "a save goes into the new history while the repair runs";
  ASSERT_NE(shell.jobs.history(), nullptr);
  QStringList titles;
  Sqlite::Statement select = shell.jobs.history()->prepare("select title from history order by title");
  while (select.step()) titles << select.columnText(0);
  EXPECT_TRUE(titles.contains("Saved during the repair", Qt::CaseInsensitive)) << titles.join(", ").toStdString();
  const qsizetype salvaged = titles.filter(QRegularExpression("^job \\d$")).size();
  EXPECT_GE(salvaged, 1);
  EXPECT_TRUE(messages[0].contains(QString("with the %1 jobs").arg(salvaged))) << messages[0].toStdString();
}

// The main window's first question (the unsaved measurements of the last run) may stand for long:
// the check does not wait for its answer.
TEST_F(AppTest, TheCheckBehindTheWindowGoesOnWhileTheWindowsFirstQuestionStands) {
  rememberSignIn();
  leaveDamagedHistoryOpen(dataFolder());
  bool toldWhileTheQuestionStood = false;
  app().MakeMainWindow = [&] {
    toldWhileTheQuestionStood = QTest::qWaitFor([this] { return !messages.isEmpty(); }, 20000);
    return nullptr;
  };
  start();
  ASSERT_EQ(startedCount, 1);
  EXPECT_TRUE(toldWhileTheQuestionStood);
}

// A saved sign-in a full disk did not take is told once, holds for the run and reaches its file,
// key and all, once the disk has room; a later full disk is told again.
TEST_F(AppTest, ASavedSignInAFullDiskDidNotTakeIsToldOnceAndWrittenOnceTheDiskHasRoom) {
  rememberSignIn();
  start();
  ASSERT_EQ(startedCount, 1);
  PendingFiles::setRetryInterval(20);
  const QString entry = QStringLiteral("portal-refresh-token");
  const QString file = dataFile(FileCredentialStore::kFileName);
  const auto toldOf = [&] {
    return std::count_if(messages.begin(), messages.end(), [&](const QString& text) { return text.contains(file); });
  };
  {
    const FileSizeLimit full(4);
    Credentials::store().write(entry, QStringLiteral("rt-first"));
    Credentials::store().write(entry, QStringLiteral("rt-second"));
    QTest::qWait(100);  // tried again meanwhile, in vain
    EXPECT_EQ(FileCredentialStore(dataFolder()).read(entry), std::nullopt);
  }
  ASSERT_EQ(toldOf(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages.filter(file)[0].contains(
      QStringLiteral("The saved sign-in and passwords could not be saved to \"%1\". Check that the disk has room").arg(file)))
      << messages.join('\n').toStdString();
  EXPECT_EQ(Credentials::store().read(entry), QStringLiteral("rt-second"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FileCredentialStore(dataFolder()).read(entry) == QStringLiteral("rt-second"); },
                              2000));
  EXPECT_EQ(toldOf(), 1);

  // Written by the retry, the file was saved: the next full disk is news again.
  {
    const FileSizeLimit full(4);
    Credentials::store().write(entry, QStringLiteral("rt-third"));
  }
  EXPECT_EQ(toldOf(), 2) << messages.join('\n').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return FileCredentialStore(dataFolder()).read(entry) == QStringLiteral("rt-third"); },
                              2000));
}

// A first start on a disk with next to no room cannot make its files: the user is told the disk
// is full and what to do, not to reinstall the program.
TEST_F(AppTest, AFirstStartOnAFullDiskSaysSo) {
  rememberSignIn();
  {
    const FileSizeLimit full(65536);
    start();
  }
  EXPECT_EQ(startedCount, 0);
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].contains("the disk is full")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("Make room on the disk")) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains("reinstall")) << messages[0].toStdString();
}
