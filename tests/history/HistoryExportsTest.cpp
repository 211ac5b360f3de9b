// The history browser's exports of the shown job and saving it as a colour bar, into real files
// of a temporary folder read back with the program's own readers.
#include <QFile>
#include <cerrno>

#include "HistoryControlFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "io/Exporter.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "platform/WriteFailure.h"
#include "preferences/StorageSettings.h"
#include "support/AskedQuestions.h"
#include "support/FileSizeLimit.h"
#include "support/FolderRemoval.h"

namespace {

using PatchSetPtr = HistoryControl::PatchSetPtr;
using Action = bool (JobResultPanel::*)();

// The files all go into one folder, so their names have to differ: the full disk test counts one
// file for each export.
struct Export {
  const char* name;
  Action action;
  QString file;   // chosen in the save dialog
  QString event;  // the "name" of the export event
};

// The order matters at both ends. The failure tests take the first entry for the template, which
// has its own message, and the check of the CxF3 name needs that export to run last.
const QList<Export> kExports{
    {"template", &JobResultPanel::exportColorBarTemplate, "bar.vexob", "color bar template"},
    {"job file", &JobResultPanel::exportQCResults, "job.vexom", "QC Results"},
    {"tab text", &JobResultPanel::exportTabDelimited, "results.txt", "Tab Delim"},
    {"CSV", &JobResultPanel::exportCSV, "results.csv", "CSV"},
    {"workbook", &JobResultPanel::exportSpreadsheet, "Report.xlsx", "excel"},
    {"CxF3", &JobResultPanel::exportCxF3, "colours.cxf", "CxF3"},
};

// Written the way message() returns a question, with " / " between its two parts. Where a write
// fails, the tests append a blank line and the reason.
const QString kCouldNotSave = "Could not save / There was a problem saving these measurements.";
const QString kColorBarNotSaved = "Could not save / There was a problem saving this color bar.";

// The shown job is a measured job of spot colours with spectral aims. The save dialog is
// answered with `saveAs` (empty: cancelled), the name box with `barName`, the rest with `answer`.
class HistoryExportsTest : public HistoryTest {
protected:
  // The base goes first, because it sets an answerer of its own that this one has to replace.
  void SetUp() override {
    HistoryTest::SetUp();
    FileTypes::_Initialize();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      // Recorded before it is answered, so a cancelled dialog counts as asked. The answers are
      // read when the question comes, so a test may change saveAs between two exports.
      questions.append(question);
      if (question.kind == "save-file") return QVariant(saveAs);
      if (question.kind == "T7NNameBox") return QVariant(barName);
      return answer;
    });
    // The exports need an existing folder; one into a missing folder fails, as a test below shows.
    ASSERT_TRUE(QDir().mkpath(out()));
  }
  void TearDown() override {
    // The colour bar store lies in the temporary home, so it is let go before the base leaves that
    // home.
    T7NApp::setColorBars(nullptr);
    HistoryTest::TearDown();
  }

  QString out(const QString& name = {}) const { return path(QStringLiteral("out/") + name); }
  // Hidden files are listed too, so that a temporary file left behind under a hidden name is
  // counted.
  QStringList written() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

  // `measured` patches with a sample, then `unmeasured` without, shown as the one record.
  PatchSetPtr showJob(int measured, int unmeasured = 0) {
    // Returns the very job that is shown, so a test can check afterwards that an export left it
    // unchanged.
    auto job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Press check");
    job->Notes = QStringLiteral("As found");
    job->setMetadata({{"Press", "2"}});
    for (int i = 0; i < measured + unmeasured; ++i) {
      // The patches differ by 40 in the first number: three of them use 420, 460 and 500. The
      // sample has 0.9 where the aim has 0.8, so a measured patch is not equal to its aim.
      auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(420 + 40 * i, 0.8)), 100);
      patch->Title = QStringLiteral("Patch %1").arg(i + 1);
      job->addPatch(patch, false);
      // showJob(2, 1) gives samples to patches 0 and 1 and leaves patch 2 without one.
      if (i < measured) patch->setSampleValue(spectrum(inkBands(420 + 40 * i, 0.9)));
    }
    // Loading replaces the earlier records, so a test may call this again for its next case.
    history->LoadJobsToHistory({job}, {});
    return job;
  }

  // Called just by the tests that save a colour bar, and before they do so.
  void openColorBars() {
    T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(path("colorbars.db"), StorageSettings::colorBarDatabaseKey(),
                                                          T7NApp::ColorBarDB::kVersion));
    ASSERT_TRUE(T7NApp::ColorBars());
  }

  // Null when no question of this kind was asked, which tells whether a save dialog came up.
  const ModalQuestions::Question* question(const QString& kind) const { return AskedQuestions::first(questions, kind); }
  QString message() const { return AskedQuestions::messages(questions); }
  QStringList eventNames() const {
    QStringList names;
    // Joins the event's name and the value of its first parameter, as in "export:CSV".
    for (const auto& [name, parameters] : events) names << name + ":" + parameters.value(0).second.toString();
    return names;
  }

  QString saveAs;
  QString barName;
};

TEST_F(HistoryExportsTest, EveryActionIsLeftToThePanelOnShow) {
  showJob(3);
  // The actions return false when the browser is not showing. The tests below get true even for a
  // cancelled, refused or failed export, so true means handled, not saved.
  history->isShowing = false;
  // A usable name, so that an export which ran by mistake would leave a file to be found.
  saveAs = out("any");
  for (const Export& e : kExports) EXPECT_FALSE((history->jobResults().*e.action)()) << e.name;
  EXPECT_FALSE(history->_FileSaveColorBar_Action());
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

// Each file is written under the chosen name and announced once; the shown job keeps its notes
// and metadata whatever the dashboard's entries put into the files.
TEST_F(HistoryExportsTest, EachExportWritesItsFileAndLeavesTheShownJobAsFound) {
  const PatchSetPtr job = showJob(3);
  // The dashboard's entries differ from the job's "As found" and "2", so the checks below can tell
  // which of them reached the file and which stayed in the job.
  history->ColorMeasurementDashboard1()->setComment("Second run");
  history->ColorMeasurementDashboard1()->setMetadata({{"Press", "4"}});
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    // Emptied for each export, so the message and the single event belong to this one alone.
    questions.clear();
    events.clear();
    saveAs = out(e.file);
    EXPECT_TRUE((history->jobResults().*e.action)());
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(QFile::exists(saveAs));
    EXPECT_EQ(eventNames(), QStringList{"export:" + e.event});
  }
  const auto read = PatchSet::LoadJobFile(out("job.vexom"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count(), 3);
  EXPECT_EQ(read->Notes, "Second run");
  EXPECT_EQ(read->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "4"}}));
  EXPECT_EQ(job->Notes, "As found");
  EXPECT_EQ(job->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "2"}}));
  // The loop empties the questions each time, so what is left here is the dialog of the last
  // export, CxF3.
  EXPECT_EQ(question("save-file")->text, "Untitled.cxf") << "the CxF3 name never follows the job";

  QFile csv(out("results.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // The whole file is compared, so the CSV must hold the exporter's text and nothing besides.
  EXPECT_EQ(QString::fromUtf8(csv.readAll()), Exporter::patchesToText(job->getAllPatches(), Exporter::ExportTypes::CSV));
}

TEST_F(HistoryExportsTest, TextFilesTakeTheirExtensionsAsTheBrowserNamesThem) {
  showJob(2);
  struct Case {
    Action action;
    QString chosen, written;
  };
  // Tab text gets .txt when the name lacks it and keeps .TXT in capitals, CSV leaves the name
  // alone, and the workbook gets .xlsx.
  const QList<Case> cases{
      {&JobResultPanel::exportTabDelimited, "Results", "Results.txt"},
      {&JobResultPanel::exportTabDelimited, "report.TXT", "report.TXT"},
      {&JobResultPanel::exportCSV, "plain", "plain"},
      {&JobResultPanel::exportSpreadsheet, "Report", "Report.xlsx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    // Starts from an empty folder, so that the listing holds this case's file alone.
    removeTestFolder(out());
    QDir().mkpath(out());
    saveAs = out(c.chosen);
    EXPECT_TRUE((history->jobResults().*c.action)());
    EXPECT_EQ(written(), QStringList{c.written});
  }
}

TEST_F(HistoryExportsTest, ACancelledDialogWritesAndAnnouncesNothing) {
  showJob(3);
  saveAs.clear();
  for (const Export& e : kExports) EXPECT_TRUE((history->jobResults().*e.action)()) << e.name;
  EXPECT_EQ(questions.size(), kExports.size()) << "one dialog each, no message";
  EXPECT_TRUE(written().isEmpty());
  EXPECT_TRUE(events.isEmpty());
}

// A job with a patch never measured has no results table: CxF3 asks for the measurement, the
// texts say they could not be saved before any dialog, the workbook once its file is chosen.
TEST_F(HistoryExportsTest, AJobWithAnUnmeasuredPatchIsRefusedWithAMessage) {
  showJob(2, 1);
  struct Case {
    Action action;
    QString shown;
    bool dialog;
  };
  const QList<Case> cases{
      {&JobResultPanel::exportCxF3, "Cannot save / Please measure all the patches before proceeding", false},
      {&JobResultPanel::exportTabDelimited, kCouldNotSave, false},
      {&JobResultPanel::exportCSV, kCouldNotSave, false},
      {&JobResultPanel::exportSpreadsheet, kCouldNotSave, true},
  };
  // With a name ready for the dialog, a missing file comes from the refusal and not from a
  // cancelled dialog.
  saveAs = out("unmeasured");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    questions.clear();
    EXPECT_TRUE((history->jobResults().*c.action)());
    EXPECT_EQ(message(), c.shown);
    EXPECT_EQ(question("save-file") != nullptr, c.dialog);
  }
  EXPECT_TRUE(written().isEmpty());
  EXPECT_TRUE(events.isEmpty());
}

// A full disk: each export says it failed and why, leaves the earlier file as it was and
// announces nothing; the spreadsheet says so too.
TEST_F(HistoryExportsTest, OnAFullDiskTheEarlierFileIsKeptAndTheFailureSaidWithItsReason) {
  showJob(3);
  // The full disk is played by a limit on file size, and writing past such a limit fails with
  // EFBIG, so that is the reason to expect.
  const QString reason = "\n\n" + WriteFailure::describe(EFBIG);
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    QFile old(out(e.file));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An earlier file of known content, shorter than the limit, which the failed export must
    // neither empty nor replace.
    old.write("earlier export");
    old.close();
    saveAs = out(e.file);
    questions.clear();
    {
      // The limit has to be smaller than what any of the exports writes. The block ends it before
      // the next round writes its own earlier file.
      const FileSizeLimit limit(300);
      EXPECT_TRUE((history->jobResults().*e.action)());
    }
    EXPECT_EQ(message(), (e.action == kExports.first().action ? kColorBarNotSaved : kCouldNotSave) + reason);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier export");
  }
  EXPECT_TRUE(events.isEmpty());
  // The six earlier files and no more, hidden ones included.
  EXPECT_EQ(written().size(), kExports.size()) << "no temporary file left: " << qPrintable(written().join(", "));
}

// A folder removed while its dialog was open: every export says the folder is gone.
TEST_F(HistoryExportsTest, AnExportIntoAFolderThatIsGoneSaysSo) {
  showJob(3);
  const QString reason = "\n\n" + WriteFailure::describe(ENOENT);
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    // The folder "gone" is never made, which to the export looks the same as one removed during
    // the dialog.
    saveAs = out(QStringLiteral("gone/") + e.file);
    questions.clear();
    EXPECT_TRUE((history->jobResults().*e.action)());
    EXPECT_EQ(message(), (e.action == kExports.first().action ? kColorBarNotSaved : kCouldNotSave) + reason);
  }
  EXPECT_TRUE(events.isEmpty());
}

// --- Saving as a colour bar ------------------------------------------------------------------------

TEST_F(HistoryExportsTest, SavingAsAColourBarStoresACopyUnderTheNewNameAndShowsTheDashboard) {
  openColorBars();
  const PatchSetPtr job = showJob(3);
  history->ColorMeasurementDashboard1()->setMetadata({{"Press", "4"}});
  // Moved off page 0 first, otherwise the return to the dashboard could not be seen.
  history->findChild<PagePanel*>(QStringLiteral("PagePanel1"))->setCurrentIndex(3);
  barName = QStringLiteral("Night");

  EXPECT_TRUE(history->_FileSaveColorBar_Action());

  EXPECT_EQ(message(), "");
  // Stops the test when nothing was stored, because first() needs a list that is not empty.
  ASSERT_EQ(colorBars.colorBars.size(), 1);
  EXPECT_EQ(colorBars.colorBars.first()->Name, "Night");
  EXPECT_EQ(colorBars.colorBars.first()->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "4"}}));
  EXPECT_EQ(job->Name, "Press check") << "the shown job keeps its name";
  EXPECT_EQ(job->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "2"}}));
  EXPECT_EQ(history->findChild<PagePanel*>(QStringLiteral("PagePanel1"))->currentIndex(), 0);
  EXPECT_EQ(eventNames(), QStringList{"save:color bar template"});
}

TEST_F(HistoryExportsTest, SavingAsAColourBarRefusesOrFailsWithItsMessage) {
  struct Case {
    const char* name;
    int patches;
    bool fullDisk;
    QString shown;
  };
  const QList<Case> cases{
      {"no patches", 0, false, "Cannot save / No color bar data has been defined"},
      {"a full disk", 3, true, kColorBarNotSaved + "\n\n" + WriteFailure::describe(EFBIG)},
  };
  openColorBars();
  // Both cases have a name ready, so neither fails for want of one.
  barName = QStringLiteral("Night");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 0 patches the job is still shown but empty, which is what the first case needs.
    showJob(c.patches);
    questions.clear();
    {
      std::optional<FileSizeLimit> limit;
      // The limit is the size the store has now, so the file cannot grow to take the new bar. It
      // has to be read after the store was opened. The optional leaves the first case without a
      // limit and lifts it at the end of the block.
      if (c.fullDisk) limit.emplace(QFileInfo(path("colorbars.db")).size());
      EXPECT_TRUE(history->_FileSaveColorBar_Action());
    }
    EXPECT_EQ(message(), c.shown);
    // A bar that could not be stored must not appear in the registry either.
    EXPECT_TRUE(colorBars.colorBars.isEmpty());
  }
  EXPECT_TRUE(events.isEmpty());
}

}  // namespace
