// The result panel both job panels own: a patch shown on every view, and the export commands
// with what each owner's rules decide, run against real views and real files of a temporary
// folder.
#include <QAction>
#include <QFile>
#include <QMenuBar>

#include "colour_views/ColorBar.h"
#include "colour_views/NumericWidget.h"
#include "controls/FileTypes.h"
#include "controls/MenuItems.h"
#include "graphs/DensityDeltaEWidget.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/SpectralCurveWidget.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "job_results/JobResultPanel.h"
#include "model/PatchSet.h"
#include "platform/ModalQuestions.h"
#include "platform/ProcessState.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"

namespace {

using PatchSetPtr = JobResultPanel::PatchSetPtr;
using Command = bool (JobResultPanel::*)();

struct Export {
  const char* name;
  Command command;
  bool leavesMeasurements;  // asks the owner whether the measurements may leave
};
const QList<Export> kExports{
    {"template", &JobResultPanel::exportColorBarTemplate, false},
    {"job file", &JobResultPanel::exportQCResults, true},
    {"tab text", &JobResultPanel::exportTabDelimited, true},
    {"CSV", &JobResultPanel::exportCSV, true},
    {"workbook", &JobResultPanel::exportSpreadsheet, true},
    {"CxF3", &JobResultPanel::exportCxF3, false},
};

// The views at their sizes in a shown window, over a bar of three measured spot colours, and a
// panel whose rules record what they are asked. The save dialog is answered with `saveAs`
// (empty: cancelled).
class JobResultPanelTest : public GraphsTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(mHome.enter());
    GraphsTest::SetUp();
    FileTypes::_Initialize();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return question.kind == "save-file" ? QVariant(saveAs) : QVariant();
    });
    mHost.resize(1400, 700);
    mViews = {new ColorBar(&mHost),     new ColorMeasurementDashboard(&mHost), new SpectralCurveWidget(&mHost),
              new LCHGraphWidget(&mHost), new DensityDeltaEWidget(&mHost),     new NumericWidget(&mHost)};
    mViews.bar->setGeometry(0, 0, 380, 700);
    for (const auto& [name, view] : resultViews()) view->setGeometry(400, 0, 1000, 640);
    job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Press check");
    for (int i = 0; i < 3; ++i) {
      auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(420 + 40 * i, 0.8)), 100);
      patch->Title = QStringLiteral("Patch %1").arg(i + 1);
      job->addPatch(patch, false);
      patch->setSampleValue(spectrum(inkBands(420 + 40 * i, 0.9)));
    }
    mViews.bar->setPatchSet(job);
    showAndWait(mHost);
  }
  void TearDown() override {
    mPanel.reset();
    ProcessState::resetAll();
    GraphsTest::TearDown();
    mHome.leave();
  }

  JobResultPanel& panel(bool csvTakesExtension = false) {
    JobExports::Messages messages{[this] { told << "no data"; },
                                  [this](const QString&) { told << "not saved"; },
                                  [this](const QString&) { told << "bar not saved"; },
                                  [this] { told << "no bar data"; }};
    mPanel = std::make_unique<JobResultPanel>(
        mViews, JobResultPanel::Rules{.onShow = [this] { return onShow; },
                                      .messages = messages,
                                      .jobForEntries =
                                          [this] {
                                            ++entriesAsked;
                                            return entriesJob ? entriesJob : job;
                                          },
                                      .measurementsMayLeave =
                                          [this](const PatchSetPtr& leaving) {
                                            EXPECT_EQ(leaving, mViews.bar->GetPatchSet());
                                            ++leaveAsked;
                                            if (!mayLeave) told << "refused";
                                            return mayLeave;
                                          },
                                      .csvTakesExtension = csvTakesExtension});
    return *mPanel;
  }
  QList<std::pair<const char*, QWidget*>> resultViews() const {
    return {{"dashboard", mViews.dashboard},
            {"spectral curve", mViews.curve},
            {"LCh graph", mViews.lch},
            {"density and delta E", mViews.densityDeltaE},
            {"numbers", mViews.numbers}};
  }
  int dialogs() const {
    return int(std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.kind == "save-file"; }));
  }
  QString path(const QString& name) const { return mHome.path(name); }

  JobResultPanel::Views mViews;
  PatchSetPtr job;
  PatchSetPtr entriesJob;  // what jobForEntries hands out; none: the bar's job
  bool onShow = true;
  bool mayLeave = true;
  int entriesAsked = 0;
  int leaveAsked = 0;
  QStringList told;
  QList<ModalQuestions::Question> questions;
  QString saveAs;

private:
  FreshHome mHome;
  QWidget mHost;
  std::unique_ptr<JobResultPanel> mPanel;
};

TEST_F(JobResultPanelTest, EveryCommandIsLeftToThePanelOnShow) {
  JobResultPanel& results = panel();
  saveAs = path("any");
  onShow = false;
  for (const Export& e : kExports) EXPECT_FALSE((results.*e.command)()) << e.name;
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(entriesAsked + leaveAsked, 0) << "no rule asked";
  EXPECT_TRUE(told.isEmpty());
  EXPECT_FALSE(QFile::exists(saveAs));

  onShow = true;
  saveAs.clear();  // cancelled
  for (const Export& e : kExports) EXPECT_TRUE((results.*e.command)()) << e.name;
  EXPECT_EQ(dialogs(), kExports.size());
}

// The owner's refusal comes before any dialog and only for the exports that carry the
// measurements out; a job without patches is told so rather than refused.
TEST_F(JobResultPanelTest, MeasurementsThatMayNotLeaveAreRefusedBeforeAnyDialog) {
  JobResultPanel& results = panel();
  mayLeave = false;
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    questions.clear();
    told.clear();
    leaveAsked = 0;
    EXPECT_TRUE((results.*e.command)());
    EXPECT_EQ(leaveAsked, e.leavesMeasurements ? 1 : 0);
    EXPECT_EQ(told, e.leavesMeasurements ? QStringList{"refused"} : QStringList{});
    EXPECT_EQ(dialogs(), e.leavesMeasurements ? 0 : 1);
  }

  mViews.bar->setPatchSet(std::make_shared<PatchSet>());
  told.clear();
  leaveAsked = 0;
  EXPECT_TRUE(results.exportQCResults());
  EXPECT_EQ(told, QStringList{"no data"});
  EXPECT_EQ(leaveAsked, 0);
}

// The dashboard's entries are written into the job the owner names; the job shown keeps its own.
TEST_F(JobResultPanelTest, TheEntriesGoIntoTheJobTheOwnerNames) {
  JobResultPanel& results = panel();
  entriesJob = JobExports::copyOf(job);
  mViews.dashboard->setComment("Second run");
  mViews.dashboard->setMetadata({{"Press", "4"}});
  saveAs = path("job.vexom");
  ASSERT_TRUE(results.exportQCResults());
  EXPECT_EQ(entriesAsked, 1);
  EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
  const auto read = PatchSet::LoadJobFile(saveAs);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count(), 3);
  EXPECT_EQ(read->Notes, "Second run");
  EXPECT_EQ(entriesJob->Notes, "Second run");
  EXPECT_EQ(job->Notes, "");
  EXPECT_TRUE(job->getMetadata().isEmpty());
}

TEST_F(JobResultPanelTest, ACSVNameTakesItsExtensionAsTheOwnerWants) {
  for (const bool extension : {false, true}) {
    SCOPED_TRACE(extension);
    saveAs = path(extension ? "with" : "without");
    ASSERT_TRUE(panel(extension).exportCSV());
    EXPECT_TRUE(QFile::exists(saveAs + (extension ? ".csv" : "")));
  }
}

// Each view draws the patch shown: a view the panel left out would stay as it was.
TEST_F(JobResultPanelTest, APatchIsShownOnEveryView) {
  JobResultPanel& results = panel();
  const auto views = resultViews();
  QList<QImage> before;
  for (const auto& [name, view] : views) before << view->grab().toImage();
  results.showPatch(job->getAllPatches().at(1), job.get());
  QApplication::processEvents();
  for (qsizetype i = 0; i < views.size(); ++i)
    EXPECT_TRUE(views[i].second->grab().toImage() != before[i]) << views[i].first << " shows no patch";
}

// Bound by name, each item runs its command; the template needs rows, the others measurements
// that may leave, and the library manager's two items are never a job panel's.
TEST_F(JobResultPanelTest, TheExportItemsRunTheirCommandsAndAreEnabledByWhatTheyNeed) {
  QMenuBar bar;
  QMenu* menu = bar.addMenu(QStringLiteral("Export"));
  const QStringList names{"ExportExportColorBarTemplate", "ExportExportQCResults", "ExportkSaveTabDelim",
                          "ExportSaveCSV", "ExportSaveMSExcel", "ExportSaveToCXF", "ExportLibrary", "ExportASE"};
  for (const QString& name : names) menu->addAction(name)->setObjectName(name);
  MenuItems::setApplicationMenuBar(&bar);
  JobResultPanel& results = panel();
  QWidget owner;
  PanelMenus::bind(&owner, results.exportBindings(), [] {});
  mayLeave = false;
  for (QAction* item : menu->actions()) item->trigger();
  EXPECT_EQ(dialogs(), 2) << "the template and CxF3";
  EXPECT_EQ(told, QStringList(4, "refused"));

  const auto enabled = [menu] {
    QStringList items;
    for (QAction* item : menu->actions())
      if (item->isEnabled()) items << item->objectName();
    return items;
  };
  JobResultPanel::enableExports(true, false);
  EXPECT_EQ(enabled(), QStringList{"ExportExportColorBarTemplate"});
  JobResultPanel::enableExports(false, true);
  EXPECT_EQ(enabled(), names.mid(1, 5));
  JobResultPanel::enableExports(true, true);
  EXPECT_EQ(enabled(), names.mid(0, 6));
}

}  // namespace
