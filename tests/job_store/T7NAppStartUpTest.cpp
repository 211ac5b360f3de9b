/*
 * Runs start-up against a fresh data folder and checks what it leaves in the two encrypted
 * database files, the preferences file and the handles in memory. Tests that span two runs use
 * closeDatabases() or restart() between them, because files are opened directly, renamed or read
 * back only once the store has let go of them. Database keys, preferences and the tolerance set
 * are shared by the whole process, so the order in which a test changes them and starts again
 * matters.
 */
#include <QFile>

#include "platform/Errors.h"
#include "job_store/T7NAppFixture.h"

namespace {

using T7NAppStartUp = T7NAppTest;

TEST_F(T7NAppStartUp, FirstStartCreatesBothDatabasesEmpty) {
  start();

  // ColorBars() is the open database handle; colorBars() is the fixture's list of the bars.
  ASSERT_TRUE(T7NApp::ColorBars());
  ASSERT_TRUE(jobStore.history());
  EXPECT_TRUE(colorBars().colorBars.isEmpty());
  EXPECT_TRUE(T7NApp::Shortcut().isEmpty());
  // From here the local variable hides the fixture's colorBars(), so the list has to be checked
  // before this line.
  auto colorBars = openColorBars();
  // New files carry the schema versions at once, 2 here and 6 for the history; raising a version
  // means changing its number here.
  EXPECT_EQ(rows(*colorBars, "select max(vers) from version"), QStringList{"2"});
  EXPECT_EQ(count(*colorBars, "colorbar"), 0);
  auto history = openHistory();
  EXPECT_EQ(rows(*history, "select max(vers) from version"), QStringList{"6"});
}

TEST_F(T7NAppStartUp, DatabasesWrittenWithAKeyDoNotOpenWithoutIt) {
  start();
  closeDatabases();

  for (const QString& file : {colorBarFile(), historyFile()}) {
    EXPECT_THROW(openFile(file, {}), Sqlite::SqliteException) << file.toStdString();
    EXPECT_THROW(openFile(file, "another key"), Sqlite::SqliteException) << file.toStdString();
  }
  // Opening with the right key shows that the refusals above came from the key and that the failed
  // attempts did no harm.
  EXPECT_NO_THROW(openColorBars());
  EXPECT_NO_THROW(openHistory());

  // Another key setting: the files stay as they are and the handles stay empty.
  StorageSettings::setColorBarDatabaseKey("changed");
  StorageSettings::setHistoryDatabaseKey("changed");
  restart();
  EXPECT_FALSE(T7NApp::ColorBars());
  EXPECT_FALSE(jobStore.history());
  // With the first keys back, both files must open again, which shows that the failed start
  // neither replaced nor rewrote them.
  StorageSettings::reset();
  restart();
  EXPECT_TRUE(T7NApp::ColorBars());
  EXPECT_TRUE(jobStore.history());
}

TEST_F(T7NAppStartUp, RestartReopensColourBarsAndJobs) {
  signIn();
  start();
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("Press A", {"Cyan", "Magenta"})));
  const PatchSetPtr saved = jobStore.saveMeasuredJob(bar("Run 1", {"Yellow"}));
  ASSERT_TRUE(saved);

  // The sign-in lives in portalState, which restart() leaves alone, so the jobs can be listed
  // without signing in again.
  restart();

  ASSERT_EQ(colorBars().colorBars.size(), 1);
  EXPECT_EQ(colorBars().colorBars.first()->Name, "Press A");
  EXPECT_EQ(colorBars().colorBars.first()->count(), 2);
  const QList<PatchSetPtr> jobs = T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first()->ID, saved->ID);
  EXPECT_EQ(jobs.first()->Name, "Run 1");
}

TEST_F(T7NAppStartUp, TakesOverTheEarlierHistoryNameOnlyWhenNoHistoryExists) {
  // A history under the earlier name, with one job in it.
  signIn();
  start();
  ASSERT_TRUE(jobStore.saveMeasuredJob(bar("Old job")));
  closeDatabases();
  // The spelling is the one start-up looks for; correcting it would leave nothing to take over.
  ASSERT_TRUE(QFile::rename(historyFile(), dataFile("hisory.db")));

  restart();
  EXPECT_TRUE(QFile::exists(historyFile()));
  EXPECT_FALSE(QFile::exists(dataFile("hisory.db")));
  EXPECT_EQ(T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true).size(), 1);

  // Both present: the history is used, the old file left as it is.
  QFile old(dataFile("hisory.db"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // Plain text is no database: if start-up took this file over, the job count or the comparison of
  // its content would fail.
  old.write("left alone");
  old.close();
  restart();
  EXPECT_EQ(T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true).size(), 1);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "left alone");
}

TEST_F(T7NAppStartUp, AddsAMissingTitleColumnAndLeavesOneInOtherCase) {
  const QString key = StorageSettings::historyDatabaseKey();
  // An empty string builds the table without a title column, so "title" must be added. With
  // "TiTle" present nothing may be added, as SQLite ignores case in column names and would refuse
  // a duplicate.
  for (const QString& titleColumn : {QString(), QString(", TiTle text")}) {
    QFile::remove(historyFile());
    {
      Sqlite::Connection db(historyFile(), key, Sqlite::Connection::OpenMode::Create);
      // Version 4 is below the current 6, so the start has to upgrade this file.
      db.exec("create table version (vers integer); insert into version values (4);");
      db.exec(QString("create table history (id text, stamp datetime, comment text, data text%1)").arg(titleColumn));
    }
    restart();
    ASSERT_TRUE(jobStore.history());
    QStringList titles;
    // Collecting every match, not just the first, makes a second title column show up as an extra
    // entry.
    for (const QString& column : jobStore.history()->columnNames("history")) {
      if (column.compare("title", Qt::CaseInsensitive) == 0) titles << column;
    }
    EXPECT_EQ(titles, QStringList{titleColumn.isEmpty() ? "title" : "TiTle"});
  }
}

TEST_F(T7NAppStartUp, AColourBarDatabaseThatCannotBeOpenedLeavesTheHistoryOpen) {
  QFile damaged(colorBarFile());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The file exists but cannot be read as a database, unlike a missing one, which start-up would
  // create.
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();

  start();

  EXPECT_FALSE(T7NApp::ColorBars());
  EXPECT_TRUE(colorBars().colorBars.isEmpty());
  EXPECT_TRUE(jobStore.history());
  EXPECT_FALSE(T7NApp::addColorBar(colorBars(), bar("Bar")));
  EXPECT_FALSE(T7NApp::AddMigratedColorBar(colorBars(), bar("Bar")));
  EXPECT_FALSE(T7NApp::getColorBarWithID("x"));
  // Names are still worked out without a database: the blanks are trimmed, and the empty list
  // holds no "Bar" to avoid.
  EXPECT_EQ(T7NApp::GetDistinctColorBarName(colorBars(), " Bar "), "Bar");
}

TEST_F(T7NAppStartUp, StartUpNeedsPreferencesAndTheDataFolder) {
  T7NApp::setPreferences(nullptr);
  EXPECT_THROW(start(), NilObjectException);
  // Preferences are put back first, so that the second exception can only come from the empty
  // folder.
  T7NApp::setPreferences(preferences.get());
  T7NCM::setSystemFolder({});
  EXPECT_THROW(start(), NilObjectException);
}

TEST_F(T7NAppStartUp, ShortcutIsReadAtStartAndSavedWithThePreferences) {
  // The current tolerance set belongs to its file, as colour science loads it.
  ASSERT_TRUE(T7NCM::defaultTolerance()->save(dataFile("tolerance.json")));
  // save() tied the set to this path; with the file gone, its return below can only be the work of
  // T7NApp::save().
  QFile::remove(dataFile("tolerance.json"));
  start();
  EXPECT_TRUE(T7NApp::Shortcut().isEmpty());
  T7NApp::save();
  // A second dictionary reads the file itself, not the values held in memory.
  EXPECT_EQ(T7NDictionary(path("Orvel.prefs"), {}).value("shortcut"), QVariant(QString("")));
  EXPECT_TRUE(QFile::exists(dataFile("tolerance.json")));

  // No current tolerance set: the shortcut is still stored.
  QFile::remove(dataFile("tolerance.json"));
  T7NCM::setDefaultTolerance(nullptr);
  T7NApp::setShortcut("Ctrl+M");
  T7NApp::save();
  EXPECT_FALSE(QFile::exists(dataFile("tolerance.json")));

  T7NDictionary reopened(path("Orvel.prefs"), {});
  closeDatabases();
  // closeDatabases() also drops the preferences, so these are set after it. init() is called
  // directly because restart() would put the fixture's own dictionary back.
  T7NApp::setPreferences(&reopened);
  T7NApp::init(jobStore, colorBars());
  EXPECT_EQ(T7NApp::Shortcut(), "Ctrl+M");
}

TEST_F(T7NAppStartUp, MessagesAreAskedAsModalQuestions) {
  QList<ModalQuestions::Question> asked;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked << question;
    return QVariant(0);
  });
  T7NApp::T7NMessageBox("Could not save", "There was a problem saving these measurements.");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.first().kind, "message");
  EXPECT_EQ(asked.first().title, "Could not save");
  EXPECT_EQ(asked.first().text, "There was a problem saving these measurements.");

  // Without an answerer the installed window shows it, link and all.
  ModalQuestions::setAnswerer({});
  // While an answerer is set it receives the message, so it must be cleared for the window to be
  // used.
  QStringList shown;
  T7NApp::setMessageWindow([&](const QString& title, const QString& message, const QString& link, const QString& address) {
    shown = {title, message, link, address};
  });
  T7NApp::T7NMessageBox("Title", "Message", "Read more", "https://example.com/help");
  EXPECT_EQ(shown, (QStringList{"Title", "Message", "Read more", "https://example.com/help"}));
}

}  // namespace
