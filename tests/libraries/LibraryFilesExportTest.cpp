// Library colours written to ASE, library and CxF3 files; the names proposed for them; moving a
// file into a folder without overwriting. Every failure leaves the earlier file as it was.
#include <cmath>
#include <limits>

#include "colour/CMCMYK.h"
#include "io/AdobeColor.h"
#include "io/CxF3.h"
#include "libraries/LibraryFilesExport.h"
#include "support/FileSizeLimit.h"
#include "LibraryFilesFixture.h"

using namespace LibraryFilesExport;

namespace {

class LibraryFilesExportTest : public LibraryFilesTest {
protected:
  static QList<std::shared_ptr<CMColor>> mixed() {
    auto paper = spectral("Paper", 0.8);
    return {lab("Red", 50, 20, -30, "D65", "10"), paper, std::make_shared<CMCMYK>(0, 100, 100, 0), lab("  ")};
  }
  static AdobeColor readASE(const QString& path) {
    QFile input(path);
    EXPECT_TRUE(input.open(QIODevice::ReadOnly));
    return AdobeColor(input.readAll(), QFileInfo(path).fileName());
  }
  QStringList partFiles() const { return QDir(root()).entryList({"*.part*"}, QDir::Files | QDir::Hidden); }
};

TEST_F(LibraryFilesExportTest, TheProposedNameIsTheLibrarysWithRefusedCharactersAsHyphens) {
  struct Case {
    QString name, extension, proposed;
  };
  for (const Case& c : {Case{"", "ase", "Library.ase"}, Case{"  Coated / Uncoated  ", "cxf", "Coated - Uncoated.cxf"},
                        Case{"   ", "vexo", "Library.vexo"}, Case{"a:b*c?", "ase", "a-b-c-.ase"},
                        Case{"q\"u\\o<t>e|", " ASE ", "q-u-o-t-e-.ase"}, Case{"Spot: A/B", "", "Spot- A-B"}})
    EXPECT_EQ(ExportLibraryFileName(c.name, c.extension), c.proposed) << c.name.toStdString();
}

TEST_F(LibraryFilesExportTest, AMovedFileTakesTheFirstFreeNumberedName) {
  const QString target = path("Target");
  QDir().mkpath(target);
  for (const QString name : {"Colors.cxf", "Colors 2.cxf", "Lib.vexo"}) QFile(QDir(target).filePath(name)).open(QIODevice::WriteOnly);
  for (const QString name : {"Colors.cxf", "Lib.vexo", "Notes"}) QFile(path(name)).open(QIODevice::WriteOnly);

  moveFileTo(path("Colors.cxf"), target);
  moveFileTo(path("Lib.vexo"), target);
  moveFileTo(path("Notes"), path("New/Folder"));
  moveFileTo(path("Gone.cxf"), target);
  moveFileTo("", target);
  moveFileTo(path("Notes"), "");

  EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList({"Colors 2.cxf", "Colors 3.cxf", "Colors.cxf", "Lib 2.vexo", "Lib.vexo"}));
  EXPECT_TRUE(QFile::exists(path("New/Folder/Notes")));
  EXPECT_FALSE(QFile::exists(path("Colors.cxf")));
}

TEST_F(LibraryFilesExportTest, AnAseFileHoldsLabAndSpectralColoursAsLabAndReplacesTheEarlierFile) {
  const QString ase = path("Export.ase");
  ASSERT_EQ(writeASE({lab("Old")}, ase), "");
  ASSERT_EQ(writeASE(mixed(), ase), "");
  const AdobeColor written = readASE(ase);
  ASSERT_EQ(written.ColorBlocks.size(), 3);
  EXPECT_EQ(written.ColorBlocks[0].Name, "Red");
  EXPECT_NEAR(written.ColorBlocks[0].values[0], 50, 1e-4);
  EXPECT_NEAR(written.ColorBlocks[0].values[1], 20, 1e-4);
  EXPECT_NEAR(written.ColorBlocks[0].values[2], -30, 1e-4);
  const auto paperLab = spectral("Paper", 0.8)->ToLab("D50", "2");
  EXPECT_EQ(written.ColorBlocks[1].Name, "Paper");
  EXPECT_NEAR(written.ColorBlocks[1].values[0], paperLab->L(), 1e-3);
  EXPECT_EQ(written.ColorBlocks[2].Name, "  ");

  ASSERT_EQ(writeASE({std::make_shared<CMCMYK>(0, 100, 100, 0)}, ase), "");
  EXPECT_TRUE(readASE(ase).ColorBlocks.isEmpty());
  EXPECT_TRUE(readASE(ase).valid);
}

TEST_F(LibraryFilesExportTest, ALibraryFileGainsCopiesOfItsColoursAfterItsOwnAndTheShownColoursStayAsTheyAre) {
  const QString vexo = path("Export.vexo");
  ASSERT_EQ(writeLibraryFile(mixed(), vexo), "");
  EXPECT_EQ(namesOf(SpotColorLibrary(vexo).Colors), QStringList({"Red", "Paper"}));

  // The library is open on the page meanwhile; what it stores later still reaches its file.
  SpotColorLibrary shown(vexo, false);
  const auto red = lab("Red", 60);
  red->GUID = "shown-red";
  ASSERT_EQ(writeLibraryFile({red, lab("Blue")}, vexo), "");
  ASSERT_TRUE(shown.addColor(lab("Later")));
  EXPECT_EQ(namesOf(SpotColorLibrary(vexo).Colors), QStringList({"Red", "Paper", "Red 2", "Blue", "Later"}));
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(red->GUID, "shown-red");
  EXPECT_TRUE(partFiles().isEmpty());
}

TEST_F(LibraryFilesExportTest, AFileThatIsNoLibraryOrAFullDiskIsNotSavedAndTheEarlierFileStays) {
  const QString notes = path("Notes.vexo");
  QFile text(notes);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(2048, 'x'));
  text.close();
  const QByteArray notesBefore = digest(notes);
  EXPECT_NE(writeLibraryFile({lab("Red")}, notes), "");
  EXPECT_EQ(digest(notes), notesBefore);

  const QString vexo = path("Kept.vexo");
  const QString ase = path("Kept.ase");
  const QString cxf = path("Kept.cxf");
  ASSERT_EQ(writeLibraryFile({lab("Red")}, vexo), "");
  ASSERT_EQ(writeASE({lab("Red")}, ase), "");
  ASSERT_EQ(writeCxF3({lab("Red")}, cxf), "");
  const QByteArray before[] = {digest(ase), digest(cxf)};

  QList<std::shared_ptr<CMColor>> many;
  for (int i = 0; i < 3000; ++i) many << spectral(QString("Ink %1").arg(i), 0.1 + i * 1e-4);
  {
    const FileSizeLimit fullDisk(QFileInfo(vexo).size() + 4096);
    EXPECT_NE(writeLibraryFile(many, vexo), "");
    EXPECT_NE(writeLibraryFile(many, path("New.vexo")), "");
    EXPECT_NE(writeASE(many, ase), "");
    EXPECT_NE(writeCxF3(many, cxf), "");
  }
  // The library rolled back: its pages are enciphered anew as they are restored, so its bytes
  // may differ while its colours do not.
  EXPECT_EQ(namesOf(SpotColorLibrary(vexo).Colors), QStringList({"Red"}));
  EXPECT_FALSE(QFile::exists(vexo + "-journal"));
  EXPECT_FALSE(QFile::exists(path("New.vexo")));
  EXPECT_EQ(digest(ase), before[0]);
  EXPECT_EQ(digest(cxf), before[1]);
  EXPECT_TRUE(partFiles().isEmpty()) << partFiles().join(", ").toStdString();
}

TEST_F(LibraryFilesExportTest, ACxF3DocumentHoldsEveryColourAndAValueNoReaderTakesIsNotSaved) {
  const QString cxf = path("Export.cxf");
  ASSERT_EQ(writeCxF3({lab("Red"), spectral("Paper")}, cxf), "");
  EXPECT_EQ(namesOf(CxF3::ImportCxF(cxf)), QStringList({"Red", "Paper"}));

  const QByteArray before = digest(cxf);
  EXPECT_NE(writeCxF3({lab("Broken", std::numeric_limits<double>::quiet_NaN())}, cxf), "");
  EXPECT_EQ(digest(cxf), before);
}

}  // namespace
