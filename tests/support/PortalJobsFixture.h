#pragma once

#include <memory>

#include "colour/T7NCMToleranceSet.h"
#include "preferences/StorageSettings.h"
#include "support/ColourManagement.h"
#include "support/PortalFixture.h"

// PortalTest with what saving and uploading jobs need: colour management, a default tolerance,
// the history in the test's folder, and the demo account signed in. The tests run the content
// sync's passes themselves, on this thread.
class PortalJobsTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    ASSERT_TRUE(startColourManagement(path("data")));
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    openHistory();
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    ASSERT_TRUE(refreshFinishes());
    QVDPortal::HoldContentSyncBack(portalClient(), true);
  }

  void openHistory() {
    jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore().history());
  }
};
