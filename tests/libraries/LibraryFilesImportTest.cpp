// Library and CxF3 files read for an import: their kind, repeats and conflicts, files that must
// not be trusted, and the name of the new library.
#include <QJsonArray>
#include <QJsonDocument>

#include "io/CxF3Writer.h"
#include "libraries/LibraryFilesImport.h"
#include "texts/Translations.h"
#include "LibraryFilesFixture.h"

using namespace LibraryFilesImport;

namespace {

const QString kNotOpened = "The Vexo Orvel library could not be opened.";
const QString kConflict =
    "This library reuses one color identifier for conflicting color data and cannot be imported safely.";

class LibraryFilesImportTest : public LibraryFilesTest {
protected:
  // A library file whose rows are written as given: an identifier may repeat, a name be blank.
  QString rawLibrary(const QString& name, const QList<std::shared_ptr<CMColor>>& colours) {
    const QString library = file(name);
    writeLibrary(library, {});
    auto db = connect(library);
    for (const auto& colour : colours) {
      const auto* spectralColour = dynamic_cast<const cmSpectral*>(colour.get());
      const QJsonObject json =
          spectralColour ? spectralColour->toJson() : dynamic_cast<const CMLab&>(*colour).toJson();
      db->prepare("insert into colors (id, name, data, type) values (?, ?, ?, ?)")
          .bindText(1, colour->GUID)
          .bindText(2, colour->name)
          .bindText(3, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))
          .bindInt64(4, spectralColour ? 0 : 1)
          .step();
    }
    return library;
  }
  static std::shared_ptr<CMColor> withID(std::shared_ptr<CMColor> colour, const QString& id) {
    colour->GUID = id;
    return colour;
  }
  static std::shared_ptr<CMColor> commented(std::shared_ptr<CMColor> colour, const QString& comment) {
    colour->Comment = comment;
    return colour;
  }
};

TEST_F(LibraryFilesImportTest, TheFileNameTellsItsKindAndWhatCannotBeReadIsRefusedWithTheReason) {
  writeLibrary(file("  Spot Inks.VEXO "), {lab("Red")});
  QFile text(file("Spot Inks.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Red\t50\t60\t30\n");
  text.close();
  QDir().mkpath(file("Folder.vexo"));

  struct Case {
    QString file;
    QString format;
    QString failure;
  };
  for (const Case& c : {Case{file("  Spot Inks.VEXO "), "VEXO", ""},
                        Case{file("Spot Inks.txt"), "", "Only CxF and Vexo Orvel library files are supported."},
                        Case{file("Folder.vexo"), "", "Select a readable CxF or Vexo Orvel library file."},
                        Case{file("Gone.vexo"), "", "Select a readable CxF or Vexo Orvel library file."},
                        Case{"", "", "Select a readable CxF or Vexo Orvel library file."}}) {
    const ImportableFile read = ImportableColors(c.file);
    EXPECT_EQ(read.fileFormat, c.format) << c.file.toStdString();
    EXPECT_EQ(read.failureMessage, c.failure) << c.file.toStdString();
    EXPECT_EQ(read.colours.isEmpty(), !c.failure.isEmpty()) << c.file.toStdString();
  }
}

TEST_F(LibraryFilesImportTest, RepeatedRecordsOfOneColourAreCountedOnceAndEveryCopyLosesItsIdentifier) {
  const QString library = rawLibrary("Repeats.vexo", {withID(lab("Red"), "a1"), withID(lab("Red again"), " A1 "),
                                                      withID(lab("Blue", 40), ""), withID(lab("Blue", 40), " "),
                                                      withID(lab(" "), "b7"), withID(lab("Red"), "A1"),
                                                      withID(commented(spectral("Paper"), "coated"), "s1"),
                                                      withID(commented(spectral("Paper twin"), " Coated "), "S1")});
  const ImportableFile read = ImportableColors(library);
  EXPECT_EQ(read.fileFormat, "VEXO");
  EXPECT_EQ(read.failureMessage, "");
  EXPECT_EQ(read.ignoredDuplicateCount, 3);
  EXPECT_EQ(namesOf(read.colours), QStringList({"Red", "Blue", "Blue", Translations::kUntitledColor(), "Paper"}));
  for (const auto& colour : read.colours) EXPECT_TRUE(colour->GUID.isEmpty()) << colour->name.toStdString();
}

TEST_F(LibraryFilesImportTest, OneIdentifierWithDifferentColourDataRefusesTheWholeFile) {
  auto otherMode = lab("Red");
  otherMode->MeasurementMode = "M2";
  const QList<std::shared_ptr<CMColor>> seconds{lab("Red", 50.000000000001), commented(lab("Red"), "glossy"),
                                                spectral("Red"), lab("Red", 50, 10, -20, "D65"), otherMode};
  for (const auto& second : seconds) {
    const QString library = rawLibrary("Conflict.vexo", {withID(lab("Red"), "id-1"), withID(second, "ID-1")});
    const ImportableFile read = ImportableColors(library);
    EXPECT_EQ(read.failureMessage, kConflict);
    EXPECT_TRUE(read.colours.isEmpty());
    QFile::remove(library);
  }
  EXPECT_FALSE(SameImportedColorDefinition(nullptr, lab("Red")));
}

TEST_F(LibraryFilesImportTest, AFileThatIsNoLibraryOfOursOrCarriesWorkOfItsOwnIsNotTrusted) {
  // Another key: a library of another program's key.
  LibrarySettings::setLibraryFileKey("another key");
  writeLibrary(file("Other key.vexo"), {lab("Red")});
  LibrarySettings::reset();
  // Plain SQLite with the colour table.
  {
    Sqlite::Connection plain(file("Plain.vexo"), "", Sqlite::Connection::OpenMode::Create);
    plain.exec("create table colors (rowid integer primary key, id text, name text, data text, type integer)");
  }
  // Our key, but a view in place of the colour table, or a table without its columns.
  writeLibrary(file("View.vexo"), {lab("Red")});
  connect(file("View.vexo"))->exec("alter table colors rename to stored; create view colors as select * from stored");
  writeLibrary(file("Columns.vexo"), {});
  connect(file("Columns.vexo"))->exec("drop table colors; create table colors (id text, name text)");
  // Not a database at all.
  QFile junk(file("Junk.vexo"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, '\x5a'));
  junk.close();

  for (const QString name : {"Other key.vexo", "Plain.vexo", "View.vexo", "Columns.vexo", "Junk.vexo"}) {
    const ImportableFile read = ImportableColors(file(name));
    EXPECT_EQ(read.failureMessage, kNotOpened) << name.toStdString();
    EXPECT_EQ(read.fileFormat, "VEXO");
    EXPECT_TRUE(read.colours.isEmpty());
  }
}

TEST_F(LibraryFilesImportTest, ATriggerOrAnOldSchemaInsideChangesNothingAndTheFileStaysAsItWas) {
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < 3; ++i) colours << lab(QString("Ink %1").arg(i), 20 + i);
  writeLibrary(file("Trigger.vexo"), colours);
  connect(file("Trigger.vexo"))
      ->exec("create trigger wipe after update on colors begin delete from colors; end; pragma user_version = 1;");
  const QByteArray before = digest(file("Trigger.vexo"));

  const ImportableFile read = ImportableColors(file("Trigger.vexo"));
  EXPECT_EQ(namesOf(read.colours), QStringList({"Ink 0", "Ink 1", "Ink 2"}));
  EXPECT_EQ(digest(file("Trigger.vexo")), before);
  EXPECT_FALSE(QFile::exists(file("Trigger.vexo-journal")));
}

TEST_F(LibraryFilesImportTest, ATruncatedLibraryGivesNoColoursAndAReason) {
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < 400; ++i) colours << spectral(QString("Ink %1").arg(i), 0.1 + i * 0.001);
  writeLibrary(file("Cut.vexo"), colours);
  QFile cut(file("Cut.vexo"));
  ASSERT_TRUE(cut.resize(cut.size() / 2));

  const ImportableFile read = ImportableColors(file("Cut.vexo"));
  EXPECT_TRUE(read.colours.isEmpty());
  EXPECT_FALSE(read.failureMessage.trimmed().isEmpty());
  EXPECT_EQ(read.fileFormat, "VEXO");
}

TEST_F(LibraryFilesImportTest, ACxF3FileKeepsEveryColourAndABrokenOneGivesTheReadersReason) {
  CxF3Writer writer;
  writer.create({withID(lab("Cyan"), "c1"), withID(lab("Cyan twin"), "c1")}, true);
  writer.Save(file("Spot Inks.CXF"));
  const ImportableFile read = ImportableColors(file("Spot Inks.CXF"));
  EXPECT_EQ(read.fileFormat, "CXF");
  EXPECT_EQ(read.ignoredDuplicateCount, 0);
  EXPECT_EQ(namesOf(read.colours), QStringList({"Cyan", "Cyan twin"}));

  QFile broken(file("Broken.cxf"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<CxF><Resources><ObjectCollection>");
  broken.close();
  const ImportableFile refused = ImportableColors(file("Broken.cxf"));
  EXPECT_EQ(refused.fileFormat, "CXF");
  EXPECT_TRUE(refused.colours.isEmpty());
  EXPECT_FALSE(refused.failureMessage.isEmpty());

  writer.create({}, true);
  writer.Save(file("Empty.cxf"));
  EXPECT_EQ(ImportableColors(file("Empty.cxf")).failureMessage,
            "No compatible Lab or spectral colors were found in this file.");
}

TEST_F(LibraryFilesImportTest, TheNewLibraryIsNamedAfterTheFileAndNumberedPastTakenNames) {
  struct Case {
    QString file;
    QString name;
  };
  for (const Case& c : {Case{" Spot Inks.vexo ", "Spot Inks"}, Case{"Inks .cxf", "Inks"}, Case{"Inks.txt", "Inks.txt"},
                        Case{".cxf", ""}, Case{"", ""}})
    EXPECT_EQ(ImportedLibraryName(c.file), c.name) << c.file.toStdString();

  const QJsonObject workspace{{"libraries", QJsonArray{QJsonObject{{"display_name", " SPOT INKS V1 "}}, 7}}};
  const QStringList local{"spot inks"};
  const auto isFree = [&](const QString& name) {
    return !local.contains(name.trimmed().toLower()) && !WorkspaceLibraryNameExists(name, workspace);
  };
  EXPECT_EQ(UniqueImportedLibraryName("Spot Inks.vexo", isFree), "Spot Inks v2");
  EXPECT_EQ(UniqueImportedLibraryName(".vexo", isFree), "");

  int asked = 0;
  EXPECT_EQ(UniqueImportedLibraryName("Spot Inks.vexo", [&](const QString&) { return ++asked, false; }), "");
  EXPECT_EQ(asked, kMaxNameCandidates);

  EXPECT_FALSE(WorkspaceLibraryNameExists("  ", workspace));
  EXPECT_FALSE(WorkspaceLibraryNameExists("Spot Inks v1", std::nullopt));
  EXPECT_FALSE(WorkspaceLibraryNameExists("Spot Inks v1", QJsonObject{{"libraries", "Spot Inks v1"}}));
}

}  // namespace
