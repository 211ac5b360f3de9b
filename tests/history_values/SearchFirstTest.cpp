#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <thread>

#include "history_values/HistorySuggestions.h"
#include "history_values/SearchFirst.h"
#include "job_history/JobHistoryFixture.h"

namespace {

using HistoryValuesWork::GiveWayToTheSearch;

class SearchFirstTest : public JobHistoryTest {
protected:
  void SetUp() override {
    JobHistoryTest::SetUp();
    if (HasFatalFailure()) return;
    signIn();
  }
  void TearDown() override {
    portal.setHistorySearchInProgress(false);
    JobHistoryTest::TearDown();
  }

  // Longer than the moment the readers leave the search's end after it.
  static constexpr int kPastTheSearchsEndMs = 400;
};

// The readings of the filter values off the window's thread wait while the operator's search
// runs, and go on once it has ended; one that is no longer wanted stops waiting.
TEST_F(SearchFirstTest, ReadingsOffTheWindowsThreadWaitForTheOperatorsSearch) {
  const PatchSetPtr saved = jobStore.saveMeasuredJob(makeJob("held", {"Spot One", "Black"}, {}, {{"Press", "Day"}}));
  ASSERT_TRUE(saved);
  insertJob(1, "listed", 1);
  const QString capture = captureOf(1);
  portal.setHistorySearchInProgress(true);

  QFuture<QHash<QString, T7NApp::LocalJobValues>> values =
      QtConcurrent::run([this, id = saved->ID] { return T7NApp::HistoryLocalJobValues(portal, {id}); });
  QFuture<QHash<QString, QString>> sources =
      QtConcurrent::run([this, capture] { return T7NApp::HistorySuggestionLocalSources(portal, {capture}); });
  QFuture<void> stopped = QtConcurrent::run([this] { GiveWayToTheSearch(portal, [] { return true; }); });
  QTest::qWait(kPastTheSearchsEndMs);
  EXPECT_FALSE(values.isFinished()) << "a job's values were read beside the search";
  EXPECT_FALSE(sources.isFinished()) << "the local sources were read beside the search";
  EXPECT_TRUE(stopped.isFinished()) << "work no longer wanted went on waiting";

  portal.setHistorySearchInProgress(false);
  EXPECT_EQ(values.result().value(saved->ID).colors, QStringList({"Spot One", "Black"}));
  EXPECT_EQ(sources.result().value(capture), jobID(1));
}

// The window's own thread, which ends the search, never waits for it.
TEST_F(SearchFirstTest, TheWindowsThreadNeverWaits) {
  portal.setHistorySearchInProgress(true);
  int asked = 0;
  GiveWayToTheSearch(portal, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(asked, 0);
}

// A reading gives way to the search of the portal state it serves and to the moment after it,
// not to one of another state, however lately a reading of that state saw it.
TEST_F(SearchFirstTest, ReadingsGiveWayToTheSearchOfTheStateTheyServe) {
  // How often a reading off the window's thread asked whether it was still wanted: only while it
  // waited.
  const auto askedWhileWaiting = [](QVDPortal::PortalState& served) {
    int asked = 0;
    std::thread reading([&] { GiveWayToTheSearch(served, [&] { return ++asked > 0; }); });
    reading.join();
    return asked;
  };
  QVDPortal::PortalState other;
  other.setHistorySearchInProgress(true);
  EXPECT_EQ(askedWhileWaiting(other), 1) << "its own state's search";
  EXPECT_EQ(askedWhileWaiting(portal), 0) << "another state's search held the reading";
  other.setHistorySearchInProgress(false);
  EXPECT_EQ(askedWhileWaiting(other), 1) << "the moment after its own state's search";
  EXPECT_EQ(askedWhileWaiting(portal), 0) << "the moment after another state's search held the reading";
  QTest::qWait(kPastTheSearchsEndMs);
  EXPECT_EQ(askedWhileWaiting(other), 0) << "a search long ended held the reading";
  portal.setHistorySearchInProgress(true);
  EXPECT_EQ(askedWhileWaiting(portal), 1) << "its own state's search";
}

}  // namespace
