/*
 * Covers how history rows become JobHistory records: built from a patch set, fetched by
 * identifier, or listed in pages for a list of identifiers. Most tests write rows straight into
 * the fixture's database and read them back through the module, so they can hold content that
 * saving would not produce. Colours and metadata come along only on request, and the patch set
 * itself is decoded when job() is first called. Date constraints are tested both alone and as
 * filters on these reads.
 */
#include <tuple>

#include "JobHistoryFixture.h"
#include "platform/Errors.h"

using T7NApp::DateConstraint;
using T7NApp::JobHistory;

namespace {

TEST_F(JobHistoryTest, RecordOfAPortalJobHoldsItsPatchSet) {
  signIn();
  auto job = makeJob("Press 4", {" Cyan ", "Magenta"}, "Night shift", {{"Operator", "Jo"}});
  job->ID = jobID(9);
  job->stamp = at(5);
  // Everything in this record comes from the patch set and the workspace passed in; no history row
  // is written. The creator stays empty although a user is signed in.
  const JobHistory record(job, portal.HistoryWorkspaceID());
  EXPECT_EQ(record.workspaceID, kWorkspace);
  EXPECT_EQ(record.JobName, "Press 4");
  EXPECT_EQ(record.jobcoment, "Night shift");
  EXPECT_EQ(record.jobID, jobID(9));
  EXPECT_EQ(record.jobDate, at(5));
  EXPECT_EQ(record.jobcolors, QStringList({" Cyan ", "Magenta"}));
  EXPECT_EQ(record.jobmetadata, Pairs({{"Operator", "Jo"}}));
  EXPECT_TRUE(record.createdByUserID.isEmpty());
  EXPECT_EQ(JobHistory(job, kWorkspace).job(), job) << "the very patch set, without a query";
  EXPECT_THROW(JobHistory(PatchSetPtr(), kWorkspace), NilObjectException);
}

TEST_F(JobHistoryTest, JobIsDecodedOnFirstReadAndRetriedAfterAFailure) {
  insertJob(1, "bad data", 1, {.data = "not json"});
  const auto record = JobHistory::GetHistoryRowByID(portal, jobID(1), false, {});
  ASSERT_TRUE(record);
  // Undecodable data gives a null job, not an exception, and the null is not remembered as the
  // answer.
  EXPECT_EQ(record->job(), nullptr);

  // A record without a stamp in its JSON takes the row's date.
  QJsonObject stored = makeJob("Stored", {"Cyan", "Black"})->toJSON(true, false, true, true);
  stored.remove("stamp");
  // The record was fetched before this update, yet job() below sees the new data, so it reads the
  // row when called and not when the record is made.
  db().prepare("update history set data = ? where id = ?")
      .bindText(1, QString::fromUtf8(QJsonDocument(stored).toJson()))
      .bindText(2, jobID(1))
      .step();
  const PatchSetPtr job = record->job();
  ASSERT_TRUE(job) << "a failed read is tried again";
  EXPECT_TRUE(job->fixed);
  EXPECT_EQ(job->count(), 2);
  EXPECT_EQ(job->stamp, at(1));
  EXPECT_EQ(record->job(), job) << "held from then on";

  record->setJob(nullptr);
  // The comparison is between pointers. The local job keeps the first patch set alive, so a newly
  // decoded one cannot land at the same address and pass for it.
  EXPECT_NE(record->job(), job) << "writing none lets it load afresh";
}

TEST_F(JobHistoryTest, RowsBecomeRecordsWithNormalisedCreatorFields) {
  insertJob(1, "press 1", 3,
            {.comment = "Épreuve",
             .workspace = "  ws-1 ",
             .creator = "  User-A ",
             .email = " A.User@Example.com ",
             .colors = {"Cyan", "Cyan ", "Black"},
             .metadata = {{"operator", "jo"}, {"shift", "night"}}});
  // Workspace, creator and address are trimmed, but only the creator is lowercased: the address
  // keeps its capitals. Colour names keep even their trailing space, so 'Cyan' and 'Cyan ' stay
  // two entries. No sign-in is needed for this read.
  const auto plain = JobHistory::GetHistoryRowByID(portal, jobID(1), false, {});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->JobName, "press 1");
  EXPECT_EQ(plain->jobcoment, "Épreuve");
  EXPECT_EQ(plain->jobDate, at(3));
  EXPECT_EQ(plain->workspaceID, "ws-1");
  EXPECT_EQ(plain->createdByUserID, "user-a");
  EXPECT_EQ(plain->creatorEmail, "A.User@Example.com");
  EXPECT_TRUE(plain->jobcolors.isEmpty());

  const auto detailed = JobHistory::GetHistoryRowByID(portal, jobID(1), true, {});
  ASSERT_TRUE(detailed);
  EXPECT_EQ(detailed->jobcolors, QStringList({"Cyan", "Cyan ", "Black"})) << "stored order";
  EXPECT_EQ(detailed->jobmetadata, Pairs({{"operator", "jo"}, {"shift", "night"}}));

  EXPECT_EQ(JobHistory::GetHistoryRowByID(portal, "   ", true, {}), nullptr);
  EXPECT_EQ(JobHistory::GetHistoryRowByID(portal, jobID(2), true, {}), nullptr);
  // After() leaves out the moment itself, and the row is stamped exactly at(3), so the constraint
  // hides a row that exists.
  EXPECT_EQ(JobHistory::GetHistoryRowByID(portal, jobID(1), false, DateConstraint::After(at(3))), nullptr);
}

TEST_F(JobHistoryTest, DetailsOfAPageKeepEachJobsOwnRowsInStoredOrder) {
  insertJob(1, "one", 1, {.colors = {"Cyan", "Black"}, .metadata = {{"press", "kba"}}});
  insertJob(2, "two", 2, {.colors = {"Black"}, .metadata = {{"shift", "night"}, {"press", "heidelberg"}}});
  insertJob(3, "three", 3);
  // Rows added later, in turn for two jobs, so that the jobs' rows interleave in the tables.
  for (const auto& [n, color, key] : {std::tuple{2, "Yellow", "ink"}, {1, "Magenta", "operator"}, {2, "Cyan", "paper"}}) {
    db().prepare("insert into colors (job_id, color) values (?, ?)").bindText(1, jobID(n)).bindText(2, color).step();
    db().prepare("insert into metadata (job_id, key, value) values (?, ?, 'x')").bindText(1, jobID(n)).bindText(2, key).step();
  }

  // The colour rows now lie as 1 Cyan, 1 Black, 2 Black, 2 Yellow, 1 Magenta, 2 Cyan, and each job
  // has to collect its own in that order. Job 4 has no row and is left out without an error. Job 3
  // has no details and must not pick up a neighbour's.
  const auto page = JobHistory::getList(portal, {jobID(1), jobID(2), jobID(3), jobID(4)}, 0, {}, true);
  ASSERT_EQ(idsOf(page), (QStringList{jobID(3), jobID(2), jobID(1)}));
  EXPECT_TRUE(page[0]->jobcolors.isEmpty());
  EXPECT_TRUE(page[0]->jobmetadata.isEmpty());
  EXPECT_EQ(page[1]->jobcolors, QStringList({"Black", "Yellow", "Cyan"}));
  EXPECT_EQ(page[1]->jobmetadata, Pairs({{"shift", "night"}, {"press", "heidelberg"}, {"ink", "x"}, {"paper", "x"}}));
  EXPECT_EQ(page[2]->jobcolors, QStringList({"Cyan", "Black", "Magenta"}));
  EXPECT_EQ(page[2]->jobmetadata, Pairs({{"press", "kba"}, {"operator", "x"}}));
  EXPECT_TRUE(JobHistory::getList(portal, {jobID(1)}, 0, {})[0]->jobcolors.isEmpty()) << "details only when asked for";
}

TEST_F(JobHistoryTest, PagesHoldAtMostAHundredNewestFirst) {
  QStringList ids;
  {
    // One transaction for all 250 jobs; otherwise SQLite would commit every insert on its own,
    // which is far slower.
    Sqlite::Transaction transaction(db());
    for (int n = 0; n < 250; ++n) {
      // Listed oldest first; stamps one minute apart.
      insertJob(n, QString("job %1").arg(n), 1, {.stamp = at(1).addSecs(60 * n).toString("yyyy-MM-dd HH:mm:ss")});
      ids << jobID(n);
    }
    transaction.commit();
  }
  // The offset cuts the caller's list first, and only that slice is sorted newest first. Positions
  // 200 to 249 hold the newest jobs here, so the page runs from 249 down to 200; sorting the whole
  // list first would have given 49 down to 0.
  const auto last = JobHistory::getList(portal, ids, 200, {});
  ASSERT_EQ(last.size(), 50);
  EXPECT_EQ(last.first()->jobID, jobID(249));
  EXPECT_EQ(last.last()->jobID, jobID(200));
  EXPECT_EQ(JobHistory::getList(portal, ids, 0, {}).size(), 100);
  // An offset equal to the length of the list is a valid, empty page, whereas a negative one
  // throws.
  EXPECT_TRUE(JobHistory::getList(portal, ids, 250, {}).isEmpty());
  EXPECT_THROW(JobHistory::getList(portal, ids, -1, {}), OutOfBoundsException);

  // The constraint filters within the slice as well. Jobs 90 to 249 are later than minute 89, but
  // the first page covers only jobs 0 to 99, which leaves ten records and does not fill up from
  // further on.
  const auto late = JobHistory::getList(portal, ids, 0, DateConstraint::After(at(1).addSecs(60 * 89)));
  EXPECT_EQ(idsOf(late), (QStringList{jobID(99), jobID(98), jobID(97), jobID(96), jobID(95), jobID(94), jobID(93),
                                      jobID(92), jobID(91), jobID(90)}));
}

TEST_F(JobHistoryTest, RowsWithoutAReadableDatePassEveryConstraint) {
  insertJob(1, "no stamp", 1, {.stamp = QString()});
  insertJob(2, "garbled stamp", 1, {.stamp = "yesterday"});
  // insertJob replaces a null stamp with the default for its day, so NULL has to be written
  // afterwards. With that default, at(1), the row would fail Before(at(1)) below and the test
  // would not reach its case.
  db().prepare("update history set stamp = null where id = ?").bindText(1, jobID(1)).step();
  const auto records = JobHistory::getList(portal, {jobID(1), jobID(2)}, 0, DateConstraint::Before(at(1)));
  ASSERT_EQ(records.size(), 2);
  for (const auto& record : records) EXPECT_FALSE(record->jobDate.isValid()) << record->JobName.toStdString();
}

TEST_F(JobHistoryTest, DateConstraints) {
  const QDateTime moment = at(10);
  struct Case {
    const char* what;
    QDateTime when;
    T7NApp::OptionalDateConstraint dates;
    bool expected;
  };
  // After and Before exclude their own moment, while a range includes both ends. A moment that is
  // not set passes, as does direction 0 whatever the dates. A range without a start lets
  // everything through: its end is not applied, as the moment five years past it shows.
  const Case cases[] = {
      {"no constraint", moment, std::nullopt, true},
      {"no moment", QDateTime(), DateConstraint::After(moment), true},
      {"after: the moment itself", moment, DateConstraint::After(moment), false},
      {"after: a second later", moment.addSecs(1), DateConstraint::After(moment), true},
      {"before: the moment itself", moment, DateConstraint::Before(moment), false},
      {"before: a second earlier", moment.addSecs(-1), DateConstraint::Before(moment), true},
      {"any direction", moment.addYears(-9), DateConstraint{moment, {}, 0}, true},
      {"range: its start", moment, DateConstraint::Range(moment, moment.addDays(1)), true},
      {"range: its end", moment.addDays(1), DateConstraint::Range(moment, moment.addDays(1)), true},
      {"range: past its end", moment.addDays(1).addSecs(1), DateConstraint::Range(moment, moment.addDays(1)), false},
      {"range without start", moment.addYears(5), DateConstraint::Range({}, moment), true},
  };
  for (const Case& c : cases) EXPECT_EQ(JobHistory::matchesConstraints(c.when, c.dates), c.expected) << c.what;
  // A direction other than 0 needs a date to compare with; with none it throws, unlike the range
  // without a start above.
  EXPECT_THROW(JobHistory::matchesConstraints(moment, DateConstraint{{}, {}, 1}), NilObjectException);
}

TEST_F(JobHistoryTest, WithoutAHistoryDatabaseNothingIsFound) {
  // With no database the reads answer with an empty list or null and do not throw. The fixture's
  // db() cannot be used after this line, since it dereferences the history.
  jobStore.setHistory(nullptr);
  EXPECT_TRUE(JobHistory::getList(portal, {jobID(1)}, 0, {}).isEmpty());
  EXPECT_EQ(JobHistory::GetHistoryRowByID(portal, jobID(1), true, {}), nullptr);
  JobHistory record;
  record.jobID = jobID(1);
  EXPECT_EQ(record.job(), nullptr);
}

}  // namespace
