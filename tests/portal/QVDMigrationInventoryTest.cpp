// The inventory of the previous version's data and the migration of its libraries, on legacy
// files written by the store's own code under the test root, against the stand-in portal:
// what is listed and how, what is recorded, and a portal that refuses, stalls or hangs up.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "colour/T7NCMToleranceSet.h"
#include "model/PatchSet.h"
#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalClient.h"
#include "support/ColourManagement.h"
#include "support/FileSizeLimit.h"
#include "support/LegacyData.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;
using Kinds = QVDMigrationItem::ItemKinds;

// "<name> | <kind> | <source>/<decoded> | <status>", the way a test reads an item.
QString describe(const QVDMigrationItemPtr& item) {
  // The name and the kind go in with one call, which fills both places in a single pass, so a "%2"
  // inside a name is not taken for the kind's place.
  return QStringLiteral("%1 | %2 | %3/%4 | %5")
      .arg(item->DisplayName, item->ItemKind == Kinds::Library ? "library" : "bar")
      .arg(item->SourceCount)
      .arg(item->DecodedCount)
      .arg(item->Status);
}

QStringList described(const QList<QVDMigrationItemPtr>& items) {
  QStringList lines;
  for (const auto& item : items) lines << describe(item);
  return lines;
}

// Builds by hand what a refresh would list, so Migrate can run on a file this inventory has not
// seen. No name is set: the one in Migrate's messages, such as "Brand" for Brand.vexo, has to come
// from the file.
QVDMigrationItemPtr libraryItem(const QString& file) {
  auto item = std::make_shared<QVDMigrationItem>();
  item->SourceFile = file;
  item->Selectable = true;
  return item;
}

// Signed in to the demo workspace, with a library folder of the program's own, the temporary
// folder under the test root and colour bars readable.
class MigrationTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    mPreviousTemp = qEnvironmentVariable("TMPDIR");
    QDir().mkpath(path("tmp"));
    qputenv("TMPDIR", path("tmp").toUtf8());
    // Colour bars carry screen colours, which need colour management.
    ASSERT_TRUE(startColourManagement(path("data")));
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    SpotColorLibrary::Init();
    QString message;
    // A fatal failure in SetUp makes googletest pass over the test body, while TearDown still
    // runs, so no test goes on without a session.
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  }
  void TearDown() override {
    // A background refresh may still be at work when the test body ends, so it is waited for
    // before anything it could use is taken down.
    EXPECT_TRUE(refreshFinishes());
    EXPECT_TRUE(QDir(path("tmp")).isEmpty()) << "a temporary copy was left behind";
    // Both limits are static and outlast the fixture, so a test's small bound would govern the
    // tests after it. The values put back are 512 MiB for a library and 64 MiB for colour bars.
    QVDMigrationInventory::setMaximumSourceBytes(qint64(512) << 20);
    QVDMigrationInventory::setMaximumColorBarBytes(qint64(64) << 20);
    qputenv("TMPDIR", mPreviousTemp.toUtf8());
    PortalTest::TearDown();
  }

  // The workspace's libraries on the stand-in: "<name>: <colours>".
  QStringList workspaceLibraries() {
    QStringList listed;
    for (const QJsonValue& entry : mPortal->store().libraries(mDemo.workspaceID, "color-libraries")) {
      const QJsonObject library = entry.toObject();
      listed << QStringLiteral("%1: %2")
                    .arg(library.value("display_name").toString())
                    .arg(mPortal->store().colors(mDemo.workspaceID, library.value("library_id").toString()).size());
    }
    listed.sort();
    return listed;
  }
  QStringList migrationRecords() const {
    QStringList keys;
    for (auto it = mPreferences->cbegin(); it != mPreferences->cend(); ++it)
      if (it.key().contains("-migration.")) keys << it.key();
    return keys;
  }
  bool migrate(const QList<QVDMigrationItemPtr>& items, QString& summary, QString& error) {
    return mInventory.Migrate(colorBars(), items, summary, error);
  }

  // Made together with the fixture, before SetUp runs, so portalClient() has to answer by then.
  // One object serves the whole test, which lets repeated refreshes show what is kept between
  // them.
  QVDMigrationInventory mInventory{portalClient()};
  QString mPreviousTemp;
};

TEST_F(MigrationTest, TheInventoryListsEveryLegacySourceWithItsCountsAndStatus) {
  mInventory.Refresh(colorBars());
  EXPECT_EQ(mInventory.TotalItemCount(), 0);  // no "Vexo Orvel" folder at all

  // The spaces and the capital suffix test the name, which is listed as "Brand". The helper's
  // libraries count one colour more than the number asked for: 3 here gives 4/4, and the 1 of
  // ".vexo" gives 2/2.
  LegacyData::writeLibrary(" Brand .VEXO", 3);
  // Five readable colours, two that cannot be decoded and the extra one make 8 found and 6 read.
  // Such a library is listed but cannot be selected.
  LegacyData::writeLibrary("partial.vexo", 5, 2);
  LegacyData::writeLibrary("empty.vexo", 0, 0, false);
  // Nothing stands before the suffix, so the whole file name serves as the display name. On Unix
  // the leading dot also hides the file, and a listing without hidden files would miss it.
  LegacyData::writeLibrary(".vexo", 1);
  QFile broken(LegacyData::library("broken.vexo"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(QByteArray(8192, 'x'));
  broken.close();
  QDir().mkpath(LegacyData::library("old.vexo"));
  QFile::copy(LegacyData::library("partial.vexo"), LegacyData::library("notes.txt"));
  // A link to a library outside the legacy folder, and a file above the size cap.
  QFile::copy(LegacyData::library("partial.vexo"), path("outside.vexo"));
  ASSERT_TRUE(QFile::link(path("outside.vexo"), LegacyData::library("link.vexo")));
  QFile huge(LegacyData::library("huge.vexo"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // 600 KiB is 614,400 bytes against the cap of 524,288 set below. A file above the cap is left
  // out of the list altogether, unlike broken.vexo, which gets a line with 0/0.
  huge.write(QByteArray(600 * 1024, 'h'));
  huge.close();
  QVDMigrationInventory::setMaximumSourceBytes(512 * 1024);

  // Six records give four bars, as the blank one and the one that is no JSON are dropped. The bar
  // "Gap" has seven patches, of which patch_5 is renamed; counting stops at that gap and leaves
  // patch_0 to patch_4, so 5/5. A name of spaces is listed as "Untitled color bar".
  ASSERT_TRUE(LegacyData::writeColorBars({LegacyData::colorBarRecord("a", "Daily", 2), "   ", "{not json",
                                          LegacyData::colorBarRecord("b", "  ", 1),
                                          LegacyData::colorBarRecord("c", "Gap", 7).replace("\"patch_5\"", "\"later\""),
                                          LegacyData::colorBarRecord("d", "None", 0)}));
  const QByteArray before = LegacyData::bytes(LegacyData::library("partial.vexo")) +
                            LegacyData::bytes(LegacyData::colorBarsFile());

  for (int pass = 0; pass < 2; ++pass) {  // a second refresh lists the same once
    mInventory.Refresh(colorBars());
    QList<QVDMigrationItemPtr> items = mInventory.Items();
    ASSERT_EQ(mInventory.LocalLibraryCount, 5);
    ASSERT_EQ(mInventory.ColorBarCount, 4);
    QStringList libraries = described(items.mid(0, 5));
    libraries.sort();  // the listing's own order
    EXPECT_EQ(libraries, (QStringList{".vexo | library | 2/2 | Ready", "Brand | library | 4/4 | Ready",
                                      "broken | library | 0/0 | Could not be opened",
                                      "empty | library | 0/0 | No colors found",
                                      "partial | library | 8/6 | Could read 6 of 8 colors"}));
    EXPECT_EQ(described(items.mid(5)),
              (QStringList{"Daily | bar | 2/2 | Ready", "Untitled color bar | bar | 1/1 | Ready",
                           "Gap | bar | 5/5 | Ready", "None | bar | 0/0 | No patches found"}));
    for (const auto& item : items) {
      // Holds for the entries made here. A library whose count fails but whose colours still read
      // is selectable with another status.
      EXPECT_EQ(item->Selectable, item->Status == "Ready");
      EXPECT_EQ(item->SourceFile.isEmpty(), item->ItemKind == Kinds::ColorBar);
      EXPECT_EQ(bool(item->ColorBar), item->ItemKind == Kinds::ColorBar);
    }
  }
  EXPECT_EQ(mInventory.DestinationWorkspaceID, mDemo.workspaceID);
  EXPECT_TRUE(mInventory.DestinationIsEligible);
  EXPECT_EQ(LegacyData::bytes(LegacyData::library("partial.vexo")) + LegacyData::bytes(LegacyData::colorBarsFile()),
            before);

  // A workspace that denies library changes is named but not eligible.
  setLibraryRight(false);
  QString message;
  ASSERT_TRUE(QVDPortal::LoadWorkspaces(portalClient(), message)) << message.toStdString();
  mInventory.Refresh(colorBars());
  EXPECT_EQ(mInventory.DestinationWorkspaceID, mDemo.workspaceID);
  EXPECT_FALSE(mInventory.DestinationWorkspaceName.isEmpty());
  EXPECT_FALSE(mInventory.DestinationIsEligible);
}

TEST_F(MigrationTest, AWronglyKeyedLibraryOrNoRoomForTheCopiesCannotBeOpened) {
  const QString brand = LegacyData::writeLibrary("Brand.vexo", 3);
  LegacyData::writeLibrary("Third.vexo", 1);
  // The key is a setting of the program and not of one file. It is changed for writing Foreign
  // alone and reset before the refresh, which then fails on that library and opens the others.
  LibrarySettings::setLibraryFileKey("another key");
  LegacyData::writeLibrary("Foreign.vexo", 3);
  LibrarySettings::reset();
  mInventory.Refresh(colorBars());
  QStringList found = described(mInventory.Items());
  found.sort();
  EXPECT_EQ(found, (QStringList{"Brand | library | 4/4 | Ready", "Foreign | library | 0/0 | Could not be opened",
                                "Third | library | 2/2 | Ready"}));

  // No room for copies: a changed file cannot be read again, while an unchanged one keeps the
  // counts read before.
  {
    QFile touched(brand);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Only the modification time changes, not the content, and that is enough for the scan to give
    // up Brand's counts and read the file again. Third keeps its time and therefore its 2/2.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    const FileSizeLimit fullDisk(1024);
    mInventory.Refresh(colorBars());
  }
  found = described(mInventory.Items());
  found.sort();
  EXPECT_EQ(found, (QStringList{"Brand | library | 0/0 | Could not be opened",
                                "Foreign | library | 0/0 | Could not be opened", "Third | library | 2/2 | Ready"}));
}

TEST_F(MigrationTest, ALibraryThatCannotCountItsColoursIsToldAsDamagedAndGivesWhatReads) {
  // An index of the colour table whose page no longer reads: counting goes through it and fails,
  // while the colours themselves are read from the table.
  const QString file = LegacyData::writeLibrary("Worn.vexo", 3);
  qint64 indexPage = 0, pageSize = 0;
  {
    // This block closes the statements and the connection before the file is changed as plain
    // bytes; an open connection could still write to it or answer from its cache.
    SpotColorLibrary made(file, false);
    ASSERT_TRUE(made.Live());
    made.getDB()->exec("create index colours_by_type on colors(type)");
    Sqlite::Statement root = made.getDB()->prepare("select rootpage from sqlite_master where name = 'colours_by_type'");
    ASSERT_TRUE(root.step());
    indexPage = root.columnInt64(0);
    Sqlite::Statement size = made.getDB()->prepare("pragma page_size");
    ASSERT_TRUE(size.step());
    pageSize = size.columnInt64(0);
    made.disconnect();
  }
  QFile worn(file);
  ASSERT_TRUE(worn.open(QIODevice::ReadWrite));
  // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize. With pages of 4096 bytes
  // and root page 9 the write would land at 8 * 4096 + 2048 = 34816, the middle of the index's
  // page. The table's own pages stay whole.
  ASSERT_TRUE(worn.seek((indexPage - 1) * pageSize + pageSize / 2));
  worn.write(QByteArray(16, '\x5a'));
  worn.close();

  mInventory.Refresh(colorBars());
  ASSERT_EQ(mInventory.TotalItemCount(), 1);
  const QVDMigrationItemPtr item = mInventory.Items().first();
  // A source count of -1 says that counting failed, which is not the same as 0, an empty library.
  // The item stays selectable, unlike a library that was counted and then read only in part.
  EXPECT_EQ(describe(item), "Worn | library | -1/4 | Damaged file: 4 colors can be read");
  EXPECT_TRUE(item->Selectable);

  QString summary, error;
  ASSERT_TRUE(migrate({item}, summary, error)) << error.toStdString();
  ASSERT_EQ(workspaceLibraries().size(), 1);
  EXPECT_TRUE(workspaceLibraries()[0].endsWith(": 4")) << workspaceLibraries()[0].toStdString();
  mInventory.Refresh(colorBars());
  EXPECT_EQ(mInventory.Items().first()->Status, "Already migrated");
  EXPECT_FALSE(mInventory.Items().first()->Selectable);
}

// A legacy colour-bar database of the schema given, as another program might have left it; each
// one a second newer than the last, so that the scan never takes it for the one before.
void writeCraftedColorBars(const QString& schema) {
  static int written = 0;
  QDir().mkpath(LegacyData::root());
  // Opening with Create keeps a database that is already there, and the tables of the case before
  // would clash with the new schema.
  QFile::remove(LegacyData::colorBarsFile());
  {
    Sqlite::Connection database(LegacyData::colorBarsFile(), StorageSettings::colorBarDatabaseKey(),
                                Sqlite::Connection::OpenMode::Create);
    // The connection closes with this block, before the file's time is set, since a write on
    // closing would replace that time.
    database.exec(schema);
  }
  QFile file(LegacyData::colorBarsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(++written), QFileDevice::FileModificationTime));
}

TEST_F(MigrationTest, TheLegacyColorBarDatabaseIsReadAsOutsideInputWithinItsBounds) {
  const QString record = LegacyData::colorBarRecord("a", "Daily", 2);
  const QString insert = QStringLiteral("insert into colorbar (id, data) values ('', '%1');").arg(record);
  // Each of the first three databases must give no bar. Reading the endless view would not return,
  // as its recursion has no last row; the second is turned down as a whole although its table
  // holds a good record; the third has no data column. The last case shows that identical records
  // each count as a bar.
  const struct {
    const char* what;
    QString schema;
    qsizetype bars;
  } cases[] = {
      {"an endless view",
       "create view colorbar as with recursive n(x) as (select 1 union all select x + 1 from n) "
       "select '' as id, randomblob(1000) as data from n;",
       0},
      {"a table beside a view", "create table colorbar (id text, data text);" + insert +
                                    "create view spare as select * from colorbar;",
       0},
      {"a table without its data", "create table colorbar (id text, notes text);", 0},
      {"three records within the bound", "create table colorbar (id text, data text);" + insert + insert + insert, 3},
  };
  for (const auto& c : cases) {
    writeCraftedColorBars(c.schema);
    mInventory.Refresh(colorBars());
    EXPECT_EQ(mInventory.ColorBarCount, c.bars) << c.what;
  }
  // Beyond the bound on what it reads the scan stops, keeping what came before.
  QVDMigrationInventory::setMaximumColorBarBytes(2 * record.toUtf8().size());
  // Four records of equal length meet a bound of twice that length: the first two fill it exactly
  // and are kept, the third would go past it.
  writeCraftedColorBars("create table colorbar (id text, data text);" + insert + insert + insert + insert);
  mInventory.Refresh(colorBars());
  EXPECT_EQ(mInventory.ColorBarCount, 2);
}

TEST_F(MigrationTest, TheStartUpScanReadsTheFilesOnAWorkerForTheOneInventory) {
  LegacyData::writeLibrary("Brand.vexo", 3);
  QThreadPool workers;
  QVDPortal::BeginMigrationScan(portalClient(), workers);
  // The wait comes before the inventory is asked for, so the worker has read the files by then.
  // The test calls no Refresh: MigrationInventory hands out a filled inventory, the same one on
  // both calls.
  workers.waitForDone();
  const auto inventory = QVDPortal::MigrationInventory(portalClient(), colorBars());
  EXPECT_EQ(QVDPortal::MigrationInventory(portalClient(), colorBars()), inventory);
  EXPECT_EQ(described(inventory->Items()), QStringList{"Brand | library | 4/4 | Ready"});
}

TEST_F(MigrationTest, ThreeIdenticalLibrariesBecomeOneWorkspaceLibraryAndARecordThatSurvivesARestart) {
  const QString first = LegacyData::writeLibrary("Brand.vexo", 3);
  // The copies differ in name only. Records go by content, so one upload answers for all three
  // files.
  QFile::copy(first, LegacyData::library("Brand copy.vexo"));
  QFile::copy(first, LegacyData::library("Brand again.vexo"));
  const QByteArray before = LegacyData::bytes(first);
  mInventory.Refresh(colorBars());
  ASSERT_EQ(mInventory.TotalItemCount(), 3);

  QString summary, error;
  ASSERT_TRUE(migrate(mInventory.Items(), summary, error)) << error.toStdString();
  EXPECT_EQ(summary.toStdString(),
            QStringLiteral("1 libraries and 0 color bars were migrated to %1.\n\n2 selected items were already present "
                           "or could not be read, so they were skipped.")
                .arg(portalState().SelectedWorkspace()->DisplayName)
                .toStdString());
  EXPECT_EQ(workspaceLibraries().size(), 1);
  EXPECT_TRUE(workspaceLibraries()[0].endsWith(": 4")) << workspaceLibraries()[0].toStdString();
  EXPECT_EQ(LegacyData::bytes(first), before);

  // The record is on disk already, keyed by workspace and content.
  ASSERT_EQ(migrationRecords().size(), 1);
  // The length is pinned because saved records are found again by their exact key. A key of
  // another form would leave the records of earlier runs unmatched and offer those libraries
  // again.
  EXPECT_EQ(migrationRecords()[0].size(), 92);
  EXPECT_TRUE(T7NDictionary(path("prefs.json"), QString()).contains(migrationRecords()[0]));

  mInventory.Refresh(colorBars());
  for (const auto& item : mInventory.Items()) {
    EXPECT_EQ(item->Status, "Already migrated");
    EXPECT_TRUE(item->AlreadyMigrated);
  }
  EXPECT_FALSE(migrate(mInventory.Items(), summary, error));
  EXPECT_EQ(error, "Select at least one library or color bar to migrate.");
}

TEST_F(MigrationTest, ANewLibraryTakesTheFirstFreeNameAndTooManyColoursAreRefused) {
  // Takes the name "Brand" on the portal, as names are compared without regard to letter case and
  // outer spaces. The local library made below takes "Brand v1", so the first free name is "Brand
  // v2", with 2 + 1 = 3 colours.
  mPortal->store().createColorLibrary(mDemo.workspaceID, " brand ");
  QString message;
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  ASSERT_TRUE(SpotColorLibrary::createLibrary("Brand v1"));
  const QString brand = LegacyData::writeLibrary("Brand.vexo", 2);
  QString summary, error;
  ASSERT_TRUE(migrate({libraryItem(brand)}, summary, error)) << error.toStdString();
  EXPECT_TRUE(workspaceLibraries().contains("Brand v2: 3")) << workspaceLibraries().join(", ").toStdString();

  // Counts 10,001 colours with the helper's extra one. The refusal must leave neither a library on
  // the portal nor a record, or a later run could take Big for migrated.
  const QString big = LegacyData::writeLibrary("Big.vexo", 10000);
  EXPECT_FALSE(migrate({libraryItem(big)}, summary, error));
  EXPECT_EQ(error.toStdString(),
            "The colors in \u201CBig\u201D could not be migrated. The workspace library import is incomplete.");
  EXPECT_FALSE(workspaceLibraries().join(",").contains("Big"));
  EXPECT_EQ(migrationRecords().size(), 1);  // Brand's only
}

TEST_F(MigrationTest, APortalThatRefusesStallsOrHangsUpLeavesNoHalfMadeLibrary) {
  const QString brand = LegacyData::writeLibrary("Brand.vexo", 3);
  setRequestTimeout(500);
  // The faults hit either the making of the library or the import of its colours. The first
  // answers with a success status yet confirms 1 colour of 4, so the status alone must not pass
  // for success. A stalled import may have been carried out, which is why its message sends the
  // user to look first.
  const struct {
    const char* what;
    const char* route;
    Fault fault;
    QString message;  // empty: any text after the sentence
  } cases[] = {
      {"short count", PortalStandIn::kImportsPost, {Fault::Kind::Status, 201, R"({"imported_count":1})"},
       "The colors in \u201CBrand\u201D could not be migrated. The portal confirmed 1 of 4 imported colors."},
      {"no library id", PortalStandIn::kColorLibrariesPost, {Fault::Kind::EmptyObject},
       "The library \u201CBrand\u201D could not be created: The portal did not return the created workspace library."},
      {"stall", PortalStandIn::kImportsPost, {Fault::Kind::Stall},
       "The colors in \u201CBrand\u201D could not be migrated. The portal did not answer in time, so the change may "
       "have been made there all the same. The library will show what the portal holds after the next "
       "synchronization: look at it once the title bar says \"Data synchronized\", and make the change again only "
       "if it is missing."},
      {"hung up", PortalStandIn::kImportsPost, {Fault::Kind::Drop}, {}},
  };
  // The cases share one file, so each has to end with no library, no record and no local
  // registration; a leftover would change what the next case does with the same content.
  for (const auto& c : cases) {
    mPortal->setFault(c.route, c.fault);
    QString summary, error;
    EXPECT_FALSE(migrate({libraryItem(brand)}, summary, error)) << c.what;
    if (c.message.isEmpty())
      EXPECT_TRUE(error.startsWith("The colors in \u201CBrand\u201D could not be migrated. ")) << error.toStdString();
    else
      EXPECT_EQ(error.toStdString(), c.message.toStdString()) << c.what;
    EXPECT_TRUE(summary.isEmpty());
    mPortal->clearFaults();
    EXPECT_TRUE(workspaceLibraries().isEmpty()) << c.what << ": " << workspaceLibraries().join(", ").toStdString();
    EXPECT_TRUE(migrationRecords().isEmpty()) << c.what;
    EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraries().isEmpty()) << c.what;
  }

  // The right withdrawn on the portal while the workspace held here still grants it: the
  // portal's refusal is what the user reads.
  setLibraryRight(false);
  QString summary, error;
  EXPECT_FALSE(migrate({libraryItem(brand)}, summary, error));
  EXPECT_EQ(error.toStdString(),
            "The library “Brand” could not be created: You may not change the libraries of this workspace.");
  EXPECT_TRUE(workspaceLibraries().isEmpty());
}

TEST_F(MigrationTest, AHalfMadeLibraryLeftByACrashOrARefusedDeletionIsReplacedOnTheNextRun) {
  const QString brand = LegacyData::writeLibrary("Brand.vexo", 3);
  // The import fails and the portal refuses to delete the new library: it stays, empty, with
  // the record naming it, as after a crash during the import.
  mPortal->setFault(PortalStandIn::kImportsPost, {Fault::Kind::Status, 500, R"({"message":"Storage is down."})"});
  mPortal->setFault(PortalStandIn::kColorLibrariesDelete,
                    {Fault::Kind::Status, 403, R"({"reason_code":"LIBRARY_READ_ONLY","message":"Not yours."})"});
  QString summary, error;
  EXPECT_FALSE(migrate({libraryItem(brand)}, summary, error));
  EXPECT_EQ(error.toStdString(), "The colors in \u201CBrand\u201D could not be migrated. Storage is down.");
  EXPECT_EQ(workspaceLibraries(), QStringList{"Brand: 0"});
  // The record is there although the import failed, so it is written before the import is
  // confirmed. That lets a later run find the half-made library and replace it.
  ASSERT_EQ(migrationRecords().size(), 1);
  ASSERT_TRUE(refreshFinishes());

  // The next start: the record was saved, the half-made library is listed, and the inventory
  // offers the library again.
  mPreferences = std::make_unique<T7NDictionary>(path("prefs.json"), QString());
  // The program is given a plain pointer, and the assignment above destroyed the old dictionary,
  // so it has to be pointed to the new one before anything reads a preference.
  T7NApp::setPreferences(mPreferences.get());
  mInventory.Refresh(colorBars());
  ASSERT_EQ(mInventory.TotalItemCount(), 1);
  EXPECT_EQ(mInventory.Items()[0]->Status, "Ready");

  // Still refused: the run stops and says why.
  EXPECT_FALSE(migrate(mInventory.Items(), summary, error));
  EXPECT_EQ(error.toStdString(), "The incomplete migration for \u201CBrand\u201D could not be restarted. Not yours.");
  mPortal->clearFaults();
  ASSERT_TRUE(migrate(mInventory.Items(), summary, error)) << error.toStdString();
  // The name is "Brand" again and not "Brand v1", so the empty library no longer held the name
  // when the new one was made.
  EXPECT_EQ(workspaceLibraries(), QStringList{"Brand: 4"});
  EXPECT_EQ(migrationRecords().size(), 1);
}

}  // namespace

namespace {

// With the program's own colour-bar database open, holding the local bar "press a".
class ColorBarMigrationTest : public MigrationTest {
protected:
  void SetUp() override {
    MigrationTest::SetUp();
    QDir().mkpath(path("data"));
    T7NApp::setColorBars(T7NApp::OpenColorBarDatabase(path("data")));
    ASSERT_TRUE(T7NApp::ColorBars());
    const QJsonObject record = QJsonDocument::fromJson(LegacyData::colorBarRecord("", "press a", 1).toUtf8()).object();
    // This bar is stored locally and not uploaded, so it takes up a name on this computer while
    // the portal knows nothing of it.
    ASSERT_TRUE(T7NApp::AddMigratedColorBar(colorBars(), std::make_shared<PatchSet>(&record, false)));
  }
  void TearDown() override {
    T7NApp::setColorBars(nullptr);
    MigrationTest::TearDown();
  }
  QStringList localNames() const {
    QStringList names;
    for (const auto& bar : colorBars().colorBars) names << bar->Name;
    names.sort();
    return names;
  }
  QStringList portalNames() {
    QStringList names;
    for (const QJsonObject& bar : mPortal->store().colorBars(mDemo.workspaceID))
      names << bar.value("display_name").toString();
    names.sort();
    return names;
  }
};

TEST_F(ColorBarMigrationTest, BarsAreStoredUnderFreeNamesUploadedAndRecordedOnce) {
  // "Press A " is trimmed and meets the local "press a" without regard to case, so it becomes
  // "Press A v1". The two blank names both turn into "Untitled color bar", and the second one gets
  // "v1".
  ASSERT_TRUE(LegacyData::writeColorBars({LegacyData::colorBarRecord("", "Press A ", 2),
                                          LegacyData::colorBarRecord("", " ", 1),
                                          LegacyData::colorBarRecord("", "", 1)}));
  mInventory.Refresh(colorBars());
  ASSERT_EQ(mInventory.ColorBarCount, 3);
  QString summary, error;
  ASSERT_TRUE(migrate(mInventory.Items(), summary, error)) << error.toStdString();
  EXPECT_TRUE(summary.startsWith("0 libraries and 3 color bars were migrated to ")) << summary.toStdString();
  EXPECT_EQ(localNames(), (QStringList{"Press A v1", "Untitled color bar", "Untitled color bar v1", "press a"}));
  EXPECT_EQ(portalNames(), (QStringList{"Press A v1", "Untitled color bar", "Untitled color bar v1"}));
  EXPECT_EQ(migrationRecords().size(), 3);
  for (const QString& key : migrationRecords()) EXPECT_EQ(key.size(), 93);

  // Read again, the bars (which have no id or stamp of their own) are still known as migrated.
  mInventory.Refresh(colorBars());
  for (const auto& item : mInventory.Items()) EXPECT_EQ(item->Status, "Already migrated");

  // A migrated bar deleted locally is offered again, and its record goes.
  for (const auto& bar : colorBars().colorBars)
    if (bar->Name == "Untitled color bar") {
      // Removing a bar changes the list being walked, so the loop ends right after it.
      ASSERT_TRUE(T7NApp::removeColorbar(colorBars(), bar));
      break;
    }
  mInventory.Refresh(colorBars());
  EXPECT_EQ(mInventory.Items().size(), 3);
  // The refresh itself drops a record whose local bar is gone, so three items are listed while two
  // records remain.
  EXPECT_EQ(migrationRecords().size(), 2);
}

TEST_F(ColorBarMigrationTest, AnUploadThePortalDoesNotConfirmLeavesNoLocalCopy) {
  ASSERT_TRUE(LegacyData::writeColorBars({LegacyData::colorBarRecord("", "Daily", 2)}));
  setRequestTimeout(500);
  const struct {
    const char* what;
    Fault fault;
    QString reason;
  } cases[] = {
      {"another workspace", {Fault::Kind::OtherWorkspace}, "The portal returned the migrated color bar for a different workspace."},
      {"no answer", {Fault::Kind::Stall}, "The portal did not answer in time. Check the network connection; your work is kept on this computer and is sent when the portal answers again."},
      {"refused", {Fault::Kind::Status, 403, R"({"reason_code":"LIBRARY_READ_ONLY","message":"Read only."})"}, "Read only."},
  };
  for (const auto& c : cases) {
    mPortal->setFault(PortalStandIn::kColorBarsPost, c.fault);
    // Refreshed in each pass: the bar can be migrated again only if the failed run before it left
    // neither a local copy nor a record.
    mInventory.Refresh(colorBars());
    QString summary, error;
    EXPECT_FALSE(migrate(mInventory.Items(), summary, error)) << c.what;
    EXPECT_EQ(error.toStdString(), ("The color bar \u201CDaily\u201D could not be uploaded. " + c.reason).toStdString());
    EXPECT_EQ(localNames(), QStringList{"press a"}) << c.what;
    EXPECT_TRUE(migrationRecords().isEmpty()) << c.what;
    mPortal->clearFaults();
  }
}

}  // namespace
