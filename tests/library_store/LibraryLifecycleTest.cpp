// Whole libraries: creating, importing, removing, deleting and renaming them.
#include <QFile>

#include "LibraryStoreFixture.h"
#include "support/FolderRemoval.h"

namespace {

// Tests here work on real files: the helpers read and write raw bytes beside the library code, so
// a check can tell a file left alone from one rewritten with the same name.
class LibraryLifecycleTest : public LibraryStoreTest {
protected:
  // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
  // alike. Compare the result with non-empty bytes, as the tests below do.
  static QByteArray contentOf(const QString& file) {
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
  }
  // WriteOnly empties a file that already exists. A failed ASSERT_TRUE leaves only this helper and
  // the calling test runs on, which is also why the helper returns void.
  static void write(const QString& file, const QByteArray& bytes) {
    QFile output(file);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    output.write(bytes);
  }
  // A CxF3 file with Lab objects of those names.
  void writeCxF(const QString& file, const QStringList& names) {
    // The name serves as both Name and Id and goes in without XML escaping, so pass names free of
    // &, < and quotes. Each object has the same Lab values (50, 10, -5); only names and order tell
    // them apart.
    QByteArray objects;
    for (const QString& name : names) {
      objects += "<cc:Object ObjectType=\"Standard\" Name=\"" + name.toUtf8() +
                 "\" Id=\"" + name.toUtf8() +
                 "\"><cc:ColorValues><cc:ColorCIELab ColorSpecification=\"CS1\"><cc:L>50</cc:L><cc:A>10</cc:A>"
                 "<cc:B>-5</cc:B></cc:ColorCIELab></cc:ColorValues></cc:Object>";
    }
    // The specification's Id must stay CS1, since each object's ColorSpecification refers to it.
    // With no names the file is still well formed but its object collection is empty.
    write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                "<cc:Resources><cc:ObjectCollection>" + objects +
                    "</cc:ObjectCollection><cc:ColorSpecificationCollection><cc:ColorSpecification Id=\"CS1\">"
                    "<cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant><cc:Observer>2_Degree</cc:Observer>"
                    "</cc:TristimulusSpec></cc:ColorSpecification></cc:ColorSpecificationCollection></cc:Resources></cc:CxF>");
  }
  // Hidden files are asked for because a name such as ".._x.vexo" starts with a dot, which makes
  // it hidden on Unix. Sorting lets the result be compared with a list sorted the same way.
  static QStringList folderContent() {
    QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
  }
};

TEST_F(LibraryLifecycleTest, CreatingRefusesATakenNameAndTakesAnUnregisteredFileWithItsColours) {
  library("Inks");
  // The name is compared trimmed and without letter case, so " INKS " meets the registered "Inks"
  // and no second file is made.
  EXPECT_EQ(SpotColorLibrary::createLibrary(" INKS "), nullptr);
  EXPECT_FALSE(QFile::exists(fileOf(" INKS ")));

  {
    // The inner block closes this object before createLibrary opens the same file, so the colour
    // found later was read from disk.
    SpotColorLibrary stray(fileOf("Ink"));  // on disk, but never registered
    ASSERT_TRUE(stray.addColor(lab("Stray colour")));
  }
  auto ink = SpotColorLibrary::createLibrary("Ink");
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(namesOf(ink->Colors), QStringList{"Stray colour"});
  // "Ink" was registered after "Inks" yet is listed first: the list does not follow the order of
  // registration.
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList({fileOf("Ink"), fileOf("Inks")}));

  // With the folder gone, both ways of making a library must report null instead of handing out an
  // object without a file.
  ASSERT_TRUE(removeTestFolder(folder()));
  EXPECT_EQ(SpotColorLibrary::createLibrary("Elsewhere"), nullptr);
  EXPECT_EQ(SpotColorLibrary::addNew("Elsewhere"), nullptr);
}

TEST_F(LibraryLifecycleTest, AddNewLeavesAnExistingFileAlone) {
  write(fileOf("Taken"), "not a library");
  // Unlike createLibrary, which takes over a library file it finds under the name, addNew gives up
  // as soon as the name is in use on disk. The bytes are compared because a null result alone
  // would not show that the file was spared.
  EXPECT_EQ(SpotColorLibrary::addNew("Taken"), nullptr);
  EXPECT_EQ(contentOf(fileOf("Taken")), "not a library");
  auto fresh = SpotColorLibrary::addNew("Fresh");
  ASSERT_TRUE(fresh && fresh->Live());
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Fresh")});
  SpotColorLibrary::reset();
  EXPECT_EQ(SpotColorLibrary::addNew("No folder"), nullptr);
}

TEST_F(LibraryLifecycleTest, ImportTakesTheFirstFreeNameAndAlwaysTheLowerCaseExtension) {
  library("Spot", {lab("Original")});
  library("Spot 2");
  ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
  ASSERT_TRUE(QFile::copy(fileOf("Spot"), path("elsewhere/Spot.VEXO")));
  const QByteArray source = contentOf(path("elsewhere/Spot.VEXO"));

  auto third = SpotColorLibrary::ImportLibrary(path("elsewhere/Spot.VEXO"), "");
  ASSERT_TRUE(third && third->Live());
  // An empty name argument means the source file's own name. "Spot" and "Spot 2" are taken, so the
  // search stops at "Spot 3", and the source's ".VEXO" becomes ".vexo".
  EXPECT_EQ(third->file(), fileOf("Spot 3"));
  EXPECT_EQ(namesOf(third->Colors), QStringList{"Original"});
  EXPECT_EQ(contentOf(path("elsewhere/Spot.VEXO")), source);

  // The same source is imported twice under a given name: the first pass gets "Gold", the second
  // finds it taken and gets "Gold 2". The display name follows the numbered file name.
  for (const char* expected : {"Gold", "Gold 2"}) {
    auto gold = SpotColorLibrary::ImportLibrary(path("elsewhere/Spot.VEXO"), "Gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->DisplayName(), expected);
    EXPECT_TRUE(SpotColorLibrary::UserLibraries().contains(fileOf(expected)));
  }
  write(path("elsewhere/Spot.txt"), "text");
  EXPECT_EQ(SpotColorLibrary::ImportLibrary(path("elsewhere/Spot.txt"), ""), nullptr);
  // A name does not stand in for a source: an empty path gives null whatever the name.
  EXPECT_EQ(SpotColorLibrary::ImportLibrary({}, "Named"), nullptr);

  // A file that only carries the extension, or a library with a page overwritten, is refused
  // and leaves nothing in the library folder, not even under a hidden name.
  write(path("elsewhere/Fake.vexo"), QByteArray(4096, 'x'));
  // Enough colours to fill more than four pages of 4096 bytes, so that a page well inside the file
  // can be overwritten; the size check below guards this.
  QList<std::shared_ptr<CMColor>> many;
  for (int i = 0; i < 300; ++i) many << lab(QString("Ink %1").arg(i));
  library("Damaged", many);
  QFile damaged(fileOf("Damaged"));
  ASSERT_TRUE(damaged.copy(path("elsewhere/Damaged.vexo")));
  // Frees the name again. Otherwise the later check that no "Damaged" file exists would find this
  // library and not a leftover of the refused import.
  SpotColorLibrary::RemoveLocalWithName("Damaged");
  QFile copy(path("elsewhere/Damaged.vexo"));
  ASSERT_GT(copy.size(), 4 * 4096);
  // Offset 8192 is the start of the third page. The first two stay whole, so the damage does not
  // show in the file's beginning; the import has to look further in to refuse it.
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite) && copy.seek(2 * 4096));
  copy.write(QByteArray(4096, 'x'));
  // Closing flushes the overwritten page to disk before ImportLibrary reads the file by its path.
  copy.close();
  const QStringList before = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files | QDir::Hidden);
  for (const char* refused : {"Fake", "Damaged"}) {
    EXPECT_EQ(SpotColorLibrary::ImportLibrary(path(QString("elsewhere/%1.vexo").arg(refused)), ""), nullptr) << refused;
    EXPECT_FALSE(QFile::exists(fileOf(refused))) << refused;
  }
  EXPECT_EQ(QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files | QDir::Hidden), before);
  EXPECT_FALSE(SpotColorLibrary::UserLibraries().contains(fileOf("Fake")));
}

TEST_F(LibraryLifecycleTest, ACxFFileBecomesALibraryOfItsColoursInFileOrder) {
  writeCxF(path("Brand.cxf"), {"Blue", "Green", "Aqua"});
  writeCxF(path("Empty.cxf"), {});
  // A file without colours gives no library, and no empty one is left behind in the folder.
  EXPECT_EQ(SpotColorLibrary::ImportCXF(path("Empty.cxf")), nullptr);
  EXPECT_FALSE(QFile::exists(fileOf("Empty")));
  EXPECT_EQ(SpotColorLibrary::ImportCXF(path("missing.cxf")), nullptr);

  auto brand = SpotColorLibrary::ImportCXF(path("Brand.cxf"));
  ASSERT_NE(brand, nullptr);
  EXPECT_EQ(brand->DisplayName(), "Brand");
  EXPECT_EQ(namesOf(brand->Colors), QStringList({"Blue", "Green", "Aqua"}));
  // A second object reads the file afresh, which shows that the order was stored and is not just
  // that of the list in memory.
  EXPECT_EQ(namesOf(SpotColorLibrary(fileOf("Brand")).Colors), QStringList({"Blue", "Green", "Aqua"}));
  auto again = SpotColorLibrary::ImportCXF(path("Brand.cxf"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->file(), fileOf("Brand 2"));

  // The content is the same as the file imported above; the extension alone gets it refused.
  ASSERT_TRUE(QFile::copy(path("Brand.cxf"), path("Brand.xml")));
  EXPECT_EQ(SpotColorLibrary::ImportCXF(path("Brand.xml")), nullptr);
}

TEST_F(LibraryLifecycleTest, RemovingByNameFindsTheRegisteredFileWithoutLetterCase) {
  library("INK");
  library("Paper");
  SpotColorLibrary::RemoveLocalWithName("Unknown");
  EXPECT_EQ(SpotColorLibrary::UserLibraries().size(), 2);
  // Trimmed and without letter case, " ink " finds "INK". Both the registration and the file go,
  // while an unknown name, as above, changes nothing.
  SpotColorLibrary::RemoveLocalWithName(" ink ");
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Paper")});
  EXPECT_FALSE(QFile::exists(fileOf("INK")));
}

TEST_F(LibraryLifecycleTest, DeletingALocalLibraryRemovesItsOwnFile) {
  library("Spot", {lab("Kept elsewhere")});
  // Init has to run after this rename, so that the library is registered under the path ending in
  // ".VEXO". Deletion must then use that path: one rebuilt from the name would be "Spot.vexo", the
  // other file.
  ASSERT_TRUE(QFile::rename(fileOf("Spot"), QDir(folder()).filePath("Spot.VEXO")));
  SpotColorLibrary::Init();
  // Written after the start, which would keep a file that is no library aside.
  write(fileOf("Spot"), "another file that only shares the name");  // letter case counts here
  auto spot = SpotColorLibrary::GetLibrary("spot", false);
  ASSERT_NE(spot, nullptr);
  EXPECT_TRUE(spot->DeleteConfirmed());
  EXPECT_TRUE(spot->LastMutationError.isEmpty());
  EXPECT_FALSE(spot->Live());
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("Spot.VEXO")));
  EXPECT_TRUE(QFile::exists(fileOf("Spot")));
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());

  auto gone = library("Gone");
  // A file that is already gone counts as deleted: the call succeeds and the library still leaves
  // the list.
  ASSERT_TRUE(QFile::remove(fileOf("Gone")));
  EXPECT_TRUE(gone->DeleteConfirmed());
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());

  // Closed by a list since the user confirmed, the object still deletes the file it opened.
  auto closed = library("Closed");
  // After disconnect file() is empty, so the deletion has to rely on a path the object remembers
  // apart from its open connection.
  closed->disconnect();
  EXPECT_TRUE(closed->DeleteConfirmed());
  EXPECT_FALSE(QFile::exists(fileOf("Closed")));
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
  // One that never opened a file has nothing to delete, and says so.
  SpotColorLibrary none;
  EXPECT_FALSE(none.DeleteConfirmed());
  EXPECT_EQ(none.LastMutationError, "The library could not be removed.");
}

TEST_F(LibraryLifecycleTest, AProvidedLibraryIsNeitherDeletedNorRenamed) {
  auto catalogue = library("Catalogue");
  ASSERT_TRUE(catalogue->SetPortalMetadata("cat-1", "ws-1", "Catalogue", true, false, "r1"));
  // The fixture has listed it as a user's library; registering it again with true moves it to the
  // provided ones, which the last list check relies on.
  SpotColorLibrary::LibraryRegister(catalogue.get(), true);
  EXPECT_FALSE(catalogue->DeleteConfirmed());
  EXPECT_EQ(catalogue->LastMutationError, "This library is read-only for the signed-in account.");
  EXPECT_FALSE(catalogue->RenameConfirmed("Other"));
  EXPECT_EQ(catalogue->LastMutationError, "This library is read-only for the signed-in account.");
  EXPECT_EQ(SpotColorLibrary::OEMLIbraries(), QStringList{fileOf("Catalogue")});
  EXPECT_TRUE(QFile::exists(fileOf("Catalogue")));
}

TEST_F(LibraryLifecycleTest, RenamingMovesTheFileAndKeepsTheColours) {
  auto red = library("Red", {lab("Crimson")});
  // A blank name is refused with a message of its own and leaves the object usable for the rename
  // that follows.
  EXPECT_FALSE(red->RenameConfirmed("  "));
  EXPECT_EQ(red->LastMutationError, "The library name cannot be empty.");

  ASSERT_TRUE(red->RenameConfirmed("Blue"));
  EXPECT_TRUE(red->LastMutationError.isEmpty());
  EXPECT_EQ(red->file(), fileOf("Blue"));
  EXPECT_EQ(red->name, "Blue");
  EXPECT_EQ(red->DisplayName(), "Blue");
  EXPECT_EQ(namesOf(red->Colors), QStringList{"Crimson"});
  EXPECT_FALSE(QFile::exists(fileOf("Red")));
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Blue")});
  // This lookup goes by path and not through the object, so a rename has to carry over what is
  // known of the file as well.
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(fileOf("Blue")), "Blue");
}

TEST_F(LibraryLifecycleTest, ARenameTheFileSystemRefusesLeavesTheLibraryUnderItsOldName) {
  auto red = library("Red", {lab("Crimson")});
  // This file is on disk but not registered, so no list of libraries reveals the clash; it shows
  // only when the file is to be moved.
  write(fileOf("Green"), "someone else's file");
  EXPECT_FALSE(red->RenameConfirmed("Green"));
  EXPECT_EQ(red->LastMutationError, "The library could not be renamed.");
  EXPECT_TRUE(red->Live());
  EXPECT_EQ(red->file(), fileOf("Red"));
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(namesOf(red->Colors), QStringList{"Crimson"});
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Red")});
  EXPECT_EQ(contentOf(fileOf("Green")), "someone else's file");
  // Adding a colour shows that the object can still write to its old file, beyond merely reporting
  // the old path.
  EXPECT_TRUE(red->addColor(lab("Scarlet")));
}

// Typed names, server library names, CxF3 file names and new names become one file name in the
// library folder, whatever they hold.
TEST_F(LibraryLifecycleTest, HostileNamesStayInTheLibraryFolder) {
  // Each slash, backslash or control character becomes one underscore and dots are kept, so "../x"
  // turns into ".._x" and can no longer climb out of the folder.
  const QList<QPair<QString, QString>> created = {
      {"../x", ".._x.vexo"}, {"a/b", "a_b.vexo"}, {"c\\d", "c_d.vexo"}, {"tab\tname", "tab_name.vexo"}};
  for (const auto& [name, fileName] : created) {
    auto made = SpotColorLibrary::createLibrary(name);
    ASSERT_NE(made, nullptr) << name.toStdString();
    EXPECT_EQ(made->file(), QDir(folder()).filePath(fileName));
  }
  // Names that are blank or just "." or ".." once trimmed are refused outright, since replacing
  // characters would not change them.
  for (const char* refused : {".", "..", " .. ", "", "   "}) {
    EXPECT_EQ(SpotColorLibrary::createLibrary(refused), nullptr) << refused;
    EXPECT_EQ(SpotColorLibrary::addNew(refused), nullptr) << refused;
  }
  auto renamed = library("Plain");
  EXPECT_TRUE(renamed->RenameConfirmed("../../outside"));
  EXPECT_EQ(renamed->file(), QDir(folder()).filePath(".._.._outside.vexo"));
  EXPECT_FALSE(renamed->RenameConfirmed(".."));
  EXPECT_EQ(renamed->LastMutationError, "The library could not be renamed.");

  auto imported = SpotColorLibrary::ImportLibrary(fileOf("a_b"), "../../server");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->file(), QDir(folder()).filePath(".._.._server.vexo"));
  ASSERT_TRUE(QDir().mkpath(path("in")));
  // Without its ".cxf" extension this file name leaves "..", which is refused like the typed one,
  // although the file does hold a colour.
  writeCxF(path("in/...cxf"), {"Red"});
  EXPECT_EQ(SpotColorLibrary::ImportCXF(path("in/...cxf")), nullptr);

  // "Plain.vexo" is absent because its rename moved it, and the refused names add nothing. An
  // exact list also catches stray files that no single check above looks for.
  QStringList expected = {".._.._outside.vexo", ".._.._server.vexo", ".._x.vexo", "a_b.vexo", "c_d.vexo", "tab_name.vexo"};
  expected.sort();
  EXPECT_EQ(folderContent(), expected);
  EXPECT_EQ(QDir(root()).entryList(QDir::Files), QStringList());
}

}  // namespace
