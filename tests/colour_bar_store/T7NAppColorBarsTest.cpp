/*
 * Checks that the stored colour bars and the list in memory agree as bars are added, migrated,
 * named, removed and loaded. An addition inserts a row under a new identifier, reads it back and
 * lists that copy, sorted by name without regard to case. Tests compare the two sides, reading the
 * table through a connection of their own and the list through the application object. Rows
 * planted directly become visible to the store only after a restart, which loads the table anew.
 */
#include "job_store/T7NAppFixture.h"

namespace {

class T7NAppColorBars : public T7NAppTest {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    start();
  }

  QStringList listedNames() const {
    QStringList names;
    for (const auto& colorBar : colorBars().colorBars) names << colorBar->Name;
    return names;
  }
  // Ordered by row number, which is the order of insertion here, while the list in memory is
  // ordered by name.
  QStringList storedIDs() const {
    auto database = openColorBars();
    return rows(*database, "select id from colorbar order by rowid");
  }

  // Rows written by other means than the store, before the next start reads them.
  void writeRows(const QList<QPair<QString, QString>>& idAndData) {
    // The application's databases are closed before the rows are written over a separate
    // connection; a test has to call `restart()` before the store knows them.
    closeDatabases();
    auto database = openColorBars();
    for (const auto& [id, data] : idAndData)
      database->prepare("insert into colorbar (id, data) values (?, ?)").bindText(1, id).bindText(2, data).step();
  }
  static QString record(const PatchSetPtr& colorBar) {
    return QString::fromUtf8(QJsonDocument(colorBar->toJSON(false, true, true, true)).toJson(QJsonDocument::Compact));
  }

  // From now on every colour bar stored reads back empty: a failure after the insert.
  void spoilReadBack() {
    // The insert itself succeeds, then the trigger blanks the new row's data, so reading it back
    // fails. Rows stored earlier keep their data.
    T7NApp::ColorBars()->exec(
        "create trigger spoil after insert on colorbar begin update colorbar set data = ' ' where rowid = new.rowid; end;");
  }
};

TEST_F(T7NAppColorBars, AddingStoresACopyUnderANewIdentifierAndTellsOfTheSave) {
  const PatchSetPtr original = bar("Bar", {"Cyan", "Magenta"}, "Some notes");

  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), original));
  // The same object may be added twice: each addition makes its own copy and identifier, and the
  // original's identifier is never used.
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), original));

  EXPECT_EQ(listedNames(), (QStringList{"Bar", "Bar"}));
  const QStringList ids = storedIDs();
  ASSERT_EQ(ids.size(), 2);
  EXPECT_NE(ids[0], ids[1]);
  const PatchSetPtr listed = colorBars().colorBars.first();
  EXPECT_NE(listed.get(), original.get());
  EXPECT_TRUE(ids.contains(listed->ID));
  EXPECT_FALSE(ids.contains(original->ID));
  EXPECT_EQ(listed->count(), 2);
  EXPECT_TRUE(listed->Notes.isEmpty());  // the store keeps no notes
  EXPECT_EQ(saves, 2);

  EXPECT_FALSE(T7NApp::addColorBar(colorBars(), nullptr));
}

TEST_F(T7NAppColorBars, MigratedBarsKeepTheirNotesAndAreToldOfNoSave) {
  const PatchSetPtr migrated = T7NApp::AddMigratedColorBar(colorBars(), bar("Old bar", {"Cyan"}, "Keep me", {{"Press", "KBA"}}));
  ASSERT_TRUE(migrated);
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("New bar", {"Cyan"}, "Lose me")));
  EXPECT_EQ(migrated->Notes, "Keep me");
  // "Old bar" was added first but sorts after "New bar", hence last. Only the ordinary addition
  // counts as a save.
  EXPECT_EQ(colorBars().colorBars.last().get(), migrated.get());  // the copy read back is listed
  EXPECT_EQ(saves, 1);

  restart();
  ASSERT_EQ(listedNames(), (QStringList{"New bar", "Old bar"}));
  EXPECT_TRUE(colorBars().colorBars[0]->Notes.isEmpty());
  EXPECT_EQ(colorBars().colorBars[1]->Notes, "Keep me");
  EXPECT_EQ(colorBars().colorBars[1]->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "KBA"}}));
}

TEST_F(T7NAppColorBars, AFailureAfterTheInsertLeavesNoRow) {
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("Kept")));
  spoilReadBack();

  EXPECT_FALSE(T7NApp::addColorBar(colorBars(), bar("Lost")));
  EXPECT_FALSE(T7NApp::AddMigratedColorBar(colorBars(), bar("Lost too")));

  // The row inserted before the failure has to be gone again, or the next start would find an
  // unreadable leftover.
  EXPECT_EQ(storedIDs().size(), 1);
  EXPECT_EQ(listedNames(), QStringList{"Kept"});
  EXPECT_EQ(saves, 1);
}

TEST_F(T7NAppColorBars, DistinctNamesCountUpFromTwo) {
  for (const char* name : {"bar", "Bar 2", "Other", "Other 2"}) ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar(name)));
  // Taken off the list but left in the table: the name is free again, which shows that names are
  // compared with the list alone.
  colorBars().colorBars.removeIf([](const PatchSetPtr& colorBar) { return colorBar->Name == "Other"; });

  struct Case {
    QString given, expected;
  };
  // "  Bar  " is trimmed, meets "bar" and then "Bar 2", and becomes "Bar 3". A number already in
  // the name is not counted on: "BAR 2" becomes "BAR 2 2".
  for (const Case& c : {Case{"  Bar  ", "Bar 3"}, Case{"BAR 2", "BAR 2 2"}, Case{"Other", "Other"},
                        Case{"Fresh", "Fresh"}, Case{"ÉPREUVE", "ÉPREUVE"}}) {
    EXPECT_EQ(T7NApp::GetDistinctColorBarName(colorBars(), c.given), c.expected) << c.given.toStdString();
  }
  // Case is ignored for accented letters too, so the same name that was free a moment ago is now
  // taken.
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("épreuve")));
  EXPECT_EQ(T7NApp::GetDistinctColorBarName(colorBars(), "ÉPREUVE"), "ÉPREUVE 2");
}

TEST_F(T7NAppColorBars, RemovingDeletesByIdentifierAndDropsOnlyThatEntry) {
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("One")));
  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("Two")));
  const PatchSetPtr one = colorBars().colorBars[0];

  EXPECT_FALSE(T7NApp::removeColorbar(colorBars(), bar("No identifier")));
  EXPECT_FALSE(T7NApp::removeColorbar(colorBars(), nullptr));
  EXPECT_EQ(storedIDs().size(), 2);

  // An equal object that is not the listed one: the row goes, the entry stays.
  const PatchSetPtr copy = T7NApp::getColorBarWithID(one->ID);
  ASSERT_TRUE(copy);
  // Removal deletes the row by identifier but takes an entry off the list only if it is the very
  // object passed in.
  EXPECT_TRUE(T7NApp::removeColorbar(colorBars(), copy));
  EXPECT_EQ(storedIDs().size(), 1);
  EXPECT_EQ(listedNames(), (QStringList{"One", "Two"}));

  const PatchSetPtr two = colorBars().colorBars[1];
  EXPECT_TRUE(T7NApp::removeColorbar(colorBars(), two));
  EXPECT_TRUE(storedIDs().isEmpty());
  EXPECT_EQ(listedNames(), QStringList{"One"});
}

TEST_F(T7NAppColorBars, LoadingSkipsUnreadableRowsAndSortsByName) {
  // One blank record and one of broken JSON among three good ones; loading must pass over both
  // without losing those after them.
  writeRows({{"a", record(bar("gamma"))}, {"b", "   "}, {"c", "{not json"}, {"d", record(bar("alpha"))},
             {"e", record(bar("Beta"))}});
  restart();
  EXPECT_EQ(listedNames(), (QStringList{"alpha", "Beta", "gamma"}));
  EXPECT_EQ(storedIDs().size(), 5);  // skipped rows stay in the table

  ASSERT_TRUE(T7NApp::addColorBar(colorBars(), bar("beta 2")));
  EXPECT_EQ(listedNames(), (QStringList{"alpha", "Beta", "beta 2", "gamma"}));
}

TEST_F(T7NAppColorBars, RowsSharingAnIdentifierAreReadFirstAndRemovedTogether) {
  writeRows({{"same", record(bar("First"))}, {"same", record(bar("Second"))}});
  restart();

  const PatchSetPtr found = T7NApp::getColorBarWithID("same");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Name, "First");
  EXPECT_FALSE(T7NApp::getColorBarWithID("other"));

  // Set by hand, so that the removal goes by "same" whatever identifier the object carried. It
  // succeeds though the object is not a listed one, and takes both rows.
  found->ID = "same";
  EXPECT_TRUE(T7NApp::removeColorbar(colorBars(), found));
  EXPECT_TRUE(storedIDs().isEmpty());
}

}  // namespace
