/*
 * Checks how T7NApp::HistoryDB opens history files of different ages. A test typically writes a
 * file by hand with a version row and chosen history columns, closes it, then calls open(), which
 * runs the upgrade steps up to kVersion, and compares columns, indexes and version rows with the
 * expected ones. The version table works as a log: a completed step adds a row, so a file begun at
 * 1 ends with rows 1 to 6, while a new file holds just 6.
 */
#include <QFile>

#include "storage/T7NAppFixture.h"

namespace {

// History files of earlier versions, written with the schema each version had.
class T7NAppHistoryDatabase : public T7NAppTest {
protected:
  QString key() const { return StorageSettings::historyDatabaseKey(); }

  // Version 1: no title, no workspace, no creator; the comment and metadata indexes.
  void writeVersion1() {
    Sqlite::Connection db(historyFile(), key(), Sqlite::Connection::OpenMode::Create);
    db.exec("create table version (vers integer); insert into version values (1);");
    db.exec("create table history (id text, stamp datetime, comment text, data text)");
    db.exec("create table metadata (job_id text, key text, value text); create table colors (job_id, color text);");
    db.exec("create index job_comment on history (comment); create index job_metadata_key on metadata (key);"
            "create index job_metadata_value on metadata (value); create index job_metadata on metadata (key, value);");
  }
  // A later version's file built by hand: the version row and the history columns given.
  void writeVersion(qint64 version, const QString& historyColumns, const QString& extra = {}) {
    Sqlite::Connection db(historyFile(), key(), Sqlite::Connection::OpenMode::Create);
    db.exec(QString("create table version (vers integer); insert into version values (%1);").arg(version));
    db.exec(QString("create table history (%1)").arg(historyColumns));
    if (!extra.isEmpty()) db.exec(extra);
  }
  // Sets no title, so a title found after open() must come from the name in `data`. The file must
  // already exist, with id, stamp and data columns in history.
  void addJob(const QString& id, const QString& data) {
    Sqlite::Connection db(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    db.prepare("insert into history (id, stamp, data) values (?, '2024-03-05 14:07:09', ?)").bindText(1, id).bindText(2, data).step();
  }

  // Creates the file when there is none and upgrades an older one. The result is null when a step
  // fails or the file's version is 0.
  std::shared_ptr<Sqlite::Connection> open() {
    return T7NApp::HistoryDB().GetDatabase(historyFile(), key(), T7NApp::HistoryDB::kVersion);
  }

  static QStringList schema(Sqlite::Connection& db, const QString& type) {
    return rows(db, QString("select name from sqlite_master where type = '%1' order by name").arg(type));
  }
  static QStringList historyColumns(Sqlite::Connection& db) { return db.columnNames("history"); }
};

TEST_F(T7NAppHistoryDatabase, ANewFileHasTheCurrentSchemaAndNoRows) {
  const auto db = open();
  ASSERT_TRUE(db);
  EXPECT_EQ(schema(*db, "table"), (QStringList{"colors", "history", "job_columns", "job_keys", "job_keys_since_statistics", "metadata",
                                               "sqlite_stat1", "usage_colors", "usage_creators", "usage_metadata", "version"}));
  // The last name is the index SQLite makes by itself for a primary key or unique constraint of
  // job_keys.
  EXPECT_EQ(schema(*db, "index"),
            (QStringList{"job_columns_id", "job_comment", "job_keys_capture", "job_keys_local", "job_keys_upload", "job_metadata",
                         "job_metadata_key", "job_metadata_value", "job_workspace", "job_workspace_creator",
                         "search_color_job", "search_color_name", "search_comment", "search_job_date", "search_job_row",
                         "search_metadata_job", "search_metadata_value", "search_title", "sqlite_autoindex_job_keys_1"}));
  EXPECT_EQ(schema(*db, "trigger"),
            (QStringList{"job_columns_delete", "job_columns_insert", "job_columns_update",
                         "job_keys_count_insert", "job_keys_count_upload", "job_keys_delete", "job_keys_insert",
                         "job_keys_update", "usage_colors_delete",
                         "usage_colors_insert", "usage_colors_update", "usage_history_delete", "usage_history_insert",
                         "usage_history_update", "usage_metadata_delete", "usage_metadata_insert", "usage_metadata_update"}));
  // A new file has title before comment, whereas an upgraded one has its added columns at the end,
  // where SQLite's ALTER TABLE puts them. Reading history by column position would therefore give
  // different results for the two.
  EXPECT_EQ(historyColumns(*db), (QStringList{"id", "stamp", "title", "comment", "data", "workspace_id",
                                              "created_by_user_id", "created_by_email"}));
  EXPECT_EQ(db->columnNames("colors"), (QStringList{"job_id", "color"}));
  EXPECT_EQ(db->columnNames("job_keys"), (QStringList{"job_id", "capture_id", "stamp", "workspace_id", "creator", "title",
                                                      "portal_job_id", "portal_record_cached", "portal_updated_at"}));
  EXPECT_EQ(rows(*db, "select vers from version"), QStringList{"6"});
  for (const char* table : {"history", "metadata", "colors", "job_keys", "usage_creators", "usage_colors", "usage_metadata"})
    EXPECT_EQ(count(*db, table), 0);
}

TEST_F(T7NAppHistoryDatabase, AVersion1FileIsUpgradedStepByStepAndItsTitlesNamed) {
  writeVersion1();
  addJob("a", R"({"name":"  Job A  "})");
  addJob("b", R"({"name":"Press 2"})");
  addJob("c", "not json");
  addJob("d", R"({"notes":"no name"})");
  addJob("e", R"({"name":"   "})");
  addJob("f", R"({"name":"ÉPREUVE"})");

  const auto db = open();
  ASSERT_TRUE(db);
  EXPECT_EQ(rows(*db, "select vers from version order by rowid"), (QStringList{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(historyColumns(*db), (QStringList{"id", "stamp", "comment", "data", "title", "workspace_id",
                                              "created_by_user_id", "created_by_email"}));
  // A new file has nineteen indexes too.
  EXPECT_EQ(schema(*db, "index").size(), 19);
  // The title is the record's name, trimmed and lowercased beyond ASCII: "  Job A  " becomes "job
  // a" and "ÉPREUVE" becomes "épreuve". Text that is not JSON, a missing name and a blank name
  // leave NULL without stopping the upgrade.
  EXPECT_EQ(rows(*db, "select id, title, workspace_id, created_by_user_id, created_by_email from history order by id"),
            (QStringList{"a|job a|<null>|<null>|<null>", "b|press 2|<null>|<null>|<null>", "c|<null>|<null>|<null>|<null>",
                         "d|<null>|<null>|<null>|<null>", "e|<null>|<null>|<null>|<null>", "f|épreuve|<null>|<null>|<null>"}));
}

TEST_F(T7NAppHistoryDatabase, ColumnsAlreadyPresentAreNotAddedAgain) {
  struct Case {
    const char* name;
    qint64 version;
    QString columns;
    QStringList expected;
  };
  // The expected order shows what was added and when: in the second case workspace_id keeps its
  // place, the two creator columns follow and comment comes last. TITLE has to count as title,
  // because SQLite ignores case in column names and would refuse to add it again.
  const QList<Case> cases = {
      {"version 1 with a title in capitals", 1, "id text, stamp datetime, comment text, data text, TITLE text",
       {"id", "stamp", "comment", "data", "TITLE", "workspace_id", "created_by_user_id", "created_by_email"}},
      {"version 2 with a workspace column", 2, "id text, stamp datetime, title text, data text, workspace_id text",
       {"id", "stamp", "title", "data", "workspace_id", "created_by_user_id", "created_by_email", "comment"}},
      {"version 3 with only the creator e-mail", 3,
       "id text, stamp datetime, title text, data text, workspace_id text, created_by_email text",
       {"id", "stamp", "title", "data", "workspace_id", "created_by_email", "created_by_user_id", "comment"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's file must go first, since writeVersion creates its tables anew and would
    // fail on existing ones.
    QFile::remove(historyFile());
    // This writes just the version and history tables, so the upgrade must also succeed without
    // metadata and colors tables.
    writeVersion(c.version, c.columns);
    if (c.version == 1) addJob("a", R"({"name":" Named "})");
    const auto db = open();
    ASSERT_TRUE(db);
    EXPECT_EQ(historyColumns(*db), c.expected);
    EXPECT_EQ(rows(*db, "select max(vers) from version"), QStringList{"6"});
    // The indexes the steps make are there even when the columns were.
    if (c.version <= 2) {
      EXPECT_TRUE(schema(*db, "index").contains("job_workspace"));
    }
    EXPECT_TRUE(schema(*db, "index").contains("job_workspace_creator"));
    if (c.version == 1) {
      EXPECT_EQ(rows(*db, "select title from history"), QStringList{"named"});
    }
  }
}

TEST_F(T7NAppHistoryDatabase, AFailedStepKeepsTheStepsBeforeItAndTheFileIsNotOpened) {
  // A table holding the name of the third step's index makes that step fail.
  writeVersion1();
  {
    // Tables and indexes share one namespace in SQLite, so creating the index of this name fails,
    // after the steps that add title and workspace_id have succeeded.
    Sqlite::Connection db(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    db.exec("create table job_workspace_creator (x)");
  }
  EXPECT_FALSE(open());

  // Connects directly, because open() would try the upgrade again.
  Sqlite::Connection db(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
  EXPECT_EQ(rows(db, "select vers from version order by rowid"), (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(historyColumns(db).contains("title"));
  EXPECT_TRUE(historyColumns(db).contains("workspace_id"));
  // The failed step leaves no creator column behind, which fits the last version row being 3.
  EXPECT_FALSE(historyColumns(db).contains("created_by_user_id"));
}

TEST_F(T7NAppHistoryDatabase, OnlyVersionsOneToSixAreUpgradedAndLaterOnesOpenUnchanged) {
  writeVersion(0, "id text");
  EXPECT_FALSE(open());

  QFile::remove(historyFile());
  // Version 7 is above the 6 that open() asks for. The file still opens, and neither its unknown
  // column nor its version row is touched.
  writeVersion(7, "id text, future text");
  const auto db = open();
  ASSERT_TRUE(db);
  EXPECT_EQ(historyColumns(*db), (QStringList{"id", "future"}));
  EXPECT_EQ(rows(*db, "select vers from version"), QStringList{"7"});

  T7NApp::HistoryDB helper;
  // With no step to run from 6 or from -1, the number passed in comes back, even though the file's
  // own row says 7.
  EXPECT_EQ(helper.Event_Update(*db, 6), 6);
  EXPECT_EQ(helper.Event_Update(*db, -1), -1);
}

}  // namespace
