#include <QFile>

#include "HistoryUpgradeFixture.h"
#include "support/HistorySchemaForms.h"

using T7NApp::JobHistory;

namespace {

// The jobs' own columns kept apart from their rows: read out of a version-4 file by the upgrade,
// kept in step by every writer, and a file in the form earlier copies of the program made, which
// is searched as it stands.
class HistoryJobColumnsTest : public HistoryUpgradeTest {
protected:
  // Rows no save writes, beside writeVersion4's: a stamp stored as a number, empty texts where
  // others hold NULL, an address, letters beyond ASCII.
  void insertOddRows(Sqlite::Connection& database) {
    insert(Row{.id = jobID(9001), .title = "zahl", .comment = "", .stamp = "1709640000", .workspace = "",
               .creator = "", .email = "", .data = "{}"},
           &database);
    insert(Row{.id = jobID(9002), .title = "épreuve ünd", .comment = "Ça va", .stamp = "2024-03-06T08:00:00",
               .workspace = " WS-1 ", .creator = " User-A ", .email = "Ä.user@example.com", .data = "{}"},
           &database);
  }
};

TEST_F(HistoryJobColumnsTest, TheUpgradeReadsEveryJobsColumnsOnConnectionsOfItsOwn) {
  // Records of some kilobytes fill pages of their own, most of the file, which only a read of the
  // record reaches.
  constexpr int kJobs = 1200;
  const struct {
    const char* how;
    bool throughTheOpen;  // else the steps are taken on a connection alone, with no file to share
  } cases[] = {{"opened as the program opens it", true}, {"on the upgrading connection alone", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QFile::remove(olderFile());
    writeVersion4(kJobs, 5000);
    {
      Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
      insertOddRows(older);
    }
    std::shared_ptr<Sqlite::Connection> upgraded;
    if (c.throughTheOpen) {
      upgraded = openOlder();
    } else {
      upgraded = std::make_shared<Sqlite::Connection>(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
      T7NApp::HistoryDB schema;
      for (qint64 from : {4, 5}) {
        Sqlite::Transaction transaction(*upgraded);
        ASSERT_EQ(schema.Event_Update(*upgraded, from), from + 1);
        upgraded->prepare(QString("insert into version (vers) values (%1)").arg(from + 1)).step();
        transaction.commit();
      }
    }
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(version(*upgraded), 6);
    // The records' pages were read on other connections: the upgrading one read a fraction of
    // the file (the rows' first pages for the indexes), where reading them itself reads it all.
    const qint64 pages = number(*upgraded, "PRAGMA page_count");
    if (c.throughTheOpen)
      EXPECT_LT(upgraded->pagesRead(), pages / 2);
    else
      EXPECT_GT(upgraded->pagesRead(), pages / 2);
    EXPECT_EQ(number(*upgraded, "select count(*) from job_columns"), kJobs + 2);
    expectJobColumnsMirrorTheHistory(*upgraded);

    // The search reads the columns from the table: the job of another creator with its address.
    jobStore.setHistory(upgraded);
    signIn(true);
    const auto found = JobHistory::Search(portal, {{.name = "épreuve"}}, mPortalPage);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->createdByUserID, "user-a");
    EXPECT_EQ(found[0]->creatorEmail, "Ä.user@example.com");
    jobStore.setHistory(nullptr);
  }
}

// What the history holds and how it answers, in either form of the jobs' own columns, after
// writes of every kind: this program's, an older copy's in SQL alone, and past the triggers.
TEST_F(HistoryJobColumnsTest, BothFormsAnswerAlikeAndFollowEveryWrite) {
  signIn(true, true);
  const auto write = [this](Sqlite::Connection& database) {
    ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("Night Run", {"Cyan", "Black"}, "proof", {{"Press", "1"}})));
    insertJob(1, "unbound", 1, Row{.workspace = QString(), .creator = QString(), .colors = {"Cyan"}});
    insertJob(2, "colleague", 2, Row{.creator = "user-b", .email = "b@example.com", .colors = {"Black"},
                                     .metadata = {{"press", "2"}}, .data = R"({"name":"colleague"})"});
    insertJob(3, "gone", 3, Row{.colors = {"Magenta"}});
    insertJob(4, "twice", 4);
    insertJob(4, "twice again", 5, Row{.email = "again@example.com"});
    insertOddRows(database);
    ASSERT_TRUE(T7NApp::BindHistoryJobToWorkspace(portal, jobID(1), kWorkspace));
    ASSERT_TRUE(T7NApp::UpdateHistoryJobFromPortal(portal, jobID(2), kWorkspace, "user-b", "Day Run", "renamed"));
    database.exec("update history set created_by_email = 'c@example.com', stamp = '2024-03-09 10:00:00' where id = '" +
                  jobID(2) + "'");
    database.exec("update history set id = '" + jobID(5) + "' where title = 'twice again'");
    database.exec("delete from history where id = '" + jobID(3) + "'");
  };
  // The answers that read the jobs' own columns: records by page and by job, the creators, the
  // filters' counts.
  const auto answers = [this] {
    QStringList all;
    const auto records = JobHistory::Search(portal, {}, mPortalPage);
    for (const auto& record : records)
      if (record->JobName != "night run")  // saved anew in each file
        all << record->jobID + "|" + record->JobName + "|" + record->workspaceID + "|" + record->createdByUserID + "|" +
                 record->creatorEmail + "|" + record->jobDate.toString(Qt::ISODate);
    for (const auto& criteria : {T7NApp::HistorySearchCriteria{.creator = "user-b"},
                                 T7NApp::HistorySearchCriteria{.colorNames = {"black"}}})
      all << namesOf(JobHistory::Search(portal, {criteria}, mPortalPage)).join(',');
    const auto one = JobHistory::GetHistoryRowByID(portal, jobID(2), true, {});
    all << (one ? one->creatorEmail + "|" + one->jobcolors.join(',') : "none");
    for (const auto& [user, label] : T7NApp::HistoryCreatorOptions(portal, std::nullopt)) all << user + "|" + label;
    return all;
  };

  write(db());
  expectJobColumnsMirrorTheHistory(db());
  const QStringList current = answers();
  ASSERT_GE(current.size(), 8);

  // The same writes into a file in the earlier form, whose open leaves it in that form.
  jobStore.setHistory(nullptr);
  QFile::remove(historyFile());
  jobStore.setHistory(T7NApp::HistoryDB().GetDatabase(historyFile(), key(), T7NApp::HistoryDB::kVersion));
  ASSERT_TRUE(jobStore.history());
  HistorySchemaForms::toTheEarlierForm(db());
  jobStore.setHistory(nullptr);
  jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
  ASSERT_TRUE(jobStore.history());
  write(db());
  EXPECT_FALSE(db().tableNames().contains("job_columns")) << "opened and written without a rewrite";
  EXPECT_EQ(answers(), current);

  // A writer past the triggers after this program closed the file: the columns of the jobs it
  // added and took away follow at the next open, as the job keys do.
  jobStore.setHistory(nullptr);
  QFile::remove(historyFile());
  jobStore.setHistory(T7NApp::HistoryDB().GetDatabase(historyFile(), key(), T7NApp::HistoryDB::kVersion));
  write(db());
  jobStore.setHistory(nullptr);
  {
    Sqlite::Connection other(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    other.exec("drop trigger job_columns_insert; drop trigger job_columns_delete; drop trigger job_keys_insert");
    insert(Row{.id = jobID(6), .title = "past the triggers", .stamp = "2024-03-06 12:00:00", .creator = "user-b",
               .email = "b@example.com"},
           &other);
    other.exec("delete from history where id = '" + jobID(1) + "'");
  }
  jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
  ASSERT_TRUE(jobStore.history());
  expectJobColumnsMirrorTheHistory(db());
}

}  // namespace
