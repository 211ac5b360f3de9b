/*
 * Checks the colour and metadata suggestions merged from the local history database and the values
 * the portal sends, and the mapping that ties the two by capture identifier. SetUp signs in and
 * stores five local jobs; a test may then hand portalValues() to QVDPortal as the second source
 * and compare the lists that come back. Sign-in, workspace and portal values are state held by
 * QVDPortal, so a test sets them before the query they should affect.
 */
#include "JobHistoryFixture.h"
#include "storage/HistorySuggestions.h"

using T7NApp::SuggestionPair;
using Suggestions = QList<SuggestionPair>;

namespace {

class HistorySuggestionsTest : public JobHistoryTest {
protected:
  void SetUp() override {
    JobHistoryTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // inserts would run on an unready fixture.
    if (HasFatalFailure()) return;
    signIn();
    insertJob(1, "a", 1, Row{.colors = {"Cyan", " Magenta "}, .metadata = {{"press", "night"}}});
    // Alone, job 2 gives Magenta 2 and CYAN 1: both spellings of Magenta are counted and the blank
    // names drop out.
    insertJob(2, "b", 2,
              Row{.creator = "user-b",
                  .colors = {"Magenta", "Magenta ", "CYAN", "", "  "},
                  .metadata = {{"press", "day"}, {"échelle", "1:2"}, {"shift", ""}}});
    insertJob(3, "c", 3, Row{.colors = {"Rouge Éclat"}, .metadata = {{"press", "day"}}});
    insertJob(4, "unbound", 4, Row{.workspace = QString(), .colors = {"Orange"}, .metadata = {{"ink", "soy"}}});
    insertJob(5, "elsewhere", 5, Row{.workspace = "ws-2", .colors = {"Green"}, .metadata = {{"press", "other"}}});
  }

  // The portal's history values: job 1 (by user-a on the portal) and a job only there (by user-b).
  static QJsonObject portalValues(const QJsonValue& records = QJsonValue::Undefined) {
    // The identifier in capitals and the padded creator belong to job 1 only if letter case and
    // outer blanks are ignored.
    const QJsonArray standard{
        QJsonObject{{"capture_id", captureOf(1).toUpper()},
                    {"created_by", " USER-A "},
                    {"colors", QJsonArray{"Cyan"}},
                    {"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", "Night"}}}}},
        QJsonObject{{"capture_id", captureOf(40)},
                    {"created_by", "user-b"},
                    {"colors", QJsonArray{"rouge éclat", "Black", " "}},
                    {"fields", QJsonArray{QJsonObject{{"key", "PRESS "}, {"value", "Day"}},
                                          QJsonObject{{"key", "Operator"}, {"value", "Jo"}}}}},
    };
    QJsonObject data{{"scope", QVDPortal::HistorySuggestionAccessKey()}};
    data.insert("records", records.isUndefined() ? QJsonValue(standard) : records);
    return data;
  }
};

TEST_F(HistorySuggestionsTest, ColoursAreCountedOncePerJobAcrossBothSources) {
  // Magenta is 1 from job 1 plus 2 from job 2; Green is absent because job 5 is in another
  // workspace. Equal counts are ordered by name.
  EXPECT_EQ(T7NApp::getColorUsage({}), Suggestions({{"Magenta", 3}, {"CYAN", 2}, {"Orange", 1}, {"Rouge Éclat", 1}}))
      << "local only: a name stored twice in one job counts twice; blanks and case variants share a count";

  QVDPortal::setHistorySuggestionData(portalValues());
  // Job 1's local row is set aside and its portal record lists Cyan alone, so Magenta falls from 3
  // to job 2's 2, while Rouge Éclat gains the portal-only job and rises to 2.
  EXPECT_EQ(T7NApp::getColorUsage({}),
            Suggestions({{"CYAN", 2}, {"Magenta", 2}, {"Rouge Éclat", 2}, {"Black", 1}, {"Orange", 1}}))
      << "job 1 counts through its portal record only";
  EXPECT_EQ(T7NApp::getColorUsage("  USER-B "),
            Suggestions({{"Magenta", 2}, {"Black", 1}, {"CYAN", 1}, {"rouge éclat", 1}}))
      << "job 1 is the portal's, though its record is filtered out";
  EXPECT_TRUE(T7NApp::HistorySuggestionUsage("colour", {}, {}).isEmpty());
}

TEST_F(HistorySuggestionsTest, KeysAndValuesOfOneKey) {
  QVDPortal::setHistorySuggestionData(portalValues());
  // The default locale belongs to the whole process, so it is put back before the next checks. In
  // plain code point order "échelle" would come last, after "shift".
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(T7NApp::GetMetaDataFieldNames({}), QStringList({"échelle", "ink", "Operator", "press", "shift"}))
      << "alphabetical, letter case ignored; an empty value still names its key";
  QLocale::setDefault(previous);
  EXPECT_EQ(T7NApp::getMetaDataValuesForKey("  PRESS ", {}), QStringList({"day", "Night"}))
      << "day: two local jobs and one portal job; night: job 1 through the portal";
  EXPECT_EQ(T7NApp::getMetaDataValuesForKey("ÉCHELLE", {}), QStringList({"1:2"}));
  EXPECT_TRUE(T7NApp::getMetaDataValuesForKey("shift", {}).isEmpty());
}

TEST_F(HistorySuggestionsTest, WorkspaceAndCreatorVisibilityDecideWhatCounts) {
  signIn(false);  // a member who sees only own jobs, and no unbound ones
  // Jobs 1 and 3 remain: job 2 is user-b's, job 4 is unbound and job 5 is in ws-2.
  EXPECT_EQ(T7NApp::getColorUsage({}), Suggestions({{"Cyan", 1}, {"Magenta", 1}, {"Rouge Éclat", 1}}));
  QVDPortal::setWorkspaceContentID({});
  EXPECT_TRUE(T7NApp::getColorUsage({}).isEmpty());
  EXPECT_TRUE(T7NApp::GetMetaDataFieldNames({}).isEmpty());
  EXPECT_TRUE(T7NApp::HistorySuggestionLocalSources().isEmpty());
}

TEST_F(HistorySuggestionsTest, FailuresOfOneSourceOrTheOther) {
  // The sources fail differently: a portal record without "colors" empties the result although
  // local jobs have colours, whereas the dropped local table below costs just the local counts.
  QVDPortal::setHistorySuggestionData(portalValues(QJsonArray{QJsonObject{{"created_by", "user-a"}}}));
  EXPECT_TRUE(T7NApp::getColorUsage({}).isEmpty()) << "portal values without colours spoil the whole list";

  QVDPortal::setHistorySuggestionData(portalValues());
  db().exec("drop table colors");
  EXPECT_EQ(T7NApp::getColorUsage({}), Suggestions({{"Black", 1}, {"Cyan", 1}, {"rouge éclat", 1}}))
      << "a failed local query leaves the portal's counts";
}

TEST_F(HistorySuggestionsTest, LocalSourcesMapVisibleJobsByCaptureIdentifier) {
  insert(Row{.id = "not-a-job-id", .title = "odd"});
  const QJsonObject owner = T7NApp::HistorySuggestionLocalSources();
  EXPECT_EQ(owner.value(captureOf(1)).toString(), jobID(1));
  EXPECT_EQ(owner.value(captureOf(4)).toString(), jobID(4)) << "unbound, in the owner's workspace";
  EXPECT_EQ(owner.size(), 4) << "jobs 1 to 4; not the other workspace's nor one without a capture identifier";

  signIn(false);
  EXPECT_EQ(T7NApp::HistorySuggestionLocalSources().keys(), QStringList({captureOf(1), captureOf(3)}));

  // Read a share at a time, every share gives the same answer, the last one full or not.
  signIn();
  // A share of 1 splits the four mapped jobs as far as possible, while 5 exceeds their number.
  for (const qint64 share : {1, 2, 3, 4, 5})
    EXPECT_EQ(T7NApp::HistorySuggestionLocalSources(share), owner) << share << " at a time";
}

}  // namespace
