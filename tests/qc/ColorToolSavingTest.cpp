/*
 * Exercises the QC panel's saving, printing, clearing and resuming against real files: a history
 * database, a hot folder and a PDF in place of the printer. A typical test loads a bar of paper
 * and four solids, fills the dashboard, calls the panel and compares the traces left behind:
 * stored rows, files, recorded questions and recorded events. Modal questions are answered from a
 * table by kind, so a dialog opens only where a test replaces the answerer. Storing the job comes
 * first in a save; a later failure in the event or the hot file does not turn it into a failed
 * save.
 */
#include <cerrno>
#include <optional>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QPrintDialog>
#include <QPrinter>
#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "ColorToolFixture.h"
#include "io/ReportTemplates.h"
#include "colour/T7NCMGrading.h"
#include "controls/AppCore.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "preferences/T7NDictionary.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "io/MyDynaPDFMBS.h"
#include "platform/Errors.h"
#include "platform/WriteFailure.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/ReportPrinting.h"
#include "trends/trending.h"
#include "job_store/PortalSignIn.h"
#include "support/FileSizeLimit.h"
#include "support/FolderRemoval.h"
#include "support/ModalDialogs.h"

namespace {

using Pairs = QList<PatchSet::MetadataPair>;

// The file's bytes; empty when it cannot be read.
QByteArray contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

// A signed-in panel with an application object that holds no page setup yet, answering each
// kind of question from `answers` (a recorded question of another kind gets the fixture's
// `answer`). Prints go to a PDF file of the test's own.
class ColorToolSavingTest : public ColorToolTest {
protected:
  using PatchSetPtr = ColorTool::PatchSetPtr;
  using Jobs = ColorTool::Jobs;

  void SetUp() override {
    ColorToolTest::SetUp();
    signInToPortal(portalState, QStringLiteral("ws-1"), QStringLiteral("user-a"), QStringLiteral("a@example.com"), true, false);
    // The question is recorded before it is answered, so even one answered with no leaves its
    // place in the order. `answers` is read when the question comes, which lets a test change a
    // reply between two calls.
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return answers.value(question.kind, answer);
    });
    ReportPrinting::PrintToFile = printed();
  }

  // `PrintToFile` is shared by the whole process, so it is emptied here; otherwise the next test
  // would print into this one's folder.
  void TearDown() override {
    ReportPrinting::PrintToFile.clear();
    ColorToolTest::TearDown();
  }

  // Paper, then cyan, magenta, yellow and black solids, each measured unless `unmeasured` names
  // its position.
  PatchSetPtr measuredBar(int unmeasured = -1) const {
    auto set = std::make_shared<PatchSet>();
    const QList<Patch> patches{substratePatch(), processPatch(0), processPatch(1), processPatch(2), processPatch(3)};
    for (const Patch& patch : patches) set->addPatch(patch, false);
    // Position 0 is the paper, so patch i is measured with ink i - 1: an `unmeasured` of 2 leaves
    // magenta, process patch 1, without a sample. The default -1 matches no position, and the bar
    // is complete.
    for (int i = 0; i < patches.size(); ++i) {
      if (i != unmeasured) set->setMeasurement(patches[i], i == 0 ? paper() : ink(i - 1, 1.0));
    }
    return set;
  }

  PatchSetPtr loadMeasuredBar(int unmeasured = -1) {
    const PatchSetPtr bar = measuredBar(unmeasured);
    tool->TheColorBar()->setPatchSet(bar);
    return bar;
  }

  ColorMeasurementDashboard& dashboard() const { return *tool->ColorMeasurementDashboard1(); }
  void enterJob(const QString& name, const QString& comment, const Pairs& metadata) {
    dashboard().setJobName(name);
    dashboard().setComment(comment);
    dashboard().setMetadata(metadata);
  }

  QStringList kindsAsked() const {
    QStringList kinds;
    for (const auto& question : questions) kinds << question.kind;
    return kinds;
  }
  // Dialogs are questions too; filtering by kind keeps page setup, print and name boxes out of the
  // list.
  QStringList messageTitles() const {
    QStringList titles;
    for (const auto& question : questions) {
      if (question.kind == QLatin1String("message")) titles << question.title;
    }
    return titles;
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& [name, parameters] : events) names << name;
    return names;
  }

  // The history file opened anew from disk, as the next run would.
  std::shared_ptr<Sqlite::Connection> reopenedHistory() const {
    return T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                           T7NApp::HistoryDB::kVersion);
  }
  // A count gives one row even for an empty table, so 0 means no jobs, while -1 means that the
  // query gave no row.
  qint64 storedJobs() const {
    Sqlite::Statement count = jobStore.history()->prepare(QStringLiteral("select count(*) from history"));
    return count.step() ? count.columnInt64(0) : -1;
  }

  // Hidden files are listed as well, so that a temporary file with a leading dot cannot go
  // unnoticed.
  QStringList hotFiles() const { return QDir(hotFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  static bool allMeasured(const PatchSetPtr& set) { return set->complete(); }
  // An empty set passes too, which is why tests that care also compare the number of patches.
  static bool noneMeasured(const PatchSetPtr& set) {
    for (const Patch& patch : set->getAllPatches()) {
      if (patch->SampleValue()) return false;
    }
    return true;
  }

  QString printed() const { return path("printed.pdf"); }
  // A file that is absent or cannot be read as a PDF counts as 0 pages, so a comparison with the
  // report's page count fails instead of crashing.
  int printedPages() const {
    const auto document = Poppler::Document::load(printed());
    return document ? document->numPages() : 0;
  }
  // The number of pixels of the printed page that are not white.
  int inkedPixels(int page) const {
    const auto document = Poppler::Document::load(printed());
    // Half of the PDF's 72 points per inch: an A4 page becomes about 298 by 421 pixels, enough to
    // tell a drawn page from a blank one.
    const QImage picture = document->page(page)->renderToImage(36, 36);
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
      // Each comparison adds 0 or 1. The limit of 200 out of 255 leaves out very light greys, such
      // as the soft edges of thin lines.
      for (int x = 0; x < picture.width(); ++x) inked += QColor(picture.pixel(x, y)).lightness() < 200;
    }
    return inked;
  }
  // Building the report again gives the expected page count, so the tests need no fixed number
  // that a change of layout would break.
  static int reportPages(const PatchSetPtr& job) { return int(G7Report(job).GetReportPDF()->GetPageCount()); }

  // Whether the panel held back strip-reference updates each time the list announced one.
  void recordStripUpdates() {
    // The flag is read inside the signal, at the moment of the update; read after the call it
    // would already be off again. With the panel as context object, the connection ends when the
    // panel does.
    QObject::connect(tool->TheColorBar(), &ColorBar::StripReferenceUpdated, tool.get(),
                     [this] { suppressedAtStripUpdates << tool->SuppressStripUpdateMessages; });
  }
  // An empty list fails as well: if no update was announced, nothing has been shown about holding
  // them back.
  static bool allTrue(const QList<bool>& flags) { return !flags.isEmpty() && !flags.contains(false); }

  AppCore app;  // holds no page setup until a print makes one
  QList<bool> suppressedAtStripUpdates;
  QHash<QString, QVariant> answers;
};

// --- Saving the job ---------------------------------------------------------------------------------

TEST_F(ColorToolSavingTest, ASaveIsRefusedWithItsReasonAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::function<void()> load;
    QString title;
  };
  const QList<Case> cases{
      {"no patch set", [] {}, QStringLiteral("No data")},
      {"no patch", [this] { tool->TheColorBar()->setPatchSet(std::make_shared<PatchSet>()); },
       QStringLiteral("No data")},
      {"one patch unmeasured", [this] { loadMeasuredBar(2); }, QStringLiteral("Incomplete")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the bar of the case before. The first case, whose `load` does nothing, depends on
    // this.
    tool->TheColorBar()->setPatchSet(nullptr);
    questions.clear();
    c.load();
    EXPECT_FALSE(tool->canOfferSave());
    EXPECT_FALSE(tool->canSave());
    EXPECT_FALSE(tool->doSave());
    // Of the three calls above, one speaks: `canOfferSave`, `canSave` and `doSave` together leave
    // a single message.
    EXPECT_EQ(messageTitles(), QStringList{c.title});
    EXPECT_EQ(storedJobs(), 0);
    EXPECT_TRUE(tool->recent.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(hotFiles().isEmpty());
  }
}

TEST_F(ColorToolSavingTest, TheStoredJobReadsBackFromDiskWithTheDashboardEntries) {
  const PatchSetPtr bar = loadMeasuredBar();
  // Outer spaces and capitals are put in on purpose, to show below where each of them is removed.
  enterJob(QStringLiteral("  Morning Run  "), QStringLiteral("Proof OK"),
           {{QStringLiteral(" Press "), QStringLiteral("KBA Rapida ")}, {QStringLiteral("Paper"), QStringLiteral("Gloss")}});
  ASSERT_TRUE(tool->canOfferSave());

  ASSERT_TRUE(tool->doSave());

  EXPECT_EQ(bar->Name, QStringLiteral("Morning Run"));
  EXPECT_EQ(bar->Notes, QStringLiteral("Proof OK"));
  // A finished save leaves -1 here; the test with the full disk checks that a failed one does not.
  EXPECT_EQ(bar->UpdateVersion, -1);
  EXPECT_TRUE(allMeasured(bar)) << "saving alone keeps the samples on the panel";
  EXPECT_TRUE(questions.isEmpty()) << "saving alone says nothing";
  ASSERT_EQ(tool->recent.size(), 1);
  EXPECT_NE(tool->recent.first()->ID, QString());

  // A second connection sees just what was committed to the file, not what the panel's own
  // connection may still hold.
  const auto history = reopenedHistory();
  ASSERT_TRUE(history);
  Sqlite::Statement job = history->prepare(QStringLiteral("select id, title, comment, data from history"));
  ASSERT_TRUE(job.step());
  EXPECT_EQ(job.columnText(0), tool->recent.first()->ID);
  // The title column is trimmed and in lower case, while the set keeps its capitals: "  Morning
  // Run  " becomes "morning run" here and "Morning Run" in `Name`. The comment is stored as
  // entered, and the metadata below follow the title.
  EXPECT_EQ(job.columnText(1), QStringLiteral("morning run"));
  EXPECT_EQ(job.columnText(2), QStringLiteral("Proof OK"));
  const QJsonObject record = QJsonDocument::fromJson(job.columnText(3).toUtf8()).object();
  // Rebuilding a set from the stored record tests that the text can be read back, not merely that
  // some text was written.
  const PatchSet stored(&record, true);
  EXPECT_EQ(stored.count(), 5);
  EXPECT_TRUE(stored.complete()) << "every sample is stored";
  EXPECT_FALSE(job.step()) << "one record";

  // Sorting by rowid gives the order of insertion, which must be the order on the dashboard.
  Sqlite::Statement metadata = history->prepare(QStringLiteral("select key, value from metadata order by rowid"));
  Pairs pairs;
  while (metadata.step()) pairs.append({metadata.columnText(0), metadata.columnText(1)});
  EXPECT_EQ(pairs, (Pairs{{"press", "kba rapida"}, {"paper", "gloss"}}));
  Sqlite::Statement colours = history->prepare(QStringLiteral("select count(*) from colors"));
  ASSERT_TRUE(colours.step());
  // One row for each patch, the paper included.
  EXPECT_EQ(colours.columnInt64(0), 5);
}

TEST_F(ColorToolSavingTest, EachSaveStoresANewRecordAndReportsTheJobsResultInLowerCase) {
  loadMeasuredBar();
  ASSERT_TRUE(tool->doSave());
  // The same bar is saved again without being cleared, so the second record needs an identifier of
  // its own and must not replace the first.
  ASSERT_TRUE(tool->doSave());

  EXPECT_EQ(storedJobs(), 2);
  ASSERT_EQ(tool->recent.size(), 2);
  EXPECT_NE(tool->recent[0]->ID, tool->recent[1]->ID);
  // Taken from the job's own status rather than written out, so the test holds whatever result the
  // tolerances give.
  const QString result = T7NCM::DEResultToString(tool->recent.last()->getOveralStatus()).toLower();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events.last().first, QStringLiteral("job_saved"));
  ASSERT_EQ(events.last().second.size(), 1);
  EXPECT_EQ(events.last().second.first().first, QStringLiteral("qc_result"));
  EXPECT_EQ(events.last().second.first().second.toString(), result);
}

// A day of saves without a restart: the trend list keeps the newest jobs it can chart and lets go
// of the older ones, which it could never chart again.
TEST_F(ColorToolSavingTest, ADayOfSavesKeepsOnlyTheJobsTheTrendCanChart) {
  loadMeasuredBar();
  QStringList saved;
  // Five saves more than the list may hold, so the first five identifiers must drop out;
  // `saved.mid(5)` is what should remain.
  for (int i = 0; i < ColorTool::kMostChartedJobs + 5; ++i) {
    ASSERT_TRUE(tool->doSave());
    saved << tool->recent.last()->ID;
  }

  // The limit concerns the list in memory; the database keeps every job.
  EXPECT_EQ(storedJobs(), ColorTool::kMostChartedJobs + 5);
  QStringList kept;
  for (const PatchSetPtr& job : tool->recent) kept << job->ID;
  EXPECT_EQ(kept, saved.mid(5)) << "the newest, oldest first";
  tool->tryShowGraph();
  // The chart gets the whole list, so what was dropped from it was nothing the chart would have
  // drawn.
  EXPECT_EQ(tool->trending1()->jobs(), tool->recent) << "the chart is unchanged";
}

TEST_F(ColorToolSavingTest, StorageRefusingTheJobSaysCouldNotSaveAndTouchesNothingElse) {
  const PatchSetPtr bar = loadMeasuredBar();

  // Held in an `optional` so that the limit ends right after the save and does not hinder anything
  // the checks may write.
  std::optional<FileSizeLimit> full(0);  // a full disk: the history cannot take the job
  EXPECT_FALSE(tool->doSave());
  full.reset();

  EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Could not save")});
  ASSERT_FALSE(questions.isEmpty());
  EXPECT_TRUE(questions.last().text.startsWith("There was a problem saving these measurements.\n\nThe disk is full."))
      << questions.last().text.toStdString();
  EXPECT_TRUE(tool->recent.isEmpty());
  // Not marked as saved, so the job on the panel still counts as unsaved work.
  EXPECT_NE(bar->UpdateVersion, -1);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(hotFiles().isEmpty());
}

TEST_F(ColorToolSavingTest, AFailureAfterStoringIsLoggedAndTheSaveCountsAsDone) {
  loadMeasuredBar();
  // The recorder is called once the job is in the database, so throwing from it produces a failure
  // at exactly the point where the save can no longer be taken back.
  GA4::setEventRecorder([](const QString&, const GA4::Parameters&) { throw IOException(QStringLiteral("offline")); });

  EXPECT_TRUE(tool->doSave()) << "a retry would store the job twice";

  EXPECT_EQ(storedJobs(), 1);
  EXPECT_EQ(tool->recent.size(), 1) << "the trend knows the stored job";
  EXPECT_TRUE(questions.isEmpty());
}

// --- Hot folder -------------------------------------------------------------------------------------

TEST_F(ColorToolSavingTest, TheHotFolderReceivesTheCommaExportUnderTheJobNameAsOneFileName) {
  struct Case {
    QString jobName;
    QString fileStart;  // what the file name begins with before the stamp
  };
  // Slashes, backslashes and control characters each turn into an underscore, so "../../evil"
  // becomes ".._.._evil" and stays one file name. A name of "." or ".." is dropped altogether, and
  // the file is called by its stamp alone, as it is for an empty name.
  const QList<Case> cases{
      {QStringLiteral("Job 1"), QStringLiteral("Job 1")},
      {QStringLiteral("../../evil"), QStringLiteral(".._.._evil")},
      {QStringLiteral("a\\b/c"), QStringLiteral("a_b_c")},
      {QStringLiteral(".."), QString()},
      {QStringLiteral("."), QString()},
      {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
      {QString(), QString()},
  };
  // Month, day and time come without leading zeros, as in 2026_3_7-9_5_0.csv, and the stamp
  // follows the name with no separator. The anchors make it account for the whole rest of the
  // name.
  const QRegularExpression stamp(QStringLiteral("^\\d{4}_\\d{1,2}_\\d{1,2}-\\d{1,2}_\\d{1,2}_\\d{1,2}\\.csv$"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jobName.toStdString());
    // The folder is emptied and made again for each case, so the one file found must come from
    // this save.
    removeTestFolder(hotFolder());
    ASSERT_TRUE(QDir().mkpath(hotFolder()));
    loadMeasuredBar();
    dashboard().setJobName(c.jobName);

    ASSERT_TRUE(tool->doSave());

    const QStringList files = hotFiles();
    ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
    // With an empty `fileStart` this line is true of any name; the anchored stamp on the next line
    // then does the checking.
    EXPECT_TRUE(files.first().startsWith(c.fileStart));
    EXPECT_TRUE(stamp.match(files.first().mid(c.fileStart.size())).hasMatch()) << files.first().toStdString();
    const QString expected = Exporter::patchesToText(tool->recent.last()->getAllPatches(), Exporter::ExportTypes::CSV);
    EXPECT_EQ(contentOf(QDir(hotFolder()).filePath(files.first())), expected.toUtf8());
    // The parent folder is listed because a name with "../" taken literally would put its file
    // there.
    EXPECT_EQ(QDir(Folders::desktop()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Vexo Orvel Output")})
        << "nothing lands beside the hot folder";
  }
}

TEST_F(ColorToolSavingTest, ATakenNameGetsTheNextCounterAndNoFileIsOverwritten) {
  const PatchSetPtr job = measuredBar();
  job->Name = QStringLiteral("  Lead");
  // The names of this second and the next few are taken: by the plain name and by counter 2.
  const QDateTime now = QDateTime::currentDateTime();
  // The save may fall into a later second than `now`, so five seconds are blocked in advance. The
  // plain name keeps the job's leading spaces, while the counter goes before the trimmed name: "
  // Lead" with its stamp, then "2Lead", so the next free one begins with "3Lead".
  for (int second = 0; second < 5; ++second) {
    const QString base = job->Name + now.addSecs(second).toString(QStringLiteral("yyyy_M_d-H_m_s"));
    for (const QString& name : {base + ".csv", "2" + base.trimmed() + ".csv"}) {
      QFile taken(QDir(hotFolder()).filePath(name));
      ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
      taken.write("taken");
    }
  }

  tool->SaveToHot(job);

  QStringList made;
  for (const QString& file : hotFiles()) {
    // The blockers are known by their content, which also shows whether one of them was
    // overwritten.
    if (contentOf(QDir(hotFolder()).filePath(file)) != "taken") made << file;
  }
  ASSERT_EQ(made.size(), 1) << hotFiles().join(u',').toStdString();
  EXPECT_TRUE(made.first().startsWith(QStringLiteral("3Lead"))) << made.first().toStdString();
  // Five seconds with two names each make 10 blockers, plus the new file.
  EXPECT_EQ(hotFiles().size(), 11) << "no temporary file stays behind";
}

TEST_F(ColorToolSavingTest, NothingIsWrittenWithoutTheHotFolderOrForAJobWithoutPatches) {
  // An absent folder means that no copy is wanted: the save succeeds and must not create it.
  ASSERT_TRUE(removeTestFolder(hotFolder()));
  loadMeasuredBar();
  EXPECT_TRUE(tool->doSave());
  EXPECT_TRUE(QDir(Folders::desktop()).isEmpty()) << "the folder is never made";

  ASSERT_TRUE(QDir().mkpath(hotFolder()));
  // No job and a job without patches are both passed over quietly, even though the folder exists.
  tool->SaveToHot(nullptr);
  tool->SaveToHot(std::make_shared<PatchSet>());
  EXPECT_TRUE(hotFiles().isEmpty());
}

TEST_F(ColorToolSavingTest, AJobNameTheFileSystemRefusesLeavesTheSaveAlone) {
  loadMeasuredBar();
  // Common file systems take at most 255 bytes for a name, so 300 letters fail there, while the
  // database accepts them.
  dashboard().setJobName(QString(300, u'x'));

  EXPECT_TRUE(tool->doSave());

  EXPECT_EQ(storedJobs(), 1);
  EXPECT_TRUE(questions.isEmpty());
  // The event is recorded despite the failed copy, so the hot folder has no say in whether the job
  // counts as saved.
  EXPECT_EQ(eventNames(), QStringList{QStringLiteral("job_saved")});
  EXPECT_TRUE(hotFiles().isEmpty()) << "no file, not even a temporary one";
}

// --- Saving the colour bar --------------------------------------------------------------------------

TEST_F(ColorToolSavingTest, TheColourBarIsStoredUnderANewUniqueNameWithoutSamples) {
  T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(path("colorbars.db"), StorageSettings::colorBarDatabaseKey(),
                                                        T7NApp::ColorBarDB::kVersion));
  auto existing = std::make_shared<PatchSet>();
  existing->Name = QStringLiteral("House Bar");
  // Put into the application's list directly, without a database row: the check for a taken name
  // goes by this list.
  colorBars.colorBars.append(existing);
  const PatchSetPtr bar = loadMeasuredBar(1);  // not every patch measured: a bar needs none
  dashboard().setJobName(QStringLiteral("Job"));
  dashboard().setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
  tool->PagePanel1()->setCurrentIndex(5);

  struct Case {
    QVariant name;
    bool stored;
  };
  // An empty answer gives no name, and " house bar " counts as taken by "House Bar", because outer
  // spaces and capitals do not tell names apart. Just "Night" is stored.
  const QList<Case> cases{{QVariant(), false}, {QStringLiteral(" house bar "), false}, {QStringLiteral("Night"), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toString().toStdString());
    answers[QStringLiteral("T7NNameBox")] = c.name;
    questions.clear();
    events.clear();

    tool->doSaveColorBar();

    // The box is asked once per attempt, and a refused name brings no further message.
    ASSERT_EQ(kindsAsked(), QStringList{QStringLiteral("T7NNameBox")});
    EXPECT_EQ(questions.first().title, QStringLiteral("Save color bar"));
    EXPECT_EQ(questions.first().text, QStringLiteral("Give this color bar a unique name"));
    EXPECT_EQ(colorBars.colorBars.size(), c.stored ? 2 : 1);
    // Success returns to the first page; a refusal leaves the user on page 5, where the command
    // was started.
    EXPECT_EQ(tool->PagePanel1()->currentIndex(), c.stored ? 0 : 5);
    EXPECT_EQ(events.size(), c.stored ? 1 : 0);
  }
  // The bar takes the name from the box, not "Job" from the dashboard, but it does take over the
  // dashboard's metadata.
  EXPECT_EQ(bar->Name, QStringLiteral("Night"));
  EXPECT_EQ(bar->getMetadata(), (Pairs{{"Press", "4"}}));
  EXPECT_EQ(events.first().first, QStringLiteral("save"));
  EXPECT_EQ(events.first().second.first().second.toString(), QStringLiteral("color bar template"));
  EXPECT_EQ(tool->recent.size(), 0) << "a colour bar is no job";
}

TEST_F(ColorToolSavingTest, AColourBarThatCannotBeSavedIsReported) {
  // With no bar on the panel the command stops before asking for a name.
  tool->doSaveColorBar();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions.first().title, QStringLiteral("Cannot save"));
  EXPECT_EQ(questions.first().text, QStringLiteral("No color bar data has been defined"));

  questions.clear();
  loadMeasuredBar();
  answers[QStringLiteral("T7NNameBox")] = QStringLiteral("Night");
  tool->doSaveColorBar();  // no colour-bar database is open
  ASSERT_EQ(kindsAsked(), (QStringList{QStringLiteral("T7NNameBox"), QStringLiteral("message")}));
  EXPECT_EQ(questions.last().title, QStringLiteral("Could not save"));
  EXPECT_EQ(questions.last().text, QStringLiteral("There was a problem saving this color bar."));

  // A store that cannot write says why, as every failed write does.
  T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(path("colorbars.db"), StorageSettings::colorBarDatabaseKey(),
                                                        T7NApp::ColorBarDB::kVersion));
  questions.clear();
  {
    // The limit equals the present size of the file, so the database can still be read while a
    // write that would make it grow fails with `EFBIG`. The block lifts the limit before the
    // checks.
    const FileSizeLimit full(QFileInfo(path("colorbars.db")).size());
    tool->doSaveColorBar();
  }
  ASSERT_EQ(kindsAsked(), (QStringList{QStringLiteral("T7NNameBox"), QStringLiteral("message")}));
  EXPECT_EQ(questions.last().title, QStringLiteral("Could not save"));
  EXPECT_EQ(questions.last().text,
            QStringLiteral("There was a problem saving this color bar.\n\n") + WriteFailure::describe(EFBIG));
  // Neither failed attempt may leave "Night" in the list; the name would otherwise be taken at the
  // next try.
  EXPECT_TRUE(colorBars.colorBars.isEmpty());
  // The connection is held by the application, not by the test, so it is given back before the
  // test's folder goes.
  T7NApp::setColorBars(nullptr);
}

// --- Printing ---------------------------------------------------------------------------------------

TEST_F(ColorToolSavingTest, PrintingStoresTheJobClearsTheBarSaysSavedAndPrintsEveryPage) {
  const PatchSetPtr bar = loadMeasuredBar();
  enterJob(QStringLiteral("Print run"), QStringLiteral("first sheet"), {{QStringLiteral("Press"), QStringLiteral("2")}});
  answers[QStringLiteral("QPageSetupDialog")] = true;
  answers[QStringLiteral("QPrintDialog")] = true;

  EXPECT_TRUE(tool->doPrint(true));

  EXPECT_EQ(kindsAsked(), (QStringList{QStringLiteral("message"), QStringLiteral("QPageSetupDialog"),
                                       QStringLiteral("QPrintDialog")}))
      << "the job is stored and the bar cleared before any printer dialog";
  EXPECT_EQ(questions.first().title, QStringLiteral("Saved"));
  EXPECT_EQ(questions.first().text,
            QStringLiteral("These measurements have been saved to the history database.\n\n"
                           "You may continue measuring additional sheets now."));
  EXPECT_EQ(storedJobs(), 1);
  ASSERT_EQ(tool->recent.size(), 1);
  EXPECT_TRUE(noneMeasured(bar));
  EXPECT_EQ(dashboard().getJobName(), QStringLiteral("Print run"));
  EXPECT_TRUE(hotFiles().isEmpty()) << "only saving writes to the hot folder";
  EXPECT_TRUE(events.isEmpty()) << "no job_saved";
  ASSERT_TRUE(app.SavedPrinterSetup().has_value()) << "the page setup is kept for the run";

  // Counted from the stored job, since the bar has lost its samples by now and would give a
  // different report.
  const int pages = reportPages(tool->recent.first());
  EXPECT_GE(pages, 2);
  EXPECT_EQ(printedPages(), pages);
  // A correct page count could still hide blank sheets, so each page must also carry some ink.
  for (int page = 0; page < pages; ++page) EXPECT_GT(inkedPixels(page), 100) << "page " << page;
}

// The printer gets the report's drawing, not pictures of its pages: the texts can be found in the
// print, and a data page comes out on a landscape sheet of the portrait setup.
TEST_F(ColorToolSavingTest, PrintedPagesKeepTheirTextAndDataPagesComeOutLandscape) {
  const auto report = G7Report(measuredBar()).GetReportPDF();
  ASSERT_TRUE(report);
  QPrinter printer(QPrinter::PrinterResolution);
  printer.setOutputFileName(path("pages.pdf"));
  // The layout is portrait for the whole print; the landscape sheet has to come from the report's
  // page.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  ASSERT_TRUE(ReportPrinting::drawPages(*report, printer));

  const auto document = Poppler::Document::load(path("pages.pdf"));
  ASSERT_TRUE(document);
  ASSERT_EQ(document->numPages(), 2);
  // A4 measures 595 by 842 points; the second page has the two sides exchanged.
  EXPECT_EQ(document->page(0)->pageSizeF().toSize(), QSize(595, 842));
  EXPECT_EQ(document->page(1)->pageSizeF().toSize(), QSize(842, 595));
  // An empty rectangle asks Poppler for the text of the whole page. Text can be found only if it
  // was drawn as text; a picture of the page would give none.
  const QString summary = document->page(0)->text(QRectF());
  for (const char* word : {"Tolerance", "Value", "Substrate", "Primary and overprint"})
    EXPECT_TRUE(summary.contains(QLatin1String(word))) << word;
  const QString data = document->page(1)->text(QRectF());
  EXPECT_TRUE(data.contains("Color measurement data")) << data.toStdString();
  EXPECT_TRUE(data.contains("Name")) << data.toStdString();
}

// A template is the one part of a page that reaches the printer as a picture: at least 300 dots
// per inch even for a printer of 72, and under the page's own drawing.
TEST_F(ColorToolSavingTest, ATemplateIsPrintedAsAPictureOfAtLeast300DotsPerInch) {
  QFile file(path("template.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ReportTemplates::a4());
  file.close();
  MyDynaPDFMBS report;
  report.CreateNewPDF(QString());
  report.Append();
  ASSERT_TRUE(report.OpenImportFile(path("template.pdf")));
  // A negative number would mean a failed import, hence the check before it is used to read sizes.
  report.Template = report.ImportPage(1);
  ASSERT_GE(report.Template, 0);
  // The page takes the template's size, so that placing it from the corner over the full width and
  // height does not distort it.
  report.SetPageWidth(report.GetTemplWidth(report.Template));
  report.SetPageHeight(report.GetTemplHeight(report.Template));
  auto g = report.PageGraphics();
  report.PlaceTemplateEx(report.Template, 0, 0, g.Width(), g.Height());
  // Drawn after the template was placed, so it must come out on top; a print that put the picture
  // down last would cover it.
  g.DrawText(QStringLiteral("Drawn over it"), 36, 300);
  ASSERT_TRUE(report.CloseFile());

  QPrinter printer(QPrinter::PrinterResolution);
  printer.setOutputFileName(path("pages.pdf"));
  // At 72 dots per inch a picture in the printer's own resolution would be just 595 pixels wide,
  // which makes the lower limit of 300 visible.
  printer.setResolution(72);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  ASSERT_TRUE(ReportPrinting::drawPages(report, printer));

  QPDF printed;
  printed.processFile(QFile::encodeName(path("pages.pdf")).constData());
  QList<int> widths;
  // The images are read from the finished PDF. One width in the list means that the template
  // became a single picture and nothing else on the page did.
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(printed).getAllPages())
    for (auto& [name, image] : page.getImages()) widths << int(image.getDict().getKey("/Width").getIntValue());
  ASSERT_EQ(widths.size(), 1);
  // 595 points at 300 dots per inch are 595 * 300 / 72 = 2479 pixels; 2 are allowed for rounding.
  EXPECT_GE(widths.first(), 595 * 300 / 72 - 2);
  const auto document = Poppler::Document::load(path("pages.pdf"));
  EXPECT_TRUE(document->page(0)->text(QRectF()).contains("Drawn over it"));
  // At 72 dots per inch a pixel is a point, so this one lies 12 points above the lower edge of the
  // 842 point page. White paper would have a green of 255; a low value shows the red.
  EXPECT_LT(document->page(0)->renderToImage(72, 72).pixelColor(100, 830).green(), 80) << "the template's red band";
}

TEST_F(ColorToolSavingTest, ThePageSetupIsAskedOnceAndADirectPrintAsksNothing) {
  answers[QStringLiteral("QPageSetupDialog")] = true;
  answers[QStringLiteral("QPrintDialog")] = true;
  loadMeasuredBar();
  ASSERT_TRUE(tool->doPrint(true));
  // Removing the file proves that the first print was made and keeps it from passing as the result
  // of a later one.
  ASSERT_TRUE(QFile::remove(printed()));

  struct Case {
    bool dialog;
    QStringList kinds;
  };
  const QList<Case> cases{{true, {QStringLiteral("message"), QStringLiteral("QPrintDialog")}},
                          {false, {QStringLiteral("message")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    questions.clear();
    // Printing clears the bar, so each round needs a measured one again; an incomplete bar would
    // not be printed.
    loadMeasuredBar();

    EXPECT_TRUE(tool->doPrint(c.dialog));

    EXPECT_EQ(kindsAsked(), c.kinds);
    EXPECT_EQ(printedPages(), reportPages(tool->recent.last()));
    QFile::remove(printed());
  }
  // The print before the loop and the two in it each store a job.
  EXPECT_EQ(storedJobs(), 3);
}

TEST_F(ColorToolSavingTest, ThePrintDialogEditsThePrinterThatPrints) {
  // A setup kept in advance skips the page setup dialog, and the unusual landscape A5 makes it
  // recognisable in the printed page.
  app.SavedPrinterSetup() = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
  const QString chosen = path("chosen.pdf");
  // Replaces the table of answers, because here the real dialog has to open: its own result is
  // returned, and a question that has no dialog gets 0.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question& question) {
    return question.showModal ? question.showModal() : QVariant(0);
  });
  // Runs while the dialog is open and changes the output file on the dialog's printer. The print
  // arriving at `chosen` shows that the same printer object is used afterwards, not a copy made
  // before.
  duringNextModal<QPrintDialog>([&](QPrintDialog& dialog) {
    dialog.printer()->setOutputFileName(chosen);
    dialog.done(QDialog::Accepted);
  });
  loadMeasuredBar();

  ASSERT_TRUE(tool->doPrint(true));

  const auto document = Poppler::Document::load(chosen);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->numPages(), reportPages(tool->recent.last()));
  const QSizeF page = document->page(0)->pageSizeF();
  EXPECT_GT(page.width(), page.height()) << "the saved page setup is used";
}

TEST_F(ColorToolSavingTest, CancellingAPrinterDialogPrintsNothingButTheJobStaysSavedAndTheBarCleared) {
  for (const QString& cancelled : {QStringLiteral("QPageSetupDialog"), QStringLiteral("QPrintDialog")}) {
    SCOPED_TRACE(cancelled.toStdString());
    answers[QStringLiteral("QPageSetupDialog")] = true;
    answers[QStringLiteral("QPrintDialog")] = true;
    // Overrides one of the two yes answers, so in the second round the page setup is accepted and
    // the print dialog refused.
    answers[cancelled] = false;
    // Without the reset, a setup kept from an earlier round would skip the first dialog.
    app.SavedPrinterSetup().reset();
    const PatchSetPtr bar = loadMeasuredBar();

    EXPECT_TRUE(tool->doPrint(true));

    EXPECT_TRUE(noneMeasured(bar));
    EXPECT_FALSE(QFile::exists(printed()));
    // A cancelled page setup keeps nothing, so it will be asked again; cancelling at the print
    // dialog comes later, when the setup is already accepted and kept.
    EXPECT_EQ(app.SavedPrinterSetup().has_value(), cancelled != QLatin1String("QPageSetupDialog"));
  }
  EXPECT_EQ(storedJobs(), 2);
}

TEST_F(ColorToolSavingTest, PrintingOffShowOrOfAnIncompleteBarDoesNothing) {
  // The two answers differ: true means that this panel has dealt with the command, even by doing
  // nothing, and false leaves it to another panel. The incomplete bar is tried first, while the
  // panel is still on show.
  loadMeasuredBar(3);
  EXPECT_TRUE(tool->doPrint(true)) << "incomplete: handled without a word";
  tool->isShowing = false;
  loadMeasuredBar();
  EXPECT_FALSE(tool->doPrint(true)) << "left to the panel on show";
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(storedJobs(), 0);
  EXPECT_TRUE(allMeasured(tool->TheColorBar()->GetPatchSet()));
}

TEST_F(ColorToolSavingTest, TheReportOfASaveIsPrintedWithoutAnotherStoreClearOrMessage) {
  // With a setup in place and `false` for the dialog, no question has a reason to appear, so an
  // empty list below is a strict check.
  app.SavedPrinterSetup() = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
  const PatchSetPtr bar = loadMeasuredBar();
  // `printSavedJob` relies on a save made before it; it prints that job and stores nothing itself.
  ASSERT_TRUE(tool->doSave());

  EXPECT_TRUE(tool->printSavedJob(false));

  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(storedJobs(), 1);
  EXPECT_EQ(tool->recent.size(), 1);
  EXPECT_TRUE(allMeasured(bar)) << "the caller clears";
  EXPECT_EQ(printedPages(), reportPages(bar));
}

TEST_F(ColorToolSavingTest, AFailingPrintOfASaveAnswersFalseAndTheBarCanStillBeCleared) {
  const PatchSetPtr bar = loadMeasuredBar();
  ASSERT_TRUE(tool->doSave());
  struct Case {
    const char* name;
    std::function<void()> breakPrinting;
  };
  const QList<Case> cases{
      {"the printer cannot be opened", [this] { ReportPrinting::PrintToFile = path("missing/folder/printed.pdf"); }},
      {"the dialog fails",
       [] {
         // Throwing from the answerer stands in for a dialog that cannot be shown. The exception
         // must end as a false answer and not escape to the caller, who still has the bar to
         // clear.
         ModalQuestions::setAnswerer([](const ModalQuestions::Question&) -> QVariant {
           throw UnsupportedOperationException(QStringLiteral("no printer support"));
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakPrinting();
    EXPECT_FALSE(tool->printSavedJob(true));
  }

  // The failed prints leave the samples in place; clearing is a separate step that works
  // regardless of how printing went.
  tool->ClearPatchesForNewJob();
  EXPECT_TRUE(noneMeasured(bar));
  EXPECT_EQ(storedJobs(), 1);
}

// --- The Save button with automatic printing --------------------------------------------------------

TEST_F(ColorToolSavingTest, TheSaveButtonPrintsTheStoredJobOnceAndSaysSavedOnlyTheFirstTime) {
  preferences->insert(QStringLiteral("EnableAutoPrint"), true);
  answers[QStringLiteral("QPageSetupDialog")] = true;
  answers[QStringLiteral("QPrintDialog")] = true;
  struct Case {
    QStringList kinds;
  };
  // On this route the dialogs come before "Saved", the reverse of `doPrint`, because the message
  // waits until the print is done and the bar cleared.
  const QList<Case> presses{
      {{QStringLiteral("QPageSetupDialog"), QStringLiteral("QPrintDialog"), QStringLiteral("message")}},
      {{}},  // the page setup is kept: no dialog, and "Saved" was said once
  };
  for (int press = 0; press < presses.size(); ++press) {
    SCOPED_TRACE(press);
    questions.clear();
    // Deleted so that the page count below belongs to this press.
    QFile::remove(printed());
    const PatchSetPtr bar = loadMeasuredBar();
    enterJob(QStringLiteral("Sheet"), QStringLiteral("first"), {{QStringLiteral("Press"), QStringLiteral("1")}});
    tool->PrimarySaveButton()->setEnabled(true);

    tool->PrimarySaveButton()->Press();

    EXPECT_EQ(kindsAsked(), presses[press].kinds);
    EXPECT_EQ(storedJobs(), press + 1) << "printing stores nothing more";
    EXPECT_EQ(tool->recent.size(), press + 1);
    EXPECT_EQ(printedPages(), reportPages(tool->recent.last()));
    EXPECT_EQ(bar->count(), 5);
    EXPECT_TRUE(noneMeasured(bar));
    // Name and metadata stay for the next sheet of the same run, whereas the comment belonged to
    // the sheet just saved and is dropped.
    EXPECT_EQ(bar->Name, QStringLiteral("Sheet"));
    EXPECT_EQ(dashboard().getJobName(), QStringLiteral("Sheet"));
    EXPECT_EQ(dashboard().getMetadata(), (Pairs{{"Press", "1"}}));
    EXPECT_EQ(dashboard().getComment(), QString());
  }
  // Read back from the preferences file, so the note that "Saved" was shown outlasts the run and
  // not just this panel.
  EXPECT_TRUE(T7NDictionary(path("Orvel.prefs"), QString()).BooleanValue(QStringLiteral("MeasurementClearedMessage")));
}

TEST_F(ColorToolSavingTest, AFailingAutomaticPrintStillClearsTheBarAndSaysSaved) {
  preferences->insert(QStringLiteral("EnableAutoPrint"), true);
  app.SavedPrinterSetup() = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
  // The folder in this path does not exist, so the printer cannot open its file.
  ReportPrinting::PrintToFile = path("missing/folder/printed.pdf");
  const PatchSetPtr bar = loadMeasuredBar();
  tool->PrimarySaveButton()->setEnabled(true);

  tool->PrimarySaveButton()->Press();

  EXPECT_EQ(storedJobs(), 1);
  EXPECT_TRUE(noneMeasured(bar));
  // One message, and it is the normal one: the job is stored, so the failed print is not reported
  // to the user as a failed save.
  EXPECT_EQ(messageTitles(), QStringList{QStringLiteral("Saved")});
}

// --- Clearing and resuming --------------------------------------------------------------------------

TEST_F(ColorToolSavingTest, ClearingForANewJobKeepsTheBarNameAndMetadataAndDropsMeasurementsAndComment) {
  // A recorded job, fixed as an imported job file is.
  QJsonObject record = measuredBar()->toJSON(true, false, true, true);
  auto job = std::make_shared<PatchSet>(&record, true);
  job->Notes = QStringLiteral("old notes");
  job->Rows = 5;  // one patch a row: choosing another row changes the strip reference
  tool->TheColorBar()->setPatchSet(job);
  // Away from row 0, so that the return to the first row can be seen at the end.
  tool->TheColorBar()->setSelectedRowIndex(3);
  enterJob(QStringLiteral("Run 7"), QStringLiteral("smudged"), {{QStringLiteral("Press"), QStringLiteral("3")}});
  // Connected after the bar and the row are set, so that updates from the preparation are not
  // counted.
  recordStripUpdates();

  tool->ClearPatchesForNewJob();

  EXPECT_TRUE(allTrue(suppressedAtStripUpdates)) << "no strip update reaches the instrument while the bar is rebuilt";

  EXPECT_EQ(tool->TheColorBar()->GetPatchSet(), job) << "the same set";
  EXPECT_EQ(job->count(), 5);
  EXPECT_TRUE(noneMeasured(job));
  // Set and patches are both released, since a fixed set, such as a recorded job, is not open to
  // changes and the bar has to take new measurements.
  EXPECT_FALSE(job->fixed);
  for (const Patch& patch : job->getAllPatches()) {
    EXPECT_FALSE(patch->fixed);
    // The paper is left out of this check because its aim is not kept in `ProcessLab`.
    if (patch->PatchType != Types::Substrate) {
      EXPECT_TRUE(patch->ProcessLab) << "references stay";
    }
  }
  EXPECT_EQ(job->Notes, QString());
  EXPECT_EQ(dashboard().getComment(), QString());
  EXPECT_EQ(dashboard().getJobName(), QStringLiteral("Run 7"));
  EXPECT_EQ(dashboard().getMetadata(), (Pairs{{"Press", "3"}}));
  // The flag must be lowered again at the end, or later strip updates would be held back too.
  EXPECT_FALSE(tool->SuppressStripUpdateMessages);
  EXPECT_EQ(tool->TheColorBar()->SelectedRowIndex(), 0);
}

TEST_F(ColorToolSavingTest, ResumingPutsTheJobsOnTheTrendOldestFirstAndTheNewestOnTheBarUnmeasured) {
  const QDateTime noon(QDate(2026, 3, 7), QTime(12, 0));
  Jobs jobs;
  // Out of order beyond the first, so the list has to be sorted by stamp: days 3, 1, 2 become
  // `jobs[1]`, `jobs[2]`, `jobs[0]`.
  for (int day : {3, 1, 2}) {  // the newest first
    const PatchSetPtr job = measuredBar();
    job->Name = QStringLiteral("Day %1").arg(day);
    job->Notes = QStringLiteral("notes");
    job->setMetadata({{QStringLiteral("Day"), QString::number(day)}});
    job->stamp = noon.addDays(day);
    job->toJSON(true, true, true, true);  // gives it an identifier
    jobs.append(job);
  }
  // Leftovers from earlier work, a comment and another page, show that resuming resets them.
  dashboard().setComment(QStringLiteral("left over"));
  tool->PagePanel1()->setCurrentIndex(3);
  recordStripUpdates();

  tool->ContinueHistory(jobs);

  EXPECT_TRUE(allTrue(suppressedAtStripUpdates));

  ASSERT_EQ(tool->recent.size(), 3);
  EXPECT_EQ(tool->recent[0], jobs[1]);
  EXPECT_EQ(tool->recent[1], jobs[2]);
  EXPECT_EQ(tool->recent[2], jobs[0]);
  const PatchSetPtr resumed = tool->TheColorBar()->GetPatchSet();
  // The bar gets a copy with its own identifier. Clearing the samples of the job itself would also
  // empty its point on the trend, and a shared identifier would mix up the next save with the
  // stored record.
  EXPECT_NE(resumed, jobs[0]);
  EXPECT_NE(resumed->ID, jobs[0]->ID);
  EXPECT_EQ(resumed->Name, QStringLiteral("Day 3"));
  EXPECT_EQ(resumed->count(), 5);
  EXPECT_TRUE(noneMeasured(resumed));
  EXPECT_FALSE(resumed->fixed);
  EXPECT_EQ(resumed->Notes, QString());
  EXPECT_TRUE(allMeasured(jobs[0])) << "the resumed job itself is untouched";
  EXPECT_EQ(dashboard().getJobName(), QStringLiteral("Day 3"));
  EXPECT_EQ(dashboard().getMetadata(), (Pairs{{"Day", "3"}}));
  EXPECT_EQ(dashboard().getComment(), QString());
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  EXPECT_FALSE(tool->SuppressStripUpdateMessages);
}

TEST_F(ColorToolSavingTest, ResumingNothingOrAJobWithoutAStampChangesNothing) {
  const PatchSetPtr bar = loadMeasuredBar();
  const PatchSetPtr kept = measuredBar();
  // One known job in the list lets the comparison at the end catch both a dropped and an added
  // entry.
  tool->recent = {kept};
  dashboard().setJobName(QStringLiteral("Current"));

  tool->ContinueHistory({});
  const PatchSetPtr unstamped = measuredBar();
  // The stamp is needed for sorting, so a job without one throws. The checks below show that this
  // happens before the list, the bar or the dashboard is touched.
  EXPECT_THROW(tool->ContinueHistory({unstamped}), NilObjectException);

  EXPECT_EQ(tool->recent, Jobs{kept});
  EXPECT_EQ(tool->TheColorBar()->GetPatchSet(), bar);
  EXPECT_TRUE(allMeasured(bar));
  EXPECT_EQ(dashboard().getJobName(), QStringLiteral("Current"));
  EXPECT_FALSE(tool->SuppressStripUpdateMessages);
}

TEST_F(ColorToolSavingTest, AWorkspaceChangeEmptiesThePanel) {
  loadMeasuredBar();
  tool->recent = {measuredBar()};
  enterJob(QStringLiteral("Run"), QStringLiteral("note"), {{QStringLiteral("Press"), QStringLiteral("1")}});
  // Pages, button and list are moved away from their cleared state first; otherwise the checks
  // could pass without anything being reset.
  tool->PagePanel1()->setCurrentIndex(2);
  tool->PagePanel2()->setCurrentIndex(1);
  tool->GraphButton()->setEnabled(true);
  recordStripUpdates();

  tool->ClearForWorkspaceChange();

  EXPECT_TRUE(allTrue(suppressedAtStripUpdates));

  // Asked before `GetPatchSet`, because that call creates a set where there is none.
  EXPECT_EQ(tool->TheColorBar()->RowCount(), 0);
  EXPECT_EQ(tool->TheColorBar()->GetPatchSet()->count(), 0) << "asked for, the list makes a new empty set";
  EXPECT_TRUE(tool->recent.isEmpty());
  EXPECT_EQ(dashboard().getJobName(), QString());
  EXPECT_EQ(dashboard().getComment(), QString());
  EXPECT_TRUE(dashboard().getMetadata().isEmpty());
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(tool->PagePanel2()->currentIndex(), 0);
  // With no jobs left there is nothing to chart, so the button goes off together with the list.
  EXPECT_FALSE(tool->GraphButton()->isEnabled());
  EXPECT_FALSE(tool->SuppressStripUpdateMessages);
}
