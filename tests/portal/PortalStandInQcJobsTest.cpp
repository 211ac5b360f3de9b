// The stand-in portal's QC-job search read from its summaries: a data file written before they
// were kept answers the same pages once reopened, a replaced job keeps one summary, and the counts
// kept for searches asked in turn stay those of each search and of the jobs held.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "PortalStandInStore.h"
#include "database/Sqlite.h"
#include "support/TempFolder.h"

namespace {

QJsonObject job(const QString& id, const QString& creator, const QString& measuredAt, const QString& name,
                const QStringList& patches, const QString& field) {
  QJsonArray patchList;
  for (const QString& patch : patches) patchList << QJsonObject{{"name", patch}};
  const QJsonObject metadata{{"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", field}}}}};
  return {{"workspace_id", "WS-1"},     {"job_id", id},
          {"capture_id", "cap-" + id},  {"created_by", creator},
          {"creator", QJsonObject{{"user_id", creator}}},
          {"measured_at", measuredAt},  {"job_name", name},
          {"comments", ""},             {"job_snapshot", QJsonObject{{"patches", patchList}}},
          {"metadata", metadata}};
}

QStringList idsOf(const QList<QJsonObject>& records) {
  QStringList ids;
  for (const QJsonObject& record : records) ids << record.value("job_id").toString();
  return ids;
}

class PortalStandInQcJobsTest : public TempFolderTest {};

}  // namespace

TEST_F(PortalStandInQcJobsTest, AnOlderFileAnswersTheSamePagesOnceReopened) {
  const QString file = path("portal.sqlite");
  {
    // The jobs' table as a stand-in without summaries wrote it: the record as text, nothing else.
    Sqlite::Connection older(file, QString(), Sqlite::Connection::OpenMode::Create);
    older.exec("CREATE TABLE qc_jobs (workspace_id TEXT NOT NULL, job_id TEXT NOT NULL, body TEXT NOT NULL,"
               " PRIMARY KEY (workspace_id, job_id))");
    for (const QJsonObject& record :
         {job("a", "u1", "2026-11-02T07:30:00Z", "Carton", {"Cyan", "PANTONE 185 C"}, "Press 1"),
          job("b", "U2", "2026-11-05T07:30:00Z", "Label", {"Gr\u00fcn"}, "Press 2"),
          job("c", "u1", "2026-11-05T07:30:00Z", "Carton two", {"Black"}, "Press 2"),
          job("d", "u2", "not a time", "Carton", {"Cyan"}, "Press 1")}) {
      older.prepare("INSERT INTO qc_jobs (workspace_id, job_id, body) VALUES ('ws-1', ?, ?)")
          .bindText(1, record.value("job_id").toString())
          .bindText(2, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)))
          .step();
    }
  }
  struct Case {
    const char* name;
    PortalStandInStore::QcJobCriteria criteria;
    QStringList ids;
  };
  const QList<Case> cases{
      // Newest by the text of "measured_at", then as added: an unreadable time sorts as its text.
      {"all", {}, {"d", "b", "c", "a"}},
      {"a name, letter case aside", {.job = "CARTON"}, {"d", "c", "a"}},
      {"a patch name, letter case aside beyond ASCII", {.color = "GR\u00dcN"}, {"b"}},
      {"a metadata value", {.metadata = "press 1"}, {"d", "a"}},
      {"a creator, letter case aside", {.userID = "u2"}, {"d", "b"}},
      {"only one creator's own", {.onlyCreator = "U1"}, {"c", "a"}},
      {"from bounds out the unreadable time", {.from = "2026-11-03T00:00:00Z"}, {"b", "c"}},
      {"to keeps the unreadable time", {.to = "2026-11-03T00:00:00Z"}, {"d", "a"}},
      {"both leave it out", {.from = "2026-11-01T00:00:00Z", .to = "2026-11-03T00:00:00Z"}, {"a"}},
      {"a range in the order of the rest", {.from = "2026-11-04T00:00:00Z", .to = "2026-11-06T00:00:00Z"}, {"b", "c"}},
  };
  for (int opening = 0; opening < 2; ++opening) {
    PortalStandInStore store(file);
    for (const Case& c : cases) {
      const auto page = store.qcJobPage("WS-1", c.criteria, 0, 50);
      EXPECT_EQ(idsOf(page.records()), c.ids) << c.name << ", opening " << opening;
      EXPECT_EQ(page.total, c.ids.size()) << c.name;
    }
    const auto paged = store.qcJobPage("ws-1", {}, 1, 2);
    EXPECT_EQ(idsOf(paged.records()), QStringList({"b", "c"}));
    EXPECT_FALSE(paged.records().first().contains("job_snapshot")) << "the search form";
    EXPECT_EQ(paged.creatorOptions, QJsonArray({QJsonObject{{"user_id", "u2"}}, QJsonObject{{"user_id", "u1"}}}))
        << "each creator once, as their newest job names them";
    ASSERT_TRUE(store.qcJobOfCapture("ws-1", " CAP-C "));
    EXPECT_EQ(store.qcJobOfCapture("ws-1", "cap-c")->value("job_name"), "Carton two");
  }
}

TEST_F(PortalStandInQcJobsTest, AReplacedJobGoesLastAndIsFoundOnce) {
  PortalStandInStore store(path("portal.sqlite"));
  store.addQcJobs({job("a", "u1", "2026-11-02T07:30:00Z", "First", {"Cyan"}, "P"),
                   job("b", "u1", "2026-11-02T07:30:00Z", "Second", {"Cyan"}, "P")});
  store.bumpQcJob("ws-1", "a");
  const auto page = store.qcJobPage("ws-1", {.color = "cyan"}, 0, 50);
  EXPECT_EQ(idsOf(page.records()), QStringList({"b", "a"}));
  EXPECT_EQ(page.total, 2);
  EXPECT_EQ(store.qcJob("ws-1", "a")->value("revision").toInteger(), 2);
}

TEST_F(PortalStandInQcJobsTest, TheCountsOfSearchesInTurnFollowTheirOwnCriteriaAndEveryAddedJob) {
  PortalStandInStore store(path("portal.sqlite"));
  store.addQcJobs({job("a", "u1", "2026-11-02T07:30:00Z", "Carton", {"Cyan"}, "P"),
                   job("b", "u2", "2026-11-03T07:30:00Z", "Label", {"Cyan"}, "P"),
                   job("c", "u1", "2026-11-04T07:30:00Z", "Carton two", {"Cyan"}, "P")});
  const PortalStandInStore::QcJobCriteria byName{.job = "carton"};
  // Each asked again after the other: the program asks for its newest jobs between two searches.
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_EQ(store.qcJobPage("ws-1", byName, 0, 1).total, 2) << "turn " << turn;
    EXPECT_EQ(store.qcJobPage("ws-1", {}, 0, 1).total, 3) << "turn " << turn;
  }
  store.addQcJob(job("d", "u3", "2026-11-05T07:30:00Z", "Carton three", {"Cyan"}, "P"));
  const auto afterAdding = store.qcJobPage("ws-1", byName, 0, 1);
  EXPECT_EQ(afterAdding.total, 3);
  EXPECT_EQ(afterAdding.creatorOptions, QJsonArray({QJsonObject{{"user_id", "u3"}}, QJsonObject{{"user_id", "u1"}}}));
  EXPECT_EQ(store.qcJobPage("ws-1", {}, 0, 1).total, 4);
}

// Paging through a search page after page lists every job once in the order of one long page,
// jobs of one time included, whether the page asked for follows the last one served, is asked
// again, or comes after a job was added in between.
TEST_F(PortalStandInQcJobsTest, PagesInTurnListTheJobsOfOneLongPage) {
  PortalStandInStore store(path("portal.sqlite"));
  QList<QJsonObject> jobs;
  for (int i = 0; i < 9; ++i) {
    const QString when = QStringLiteral("2026-11-%1T07:30:00Z").arg(2 + i / 3, 2, 10, QChar('0'));  // three a day
    jobs << job(QStringLiteral("j%1").arg(i), "u1", when, QStringLiteral("Carton %1").arg(i), {"Cyan"}, "P");
  }
  jobs << job("blank", "u1", "", "Carton without a time", {"Cyan"}, "P");
  store.addQcJobs(jobs);
  const auto paged = [&](const PortalStandInStore::QcJobCriteria& criteria, const QList<qint64>& offsets) {
    QStringList ids;
    for (const qint64 offset : offsets) ids << idsOf(store.qcJobPage("ws-1", criteria, offset, 3).records());
    return ids;
  };
  const PortalStandInStore::QcJobCriteria byName{.job = "carton"};
  for (const auto& criteria : {PortalStandInStore::QcJobCriteria{}, byName}) {
    const QStringList whole = idsOf(store.qcJobPage("ws-1", criteria, 0, 50).records());
    ASSERT_EQ(whole.size(), 10);
    EXPECT_EQ(paged(criteria, {0, 3, 6, 9}), whole);
    EXPECT_EQ(paged(criteria, {0, 3, 3, 6, 9}), whole.mid(0, 6) + whole.mid(3)) << "a page asked again";
    EXPECT_EQ(paged(criteria, {0, 6, 3, 9}), whole.mid(0, 3) + whole.mid(6, 3) + whole.mid(3, 3) + whole.mid(9))
        << "out of turn";
  }
  // A job added between two pages moves the later ones on by one, as offsets into the new list.
  EXPECT_EQ(paged({}, {0, 3}).size(), 6);
  store.addQcJob(job("new", "u1", "2026-12-01T07:30:00Z", "Carton new", {"Cyan"}, "P"));
  const QStringList now = idsOf(store.qcJobPage("ws-1", {}, 0, 50).records());
  ASSERT_EQ(now.first(), "new");
  EXPECT_EQ(idsOf(store.qcJobPage("ws-1", {}, 6, 3).records()), now.mid(6, 3));
}
