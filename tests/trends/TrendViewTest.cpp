// The trend view: its list of tests, which keys each test plots, the layout under resizing, the
// two sheets opened from the variability chart, and its pictures in both appearances.
#include <QTest>

#include "TrendFixture.h"
#include "controls/ListBox.h"
#include "controls/MainGUIHook.h"
#include "controls/ThemeLabel.h"
#include "platform/ModalQuestions.h"
#include "trends/Scatter.h"
#include "trends/ScatterColumn.h"
#include "trends/VariabilityReportDisplay.h"
#include "trends/trending.h"
#include "support/ScreenshotsFixture.h"

namespace {

using Type = TrendChart::TestType;

class TrendViewTest : public TrendTest {
protected:
  void SetUp() override {
    TrendTest::SetUp();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question.text);
      return answer;
    });
    MainGUI::setCurrent(&mainWindow);
    MainGUI::Actions actions;
    actions.LoadJobsToHistory = [this](const MainGUI::Jobs& jobs, const QString& key) { opened.append({jobs, key}); };
    MainGUI::setActions(actions);
    view = std::make_unique<trending>();
  }
  void TearDown() override {
    view.reset();
    TrendTest::TearDown();
  }
  void choose(Type test) {
    for (int row = 0; row < view->theTest()->count(); ++row)
      if (view->theTest()->item(row)->data(Qt::UserRole).toInt() == int(test)) view->theTest()->setCurrentRow(row);
  }
  QStringList plottedKeys() const {
    QStringList keys;
    for (const auto& series : view->TrendChart1()->series()) keys.append(std::any_cast<QString>(series.tag));
    return keys;
  }
  // Presses the variability point of the first colour between used jobs i and j.
  void pressPoint(qint64 i, qint64 j) {
    const auto data = std::any_cast<std::shared_ptr<deData>>(view->VariabilityReportDisplay1()->series()[0].tag);
    emit view->VariabilityReportDisplay1()->selectedPoint(data, std::make_shared<DeDataPoint>(data->gColor, i, j, 1.0));
  }

  QWidget mainWindow;
  std::unique_ptr<trending> view;
  QStringList questions;
  QVariant answer = true;
  QList<std::pair<MainGUI::Jobs, QString>> opened;
};

TEST_F(TrendViewTest, TheTestsStandInTheirOrderWithDeltaESelected) {
  const int order[] = {0, 1, 2, 3, 4, 5, 10, 11, 9, 7, 17, 12, 13, 14, 15, 16, 8, 6, 18};
  ASSERT_EQ(view->theTest()->count(), 19);
  for (int row = 0; row < 19; ++row) {
    EXPECT_EQ(view->theTest()->item(row)->data(Qt::UserRole).toInt(), order[row]) << row;
    EXPECT_EQ(view->theTest()->item(row)->text(), TrendChart::TestTypeToString(Type(order[row])));
  }
  EXPECT_EQ(view->theTest()->currentRow(), 0);
  EXPECT_EQ(view->getTestType(), Type::DeltaE);
  EXPECT_TRUE(view->TrendChart1()->series().isEmpty());
}

TEST_F(TrendViewTest, KeysInOrderOfFirstAppearanceAndWhichTestsPlotThem) {
  Jobs jobs = run({1, 2, 3});
  sampleAs(jobs[0]->getAllPatches()[1], std::nullopt);  // blue unmeasured on the first sheet only
  const Patch late = spotAiming({"Violet", 35, 30, -40});
  jobs[1]->addPatch(late, true);
  sampleAs(late, std::array<double, 3>{36, 30, -40});
  view->BuildData(jobs);

  const QString orange = keyOf(jobs[0], 0), blue = keyOf(jobs[0], 1), green = keyOf(jobs[0], 2);
  EXPECT_EQ(view->keys(), (QStringList{orange, blue, green, late->generalized()}));
  // The first job's patches stand for the keys: blue was not measured there.
  EXPECT_EQ(plottedKeys(), (QStringList{orange, green, late->generalized()}));
  // Tests reading the sample need it on the representative patch as well.
  choose(Type::LStar);
  EXPECT_EQ(plottedKeys(), (QStringList{orange, green, late->generalized()}));
  choose(Type::DotGain);  // no tints on this bar: the chart is asked with no keys
  EXPECT_TRUE(plottedKeys().isEmpty());
  EXPECT_EQ(view->TrendChart1()->jobs().size(), 0);

  // A rebuild keeps the chosen test; the scatter column shows the values of that test.
  choose(Type::DeltaL);
  view->BuildData(jobs);
  EXPECT_EQ(view->getTestType(), Type::DeltaL);
  EXPECT_EQ(view->ScatterColumn1()->count(), 3);
  EXPECT_TRUE(view->ScatterColumn1()->ctrls()[0]->Stats()->text().startsWith("Delta L*\nMin: 1.00, max: 3.00"));
  // Another test redraws only the trend chart.
  choose(Type::Density);
  EXPECT_TRUE(view->ScatterColumn1()->ctrls()[0]->Stats()->text().startsWith("Delta L*"));
  EXPECT_EQ(view->getDataSetForGeneralized("  "), std::nullopt);
  EXPECT_EQ(view->getDataSetForGeneralized(orange), QList<double>());  // no densities measured
}

TEST_F(TrendViewTest, AJobWithoutSamplesAndAnEmptyList) {
  Jobs jobs = run({1, 2});
  jobs.insert(1, job(start().addSecs(1800), {}));
  view->BuildData(jobs);
  ASSERT_EQ(view->TrendChart1()->series().size(), 3);
  EXPECT_TRUE(std::isnan(view->TrendChart1()->series()[0].values[1]));
  EXPECT_EQ(view->getDataSetForGeneralized(keyOf(jobs[0], 0))->size(), 2);
  EXPECT_EQ(view->VariabilityReportDisplay1()->labels(), (QStringList{"1 - 2", "2 - 3"}));

  const auto leftover = std::any_cast<std::shared_ptr<deData>>(view->VariabilityReportDisplay1()->series()[0].tag);
  view->BuildData({});
  EXPECT_TRUE(view->jobs().isEmpty());
  EXPECT_TRUE(view->keys().isEmpty());
  EXPECT_TRUE(view->TrendChart1()->series().isEmpty());
  // Nothing of the jobs before stays to be pressed.
  EXPECT_TRUE(view->VariabilityReportDisplay1()->series().isEmpty());
  EXPECT_TRUE(view->VariabilityReportDisplay1()->labels().isEmpty());
  EXPECT_EQ(view->ScatterColumn1()->count(), 0);
  emit view->VariabilityReportDisplay1()->selectedPoint(leftover, std::make_shared<DeDataPoint>(leftover->gColor, 0, 1, 1.0));
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
}

// The list requires a selection: Ctrl+click and Ctrl+Space on the chosen test, or a press below
// the rows, keep it, so that the chart still shows after the next rebuild.
TEST_F(TrendViewTest, TheChosenTestStaysChosenWhateverTheUserPresses) {
  const Jobs jobs = run({1, 2, 3});
  view->resize(1229, 556);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->BuildData(jobs);
  ListBox* tests = view->theTest();
  const QPoint first = tests->visualItemRect(tests->item(0)).center();
  QTest::mouseClick(tests->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
  EXPECT_EQ(tests->selectedItems().size(), 1);
  tests->setFocus();
  QTest::keyClick(tests, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(tests->selectedItems().size(), 1);
  view->BuildData(jobs);
  EXPECT_EQ(view->getTestType(), Type::DeltaE);
  EXPECT_FALSE(view->TrendChart1()->series().isEmpty());
  // Another row is chosen as before.
  const QPoint second = tests->visualItemRect(tests->item(1)).center();
  QTest::mouseClick(tests->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(tests->currentRow(), 1);
  EXPECT_EQ(tests->selectedItems().size(), 1);
}

TEST_F(TrendViewTest, TwoSheetsOpenInTheHistoryOnlyWhenConfirmed) {
  const Jobs jobs = run({0, 1, 2, 3, 4});
  view->BuildData(jobs);
  pressPoint(2, 3);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], "Do you want to view the measurements from sheet 3 and 4 in the history tool?\n");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, (MainGUI::Jobs{jobs[2], jobs[3]}));
  EXPECT_EQ(opened[0].second, keyOf(jobs[0], 0));

  answer = false;
  pressPoint(0, 4);
  EXPECT_EQ(questions.size(), 2);
  EXPECT_EQ(opened.size(), 1);

  for (const auto& [i, j] : {std::pair<qint64, qint64>{2, 2}, {-1, 3}, {1, 5}}) pressPoint(i, j);
  EXPECT_EQ(questions.size(), 2);
}

// A job that does not fit the first is left out of the report: the sheets come from the report's
// own jobs and carry their numbers in the trend.
TEST_F(TrendViewTest, SheetsComeFromTheJobsTheReportUsed) {
  Jobs jobs = run({0, 1, 2});
  auto other = current()->Copy();
  other->DeltaEType = T7NCM::DeltaETypes::CIE94;
  jobs[1]->setTolerances(other);
  view->BuildData(jobs);
  pressPoint(0, 1);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, (MainGUI::Jobs{jobs[0], jobs[2]}));
  EXPECT_EQ(questions[0], "Do you want to view the measurements from sheet 1 and 3 in the history tool?\n");
}

TEST_F(TrendViewTest, GrowingTheViewStretchesTheTrendAndKeepsThePrecisionColumnWide) {
  view->resize(1229, 556);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const QRect chart = view->TrendChart1()->geometry(), list = view->theTest()->geometry();
  const QRect variability = view->VariabilityReportDisplay1()->geometry();
  const QRect column = view->ScatterColumn1()->geometry();
  view->resize(1229 + 100, 556 + 80);
  EXPECT_EQ(view->TrendChart1()->size(), chart.size() + QSize(100, 80));
  EXPECT_EQ(view->theTest()->size(), list.size() + QSize(0, 80));
  EXPECT_EQ(view->VariabilityReportDisplay1()->size(), variability.size() + QSize(100, 0));
  EXPECT_EQ(view->VariabilityReportDisplay1()->parentWidget()->y(), 290 + 80);
  EXPECT_EQ(view->ScatterColumn1()->size(), column.size() + QSize(0, 80));
  EXPECT_EQ(view->ScatterColumn1()->parentWidget()->x(), 898 + 100);
}

class TrendViewScreenshotsTest : public ScreenshotsOf<TrendViewTest> {};

TEST_P(TrendViewScreenshotsTest, TheViewWithEachChart) {
  Jobs jobs = run({0.4, 1.1, -0.6, 2.2, 0.9, 1.7});
  // Each colour drifts its own way, so that every line and bar can be told apart.
  for (qsizetype i = 0; i < jobs.size(); ++i) {
    for (qsizetype k = 1; k < 3; ++k) {
      const Aim aim = aims()[k];
      sampleAs(jobs[i]->getAllPatches()[k],
               std::array<double, 3>{aim.L + std::sin(double(i + 3 * k)) * 1.5, aim.a + k * 0.4, aim.b});
    }
  }
  sampleAs(jobs[3]->getAllPatches()[1], std::nullopt);
  auto window = host(1269, 596);
  view->setParent(window.get());
  view->setGeometry(20, 20, 1229, 556);
  view->show();
  view->BuildData(jobs);
  save(*window, "trend-view-delta-e");
  choose(Type::DeltaL);
  save(*window, "trend-view-delta-l");
  (void)view.release();  // the window deletes it
}

// Far more sheets than the chart has pixel columns: each line drawn as a band over the columns
// it crosses, Blue's unmeasured sheets left open, the date labels thinned and kept inside.
TEST_P(TrendViewScreenshotsTest, ACrowdedTrendChart) {
  static const Jobs jobs = [] {
    Jobs made;
    const QList<Aim> bar = aims();
    for (int i = 0; i < 450; ++i) {
      QList<Sample> samples;
      for (qsizetype k = 0; k < bar.size(); ++k) {
        const double shift = std::sin(i * 0.37 + k * 2.0) * (0.5 + k * 0.4) + (k - 1) * 1.5 + i / 300.0;
        samples.append(i >= 200 && i < 240 && k == 1 ? Sample() : Sample(std::array<double, 3>{bar[k].L + shift, bar[k].a, bar[k].b}));
      }
      made.append(job(start().addSecs(3600 * i), samples));
    }
    return made;
  }();
  auto window = host(460, 211);
  TrendChart chart(window.get());
  chart.setGeometry(20, 20, 420, 171);
  QStringList keys;
  for (qsizetype k = 0; k < 3; ++k) keys.append(keyOf(jobs[0], k));
  chart.buildData(jobs, keys, Type::DeltaL, true);
  ASSERT_GT(chart.labels().size(), 400);
  save(*window, "trend-chart-crowded");
}

INSTANTIATE_TEST_SUITE_P(Appearances, TrendViewScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
