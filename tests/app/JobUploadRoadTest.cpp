// A job measured on the QC panel of the real main window, with the simulated instrument, and
// saved reaches the workspace of the stand-in portal once: the save starts the content sync,
// whose unit posts the job, reads it back and caches its record; a later sync sends nothing.
#include <QDir>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "QCPanelOperator.h"
#include "controls/SimpleButton.h"
#include "platform/Folders.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "preferences/StorageSettings.h"
#include "support/SimulatedInstruments.h"

namespace {

using Bands = QList<double>;
using Mode = ColorTool::AdvanceMode;

class JobUploadRoadTest : public WithStandInPortal<MainGUITest>, protected SimulatedInstruments,
                          protected QCPanelOperator {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    // Saving also writes the job's export into the hot folder on the desktop.
    ASSERT_TRUE(QDir().mkpath(QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output"))));
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    resetInstruments();
    signInAndOpen();
    ASSERT_TRUE(syncSettles());
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    ASSERT_TRUE(qc->isVisible());
    clickMode(Mode::Manual);
  }
  void TearDown() override {
    EXPECT_TRUE(syncSettles());
    window.reset();
    releaseInstruments();
    WithStandInPortal::TearDown();
  }

  bool syncSettles() {
    return QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); }, 20000);
  }
  QList<QJsonObject> uploadedJobs() const {
    QList<QJsonObject> jobs;
    for (const QJsonObject& job : portal->store().qcJobs(demo.workspaceID)) {
      if (job.value("source_app") == QLatin1String("desktop")) jobs << job;
    }
    return jobs;
  }
  int posts() const {
    int count = 0;
    for (const auto& request : portal->requests()) count += request.method == "POST" && request.path.endsWith("/qc-jobs");
    return count;
  }

  EventLog log;
};

TEST_F(JobUploadRoadTest, AJobMeasuredAndSavedOnTheQCPanelGoesUpOnce) {
  connectVexo(log);
  auto bar = std::make_shared<PatchSet>();
  for (const Patch& patch : {substratePatch(), processPatch(0), processPatch(1)}) bar->addPatch(patch, false);
  qc->TheColorBar()->setPatchSet(bar);
  const PatchSet::PatchList patches = bar->getAllPatches();
  qc->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Proof 7"));
  scriptReadings({{{"M0", nearly(paperBands())}}, {{"M0", nearly(inkBands(620, 1))}}, {{"M0", nearly(inkBands(530, 1))}}});
  for (int row = 0; row < patches.size(); ++row) measureRow(patches, row);
  portal->clearRequests();

  ASSERT_TRUE(qc->PrimarySaveButton()->isEnabled());
  QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadedJobs().isEmpty(); }, 20000));
  ASSERT_TRUE(syncSettles());
  const QList<QJsonObject> jobs = uploadedJobs();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs[0].value("job_name"), "Proof 7");
  EXPECT_EQ(jobs[0].value("summary_snapshot").toObject().value("patch_count"), 3);
  EXPECT_EQ(jobs[0].value("device_snapshot").toObject().value("platform"), "windows");
  EXPECT_EQ(posts(), 1);
  EXPECT_EQ(portalState.ContentSyncStatus(), "Data synchronized");

  // Another sync finds the job's record cached and sends nothing.
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(syncSettles());
  EXPECT_EQ(posts(), 1);
  EXPECT_EQ(uploadedJobs().size(), 1);
}

}  // namespace
