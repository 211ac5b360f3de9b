#include <atomic>
#include <thread>

#include "JobHistoryFixture.h"

using T7NApp::DateConstraint;
using T7NApp::JobHistory;

namespace {

class HistorySearchTest : public JobHistoryTest {
protected:
  QList<T7NApp::JobHistoryPtr> search(const QString& name = {}, const QString& comment = {},
                                      const QStringList& colors = {}, const Pairs& metadata = {},
                                      const T7NApp::OptionalDateConstraint& dates = {}, bool wholeName = false,
                                      const QString& creator = {}) {
    return JobHistory::Search(portal, {{name, comment, colors, metadata, dates, wholeName, creator}}, mPortalPage);
  }

  // A job bound to no workspace and no creator, with its record.
  void insertUnbound(const QString& id, Sqlite::Connection* through = nullptr) {
    QJsonObject record = makeJob("Unbound")->toJSON(true, false, true, true);
    record.insert("id", id);
    insert(Row{.id = id,
               .title = "unbound",
               .stamp = "2024-03-01 12:00:00",
               .workspace = QString(),
               .creator = QString(),
               .data = QString::fromUtf8(QJsonDocument(record).toJson())},
           through);
  }
  // The job's workspace, "-" for none.
  QString workspaceOf(const QString& id) {
    Sqlite::Statement query = db().prepare("select coalesce(workspace_id, '-') from history where id = ?");
    query.bindText(1, id);
    return query.step() ? query.columnText(0) : QString();
  }
};

TEST_F(HistorySearchTest, NothingIsListedWithoutAHistoryWorkspace) {
  signIn();
  insertJob(1, "press 1", 1);
  holdPortalPage({{.capture = captureOf(1), .name = "Press 1", .measuredAt = at(1)},
                  {.capture = captureOf(7), .name = "Portal", .measuredAt = at(2)}});
  ASSERT_EQ(search().size(), 2);
  portal.setWorkspaceContentID({});
  EXPECT_TRUE(search().isEmpty());
}

// The search and the local pages read the portal state they are given: two states signed in to
// two workspaces of one history each list their own workspace's jobs, and a state made after
// them (the one in use), signed in nowhere, lists none.
TEST_F(HistorySearchTest, TheSearchReadsThePortalStateItIsGiven) {
  signIn(true, false);
  insertJob(1, "press 1", 1);
  insertJob(2, "press 2", 2);
  insertJob(3, "elsewhere", 3, Row{.workspace = "ws-2"});
  holdPortalPage({{.capture = captureOf(1), .name = "Press 1", .measuredAt = at(1)},
                  {.capture = captureOf(7), .name = "Portal", .measuredAt = at(4), .createdBy = "user-b"}});
  QVDPortal::PortalState other;
  signInToPortal(other, "ws-2", kUser, kEmail, true, false);
  T7NApp::JobStore otherStore(other);  // on the same history
  otherStore.setHistory(jobStore.history());
  QVDPortal::PortalState later;

  EXPECT_EQ(namesOf(search()), (QStringList{"press 1", "Portal"}));
  EXPECT_EQ(namesOf(JobHistory::LocalOnlyPage(portal, {{}, kWorkspace}, mPortalPage)),
            (QStringList{"press 1", "press 2"}));
  EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {}, mPortalPage), 2);
  EXPECT_EQ(JobHistory::LocalCount(portal, {}), 2);
  EXPECT_EQ(namesOf(JobHistory::LocalPage(portal, {{}, kWorkspace})), (QStringList{"press 1", "press 2"}));

  EXPECT_EQ(namesOf(JobHistory::Search(other, {}, {})), (QStringList{"elsewhere"}));
  EXPECT_EQ(JobHistory::LocalCount(other, {}), 1);
  EXPECT_EQ(namesOf(JobHistory::LocalPage(other, {{}, "ws-2"})), (QStringList{"elsewhere"}));

  EXPECT_TRUE(JobHistory::Search(later, {}, mPortalPage).isEmpty()) << "the later state has no history workspace";
  EXPECT_EQ(JobHistory::LocalCount(later, {}), 0);
}

TEST_F(HistorySearchTest, SavedAndPortalJobsMergeOncePerCaptureOldestFirst) {
  signIn();
  const PatchSetPtr saved = jobStore.saveMeasuredJob(makeJob("Épreuve 7", {"Cyan", "Rouge Éclat"}, "Tirage"));
  ASSERT_TRUE(saved) << "saving needs the signed-in workspace";
  const QString savedCapture = QVDPortal::CaptureIDForHistoryJob(saved->ID);
  insertJob(2, "undated", 1, Row{.stamp = "?"});
  holdPortalPage({
      // The saved job as the portal lists it, filed in the cache under its local identifier.
      {.capture = savedCapture,
       .name = "Épreuve 7 (portal)",
       .measuredAt = at(2),
       .displayName = "Ann",
       .cacheKey = saved->ID},
      {.capture = captureOf(20), .name = "Épreuve 20", .measuredAt = at(4)},
      {.capture = captureOf(21), .name = "Other name", .measuredAt = at(3)},
      // The undated local job is on the page too: the jobs the portal does not hold have pages
      // of their own.
      {.capture = captureOf(2), .name = "Portal copy", .measuredAt = at(1)},
  });

  const auto found = search("ÉPREUVE");
  ASSERT_EQ(namesOf(found), QStringList({"Épreuve 20", "épreuve 7"})) << "oldest first; the saved job from the history";
  EXPECT_EQ(found[1]->jobID, saved->ID);
  EXPECT_TRUE(found[1]->creatorDisplayName.isEmpty());
  EXPECT_EQ(found[0]->workspaceID, kWorkspace);
  EXPECT_EQ(found[0]->createdByUserID, kUser);
  EXPECT_EQ(found[0]->creatorDisplayName, "");
  EXPECT_EQ(found[0]->creatorEmail, QString(kUser) + "@example.com");

  EXPECT_EQ(namesOf(search()), QStringList({"undated", "Other name", "Épreuve 20", "épreuve 7"}))
      << "a job without a date comes first";
  EXPECT_EQ(namesOf(search({}, "tirage", {"éclat"})), QStringList({"épreuve 7"}));
}

TEST_F(HistorySearchTest, LocalJobsOfOtherWorkspacesAndHiddenCreatorsAreLeftOut) {
  insertJob(1, "mine", 1);
  insertJob(2, "unbound", 2, Row{.workspace = "  "});
  insertJob(3, "null workspace", 3, Row{.workspace = QString()});
  insertJob(4, "elsewhere", 4, Row{.workspace = "ws-2"});
  insertJob(5, "colleague", 5, Row{.creator = "user-b"});
  insertJob(6, "upper-case workspace", 6, Row{.workspace = "WS-1", .creator = " USER-A "});

  signIn(true);
  EXPECT_EQ(namesOf(search()), QStringList({"mine", "unbound", "null workspace", "colleague", "upper-case workspace"}))
      << "the owner sees unbound jobs and every creator";
  EXPECT_EQ(namesOf(search({}, {}, {}, {}, {}, false, "  User-B ")), QStringList({"colleague"}));

  signIn(false);
  EXPECT_EQ(namesOf(search()), QStringList({"mine", "upper-case workspace"})) << "a member sees own jobs only";
  signIn(false, true);
  EXPECT_EQ(namesOf(search()), QStringList({"mine", "colleague", "upper-case workspace"}));
}

TEST_F(HistorySearchTest, PortalJobsFaceTheSameCriteriaInMemory) {
  signIn();
  insertJob(1, "press 1", 1, Row{.colors = {"Cyan"}});
  holdPortalPage({
      {.capture = captureOf(1), .name = "Portal copy", .measuredAt = at(1)},
      {.capture = captureOf(30),
       .name = "Press A",
       .measuredAt = at(10),
       .colors = {"Light Cyan 2"},
       .metadata = {{"press", "Night Shift 2"}}},
      {.capture = captureOf(31),
       .name = "Press B",
       .measuredAt = at(11),
       .colors = {" Cyan "},
       .metadata = {{"press type", "night shift"}}},
      {.capture = captureOf(32),
       .name = "Press C",
       .measuredAt = at(12, 23),
       .createdBy = "user-b",
       .colors = {"Magenta"}},
  });
  const Pairs pressShift{{"Press ", "SHIFT"}};
  EXPECT_EQ(namesOf(search("PRESS ")), QStringList({"press 1", "Press A", "Press B", "Press C"}));
  EXPECT_EQ(namesOf(search("press b")), QStringList({"Press B"})) << "no local job, the portal's still listed";
  EXPECT_EQ(namesOf(search({}, {}, {"cyan"})), QStringList({"press 1", "Press A", "Press B"}));
  EXPECT_EQ(namesOf(search({}, {}, {"cyan"}, {}, {}, true)), QStringList({"press 1", "Press B"}));
  EXPECT_EQ(namesOf(search({}, {}, {}, pressShift)), QStringList({"Press A"}));
  EXPECT_EQ(namesOf(search({}, {}, {}, {}, DateConstraint::Range(at(10), at(12, 23)))),
            QStringList({"Press A", "Press B", "Press C"}))
      << "both ends of a range";
  EXPECT_EQ(namesOf(search({}, {}, {}, {}, DateConstraint::After(at(10)))), QStringList({"Press B", "Press C"}));
  EXPECT_EQ(namesOf(search({}, {}, {}, {}, {}, false, "USER-B")), QStringList({"Press C"}));
}

TEST_F(HistorySearchTest, ThePagesOwnJobsAreBoundOnlyWhenTheyTravelWithTheWorkspace) {
  // An identifier whose capture identifier, without hyphens, is the identifier itself.
  const QString id = "0123456789ab4def8123456789abcdef";
  insertUnbound(id);

  signIn(false);
  holdPortalPage({{.capture = QVDPortal::CaptureIDForHistoryJob(id), .name = "Unbound", .measuredAt = at(1)}});
  search();
  EXPECT_EQ(workspaceOf(id), "-") << "unbound jobs travel with the owner's workspace only";

  signIn(true);
  holdPortalPage({{.capture = QVDPortal::CaptureIDForHistoryJob(id), .name = "Unbound", .measuredAt = at(1)}});
  search();
  EXPECT_EQ(workspaceOf(id), kWorkspace);
}

TEST_F(HistorySearchTest, APageIsReadAgainOnceTheLocalHistoryChanges) {
  signIn();
  Sqlite::Connection otherProgram(historyFile(), StorageSettings::historyDatabaseKey(),
                                  Sqlite::Connection::OpenMode::OpenExisting);
  struct Case {
    const char* writer;
    Sqlite::Connection* through;
  };
  int n = 40;
  for (const Case& c : {Case{"this program", &db()}, Case{"another program", &otherProgram}}) {
    SCOPED_TRACE(c.writer);
    // The portal files the job under the identifier of a local job that is not there yet.
    const QString id = jobID(++n);
    holdPortalPage({{.capture = captureOf(n), .name = "Portal", .measuredAt = at(1), .cacheKey = id}});
    search();
    insertUnbound(id, c.through);
    search();
    EXPECT_EQ(workspaceOf(id), kWorkspace) << "the signed-in user's job on the page is bound";
  }
}

TEST_F(HistorySearchTest, SearchingWhileAnotherThreadSavesSeesWholeJobs) {
  signIn();
  QList<PatchSetPtr> jobs;
  for (int i = 0; i < 25; ++i)
    jobs << makeJob(QString("Batch %1").arg(i), {"Cyan", "Magenta", "Yellow"}, "Épreuve", {{"Press", "1"}});
  std::atomic<int> saved{0};
  std::atomic<bool> done{false};
  std::thread saver([&] {
    for (const PatchSetPtr& job : jobs) saved += jobStore.saveMeasuredJob(job) ? 1 : 0;
    done = true;
  });
  qsizetype listed = 0;
  while (!done) {
    const auto found = search("batch", "ÉPREUVE", {"magenta"}, {{"press", "1"}});
    EXPECT_GE(found.size(), listed) << "jobs never vanish";
    listed = found.size();
    for (const QString& id : JobHistory::ListAll(portal)) {
      const auto whole = JobHistory::GetHistoryRowByID(portal, id, true, {});
      ASSERT_TRUE(whole);
      EXPECT_EQ(whole->jobcolors.size(), 3) << "a job is read whole or not at all";
      EXPECT_EQ(whole->jobmetadata.size(), 1);
    }
  }
  saver.join();
  EXPECT_EQ(saved, jobs.size());
  EXPECT_EQ(search("batch").size(), jobs.size());
}

TEST_F(HistorySearchTest, MatchesSearchItemTestsEveryCriterion) {
  JobHistory record;
  record.JobName = "Press Run 12";
  record.jobcoment = "Épreuve du soir";
  record.jobDate = at(5);
  record.jobcolors = {"Light Cyan 2", " Black "};
  record.jobmetadata = {{"Press", "Night Shift 2"}, {"press type", "offset"}};
  struct Case {
    const char* what;
    QString name, comment;
    QStringList colors;
    Pairs metadata;
    T7NApp::OptionalDateConstraint dates;
    bool wholeName;
    bool expected;
  };
  const Case cases[] = {
      {"no criteria", {}, {}, {}, {}, {}, false, true},
      {"name", " run 1", {}, {}, {}, {}, false, true},
      {"a wildcard in the name, as the local search reads it", "run_12", {}, {}, {}, {}, false, true},
      {"a wildcard that cannot fit", "run_2", {}, {}, {}, {}, false, false},
      {"comment, accented capitals", {}, "ÉPREUVE", {}, {}, {}, false, true},
      {"one colour holds two names", {}, {}, {"light", "CYAN 2"}, {}, {}, false, true},
      {"whole colour name", {}, {}, {"black"}, {}, {}, true, true},
      {"whole colour name is not contained", {}, {}, {"cyan"}, {}, {}, true, false},
      {"metadata key whole, value contained", {}, {}, {}, {{"press ", "SHIFT"}}, {}, false, true},
      {"metadata key must be whole", {}, {}, {}, {{"type", "offset"}}, {}, false, false},
      {"date outside", {}, {}, {}, {}, DateConstraint::After(at(5)), false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JobHistory::MatchesSearchItem(&record, {c.name, c.comment, c.colors, c.metadata, c.dates, c.wholeName}),
              c.expected)
        << c.what;
  record.jobcolors.clear();
  EXPECT_FALSE(JobHistory::MatchesSearchItem(&record, {.colorNames = {""}})) << "no colours fail every name";
  EXPECT_FALSE(JobHistory::MatchesSearchItem(nullptr, {}));
}

// The in-memory matching of portal jobs and the SQL of the local search and pages are one rule:
// each case runs through all three over the same jobs and must give the same jobs.
TEST_F(HistorySearchTest, InMemoryMatchingAgreesWithTheSearchsSQL) {
  signIn();
  insertJob(1, "press run 12", 5,
            {.comment = "Épreuve du soir", .colors = {"Light Cyan 2", "Black"}, .metadata = {{"press", "Night Shift 2"}}});
  insertJob(2, "carton 50% off", 10,
            {.comment = "ok", .stamp = "2024-03-10 08:30:00", .colors = {"PANTONE 185 C"},
             .metadata = {{"press", "day"}, {"operator", "Ann"}}});
  insertJob(3, "label_run", 0,
            {.comment = "ÉPREUVE finale", .stamp = "", .colors = {" black "}, .metadata = {{"Operator ", "ann marie"}}});
  insertJob(4, "proof", 20, {.stamp = "2024-03-20 23:59:59"});
  struct Case {
    const char* what;
    JobHistory::SearchCriteria criteria;
    QList<int> jobs;  // oldest first, the undated first
  };
  const QDateTime tenth = at(10, 8).addSecs(30 * 60);
  const QList<Case> cases = {
      {"no criteria", {}, {3, 1, 2, 4}},
      {"name contained", {.name = "RUN"}, {3, 1}},
      {"\"_\" stands for one character", {.name = "run_1"}, {1}},
      {"\"%\" stands for any run", {.name = "carton%off"}, {2}},
      {"a literal percent sign still matches", {.name = "50%"}, {2}},
      {"comment, letter case of accented capitals", {.comment = "épreuve"}, {3, 1}},
      {"comment with a space", {.comment = "ÉPREUVE F"}, {3}},
      {"colour contained", {.colorNames = {"cyan"}}, {1}},
      {"colour whole", {.colorNames = {"black"}, .wholeName = true}, {3, 1}},
      {"colour whole is not contained", {.colorNames = {"cyan"}, .wholeName = true}, {}},
      {"every colour name", {.colorNames = {"cyan", "BLACK"}}, {1}},
      {"metadata key whole, value contained", {.metadata = {{"PRESS", "shift"}}}, {1}},
      {"metadata key trimmed", {.metadata = {{"operator", "ANN"}}}, {3, 2}},
      {"metadata key must be whole", {.metadata = {{"oper", "ann"}}}, {}},
      {"range, both ends included", {.dates = T7NApp::DateConstraint::Range(at(5), tenth)}, {3, 1, 2}},
      {"after is strict", {.dates = T7NApp::DateConstraint::After(tenth)}, {3, 4}},
      {"before is strict", {.dates = T7NApp::DateConstraint::Before(tenth)}, {3, 1}},
      {"criteria together", {.name = "r", .comment = "épreuve", .colorNames = {"black"}}, {3, 1}},
  };
  QList<T7NApp::JobHistoryPtr> records;
  for (int n = 1; n <= 4; ++n) records << JobHistory::GetHistoryRowByID(portal, jobID(n), true, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList expected;
    for (int n : c.jobs) expected << jobID(n);
    QStringList matched;
    for (const auto& record : records) {
      if (JobHistory::MatchesSearchItem(record.get(), c.criteria)) matched << record->jobID;
    }
    EXPECT_EQ(QSet<QString>(matched.begin(), matched.end()), QSet<QString>(expected.begin(), expected.end()))
        << "in memory";
    EXPECT_EQ(idsOf(JobHistory::Search(portal, {c.criteria}, mPortalPage)), expected) << "the search";
    EXPECT_EQ(idsOf(JobHistory::LocalOnlyPage(portal, {c.criteria, kWorkspace}, mPortalPage)), expected) << "the local pages";
    EXPECT_EQ(JobHistory::LocalOnlyCount(portal, {c.criteria}, mPortalPage), expected.size());
  }
  // With a portal page of the four held, the search tests their local copies one by one.
  QList<PortalJob> page;
  for (int n = 1; n <= 4; ++n) page.append({.capture = captureOf(n), .name = "portal copy", .measuredAt = at(1)});
  holdPortalPage(page);
  const QSet<QString> local{jobID(1), jobID(2), jobID(3), jobID(4)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList expected, found;
    for (int n : c.jobs) expected << jobID(n);
    for (const QString& id : idsOf(JobHistory::Search(portal, {c.criteria}, mPortalPage))) {
      if (local.contains(id)) found << id;
    }
    EXPECT_EQ(found, expected) << "the local copies of a held page";
  }
}

}  // namespace
