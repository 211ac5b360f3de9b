// The colours of a library: names, single and batch additions, updates, renames and deletions,
// the table and the list in step.
#include "LibraryStoreFixture.h"
#include "colour/CMCMYK.h"
#include "support/ChildProcess.h"

namespace {

// Most tests compare two views of one library: the list in memory, through namesOf, and the rows
// in the file, through storedNames. A change that reached only one of them shows as a difference.
class LibraryColoursTest : public LibraryStoreTest {
protected:
  // The colour names the file holds, in row order.
  static QStringList storedNames(const QString& file) {
    auto db = connect(file);
    // Row order is the order of insertion, which lets the result be compared directly with the
    // order of Colors.
    Sqlite::Statement rows = db->prepare("select name from colors order by rowid");
    QStringList names;
    while (rows.step()) names << rows.columnText(0);
    return names;
  }
  // Makes a colour of a kind the library refuses to store, which gives the tests a sure failure at
  // a chosen place.
  static std::shared_ptr<CMColor> cmyk(const QString& name) {
    auto colour = std::make_shared<CMCMYK>(10, 20, 30, 40);
    colour->name = name;
    return colour;
  }
};

// Names are trimmed first and then compared without regard to case, and a taken name gets the
// first free number from 2 on. So "red " becomes "red", meets "Red", "Red 2" and "Red 3", and is
// stored as "red 4" with its own spelling kept.
TEST_F(LibraryColoursTest, AddedColoursGetUniqueTrimmedNames) {
  auto inks = library("Inks", {lab("Red")});
  const QList<QPair<QString, QString>> cases = {{" Blue ", "Blue"}, {"Red", "Red 2"}, {"Red", "Red 3"}, {"red ", "red 4"}};
  for (const auto& [given, stored] : cases) {
    auto colour = lab(given);
    ASSERT_TRUE(inks->addColor(colour)) << given.toStdString();
    // The final name is written back into the caller's object, not just into the row.
    EXPECT_EQ(colour->name, stored);
    EXPECT_EQ(inks->lastAddedColorName, stored);
    EXPECT_EQ(colour->GUID.size(), 32);
  }
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList({"Red", "Blue", "Red 2", "Red 3", "red 4"}));
  EXPECT_EQ(namesOf(SpotColorLibrary(fileOf("Inks")).Colors), storedNames(fileOf("Inks")));

  // A blank name or a CMYK colour is refused without an error text. The name of the last added
  // colour is emptied as well, so "red 4" from the loop above does not linger.
  for (const auto& refused : QList<std::shared_ptr<CMColor>>{lab("  "), lab(""), cmyk("Process")}) {
    EXPECT_FALSE(inks->addColor(refused));
    EXPECT_TRUE(inks->LastMutationError.isEmpty());
    EXPECT_TRUE(inks->lastAddedColorName.isEmpty());
  }
  EXPECT_FALSE(inks->addColor(nullptr));
  EXPECT_EQ(rowCount(fileOf("Inks")), 5);
}

// Rows are found by GUID, so two rows sharing one would make a deletion ambiguous. The newcomer
// gets a new id and the row already stored keeps "kept-id".
TEST_F(LibraryColoursTest, AGUIDAnotherRowCarriesIsReplacedAndAnOwnOneKept) {
  auto inks = library("Inks");
  auto first = lab("First");
  first->GUID = "kept-id";
  ASSERT_TRUE(inks->addColor(first));
  EXPECT_EQ(first->GUID, "kept-id");
  auto second = lab("Second");
  second->GUID = "kept-id";
  ASSERT_TRUE(inks->addColor(second));
  EXPECT_NE(second->GUID, "kept-id");
  // Each colour is found again by its own id.
  EXPECT_TRUE(inks->DeleteColor(second));
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList{"First"});
}

TEST_F(LibraryColoursTest, ABatchIsStoredWholeWithNamesUniqueWithinIt) {
  auto inks = library("Inks");
  // The old text shows that a call clears the error even when it has nothing to store. An empty
  // batch is a success with count 0, distinct from the -1 of a failure.
  QString error = "stale";
  EXPECT_EQ(inks->AddColorsToLocalCache({}, error), 0);
  EXPECT_TRUE(error.isEmpty());
  // The second "Red" clashes with a colour of the same batch, not with a stored one, and still
  // becomes "Red 2".
  EXPECT_EQ(inks->AddColorsToLocalCache({lab("Red"), spectral("Red")}, error), 2);
  EXPECT_EQ(namesOf(inks->Colors), QStringList({"Red", "Red 2"}));
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList({"Red", "Red 2"}));
}

// The first two colours could be stored and the third cannot. The batch is all or nothing, so
// their rows are rolled back, the list stays as it was and the result is -1, not a partial count.
TEST_F(LibraryColoursTest, ABatchFailingAtItsThirdColourLeavesNothingBehind) {
  auto inks = library("Inks", {lab("Existing")});
  QString error;
  EXPECT_EQ(inks->AddColorsToLocalCache({lab("One"), lab("Two"), cmyk("Three"), lab("Four")}, error), -1);
  EXPECT_EQ(error, "A color could not be written to the local library cache.");
  EXPECT_EQ(namesOf(inks->Colors), QStringList{"Existing"});
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList{"Existing"});
  // The library goes on working after the rollback.
  EXPECT_EQ(inks->AddColorsToLocalCache({lab("One")}, error), 1);
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList({"Existing", "One"}));
}

TEST_F(LibraryColoursTest, AFullDiskFailsTheBatchAndKeepsTheFileAsItWas) {
  auto inks = library("Inks", {spectral("Existing")});
  // The file may grow by a page or two: the first colours fit, the batch does not.
  Sqlite::Statement pages = inks->db->prepare("pragma page_count");
  ASSERT_TRUE(pages.step());
  // SQLite holds this limit per connection, so it has to be set on the library's own `db`. Writing
  // beyond it fails as a full disk would, here after two more pages.
  inks->db->exec(QString("pragma max_page_count = %1").arg(pages.columnInt64(0) + 2));
  QList<std::shared_ptr<CMColor>> batch;
  for (int i = 0; i < 40; ++i) batch << spectral(QString("Colour %1").arg(i), 0.01 * i);
  QString error;
  EXPECT_EQ(inks->AddColorsToLocalCache(batch, error), -1);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(namesOf(inks->Colors), QStringList{"Existing"});

  // One colour alone fails too, quietly.
  QList<std::shared_ptr<CMColor>> added;
  bool refused = false;
  // Colours are added singly until one no longer fits. Those before it stay stored, so the list
  // must hold "Existing" and exactly the ones in `added`.
  for (int i = 0; i < 40 && !refused; ++i) {
    auto colour = spectral(QString("Single %1").arg(i), 0.01 * i);
    refused = !inks->addColor(colour);
    if (!refused) added << colour;
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(inks->LastMutationError.isEmpty());
  EXPECT_EQ(inks->Colors.size(), 1 + added.size());

  // A fresh object reads the file alone, without the page limit, and shows that the refused colour
  // left no row that the list lacks.
  SpotColorLibrary reopened(fileOf("Inks"));
  ASSERT_TRUE(reopened.Live());
  EXPECT_EQ(namesOf(reopened.Colors), namesOf(inks->Colors));
}

// Three states are told apart: a library with portal metadata is refused by its kind, one
// constructed without a file is unavailable, and a disconnected one is opened again on demand.
TEST_F(LibraryColoursTest, ABatchForAPortalOrClosedLibraryIsRefused) {
  auto portal = library("Portal");
  ASSERT_TRUE(portal->SetPortalMetadata("lib-1", "ws-1", "Portal", false, true, "r1"));
  QString error;
  EXPECT_EQ(portal->AddColorsToLocalCache({lab("Red")}, error), -1);
  EXPECT_EQ(error, "Portal library colors must be imported through the Portal.");
  SpotColorLibrary closed;
  EXPECT_EQ(closed.AddColorsToLocalCache({lab("Red")}, error), -1);
  EXPECT_EQ(error, "The local library cache is unavailable.");
  // Closed by another holder, the object opens its file again; with the file gone it cannot.
  auto disconnected = library("Disconnected");
  disconnected->disconnect();
  EXPECT_EQ(disconnected->AddColorsToLocalCache({lab("Red")}, error), 1);
  disconnected->disconnect();
  ASSERT_TRUE(QFile::remove(fileOf("Disconnected")));
  EXPECT_EQ(disconnected->AddColorsToLocalCache({lab("Blue")}, error), -1);
  EXPECT_EQ(error, "The local library cache is unavailable.");
  // The attempt to open the file again must not create an empty database in place of the missing
  // one.
  EXPECT_FALSE(QFile::exists(fileOf("Disconnected")));
}

TEST_F(LibraryColoursTest, UpdatesAndRenamesRewriteTheRowFoundByItsId) {
  auto inks = library("Inks", {lab("Red", 40, 60, 30), spectral("Paper", 0.9)});
  auto red = std::dynamic_pointer_cast<CMLab>(inks->Colors[0]);
  red->setL(45);
  red->name = "Warm red";
  ASSERT_TRUE(inks->UpdateColorConfirmed(red));
  // Renaming stores the name as given, blanks included, whereas addColor trims it.
  ASSERT_TRUE(inks->RenameColor(inks->Colors[1], " Paper white "));
  EXPECT_EQ(inks->Colors[1]->name, " Paper white ");

  SpotColorLibrary reopened(fileOf("Inks"));
  ASSERT_EQ(reopened.Colors.size(), 2);
  EXPECT_EQ(namesOf(reopened.Colors), QStringList({"Warm red", " Paper white "}));
  EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<CMLab>(reopened.Colors[0])->L(), 45);
  // The rename leaves the kind of colour alone: the row still reads back as spectral.
  EXPECT_NE(std::dynamic_pointer_cast<cmSpectral>(reopened.Colors[1]), nullptr);

  // A colour whose id is not in the library, or which has none, is refused and not inserted, so
  // the row count stays at 2. The refusal leaves no error text.
  auto stranger = lab("Stranger");
  stranger->GUID = "not-in-the-list";
  EXPECT_FALSE(inks->UpdateColorConfirmed(stranger));
  EXPECT_FALSE(inks->RenameColor(stranger, "Anything"));
  EXPECT_FALSE(inks->UpdateColorConfirmed(lab("No id")));
  EXPECT_EQ(rowCount(fileOf("Inks")), 2);
  EXPECT_TRUE(inks->LastMutationError.isEmpty());
}

TEST_F(LibraryColoursTest, DeletingFindsTheRowByItsIdAndTheListEntryByIdentity) {
  auto inks = library("Inks", {lab("Red"), lab("Green"), lab("Blue")});
  // Renamed in memory only: the row still goes.
  inks->Colors[0]->name = "Not saved";
  ASSERT_TRUE(inks->DeleteColor(inks->Colors[0]));
  EXPECT_EQ(namesOf(inks->Colors), QStringList({"Green", "Blue"}));
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList({"Green", "Blue"}));

  // An equal colour that is not the listed object: its row goes, the list keeps its entry.
  auto twin = lab("Green");
  // With "Red" gone, index 0 is "Green", so the twin carries that row's id while being another
  // object. Afterwards the list has two entries and the file one row.
  twin->GUID = inks->Colors[0]->GUID;
  ASSERT_TRUE(inks->DeleteColor(twin));
  EXPECT_EQ(namesOf(inks->Colors), QStringList({"Green", "Blue"}));
  EXPECT_EQ(storedNames(fileOf("Inks")), QStringList{"Blue"});
  EXPECT_FALSE(inks->DeleteColor(nullptr));
}

// A colour may take its own name again, and another colour's name is refused after trimming and
// ignoring case, also beyond ASCII: "ÄRGER" meets "Ärger". The characters % and _ are plain text;
// as a pattern "Bl%" would match "Blue", yet it is allowed.
TEST_F(LibraryColoursTest, ARenameIsRefusedForAnotherColoursNameComparedAsNamesAre) {
  auto inks = library("Inks", {lab("Red"), lab("Ärger"), lab("Blue")});
  const auto red = inks->Colors[0];
  const QList<QPair<QString, bool>> cases = {{"Red", true},    {" red ", true},  {"BLUE", false}, {" blue\t", false},
                                             {"ÄRGER", false}, {"R_d", true},    {"%", true},     {"Bl%", true},
                                             {"Green", true}};
  for (const auto& [name, allowed] : cases) EXPECT_EQ(inks->CanRenameSpot(red, name), allowed) << name.toStdString();
  EXPECT_FALSE(inks->CanRenameSpot(nullptr, "Green"));
  EXPECT_FALSE(SpotColorLibrary().CanRenameSpot(red, "Green"));
}

// Two copies of the program adding to one library at once: each waits for the other's write.
TEST_F(LibraryColoursTest, TwoProcessesAddingAtOnceBothKeepTheirRows) {
  library("Shared");
  // Returns 0 on success and otherwise a number for the step that failed: 1 opening, 2 a single
  // addition, 3 the batch. The child can hand its outcome to the test only as an exit code.
  const auto addMany = [](const QString& prefix) {
    // Each process opens the library for itself, since an SQLite connection must not be carried
    // from a parent into its child.
    SpotColorLibrary shared(fileOf("Shared"));
    if (!shared.Live()) return 1;
    for (int i = 0; i < 25; ++i) {
      if (!shared.addColor(lab(QString("%1 %2").arg(prefix).arg(i)))) return 2;
    }
    QString error;
    QList<std::shared_ptr<CMColor>> batch;
    for (int i = 0; i < 25; ++i) batch << lab(QString("%1 batch %2").arg(prefix).arg(i));
    return shared.AddColorsToLocalCache(batch, error) == 25 ? 0 : 3;
  };
  const pid_t child = startChild([&] { return addMany("Child"); });
  // The parent adds while the child is still running and collects its exit code only afterwards;
  // waiting first would put the writes one after the other.
  const int parent = addMany("Parent");
  EXPECT_EQ(exitCodeOf(child), 0);
  EXPECT_EQ(parent, 0);
  // Two processes each add 25 single colours and a batch of 25, which makes 100. The prefixes keep
  // all names distinct.
  EXPECT_EQ(rowCount(fileOf("Shared")), 100);
  EXPECT_EQ(SpotColorLibrary(fileOf("Shared")).Colors.size(), 100);
}

}  // namespace
