// The QC panel's menu commands, imports, builder and G7 hooks, file drops on the colour bar,
// and removing and clearing patches, driven through the menu bar, the embedded containers'
// events, the buttons and real drop events, with files in a temporary folder.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "ColorToolFixture.h"
#include "controls/AppCore.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "io/CxF3Writer.h"
#include "model/StripReference.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "support/ScreenshotsFixture.h"
#include "texts/Translations.h"

namespace {

using PatchSetPtr = std::shared_ptr<PatchSet>;

// The panel with the application's menu bar (File with its Export submenu, and Edit) bound and
// the file types registered; helpers for bars, CGATS and CxF3 files and the questions asked.
class ColorToolCommandsTest : public ColorToolTest {
protected:
  // Menus are filled and the bar registered before the base SetUp runs, so whatever that step sets
  // up can already find the items by object name. Adding a menu command to a test means adding its
  // name here first, since action() looks nowhere else.
  void SetUp() override {
    FileTypes::_Initialize();
    QMenu* file = mBar.addMenu(QStringLiteral("File"));
    for (const char* name : {"FileSave", "FileSaveColorBar", "FileImportresultsfromfile", "FilekImportCGATs",
                             "FileDirectPrint", "FilePrint"})
      item(file, name);
    QMenu* exports = file->addMenu(QStringLiteral("Export"));
    // The submenu hangs on an action of its own, which needs an object name too if it is to be
    // found the way the plain items are.
    exports->menuAction()->setObjectName(QStringLiteral("FileExport"));
    for (const char* name : {"ExportExportQCResults", "ExportExportColorBarTemplate", "ExportSaveToCXF",
                             "ExportSaveMSExcel", "ExportSaveCSV", "ExportkSaveTabDelim", "ExportLibrary", "ExportASE"})
      item(exports, name);
    QMenu* edit = mBar.addMenu(QStringLiteral("Edit"));
    for (const char* name : {"EditUpdatereferences", "EditApplySCCA"}) item(edit, name);
    MenuItems::setApplicationMenuBar(&mBar);
    ColorToolTest::SetUp();
  }

  // Text and object name are the same string. The object name is the key that MenuItems::find() is
  // given by action(), so a misspelt name shows up as a failed lookup and not as a wrong label.
  static void item(QMenu* menu, const char* name) {
    menu->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
  }
  QAction* action(const QString& name) { return MenuItems::find(name); }
  // Emits the signal of the first menu, File, instead of popping it up, so no window or event loop
  // is involved. The tests expect this one signal to refresh the Export and Edit items as well.
  void openMenuBar() { emit mBar.actions().first()->menu()->aboutToShow(); }

  ColorBar& list() { return *tool->TheColorBar(); }
  PatchSetPtr shown() { return list().GetPatchSet(); }
  QString rowLabel() const { return tool->TheRowCount()->text(); }

  // A bar of `count` CMYK builds, the first `measured` of them measured.
  static PatchSetPtr bar(int count, int measured = 0) {
    // Patch i gets cyan 10 * i over a constant 20, 30, 0, so the builds in one bar differ from
    // each other. Patch 0 is 0/20/30/0 and patch 3 is 30/20/30/0.
    auto set = std::make_shared<PatchSet>();
    for (int i = 0; i < count; ++i) {
      auto patch = buildPatch(10.0 * i, 20, 30, 0, QStringLiteral("Patch %1").arg(i));
      // The measured patches are the leading ones: bar(3, 1) measures index 0 and leaves 1 and 2
      // without a sample. The ink index cycles through 0, 1 and 2.
      if (i < measured) patch->setSampleValue(ink(i % 3, 1));
      set->addPatch(patch, true);
    }
    return set;
  }
  PatchSetPtr showBar(int count, int measured = 0) {
    // The test keeps the same shared pointer that it hands to the list. Later checks such as
    // EXPECT_EQ(shown(), before) therefore compare identity: an equal but newly made bar would
    // fail them.
    const PatchSetPtr set = bar(count, measured);
    list().setPatchSet(set);
    return set;
  }

  QString write(const QString& name, const QByteArray& content) {
    // The file is closed when `out` goes out of scope, so its content is complete on disk before
    // the caller imports it. The open is checked with EXPECT because the ASSERT macros cannot be
    // used in a function that returns a value.
    const QString file = path(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    return file;
  }
  // A CGATS file of the keyword lines, the columns and the data lines (fields separated by tabs).
  QString cgats(const QStringList& keywords, const QString& columns, const QStringList& data,
                const QString& name = QStringLiteral("chart.txt")) {
    // Keywords go ahead of the format block, and an empty `data` list leaves BEGIN_DATA directly
    // followed by END_DATA. With the default name each call overwrites the previous chart, so a
    // test that needs two charts at once has to name them.
    QStringList lines = QStringList{QStringLiteral("CGATS.17")} + keywords;
    lines << QStringLiteral("BEGIN_DATA_FORMAT") << columns << QStringLiteral("END_DATA_FORMAT")
          << QStringLiteral("BEGIN_DATA") << data << QStringLiteral("END_DATA");
    return write(name, lines.join(u'\n').toUtf8());
  }
  // Samples "C M Y K L a b" with the given cyan values, each its own Lab.
  static QStringList cmykLab(const QList<double>& cyans) {
    // Only cyan and L vary. Sample i has L = 80 - i, so the second sample has L 79, with a 5 and b
    // -5 throughout. Because M, Y and K are constant, two samples have the same CMYK exactly when
    // their cyans are equal.
    QStringList lines;
    for (qsizetype i = 0; i < cyans.size(); ++i)
      lines << QStringLiteral("%1\t%2\t40\t20\t0\t%3\t5\t-5").arg(i + 1).arg(cyans[i]).arg(80.0 - i);
    return lines;
  }
  static QString cmykLabColumns() {
    return QStringLiteral("SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B");
  }
  void importByMenu(const QString& file) {
    // The answer has to be in place before the trigger, because the open-file question is asked
    // and answered while the command runs. When trigger() returns, the import is over and the
    // tests check its result at once.
    answer = file;
    action(QStringLiteral("FilekImportCGATs"))->trigger();
  }

  // A CxF3 file of the colours, written by the program's own writer.
  QString cxf(const QString& name, const QList<std::shared_ptr<CMColor>>& colours) {
    CxF3Writer writer;
    writer.Create(colours, {});
    writer.Save(path(name));
    return path(name);
  }
  // Each colour has its own spectrum, from 400, 410, 420 and so on, and a numbered name such as A0
  // or A11. The names let a test tell which file a patch came from and at which position.
  static QList<std::shared_ptr<CMColor>> spectra(int count, const QString& prefix) {
    QList<std::shared_ptr<CMColor>> colours;
    for (int i = 0; i < count; ++i) colours << spectrum(inkBands(400 + 10 * i, 0.8), prefix + QString::number(i));
    return colours;
  }
  // Drops the files on the colour bar as the desktop does: a drag entering, then the drop.
  void drop(const QStringList& files) {
    // The mime data lives on the stack. That works because sendEvent() delivers synchronously, so
    // both events are finished before it is destroyed; posting the events instead would leave them
    // with a dangling pointer.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport, since a scroll area receives its drag and drop events there
    // and not on the outer widget.
    QApplication::sendEvent(list().viewport(), &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &dropped);
  }

  // Returns the questions of one kind in the order they were asked, each as "title|text", which is
  // the form message() builds for the expected side. Comparing whole lists thus also fails on an
  // extra or a missing question.
  QStringList asked(const QString& kind) const {
    QStringList texts;
    for (const auto& question : questions)
      if (question.kind == kind) texts << question.title + u'|' + question.text;
    return texts;
  }
  QStringList messages() const { return asked(QStringLiteral("message")); }
  static QString message(const QString& title, const QString& text) { return title + u'|' + text; }

private:
  // The bar owns the menus and actions made in SetUp(), so each test starts with new items and no
  // enabled state carries over.
  QMenuBar mBar;
};

// --- Menus -----------------------------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, MenuItemsFollowTheBarOnEachOpeningOfTheMenuBar) {
  // One list per condition: items that need no bar, items that need at least one patch, and items
  // that need every patch measured. The last list holds items that none of the four bars enables.
  const QStringList always = {"FilekImportCGATs", "FileImportresultsfromfile"};
  const QStringList withRows = {"FileSaveColorBar", "ExportExportColorBarTemplate"};
  const QStringList whenComplete = {"FileSave", "EditUpdatereferences", "FilePrint", "ExportExportQCResults",
                                    "ExportSaveToCXF", "ExportSaveMSExcel", "ExportSaveCSV", "ExportkSaveTabDelim"};
  const QStringList never = {"ExportLibrary", "ExportASE", "EditApplySCCA"};
  struct Case {
    const char* bar;
    int patches, measured;
    bool pageSetup;
  } cases[] = {{"empty", 0, 0, false}, {"one unmeasured", 2, 1, false}, {"complete", 2, 2, false},
               {"complete, page set up", 2, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    // The core exists only inside the iteration that needs it, so the other cases run without one
    // created here and without a saved printer setup.
    std::optional<AppCore> app;
    if (c.pageSetup) {
      app.emplace();
      // Assigning a default-constructed layout is enough: what enables direct printing is that a
      // setup has been stored, not what it contains.
      app->SavedPrinterSetup() = QPageLayout();
    }
    // Each item starts in the state opposite to what the empty bar calls for: the always items
    // disabled, the rest enabled. An opening of the menu that updated nothing would fail on the
    // first case.
    for (QAction* item : MenuItems::applicationMenuBar()->findChildren<QAction*>()) item->setEnabled(!always.contains(item->objectName()));
    showBar(c.patches, c.measured);
    openMenuBar();
    // The count has to be checked separately, because an empty bar has 0 measured of 0 patches and
    // would otherwise pass as complete. With 2 patches and 1 measured the result is false.
    const bool complete = c.patches > 0 && c.measured == c.patches;
    for (const QString& name : always) EXPECT_TRUE(action(name)->isEnabled()) << name.toStdString();
    for (const QString& name : withRows) EXPECT_EQ(action(name)->isEnabled(), c.patches > 0) << name.toStdString();
    for (const QString& name : whenComplete) EXPECT_EQ(action(name)->isEnabled(), complete) << name.toStdString();
    // These bars have no substrate, so substrate correction is never possible.
    for (const QString& name : never) EXPECT_FALSE(action(name)->isEnabled()) << name.toStdString();
    // Direct printing needs both conditions: the complete bar without a page setup still leaves
    // the item disabled.
    EXPECT_EQ(action(QStringLiteral("FileDirectPrint"))->isEnabled(), complete && c.pageSetup);
  }
}

TEST_F(ColorToolCommandsTest, AnotherPanelOnShowLeavesTheItemsAndIgnoresTheCommands) {
  // From here on the panel counts as not on show, so the menu items belong to another panel and
  // this one must neither update them nor act on them.
  tool->isShowing = false;
  action(QStringLiteral("FileSaveColorBar"))->setEnabled(false);
  // This is the telling item: with the panel on show, opening the menu would disable it, as the
  // test above expects for all its bars. Staying enabled proves that the update was skipped.
  action(QStringLiteral("ExportASE"))->setEnabled(true);
  openMenuBar();
  EXPECT_FALSE(action(QStringLiteral("FileSaveColorBar"))->isEnabled());
  EXPECT_TRUE(action(QStringLiteral("ExportASE"))->isEnabled());

  for (const char* name : {"FileImportresultsfromfile", "FilekImportCGATs", "FileSave", "FileSaveColorBar",
                           "FilePrint", "FileDirectPrint"})
    action(QString::fromLatin1(name))->trigger();
  // No question and no event means that each command stopped before its first visible step, such
  // as asking for a file.
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(ColorToolCommandsTest, SaveColorBarOnAnEmptyBarSaysThereIsNothingToSave) {
  action(QStringLiteral("FileSaveColorBar"))->trigger();
  EXPECT_EQ(messages(), QStringList{message(Translations::kCannotSave(), Translations::kColorBarDataNotDefined())});
}

// --- Importing a measured job --------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, AJobFileReadsBackWithItsPatchesAndSamplesFixed) {
  // The job has 3 measured patches and the bar on show 2 unmeasured ones, so the count alone tells
  // whether the file replaced the bar. With no reading to lose, the open-file question is the only
  // step before the import.
  const PatchSetPtr job = bar(3, 3);
  const QString file = path(QStringLiteral("job.vexom"));
  ASSERT_TRUE(job->saveJobFile(file));
  showBar(2);

  answer = file;
  action(QStringLiteral("FileImportresultsfromfile"))->trigger();
  ASSERT_EQ(asked(QStringLiteral("open-file")).size(), 1);
  // The offered file filter has to include the extension that the test saved under.
  EXPECT_TRUE(questions.first().choices.join(u';').contains(QStringLiteral("*.vexom")));
  const PatchSetPtr read = shown();
  ASSERT_EQ(read->count(), 3);
  for (qint64 i = 0; i < 3; ++i) {
    const Patch original = job->getPatchAtIdx(i);
    const Patch back = read->getPatchAtIdx(i);
    EXPECT_EQ(back->Title, original->Title);
    ASSERT_TRUE(back->SampleValue());
    // Coordinates are compared exactly, without a tolerance, so a sample has to survive writing
    // and reading with no rounding.
    EXPECT_EQ(back->SampleValue()->GetCoordinates(), original->SampleValue()->GetCoordinates());
    // Reading a job marks its patches as fixed, although the test did not set this on the patches
    // it saved. The Clear check at the end of the test depends on it.
    EXPECT_TRUE(back->fixed);
  }
  EXPECT_EQ(list().SelectedRowIndex(), 0);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events.first().first, QStringLiteral("import"));
  // An event is a name with a list of key and value pairs. The first value tells the kind of
  // import: this text for a job file, "CGATS" for a chart.
  EXPECT_EQ(events.first().second.first().second.toString(), QStringLiteral("color bar template"));

  // Fixed patches keep their measurements through Clear.
  answer = int(T7NMessageBoxThreeWay::Alternate);
  emit tool->ClearButton()->Pressed();
  for (const Patch& patch : shown()->getAllPatches()) EXPECT_TRUE(patch->SampleValue());
}

TEST_F(ColorToolCommandsTest, AJobFileThatIsNoJobOrACancelledChoiceLeavesTheBar) {
  const PatchSetPtr before = showBar(2);
  // The content is well-formed JSON with another patch set type, so the refusal has to come from
  // what the file says and not from a parse error.
  answer = write(QStringLiteral("other.vexom"), "{\"patchsettype\":\"something else\"}");
  action(QStringLiteral("FileImportresultsfromfile"))->trigger();
  EXPECT_EQ(messages(), QStringList{message(Translations::kCannotOpen(), Translations::kProblemOpening())});

  // A null QVariant stands for a cancelled file choice. Both import commands must then return with
  // the same bar object on show and no event recorded.
  answer = QVariant();
  action(QStringLiteral("FileImportresultsfromfile"))->trigger();
  action(QStringLiteral("FilekImportCGATs"))->trigger();
  EXPECT_EQ(shown(), before);
  EXPECT_TRUE(events.isEmpty());
}

// --- Importing CGATS -----------------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, CGATSSpectraBecomeMeasuredReferencesWithoutAProfile) {
  QString columns = QStringLiteral("SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B");
  // The loop adds 36 columns, 380 to 730 in steps of 10. The bands appended to each data line must
  // match that number, because a line with too few fields makes the import refuse the file.
  for (int nm = 380; nm <= 730; nm += 10) columns += QStringLiteral("\tSPECTRAL_NM%1").arg(nm);
  QStringList data;
  for (int i = 0; i < 3; ++i) {
    // The comparison yields 0 or 1, so sample 0 is 100 cyan, sample 1 is 100 magenta and sample 2
    // is 100 yellow. The Lab fields are the same 50, 0, 0 on every line, to be recognisable if
    // they were used in place of the spectrum.
    QStringList fields = {QString::number(i + 1), QString::number(100 * (i == 0)), QString::number(100 * (i == 1)),
                          QString::number(100 * (i == 2)), QStringLiteral("0"), "50", "0", "0"};
    // The three samples pass 620, 530 and 440, so each gets a different spectrum.
    for (double band : inkBands(620 - 90 * i, 1)) fields << QString::number(band, 'f', 5);
    data << fields.join(u'\t');
  }
  // The keyword values carry quotes, a tab and surrounding blanks on purpose. The checks expect
  // the bare values: Press check, D65 and 10.
  showBar(4);
  importByMenu(cgats({QStringLiteral("DESCRIPTOR \"Press check\""), QStringLiteral("ILLUMINATION_NAME \t D65 "),
                      QStringLiteral("OBSERVER_ANGLE\t10")},
                     columns, data));

  const PatchSetPtr imported = shown();
  ASSERT_EQ(imported->count(), 3);
  // The one question is the file choice itself. The four patches replaced here are unmeasured.
  EXPECT_TRUE(questions.size() == 1 && messages().isEmpty());  // no measurement to lose: no question
  const auto tolerances = imported->getTolerances();
  // The import gives the bar a tolerance set of its own. Its illuminant, observer and empty
  // profile name must not reach the set the application is using.
  EXPECT_NE(tolerances, current());
  EXPECT_TRUE(tolerances->CMYKProfileName.isEmpty());
  EXPECT_EQ(tolerances->defaultIll, QStringLiteral("D65"));
  EXPECT_EQ(tolerances->DefaultObs, QStringLiteral("10"));
  for (const Patch& patch : imported->getAllPatches()) {
    ASSERT_TRUE(patch->ReferenceValue());
    EXPECT_FALSE(patch->SampleValue());
    EXPECT_TRUE(patch->ProcessValue->iccProfileName.isEmpty());
    EXPECT_NE(patch->ProcessLab->L(), 50);  // from the spectrum, not the file's Lab
    EXPECT_EQ(patch->ProcessLab->Illuminant(), QStringLiteral("D65"));
  }
  // Patch 0 is the solid cyan, 100/0/0/0, and the import has to classify it as a primary.
  EXPECT_EQ(imported->getPatchAtIdx(0)->PatchType, ColorBarPatchDefinition::PatchTypes::Primary);
  EXPECT_EQ(tool->ColorMeasurementDashboard1()->getJobName(), QStringLiteral("Press check"));
  EXPECT_EQ(rowLabel(), QStringLiteral("1 Row"));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events.first().second.first().second.toString(), QStringLiteral("CGATS"));
}

TEST_F(ColorToolCommandsTest, CGATSLabValuesAreTakenAsTheyAreAndCMYKOnlyGoesThroughTheProfile) {
  importByMenu(cgats({}, cmykLabColumns(), cmykLab({10, 20})));
  ASSERT_EQ(shown()->count(), 2);
  // The second sample has L = 80 - 1 = 79 and b = -5. Integers compare equal here because file Lab
  // values are taken over without any conversion.
  const Patch fromLab = shown()->getPatchAtIdx(1);
  EXPECT_FALSE(fromLab->ReferenceValue());
  EXPECT_EQ(fromLab->ProcessLab->L(), 79);
  EXPECT_EQ(fromLab->ProcessLab->b(), -5);

  // The next file has no DESCRIPTOR line, so the job name entered before it has to survive the
  // import.
  tool->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Kept"));
  importByMenu(cgats({QStringLiteral("LGOROWLENGTH 2")}, QStringLiteral("SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K"),
                     {QStringLiteral("1\t100\t0\t0\t0"), QStringLiteral("2\t0\t100\t0\t0")}));
  ASSERT_EQ(shown()->count(), 2);
  const Patch cyan = shown()->getPatchAtIdx(0);
  EXPECT_EQ(cyan->ProcessValue->iccProfileName, current()->CMYKProfileName);
  EXPECT_FALSE(current()->CMYKProfileName.isEmpty());
  // The expected Lab runs through the application's own transform, so the test follows whatever
  // profile is configured and holds no fixed colour numbers.
  const auto expected = T7NCM::CMYK2Lab(std::make_shared<CMCMYK>(100, 0, 0, 0), current()->CMYK2LabTransformApp);
  EXPECT_NEAR(cyan->ProcessLab->L(), expected->L(), 1e-9);
  EXPECT_NEAR(cyan->ProcessLab->a(), expected->a(), 1e-9);
  EXPECT_EQ(shown()->getTolerances()->CMYKProfileName, current()->CMYKProfileName);
  // Two rows of one patch each are one row.
  EXPECT_EQ(shown()->Rows, 1);
  EXPECT_EQ(tool->ColorMeasurementDashboard1()->getJobName(), QStringLiteral("Kept"));
}

TEST_F(ColorToolCommandsTest, CGATSIlluminantAndObserverForms) {
  // Observer 10 is chosen to differ from the "2" the reader reports for a file without one. An
  // observer of 10 after "2 deg" can then only be the application's value, used because the text
  // is not a number.
  current()->DefaultObs = QStringLiteral("10");
  current()->defaultIll = QStringLiteral("D50");
  struct Case {
    QStringList keywords;
    const char* illuminant;
    const char* observer;
  } cases[] = {
      {{}, "D50", "2"},  // the reader reports observer "2" when the file names none
      {{"ILLUMINATION_NAME \"Na\"", "OBSERVER_ANGLE 10.0"}, "D50", "10"},
      {{"ILLUMINATION_NAME F12", "OBSERVER_ANGLE 2 deg"}, "F12", "10"},
      {{"ILLUMINATION_NAME D65", "OBSERVER_ANGLE 2"}, "D65", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords.join(u',').toStdString());
    importByMenu(cgats(c.keywords, cmykLabColumns(), cmykLab({10, 20})));
    ASSERT_EQ(shown()->count(), 2);
    EXPECT_EQ(shown()->getTolerances()->defaultIll, QString::fromLatin1(c.illuminant));
    EXPECT_EQ(shown()->getTolerances()->DefaultObs, QString::fromLatin1(c.observer));
    // The observer has to reach the Lab values of the patches too, not just the tolerance set, or
    // the two would describe different viewing conditions.
    EXPECT_EQ(shown()->getPatchAtIdx(0)->ProcessLab->Observer(), QString::fromLatin1(c.observer));
  }
  EXPECT_EQ(current()->DefaultObs, QStringLiteral("10"));  // the application's set stays
}

TEST_F(ColorToolCommandsTest, CGATSFilesThatCannotBeUsedSayWhyAndLeaveTheBar) {
  // Five columns. The short line in the table has only four fields, and it spoils the whole file
  // even though the line before it is good; a single "NA" does the same. No part of such a chart
  // is imported.
  const QString cmyk = QStringLiteral("SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K");
  struct Case {
    const char* file;
    QString columns;
    QStringList data;
    QString title, text;
  } cases[] = {
      {"RGB", QStringLiteral("SAMPLE_ID\tRGB_R\tRGB_G\tRGB_B"), {QStringLiteral("1\t255\t0\t0")},
       Translations::kInvalidColorSpace(), Translations::kOnlyCMYKProfiles()},
      {"no device values", QStringLiteral("SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B"), {QStringLiteral("1\t50\t0\t0")},
       Translations::kCannotRead(), Translations::kNoColorsInFile()},
      {"a short line", cmyk, {QStringLiteral("1\t10\t0\t0\t0"), QStringLiteral("2\t20\t0\t0")},
       Translations::kCannotRead(), Translations::kNoColorsInFile()},
      {"a value that is no number", cmykLabColumns(), {QStringLiteral("1\t10\t0\t0\t0\t50\t0\t0"),
                                                       QStringLiteral("2\t20\t0\t0\t0\tNA\t0\t0")},
       Translations::kCannotRead(), Translations::kNoColorsInFile()},
      {"an empty data block", cmyk, {}, Translations::kCannotRead(), Translations::kNoColorsInFile()},
  };
  // One patch is measured, so the checks below can also show that a refused file costs no reading.
  const PatchSetPtr before = showBar(3, 1);
  tool->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Kept"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Cleared for each case so that messages() holds only what this file caused.
    questions.clear();
    // Each file also carries a job name and a row length. If the import applied its keywords
    // before it had accepted the data, the job name check below would catch it.
    importByMenu(cgats({QStringLiteral("DESCRIPTOR other"), QStringLiteral("LGOROWLENGTH 1")}, c.columns, c.data));
    EXPECT_EQ(messages(), QStringList{message(c.title, c.text)});
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(list().RowCount(), 3);
    EXPECT_TRUE(before->getPatchAtIdx(0)->SampleValue());
    EXPECT_EQ(tool->ColorMeasurementDashboard1()->getJobName(), QStringLiteral("Kept"));
  }
}

TEST_F(ColorToolCommandsTest, CGATSDuplicatesKeepTheFirstOfEachCMYKAndAreCounted) {
  // In the first case the cyans at positions 2 and 4 repeat the 10 at position 0, so 10, 20, 30
  // stay and 2 are reported. One removed patch has a title and text of its own. In the last case a
  // difference of 0.0001 still makes a separate build.
  struct Case {
    QList<double> cyans;
    QList<double> kept;
    QString title, text;
  } cases[] = {
      {{10, 20, 10, 30, 10}, {10, 20, 30}, Translations::kDuplicatePatches(), QStringLiteral("2 patches were removed.")},
      {{10, 20, 10}, {10, 20}, Translations::kDuplicatePatch(), Translations::kOnePatchWasRemoved()},
      {{10, 10.001, 10.0001}, {10, 10.001, 10.0001}, {}, {}},
  };
  for (const Case& c : cases) {
    questions.clear();
    importByMenu(cgats({}, cmykLabColumns(), cmykLab(c.cyans)));
    QList<double> kept;
    for (const Patch& patch : shown()->getAllPatches()) kept << patch->ProcessValue->Cyan();
    EXPECT_EQ(kept, c.kept);
    // An empty title in the table stands for no message at all: without duplicates the import
    // stays silent.
    EXPECT_EQ(messages(), c.title.isEmpty() ? QStringList() : QStringList{message(c.title, c.text)});
  }
}

TEST_F(ColorToolCommandsTest, CGATSRowLengthSetsTheRowsAndTheOrder) {
  // Reads the order back from the bar. In this test each cyan equals the sample's position in the
  // file, so the list shows directly which sample went where.
  const auto cyansOf = [this] {
    QList<double> cyans;
    for (const Patch& patch : shown()->getAllPatches()) cyans << patch->ProcessValue->Cyan();
    return cyans;
  };
  QList<double> cyans;
  for (int i = 0; i < 24; ++i) cyans << i;
  importByMenu(cgats({QStringLiteral("LGOROWLENGTH\t4")}, cmykLabColumns(), cmykLab(cyans)));
  EXPECT_EQ(shown()->Rows, 4);
  EXPECT_EQ(rowLabel(), QStringLiteral("4 Rows"));
  // A length of 4 for 24 samples means 4 rows of 6, and file order runs down the columns. The
  // first row takes every fourth sample, 0, 4, 8, 12, 16, 20, and the second begins with 1.
  EXPECT_EQ(cyansOf().mid(0, 7), (QList<double>{0, 4, 8, 12, 16, 20, 1}));

  // With 24 rows for 24 samples each row would hold a single patch, and this is shown as one row,
  // as in the two-patch case of the profile test.
  importByMenu(cgats({QStringLiteral("LGOROWLENGTH 24")}, cmykLabColumns(), cmykLab(cyans)));
  EXPECT_EQ(rowLabel(), QStringLiteral("1 Row"));

  // Without a row length: file order, one row.
  importByMenu(cgats({}, cmykLabColumns(), cmykLab(cyans)));
  EXPECT_EQ(shown()->Rows, 1);
  EXPECT_EQ(cyansOf(), cyans);

  // A short last row loses no sample.
  importByMenu(cgats({QStringLiteral("LGOROWLENGTH 3")}, cmykLabColumns(), cmykLab({0, 1, 2, 3, 4, 5, 6})));
  // With 7 samples and length 3 the rows are 0, 3, 6, then 1, 4, then 2, 5. The last two rows are
  // one short, and stepping past the end of the file must not add or drop a patch.
  EXPECT_EQ(cyansOf(), (QList<double>{0, 3, 6, 1, 4, 2, 5}));
  EXPECT_EQ(rowLabel(), QStringLiteral("3 Rows"));

  // The label tells the rows the list draws: 4 patches asked in 3 rows lie in 2 rows of 2.
  for (const auto& [length, label] : {std::pair{2, "2 Rows"}, std::pair{3, "2 Rows"}}) {
    importByMenu(cgats({QStringLiteral("LGOROWLENGTH %1").arg(length)}, cmykLabColumns(), cmykLab({0, 1, 2, 3})));
    EXPECT_EQ(rowLabel(), QString::fromLatin1(label)) << length;
    ASSERT_TRUE(list().GetStripReference());
    // The label and the strip reference have to agree on the number of rows, since both describe
    // the same drawing of the bar.
    EXPECT_EQ(list().GetStripReference()->RowCount, 2) << length;
  }
}

// --- Dropping files --------------------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, CxF3DroppedOnAnEmptyBarMakesAtMostTwentyReferences) {
  // Together the files hold 24 colours. They are taken in the order dropped up to 20, that is A0
  // to A11 and then B0 to B7, so index 12 is B0 and the last four are left out with a message.
  drop({cxf(QStringLiteral("first.cxf"), spectra(12, "A")), cxf(QStringLiteral("second.cxf"), spectra(12, "B"))});
  ASSERT_EQ(list().RowCount(), 20);
  EXPECT_EQ(shown()->getPatchAtIdx(0)->Title, QStringLiteral("A0"));
  EXPECT_EQ(shown()->getPatchAtIdx(12)->Title, QStringLiteral("B0"));
  EXPECT_TRUE(shown()->getPatchAtIdx(19)->ReferenceValue());
  EXPECT_EQ(list().SelectedRowIndex(), 0);
  EXPECT_EQ(messages(), QStringList{message({}, QStringLiteral("Only 20 samples can be imported this way.\nThe "
                                                               "remainer were left out."))});

  questions.clear();
  // Index -1 deletes all rows. The bar has to be empty again, because on a bar with patches the
  // colours would become samples and not new references.
  list().Delete(-1);
  // Exactly 20 colours is within the limit and gives no message. The upper-case extension has to
  // be recognised as well.
  drop({cxf(QStringLiteral("Twenty.CXF"), spectra(20, "C"))});
  EXPECT_EQ(list().RowCount(), 20);
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ColorToolCommandsTest, CxF3DroppedOnABarBecomesTheSamplesPositionByPosition) {
  const PatchSetPtr set = showBar(8);
  drop({cxf(QStringLiteral("five.cxf"), spectra(5, "S"))});
  // Five samples on eight patches fill positions 0 to 4 and leave the rest unmeasured. The names
  // of the colours play no part in the matching.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bool(set->getPatchAtIdx(i)->SampleValue()), i < 5) << i;
  // Over the five unsaved readings only once they are discarded.
  answer = int(T7NMessageBoxThreeWay::Action);
  // Ten colours meet eight patches: all eight are measured and the two extra ones are dropped
  // without a message. The bar object stays the same, since the samples are written into its
  // patches.
  drop({cxf(QStringLiteral("ten.cxf"), spectra(10, "T"))});
  EXPECT_EQ(asked(QStringLiteral("T7NMessageBoxThreeWay")).size(), 1);
  EXPECT_EQ(questions.last().choices.first(), Translations::kDiscard());
  for (const Patch& patch : set->getAllPatches()) EXPECT_TRUE(patch->SampleValue());
  EXPECT_EQ(shown(), set);
  EXPECT_TRUE(messages().isEmpty());

  const PatchSetPtr fresh = showBar(3);
  // Colours without a spectrum go to simpleSample and leave SampleValue() empty, so these patches
  // do not count as measured. The third patch has no colour at its position and gets neither.
  drop({cxf(QStringLiteral("lab.cxf"), {lab(50, 10, 10), lab(60, 0, 0)})});
  EXPECT_FALSE(fresh->getPatchAtIdx(0)->SampleValue());
  ASSERT_TRUE(fresh->getPatchAtIdx(1)->simpleSample);
  EXPECT_EQ(fresh->getPatchAtIdx(1)->simpleSample->L(), 60);
  EXPECT_FALSE(fresh->getPatchAtIdx(2)->simpleSample);
}

TEST_F(ColorToolCommandsTest, OtherDropsGoToTheCGATSImportOrEndQuietly) {
  const QString chart = cgats({}, cmykLabColumns(), cmykLab({10, 20, 30}));
  const QString spots = cxf(QStringLiteral("spots.cxf"), spectra(4, "S"));
  drop({chart, spots});
  // Three rows come from the chart, where the CxF3 file would have given four. Its spectra are not
  // added either, as the missing reference value shows.
  EXPECT_EQ(list().RowCount(), 3);
  EXPECT_FALSE(shown()->getPatchAtIdx(0)->ReferenceValue());

  const PatchSetPtr before = shown();
  // Files that do not exist end the drop without a question or a message, for either extension.
  drop({path(QStringLiteral("gone.cxf"))});
  drop({path(QStringLiteral("gone.txt"))});
  EXPECT_TRUE(questions.isEmpty());

  // A file that is not CxF3, and one that declares a document type, yield no colour.
  list().Delete(-1);
  drop({write(QStringLiteral("broken.cxf"), "<cc:CxF><unclosed>"),
        write(QStringLiteral("dtd.cxf"), "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                        "<x>&e;</x>")});
  // Both files fail, yet the drop reports once for all of them together.
  EXPECT_EQ(messages(), QStringList{message({}, QStringLiteral("No values could be imported"))});
  EXPECT_EQ(list().RowCount(), 0);
  Q_UNUSED(before);
}

// --- Builder and G7 hooks --------------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, AStoredBarReplacesTheBarWithItsNameRowsAndMetadata) {
  tool->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Before"));
  // Metadata present beforehand has to be replaced, not merged: the check below expects only the
  // pair of the stored bar.
  tool->ColorMeasurementDashboard1()->setMetadata({{QStringLiteral("Old"), QStringLiteral("1")}});
  struct Case {
    const char* name;
    qint64 rows;
    const char* label;
    const char* jobName;
  } cases[] = {{"  Stored bar ", 0, "1 Row", "Stored bar"}, {"   ", 1, "1 Row", "Stored bar"}, {"Four", 4, "4 Rows", "Four"}};
  answer = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PatchSetPtr stored = bar(4);
    stored->Name = QString::fromLatin1(c.name);
    stored->Rows = c.rows;
    stored->setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
    emit tool->ColorBarBuilder1()->AddPatchSet(stored);
    EXPECT_EQ(shown(), stored);
    EXPECT_EQ(stored->Rows, std::max<qint64>(c.rows, 1));
    EXPECT_EQ(rowLabel(), QString::fromLatin1(c.label));
    EXPECT_EQ(tool->ColorMeasurementDashboard1()->getJobName(), QString::fromLatin1(c.jobName));
    EXPECT_EQ(tool->ColorMeasurementDashboard1()->getMetadata(),
              (QList<PatchSet::MetadataPair>{{QStringLiteral("Press"), QStringLiteral("4")}}));
    EXPECT_EQ(list().SelectedRowIndex(), 0);
    // The flag is raised only while a bar is being exchanged. Were it left set, later strip
    // updates would stay suppressed.
    EXPECT_FALSE(tool->SuppressStripUpdateMessages);
  }
  // The first replaced an empty bar without a question; the others asked.
  EXPECT_EQ(asked(QStringLiteral("T7NMessageBoxConfirm")).size(), 2);
}

TEST_F(ColorToolCommandsTest, AStoredBarAsksBeforeReplacingAndWarnsOfOtherTolerances) {
  const PatchSetPtr work = showBar(2);
  answer = false;
  emit tool->ColorBarBuilder1()->AddPatchSet(bar(3));
  EXPECT_EQ(asked(QStringLiteral("T7NMessageBoxConfirm")),
            QStringList{message(Translations::kConfirm(), Translations::kReplaceColorBarConfirmation() +
                                                              QStringLiteral("\n\n") + Translations::kCannotBeUndone())});
  EXPECT_EQ(shown(), work);

  questions.clear();
  answer = true;
  const PatchSetPtr other = bar(2);
  // The change is made on a copy. Editing current() itself would alter the application's set, and
  // the two would no longer differ.
  auto tolerances = current()->Copy();
  tolerances->ToleranceSpot = 7.5;
  other->setTolerances(tolerances);
  emit tool->ColorBarBuilder1()->AddPatchSet(other);
  EXPECT_EQ(shown(), other);
  // The warning does not stop the exchange; the bar with other tolerances is already on show.
  EXPECT_EQ(messages(), QStringList{message(Translations::kAttention(), Translations::kToleranceMismatch())});

  questions.clear();
  emit tool->ColorBarBuilder1()->AddPatchSet(bar(2));
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ColorToolCommandsTest, BuilderPatchesAreAppendedAndTheBarIsAnsweredNeverNone) {
  // Asked while the bar is still empty: the builder must get a set with no patches, never a null
  // pointer.
  const PatchSetPtr set = tool->ColorBarBuilder1()->GetPatchSet();
  ASSERT_TRUE(set);
  EXPECT_EQ(tool->ColorBarBuilder1()->getTolerances(), current());

  emit tool->ColorBarBuilder1()->AddPatches({});
  EXPECT_EQ(list().RowCount(), 0);
  emit tool->ColorBarBuilder1()->AddPatches(bar(3)->getAllPatches());
  EXPECT_EQ(list().RowCount(), 3);
  // The first patches on an empty bar select row 0. Appending to a bar with rows keeps the
  // selection, so row 2 stays selected when 3 patches grow to 5.
  EXPECT_EQ(list().SelectedRowIndex(), 0);
  list().setSelectedRowIndex(2);
  emit tool->ColorBarBuilder1()->AddPatches(bar(2)->getAllPatches());
  EXPECT_EQ(shown()->count(), 5);
  EXPECT_EQ(list().SelectedRowIndex(), 2);
  EXPECT_FALSE(tool->SuppressStripUpdateMessages);

  tool->PagePanel1()->setCurrentIndex(1);
  emit tool->ColorBarBuilder1()->dismissMe();
  // Dismissing the builder brings the panel back to its first page.
  EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0);
}

TEST_F(ColorToolCommandsTest, TheG7ReportAsksToSaveFirstAndGetsNoBarWhenDeclinedOrIncomplete) {
  showBar(2, 1);
  answer = false;
  // Declining to save gives the report no bar. The confirmed attempt below also gives none,
  // because only one of the two patches is measured.
  EXPECT_FALSE(tool->G7()->getPatchSet());
  ASSERT_EQ(asked(QStringLiteral("T7NMessageBoxConfirm")).size(), 1);
  EXPECT_TRUE(questions.first().title == QStringLiteral("Job not saved."));
  EXPECT_TRUE(questions.first().text.endsWith(QStringLiteral("\n\n") + Translations::kCannotBeUndone()));
  answer = true;
  EXPECT_FALSE(tool->G7()->getPatchSet());
}

// --- Removing and clearing -------------------------------------------------------------------------

TEST_F(ColorToolCommandsTest, RemoveAsksByTheNumberOfRowsAndDoesWhatIsAnswered) {
  // The answer's type follows the dialog: a bool for the yes/no question asked for a single row,
  // an enum value as int for the three-way one. An empty bar gets the three-way question too.
  struct Case {
    const char* what;
    int rows, selected;
    QVariant answer;
    int rowsAfter;
    const char* kind;
  } cases[] = {
      {"one row, declined", 1, 0, false, 1, "T7NMessageBoxConfirm"},
      {"one row, confirmed", 1, 0, true, 0, "T7NMessageBoxConfirm"},
      {"cancelled", 3, 1, int(T7NMessageBoxThreeWay::Cancelled), 3, "T7NMessageBoxThreeWay"},
      {"selected", 3, 1, int(T7NMessageBoxThreeWay::Action), 2, "T7NMessageBoxThreeWay"},
      {"all", 3, 1, int(T7NMessageBoxThreeWay::Alternate), 0, "T7NMessageBoxThreeWay"},
      {"selected, none selected", 3, -1, int(T7NMessageBoxThreeWay::Action), 3, "T7NMessageBoxThreeWay"},
      {"no rows", 0, -1, int(T7NMessageBoxThreeWay::Alternate), 0, "T7NMessageBoxThreeWay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    questions.clear();
    const PatchSetPtr set = showBar(c.rows);
    list().setSelectedRowIndex(c.selected);
    // Only the case that leaves two rows uses this patch; there, removing row 1 of 3 moves it from
    // index 2 to index 1. For shorter bars the index lies past the end and the result is not
    // looked at.
    const Patch kept = set->getPatchAtIdx(2);
    answer = c.answer;
    emit tool->RemoveButton()->Pressed();
    EXPECT_EQ(list().RowCount(), c.rowsAfter);
    EXPECT_EQ(shown()->count(), c.rowsAfter);
    // Exactly one question per press, including the cases where the answer changes nothing, such
    // as removing the selected row with none selected.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().kind, QString::fromLatin1(c.kind));
    EXPECT_TRUE(questions.first().text.endsWith(QStringLiteral("\n\n") + Translations::kCannotBeUndone()));
    if (c.rowsAfter == 2) {
      EXPECT_EQ(shown()->getPatchAtIdx(1), kept);
    }
  }
}

TEST_F(ColorToolCommandsTest, ClearAsksByWhatIsMeasuredAndClearsWhatIsAnswered) {
  // With exactly one measured patch a yes/no question is enough, worded differently depending on
  // whether that patch is the selected one. With none or several measured the three-way question
  // offers the selected patch or all of them.
  const QString confirmSelected = message(Translations::kConfirm(), Translations::kSureClearMeasurement() +
                                                                        QStringLiteral("\n\n") + Translations::kCannotBeUndone());
  const QString confirmOne = message(Translations::kConfirm(), Translations::kSureClearMeasurements() +
                                                                   QStringLiteral("\n\n") + Translations::kCannotBeUndone());
  const QString threeWay = message(Translations::kClearMeasurements(), Translations::kClearSelectedOrAll() +
                                                                          QStringLiteral("\n\n") + Translations::kCannotBeUndone());
  struct Case {
    const char* what;
    QList<int> measured;
    int selected;
    QVariant answer;
    QString question;
    QList<int> measuredAfter;
  } cases[] = {
      {"only the selected, confirmed", {1}, 1, true, confirmSelected, {}},
      {"only the selected, declined", {1}, 1, false, confirmSelected, {1}},
      {"only another, confirmed", {2}, 0, true, confirmOne, {}},
      {"none measured", {}, 0, int(T7NMessageBoxThreeWay::Cancelled), threeWay, {}},
      {"three, selected", {0, 1, 2}, 1, int(T7NMessageBoxThreeWay::Action), threeWay, {0, 2}},
      {"three, all", {0, 1, 2}, 1, int(T7NMessageBoxThreeWay::Alternate), threeWay, {}},
      {"three, cancelled", {0, 1, 2}, 1, int(T7NMessageBoxThreeWay::Cancelled), threeWay, {0, 1, 2}},
      {"three, selected, none selected", {0, 1, 2}, -1, int(T7NMessageBoxThreeWay::Action), threeWay, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    questions.clear();
    const PatchSetPtr set = showBar(3);
    // The samples are set directly on the patches after the bar is shown, so any combination of
    // positions can be measured, not only the leading ones that bar() allows.
    for (int i : c.measured) set->getPatchAtIdx(i)->setSampleValue(ink(0, 1));
    list().setSelectedRowIndex(c.selected);
    answer = c.answer;
    emit tool->ClearButton()->Pressed();
    // The two kinds are joined so that a single comparison proves both the right wording and that
    // no second dialog of the other kind appeared.
    const QStringList texts = asked(QStringLiteral("T7NMessageBoxConfirm")) + asked(QStringLiteral("T7NMessageBoxThreeWay"));
    EXPECT_EQ(texts, QStringList{c.question});
    QList<int> measuredAfter;
    for (int i = 0; i < 3; ++i)
      if (set->getPatchAtIdx(i)->SampleValue()) measuredAfter << i;
    EXPECT_EQ(measuredAfter, c.measuredAfter);
    // Clearing takes readings away but never patches.
    EXPECT_EQ(set->count(), 3);
  }
}

// --- Picture ---------------------------------------------------------------------------------------

using ColorToolImportScreenshotsTest = ScreenshotsOf<ColorToolCommandsTest>;

TEST_P(ColorToolImportScreenshotsTest, AfterACGATSImport) {
  QList<double> cyans;
  // Cyans run 0, 8, 16 up to 88, all different, so no patch is removed as a duplicate. With row
  // length 3 the picture shows 3 rows of 4.
  for (int i = 0; i < 12; ++i) cyans << 8 * i;
  importByMenu(cgats({QStringLiteral("DESCRIPTOR \"Proof 12\""), QStringLiteral("LGOROWLENGTH 3")}, cmykLabColumns(),
                     cmykLab(cyans)));
  save(*tool, QStringLiteral("qc-cgats-import"));
}

// Bool() runs the picture test twice, once for each appearance, and appearanceName labels the two
// runs.
INSTANTIATE_TEST_SUITE_P(Appearances, ColorToolImportScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
