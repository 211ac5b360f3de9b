#include <QCollator>
#include <QFuture>
#include <QMap>
#include <QSet>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <functional>

#include "history_values/HistorySuggestions.h"
#include "history_values/HistoryValuesSession.h"
#include "job_history/HistoryJobRows.h"
#include "job_history/JobHistoryFixture.h"
#include "platform/WorkPool.h"

using T7NApp::SuggestionPair;
using Suggestions = QList<SuggestionPair>;

namespace {

class HistorySuggestionsTest : public JobHistoryTest {
protected:
  QVDPortal::HistoryValuesSession historyValues{portal};

  void SetUp() override {
    JobHistoryTest::SetUp();
    if (HasFatalFailure()) return;
    signIn();
    insertJob(1, "a", 1, Row{.colors = {"Cyan", " Magenta "}, .metadata = {{"press", "night"}}});
    insertJob(2, "b", 2,
              Row{.creator = "user-b",
                  .colors = {"Magenta", "Magenta ", "CYAN", "", "  "},
                  .metadata = {{"press", "day"}, {"échelle", "1:2"}, {"shift", ""}}});
    insertJob(3, "c", 3, Row{.colors = {"Rouge Éclat"}, .metadata = {{"press", "day"}}});
    insertJob(4, "unbound", 4, Row{.workspace = QString(), .colors = {"Orange"}, .metadata = {{"ink", "soy"}}});
    insertJob(5, "elsewhere", 5, Row{.workspace = "ws-2", .colors = {"Green"}, .metadata = {{"press", "other"}}});
  }

  // Jobs of those numbers in one transaction, each with a tone of 37 and a press of 13.
  void insertToneJobs(int first, int count) {
    Sqlite::Transaction transaction(db());
    for (int n = first; n < first + count; ++n)
      insertJob(n, "many", 7, Row{.colors = {QString("Tone %1").arg(n % 37)}, .metadata = {{"press", QString("P%1").arg(n % 13)}}});
    transaction.commit();
  }

  // The portal's history values: job 1 (by user-a on the portal) and a job only there (by user-b).
  QJsonObject portalValues(const QJsonValue& records = QJsonValue::Undefined) {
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
    QJsonObject data{{"scope", portal.HistorySuggestionAccessKey()}};
    data.insert("records", records.isUndefined() ? QJsonValue(standard) : records);
    return data;
  }
};

TEST_F(HistorySuggestionsTest, ColoursAreCountedOncePerJobAcrossBothSources) {
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), Suggestions({{"Magenta", 3}, {"CYAN", 2}, {"Orange", 1}, {"Rouge Éclat", 1}}))
      << "local only: a name stored twice in one job counts twice; blanks and case variants share a count";

  portal.setHistorySuggestionData(portalValues());
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}),
            Suggestions({{"CYAN", 2}, {"Magenta", 2}, {"Rouge Éclat", 2}, {"Black", 1}, {"Orange", 1}}))
      << "job 1 counts through its portal record only";
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, "  USER-B "),
            Suggestions({{"Magenta", 2}, {"Black", 1}, {"CYAN", 1}, {"rouge éclat", 1}}))
      << "job 1 is the portal's, though its record is filtered out";
  EXPECT_TRUE(T7NApp::HistorySuggestionUsage(historyValues, "colour", {}, {}).isEmpty());
}

TEST_F(HistorySuggestionsTest, KeysAndValuesOfOneKey) {
  portal.setHistorySuggestionData(portalValues());
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(T7NApp::GetMetaDataFieldNames(historyValues, {}), QStringList({"échelle", "ink", "Operator", "press", "shift"}))
      << "alphabetical, letter case ignored; an empty value still names its key";
  QLocale::setDefault(previous);
  EXPECT_EQ(T7NApp::getMetaDataValuesForKey(historyValues, "  PRESS ", {}), QStringList({"day", "Night"}))
      << "day: two local jobs and one portal job; night: job 1 through the portal";
  EXPECT_EQ(T7NApp::getMetaDataValuesForKey(historyValues, "ÉCHELLE", {}), QStringList({"1:2"}));
  EXPECT_TRUE(T7NApp::getMetaDataValuesForKey(historyValues, "shift", {}).isEmpty());
}

TEST_F(HistorySuggestionsTest, WorkspaceAndCreatorVisibilityDecideWhatCounts) {
  signIn(false);  // a member who sees only own jobs, and no unbound ones
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), Suggestions({{"Cyan", 1}, {"Magenta", 1}, {"Rouge Éclat", 1}}));
  portal.setWorkspaceContentID({});
  EXPECT_TRUE(T7NApp::getColorUsage(historyValues, {}).isEmpty());
  EXPECT_TRUE(T7NApp::GetMetaDataFieldNames(historyValues, {}).isEmpty());
  EXPECT_TRUE(T7NApp::HistorySuggestionLocalSources(portal, {captureOf(1)}).isEmpty());
}

// The lists count for the portal state of the session they are given and keep their counts with
// that session, whatever state was made after it (signed in nowhere) and whatever other session
// counts for the same state.
TEST_F(HistorySuggestionsTest, TheListsCountForThePortalStateTheyAreGiven) {
  portal.setHistorySuggestionData(portalValues());
  const Suggestions colours = T7NApp::getColorUsage(historyValues, {});
  ASSERT_FALSE(colours.isEmpty());
  QVDPortal::PortalState later;
  QVDPortal::HistoryValuesSession laterValues(later);
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues));
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), colours);
  EXPECT_TRUE(T7NApp::GetMetaDataFieldNames(historyValues, {}).contains("Operator")) << "a key of the portal's values";
  EXPECT_TRUE(T7NApp::getColorUsage(laterValues, {}).isEmpty());
  EXPECT_EQ(T7NApp::HistorySuggestionLocalSources(portal, {captureOf(3)}).value(captureOf(3)), jobID(3));
  EXPECT_TRUE(T7NApp::HistorySuggestionLocalSources(later, {captureOf(3)}).isEmpty());
  // The store made with the first state carries the counts kept with it over its save.
  ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("saved here", {"Violet"})));
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues)) << "the counts were not carried over the save";
  EXPECT_TRUE(T7NApp::getColorUsage(historyValues, {}).contains(SuggestionPair("Violet", 1)));
  QVDPortal::HistoryValuesSession another(portal);
  EXPECT_FALSE(T7NApp::SuggestionCountsAtHand(another)) << "the counts of another session";
  EXPECT_EQ(T7NApp::getColorUsage(another, {}), T7NApp::getColorUsage(historyValues, {}));
}

// The portal's values of many jobs are counted in shares on the pool the session was made with;
// a session made without one counts the same alone.
TEST_F(HistorySuggestionsTest, ManyJobsValuesAreCountedOnTheSessionsPoolOrAlone) {
  QJsonArray records;
  for (int n = 0; n < 25000; ++n)
    records << QJsonObject{{"capture_id", QString("portal-capture-%1").arg(n)},
                           {"created_by", "user-a"},
                           {"colors", QJsonArray{QString("Tone %1").arg(n % 37)}},
                           {"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", QString("P%1").arg(n % 13)}}}}};
  portal.setHistorySuggestionData(
      QVDPortal::HistoryValues(QJsonObject{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}}));
  WorkPool pool(2);
  QVDPortal::HistoryValuesSession pooled(portal, &pool);
  const Suggestions colours = T7NApp::getColorUsage(pooled, {});
  EXPECT_GT(pool.helpersLent(), 0) << "the counts never reached the session's pool";
  const qint64 lent = pool.helpersLent();
  QVDPortal::HistoryValuesSession alone(portal);
  EXPECT_EQ(T7NApp::getColorUsage(alone, {}), colours);
  EXPECT_EQ(pool.helpersLent(), lent);
  // The signed-in user's 25,000 jobs over 37 tones, beside the local jobs' colours.
  ASSERT_FALSE(colours.isEmpty());
  EXPECT_GE(colours.first().second, 25000 / 37);
}

TEST_F(HistorySuggestionsTest, FailuresOfOneSourceOrTheOther) {
  portal.setHistorySuggestionData(portalValues(QJsonArray{QJsonObject{{"created_by", "user-a"}}}));
  EXPECT_TRUE(T7NApp::getColorUsage(historyValues, {}).isEmpty()) << "portal values without colours spoil the whole list";

  portal.setHistorySuggestionData(portalValues());
  db().exec("drop table colors");
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), Suggestions({{"Black", 1}, {"Cyan", 1}, {"rouge éclat", 1}}))
      << "a failed local query leaves the portal's counts";
}

// The lists read the plain way, from the job records themselves: the portal's records, and every
// local job of the workspace (or of none) that the portal's values hold no copy of. The user is the
// workspace's owner, who sees every creator.
class SuggestionsFromRecords {
public:
  SuggestionsFromRecords(Sqlite::Connection& database, const QString& workspace, const QJsonArray& portalRecords)
      : mDatabase(database), mWorkspace(workspace), mRecords(portalRecords) {}

  Suggestions operator()(const QString& kind, const QString& metadataKey, const QString& creator) {
    QMap<QString, QMap<QString, qint64>> spellings;  // by the text in lower case
    const auto count = [&](const QString& text) {
      if (!text.trimmed().isEmpty()) ++spellings[text.trimmed().toLower()][text.trimmed()];
    };
    const auto countField = [&](const QString& key, const QString& value) {
      if (kind == "key") count(key);
      else if (T7NApp::NormalizedText(key) == T7NApp::NormalizedText(metadataKey)) count(value);
    };
    QSet<QString> captures;
    for (const QJsonValue& entry : mRecords) {
      const QJsonObject record = entry.toObject();
      captures.insert(QVDPortal::CaptureIDForHistoryJob(record["capture_id"].toString()));
      if (!creator.isEmpty() && T7NApp::NormalizedUserID(record["created_by"].toString()) != creator) continue;
      for (const QJsonValue& color : record["colors"].toArray()) {
        if (kind == "color") count(color.toString());
      }
      for (const QJsonValue& field : record["fields"].toArray()) {
        if (kind != "color") countField(field["key"].toString(), field["value"].toString());
      }
    }
    Sqlite::Statement jobs = mDatabase.prepare("select id, workspace_id, created_by_user_id from history");
    while (jobs.step()) {
      const QString id = jobs.columnText(0);
      const QString workspace = jobs.columnText(1);
      if (workspace != mWorkspace && !workspace.trimmed().isEmpty()) continue;
      if (!creator.isEmpty() && jobs.columnText(2).trimmed().toLower() != creator) continue;
      if (captures.contains(QVDPortal::CaptureIDForHistoryJob(id))) continue;
      if (kind == "color") {
        Sqlite::Statement colors = mDatabase.prepare("select color from colors where job_id = ?");
        colors.bindText(1, id);
        while (colors.step()) count(colors.columnText(0));
        continue;
      }
      Sqlite::Statement fields = mDatabase.prepare("select key, value from metadata where job_id = ?");
      fields.bindText(1, id);
      while (fields.step()) countField(fields.columnText(0), fields.columnText(1));
    }
    Suggestions list;
    for (const QMap<QString, qint64>& forms : spellings) {
      qint64 total = 0;
      auto shown = forms.begin();
      for (auto it = forms.begin(); it != forms.end(); ++it) {
        total += it.value();
        if (it.value() > shown.value()) shown = it;
      }
      list.append({shown.key(), total});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.begin(), list.end(), [&](const SuggestionPair& a, const SuggestionPair& b) {
      if (a.second != b.second) return a.second > b.second;
      const int order = collator.compare(a.first, b.first);
      return order != 0 ? order < 0 : a.first < b.first;
    });
    return list;
  }

private:
  Sqlite::Connection& mDatabase;
  QString mWorkspace;
  QJsonArray mRecords;
};

// The portal's record of a job: its capture id, creator, colours and metadata fields.
QJsonObject portalRecord(const QString& capture, const QString& creator, const QStringList& colors,
                         const QList<QPair<QString, QString>>& fields) {
  QJsonArray fieldArray;
  for (const auto& [key, value] : fields) fieldArray.append(QJsonObject{{"key", key}, {"value", value}});
  return {{"capture_id", capture}, {"created_by", creator}, {"colors", QJsonArray::fromStringList(colors)},
          {"fields", fieldArray}};
}

TEST_F(HistorySuggestionsTest, ListsEqualThoseReadFromTheJobRecordsAsTheHistoryAndThePortalsValuesChange) {
  // Every kind of list, for both creators and for all of them.
  const auto expectListsFromRecords = [&](const QJsonArray& records, const std::string& when) {
    SuggestionsFromRecords fromRecords(db(), kWorkspace, records);
    for (const QString& creator : {QString(), QString("user-a"), QString("user-b")}) {
      for (const auto& [kind, key] : QList<QPair<QString, QString>>{
               {"color", {}}, {"key", {}}, {"value", "press"}, {"value", "Échelle"}, {"value", "operator"}}) {
        EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, kind, key, creator), fromRecords(kind, key, creator))
            << when << ": " << kind.toStdString() << " " << key.toStdString() << " of '" << creator.toStdString() << "'";
      }
    }
  };
  const auto setValues = [this](const QJsonArray& records) {
    portal.setHistorySuggestionData(QJsonObject{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}});
  };
  expectListsFromRecords({}, "no portal values");

  // Job 1 uploaded with its colour respelled, and one job only the portal holds: fewer copies
  // than other local jobs.
  QJsonArray records{portalRecord(captureOf(1).toUpper(), " USER-A ", {"CYAN"}, {{"Press", "Night"}}),
                     portalRecord(captureOf(40), "user-b", {"rouge éclat", "Black"}, {{"PRESS ", "Day"}, {"Operator", "Jo"}})};
  setValues(records);
  expectListsFromRecords(records, "one copy");
  // A record of another shape than the collection's (a colour that is a number) among them.
  QJsonArray otherShape = records;
  otherShape << QJsonObject{{"capture_id", captureOf(41)}, {"created_by", "user-a"},
                            {"colors", QJsonArray{"Black", 7}}, {"fields", QJsonArray{}}};
  setValues(otherShape);
  expectListsFromRecords(otherShape, "a record of another shape");

  // Jobs 2 and 3 uploaded too, job 2 with a changed field: more copies than other local jobs.
  records << portalRecord(captureOf(2), "user-b", {"Magenta", "Cyan"}, {{"press", "Evening"}, {"Échelle", "1:4"}})
          << portalRecord(captureOf(3), "user-a", {"Rouge Éclat"}, {{"press", "day"}});
  setValues(records);
  expectListsFromRecords(records, "three copies");

  // This program's save of a new job: its own rows join the counts kept from before.
  ASSERT_TRUE(jobStore.saveMeasuredJob(
      makeJob("saved here", {"Violet", "CYAN"}, {}, {{"Press", "night"}, {"Échelle", "1:2"}})));
  expectListsFromRecords(records, "after this program's save");

  insertJob(6, "saved", 6, Row{.colors = {"magenta", "Violet"}, .metadata = {{"press", "Night"}, {"operator", "jo"}}});
  expectListsFromRecords(records, "after a save");

  Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
  insert(Row{.id = jobID(7), .creator = "user-b", .colors = {"VIOLET"}, .metadata = {{"Press", "day"}}}, &other);
  expectListsFromRecords(records, "after a save by another connection");

  // After another program's job the search page does not count here: the counts are made ahead on
  // a worker thread, and are the lists.
  insert(Row{.id = jobID(9), .creator = "user-a", .colors = {"Cyan"}, .metadata = {{"press", "Dusk"}}}, &other);
  EXPECT_FALSE(T7NApp::SuggestionCountsAtHand(historyValues)) << "after another program's job";
  T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues)) << "counted ahead";
  expectListsFromRecords(records, "counted ahead");
  // A count on its way while another program changes the history again keeps nothing: the history
  // is held here until the change is in, so the count reads none of it before.
  insert(Row{.id = jobID(10), .creator = "user-b", .colors = {"Violet"}, .metadata = {{"operator", "Al"}}}, &other);
  QFuture<void> ahead;
  {
    const auto held = db().lock();
    ahead = T7NApp::CountSuggestionsAhead(historyValues);
    insert(Row{.id = jobID(11), .creator = "user-a", .colors = {"Teal"}, .metadata = {{"press", "Dawn"}}}, &other);
  }
  ahead.waitForFinished();
  EXPECT_FALSE(T7NApp::SuggestionCountsAtHand(historyValues)) << "counted while the history changed";
  expectListsFromRecords(records, "after a count that the history outran");
  // One on its way while a job's upload is noted, as the content sync notes each job of a backlog
  // a few times a second (its portal id, then the revision it agrees with), carries the notes
  // over and keeps its counts; counts kept stay kept across a revision noted.
  insert(Row{.id = jobID(12), .creator = "user-b", .colors = {"Teal"}, .metadata = {{"press", "Noon"}}}, &other);
  {
    const auto held = db().lock();
    ahead = T7NApp::CountSuggestionsAhead(historyValues);
    ASSERT_TRUE(ahead.isRunning()) << "a count on its way";
    ASSERT_TRUE(T7NApp::MarkHistoryJobRecordCached(portal, jobID(9), kWorkspace, "portal-9"));
    ASSERT_TRUE(T7NApp::MarkHistoryJobsCurrentOnPortal(
        portal, {{jobID(9), QStringLiteral("portal-9") + QChar(0x1f) + QStringLiteral("2026-05-01T10:00:00Z")}}));
  }
  ahead.waitForFinished();
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues)) << "counted while the upload was noted";
  ASSERT_TRUE(T7NApp::MarkHistoryJobsCurrentOnPortal(
      portal, {{jobID(9), QStringLiteral("portal-9") + QChar(0x1f) + QStringLiteral("2026-05-02T10:00:00Z")}}));
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues)) << "after a newer revision noted";
  expectListsFromRecords(records, "after a count across an upload's notes");

  // The upload of job 6 noted, then its copy among the values the next collection counted on its
  // own thread.
  ASSERT_TRUE(T7NApp::MarkHistoryJobsOnPortal(portal, kWorkspace, true, {{captureOf(6), "portal-6"}}));
  expectListsFromRecords(records, "after the upload mark");
  // Counts kept across an upload mark are those of the history just before it, not of an earlier one.
  insert(Row{.id = jobID(8), .creator = "user-a", .colors = {"Violet"}, .metadata = {{"operator", "Jo"}}}, &other);
  ASSERT_TRUE(T7NApp::MarkHistoryJobRecordCached(portal, jobID(7), kWorkspace, "portal-7"));
  expectListsFromRecords(records, "after another program's job and an upload mark");
  records << portalRecord(captureOf(6), "user-a", {"Magenta"}, {{"press", "night"}});
  const QJsonObject collected{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}};
  const auto counted = T7NApp::CountPortalHistoryValues(historyValues, collected);
  portal.setHistorySuggestionData(collected);
  T7NApp::TakePortalHistoryValueCounts(historyValues, counted);
  expectListsFromRecords(records, "with the uploaded job's copy");

  // Counts taken for values that others then replaced stand for nothing.
  records.removeFirst();
  T7NApp::TakePortalHistoryValueCounts(historyValues, counted);
  setValues(records);
  expectListsFromRecords(records, "after the values changed again");

  // Counts whose captures the collection's thread found equal to the latest, taken after other
  // captures came between: compared again, not trusted.
  const QJsonObject recollected{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}};
  const auto recounted = T7NApp::CountPortalHistoryValues(historyValues, recollected);
  QJsonArray withoutTheUpload = records;
  withoutTheUpload.removeLast();
  setValues(withoutTheUpload);
  expectListsFromRecords(withoutTheUpload, "without the uploaded job's copy");
  portal.setHistorySuggestionData(recollected);
  T7NApp::TakePortalHistoryValueCounts(historyValues, recounted);
  expectListsFromRecords(records, "with counts compared before other captures came");
}

// The lists of the local history alone, which the search page shows until the portal's values
// come, are kept beside those with the values: a change of the history while the values are held
// outdates both.
TEST_F(HistorySuggestionsTest, ListsWithoutTheValuesFollowChangesMadeWhileTheValuesWereHeld) {
  SuggestionsFromRecords localAlone(db(), kWorkspace, {});
  const auto expectLists = [&](const std::string& when) {
    for (const auto& [kind, key] : QList<QPair<QString, QString>>{{"color", {}}, {"key", {}}, {"value", "press"}})
      EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, kind, key, {}), localAlone(kind, key, {})) << when << ": " << kind.toStdString();
  };
  expectLists("before the values");
  portal.setHistorySuggestionData(portalValues());
  ASSERT_FALSE(T7NApp::getColorUsage(historyValues, {}).isEmpty());
  ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("saved here", {"Violet", "Cyan"}, {}, {{"Press", "dusk"}})));
  EXPECT_TRUE(T7NApp::getColorUsage(historyValues, {}).contains(SuggestionPair("Violet", 1)));
  portal.setHistorySuggestionData(std::nullopt);
  expectLists("after this program's save");

  // Another program's changes, seen only from the file.
  Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
  const auto exec = [&other](const QString& sql, const QString& job) { other.prepare(sql).bindText(1, job).step(); };
  const QList<std::pair<std::string, std::function<void()>>> changes{
      {"another program's job", [&] { insert(Row{.id = jobID(9), .colors = {"Teal"}, .metadata = {{"press", "dawn"}}}, &other); }},
      {"another program's edit of a value",
       [&] { exec("update metadata set value = 'noon' where job_id = ? and key = 'press'", jobID(3)); }},
      {"another program's removal of a job", [&] {
         for (const QString table : {"colors where job_id", "metadata where job_id", "history where id"})
           exec(QString("delete from %1 = ?").arg(table), jobID(2));
       }}};
  for (const auto& [change, make] : changes) {
    portal.setHistorySuggestionData(portalValues());
    ASSERT_FALSE(T7NApp::getColorUsage(historyValues, {}).isEmpty());
    make();
    portal.setHistorySuggestionData(std::nullopt);
    expectLists("after " + change);
  }
}

// Equal counts stand in the alphabetical order of the locale the list is made in, also for texts
// ordered before under another locale.
// The local jobs counted beside the portal's copies are bound to statements some hundreds at a
// time: counts of more jobs than one statement takes, the copies counted off the whole (fewer
// copies than others) and the others counted directly (more copies), each a share and one more.
TEST_F(HistorySuggestionsTest, ListsOfMoreJobsThanOneStatementBindsEqualThoseReadFromTheRecords) {
  constexpr int kFirst = 100, kJobs = 1903;
  insertToneJobs(kFirst, kJobs);
  for (const int copies : {901, 1002}) {
    QJsonArray records;
    for (int n = kFirst; n < kFirst + copies; ++n)
      records << portalRecord(captureOf(n), "user-a", {QString("Tone %1").arg(n % 5)}, {{"press", "portal"}});
    portal.setHistorySuggestionData(QJsonObject{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}});
    SuggestionsFromRecords fromRecords(db(), kWorkspace, records);
    for (const auto& [kind, key] : QList<QPair<QString, QString>>{{"color", {}}, {"value", "press"}})
      EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, kind, key, {}), fromRecords(kind, key, {})) << copies << " copies: " << kind.toStdString();
  }
}

// The local jobs' captures are read from the history a few thousand keys at a time, in capture
// order: a history of more keys than one read, with copies on both sides of where the reads part
// and the smaller side either the copies or the others, lists what the records tell.
TEST_F(HistorySuggestionsTest, ListsOfMoreKeysThanOneReadEqualThoseReadFromTheRecords) {
  constexpr int kFirst = 100, kJobs = 5003;
  {
    // Saved last to first, so that the order of the captures is not the order of the rows.
    Sqlite::Transaction transaction(db());
    for (int n = kFirst + kJobs - 1; n >= kFirst; --n)
      insertJob(n, "many", 7, Row{.colors = {QString("Tone %1").arg(n % 37)}, .metadata = {{"press", QString("P%1").arg(n % 13)}}});
    transaction.commit();
  }
  for (const int copies : {2400, 2700}) {
    QJsonArray records;
    // Every other job from the first on, then the rest in a run: copies and others alike lie
    // in every read of the keys.
    for (int i = 0; i < copies; ++i) {
      const int n = i < kJobs / 2 ? kFirst + 2 * i : kFirst + 2 * (i - kJobs / 2) + 1;
      records << portalRecord(captureOf(n), "user-a", {QString("Tone %1").arg(n % 5)}, {{"press", "portal"}});
    }
    portal.setHistorySuggestionData(QJsonObject{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}});
    SuggestionsFromRecords fromRecords(db(), kWorkspace, records);
    for (const auto& [kind, key] : QList<QPair<QString, QString>>{{"color", {}}, {"value", "press"}})
      EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, kind, key, {}), fromRecords(kind, key, {})) << copies << " copies: " << kind.toStdString();
  }
}

// Counts prepared for the values an earlier run kept, as the history browser opens, are those
// the lists of the values collected next are carried from: values of the same captures, and
// values with a few more, such as the jobs a backlog took up since.
TEST_F(HistorySuggestionsTest, CountsPreparedForKeptValuesCarryOverToTheValuesCollected) {
  constexpr int kFirst = 100, kJobs = 300;
  insertToneJobs(kFirst, kJobs);
  QJsonArray records;
  const auto addCopies = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const int n = kFirst + records.size();
      records << portalRecord(captureOf(n), "user-a", {QString("Tone %1").arg(n % 5)}, {{"press", "portal"}});
    }
  };
  addCopies(100);
  const QJsonObject kept{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}};
  T7NApp::PrepareSuggestionCountsFor(historyValues, T7NApp::CountPortalHistoryValues(historyValues, QVDPortal::HistoryValues(kept))).waitForFinished();
  for (const int uploadedSince : {0, 7}) {
    SCOPED_TRACE(uploadedSince);
    addCopies(uploadedSince);
    portal.setHistorySuggestionData(QJsonObject{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}});
    EXPECT_FALSE(T7NApp::SuggestionCountsAtHand(historyValues));
    T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
    EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues));
    SuggestionsFromRecords fromRecords(db(), kWorkspace, records);
    for (const auto& [kind, key] : QList<QPair<QString, QString>>{{"color", {}}, {"value", "press"}})
      EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, kind, key, {}), fromRecords(kind, key, {})) << kind.toStdString();
  }
}

// A count made ahead that is ready to keep its counts while the operator's search runs waits for
// the search without holding them: the search, noting its jobs' upload marks, carries the counts
// over those writes, and with the counts held it waited for the count that waited for it, until
// the count gave up two seconds later.
TEST_F(HistorySuggestionsTest, ACountAheadWaitingForTheSearchLeavesTheCountsToIt) {
  constexpr int kFirst = 100, kJobs = 300;
  insertToneJobs(kFirst, kJobs);
  QJsonArray records;
  for (int n = kFirst; n < kFirst + 100; ++n)
    records << portalRecord(captureOf(n), "user-a", {QString("Tone %1").arg(n % 5)}, {{"press", "portal"}});
  const QJsonObject values{{"scope", portal.HistorySuggestionAccessKey()}, {"records", records}};
  // Counts prepared for these very captures and the history's listing read: the count below
  // carries them over and reads no share of the history before it keeps them.
  T7NApp::PrepareSuggestionCountsFor(historyValues, T7NApp::CountPortalHistoryValues(historyValues, QVDPortal::HistoryValues(values)))
      .waitForFinished();
  T7NApp::ListSuggestionCapturesAhead(historyValues);
  QThreadPool::globalInstance()->waitForDone();
  portal.setHistorySuggestionData(values);

  portal.setHistorySearchInProgress(true);
  const auto searchEnds = qScopeGuard([&] { portal.setHistorySearchInProgress(false); });
  QFuture<void> ahead = T7NApp::CountSuggestionsAhead(historyValues);
  constexpr int kToItsKeepingMs = 300;
  QTest::qWait(kToItsKeepingMs);
  const auto mark = db().changeMark();
  QFuture<void> carried =
      QtConcurrent::run([this, mark] { T7NApp::CarrySuggestionCountsOverUploadMarks(historyValues, mark, mark); });
  constexpr int kLongerThanACarryMs = 500;
  QTest::qWait(kLongerThanACarryMs);
  EXPECT_TRUE(carried.isFinished()) << "the search's carry waited for the count that waited for the search";
  EXPECT_FALSE(ahead.isFinished()) << "the counts were kept beside the search";

  portal.setHistorySearchInProgress(false);
  ahead.waitForFinished();
  carried.waitForFinished();
  EXPECT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues));
}

// The listing of the local jobs' captures is read ahead while the values are on their way. It
// serves the count of the history as it was read, not of the history after a later save: a job
// the values do not hold, saved after the listing, is counted all the same, by a count ahead and
// by one made when the lists are asked for.
TEST_F(HistorySuggestionsTest, ACaptureListingReadAheadServesOnlyTheHistoryItWasReadFrom) {
  for (int n = 6; n <= 12; ++n) insertJob(n, "more", 6, Row{.colors = {QString("Tone %1").arg(n)}});
  QJsonArray records;
  for (int n : {1, 2, 3, 6, 7, 8, 9, 10, 11})
    records << portalRecord(captureOf(n), "user-a", {QString("Portal tone %1").arg(n)}, {});
  for (const bool countedAhead : {true, false}) {
    SCOPED_TRACE(countedAhead ? "counted ahead" : "counted when asked");
    jobStore.setHistory(nullptr);
    jobStore.setHistory(T7NApp::OpenHistoryDatabase(path(".")));
    signIn();
    T7NApp::ListSuggestionCapturesAhead(historyValues);
    QThreadPool::globalInstance()->waitForDone();
    const int later = countedAhead ? 13 : 14;
    insertJob(later, "later", 7, Row{.colors = {QString("Tone %1").arg(later)}});
    portal.setHistorySuggestionData(portalValues(records));
    if (countedAhead) T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
    EXPECT_EQ(T7NApp::HistorySuggestionUsage(historyValues, "color", {}, {}), SuggestionsFromRecords(db(), kWorkspace, records)("color", {}, {}));
  }
}

// Tens of thousands of the portal's jobs are counted in shares side by side: the lists are the
// sums of every share, and a capture the last share names still keeps its local copy uncounted.
TEST_F(HistorySuggestionsTest, ThePortalsValuesOfManyJobsCountAsTheSumOfTheirShares) {
  constexpr int kJobs = 25000;
  QJsonArray records;
  QMap<QString, qint64> expected{{"magenta", 2}, {"cyan", 1}, {"orange", 1}, {"rouge éclat", 1}};  // local, but job 1
  QMap<QString, qint64> expectedPress{{"day", 2}};  // local jobs 2 and 3
  for (int i = 0; i < kJobs; ++i) {
    const QStringList colors{QStringLiteral("P%1").arg(i % 7), QStringLiteral("Q%1").arg(i % 11)};
    for (const QString& color : colors) ++expected[color.toLower()];
    const QString press = QStringLiteral("Press %1").arg(i % 5);
    ++expectedPress[press.toLower()];
    records.append(QJsonObject{{"capture_id", captureOf(1000 + i)},
                               {"created_by", i % 3 ? " USER-A " : "user-b"},
                               {"colors", QJsonArray::fromStringList(colors)},
                               {"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", press}}}}});
  }
  records.append(QJsonObject{{"capture_id", captureOf(1)}, {"created_by", "user-a"}, {"colors", QJsonArray{"Cyan"}},
                             {"fields", QJsonArray{}}});
  ++expected["cyan"];
  portal.setHistorySuggestionData(portalValues(records));
  T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
  QMap<QString, qint64> counted;
  for (const auto& [name, count] : T7NApp::getColorUsage(historyValues, {})) counted[name.toLower()] += count;
  EXPECT_EQ(counted, expected);
  QMap<QString, qint64> press;
  for (const QString& value : T7NApp::getMetaDataValuesForKey(historyValues, "press", {})) press[value.toLower()] = 0;
  EXPECT_EQ(press.keys(), expectedPress.keys());
}

TEST_F(HistorySuggestionsTest, EqualCountsFollowTheLocaleOfTheirList) {
  insertJob(6, "f", 6, Row{.colors = {"Zinnober", "Äpfelgrün"}});
  SuggestionsFromRecords localAlone(db(), kWorkspace, {});
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), localAlone("color", {}, {})) << "German";
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  ASSERT_TRUE(jobStore.saveMeasuredJob(makeJob("saved here", {"Violet"})));
  const Suggestions swedish = localAlone("color", {}, {});
  EXPECT_EQ(T7NApp::getColorUsage(historyValues, {}), swedish) << "Swedish, after a save";
  QLocale::setDefault(previous);
  EXPECT_EQ(swedish.last().first, "Äpfelgrün") << "the fixture tells the locales apart";
}

// The search page's count ahead and the collection's listing of local jobs, both on worker
// threads, give back the pages they read: SQLite drops every cached page at the first read after
// another program's change, and the user-interface thread's next read would free them.
TEST_F(HistorySuggestionsTest, WorkersLeaveNoPagesOfTheHistoryCached) {
  const auto fillTheCache = [this] {
    db().prepare("select count(*), sum(length(data)), max(created_by_email) from history").step();
    return db().cachedPageBytes();
  };
  // What any statement leaves: the file's first page.
  db().releaseCachedPages();
  db().changeMark();
  const qint64 none = db().cachedPageBytes();
  ASSERT_GT(fillTheCache(), none) << "the fixture reads pages";

  portal.setHistorySuggestionData(portalValues());
  Sqlite::Connection other(historyFile(), StorageSettings::historyDatabaseKey(), Sqlite::Connection::OpenMode::OpenExisting);
  insert(Row{.id = jobID(9), .colors = {"Teal"}, .metadata = {{"press", "dawn"}}}, &other);
  ASSERT_FALSE(T7NApp::SuggestionCountsAtHand(historyValues));
  T7NApp::CountSuggestionsAhead(historyValues).waitForFinished();
  ASSERT_TRUE(T7NApp::SuggestionCountsAtHand(historyValues));
  EXPECT_LE(db().cachedPageBytes(), none) << "after the count ahead";

  ASSERT_GT(fillTheCache(), none);
  ASSERT_FALSE(T7NApp::HistorySuggestionLocalSources(portal, {captureOf(1), captureOf(3)}).isEmpty());
  EXPECT_LE(db().cachedPageBytes(), none) << "after the listing";
}

TEST_F(HistorySuggestionsTest, LocalSourcesMapVisibleJobsOfTheCaptureIdentifiersAsked) {
  insert(Row{.id = "not-a-job-id", .title = "odd"});
  // With the portal's own jobs among them, more than one statement looks up.
  QSet<QString> asked{captureOf(1), captureOf(2), captureOf(3), captureOf(4), captureOf(5), QString()};
  for (int n = 100; n < 1300; ++n) asked.insert(captureOf(n));
  const QHash<QString, QString> owner = T7NApp::HistorySuggestionLocalSources(portal, asked);
  EXPECT_EQ(owner.value(captureOf(1)), jobID(1));
  EXPECT_EQ(owner.value(captureOf(4)), jobID(4)) << "unbound, in the owner's workspace";
  EXPECT_EQ(owner.size(), 4) << "jobs 1 to 4; not the other workspace's nor one without a capture identifier";
  EXPECT_EQ(T7NApp::HistorySuggestionLocalSources(portal, {captureOf(2), captureOf(5), captureOf(100)}).keys(),
            QList<QString>{captureOf(2)})
      << "only the capture identifiers asked for";
  EXPECT_TRUE(T7NApp::HistorySuggestionLocalSources(portal, {}).isEmpty());

  signIn(false);
  QList<QString> member = T7NApp::HistorySuggestionLocalSources(portal, asked).keys();
  std::sort(member.begin(), member.end());
  EXPECT_EQ(member, QList<QString>({captureOf(1), captureOf(3)}));
}

// A job held here gives the portal's values the names and metadata of its record, in their letter
// case: from its rows and the head of its record while those agree, else from the whole record.
TEST_F(HistorySuggestionsTest, ALocalJobsValuesAreThoseOfItsRecordHoweverTheyAreRead) {
  const Pairs described{{" Press ", "Night Shift "}, {"Échelle", "1:2"}, {" ", "no key"}, {"Shift", ""}};
  const QString longNote(5000, QChar('x'));
  Pairs twelvePairs;
  for (int i = 0; i < 12; ++i) twelvePairs.append({QStringLiteral("Key %1").arg(i), QStringLiteral("Value %1").arg(i)});
  const auto sql = [this](const QString& statement, const QString& id) { db().prepare(statement).bindText(1, id).step(); };
  const struct {
    const char* what;
    Pairs metadata;
    std::function<void(const QString& id)> change;
  } cases[] = {
      {"as saved here", described, [](const QString&) {}},
      {"no metadata", {}, [](const QString&) {}},
      {"metadata past the record's first page", {{"Note", QString(2000, QChar('y'))}, {"Press", "Day"}},
       [](const QString&) {}},
      {"metadata past the record's head", {{"Note", longNote}, {"Press", "Day"}}, [](const QString&) {}},
      {"twelve pairs, whose keys the record sorts as text", twelvePairs, [](const QString&) {}},
      {"metadata written with escapes", {{"Note", "say \"hi\"\nthen\tgo"}, {"Presse \\ Nacht", "Ünë"}},
       [](const QString&) {}},
      {"no colour rows, as in a file older than the rows", described,
       [&](const QString& id) { sql("delete from colors where job_id = ?", id); }},
      {"no rows at all", described,
       [&](const QString& id) {
         sql("delete from colors where job_id = ?", id);
         sql("delete from metadata where job_id = ?", id);
       }},
      {"rows another program changed", described,
       [&](const QString& id) { sql("update metadata set value = 'other' where job_id = ? and key = 'press'", id); }},
      {"a record written in another member order", described,
       [&](const QString& id) { sql("update history set data = '{\"zone\":1,' || substr(data, 2) where id = ?", id); }},
  };
  const QStringList colors{"Spot One", "Black", "Black"};
  QStringList ids;
  QHash<QString, QList<QPair<QString, QString>>> expected;  // fields by job
  QHash<QString, const char*> what;
  for (const auto& c : cases) {
    const PatchSetPtr saved =
        jobStore.saveMeasuredJob(makeJob("held", {" Spot One ", "Black", " ", "Black"}, {}, c.metadata));
    ASSERT_TRUE(saved) << c.what;
    c.change(saved->ID);
    QList<QPair<QString, QString>> fields;
    for (const auto& [key, value] : c.metadata) {
      if (!key.trimmed().isEmpty()) fields.append({key.trimmed(), value.trimmed()});
    }
    const auto values = T7NApp::HistoryLocalJobValues(portal, {saved->ID});
    ASSERT_TRUE(values.contains(saved->ID)) << c.what;
    EXPECT_EQ(values.value(saved->ID).colors, colors) << c.what;
    EXPECT_EQ(values.value(saved->ID).fields, fields) << c.what;
    ids.append(saved->ID);
    expected.insert(saved->ID, fields);
    what.insert(saved->ID, c.what);
  }
  // All of them at once, job by job and from every job's rows read ahead.
  const auto ahead = T7NApp::HistoryJobRows::read(db());
  ASSERT_TRUE(ahead);
  for (const T7NApp::HistoryJobRows* rows : {static_cast<const T7NApp::HistoryJobRows*>(nullptr), ahead.get()}) {
    const auto values = T7NApp::HistoryLocalJobValues(portal, ids, rows);
    for (const QString& id : ids) {
      SCOPED_TRACE(rows ? "read ahead" : "job by job");
      ASSERT_TRUE(values.contains(id)) << what.value(id);
      EXPECT_EQ(values.value(id).colors, colors) << what.value(id);
      EXPECT_EQ(values.value(id).fields, expected.value(id)) << what.value(id);
    }
  }
}

// The rows read ahead stand for the jobs saved before them while no other program writes the
// file; a job saved since, a job whose rows do not lie together, and every job once another
// program has written are read job by job.
TEST_F(HistorySuggestionsTest, RowsReadAheadStandOnlyForWhatTheyRead) {
  const auto save = [this](const QString& name, const QStringList& colors, const QString& press) {
    return jobStore.saveMeasuredJob(makeJob(name, colors, {}, {{"Press", press}}));
  };
  const PatchSetPtr apart = save("apart", {"Cyan", "Magenta"}, "A");
  const PatchSetPtr next = save("next", {"Black"}, "B");
  ASSERT_TRUE(apart && next);
  const auto addColor = [](Sqlite::Connection& through, const QString& id, const QString& color) {
    through.prepare("insert into colors (job_id, color) values (?, ?)").bindText(1, id).bindText(2, color).step();
  };
  addColor(db(), apart->ID, "Yellow");  // after the next job's rows
  const auto ahead = T7NApp::HistoryJobRows::read(db());
  ASSERT_TRUE(ahead);
  const PatchSetPtr since = save("since", {"Orange"}, "C");
  ASSERT_TRUE(since);

  const auto colorsOf = [&](const QString& id) {
    return T7NApp::HistoryLocalJobValues(portal, {apart->ID, next->ID, since->ID}, ahead.get()).value(id).colors;
  };
  EXPECT_EQ(colorsOf(apart->ID), (QStringList{"Cyan", "Magenta", "Yellow"}));
  EXPECT_EQ(colorsOf(next->ID), QStringList{"Black"});
  EXPECT_EQ(colorsOf(since->ID), QStringList{"Orange"});
  const auto sinceValues = T7NApp::HistoryLocalJobValues(portal, {since->ID}, ahead.get()).value(since->ID);
  EXPECT_EQ(sinceValues.fields, (QList<QPair<QString, QString>>{{"Press", "C"}}));

  Sqlite::Connection otherProgram(historyFile(), StorageSettings::historyDatabaseKey(),
                                  Sqlite::Connection::OpenMode::OpenExisting);
  addColor(otherProgram, next->ID, "Green");
  EXPECT_EQ(colorsOf(next->ID), (QStringList{"Black", "Green"}));
}

}  // namespace
