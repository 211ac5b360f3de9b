// One library file: its schema and versions, what loads from its rows and portal row, its key.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

#include "LibraryStoreFixture.h"

namespace {

using Sqlite::Connection;

class LibraryFileTest : public LibraryStoreTest {
protected:
  // A keyed file as a program of that schema version would have left it.
  static void writeFile(const QString& file, qint64 version, bool withPortalTable) {
    Connection db(file, LibraryFiles::cipherKey(), Connection::OpenMode::Create);
    db.exec("create table version ( vers integer )");
    db.prepare("insert into version (vers) values (?)").bindInt64(1, version).step();
    db.exec("create table colors (rowid integer primary key, id text, name text, data text, type integer)");
    if (withPortalTable) {
      db.exec("create table portal (library_id text, workspace_id text, display_name text, managed integer, "
              "can_modify integer, revision text)");
    }
  }
  static void addRow(const QString& file, qint64 rowid, const QString& id, const QString& name, const QString& data,
                     qint64 type) {
    connect(file)
        ->prepare("insert into colors (rowid, id, name, data, type) values (?, ?, ?, ?, ?)")
        .bindInt64(1, rowid)
        .bindText(2, id)
        .bindText(3, name)
        .bindText(4, data)
        .bindInt64(5, type)
        .step();
  }
  static void addPortalRow(const QString& file, const QString& libraryID, const QString& displayName, int managed) {
    connect(file)
        ->prepare("insert into portal values (?, 'ws-1', ?, ?, 1, 'r1')")
        .bindText(1, libraryID)
        .bindText(2, displayName)
        .bindInt64(3, managed)
        .step();
  }
  static qint64 versionOf(const QString& file) {
    auto db = connect(file);
    Sqlite::Statement query = db->prepare("select max(vers) from version");
    query.step();
    return query.columnInt64(0);
  }
};

TEST_F(LibraryFileTest, ANewFileIsEncipheredAtTheCurrentVersionWithNoColoursAndNoIdentity) {
  SpotColorLibrary library(fileOf("Spot"));
  ASSERT_TRUE(library.Live());
  EXPECT_EQ(library.name, "Spot");
  EXPECT_EQ(library.DisplayName(), "Spot");
  EXPECT_TRUE(library.Colors.isEmpty());
  EXPECT_TRUE(library.PortalLibraryID.isEmpty());
  EXPECT_TRUE(library.CanModify());
  EXPECT_FALSE(library.isOEM());
  EXPECT_EQ(library.file(), fileOf("Spot"));

  EXPECT_EQ(versionOf(fileOf("Spot")), 3);
  QStringList tables = connect(fileOf("Spot"))->tableNames();
  tables.sort();
  EXPECT_EQ(tables, QStringList({"colors", "portal", "version"}));
  QFile file(fileOf("Spot"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().startsWith("SQLite format 3"));
}

TEST_F(LibraryFileTest, OlderFilesAreRaisedToTheCurrentVersionAndNewerOnesLeftAlone) {
  struct Case {
    qint64 stored;
    bool opens;
    qint64 after;
  };
  for (const Case& c : {Case{0, false, 0}, Case{1, true, 3}, Case{2, true, 3}, Case{3, true, 3}, Case{4, true, 4}}) {
    const QString file = fileOf(QString("v%1").arg(c.stored));
    writeFile(file, c.stored, c.stored == 3);
    addRow(file, 1, "id-1", "Kept", compact(lab("Kept")->toJson()), 1);
    SpotColorLibrary library(file);
    EXPECT_EQ(library.Live(), c.opens) << c.stored;
    EXPECT_EQ(library.Colors.size(), c.opens ? 1 : 0) << c.stored;
    EXPECT_EQ(versionOf(file), c.after) << c.stored;
    EXPECT_EQ(connect(file)->tableNames().contains("portal"), c.stored >= 1 && c.stored <= 3) << c.stored;
  }
}

TEST_F(LibraryFileTest, RowsLoadInRowidOrderAndRowsGivingNoColourAreSkipped) {
  const QString file = fileOf("Rows");
  writeFile(file, 3, true);
  QJsonObject nanLab = lab("NaN Lab")->toJson();
  nanLab["l"] = "NaN";
  QJsonObject nanSpectral = spectral("NaN spectral")->toJson();
  nanSpectral["refl"] = "1e999" + QString(" 0.5").repeated(35);  // reads as an infinity
  QJsonObject named = lab("From JSON")->toJson();
  named["guid"] = "json-guid";
  // Inserted out of rowid order: rowid is the order of the list.
  addRow(file, 9, "id-9", "  Padded ", compact(lab("x")->toJson()), 1);
  addRow(file, 2, "id-2", "Alpha", compact(spectral("x")->toJson()), 0);
  addRow(file, 3, "id-3", "Type two", compact(lab("x")->toJson()), 2);
  addRow(file, 4, "id-4", "Broken", "{\"type\": \"lab\", \"l\": ", 1);
  addRow(file, 5, "id-5", "Array", "[1, 2]", 1);
  addRow(file, 6, "id-6", "", compact(nanLab), 1);
  addRow(file, 7, "id-7", "", compact(nanSpectral), 0);
  addRow(file, 8, "row-id", "   ", compact(named), 1);
  addRow(file, 10, "id-10", "Lab as spectral", compact(lab("x")->toJson()), 0);

  SpotColorLibrary library(file);
  ASSERT_TRUE(library.Live());
  EXPECT_EQ(namesOf(library.Colors), QStringList({"Alpha", "From JSON", "  Padded "}));
  EXPECT_NE(std::dynamic_pointer_cast<cmSpectral>(library.Colors[0]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<CMLab>(library.Colors[1]), nullptr);
  // The row's id is what finds the row again.
  EXPECT_EQ(library.Colors[1]->GUID, "row-id");
}

TEST_F(LibraryFileTest, MetadataOnlyReadsTheIdentityAndReloadReadsTheColours) {
  library("Full", {lab("One"), lab("Two")});
  SpotColorLibrary library(fileOf("Full"), true);
  ASSERT_TRUE(library.Live());
  EXPECT_TRUE(library.Colors.isEmpty());
  library.ReloadColors();
  EXPECT_EQ(namesOf(library.Colors), QStringList({"One", "Two"}));
}

TEST_F(LibraryFileTest, ThePortalRowGivesTheIdentityAndTheRights) {
  bool workspaceRight = false;
  QVDPortal::WorkspaceLibraryCalls calls;
  calls.CanModifyWorkspaceLibraries = [&](const QString& workspace) { return workspace == "ws-1" && workspaceRight; };
  portalState.setWorkspaceLibraryCalls(calls);

  struct Case {
    QString libraryID;
    QString displayName;
    int managed;
    QString shown;
    bool oem;
  };
  const QList<Case> cases = {{" lib-1 ", "  Inks  ", 0, "Inks", false},
                             {"lib-2", "  ", 0, "blank", false},
                             {"  ", "Ignored", 0, "no id", false},
                             {"lib-3", "Catalogue", 1, "Catalogue", true}};
  for (const Case& c : cases) {
    { SpotColorLibrary made(fileOf(c.shown)); }
    addPortalRow(fileOf(c.shown), c.libraryID, c.displayName, c.managed);
    SpotColorLibrary library(fileOf(c.shown), true, &portalState);
    EXPECT_EQ(library.PortalLibraryID, c.libraryID);  // as stored
    EXPECT_EQ(library.DisplayName(), c.shown);
    EXPECT_EQ(library.isOEM(), c.oem);
    EXPECT_EQ(library.PortalRevision, "r1");
    EXPECT_TRUE(library.PortalCanModify);
    const bool local = c.libraryID.trimmed().isEmpty();
    workspaceRight = false;
    EXPECT_EQ(library.CanModify(), local) << c.shown.toStdString();
    workspaceRight = true;
    EXPECT_EQ(library.CanModify(), !c.oem) << c.shown.toStdString();
  }
}

TEST_F(LibraryFileTest, TheNameDropsAsManyCharactersAsTheExtensionHas) {
  SpotColorLibrary library(QDir(folder()).filePath("Spot.sqlite"));
  ASSERT_TRUE(library.Live());
  EXPECT_EQ(library.name, "Spot.s");
  EXPECT_FALSE(SpotColorLibrary().Live());
  EXPECT_TRUE(SpotColorLibrary().name.isEmpty());
}

// A list closes the object it drops while a window may still hold it for a change under way.
TEST_F(LibraryFileTest, DisconnectClosesTheFileAndAChangeOpensItAgain) {
  auto made = library("Closed", {lab("One")});
  made->disconnect();
  EXPECT_TRUE(made->Live());
  EXPECT_TRUE(made->file().isEmpty());
  EXPECT_TRUE(made->addColor(lab("Two")));
  EXPECT_EQ(made->file(), fileOf("Closed"));
  EXPECT_EQ(rowCount(fileOf("Closed")), 2);
  made->disconnect();
  made->ReloadColors();
  EXPECT_EQ(made->Colors.size(), 2);
}

TEST_F(LibraryFileTest, AFileWrittenWithTheKeyOpensOnlyWithIt) {
  EXPECT_EQ(LibrarySettings::libraryFileKey().size(), 18);
  // Every file is opened with a raw key, so that no file costs a key derivation of its own.
  EXPECT_TRUE(QRegularExpression("^x'[0-9a-f]{64}'$").match(LibraryFiles::cipherKey()).hasMatch());
  library("Keyed", {lab("Secret colour")});
  QFile file(fileOf("Keyed"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("Secret colour"));

  for (const QString& other : {QString("another key, 18 ch"), QString(), QString(" ")}) {
    LibrarySettings::setLibraryFileKey(other);
    EXPECT_FALSE(SpotColorLibrary(fileOf("Keyed")).Live()) << other.toStdString();
  }
  EXPECT_THROW(Connection(fileOf("Keyed"), {}, Connection::OpenMode::OpenExisting), Sqlite::SqliteException);
  LibrarySettings::reset();
  SpotColorLibrary reopened(fileOf("Keyed"));
  ASSERT_TRUE(reopened.Live());
  EXPECT_EQ(namesOf(reopened.Colors), QStringList{"Secret colour"});
}

// A library file may come from anywhere: one whose schema would act on our reads does not open.
TEST_F(LibraryFileTest, AFileCarryingAViewDoesNotOpen) {
  const QString file = fileOf("Viewed");
  writeFile(file, 3, true);
  auto db = connect(file);
  db->exec("alter table colors rename to stored; create view colors as select * from stored");
  db.reset();
  EXPECT_FALSE(SpotColorLibrary(file).Live());
}

// Overwrites `length` bytes of the file from `offset` with the byte.
void overwrite(const QString& file, qint64 offset, qint64 length, char byte) {
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  ASSERT_TRUE(damaged.seek(offset));
  damaged.write(QByteArray(length, byte));
}

void writeBytes(const QString& file, const QByteArray& bytes) {
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write(bytes);
}

// Makes a whole library file as a program set to that library-file key would.
std::function<void(const QString&)> writtenUnderKeySetting(const QString& key) {
  return [key](const QString& file) {
    LibrarySettings::setLibraryFileKey(key);
    SpotColorLibrary(file).addColor(std::make_shared<CMLab>(50, 10, -20, "D50", "2"));
    LibrarySettings::reset();
  };
}

// A library file in the user's folder that does not open at start-up, or opens with a page
// damaged inside it: kept aside as "….damaged" and told once when its bytes are damaged; left where it is, and listed by nothing,
// when it may only be of another key or setting (those files read again once the setting is
// back) or held by another program.
TEST_F(LibraryFileTest, DamagedFilesAreKeptAsideAtStartUpAndTheRestLeftAlone) {
  QList<std::shared_ptr<CMColor>> many;
  for (int i = 0; i < 200; ++i) many << lab(QString("Colour %1").arg(i), 50, i % 100, -20);
  library("Good", {lab("One")});
  library("Big", many);
  library("Upper");
  ASSERT_TRUE(QFile::rename(fileOf("Upper"), QDir(folder()).filePath("a.VEXO")));
  ASSERT_GE(QFileInfo(fileOf("Big")).size(), 4 * 4096);

  struct Case {
    const char* name;
    std::function<void(const QString& file)> make;
    bool damaged;
  };
  const QList<Case> cases = {
      {"text in its place", [](const QString& file) { writeBytes(file, QByteArray(4096, 'x')); }, true},
      {"an error page saved in its place",
       [](const QString& file) { writeBytes(file, "<html><body>502 Bad Gateway</body></html>\n"); }, true},
      {"cut inside its first page",
       [](const QString& file) {
         ASSERT_TRUE(QFile::copy(fileOf("Big"), file));
         ASSERT_TRUE(QFile::resize(file, 500));
       },
       true},
      {"cut after its first page",
       [](const QString& file) {
         ASSERT_TRUE(QFile::copy(fileOf("Big"), file));
         ASSERT_TRUE(QFile::resize(file, 4096));
       },
       true},
      {"its first page zeroed",
       [](const QString& file) {
         ASSERT_TRUE(QFile::copy(fileOf("Big"), file));
         overwrite(file, 0, 4096, '\0');
       },
       true},
      // Its salt, the first 16 bytes, kept: without it no page of the file can be checked, and the
      // file is then as one of another key.
      {"its first page overwritten with random bytes",
       [](const QString& file) {
         ASSERT_TRUE(QFile::copy(fileOf("Big"), file));
         QFile damaged(file);
         ASSERT_TRUE(damaged.open(QIODevice::ReadWrite) && damaged.seek(16));
         QByteArray noise(4096 - 16, '\0');
         for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
         damaged.write(noise);
       },
       true},
      // Its first pages whole, so that it opens and lists the colours before the damage.
      {"random bytes inside it",
       [](const QString& file) {
         ASSERT_TRUE(QFile::copy(fileOf("Big"), file));
         QFile damaged(file);
         ASSERT_TRUE(damaged.open(QIODevice::ReadWrite) && damaged.seek(8 * 1024));
         QByteArray noise(4 * 1024, '\0');
         for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
         damaged.write(noise);
       },
       true},
      {"written under another key setting", writtenUnderKeySetting("a key of elsewhere"), false},
      {"written plain, under a blank key setting", writtenUnderKeySetting(""), false},
  };
  for (const Case& c : cases) c.make(fileOf(c.name));
  // Held by another program in the middle of a write: busy, not damaged.
  ASSERT_TRUE(QFile::copy(fileOf("Good"), fileOf("busy")));
  auto writer = connect(fileOf("busy"));
  writer->exec("begin exclusive");

  SpotColorLibrary::Init();
  writer->exec("rollback");
  EXPECT_EQ(fileNames(SpotColorLibrary::UserLibraries()), QStringList({"a.VEXO", "Big.vexo", "Good.vexo"}));
  QStringList told;
  for (const SpotColorLibrary::DamagedLibrary& found : SpotColorLibrary::TakeDamagedLibraries()) {
    told << found.name;
    EXPECT_EQ(found.file, fileOf(found.name));
    EXPECT_EQ(found.keptAs, fileOf(found.name) + ".damaged");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(told.contains(c.name), c.damaged);
    EXPECT_EQ(QFile::exists(fileOf(c.name)), !c.damaged);
    EXPECT_EQ(QFile::exists(fileOf(c.name) + ".damaged"), c.damaged);
  }
  EXPECT_TRUE(QFile::exists(fileOf("busy")));
  EXPECT_FALSE(told.contains("busy"));
  EXPECT_TRUE(SpotColorLibrary::TakeDamagedLibraries().isEmpty()) << "each is told once";

  // The next start finds the kept files no libraries and the others as they were.
  SpotColorLibrary::Init();
  EXPECT_TRUE(SpotColorLibrary::TakeDamagedLibraries().isEmpty());
  EXPECT_TRUE(SpotColorLibrary(fileOf("busy")).Live());
  // A copy fetched again takes the damaged one's name.
  ASSERT_TRUE(QFile::copy(fileOf("Good"), fileOf("text in its place")));
  SpotColorLibrary::Init();
  EXPECT_TRUE(SpotColorLibrary::UserLibraries().contains(fileOf("text in its place")));
}

}  // namespace
