// The cloud history from a second home on the same workspace: a job measured elsewhere and put
// on the portal is found by the history browser of this computer once, beside the jobs this
// computer measured and its sync took up, and opened; pictures of the browser on the portal's job
// and on a local one.
#include <QUuid>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSync.h"
#include "preferences/StorageSettings.h"
#include "support/ScreenshotsFixture.h"

namespace {

const QString kElsewhere = QStringLiteral("Press check from the other home");
constexpr int kLocalJobs = 3;

class PortalHistoryRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    // Measured on the other computer yesterday (the stand-in's own demo jobs are older than the
    // search page's first date option, the last 30 days).
    portal->addQcJob(demo.workspaceID, demo.accountID,
                     {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces),
                      .name = kElsewhere,
                      .comments = QStringLiteral("Measured at press 2"),
                      .measuredAt = QDateTime::currentDateTimeUtc().addDays(-1),
                      .metadata = {{"Press", "Press 2"}},
                      .patches = {"Cyan", "Magenta", "Yellow", "Black"},
                      .creatorName = "Demo"});
    signIn();
    for (int i = 0; i < kLocalJobs; ++i) ASSERT_TRUE(shell.jobs.saveMeasuredJob(localJob(i)));
    make();
    history = static_cast<HistoryControl*>(window->tools[Shell::MainGUI::HistoryPage]);
    // The background sync takes this computer's jobs up; a search made meanwhile would find one
    // that went up after its page on neither its page nor the local pages.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()) && sharedJobs() == kLocalJobs; },
        120000))
        << sharedJobs() << " of " << kLocalJobs << " local jobs on the portal";
  }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !portalState.HistorySearchInProgress(); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues); }, 15000));
    WithStandInPortal::TearDown();
  }

  // A job of paper and the four solids measured on this computer only.
  std::shared_ptr<PatchSet> localJob(int i) const {
    auto job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Local run %1").arg(i + 1);
    const QList<Patch> patches{substratePatch(), processPatch(0), processPatch(1), processPatch(2), processPatch(3)};
    for (const Patch& patch : patches) job->addPatch(patch, false);
    for (int p = 0; p < patches.size(); ++p) job->setMeasurement(patches[p], p == 0 ? paper() : ink(p - 1, 1.0));
    return job;
  }

  qsizetype sharedJobs() const {
    qsizetype shared = 0;
    for (const QJsonObject& job : portal->store().qcJobs(demo.workspaceID))
      shared += job.value("source_app") == QLatin1String("desktop");
    return shared;
  }

  QString counter() const { return history->RecordNumber()->text(); }
  QString shownJob() const { return history->TheColorBar()->GetPatchSet()->Name; }
  void press(SimpleButton* button, const QString& expected) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->Press();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter() == expected; }, 15000))
        << "reads " << counter().toStdString() << ", not " << expected.toStdString();
  }
  // Opens the search page, waits for the cloud history values and searches with the filters as
  // they stand; the browser shows the first record.
  void searchEverything(const QString& expected) {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::HistoryPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->ModifyFIlterButton()->isEnabled(); }, 15000));
    history->ModifyFIlterButton()->Press();
    ASSERT_EQ(history->PagePanel2()->currentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues); }, 15000));
    EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues), "Cloud history values loaded for all dates.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->applyFilterButton1()->isEnabled(); }, 15000));
    press(history->applyFilterButton1(), expected);
    EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  }
  // The names of every record found, from the first to the last, ending on the last.
  QStringList walkRecords(int total) {
    QStringList names{shownJob()};
    for (int position = 2; position <= total; ++position) {
      press(history->nextRecord(), QStringLiteral("%1/%2").arg(position).arg(total));
      names << shownJob();
    }
    return names;
  }

  HistoryControl* history = nullptr;
};

using PortalHistoryScreenshots = ScreenshotsOf<PortalHistoryRoadTest>;

TEST_P(PortalHistoryScreenshots, AJobFromAnotherHomeIsFoundOnceBesideTheLocalJobsAndOpened) {
  const int total = 1 + kLocalJobs;
  const QString last = QStringLiteral("%1/%1").arg(total);
  searchEverything(QStringLiteral("1/%1").arg(total));
  const QStringList names = walkRecords(total);
  EXPECT_EQ(names.count(kElsewhere), 1) << names.join(", ").toStdString();
  for (int i = 0; i < kLocalJobs; ++i) EXPECT_EQ(names.count(QStringLiteral("Local run %1").arg(i + 1)), 1);

  // Open the other home's job: its patches as measured there, read-only like every history job.
  const int position = int(names.indexOf(kElsewhere)) + 1;
  press(history->FirstRecord(), QStringLiteral("1/%1").arg(total));
  for (int at = 2; at <= position; ++at) press(history->nextRecord(), QStringLiteral("%1/%2").arg(at).arg(total));
  const auto opened = history->TheColorBar()->GetPatchSet();
  ASSERT_EQ(opened->Name, kElsewhere);
  EXPECT_EQ(opened->count(), 4);
  EXPECT_EQ(opened->Notes, "Measured at press 2");
  EXPECT_TRUE(opened->fixed);
  save(*window, QStringLiteral("history-browser-portal-job"));

  press(history->LastRecord(), last);
  if (shownJob() == kElsewhere) press(history->FirstRecord(), QStringLiteral("1/%1").arg(total));
  save(*window, QStringLiteral("history-browser-local-job"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, PortalHistoryScreenshots, ::testing::Bool(), appearanceName);

// The search page opened again keeps the cloud values it showed while the portal's newest jobs are
// unchanged; its reload button reads them all again.
TEST_F(PortalHistoryRoadTest, TheSearchPageOpenedAgainKeepsItsValuesTheReloadButtonReadsThemAgain) {
  searchEverything(QStringLiteral("1/%1").arg(1 + kLocalJobs));
  const qint64 collected = portalState.HistorySuggestionDataNumber();
  const auto settled = [this] {
    return QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues); }, 15000) &&
           QVDPortal::HistorySuggestionStatus(historyValues) ==
               QLatin1String("Cloud history values loaded for all dates.");
  };
  history->ModifyFIlterButton()->Press();
  ASSERT_TRUE(settled());
  EXPECT_EQ(portalState.HistorySuggestionDataNumber(), collected);
  ASSERT_TRUE(history->ReloadMetadataButton()->isEnabled());
  history->ReloadMetadataButton()->Press();
  ASSERT_TRUE(settled());
  EXPECT_NE(portalState.HistorySuggestionDataNumber(), collected);
}

}  // namespace
