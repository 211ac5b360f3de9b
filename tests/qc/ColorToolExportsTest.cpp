// The QC panel's exports, run as their menu items run them, into real files of a temporary
// folder that are read back with the program's own readers.
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <tuple>

#include "ColorToolFixture.h"
#include "ColorToolMenuCommands.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "io/CxF3.h"
#include "io/Exporter.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "platform/WriteFailure.h"
#include "support/AskedQuestions.h"
#include "support/FileSizeLimit.h"
#include "support/FolderRemoval.h"

namespace {

using Commands = ColorToolMenuCommands;

// The panel's bar in work is a job of spot colours with spectral aims. Dialogs are answered:
// the save dialog with `saveAs` (empty: cancelled), every other question with `answer`.
class ColorToolExportsTest : public ColorToolTest {
protected:
  using PatchSetPtr = std::shared_ptr<PatchSet>;

  // The answerer records each question before answering it, so a test can check what was asked as
  // well as that nothing was. It captures the fixture and reads `saveAs` and `answer` when the
  // question comes, so a test may change either between two commands.
  void SetUp() override {
    ColorToolTest::SetUp();
    FileTypes::_Initialize();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return question.kind == "save-file" ? QVariant(saveAs) : answer;
    });
    ASSERT_TRUE(QDir().mkpath(out()));
  }

  // Without a name this is the folder itself, which the tests list, empty and create again.
  QString out(const QString& name = {}) const { return path(QStringLiteral("out/") + name); }
  // Hidden files are listed too, so a temporary file left behind under a dotted name would show.
  // Folders are not listed.
  QStringList written() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

  // Neighbouring bands peak 40 apart, 420 for band 0 and 460 for band 1, so their spectra differ.
  // The lift raises the strength at the same peak: 0.8 for an aim becomes 0.9 for the sample that
  // goes with it.
  static std::shared_ptr<cmSpectral> band(int i, double lift = 0) {
    return spectrum(inkBands(420 + 40 * i, 0.8 + lift));
  }
  // `measured` patches with a sample, then `unmeasured` without, loaded into the panel.
  PatchSetPtr loadJob(int measured, int unmeasured = 0) {
    // The set returned is the very object the panel holds, so a test can change its name or notes
    // after loading and the export sees the change.
    auto set = std::make_shared<PatchSet>();
    set->Name = QStringLiteral("Press check");
    for (int i = 0; i < measured + unmeasured; ++i) {
      auto patch = ColorBarPatchDefinition::CreateGenericReference(band(i), 100);
      patch->Title = QStringLiteral("Patch %1").arg(i + 1);
      set->addPatch(patch, false);
      // The measured patches come first: loadJob(1, 2) gives Patch 1 a sample and leaves Patch 2
      // and Patch 3 with their aims alone.
      if (i < measured) patch->setSampleValue(band(i, 0.1));
    }
    tool->TheColorBar()->setPatchSet(set);
    return set;
  }

  // Null when no question of that kind was recorded. Tests that go on to read several fields of it
  // assert it first.
  const ModalQuestions::Question* question(const QString& kind) const { return AskedQuestions::first(questions, kind); }
  // The single message shown, as "title / text".
  QString message() const { return AskedQuestions::messages(questions); }
  // Gives the recorded events as export names, in order. An event of another kind, or one with
  // more or less than a single parameter, fails the test here, so comparing the result with a list
  // also proves that nothing else was recorded.
  QStringList exportNames() const {
    QStringList names;
    for (const auto& [name, parameters] : events) {
      EXPECT_EQ(name, "export");
      EXPECT_EQ(parameters.size(), 1);
      names << parameters.value(0).second.toString();
    }
    return names;
  }

  // Starts out empty, so a test that does not set it has its save dialog cancelled.
  QString saveAs;
};

// Both texts have the "title / text" form that message() returns. When a write fails, the system's
// reason follows after a blank line.
const QString kCouldNotSave = "Could not save / There was a problem saving these measurements.";
const QString kColorBarNotSaved = "Could not save / There was a problem saving this color bar.";

// False means that the command did not take the call. A command that refuses the bar, is cancelled
// or fails to write still returns true, as the other tests expect.
TEST_F(ColorToolExportsTest, EveryCommandIsIgnoredWhileThePanelIsNotOnShow) {
  loadJob(3);
  tool->isShowing = false;
  // A usable file name and a yes to other questions are ready, so a command that went on
  // regardless would leave a question, an event or a file to be seen.
  saveAs = out("x");
  answer = true;
  for (Commands::Command command : {Commands::exportTemplate, Commands::exportJob, Commands::exportTab,
                                    Commands::exportCSV, Commands::exportWorkbook, Commands::exportCxF3,
                                    Commands::applySCCA, Commands::updateReferences})
    EXPECT_FALSE(command(*tool));
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(ColorToolExportsTest, EmptyOrUnmeasuredBarsAreRefusedBeforeAnyDialog) {
  const QString noData = "No data / There is no color bar data or measurement to save.";
  const QString incomplete = "Incomplete / Please measure all the patches before proceeding";
  struct Case {
    const char* what;
    Commands::Command command;
    int unmeasured;  // beside one measured patch; -1: no patch at all
    QString message;
  };
  // An unmeasured bar is no case for the template, which needs aims only and is saved from a
  // partly measured bar in a later test. The wording differs between commands: an empty bar is "No
  // data" for the job and CxF3 but "Incomplete" for the tab export and the workbook.
  const Case cases[] = {
      {"template, empty", Commands::exportTemplate, -1, noData},
      {"job, empty", Commands::exportJob, -1, noData},
      {"job, unmeasured", Commands::exportJob, 1, incomplete},
      {"tab, empty", Commands::exportTab, -1, incomplete},
      {"tab, unmeasured", Commands::exportTab, 1, incomplete},
      {"CSV, unmeasured", Commands::exportCSV, 1, incomplete},
      {"workbook, empty", Commands::exportWorkbook, -1, incomplete},
      {"workbook, unmeasured", Commands::exportWorkbook, 1, incomplete},
      {"CxF3, empty", Commands::exportCxF3, -1, noData},
      {"CxF3, unmeasured", Commands::exportCxF3, 1, "Cannot save / Please measure all the patches before proceeding"},
  };
  saveAs = out("x");
  for (const Case& test : cases) {
    // message() covers everything recorded, so the message of the case before has to go first.
    questions.clear();
    // A new set without patches takes the place of the one from the case before. With unmeasured
    // at 1, loadJob makes two patches, the second without a sample.
    if (test.unmeasured < 0) tool->TheColorBar()->setPatchSet(std::make_shared<PatchSet>());
    else loadJob(1, test.unmeasured);
    EXPECT_TRUE(test.command(*tool)) << test.what;
    EXPECT_EQ(message(), test.message) << test.what;
    EXPECT_FALSE(question("save-file")) << test.what;
  }
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(ColorToolExportsTest, JobFileReadsBackWithItsSamplesAndTheDashboardsEntries) {
  const auto set = loadJob(3);
  // The comment and the metadata are entered on the dashboard only, not in the set. Finding them
  // in the file shows that the export carries them over.
  tool->ColorMeasurementDashboard1()->setComment("Second run");
  tool->ColorMeasurementDashboard1()->setMetadata({{"Press", "4"}});
  saveAs = out("check.vexom");
  EXPECT_TRUE(Commands::exportJob(*tool));

  const auto* dialog = question("save-file");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Save QC results");
  EXPECT_EQ(dialog->text, "Press check.vexom");
  EXPECT_EQ(dialog->choices, FileTypes::nameFilters(FileTypes::VexoOrvelMeasuredSheet()->DisplayName));
  EXPECT_EQ(message(), "");
  EXPECT_EQ(exportNames(), QStringList{"QC Results"});

  const auto read = PatchSet::LoadJobFile(saveAs);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->count(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto patch = read->getPatchAtIdx(i);
    EXPECT_EQ(patch->Title, QStringLiteral("Patch %1").arg(i + 1));
    ASSERT_TRUE(patch->SampleValue());
    // Compared without a tolerance: the job file has to return each sample value exactly, unlike
    // CxF3, which rounds.
    EXPECT_EQ(patch->SampleValue()->GetCoordinates(), set->getPatchAtIdx(i)->SampleValue()->GetCoordinates());
  }
  EXPECT_EQ(read->Notes, "Second run");
  EXPECT_EQ(read->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "4"}}));
  QFile file(saveAs);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The title was read back above, so it is in the file; it must not be there as plain text.
  EXPECT_FALSE(file.readAll().contains("Patch 1")) << "the job file is enciphered";
}

TEST_F(ColorToolExportsTest, TemplateOfAPartlyMeasuredBarReadsBackWithoutSamples) {
  // One patch of three has a sample. The template is saved all the same, and the sample of Patch 1
  // must not come back with it.
  loadJob(1, 2);
  saveAs = out("bar.vexob");
  EXPECT_TRUE(Commands::exportTemplate(*tool));
  EXPECT_EQ(question("save-file")->title, "Save color bar");
  EXPECT_EQ(exportNames(), QStringList{"color bar template"});
  const auto read = PatchSet::LoadColorBar(saveAs);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->count(), 3);
  for (const auto& patch : read->getAllPatches()) {
    EXPECT_TRUE(patch->ReferenceValue());
    EXPECT_FALSE(patch->measured());
  }
}

TEST_F(ColorToolExportsTest, ProposedNameComesFromTheJobNameAndACancelKeepsTheDashboardsEntries) {
  // A name that is empty or only spaces becomes "Untitled". Any other is proposed as it stands,
  // with the spaces around it kept.
  const std::pair<QString, QString> names[] = {
      {"", "Untitled"}, {"   ", "Untitled"}, {" Press 1 ", " Press 1 "}};
  for (const auto& [name, proposed] : names) {
    for (const auto& [command, extension] : {std::pair<Commands::Command, QString>{Commands::exportTemplate, ".vexob"},
                                             std::pair<Commands::Command, QString>{Commands::exportJob, ".vexom"}}) {
      // A new set for each round, because the round before has already replaced the notes of its
      // own.
      const auto set = loadJob(2);
      set->Name = name;
      set->Notes = "Before";
      tool->ColorMeasurementDashboard1()->setComment("Second sheet");
      questions.clear();
      saveAs.clear();
      EXPECT_TRUE(command(*tool));
      ASSERT_TRUE(question("save-file"));
      EXPECT_EQ(question("save-file")->text, proposed + extension);
      // The notes change from "Before" to the dashboard's comment although the dialog was
      // cancelled and no file was written.
      EXPECT_EQ(set->Notes, "Second sheet");
    }
  }
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(ColorToolExportsTest, TextExportsAddTheirExtensionUnlessTheNameEndsInIt) {
  struct Case {
    Commands::Command command;
    Exporter::ExportTypes type;
    QString chosen;
    QString file;
    QString proposed;
    QString event;
  };
  // The ending is compared without regard to case, so "results.TXT" stays. Another extension
  // counts as part of the name: "results.csv" exported as tab text becomes "results.csv.txt".
  const Case cases[] = {
      {Commands::exportTab, Exporter::ExportTypes::Tab, "results", "results.txt", "Vexo Orvel 2.txt", "Tab Delim"},
      {Commands::exportTab, Exporter::ExportTypes::Tab, "results.TXT", "results.TXT", "Vexo Orvel 2.txt", "Tab Delim"},
      {Commands::exportTab, Exporter::ExportTypes::Tab, "results.csv", "results.csv.txt", "Vexo Orvel 2.txt",
       "Tab Delim"},
      {Commands::exportCSV, Exporter::ExportTypes::CSV, "results.txt", "results.txt.csv", "Vexo Orvel 2.csv", "CSV"},
      {Commands::exportCSV, Exporter::ExportTypes::CSV, "results.csv", "results.csv", "Vexo Orvel 2.csv", "CSV"},
  };
  const auto set = loadJob(3);
  for (const Case& test : cases) {
    // The folder is emptied for each case, so that the listing below holds this case's file alone.
    removeTestFolder(out());
    QDir().mkpath(out());
    questions.clear();
    events.clear();
    saveAs = out(test.chosen);
    EXPECT_TRUE(test.command(*tool));
    EXPECT_EQ(question("save-file")->text, test.proposed);
    EXPECT_EQ(written(), QStringList{test.file}) << qPrintable(test.chosen);
    QFile file(out(test.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected text comes from the exporter itself, so this proves that the file holds that
    // text unchanged, not that its layout is right. The file is opened without text mode, so line
    // ends are compared as written.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), Exporter::patchesToText(set->getAllPatches(), test.type));
    EXPECT_EQ(exportNames(), QStringList{test.event});
  }
}

TEST_F(ColorToolExportsTest, WorkbookTakesItsExtensionOnlyForANewFile) {
  struct Case {
    QString chosen;
    QString existing;  // a file in the folder before the export
    QString file;
  };
  const Case cases[] = {
      {"Report", "", "Report.xlsx"},
      {"Report.XLSX", "", "Report.XLSX"},
      {"old.xls", "old.xls", "old.xls"},
      // The dialog asked about "Report" only; the workbook replaces the file beside it unasked.
      {"Report", "Report.xlsx", "Report.xlsx"},
  };
  loadJob(3);
  for (const Case& test : cases) {
    removeTestFolder(out());
    QDir().mkpath(out());
    if (!test.existing.isEmpty()) {
      QFile old(out(test.existing));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      // These bytes cannot be opened as a workbook, so opening the file below proves that its
      // content was replaced.
      old.write("not a workbook");
    }
    questions.clear();
    events.clear();
    saveAs = out(test.chosen);
    EXPECT_TRUE(Commands::exportWorkbook(*tool));
    EXPECT_EQ(question("save-file")->text, "Vexo Orvel 2");
    EXPECT_EQ(written(), QStringList{test.file}) << qPrintable(test.chosen);
    const auto book = ExcelReader::Workbook::Open(out(test.file));
    ASSERT_TRUE(book) << qPrintable(test.chosen);
    const auto sheet = book->Worksheet(0);
    EXPECT_EQ(sheet->Name(), "Results");
    // The second index follows the patch: 1 for Patch 1 and 3 for Patch 3.
    EXPECT_EQ(sheet->CellValue(2, 1), "Patch 1");
    EXPECT_EQ(sheet->CellValue(2, 3), "Patch 3");
    EXPECT_EQ(exportNames(), QStringList{"excel"});
  }
}

TEST_F(ColorToolExportsTest, CxF3HoldsEveryAimThereIsAndEverySample) {
  auto set = std::make_shared<PatchSet>();
  const auto spectralAim = ColorBarPatchDefinition::CreateGenericReference(band(0), 100);
  const auto labAim = spotPatch("Orange");
  const auto noAim = std::make_shared<ColorBarPatchDefinition>();
  spectralAim->Title = "Paper";
  labAim->Title = "Orange 50%";
  noAim->Title = "Unaimed";
  // Three kinds of patch with the same sample: a spectral aim, an aim with Lab values only, and no
  // aim at all.
  for (const auto& patch : {spectralAim, labAim, noAim}) {
    set->addPatch(patch, false);
    patch->setSampleValue(band(1));
  }
  ASSERT_FALSE(noAim->ReferenceLab());
  tool->TheColorBar()->setPatchSet(set);
  saveAs = out("colours.cxf");
  EXPECT_TRUE(Commands::exportCxF3(*tool));

  const auto* dialog = question("save-file");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Export CxF");
  EXPECT_EQ(dialog->text, "Untitled.cxf");
  EXPECT_EQ(exportNames(), QStringList{"CxF3"});
  QFile file(saveAs);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray document = file.readAll();
  // Two of the three patches have an aim and all three have a sample, which makes the five colours
  // read back below.
  EXPECT_EQ(document.count("ObjectType=\"Standard\""), 2);
  EXPECT_EQ(document.count("ObjectType=\"trial\""), 3);

  // Reference then sample per patch; a patch without aim gives its sample only.
  const auto colours = CxF3::ImportCxF(saveAs);
  ASSERT_EQ(colours.size(), 5);
  // The document keeps four decimals.
  const auto expectSpectrum = [](const std::shared_ptr<CMColor>& read, const std::shared_ptr<cmSpectral>& written) {
    // An assertion that fails in here leaves only the lambda; the test itself goes on with the
    // next colour.
    ASSERT_TRUE(std::dynamic_pointer_cast<cmSpectral>(read));
    const auto values = read->GetCoordinates(), expected = written->GetCoordinates();
    ASSERT_EQ(values.size(), expected.size());
    // Rounding to four decimals moves a value by at most half of 0.0001, hence 5e-5.
    for (qsizetype i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 5e-5);
  };
  expectSpectrum(colours[0], band(0));
  // Index 2 is the aim of the Orange patch, after the aim and sample of Paper. It comes back as a
  // colour without a spectrum, and its first coordinate is L.
  EXPECT_FALSE(std::dynamic_pointer_cast<cmSpectral>(colours[2]));
  EXPECT_NEAR(colours[2]->GetCoordinates().value(0), labAim->ReferenceLab()->L(), 1e-3);
  for (int i : {1, 3, 4}) expectSpectrum(colours[i], band(1));
  // Every object carries its patch's name.
  QStringList names;
  for (const auto& colour : colours) names << colour->name;
  EXPECT_EQ(names, QStringList({"Paper", "Paper", "Orange 50%", "Orange 50%", "Unaimed"}));
}

TEST_F(ColorToolExportsTest, UnwritableTargetSaysWhyAndRecordsNothing) {
  // A file where the chosen folder should be: nothing can be created inside it.
  QFile blocker(out("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.write("kept");
  blocker.close();
  const std::pair<Commands::Command, QString> cases[] = {
      {Commands::exportTemplate, kColorBarNotSaved}, {Commands::exportJob, kCouldNotSave},
      {Commands::exportTab, kCouldNotSave},          {Commands::exportCSV, kCouldNotSave},
      {Commands::exportWorkbook, kCouldNotSave},     {Commands::exportCxF3, kCouldNotSave},
  };
  loadJob(2);
  // The path runs through a plain file, which the system reports as ENOTDIR. An extension added to
  // "results" does not change that.
  saveAs = out("blocker/results");
  for (const auto& [command, shown] : cases) {
    questions.clear();
    EXPECT_TRUE(command(*tool));
    EXPECT_EQ(message(), shown + "\n\n" + WriteFailure::describe(ENOTDIR));
  }
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(written(), QStringList{"blocker"});
  ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
  EXPECT_EQ(blocker.readAll(), "kept");
}

// A folder that bears the chosen file's name is told as what is in the way, and stays as it is.
TEST_F(ColorToolExportsTest, AFolderInTheFilesPlaceIsToldAsSuch) {
  // Each name already has its command's extension, so nothing is added to it and the export meets
  // the folder of exactly that name.
  const std::tuple<Commands::Command, QString, QString> cases[] = {
      {Commands::exportTemplate, "bar.vexob", kColorBarNotSaved}, {Commands::exportJob, "job.vexom", kCouldNotSave},
      {Commands::exportTab, "results.txt", kCouldNotSave},        {Commands::exportCSV, "results.csv", kCouldNotSave},
      {Commands::exportWorkbook, "Report.xlsx", kCouldNotSave},   {Commands::exportCxF3, "colours.cxf", kCouldNotSave},
  };
  loadJob(2);
  for (const auto& [command, name, shown] : cases) {
    ASSERT_TRUE(QDir().mkpath(out(name)));
    saveAs = out(name);
    questions.clear();
    EXPECT_TRUE(command(*tool));
    EXPECT_EQ(message(), shown + "\n\n" + WriteFailure::describe(EISDIR)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(out(name)).isDir());
  }
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(ColorToolExportsTest, ExistingFileIsKeptWhenTheWriteFails) {
  const std::pair<Commands::Command, QString> cases[] = {
      {Commands::exportTemplate, "bar.vexob"}, {Commands::exportJob, "job.vexom"},
      {Commands::exportTab, "results.txt"},    {Commands::exportCSV, "results.csv"},
      {Commands::exportWorkbook, "Report.xlsx"}, {Commands::exportCxF3, "colours.cxf"},
  };
  loadJob(3);
  for (const auto& [command, name] : cases) {
    QFile old(out(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    saveAs = out(name);
    questions.clear();
    {
      // Writing past 300 bytes fails with EFBIG, so each export of the three patches has to be
      // larger than that for the case to hold. The braces end the limit with the command.
      const FileSizeLimit limit(300);
      EXPECT_TRUE(command(*tool));
    }
    EXPECT_EQ(message(), (command == Commands::exportTemplate ? kColorBarNotSaved : kCouldNotSave) + "\n\n" +
                             WriteFailure::describe(EFBIG))
        << qPrintable(name);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content has to survive a write that fails partway, so an export must not empty the
    // target before the new content is complete.
    EXPECT_EQ(old.readAll(), "earlier export") << qPrintable(name);
  }
  EXPECT_TRUE(events.isEmpty());
  // One earlier file for each of the six commands. The listing includes hidden files, so a
  // leftover of a failed write would raise the count.
  EXPECT_EQ(written().size(), 6) << "no temporary file left: " << qPrintable(written().join(", "));
}

TEST_F(ColorToolExportsTest, CancelledDialogWritesNothing) {
  loadJob(2);
  for (Commands::Command command : {Commands::exportTemplate, Commands::exportJob, Commands::exportTab,
                                    Commands::exportCSV, Commands::exportWorkbook, Commands::exportCxF3}) {
    questions.clear();
    EXPECT_TRUE(command(*tool));
    EXPECT_TRUE(question("save-file"));
    // Cancelling is not an error, so nothing is shown after the save dialog.
    EXPECT_EQ(message(), "");
  }
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

}  // namespace
