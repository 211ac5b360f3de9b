/*
 * Checks the three usage tables by counting the same things a second way, straight from the
 * history, colors and metadata rows, and comparing the two as sorted text. The first test runs a
 * chain of writes on one database and compares after each link, both with the counts carried along
 * so far and with counts filled again from the rows. The other two open a database of an earlier
 * version, let the upgrade build the tables and make the same comparison. A write path or an
 * upgrade step that miscounts therefore shows up as a differing line.
 */
#include <functional>

#include "HistoryUpgradeFixture.h"
#include "job_history/HistoryUsage.h"

namespace {

// The usage tables against the counts read from the jobs' own rows, after writes of every kind
// (as this program and an older copy make them, in SQL alone) and after the step from version 5.
class HistoryUsageTest : public HistoryUpgradeTest {
protected:

  // Each usage table and the same counts from the joins of the jobs' rows, as sorted lines.
  void expectUsageMatchesTheJobRows(Sqlite::Connection& database) {
    // Colour and metadata counts belong to a workspace and a creator. The workspace is taken as
    // stored, while the creator is trimmed and lowercased, so ' USER-B ' in ws-1 gives
    // 'ws-1|user-b'. In SQL, joining text with NULL yields NULL, hence the coalesce around each
    // column.
    const QString owner = "coalesce(h.workspace_id, '') || '|' || lower(trim(coalesce(h.created_by_user_id, '')))";
    // Creators are grouped by their stored spelling, unlike the owner used for the other two.
    // Colours and metadata go through an inner join, so rows whose job has no history row count
    // for nothing, and a NULL colour counts under the empty name. Both queries of a pair build the
    // same text and sort by it, which lets the lists be compared position by position.
    const QList<QPair<QString, QString>> pairs = {
        {"select workspace_id || '|' || user_id || '|' || email || '|' || jobs from usage_creators order by 1",
         "select w || '|' || u || '|' || e || '|' || count(*) from (select coalesce(workspace_id, '') as w, "
         "coalesce(created_by_user_id, '') as u, coalesce(created_by_email, '') as e from history) group by w, u, e "
         "order by 1"},
        {"select workspace_id || '|' || creator || '|' || color || '|' || uses from usage_colors order by 1",
         "select o || '|' || c || '|' || count(*) from (select " + owner +
             " as o, coalesce(x.color, '') as c from colors x join history h on h.id = x.job_id) group by o, c order by 1"},
        {"select workspace_id || '|' || creator || '|' || key || '|' || value || '|' || uses from usage_metadata order by 1",
         "select o || '|' || k || '|' || v || '|' || count(*) from (select " + owner +
             " as o, coalesce(x.key, '') as k, coalesce(x.value, '') as v from metadata x join history h on h.id = x.job_id) "
             "group by o, k, v order by 1"},
    };
    for (const auto& [usage, jobRows] : pairs) EXPECT_EQ(column(database, usage), column(database, jobRows)) << usage.toStdString();
  }
};

// The steps build on one another: each finds the rows its predecessors left, so moving or removing
// one changes what the later ones test.
TEST_F(HistoryUsageTest, TheCountsFollowEveryKindOfWrite) {
  signIn();
  const auto run = [this](const QString& sql) { db().exec(sql); };
  struct Step {
    const char* name;
    std::function<void()> write;
  };
  // Job 2 is inserted twice, first for user-b and then for user-a. Each of its two Black rows
  // joins both history rows, so each owner is expected to have Black twice.
  const QList<Step> steps = {
      {"saved through the module",
       [this] {
         // A failed ASSERT returns only from this lambda; the loop below still compares the tables
         // and goes on with the next step.
         ASSERT_TRUE(
             jobStore.saveMeasuredJob(makeJob("Night", {"Cyan", " Cyan", "Rouge Éclat"}, {}, {{"Press", "1"}})));
       }},
      {"written directly, unbound and without a creator",
       [this] {
         // The null workspace and creator are stored as NULL and counted under empty text. Two
         // equal colour rows of one job are two uses, so the expected line is '||Cyan|2'.
         insertJob(1, "a", 1, Row{.workspace = QString(), .creator = QString(), .colors = {"Cyan", "Cyan"},
                                  .metadata = {{"press", "2"}, {"shift", ""}}});
       }},
      {"another creator with an address",
       [this] { insertJob(2, "b", 2, Row{.creator = " USER-B ", .email = "b@example.com", .colors = {"Black"}}); }},
      {"colour and metadata rows before their job's row",
       [&] {
         // These rows join no job yet. Once job 3 is inserted for user-a, its history row has to
         // bring in counts for rows already there: one Orange, one nameless colour and one ink.
         run("insert into colors (job_id, color) values ('" + jobID(3) + "', 'Orange'), ('" + jobID(3) + "', null)");
         run("insert into metadata (job_id, key, value) values ('" + jobID(3) + "', 'ink', 'soy')");
         insertJob(3, "c", 3);
       }},
      {"the same job identifier twice", [this] { insertJob(2, "b again", 2, Row{.colors = {"Black"}}); }},
      {"colour rows naming their job by its text and by the same bytes as a blob",
       [&] {
         insert(Row{.id = "4711", .title = "digits", .stamp = "2024-03-04 12:00:00"});
         // SQLite does not find a blob equal to a text even when the bytes agree, so only the
         // first row joins job 4711 and Teal is expected once.
         run("insert into colors (job_id, color) values ('4711', 'Teal'), (x'34373131', 'Teal')");
       }},
      {"bound to the workspace",
       [this] { ASSERT_TRUE(T7NApp::BindHistoryJobToWorkspace(portal, jobID(1), kWorkspace)); }},
      {"creator and address changed",
       [&] {
         // Job 3's colours move from user-a to user-c with it. The next step renames the job but
         // not its colour rows, which then drop out of the counts, until the Orange one comes back
         // as Green under job 1.
         run("update history set created_by_user_id = 'user-c', created_by_email = null where id = '" + jobID(3) + "'");
       }},
      {"identifier changed", [&] { run("update history set id = '" + jobID(4) + "' where id = '" + jobID(3) + "'"); }},
      {"colour renamed and moved",
       [&] { run("update colors set color = 'Green', job_id = '" + jobID(1) + "' where color = 'Orange'"); }},
      {"metadata value changed", [&] { run("update metadata set value = '3' where value = '2'"); }},
      {"colour rows removed", [&] { run("delete from colors where color = 'Cyan' and job_id = '" + jobID(1) + "'"); }},
      {"a job's row removed, its colours left", [&] { run("delete from history where id = '" + jobID(2) + "'"); }},
      {"metadata removed", [&] { run("delete from metadata"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.write();
    expectUsageMatchesTheJobRows(db());
    // Filled afresh from the rows, as the upgrade fills them, the counts are the same.
    Sqlite::Transaction refill(db());
    T7NApp::HistoryUsage::create(db());
    expectUsageMatchesTheJobRows(db());
    // The rollback brings back the counts kept write by write. Without it each step would start
    // from fresh counts, and an error that builds up over several steps would stay hidden.
    refill.rollback();
  }
  // Grouping yields no group of zero, so a count that falls to nothing has to leave its table, as
  // Black's did when job 2 was deleted. Metadata needs no query here: its last step empties the
  // table, and the comparison expected an empty list.
  EXPECT_EQ(column(db(), "select count(*) from usage_creators where jobs <= 0"), QStringList{"0"}) << "no empty rows stay";
  EXPECT_EQ(column(db(), "select count(*) from usage_colors where uses <= 0"), QStringList{"0"});
}

// Makes a current database, strips it back to version 5 and opens it again. The triggers are
// dropped by name because SQLite's DROP TABLE takes along only those attached to the dropped
// table.
TEST_F(HistoryUsageTest, AVersion5FileGetsItsUsageOnceAndKeepsItsRows) {
  signIn();
  ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("Day", {"Cyan", "Magenta"}, "note", {{"Press", "1"}})));
  insertJob(1, "a", 1, Row{.creator = "user-b", .email = "b@example.com", .colors = {"Cyan"}, .metadata = {{"shift", "early"}}});
  // What version 5 of the program wrote: no usage tables, no search indexes, no statistics.
  db().exec("drop table usage_creators; drop table usage_colors; drop table usage_metadata;"
            "drop trigger usage_history_insert; drop trigger usage_history_delete; drop trigger usage_history_update;"
            "drop trigger usage_colors_insert; drop trigger usage_colors_delete; drop trigger usage_colors_update;"
            "drop trigger usage_metadata_insert; drop trigger usage_metadata_delete; drop trigger usage_metadata_update;"
            "drop table sqlite_stat1; update version set vers = 5;");
  // The escape makes the underscore literal; unescaped, LIKE would let it stand for any character.
  for (const QString& index : column(db(), "select name from sqlite_master where name like 'search\\_%' escape '\\'"))
    db().exec("drop index " + index);
  // From here until setHistory(stepped), db() must not be called, as it dereferences the store's
  // history.
  jobStore.setHistory(nullptr);

  QList<QPair<int, int>> told;
  const auto stepped = T7NApp::OpenHistoryDatabase(path("."), [&](int done, int total) { told.append({done, total}); });
  ASSERT_TRUE(stepped);
  // The upgrade adds a row rather than changing the old one, so a step run twice would show as a
  // second 6.
  EXPECT_EQ(column(*stepped, "select vers from version order by rowid"), (QStringList{"5", "6"}));
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.first(), qMakePair(0, 1000)) << "told in thousandths of the whole";
  for (qsizetype i = 1; i < told.size(); ++i) {
    EXPECT_GT(told[i].first, told[i - 1].first) << "each share told once, rising";
    EXPECT_EQ(told[i].second, 1000);
  }
  EXPECT_EQ(told.last().first, told.last().second) << "the step ends told complete";
  EXPECT_EQ(column(*stepped, "select count(*) from history"), QStringList{"2"});
  EXPECT_EQ(column(*stepped, "select count(*) from sqlite_master where name like 'search\\_%' escape '\\'"), QStringList{"8"});
  EXPECT_FALSE(column(*stepped, "select stat from sqlite_stat1 where tbl = 'job_keys'").isEmpty())
      << "the planner's statistics were gathered";
  expectUsageMatchesTheJobRows(*stepped);

  // The answers read from the usage tables.
  jobStore.setHistory(stepped);
  // The second creator and its address can only come from the row inserted for job 1 before the
  // upgrade.
  signIn(true, true);
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portal, std::nullopt),
            (QList<T7NApp::CreatorOption>{{kUser, kEmail}, {"user-b", "b@example.com"}}));
}

TEST_F(HistoryUsageTest, ALargeHistoryCountedOnThePoolCountsAsTheJoinsDo) {
  // Enough colour and metadata rows for the upgrade to count them on the pool's connections, a
  // range of rows at a time: names shared by many jobs, a colour without a name, a colour row
  // naming its job by the same bytes as a blob, rows of jobs the history lacks, rows under
  // rowids as far apart as they go.
  writeVersion4(2500);
  {
    Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    // Each history row gets eight colours, seven named and one NULL. For rowid 20 the names run
    // Ink 21, 22, 0, 1, 2, 3, 4, so 23 names are shared by all jobs. With one colour row near the
    // lowest rowid, the distance to the highest no longer fits a signed 64-bit integer. The
    // metadata row at the highest rowid goes in before the shift rows on purpose of order: SQLite
    // then has no next rowid to give and picks random free ones, scattering them.
    older.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 8) "
               "insert into colors (job_id, color) select h.id, case when i = 8 then null else 'Ink ' || "
               "((h.rowid + i) % 23) end from history h, n;"
               "insert into colors (job_id, color) select cast(id as blob), 'Teal' from history where rowid % 5 = 0;"
               "insert into colors (job_id, color) values ('no such job', 'Cyan');"
               "insert into colors (rowid, job_id, color) select -9223372036854775807, id, 'Far' from history limit 1;"
               "insert into metadata (rowid, job_id, key, value) select 9223372036854775807, id, 'far', 'end' from history "
               "limit 1;"
               "insert into metadata (job_id, key, value) select id, 'shift', rowid % 3 from history;");
  }
  const auto upgraded = openOlder();
  ASSERT_TRUE(upgraded);
  EXPECT_EQ(version(*upgraded), 6);
  expectUsageMatchesTheJobRows(*upgraded);
}

}  // namespace
