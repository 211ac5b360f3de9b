/*
 * Checks that jobs handed to a history browser, built here without the fixture, replace the
 * earlier ones in the given order.
 */
#include <gtest/gtest.h>

#include "history/HistoryControl.h"
#include "model/PatchSet.h"
#include "colour_bar_store/ColorBarStore.h"

namespace {

T7NApp::PatchSetPtr job(const QString& name) {
  auto set = std::make_shared<PatchSet>();
  set->Name = name;
  return set;
}

TEST(HistoryControlTest, JobsHandedOverReplaceThoseShownInTheirOrder) {
  QVDPortal::PortalState portal;
  QVDPortal::HistoryValuesSession historyValues(portal);
  T7NApp::ColorBarRegistry colorBars{portal};
  QVDPortal::PortalClient client(portal);
  HistoryControl history(client, historyValues, colorBars);
  // Loaded first, so that appending instead of replacing would leave three records below.
  history.LoadJobsToHistory({job("Old")}, "Cyan");

  const QList<T7NApp::PatchSetPtr> jobs{job("Monday"), job("Tuesday")};
  history.LoadJobsToHistory(jobs, "Magenta 50");
  ASSERT_EQ(history.records.size(), 2);
  EXPECT_EQ(history.records[0]->job(), jobs[0]);
  EXPECT_EQ(history.records[1]->job(), jobs[1]);

  // An empty list clears the records too.
  history.LoadJobsToHistory({}, QString());
  EXPECT_TRUE(history.records.isEmpty());
}

}  // namespace
