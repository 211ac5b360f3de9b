// The record view: jobs handed over, the title bar over a patch, the status indicator and the
// view panel, and the menu items the browser enables.
#include <QAction>
#include <QMenuBar>

#include "HistoryControlFixture.h"
#include "colour/CMCMYK.h"
#include "colour/T7NCMScreen.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "controls/MenuItems.h"
#include "controls/RoundRectangle.h"
#include "controls/ThemeLabel.h"
#include "job_results/ColorMeasurementDashboard.h"

namespace {

using PatchSetPtr = HistoryControl::PatchSetPtr;

constexpr int kG7Page = 5;

// A history browser bound to a menu bar of the items it takes part in.
class HistoryRecordViewTest : public HistoryTest {
protected:
  void SetUp() override {
    QMenu* file = mBar.addMenu(QStringLiteral("File"));
    for (const char* name : {"FileSaveColorBar", "FilePrint", "FileResumemeasurements", "ExportExportQCResults",
                             "ExportExportColorBarTemplate", "ExportSaveToCXF", "ExportSaveMSExcel", "ExportSaveCSV",
                             "ExportkSaveTabDelim", "ExportLibrary", "ExportASE"})
      file->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    MenuItems::setApplicationMenuBar(&mBar);
    HistoryTest::SetUp();
  }

  void openMenuBar() { emit mBar.actions().first()->menu()->aboutToShow(); }
  QStringList enabledItems() const {
    QStringList enabled;
    for (QAction* item : mBar.actions().first()->menu()->actions())
      if (item->isEnabled()) enabled << item->objectName();
    return enabled;
  }

  // A job of one patch whose reference is the Lab value, or of no patch at all.
  static PatchSetPtr jobOf(const std::shared_ptr<CMColor>& reference, const QString& title = QStringLiteral("Cyan 100")) {
    auto job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Job");
    if (!reference) return job;
    auto patch = ColorBarPatchDefinition::CreateGenericReference(reference, 100);
    patch->Title = title;
    job->addPatch(patch, false);
    return job;
  }

  static std::shared_ptr<CMLab> lab(double L, double a, double b) {
    return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
  }

  QString title() const { return history->theTitle()->text(); }
  QColor titleColour() const { return T7NGUI::themeColor(history->theTitle()->textColor()); }
  QColor swatchFill() const {
    return T7NGUI::themeColor(history->findChild<RoundRectangle*>(QStringLiteral("CurrentSwatch"))->FillColor);
  }
  PagePanel* viewPanel() const { return history->findChild<PagePanel*>(QStringLiteral("PagePanel1")); }

  QMenuBar mBar;
};

// The bar takes the reference's screen colour and the text its contrast colour by L*; the
// profile of a process value is named without its extension.
TEST_F(HistoryRecordViewTest, TheTitleBarFollowsTheSelectedPatchAndItsReference) {
  const QColor neutralText(1, 1, 1), neutralFill(254, 254, 254);
  struct Case {
    const char* name;
    PatchSetPtr job;
    QString profile;
    QString title;
    std::optional<QColor> text;  // none: the neutral colours
  };
  const QList<Case> cases{
      {"L* exactly 70 takes light text", jobOf(lab(70, 0, 0)), {}, "Cyan 100", QColor(245, 245, 245)},
      {"L* just above 70 takes dark text", jobOf(lab(70.01, 0, 0)), {}, "Cyan 100", QColor(10, 10, 10)},
      {"profile without extensions", jobOf(lab(50, 60, -40)), " Press.icm.icc ", "Cyan 100 (Press)",
       QColor(245, 245, 245)},
      {"only the last .icm goes after .icc", jobOf(lab(50, 60, -40)), "Press.icc.icm",
       "Cyan 100 (Press.icc)", QColor(245, 245, 245)},
      {"no patch", jobOf(nullptr), {}, "No patch selected", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.job->count() > 0 && !c.profile.isEmpty()) {
      auto cmyk = std::make_shared<CMCMYK>(100, 0, 0, 0);
      cmyk->iccProfileName = c.profile;
      c.job->getAllPatches().first()->ProcessValue = cmyk;
    }
    history->TheColorBar()->setPatchSet(c.job);
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(titleColour(), c.text.value_or(neutralText));
    if (c.text) {
      EXPECT_EQ(swatchFill(), T7NCM::ScreenSimulation(c.job->getAllPatches().first()->ReferenceLab()));
    } else {
      EXPECT_EQ(swatchFill(), neutralFill);
    }
  }
}

// A name longer than the bar at a small screen's width keeps its start and ends in an ellipsis
// inside the bar, left of the cross, with the whole name as its tooltip; a short one shows whole.
TEST_F(HistoryRecordViewTest, ALongPatchNameEndsInAnEllipsisInsideTheBarAndShowsWholeAsItsTooltip) {
  const QString longName = "Pantone 7621 C Reflex Blue Extra Gloss Varnish Second Pass Lot 4471";
  history->window()->resize(1180, 760);
  history->TheColorBar()->setPatchSet(jobOf(lab(50, 60, -40), longName));
  QApplication::processEvents();
  const ThemeLabel* label = history->theTitle();
  const auto* bar = history->findChild<RoundRectangle*>(QStringLiteral("CurrentSwatch"));
  EXPECT_EQ(label->text(), longName);
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
  EXPECT_TRUE(longName.startsWith(label->shownText().chopped(1))) << label->shownText().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
  EXPECT_TRUE(bar->rect().contains(label->geometry())) << label->geometry().right() << " of " << bar->width();
  EXPECT_EQ(label->toolTip(), longName);

  history->TheColorBar()->setPatchSet(jobOf(lab(50, 60, -40)));
  EXPECT_EQ(label->shownText(), "Cyan 100");
  EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(HistoryRecordViewTest, TheStatusOpensTheG7PageUnderItsOwnTitleAndTheCrossLeadsBack) {
  history->TheColorBar()->setPatchSet(jobOf(lab(90, 0, 0)));
  Canvas* cross = history->exitbutton();
  EXPECT_FALSE(cross->isVisible());

  history->statusButton()->MouseUp();
  EXPECT_EQ(viewPanel()->currentIndex(), kG7Page);
  EXPECT_EQ(title(), QStringLiteral("Overall results"));
  EXPECT_EQ(swatchFill(), QColor(254, 254, 254));
  EXPECT_TRUE(cross->isVisible());

  cross->MouseUp();
  EXPECT_EQ(viewPanel()->currentIndex(), 0);
  EXPECT_EQ(title(), QStringLiteral("Cyan 100"));
  EXPECT_FALSE(cross->isVisible());
}

TEST_F(HistoryRecordViewTest, TheDashboardsRequestsOpenTheirViewsAndAPatchKeepsTheViewOnShow) {
  const PatchSetPtr job = jobOf(lab(50, 20, 20));
  history->TheColorBar()->setPatchSet(job);
  ColorMeasurementDashboard* dashboard = history->ColorMeasurementDashboard1();
  emit dashboard->showSpectralCurve();
  EXPECT_EQ(viewPanel()->currentIndex(), 1);
  emit dashboard->showLCHGraph();
  EXPECT_EQ(viewPanel()->currentIndex(), 2);
  emit dashboard->ShowDensityDeltaE();
  EXPECT_EQ(viewPanel()->currentIndex(), 3);
  emit dashboard->ShowNumbers();
  EXPECT_EQ(viewPanel()->currentIndex(), 4);

  history->TheColorBar()->setSelectedPatch(job->getAllPatches().first());
  EXPECT_EQ(viewPanel()->currentIndex(), 4);
  EXPECT_EQ(title(), QStringLiteral("Cyan 100"));
}

TEST_F(HistoryRecordViewTest, JobsHandedOverShowTheDashboardWithTheNamedPatchSelected) {
  auto job = std::make_shared<PatchSet>();
  job->stamp = QDateTime(QDate(2026, 3, 12), QTime(14, 5));
  for (const auto& patch : {processPatch(0), processPatch(1), processPatch(2)}) job->addPatch(patch, false);
  showSearchPage();
  viewPanel()->setCurrentIndex(3);

  history->LoadJobsToHistory({job}, job->getAllPatches().at(1)->generalized());

  EXPECT_EQ(history->PagePanel2()->currentIndex(), 0);
  EXPECT_EQ(viewPanel()->currentIndex(), 0);
  EXPECT_EQ(history->currentRecordIdx, 0);
  EXPECT_EQ(history->TheColorBar()->getSelectedPatch(), job->getAllPatches().at(1));
  EXPECT_EQ(history->records.first()->jobDate, job->stamp);
}

// A row whose data is not a job: the record view says so instead of showing an empty job.
TEST_F(HistoryRecordViewTest, AJobThatCannotBeDecodedShowsNoSelection) {
  history->LoadJobsToHistory({jobOf(lab(50, 0, 0))}, {});
  jobStore.history()
      ->prepare(
          "insert into history (id, stamp, title, data) values ('broken', '2026-03-12 14:05:00', 'Broken', "
          "'{not json')")
      .step();
  // Read as the search reads it, so that the record decodes its job from the store's history.
  const auto record = T7NApp::JobHistory::GetHistoryRowByID(portal, QStringLiteral("broken"), false, {});
  ASSERT_TRUE(record);
  history->records = {record};
  history->currentRecordIdx = 0;

  history->updateHistoryControls();

  EXPECT_EQ(history->theRecordTitle()->text(), QStringLiteral("No selection"));
  EXPECT_EQ(history->TheColorBar()->RowCount(), 0);
  EXPECT_EQ(title(), QStringLiteral("No patch selected"));
}

// The seven job items need patches; print and resume a job of the list on show; the library
// manager's two items are never the browser's.
TEST_F(HistoryRecordViewTest, TheMenuBarOffersWhatTheShownJobAllows) {
  const QStringList jobItems{"FileSaveColorBar",  "ExportExportQCResults", "ExportExportColorBarTemplate",
                             "ExportSaveToCXF",   "ExportSaveMSExcel",     "ExportSaveCSV",
                             "ExportkSaveTabDelim"};
  for (QAction* item : mBar.actions().first()->menu()->actions()) item->setEnabled(true);
  history->LoadJobsToHistory({jobOf(lab(50, 0, 0)), jobOf(lab(60, 0, 0))}, {});
  struct Case {
    const char* name;
    qint64 index;
    QStringList enabled;
  };
  const QList<Case> cases{
      {"the last job on show", 1, jobItems + QStringList{"FilePrint", "FileResumemeasurements"}},
      {"none chosen", -1, jobItems},
      {"an index past the list", 2, jobItems + QStringList{"FileResumemeasurements"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history->currentRecordIdx = c.index;
    openMenuBar();
    QStringList expected = c.enabled;
    expected.sort();
    QStringList enabled = enabledItems();
    enabled.sort();
    EXPECT_EQ(enabled, expected);
  }

  history->LoadJobsToHistory({jobOf(nullptr)}, {});
  openMenuBar();
  EXPECT_EQ(enabledItems(), (QStringList{"FilePrint", "FileResumemeasurements"})) << "a job without patches";

  // Without opening the menu: a shortcut must not find print or resume offered for a job gone.
  for (QAction* item : mBar.actions().first()->menu()->actions()) item->setEnabled(true);
  history->LoadJobsToHistory({}, {});
  EXPECT_TRUE(enabledItems().isEmpty()) << enabledItems().join(", ").toStdString();

  history->isShowing = false;
  for (QAction* item : mBar.actions().first()->menu()->actions()) item->setEnabled(true);
  openMenuBar();
  EXPECT_EQ(enabledItems().size(), 11) << "left as the panel on show set them";
}

}  // namespace
