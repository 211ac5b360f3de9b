#include <QFile>
#include <algorithm>
#include <csignal>
#include <functional>

#include "HistoryUpgradeFixture.h"
#include "job_history/HistoryJobKeys.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"

using T7NApp::JobHistory;

namespace {

// The job keys the triggers keep, and the steps from version 4 (HistoryUpgradeFixture.h).
class HistoryJobKeysTest : public HistoryUpgradeTest {};

TEST_F(HistoryJobKeysTest, AVersion4FileStepsKeepingEveryRowAndKeyingEveryJob) {
  writeVersion4(8);
  const auto older = openOlder();
  ASSERT_TRUE(older);
  EXPECT_EQ(version(*older), 6);
  EXPECT_EQ(older->cipherPageSize(), Sqlite::Connection::kSmallPages) << "stepped where it lies, not rewritten";
  EXPECT_EQ(number(*older, "select count(*) from history"), 8);
  EXPECT_EQ(number(*older, "select count(*) from colors"), 8);
  EXPECT_EQ(number(*older, "select count(*) from metadata"), 8);
  EXPECT_EQ(column(*older, "select data from history where id = '" + jobID(3) + "'"), QStringList{"not json"});
  EXPECT_EQ(column(*older, "select job_id || '|' || capture_id || '|' || workspace_id || '|' || creator from job_keys "
                           "where job_id in ('" + jobID(1) + "', '" + jobID(2) + "') order by job_id"),
            (QStringList{jobID(1) + "|" + captureOf(1) + "||", jobID(2) + "|" + captureOf(2) + "|ws-1|user-b"}));

  // Searching the stepped file answers as before: the owner sees all eight jobs.
  jobStore.setHistory(older);
  signIn(true);
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 8);
  EXPECT_EQ(JobHistory::Search(portal, {}, mPortalPage).size(), 8);
  EXPECT_EQ(namesOf(JobHistory::Search(portal, 
                {{.name = "job 3", .colorNames = {"cyan 3"}, .metadata = {{"press", "press 0"}}}}, mPortalPage)),
            QStringList{"job 3"});
  EXPECT_EQ(namesOf(JobHistory::Search(portal, {{.comment = "épreuve", .creator = "user-b"}}, mPortalPage)),
            (QStringList{"job 2", "job 6"}));
}

TEST_F(HistoryJobKeysTest, TheStoredCaptureIDIsThePortalsOwnForEverySpelling) {
  const QStringList ids = {"0123456789ab4def8123456789abcdef", "0123456789AB0DEF0123456789ABCDEF",
                           "01234567-89ab-9def-c123-456789abcdef", " 0123456789abfdef7123456789abcdef ",
                           "0123456789ab4def8123456789abcde",  "0123456789ab4def8123456789abcdeg",
                           "legacy-7",                          ""};
  for (const QString& id : ids) insert(Row{.id = id, .title = "t", .stamp = "2024-03-05 12:00:00"});
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    Sqlite::Statement query = db().prepare("select capture_id from job_keys where job_id = ?");
    query.bindText(1, id);
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.columnText(0), QVDPortal::JobCaptureID(id));
  }
}

TEST_F(HistoryJobKeysTest, EveryWriterOfTheHistoryKeepsTheKeysInStep) {
  signIn();
  const PatchSetPtr saved = jobStore.saveMeasuredJob(makeJob("Night Run"));
  ASSERT_TRUE(saved);
  const auto keyOf = [&](const QString& id) {
    return column(db(), "select capture_id || '|' || workspace_id || '|' || creator || '|' || title || '|' || "
                        "length(stamp) from job_keys where job_id = '" + id + "'");
  };
  EXPECT_EQ(keyOf(saved->ID), QStringList{QVDPortal::JobCaptureID(saved->ID) + "|ws-1|user-a|night run|19"});

  insertJob(5, "unbound", 5, Row{.workspace = QString(), .creator = QString()});
  ASSERT_TRUE(T7NApp::BindHistoryJobToWorkspace(portal, jobID(5), kWorkspace));
  ASSERT_TRUE(T7NApp::UpdateHistoryJobFromPortal(portal, saved->ID, kWorkspace, kUser, "Day Run", "renamed"));
  EXPECT_EQ(keyOf(jobID(5)), QStringList{captureOf(5) + "|ws-1|user-a|unbound|19"});
  EXPECT_EQ(keyOf(saved->ID).value(0).section('|', 3, 3), "day run");

  db().exec("delete from history where id = '" + jobID(5) + "'");
  EXPECT_TRUE(keyOf(jobID(5)).isEmpty());

  // A job that came in without its key is keyed at the next open: here another program wrote it
  // past the triggers after this one had closed the file cleanly.
  jobStore.setHistory(nullptr);
  jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
  ASSERT_TRUE(jobStore.history());
  jobStore.setHistory(nullptr);
  ASSERT_TRUE(QFile::exists(historyFile() + ".closed"));
  {
    Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(),
                             Sqlite::Connection::OpenMode::OpenExisting);
    other.exec("drop trigger job_keys_insert");
    insert(Row{.id = jobID(6), .title = "keyless", .stamp = "2024-03-06 12:00:00"}, &other);
    EXPECT_TRUE(column(other, "select job_id from job_keys where job_id = '" + jobID(6) + "'").isEmpty());
  }
  jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
  ASSERT_TRUE(jobStore.history());
  EXPECT_EQ(keyOf(jobID(6)), QStringList{captureOf(6) + "|ws-1|user-a|keyless|19"});
}

TEST_F(HistoryJobKeysTest, AStepCutShortByAFullDiskLeavesVersion4Usable) {
  writeVersion4(200);
  const qint64 size = QFileInfo(olderFile()).size();
  const int result = exitCodeOf(startChild([&] {
    const FileSizeLimit limit(size + 1024);
    return openOlder() ? 1 : 0;
  }));
  ASSERT_EQ(result, 0) << "the step must fail on a full disk";

  Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
  EXPECT_EQ(version(older), 4);
  EXPECT_EQ(number(older, "select count(*) from history"), 200);
  EXPECT_FALSE(older.tableNames().contains("job_keys"));
  EXPECT_TRUE(openOlder()) << "with room again the step is taken";
}

TEST_F(HistoryJobKeysTest, AStepCutShortByAKilledProgramLeavesVersion4Usable) {
  writeVersion4(300);
  exitCodeOf(startChild([&] {
    // Pages spill to the file while the step runs: the file is changed before the program dies.
    Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    older.exec("PRAGMA cache_size=2");
    older.exec("begin immediate");
    T7NApp::HistoryDB().Event_Update(older, 4);
    std::raise(SIGKILL);
    return 0;
  }));
  ASSERT_TRUE(QFile::exists(olderFile() + "-journal")) << "the killed step leaves its journal";

  Sqlite::Connection older(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
  EXPECT_EQ(version(older), 4);
  EXPECT_EQ(number(older, "select count(*) from history"), 300);
  EXPECT_FALSE(older.tableNames().contains("job_keys"));
  const auto stepped = openOlder();
  ASSERT_TRUE(stepped);
  EXPECT_EQ(number(*stepped, "select count(*) from job_keys"), 300);
}

// A quit or a kill at any point of the upgrade loses nothing: the steps taken stay, the one cut
// off is taken again at the next open, and the file then holds what an upgrade without the kill
// gives. The upgrade tells how far it is in thousandths, rising to the whole.
TEST_F(HistoryJobKeysTest, AKillAtAnyPointOfTheUpgradeLosesNothingAndTheNextOpenGoesOn) {
  // Records of some kilobytes, so that their read is long enough to be told, and killed, midway.
  writeVersion4(2000, 4000);
  const QString pristine = path("pristine.db");
  ASSERT_TRUE(QFile::copy(olderFile(), pristine));
  const auto contents = [](Sqlite::Connection& database) {
    QStringList all;
    for (const char* query :
         {"select group_concat(vers) from (select vers from version order by rowid)",
          "select job_id, capture_id, stamp, workspace_id, creator, title, portal_job_id from job_keys order by job_id",
          "select * from usage_creators order by 1, 2, 3", "select * from usage_colors order by 1, 2, 3",
          "select * from usage_metadata order by 1, 2, 3, 4", "select count(*) from history",
          "select job_row, id, workspace_id, created_by_user_id, created_by_email from job_columns order by job_row",
          "select name from sqlite_master order by name"}) {
      Sqlite::Statement rows = database.prepare(query);
      while (rows.step()) {
        QStringList values;
        for (int i = 0; i < rows.columnCount(); ++i) values << rows.columnText(i);
        all << values.join('|');
      }
    }
    return all;
  };
  QList<int> told;
  QStringList upgraded;
  {
    T7NApp::HistoryDB schema;
    schema.Progress = [&](int done, int total) {
      EXPECT_EQ(total, 1000);
      told << done;
    };
    const auto database = schema.GetDatabase(olderFile(), key(), T7NApp::HistoryDB::kVersion);
    ASSERT_TRUE(database);
    upgraded = contents(*database);
  }
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.first(), 0);
  EXPECT_EQ(told.last(), 1000);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

  const struct {
    const char* when;
    int killAt;  // the first thousandth told from which on the program is killed
    qint64 versionLeft;
  } cases[] = {
      {"while the records are read", 1, 4},
      {"once the records are read, in the first step", 516, 4},
      {"in the second step", 599, 5},
      {"while the second step makes the search's indexes", 700, 5},
      {"at the end of the second step", 1000, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    QFile::remove(olderFile());
    ASSERT_TRUE(QFile::copy(pristine, olderFile()));
    EXPECT_EQ(exitCodeOf(startChild([&] {
                T7NApp::HistoryDB schema;
                schema.Progress = [&](int done, int) {
                  if (done >= c.killAt) std::raise(SIGKILL);
                };
                schema.GetDatabase(olderFile(), key(), T7NApp::HistoryDB::kVersion);
                return 0;
              })),
              -1)
        << "killed";
    {
      Sqlite::Connection left(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
      EXPECT_EQ(version(left), c.versionLeft);
      EXPECT_EQ(number(left, "select count(*) from history"), 2000);
    }
    const auto database = openOlder();
    ASSERT_TRUE(database);
    EXPECT_EQ(contents(*database), upgraded);
  }
}

TEST_F(HistoryJobKeysTest, TwoProgramsOpeningAVersion4FileAtOnceBothReachTheCurrentVersion) {
  writeVersion4(3000);
  const auto program = [&] {
    const auto database = openOlder();
    return database && version(*database) == 6 ? 0 : 1;
  };
  const pid_t first = startChild(program);
  const pid_t second = startChild(program);
  EXPECT_EQ(exitCodeOf(first), 0);
  EXPECT_EQ(exitCodeOf(second), 0);

  Sqlite::Connection stepped(olderFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
  EXPECT_EQ(column(stepped, "select vers from version"), (QStringList{"4", "5", "6"})) << "each step was taken once";
  EXPECT_EQ(number(stepped, "select count(*) from job_keys"), 3000);
}

// A file whose upload index an earlier version made without the title gets it at the next open,
// once, with its statistics; an older copy's own statement for the index keeps it as it is.
TEST_F(HistoryJobKeysTest, AnEarlierUploadIndexGainsTheTitleOnceAndAnOlderCopyKeepsIt) {
  signIn();
  for (int n = 1; n <= 40; ++n)
    insertJob(n, QString("job %1").arg(n, 2, 10, QChar('0')), 1, Row{.creator = n % 4 == 0 ? QString("user-b") : QString(kUser)});
  const QString earlierIndex = "create index if not exists job_keys_upload on job_keys (workspace_id, stamp, creator, "
                               "portal_job_id, portal_record_cached, job_id)";
  db().exec("drop index job_keys_upload; " + earlierIndex);
  const QList<JobHistory::SearchCriteria> criteria = {{}, {.name = "job 1"}, {.creator = "user-b"}};
  QList<qint64> counts;
  QList<QStringList> pages;
  for (const auto& c : criteria) {
    counts << JobHistory::LocalOnlyCount(portal, {c}, mPortalPage);
    pages << namesOf(JobHistory::LocalOnlyPage(portal, {c, kWorkspace, 0, 50}, mPortalPage));
  }
  EXPECT_EQ(counts, (QList<qint64>{40, 10, 10}));

  const auto reopen = [this] {
    jobStore.setHistory(nullptr);
    jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
    signIn();
  };
  const auto indexColumns = [this] {
    QStringList names;
    Sqlite::Statement info = db().prepare("pragma index_info(job_keys_upload)");
    while (info.step()) names << info.columnText(2);
    return names;
  };
  const QString rootPage = "select rootpage from sqlite_master where name = 'job_keys_upload'";
  reopen();
  ASSERT_TRUE(jobStore.history());
  EXPECT_EQ(indexColumns().value(6), "title");
  EXPECT_EQ(number(db(), "select count(*) from sqlite_stat1 where idx = 'job_keys_upload'"), 1)
      << "without its statistics the planner misjudges the index";
  for (qsizetype i = 0; i < criteria.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {criteria[i]}, mPortalPage), counts[i]);
    EXPECT_EQ(namesOf(JobHistory::LocalOnlyPage(portal, {criteria[i], kWorkspace, 0, 50}, mPortalPage)), pages[i]);
  }
  const qint64 widenedRoot = number(db(), rootPage);
  reopen();
  EXPECT_EQ(number(db(), rootPage), widenedRoot) << "made once";
  db().exec(earlierIndex);
  EXPECT_EQ(indexColumns().size(), 7);
}

// Statistics gathered while a large backlog was here still give the local pages' index its
// entries once the sync has uploaded most of them: every local count would then read the whole
// upload index. They are gathered again once more than half of those entries left it: in the
// run, when the sync's marks take them out, or at the next open, whoever wrote the marks; and at
// the next open of a file whose statistics are older than the counting of such changes.
TEST_F(HistoryJobKeysTest, StatisticsOfABacklogTheSyncUploadedAreGatheredAgain) {
  signIn();
  constexpr int kJobs = 1200;
  {
    Sqlite::Transaction transaction(db());
    for (int n = 1; n <= kJobs; ++n) insertJob(n, QString("job %1").arg(n), 1 + n % 28);
    transaction.commit();
  }
  const auto reopen = [this] {
    jobStore.setHistory(nullptr);
    jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
    signIn();
  };
  const auto localEntries = [this] {
    return number(db(), "select coalesce(max(cast(stat as integer)), 0) from sqlite_stat1 where idx = 'job_keys_local'");
  };
  const auto countPlan = [this] {
    Sqlite::Statement plan = db().prepare(
        "explain query plan select count(*) from job_keys k where k.portal_job_id is null and k.workspace_id = ?");
    plan.bindText(1, kWorkspace);
    return plan.step() ? plan.columnText(3) : QString();
  };
  const auto markInSQL = [this](int from, int to) {
    db().prepare("update job_keys set portal_job_id = job_id where rowid between ? and ?").bindInt64(1, from).bindInt64(2, to).step();
  };
  const auto markBySync = [this](int from, int to) {
    QList<T7NApp::UploadedHistoryJob> jobs;
    for (int n = from; n <= to; ++n) jobs.append({jobID(n), QString("portal-%1").arg(n), "2024-04-01T10:00:00Z"});
    EXPECT_EQ(T7NApp::MarkHistoryJobsUploaded(portal, kWorkspace, jobs), to - from + 1);
  };
  const auto forgetCounting = [this] {
    db().exec("drop trigger job_keys_count_insert; drop trigger job_keys_count_upload; drop table job_keys_since_statistics");
  };

  struct Row {
    const char* name;
    std::function<void(int, int)> mark;
    bool reopened;
    bool counted;
    int uploaded;
    bool gatheredAgain;
  };
  const Row rows[] = {
      {"a quarter uploaded, next open", markInSQL, true, true, kJobs / 4, false},
      {"all uploaded, next open", markInSQL, true, true, kJobs, true},
      {"a quarter uploaded by the sync, same run", markBySync, false, true, kJobs / 4, false},
      {"all uploaded by the sync, same run", markBySync, false, true, kJobs, true},
      {"a quarter uploaded, statistics from before the counting", markInSQL, true, false, kJobs / 4, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    db().exec("update job_keys set portal_job_id = null");
    T7NApp::HistoryJobKeys::analyze(db());
    ASSERT_EQ(localEntries(), kJobs);
    if (!row.counted) forgetCounting();
    row.mark(1, row.uploaded);
    if (row.reopened) reopen();
    ASSERT_TRUE(jobStore.history());
    EXPECT_EQ(localEntries() < kJobs, row.gatheredAgain) << localEntries();
    // With half the entries left, reading the covering upload index is the cheaper plan.
    if (row.uploaded == kJobs) EXPECT_TRUE(countPlan().contains("job_keys_local")) << countPlan().toStdString();
    EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), kJobs - row.uploaded);
  }
}

// --- Local pages -----------------------------------------------------------------------------

class LocalPagesTest : public HistoryJobKeysTest {
protected:
  QList<T7NApp::JobHistoryPtr> page(qint64 start, const JobHistory::SearchCriteria& criteria = {}) {
    return JobHistory::LocalOnlyPage(portal, {criteria, kWorkspace, start, 50}, mPortalPage);
  }
};

TEST_F(LocalPagesTest, JobsThePortalDoesNotHoldComeInPagesOfFiftyOldestFirst) {
  signIn();
  for (int n = 1; n <= 60; ++n)
    insertJob(n, QString("job %1").arg(n, 2, 10, QChar('0')), 1, Row{.stamp = QString("2024-03-01 10:%1:00").arg(60 - n, 2, 10, QChar('0'))});
  insertJob(61, "elsewhere", 2, Row{.workspace = "ws-2"});
  insertJob(62, "on the portal", 2);
  ASSERT_TRUE(T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(62), "portal-62"}}));

  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 60);
  const auto first = page(0);
  ASSERT_EQ(first.size(), 50);
  EXPECT_EQ(first.first()->JobName, "job 60") << "the oldest first";
  EXPECT_EQ(first.last()->JobName, "job 11");
  EXPECT_EQ(namesOf(page(50)).size(), 10);
  EXPECT_EQ(page(50).last()->JobName, "job 01");
  EXPECT_TRUE(page(60).isEmpty());

  // Without the portal every local job of the workspace is listed, the ones it holds too, in the
  // same order.
  EXPECT_EQ(JobHistory::LocalCount(portal, {}), 61);
  EXPECT_EQ(JobHistory::LocalCount(portal, {.name = "portal"}), 1);
  const auto every = JobHistory::LocalPage(portal, {{}, kWorkspace, 50, 50});
  ASSERT_EQ(every.size(), 11);
  EXPECT_EQ(every.first()->JobName, "job 10");
  EXPECT_EQ(every.last()->JobName, "on the portal") << "saved the day after";
}

TEST_F(LocalPagesTest, RightsAndCriteriaAreAppliedInTheQuery) {
  using Criteria = JobHistory::SearchCriteria;
  using T7NApp::DateConstraint;
  // In Europe/Berlin the clocks went forward at 02:00 on 31 March 2024.
  insertJob(1, "press a", 30, Row{.stamp = "2024-03-30 23:30:00", .colors = {"Rouge Éclat"}});
  insertJob(2, "press b", 31, Row{.comment = "Épreuve OK", .stamp = "2024-03-31 01:30:00", .colors = {"Cyan"}});
  insertJob(3, "press c", 31, Row{.stamp = "2024-03-31 03:30:00", .creator = "user-b", .colors = {"Light Cyan"},
                                  .metadata = {{"shift", "night 2"}}});
  insertJob(4, "other", 31, Row{.stamp = "2024-03-31 23:59:59", .workspace = "", .creator = ""});
  insertJob(5, "undated", 1, Row{.stamp = "?"});
  const QDateTime day(QDate(2024, 3, 31), QTime(0, 0));
  const QDateTime dayEnd(QDate(2024, 3, 31), QTime(23, 59, 59));
  struct Case {
    const char* name;
    bool owner;
    bool canViewAll;
    Criteria criteria;
    QStringList expected;
  };
  const QList<Case> cases = {
      {"owner, no criterion", true, false, {}, {"press a", "press b", "press c", "other", "undated"}},
      {"member sees own jobs", false, false, {}, {"press a", "press b", "undated"}},
      {"member seeing all creators", false, true, {}, {"press a", "press b", "press c", "undated"}},
      {"creator", true, false, {.creator = " USER-B "}, {"press c"}},
      {"name", true, false, {.name = "PRESS "}, {"press a", "press b", "press c"}},
      {"comment, Unicode case", true, false, {.comment = "épreuve"}, {"press b"}},
      {"colour contained", true, false, {.colorNames = {"cyan"}}, {"press b", "press c"}},
      {"colour whole", true, false, {.colorNames = {"cyan"}, .wholeName = true}, {"press b"}},
      {"colour, Unicode case", true, false, {.colorNames = {"éclat"}}, {"press a"}},
      {"every colour", true, false, {.colorNames = {"cyan", "light"}}, {"press c"}},
      {"metadata", true, false, {.metadata = {{" Shift", "NIGHT"}}}, {"press c"}},
      {"on a day of summer time, undated jobs pass", true, false,
       {.dates = DateConstraint::Range(day, dayEnd)}, {"press b", "press c", "other", "undated"}},
      {"after", true, false, {.dates = DateConstraint::After(QDateTime(QDate(2024, 3, 31), QTime(1, 30)))},
       {"press c", "other", "undated"}},
      {"before", true, false, {.name = "press", .dates = DateConstraint::Before(day)}, {"press a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.owner, c.canViewAll);
    QStringList names = namesOf(page(0, c.criteria));
    EXPECT_EQ(names.size(), JobHistory::LocalOnlyCount(portal, {c.criteria}, mPortalPage));
    std::sort(names.begin(), names.end());
    QStringList expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
  // Searching writes nothing: the history's change mark, by which the portal's decoded page is
  // kept, stays.
  const auto mark = db().changeMark();
  page(0, {.comment = "épreuve", .colorNames = {"cyan"}});
  EXPECT_EQ(db().changeMark(), mark);

  portal.setWorkspaceContentID({});
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 0) << "no history workspace";
  EXPECT_TRUE(page(0).isEmpty());
}

// A search's count is kept while the history stays as it is, and the later pages are read from
// the end; both follow every write, this program's and another program's.
TEST_F(LocalPagesTest, CountsAndLatePagesFollowEveryWriteOfTheHistory) {
  signIn();
  // Bound and unbound jobs in turn, so that each page merges both parts.
  QStringList all;
  for (int n = 1; n <= 130; ++n) {
    all << QString("job %1").arg(n, 3, 10, QChar('0'));
    insertJob(n, all.last(), 1,
              Row{.stamp = QString("2024-03-01 %1:%2:00").arg(n / 60 + 8, 2, 10, QChar('0')).arg(n % 60, 2, 10, QChar('0')),
                  .workspace = n % 3 == 0 ? QString() : QString(kWorkspace)});
  }
  const auto expectPages = [this](const QStringList& expected) {
    ASSERT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), expected.size());
    for (qint64 start : {0, 1, 49, 50, 64, 65, 66, 80, 100, 101, 128, 129, 130, 131, 200}) {
      SCOPED_TRACE(start);
      EXPECT_EQ(namesOf(page(start)), expected.mid(start, 50));
    }
  };
  expectPages(all);

  insertJob(200, "job 070b", 1, Row{.stamp = "2024-03-01 09:10:30"});
  all.insert(70, "job 070b");
  expectPages(all);
  {
    Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
    other.prepare("delete from history where id = ?").bindText(1, jobID(120)).step();
  }
  all.removeOne("job 120");
  expectPages(all);
  ASSERT_TRUE(T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(130), "portal-130"}}));
  all.removeOne("job 130");
  expectPages(all);
  const QStringList named = all.filter("job 0");
  EXPECT_EQ(namesOf(page(60, {.name = "job 0"})), named.mid(60, 50)) << "a criterion is counted apart";
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {{.name = "job 0"}}, mPortalPage), named.size());
  EXPECT_EQ(namesOf(page(60, {.name = "job 0"})), named.mid(60, 50)) << "read from the end once counted";
}

// The counts kept while the history stays as it is move with this program's own saves and upload
// marks, each by what its job adds or takes away, and equal what a fresh count walks; a write of
// another program meanwhile has the counts walked afresh.
TEST_F(LocalPagesTest, KeptCountsFollowThisProgramsSavesAndUploadMarksAsAFreshCountDoes) {
  using Criteria = JobHistory::SearchCriteria;
  signIn();
  for (int n = 1; n <= 12; ++n) {
    insertJob(n, QString("press %1").arg(n), n,
              Row{.workspace = n % 4 == 0 ? QString() : QString(kWorkspace), .creator = n % 5 == 0 ? "user-b" : kUser,
                  .colors = {n % 2 ? "Cyan" : "Magenta"}, .metadata = {{"shift", n % 3 ? "day" : "night"}}});
  }
  const QList<Criteria> criteria = {
      {},
      {.name = "PRESS 1"},
      {.name = "épreuve"},
      {.creator = kUser},
      {.colorNames = {"cyan"}},
      {.metadata = {{"shift", "night"}}},
      {.dates = T7NApp::DateConstraint::After(QDateTime(QDate(2024, 3, 6), QTime(0, 0)))},
  };
  const auto counts = [&] {
    QList<qint64> found;
    for (const Criteria& c : criteria) found << JobHistory::LocalOnlyCount(portal, {c}, mPortalPage);
    return found;
  };
  const auto otherProgram = [this](const QString& sql) {
    Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
    other.exec(sql);
  };
  // A write of another connection, which changes no job, has every count walked again.
  const auto freshCounts = [&] {
    otherProgram("create table fresh_count (x); drop table fresh_count;");
    return counts();
  };
  const auto save = [this](const QString& name, const QString& color, const QString& shift, const QString& id = {}) {
    const PatchSetPtr job = makeJob(name, {color}, {}, {{"Shift", shift}});
    if (!id.isEmpty()) job->ID = id;
    return bool(jobStore.saveMeasuredJob(job));
  };
  struct Step {
    const char* write;
    std::function<bool()> apply;
  };
  const QList<Step> steps = {
      {"a job every criterion finds", [&] { return save("Press 1 Épreuve", "Cyan", "Night"); }},
      {"a job only some find", [&] { return save("other", "Black", "day"); }},
      {"a job under the identifier of one counted", [&] { return save("renamed", "Black", "day", jobID(3)); }},
      {"an upload mark",
       [this] {
         return T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(1), "portal-1"}});
       }},
      {"the same mark again",
       [this] {
         return T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(1), "portal-1"}});
       }},
      {"a cached record noted",
       [this] { return T7NApp::MarkHistoryJobRecordCached(portal, jobID(6), kWorkspace, "portal-6"); }},
      {"the revision it agrees with noted",
       [this] {
         return T7NApp::MarkHistoryJobsCurrentOnPortal(
             portal, {{jobID(6), QStringLiteral("portal-6") + QChar(0x1f) + QStringLiteral("2026-05-01T10:00:00Z")}});
       }},
      {"another program's job, then a save",
       [&] {
         otherProgram(QString("insert into history (id, title, stamp, workspace_id, created_by_user_id) values "
                              "('%1', 'press 40', '2024-03-20 12:00:00', '%2', '%3')")
                          .arg(jobID(40), kWorkspace, kUser));
         return save("press 41", "Cyan", "night");
       }},
  };
  const QList<qint64> before = counts();
  ASSERT_EQ(before, freshCounts());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.write);
    counts();  // kept for the history as it stands
    ASSERT_TRUE(step.apply());
    const QList<qint64> kept = counts();
    EXPECT_EQ(kept, freshCounts());
  }
  EXPECT_NE(counts(), before);
}

// The colour names a colour search lists are read once per state of the history: a name that
// this program or another writes, or takes away, after a search counts at the next one.
TEST_F(LocalPagesTest, ColourSearchesFollowTheNamesEveryWriteAddsOrTakesAway) {
  signIn();
  insertJob(1, "press 1", 1, Row{.colors = {"Cyan"}});
  const auto otherProgram = [this](const std::function<void(Sqlite::Connection&)>& write) {
    Sqlite::Connection other(historyFile(), key(), Sqlite::Connection::OpenMode::OpenExisting);
    write(other);
  };
  struct Step {
    const char* write;
    std::function<void()> apply;
    QStringList found;  // the local jobs a search for "teal" finds, oldest first
  };
  const QList<Step> steps = {
      {"none yet", [] {}, {}},
      {"this program saves a job of the name",
       [this] { ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("press 2", {"Teal"}))); },
       {"press 2"}},
      {"another program writes a job of a longer name",
       [&] {
         otherProgram([this](Sqlite::Connection& other) {
           insert(Row{.id = jobID(3), .title = "press 3", .stamp = "2030-01-01 12:00:00", .colors = {"Deep TEAL"}},
                  &other);
         });
       },
       {"press 2", "press 3"}},
      {"another program takes the name away",
       [&] {
         otherProgram([](Sqlite::Connection& other) { other.exec("delete from colors where color = 'Deep TEAL'"); });
       },
       {"press 2"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.write);
    step.apply();
    EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {{.colorNames = {"teal"}}}, mPortalPage), step.found.size());
    EXPECT_EQ(namesOf(page(0, {.colorNames = {"teal"}})), step.found);
    EXPECT_EQ(JobHistory::ListWithColors(portal, {"teal"}, false).size(), step.found.size());
  }
}

// A colour of thousands of jobs is tested job by job instead of leading the query: the jobs found,
// their order and their count are those of a colour of few jobs.
TEST_F(LocalPagesTest, AColourOfThousandsOfJobsNarrowsAsAColourOfFewDoes) {
  signIn();
  {
    Sqlite::Transaction transaction(db());
    for (int n = 1; n <= 2100; ++n) {
      const bool named = n % 500 == 0;
      insertJob(n, named ? QString("client %1").arg(n) : QString("job %1").arg(n), 1 + n % 28,
                Row{.colors = named && n == 2000 ? QStringList{"Cyan", "Teal"} : QStringList{"Cyan"}});
    }
    insertJob(2101, "client 2101", 1, Row{.colors = {"Magenta"}});
    transaction.commit();
  }
  using Criteria = JobHistory::SearchCriteria;
  struct Case {
    const char* name;
    Criteria criteria;
    QStringList expected;  // oldest first
  };
  const QList<Case> cases = {
      {"a name with the colour of thousands", {.name = "client", .colorNames = {"cyan"}},
       {"client 2000", "client 1500", "client 1000", "client 500"}},
      {"beside a colour of few", {.name = "client", .colorNames = {"cyan", "teal"}}, {"client 2000"}},
      {"a named job without the colour", {.name = "client 2101", .colorNames = {"cyan"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(namesOf(page(0, c.criteria)), c.expected);
    EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {c.criteria}, mPortalPage), c.expected.size());
    EXPECT_EQ(JobHistory::LocalCount(portal, c.criteria), c.expected.size());
  }
  EXPECT_EQ(JobHistory::LocalCount(portal, {.colorNames = {"cyan"}}), 2100);
  EXPECT_EQ(JobHistory::LocalPage(portal, {{.colorNames = {"cyan"}}, kWorkspace, 2050, 50}).size(), 50);
}

TEST_F(LocalPagesTest, APortalPageListsTheLocalCopiesOfItsJobsOnly) {
  signIn();
  insertJob(1, "local copy", 1);
  insertJob(2, "local only", 2);
  holdPortalPage({{.capture = captureOf(1), .name = "Portal copy", .measuredAt = at(1)},
                  {.capture = captureOf(9), .name = "Portal only", .measuredAt = at(3)}});
  EXPECT_EQ(namesOf(JobHistory::Search(portal, {}, mPortalPage)), (QStringList{"local copy", "Portal only"}));
  EXPECT_EQ(namesOf(page(0)), (QStringList{"local copy", "local only"})) << "until the portal is seen to hold it";
  ASSERT_TRUE(T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(1), "portal-job-0"}}));
  EXPECT_EQ(namesOf(page(0)), QStringList{"local only"});
}

// Jobs uploaded while a portal page is held are missing from its total: they stay on the local
// pages, each in its place by date, until the next page counts them on the portal's side.
TEST_F(LocalPagesTest, JobsUploadedSinceThePageStayInTheirPlaceUntilTheNextPage) {
  signIn();
  QStringList all;
  for (int n = 1; n <= 60; ++n) {
    insertJob(n, QString("job %1").arg(n, 2, 10, QChar('0')), 1, Row{.stamp = QString("2024-03-01 10:%1:00").arg(n, 2, 10, QChar('0'))});
    all << QString("job %1").arg(n, 2, 10, QChar('0'));
  }
  insertJob(61, "uploaded before the page", 1, Row{.stamp = "2024-03-01 09:00:00"});
  const auto upload = [this](int n) {
    ASSERT_TRUE(
        T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, false, {{captureOf(n), QString("portal-%1").arg(n)}}));
    portal.NoteJobUploaded(jobID(n));
  };
  upload(61);
  holdPortalPage({{.capture = captureOf(99), .name = "Portal only", .measuredAt = at(3)}});
  ASSERT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 60);

  // The first, one on each side of the page boundary, and the last.
  for (int n : {1, 50, 51, 60}) upload(n);
  const auto bothPages = [this] { return namesOf(page(0)) + namesOf(page(50)); };
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 60) << "counted once, on the local pages";
  EXPECT_EQ(page(0).size(), 50);
  EXPECT_EQ(bothPages(), all);
  EXPECT_EQ(namesOf(page(1, {.name = "job 5"})),
            (QStringList{"job 51", "job 52", "job 53", "job 54", "job 55", "job 56", "job 57", "job 58", "job 59"}))
      << "from an offset between two uploaded ones";
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {{.name = "job 5"}}, mPortalPage), 10);
  portal.NoteJobUploaded(jobID(1));  // noted twice: listed once
  EXPECT_EQ(bothPages(), all);

  // The next page counts them: the local pages no longer do.
  holdPortalPage({{.capture = captureOf(99), .name = "Portal only", .measuredAt = at(3)}});
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 56);
  EXPECT_EQ(page(0).first()->JobName, "job 02");
  // Nor does a page that holds an uploaded job itself.
  upload(2);
  holdPortalPage({{.capture = captureOf(3), .name = "job 03", .measuredAt = at(1)}});
  upload(3);
  EXPECT_EQ(namesOf(page(0)).mid(0, 2), (QStringList{"job 04", "job 05"}));
}

}  // namespace
