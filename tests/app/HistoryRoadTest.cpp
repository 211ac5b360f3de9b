// The history browser end to end: the real main window against the stand-in portal, which holds
// 120 jobs of the demo workspace, and 60 jobs saved on this computer, which the content sync
// shares with the workspace. A search counts each job once, is paged through, a job opened,
// exported as CSV, printed and resumed in the QC panel, and a job saved there is found by the
// next search.
#include <QFile>
#include <QMenu>
#include <QUuid>
#include <poppler-qt6.h>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"
#include "io/Exporter.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSync.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "job_results/ReportPrinting.h"
#include "preferences/StorageSettings.h"

namespace {

constexpr int kPortalJobs = 120;
constexpr int kLocalJobs = 60;

QString contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

class HistoryRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  using PatchSetPtr = std::shared_ptr<PatchSet>;

  void SetUp() override {
    WithStandInPortal::SetUp();
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    // Within the search page's first date option, the last 30 days; the stand-in's own demo jobs
    // are older.
    const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-20);
    for (int i = 0; i < kPortalJobs; ++i) {
      portal->addQcJob(demo.workspaceID, demo.accountID,
                       {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces),
                        .name = QStringLiteral("Portal job %1").arg(i + 1),
                        .measuredAt = first.addSecs(3600 * i),
                        .patches = {"Cyan", "Magenta", "Yellow", "Black"},
                        .creatorName = "Demo"});
    }
    signIn();
    for (int i = 0; i < kLocalJobs; ++i) ASSERT_TRUE(shell.jobs.saveMeasuredJob(localJob(i)));
    ReportPrinting::PrintToFile = path("printed.pdf");
    make();
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    history = static_cast<HistoryControl*>(window->tools[Shell::MainGUI::HistoryPage]);
    // A search while jobs go up counts those on neither side of it; this one starts once all are up.
    ASSERT_TRUE(sharedSettle(kLocalJobs));
  }
  void TearDown() override {
    ReportPrinting::PrintToFile.clear();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !portalState.HistorySearchInProgress(); }, 15000));
    WithStandInPortal::TearDown();
  }

  // A measured job of paper and the four solids, not yet on the portal.
  PatchSetPtr localJob(int i) const {
    auto job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Local job %1").arg(i + 1);
    const QList<Patch> patches{substratePatch(), processPatch(0), processPatch(1), processPatch(2), processPatch(3)};
    for (const Patch& patch : patches) job->addPatch(patch, false);
    for (int p = 0; p < patches.size(); ++p) job->setMeasurement(patches[p], p == 0 ? paper() : ink(p - 1, 1.0));
    return job;
  }

  // The content sync has finished with `count` of this computer's jobs on the portal.
  ::testing::AssertionResult sharedSettle(int count) {
    // The portal's jobs are read once the sync is over: reading them costs this thread, which
    // also answers the sync's requests.
    const bool settled =
        QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); }, 120000);
    qsizetype shared = 0;
    for (const QJsonObject& job : portal->store().qcJobs(demo.workspaceID))
      shared += job.value("source_app") == QLatin1String("desktop");
    if (settled && shared == count) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shared << " shared, the sync "
                                         << (settled ? "over: " : "still running: ")
                                         << portalState.ContentSyncStatus().toStdString();
  }

  QString counter() const { return history->RecordNumber()->text(); }
  // Presses the button and waits until the counter reads `expected`.
  void pressUntil(SimpleButton* button, const QString& expected) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->Press();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter() == expected; }, 60000))
        << "reads " << counter().toStdString() << ", not " << expected.toStdString();
  }
  void search(const QString& expected) {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::HistoryPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->ModifyFIlterButton()->isEnabled(); }, 15000));
    history->ModifyFIlterButton()->Press();
    ASSERT_EQ(history->PagePanel2()->currentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->applyFilterButton1()->isEnabled(); }, 15000));
    pressUntil(history->applyFilterButton1(), expected);
    EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  }
  // Opens the File menu, as the user does before choosing, and chooses the item.
  void choose(const char* item) {
    QMenu* file = MenuItems::find(QStringLiteral("FileMenu"))->menu();
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    QAction* action = MenuItems::find(QString::fromLatin1(item));
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    file->hide();
  }

  ColorTool* qc = nullptr;
  HistoryControl* history = nullptr;
};

TEST_F(HistoryRoadTest, ASearchIsPagedOpenedExportedPrintedAndResumedAndASavedJobIsFoundNext) {
  const QString total = QString::number(kPortalJobs + kLocalJobs);
  search("1/" + total);
  pressUntil(history->LastRecord(), total + "/" + total);
  pressUntil(history->FirstRecord(), "1/" + total);
  // Across the end of the first portal page.
  for (int position = 2; position <= 51; ++position)
    pressUntil(history->nextRecord(), QString::number(position) + "/" + total);
  // The last job, the portal's oldest; then the newest, one measured here and shared since.
  pressUntil(history->LastRecord(), total + "/" + total);
  ASSERT_GT(history->TheColorBar()->RowCount(), 0);
  pressUntil(history->FirstRecord(), "1/" + total);
  ASSERT_TRUE(history->TheColorBar()->GetPatchSet()->Name.startsWith("Local job "));

  const QString csv = path("shown.csv");
  answer(QStringLiteral("save-file"), csv);
  choose("ExportSaveCSV");
  EXPECT_EQ(contentOf(csv), Exporter::patchesToText(history->TheColorBar()->GetPatchSet()->getAllPatches(),
                                                    Exporter::ExportTypes::CSV));

  answer(QStringLiteral("QPageSetupDialog"), true);
  answer(QStringLiteral("QPrintDialog"), true);
  choose("FilePrint");
  const auto printed = Poppler::Document::load(path("printed.pdf"));
  ASSERT_TRUE(printed);
  ASSERT_GE(printed->numPages(), 2);
  EXPECT_TRUE(printed->page(0)->text(QRectF()).contains("Tolerance"));
  const QString dataText = printed->page(1)->text(QRectF());
  for (const auto& patch : history->TheColorBar()->GetPatchSet()->getAllPatches())
    EXPECT_TRUE(dataText.contains(patch->Title)) << patch->Title.toStdString();
  EXPECT_GT(printed->page(1)->pageSizeF().width(), printed->page(1)->pageSizeF().height());

  const qint64 patches = history->TheColorBar()->RowCount();
  answer(QStringLiteral("T7NMessageBoxThreeWay"), 1);  // the selection alone
  choose("FileResumemeasurements");
  ASSERT_EQ(window->ToolTab->currentIndex(), int(Shell::MainGUI::QCPage));
  const PatchSetPtr resumed = qc->TheColorBar()->GetPatchSet();
  ASSERT_EQ(resumed->count(), patches);

  for (const Patch& patch : resumed->getAllPatches()) resumed->setMeasurement(patch, ink(0, 0.9));
  qc->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Resumed run"));
  ASSERT_TRUE(qc->doSave());
  ASSERT_TRUE(sharedSettle(kLocalJobs + 1));
  search("1/" + QString::number(kPortalJobs + kLocalJobs + 1));
  EXPECT_TRUE(asked().isEmpty()) << asked().join(", ").toStdString();
}

}  // namespace
