// The saved colour bar page: listing the stored bars under the filter with the preview of the
// chosen one, importing template files the model writes (and refusing damaged ones), deleting
// after a question, and applying a copy of a stored bar.
#include <QFile>

#include "BuilderHostFixture.h"
#include "QCPanelHost.h"
#include "colour/CMLab.h"
#include "controls/FileTypes.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/ModelSettings.h"
#include "platform/T7NPrivacy.h"
#include "preferences/StorageSettings.h"

namespace {

// Both texts have the form takeMessages() returns: title, colon, text. The first is told when the
// chosen file does not yield a bar with patches, the second when the file reads well but the store
// does not take the bar.
const QString kCannotOpen = "Cannot open: There was a problem opening this color bar.";
const QString kCannotImport = "Cannot import: There was a problem importing this color bar.";

// A builder whose application keeps its colour bars in a colour-bar database of its own.
class ColorBarBuilderColorBarsTest : public BuilderHostTest {
protected:
  void SetUp() override {
    BuilderHostTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // asked for here before anything is built on it.
    if (HasFatalFailure()) return;
    // T7NApp::ColorBars() is shared by the whole application, so each test installs a database
    // file of its own. store() and storedRows() go through it, and so do the page's import and
    // delete, which is how tests make those two fail.
    T7NApp::setColorBars(T7NApp::ColorBarDB().GetDatabase(
        path("colorbars.db"), StorageSettings::colorBarDatabaseKey(), T7NApp::ColorBarDB::kVersion));
    ASSERT_TRUE(T7NApp::ColorBars());
    // The open-file question names the template type, as the running program registers it.
    FileTypes::_Initialize();
  }

  // A bar of spot patches with those names, under the test tolerances.
  std::shared_ptr<PatchSet> makeBar(const QString& name, const QStringList& patches) {
    auto set = std::make_shared<PatchSet>();
    set->setTolerances(testTolerances());
    set->Name = name;
    for (const QString& title : patches) {
      // Each patch gets the same Lab value and takes its title from lab->name, so the bars made
      // here differ only in name, titles and number of patches.
      auto lab = std::make_shared<CMLab>(50, 10, -10, "D50", "2");
      lab->name = title;
      set->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab, 100), false);
    }
    return set;
  }
  // Puts the bar into the registry and the database together. The ASSERT leaves only this helper,
  // not the test that called it.
  void store(const QString& name, const QStringList& patches) {
    ASSERT_TRUE(T7NApp::addColorBar(colorBars, makeBar(name, patches))) << name.toStdString();
  }
  // A template file as the QC panel exports it.
  QString writeTemplate(const QString& fileName, const QStringList& patches = {"Lake"}) {
    // The bar inside is called "inside" while the file carries the name under test, so an import
    // that took its name from the content would show up in listed().
    const QString file = path(fileName);
    EXPECT_TRUE(makeBar("inside", patches)->saveColorBar(file));
    return file;
  }

  // Reads the list widget and so sees the filter. listed() reads the registry, which the filter
  // does not touch, and storedRows() counts the rows in the database. Comparing them tells a page
  // that was not refreshed from a bar that was not stored.
  QStringList rows() const {
    QStringList names;
    for (int row = 0; row < builder->colorBarList()->count(); ++row) names << builder->colorBarList()->item(row)->text();
    return names;
  }
  QStringList listed() const {
    QStringList names;
    for (const auto& bar : colorBars.colorBars) names << bar->Name;
    return names;
  }
  static qint64 storedRows() {
    // The statement has to be stepped before its column is read. count(*) gives one row even for
    // an empty table, so 0 is a real answer here.
    auto count = T7NApp::ColorBars()->prepare("select count(*) from colorbar");
    count.step();
    return count.columnInt64(0);
  }
  void importFile(const QString& file) {
    // The answer must be in place before the press, because the open-file question is asked and
    // answered while Press() runs.
    answer = file;
    builder->importColorBar()->Press();
  }
  // What the page shows: the rows, the chosen one, the preview's rows and the two buttons.
  void expectShown(const QStringList& names, int previewRows) {
    EXPECT_EQ(rows(), names);
    // Holds after the list has been filled anew, when its first row is chosen; previewRows is
    // therefore the patch count of the first name. An empty list has no current row, which Qt
    // reports as -1.
    EXPECT_EQ(builder->colorBarList()->currentRow(), names.isEmpty() ? -1 : 0);
    EXPECT_EQ(builder->TheColorBar()->RowCount(), previewRows);
    // Deleting needs a chosen bar, applying needs one that has patches. An empty bar in the first
    // row thus leaves Delete enabled and the add button disabled.
    EXPECT_EQ(builder->DeleteColorBarButton()->isEnabled(), !names.isEmpty());
    EXPECT_EQ(builder->addToColorBarButton()->isEnabled(), previewRows > 0);
    EXPECT_EQ(builder->TheColorBar()->isEnabled(), previewRows > 0);
  }
};

TEST_F(ColorBarBuilderColorBarsTest, TheFilterKeepsTheBarsWhoseNamesHoldItInStoredOrder) {
  // The bars are stored in the reverse of their order by name, so the expected rows, with Gravure
  // first, cannot come from the order of adding.
  store("Press A", {"A1", "A2", "A3"});
  store("Offset press 2", {"O1", "O2"});
  store("Gravure", {"G1"});
  choose(Builder::kColorBarRow);
  struct Case {
    QString filter;
    QStringList names;
    int previewRows;
  };
  // Case and outer blanks do not count: " PRESS " finds two bars and previews the 2 patches of
  // Offset press 2. Blanks alone filter nothing out. The rest must occur in one piece: "a 2" finds
  // no bar, while "ress a" finds Press A from the middle of a word.
  const QList<Case> cases = {
      {"", {"Gravure", "Offset press 2", "Press A"}, 1},
      {" PRESS ", {"Offset press 2", "Press A"}, 2},
      {"   ", {"Gravure", "Offset press 2", "Press A"}, 1},
      {"a 2", {}, 0},
      {"ress a", {"Press A"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.toStdString());
    builder->ColorBarFilter()->setText(c.filter);
    expectShown(c.names, c.previewRows);
  }
  EXPECT_EQ(builder->colorBarList()->item(0)->toolTip(), "Press A");
  // The preview shows the stored bar itself; only applying makes a copy.
  EXPECT_EQ(builder->TheColorBar()->patches, colorBars.colorBars.last());
}

TEST_F(ColorBarBuilderColorBarsTest, ABarWithoutPatchesCanBeChosenButNotApplied) {
  store("Empty", {});
  store("Press A", {"A1", "A2"});
  choose(Builder::kColorBarRow);
  expectShown({"Empty", "Press A"}, 0);

  // Moving the choice by hand must update preview and add button in both directions; Delete stays
  // enabled because a bar is chosen either way.
  builder->colorBarList()->setCurrentRow(1);
  EXPECT_EQ(builder->TheColorBar()->RowCount(), 2);
  EXPECT_TRUE(builder->addToColorBarButton()->isEnabled());
  builder->colorBarList()->setCurrentRow(0);
  EXPECT_EQ(builder->TheColorBar()->RowCount(), 0);
  EXPECT_FALSE(builder->addToColorBarButton()->isEnabled());
  EXPECT_TRUE(builder->DeleteColorBarButton()->isEnabled());
}

// The button is greyed in both cases; a press that comes anyway is still refused with a reason.
TEST_F(ColorBarBuilderColorBarsTest, ARefusedApplyTellsWhyAndHandsNothingOver) {
  store("Empty", {});
  struct Case {
    const char* filter;
    QString message;
  };
  // The first filter leaves no row, so there is no bar to apply. The second finds the bar "Empty",
  // which is chosen but has nothing to hand over. Each state has its own message.
  for (const Case& c : {Case{"no such bar", "Cannot apply: There was a problem applying this color bar."},
                        Case{"empty", "No patches: The color bar has no patches."}}) {
    // Leaving the page first makes the later choose(kColorBarRow) a real change; setting a row
    // that is already current would signal nothing.
    choose(Builder::kSubstrateRow);
    builder->ColorBarFilter()->setText(c.filter);
    choose(Builder::kColorBarRow);
    // Emits the button's signal directly, so the handler runs although the button is disabled.
    emit builder->addToColorBarButton()->Pressed();
    EXPECT_EQ(takeMessages(), QStringList{c.message}) << c.filter;
  }
  EXPECT_TRUE(replacements.isEmpty());
  EXPECT_EQ(dismissals, 0);
}

TEST_F(ColorBarBuilderColorBarsTest, ImportedTemplatesTakeNamesNoStoredBarHas) {
  // Differs from the file name "Press A" only in case and outer blanks, and still counts as the
  // same name: the first import becomes "Press A 2" and the next "Press A 3". A file called just
  // ".vexob" leaves no name, so "Untitled" stands in and is numbered likewise.
  store(" press a ", {"A1"});
  choose(Builder::kColorBarRow);
  builder->ColorBarFilter()->setText("press");
  const QString pressA = writeTemplate("Press A.vexob", {"L1", "L2"});
  const QString nameless = writeTemplate(".vexob");

  importFile(pressA);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions.first().kind, "open-file");
  EXPECT_TRUE(questions.first().choices.join(";").contains("*.vexob"));
  questions.clear();
  importFile(pressA);
  importFile(nameless);
  importFile(nameless);
  // takeMessages() also discards the open-file questions of these imports, which are of another
  // kind, so only a refusal would be left to see.
  EXPECT_TRUE(takeMessages().isEmpty());

  EXPECT_EQ(listed(), (QStringList{" press a ", "Press A 2", "Press A 3", "Untitled", "Untitled 2"}));
  // The list keeps its filter and shows its first row, not necessarily the one imported.
  expectShown({" press a ", "Press A 2", "Press A 3"}, 1);
  // The store holds them: read afresh, the same bars come back with their patches.
  colorBars.colorBars.clear();
  // The registry was emptied just before, so what is listed next can only come from the database.
  T7NApp::LoadColorBars(colorBars);
  EXPECT_EQ(listed(), (QStringList{" press a ", "Press A 2", "Press A 3", "Untitled", "Untitled 2"}));
  // Index 1 is "Press A 2", read from the template with L1 and L2; the bar stored at the start has
  // one patch.
  EXPECT_EQ(colorBars.colorBars.at(1)->count(), 2);

  answer = QVariant();  // cancelled
  builder->importColorBar()->Press();
  EXPECT_EQ(colorBars.colorBars.size(), 5);
  EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ColorBarBuilderColorBarsTest, ADamagedTemplateIsRefusedAndNothingIsStored) {
  store("Press A", {"A1"});
  choose(Builder::kColorBarRow);
  const QString good = writeTemplate("Good.vexob");
  QFile source(good);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();
  const QString plain = T7NPrivacy::ReadFile(good, ModelSettings::colorBarFilePassword());
  // Guards the Job.vexob case: without this heading in the text the replacement below would change
  // nothing, and the file would be a good template.
  ASSERT_TRUE(plain.contains("Vexo Orvel Colorbar"));

  const auto written = [this](const QString& name, const QByteArray& content) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path(name);
  };
  // The other password may be current only while this one file is written. reset() has to come
  // before Job.vexob is written and before the imports, or the wrong files would be the readable
  // ones.
  ModelSettings::setColorBarFilePassword("another installation's key");
  const QString otherKey = writeTemplate("Other key.vexob");
  ModelSettings::reset();
  QString job = plain;
  job.replace("Vexo Orvel Colorbar", "Vexo Orvel Measured Job");
  ASSERT_TRUE(T7NPrivacy::WriteFile(job, ModelSettings::colorBarFilePassword(), path("Job.vexob")));

  // A bar without patches is refused here even though the store accepts one, as store("Empty", {})
  // shows in other tests.
  const QStringList files = {
      written("Truncated.vexob", bytes.left(bytes.size() / 2)),
      otherKey,
      path("Job.vexob"),
      writeTemplate("No patches.vexob", {}),
      written("Notes.vexob", "Press notes, not a colour bar"),
      written("Empty.vexob", {}),
  };
  for (const QString& file : files) {
    importFile(file);
    EXPECT_EQ(takeMessages(), QStringList{kCannotOpen}) << file.toStdString();
  }
  EXPECT_EQ(listed(), QStringList{"Press A"});
  EXPECT_EQ(storedRows(), 1);
  expectShown({"Press A"}, 1);
}

TEST_F(ColorBarBuilderColorBarsTest, AStoreThatCannotBeWrittenImportsNothing) {
  store("Press A", {"A1"});
  choose(Builder::kColorBarRow);
  const QString file = writeTemplate("Press B.vexob");

  // With query_only set, SQLite refuses writes on this connection but still reads. The template
  // itself is good, so the message is the import one, and the registry must not keep a bar the
  // database did not take.
  T7NApp::ColorBars()->exec("pragma query_only = 1");
  importFile(file);
  EXPECT_EQ(takeMessages(), QStringList{kCannotImport});
  EXPECT_EQ(listed(), QStringList{"Press A"});
  T7NApp::ColorBars()->exec("pragma query_only = 0");
  EXPECT_EQ(storedRows(), 1);

  // From here there is no database at all, so storedRows() can no longer be called; the count was
  // taken just before.
  T7NApp::setColorBars(nullptr);
  importFile(file);
  EXPECT_EQ(takeMessages(), QStringList{kCannotImport});
  EXPECT_EQ(listed(), QStringList{"Press A"});
  expectShown({"Press A"}, 1);
}

TEST_F(ColorBarBuilderColorBarsTest, DeletingAsksFirstAndRemovesOnlyWhenConfirmed) {
  store("Press A", {"A1"});
  store("Press B", {"B1", "B2"});
  choose(Builder::kColorBarRow);
  builder->colorBarList()->setCurrentRow(1);

  // The declined press leaves row 1 chosen, and so does the refused one after it, so the third
  // press still means Press B without choosing it again.
  answer = 0;  // declined
  builder->DeleteColorBarButton()->Press();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions.first().kind, "T7NMessageBoxConfirm");
  EXPECT_EQ(questions.first().title, "Confirm");
  EXPECT_EQ(questions.first().text,
            "Are you sure you want to permanently remove this color bar?\n\nThis cannot be undone.");
  questions.clear();
  EXPECT_EQ(listed(), (QStringList{"Press A", "Press B"}));
  EXPECT_EQ(builder->colorBarList()->currentRow(), 1) << "declining changes nothing on the page";

  // A store that refuses the deletion keeps the bar and says so in a plain box.
  answer = 1;
  T7NApp::ColorBars()->exec("pragma query_only = 1");
  builder->DeleteColorBarButton()->Press();
  // The message has no title, which leaves the joined text starting with the colon.
  EXPECT_EQ(takeMessages(), QStringList{": There was a problem removing this color bar."});
  EXPECT_EQ(listed(), (QStringList{"Press A", "Press B"}));
  T7NApp::ColorBars()->exec("pragma query_only = 0");

  builder->DeleteColorBarButton()->Press();
  EXPECT_TRUE(takeMessages().isEmpty());
  EXPECT_EQ(listed(), QStringList{"Press A"});
  EXPECT_EQ(storedRows(), 1);
  expectShown({"Press A"}, 1);

  // Filling the list after the last deletion chose Press A, so this press removes it and the page
  // ends empty, with both buttons disabled.
  builder->DeleteColorBarButton()->Press();
  expectShown({}, 0);
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(ColorBarBuilderColorBarsTest, ApplyingHandsOverACopyWithoutStampThenLeaves) {
  store("Press A", {"A1", "A2", "A3"});
  choose(Builder::kColorBarRow);
  const std::shared_ptr<PatchSet> stored = colorBars.colorBars.first();
  const QDateTime storedStamp = stored->stamp;
  // A stored bar must have a valid stamp to begin with, or finding none on the copy would prove
  // nothing.
  ASSERT_TRUE(storedStamp.isValid());

  press();
  ASSERT_EQ(replacements.size(), 1);
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(takeMessages().isEmpty());
  const std::shared_ptr<PatchSet>& copy = replacements.first();
  EXPECT_NE(copy, stored);
  EXPECT_EQ(copy->Name, "Press A");
  EXPECT_EQ(titles(copy->Strip), (QStringList{"A1", "A2", "A3"}));
  // The patches are copied too, not just the set that holds them, so work on the applied bar
  // cannot reach the stored one.
  EXPECT_NE(copy->Strip.first(), stored->Strip.first());
  EXPECT_FALSE(copy->stamp.isValid());
  EXPECT_FALSE(copy->fixed);
  // The store and the page stay as they were, so the bar can be applied again.
  EXPECT_EQ(stored->stamp, storedStamp);
  EXPECT_EQ(listed(), QStringList{"Press A"});
  // The fixture only counts dismissMe and does not hide the builder, so the page can be checked
  // and pressed again.
  EXPECT_EQ(builder->PagePanel1()->currentIndex(), Builder::kColorBarPage);
  press();
  EXPECT_EQ(replacements.size(), 2);
  EXPECT_NE(replacements.last(), copy);
}

// The QC panel asks before replacing a bar that has patches; the builder asks nothing itself and
// is left whatever the answer.
TEST_F(ColorBarBuilderColorBarsTest, TheQCPanelAsksBeforeItsBarIsReplaced) {
  store("Press A", {"A1", "A2"});
  const auto tool = shownQCPanel(jobStore, colorBars, cloudCatalogue);
  tool->TheColorBar()->setPatchSet(makeBar("In work", {"Lake"}));
  ColorBarBuilder* panelBuilder = tool->ColorBarBuilder1();
  // Declining comes first, while the panel still holds Lake; the confirmed round then replaces
  // that same bar.
  for (const int confirmed : {0, 1}) {
    SCOPED_TRACE(confirmed);
    // The press of the round before took the panel back to page 0, so the builder's page has to be
    // opened again.
    tool->PagePanel1()->setCurrentIndex(1);
    panelBuilder->AdditionType()->setCurrentRow(Builder::kColorBarRow);
    ASSERT_EQ(panelBuilder->PagePanel1()->currentIndex(), Builder::kColorBarPage);
    questions.clear();
    answer = confirmed;
    panelBuilder->addToColorBarButton()->Press();
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.first().kind, "T7NMessageBoxConfirm");
    EXPECT_TRUE(questions.first().text.startsWith("Are you sure you want to replace the current color bar?"));
    EXPECT_EQ(tool->PagePanel1()->currentIndex(), 0) << "the builder is left";
    const QStringList kept = confirmed ? QStringList{"A1", "A2"} : QStringList{"Lake"};
    EXPECT_EQ(titles(tool->TheColorBar()->GetPatchSet()->Strip), kept);
  }
  // The panel took the copy, not the bar in the registry.
  EXPECT_NE(tool->TheColorBar()->GetPatchSet(), colorBars.colorBars.first());
}

}  // namespace
