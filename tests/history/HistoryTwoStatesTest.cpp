// Two portal states side by side, as two windows or a test beside the program would have them,
// each with its own job store and history browser, on one history file.
#include <QApplication>
#include <QTest>

#include "HistoryControlFixture.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "job_store/PortalSignIn.h"
#include "support/MeasuredJob.h"

namespace {

// The names of the records shown, sorted: jobs saved within one second share their stamp.
QStringList shownNames(const HistoryControl& browser) {
  QStringList names;
  for (const auto& record : browser.records) names << record->JobName;
  names.sort();
  return names;
}

// Each browser lists the jobs of its own state's workspace, saved through its own store: neither
// the other state's workspace nor its store's saves reach it, whichever state was made last.
TEST_F(HistoryTest, TwoStatesHandedToTwoBrowsersShowTwoHistories) {
  signInToPortal(portal, "ws-a", "user-a", "a@example.com", true, false);
  // Made as the shell makes them, before the sign-in fills the state; the client last, so that
  // its workers stop first.
  QVDPortal::PortalState otherPortal;
  T7NApp::JobStore otherStore(otherPortal);
  T7NApp::ColorBarRegistry otherBars(otherPortal);
  QVDPortal::HistoryValuesSession otherValues(otherPortal);
  QVDPortal::PortalClient otherClient(otherPortal);
  signInToPortal(otherPortal, "ws-b", "user-b", "b@example.com", true, false);
  otherStore.setHistory(jobStore.history());

  for (const char* name : {"Press A 1", "Press A 2", "Press A 3"}) ASSERT_TRUE(MeasuredJob::saved(jobStore, name));
  for (const char* name : {"Press B 1", "Press B 2"}) ASSERT_TRUE(MeasuredJob::saved(otherStore, name));

  // Working from the snapshot, each browser answers from this computer once it has counted.
  portal.setUsingOfflineCache(true);
  otherPortal.setUsingOfflineCache(true);
  HistoryControl otherHistory(otherClient, otherValues, otherBars);
  otherHistory.resize(1440, 801);
  otherHistory.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherHistory));
  for (HistoryControl* browser : {history.get(), &otherHistory}) emit browser->applyFilterButton1()->Pressed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !history->searching() && !otherHistory.searching(); }, 10000));

  EXPECT_EQ(history->RecordNumber()->text(), "1/3");
  EXPECT_EQ(shownNames(*history), (QStringList{"press a 1", "press a 2", "press a 3"}));
  EXPECT_EQ(otherHistory.RecordNumber()->text(), "1/2");
  EXPECT_EQ(shownNames(otherHistory), (QStringList{"press b 1", "press b 2"}));
}

}  // namespace
