// The trend page on the road: saved jobs of the loaded bar charted from the QC panel, and a bar
// of the variability chart pressed by the user opening its two sheets in the history browser.
#include <QTest>

#include "MainGUIFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "history/HistoryControl.h"
#include "job_history/JobHistory.h"
#include "model/PatchSet.h"
#include "qc/ColorTool.h"
#include "trends/VariabilityReportDisplay.h"
#include "trends/trending.h"

namespace {

class TrendRoadTest : public MainGUITest {
protected:
  // Three spot colours measured a little lighter on every sheet; sheets an hour apart.
  static std::shared_ptr<PatchSet> sheet(int number) {
    auto set = std::make_shared<PatchSet>();
    const double aims[][3] = {{65, 45, 60}, {40, 10, -50}, {55, -50, 30}};
    const char* names[] = {"Orange", "Blue", "Green"};
    for (int i = 0; i < 3; ++i) {
      auto patch = spotPatch(names[i]);
      patch->Title = names[i];
      patch->ProcessLab = lab(aims[i][0], aims[i][1], aims[i][2]);
      set->addPatch(patch, true);
      patch->simpleSample = lab(aims[i][0] + number * (i + 1) * 0.7, aims[i][1], aims[i][2]);
      patch->ping();
    }
    set->stamp = QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(3600 * number);
    return set;
  }
};

TEST_F(TrendRoadTest, APressedVariabilityBarOpensItsTwoSheetsInTheHistoryBrowser) {
  make();
  auto* qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
  // Four sheets of the loaded bar in the panel's list of recent jobs, checked as after a save.
  qc->TheColorBar()->setPatchSet(sheet(0));
  for (int number = 0; number < 4; ++number) qc->recent.append(sheet(number));
  qc->checkCanGraph();
  QApplication::processEvents();
  ASSERT_TRUE(qc->GraphButton()->isEnabled());
  QTest::mouseClick(qc->GraphButton(), Qt::LeftButton);
  ASSERT_EQ(qc->PagePanel2()->currentIndex(), 1);
  QApplication::processEvents();

  VariabilityReportDisplay* chart = qc->trending1()->VariabilityReportDisplay1();
  ASSERT_TRUE(chart->isVisible());
  ASSERT_EQ(chart->labels(), (QStringList{"1 - 2", "2 - 3", "3 - 4"}));
  // Blue's bar between sheets 2 and 3.
  const QPointF top = *chart->valuePoint(1, 1);
  answer(QStringLiteral("T7NMessageBoxConfirm"), true);
  QTest::mouseClick(chart, Qt::LeftButton, {}, (top + QPointF(0, 3)).toPoint());

  ASSERT_EQ(asked(QStringLiteral("T7NMessageBoxConfirm")),
            QStringList{"Confirm|Do you want to view the measurements from sheet 2 and 3 in the history tool?\n"});
  EXPECT_EQ(window->ToolTab->currentIndex(), Shell::MainGUI::HistoryPage);
  auto* history = static_cast<HistoryControl*>(window->tools[Shell::MainGUI::HistoryPage]);
  ASSERT_EQ(history->records.size(), 2);
  EXPECT_EQ(history->records[0]->job(), qc->recent[1]);
  EXPECT_EQ(history->records[1]->job(), qc->recent[2]);
}

}  // namespace
