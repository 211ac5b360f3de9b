/*
 * Fills a job history with five small jobs and checks which job ids each way of listing them
 * returns. The jobs are inserted anew before each test, and the tables of cases pair a criterion
 * with the numbers of the jobs it should find. Lists by name and by comment are compared in order,
 * newest first; those by colour and by metadata are sorted first, so only their content counts.
 * The last two tests stand apart: one intersects plain lists, the other takes the database away.
 */
#include "JobHistoryFixture.h"

using T7NApp::JobHistory;

namespace {

class HistoryCriteriaTest : public JobHistoryTest {
protected:
  // Jobs 1 to 5, saved on days 1 to 5 (job 5 the newest).
  void SetUp() override {
    JobHistoryTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // inserts would go on without a working history.
    if (HasFatalFailure()) return;
    insertJob(1, "press 1", 1,
              Row{.comment = "Épreuve du matin",
                  .colors = {"Cyan", "Rouge Éclat"},
                  .metadata = {{"press", "night shift 2"}, {"operator", "jo"}}});
    // Three of this job's colours contain "cyan", which would list the job three times if matches
    // were not reduced to one per job. Its key "press type" must not answer to "press" or "type".
    insertJob(2, "press 2", 2,
              Row{.comment = "100% coverage",
                  .colors = {"CYAN ", "Light Cyan 2", "Cyan"},
                  .metadata = {{"press type", "offset"}}});
    insertJob(3, "proof_a", 3, Row{.comment = "press check", .colors = {"Magenta"}, .metadata = {{"press", "day"}}});
    // The title differs from job 3's only where that has "_", which shows the character working as
    // a wildcard. The comment and the metadata value are empty but set, so blank criteria find
    // them.
    insertJob(4, "proofxa", 4, Row{.comment = "", .colors = {"cyan"}, .metadata = {{"press", ""}}});
    // Title and comment are null, not empty: blank criteria pass this job over, and only ListAll
    // returns it.
    insertJob(5, QString(), 5, Row{.comment = QString(), .colors = {"Black"}});
  }
  // Keeps the order of the numbers given, so an expected list can state newest first as {2, 1}.
  static QStringList jobs(const QList<int>& numbers) {
    QStringList ids;
    for (int n : numbers) ids << jobID(n);
    return ids;
  }
  static QStringList sorted(QStringList ids) {
    ids.sort();
    return ids;
  }
};

TEST_F(HistoryCriteriaTest, NamesAreContainsPatternsNewestFirst) {
  const QMap<QString, QStringList> cases{
      {"press", jobs({2, 1})},
      {"  PRESS 1 ", jobs({1})},
      {"   ", jobs({4, 3, 2, 1})},  // every job with a title; the untitled one is not listed
      {"proof_a", jobs({4, 3})},    // "_" is any one character
      {"p%a", jobs({4, 3})},        // "%" any run of characters
      {"nothing", {}},
  };
  for (auto it = cases.begin(); it != cases.end(); ++it)
    EXPECT_EQ(JobHistory::ListWithName(portal, it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(JobHistory::ListAll(portal), jobs({5, 4, 3, 2, 1}));
}

TEST_F(HistoryCriteriaTest, CommentsIgnoreLetterCaseForAllOfUnicode) {
  // Blanks around a criterion do not count, so " " asks for any comment. "pr_ss" finds only job 3,
  // since comments alone are searched and not the titles "press 1" and "press 2".
  const QMap<QString, QStringList> cases{
      {"épreuve", jobs({1})}, {"ÉPREUVE DU", jobs({1})}, {"Preuve", jobs({1})},     {"100%", jobs({2})},
      {"%cover", jobs({2})},  {"pr_ss", jobs({3})},      {" ", jobs({4, 3, 2, 1})},  // every comment that is set, also
                                                                                     // the empty one
  };
  for (auto it = cases.begin(); it != cases.end(); ++it)
    EXPECT_EQ(JobHistory::ListWithComments(portal, it.key()), it.value()) << it.key().toStdString();
}

TEST_F(HistoryCriteriaTest, ColourNamesMatchEveryNameOncePerJob) {
  struct Case {
    const char* what;
    QStringList names;
    bool wholeName;
    QStringList expected;
  };
  // Each name must match some colour of the job, and one colour may serve several: "light" and
  // "cyan 2" both lie in job 2's "Light Cyan 2". As a whole name "light" equals no colour. An
  // empty list of names finds nothing rather than every job.
  const Case cases[] = {
      {"contained, any case", {"cyan"}, false, jobs({1, 2, 4})},
      {"whole name with blanks", {" CYAN "}, true, jobs({1, 2, 4})},
      {"whole name is not a prefix", {"light"}, true, {}},
      {"accented capitals", {"ÉCLAT"}, false, jobs({1})},
      {"two names, one colour", {"light", "cyan 2"}, false, jobs({2})},
      {"every name must match", {"cyan", "magenta"}, false, {}},
      {"a second name without match", {"cyan", "orange"}, false, {}},
      {"wildcard", {"m_genta"}, true, jobs({3})},
      {"no names", {}, false, {}},
  };
  for (const Case& c : cases) {
    const QStringList found = JobHistory::ListWithColors(portal, c.names, c.wholeName);
    EXPECT_EQ(sorted(found), sorted(c.expected)) << c.what;
    // A set drops repeats, so the sizes differ as soon as a job is listed twice.
    EXPECT_EQ(found.size(), QSet<QString>(found.begin(), found.end()).size()) << c.what << ": each job once";
  }
}

TEST_F(HistoryCriteriaTest, MetadataKeysMatchWholeAndValuesContain) {
  using Pairs = QList<JobHistory::MetadataPair>;
  // The pairs must all hold for the same job: job 1 has both "night shift 2" and "jo", while
  // "someone" rules it out. A blank value accepts job 4's empty one, but no pairs at all find
  // nothing.
  const QList<std::pair<Pairs, QStringList>> cases{
      {{{"Press ", "SHIFT"}}, jobs({1})},
      {{{"press", " "}}, jobs({1, 3, 4})},  // any value that is set
      {{{"press", "n%t"}}, jobs({1})},
      {{{"press", "night"}, {"operator", "JO"}}, jobs({1})},
      {{{"press", "night"}, {"operator", "someone"}}, {}},
      {{{"type", ""}}, {}},
      {{}, {}},
  };
  for (const auto& [pairs, expected] : cases) {
    // The label uses the first pair's key, and first() needs a list that is not empty, hence the
    // fixed text for the case without pairs.
    EXPECT_EQ(sorted(JobHistory::ListWithMetadata(portal, pairs)), sorted(expected))
        << (pairs.isEmpty() ? std::string("no pairs") : pairs.first().first.toStdString());
  }
}

TEST_F(HistoryCriteriaTest, CrossSectionKeepsTheFirstListsOrderAndRepeats) {
  // Works as a filter on the first list: both "A" stay and "B" goes. In the next line the doubled
  // "B" of the second list adds no repeat.
  EXPECT_EQ(JobHistory::crossSectionArrays({"A", "B", "A"}, {"A", "C"}), QStringList({"A", "A"}));
  EXPECT_EQ(JobHistory::crossSectionArrays({"C", "B", "A"}, {"A", "B", "B"}), QStringList({"B", "A"}));
  EXPECT_TRUE(JobHistory::crossSectionArrays({}, {"A"}).isEmpty());
  EXPECT_TRUE(JobHistory::crossSectionArrays({"A"}, {}).isEmpty());
}

TEST_F(HistoryCriteriaTest, WithoutAHistoryDatabaseEveryListIsEmpty) {
  // The criteria below match jobs while the database is attached, such as job 3 for "press" with
  // "day", so the empty lists come from its absence alone.
  jobStore.setHistory(nullptr);
  EXPECT_TRUE(JobHistory::ListAll(portal).isEmpty());
  EXPECT_TRUE(JobHistory::ListWithName(portal, "press").isEmpty());
  EXPECT_TRUE(JobHistory::ListWithComments(portal, "press").isEmpty());
  EXPECT_TRUE(JobHistory::ListWithColors(portal, {"cyan"}, false).isEmpty());
  EXPECT_TRUE(JobHistory::ListWithMetadata(portal, {{"press", "day"}}).isEmpty());
}

}  // namespace
