// The variability report (every pair of compatible jobs per colour, in job order and worst first)
// and its bar chart: categories, gaps for missing pairs, bar colours and the pressed bar's point.
#include <QTest>
#include <cmath>

#include "TrendFixture.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "trends/VariabilityReport.h"
#include "trends/VariabilityReportDisplay.h"

namespace {

using Pairs = QList<std::pair<qint64, qint64>>;

// Reduces a series to its job index pairs in list order, so that one comparison checks both which
// pairs exist and how they are sorted. The indices count positions among the report's used jobs,
// not in the list handed to its constructor.
Pairs pairsOf(const QList<deData::Point>& points) {
  Pairs pairs;
  for (const auto& point : points) pairs.append({point->idx1, point->idx2});
  return pairs;
}

class VariabilityTest : public TrendTest {};

TEST_F(VariabilityTest, ThreeJobsInJobOrderAndWorstFirst) {
  // L* 50, 52, 55 around each aim: differences 2 (0-1), 5 (0-2) and 3 (1-2) under CIE76.
  const Jobs jobs = run({0, 2, 5});
  const VariabilityReport report(jobs);
  EXPECT_EQ(report.Count(), 3);
  ASSERT_EQ(report.Colors.size(), 3);
  const auto orange = report.GetDataSet(report.Colors[0].toUpper());  // letter case ignored
  ASSERT_TRUE(orange);
  EXPECT_EQ(orange->colorName, "Orange");
  // The worst order holds every measured pair by falling difference (5, 3, 2), while the job order
  // below keeps only neighbours, so pair 0-2 is missing there.
  EXPECT_EQ(pairsOf(orange->WorstOrder), (Pairs{{0, 2}, {1, 2}, {0, 1}}));
  EXPECT_EQ(pairsOf(orange->NaturalOrder), (Pairs{{0, 1}, {1, 2}}));
  EXPECT_EQ(orange->Count(), 2);
  // Total counts the pairs that gave a point, theCount the pairs possible among the used jobs: 3 *
  // 2 / 2 = 3. They agree here because every sheet was measured.
  EXPECT_EQ(orange->Total, 3);
  EXPECT_EQ(orange->theCount, 3);
  EXPECT_NEAR(orange->getWorstDE(0), 5, 1e-9);
  EXPECT_NEAR(orange->getWorstDE(1), 3, 1e-9);
  // Only two neighbouring pairs exist, so index 2 is past the end and answers -1, a value no real
  // difference can take; get() answers an index outside with null.
  EXPECT_EQ(orange->getDE(2), -1);
  EXPECT_FALSE(orange->get(-1));
  EXPECT_EQ(orange->get(1), orange->WorstOrder[1]);  // one point, two orders
  EXPECT_EQ(report.getColorName("missing"), QString());
  EXPECT_FALSE(report.getTemplateColor("missing"));
}

TEST_F(VariabilityTest, OnlyCompatibleMeasuredPairsMakePoints) {
  Jobs jobs = run({0, 1, 2, 3});
  sampleAs(jobs[2]->getAllPatches()[0], std::nullopt);  // orange not measured on sheet 3
  auto stranger = run({0}).first();
  // The formula is changed on a copy, so the current set keeps CIE76 and only this one job stops
  // matching the first.
  auto other = current()->Copy();
  other->DeltaEType = T7NCM::DeltaETypes::CIE94;
  stranger->setTolerances(other);
  jobs.insert(1, stranger);
  jobs.append(nullptr);
  const VariabilityReport report(jobs);
  EXPECT_EQ(report.usedJobs, (Jobs{jobs[0], jobs[2], jobs[3], jobs[4]}));
  EXPECT_EQ(report.unusedJobs, (Jobs{stranger, nullptr}));
  const auto orange = report.GetDataSet(report.Colors[0]);
  // After the stranger is dropped, the job without orange has used index 2. Neighbours 1-2 and 2-3
  // therefore have no point, and 1-3 does not take their place because it is no neighbouring pair.
  EXPECT_EQ(pairsOf(orange->NaturalOrder), (Pairs{{0, 1}}));
  EXPECT_EQ(orange->Total, 3);  // (0,1), (0,3), (1,3)
  // Four used jobs allow 4 * 3 / 2 = 6 pairs, whether orange was measured or not.
  EXPECT_EQ(orange->theCount, 6);

  // A single job is used and still gets its series, but has no partner to form a pair with.
  const VariabilityReport one(run({0}));
  EXPECT_EQ(one.Count(), 1);
  EXPECT_EQ(one.datasets.first()->Total, 0);
  EXPECT_EQ(VariabilityReport({}).Count(), 0);
}

TEST_F(VariabilityTest, FormulasThatGiveNoDifferenceMakeNoPoints) {
  Jobs jobs = run({0, 1});
  auto evaluated = current()->Copy();
  evaluated->DeltaEType = T7NCM::DeltaETypes::EvaluatedOnly;
  // Both jobs get the same set and so stay compatible. Otherwise the second would be left out and
  // the empty series would prove nothing about the formula.
  for (const auto& job : jobs) job->setTolerances(evaluated);
  const VariabilityReport report(jobs);
  EXPECT_EQ(report.Count(), 2);
  for (const auto& series : report.datasets) EXPECT_TRUE(series->WorstOrder.isEmpty());
}

// The twin has the same name and aim as the first patch and so the same key. Series are kept per
// patch, not merged per key, so a lookup by key reaches only the first of the two.
TEST_F(VariabilityTest, ARepeatedKeyHasTwoEqualSeriesAndTheFirstIsFound) {
  auto bar = job(start(), {});
  const Patch twin = spotAiming(aims()[0]);
  bar->addPatch(twin, true);
  const VariabilityReport report({bar});
  ASSERT_EQ(report.Colors.size(), 4);
  EXPECT_EQ(report.Colors[3], report.Colors[0]);
  EXPECT_EQ(report.GetDataSet(report.Colors[0]), report.datasets[0]);
}

class VariabilityChartTest : public TrendTest {
protected:
  // The base SetUp runs first because it selects CIE76, on which the expected bar heights rest.
  // The size is fixed so that the bars have room to be pressed.
  void SetUp() override {
    TrendTest::SetUp();
    chart = std::make_unique<VariabilityReportDisplay>();
    chart->resize(846, 226);
  }
  // The chart goes before the base fixture is taken down, the reverse of the order in SetUp.
  void TearDown() override {
    chart.reset();
    TrendTest::TearDown();
  }
  std::unique_ptr<VariabilityReportDisplay> chart;
};

TEST_F(VariabilityChartTest, ConsecutivePairsAreCategoriesAndAPressGivesThePoint) {
  const auto report = std::make_shared<VariabilityReport>(run({0, 2, 5}));
  chart->BuildData(report, true);
  EXPECT_EQ(chart->labels(), (QStringList{"1 - 2", "2 - 3"}));
  ASSERT_EQ(chart->series().size(), 3);
  EXPECT_EQ(chart->series()[1].label, "Blue");
  EXPECT_EQ(chart->series()[1].type, SeriesChart::DrawType::Bar);

  QList<std::pair<std::shared_ptr<deData>, std::shared_ptr<DeDataPoint>>> pressed;
  QObject::connect(chart.get(), &VariabilityReportDisplay::selectedPoint,
                   [&](const auto& data, const auto& point) { pressed.append({data, point}); });
  chart->show();
  // The press is aimed at widget coordinates, so the chart has to be on screen before a bar's
  // position is asked for.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
  const QPointF secondBlue = *chart->valuePoint(1, 1);
  // valuePoint(1, 1) is the top of Blue's bar for sheets 2 and 3. Since y grows downwards, three
  // pixels more land inside the bar and not on its edge.
  QTest::mouseClick(chart.get(), Qt::LeftButton, {}, (secondBlue + QPointF(0, 3)).toPoint());
  ASSERT_EQ(pressed.size(), 1);
  // The signal hands out the report's own series object, not a copy, and the point carries indices
  // from zero: 1 and 2 for the label "2 - 3".
  EXPECT_EQ(pressed[0].first, report->datasets[1]);
  EXPECT_EQ(pressed[0].second->idx1, 1);
  EXPECT_EQ(pressed[0].second->idx2, 2);

  // Worst first: as many bars as consecutive pairs, the largest first, no categories.
  chart->BuildData(report, false);
  EXPECT_FALSE(chart->isNaturalOrder);
  EXPECT_TRUE(chart->labels().isEmpty());
  EXPECT_EQ(chart->series()[0].values.size(), 2);
  EXPECT_NEAR(chart->series()[0].values[0], 5, 1e-9);
  QTest::mouseClick(chart.get(), Qt::LeftButton, {}, (chart->valuePoint(0, 0)->toPoint() + QPoint(0, 3)));
  ASSERT_EQ(pressed.size(), 2);
  // Of three jobs only the pair 0-2 lies two apart, so this identifies the bar of height 5 as the
  // one pressed.
  EXPECT_EQ(pressed[1].second->idx2 - pressed[1].second->idx1, 2);
}

// A sheet without a sample leaves its two pairs empty; the later bars stay at their own pairs.
TEST_F(VariabilityChartTest, AMissingPairIsAGapAtItsOwnCategory) {
  Jobs jobs = run({0, 2, 5, 6});
  // Orange is missing at index 1, which empties pairs 0-1 and 1-2. Pair 2-3 still gives 6 - 5 = 1
  // in the third place, and Blue, measured everywhere, gives 5 - 2 = 3 in the second.
  sampleAs(jobs[1]->getAllPatches()[0], std::nullopt);
  chart->BuildData(std::make_shared<VariabilityReport>(jobs), true);
  EXPECT_EQ(chart->labels(), (QStringList{"1 - 2", "2 - 3", "3 - 4"}));
  const QList<double> orange = chart->series()[0].values;
  ASSERT_EQ(orange.size(), 3);
  EXPECT_TRUE(std::isnan(orange[0]));
  EXPECT_TRUE(std::isnan(orange[1]));
  EXPECT_NEAR(orange[2], 1, 1e-9);
  EXPECT_NEAR(chart->series()[1].values[1], 3, 1e-9);
}

TEST_F(VariabilityChartTest, NoReportOrOneJobLeavesNoCategories) {
  // A null report clears the chart, yet the order flag still follows the argument.
  chart->BuildData(nullptr, false);
  EXPECT_TRUE(chart->series().isEmpty());
  EXPECT_FALSE(chart->isNaturalOrder);
  chart->BuildData(std::make_shared<VariabilityReport>(run({0})), true);
  EXPECT_EQ(chart->series().size(), 3);
  EXPECT_TRUE(chart->series()[0].values.isEmpty());
  EXPECT_TRUE(chart->labels().isEmpty());
}

TEST_F(VariabilityChartTest, BarColours) {
  using PT = PatchTypes;
  const auto bar = [](PT type, std::shared_ptr<CMLab> reference, std::shared_ptr<cmSpectral> sample) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = type;
    patch->ProcessLab = std::move(reference);
    auto set = std::make_shared<PatchSet>();
    set->addPatch(patch, true);
    if (sample) patch->setSampleValue(sample);
    return set;
  };
  // Black and substrate ignore their reference and take a colour that contrasts with the
  // appearance. A spot takes its reference first, then its sample, and white when it has neither.
  struct Case {
    const char* what;
    PatchSetPtr job;
    QColor light, dark;
  };
  const auto reading = orange();
  const QColor measured = T7NCM::ScreenSimulation(reading->ToLab());
  const QColor aimed = T7NCM::ScreenSimulation(lab(70, -20, 10));
  const Case cases[] = {
      {"black", bar(PT::Black, lab(20, 0, 0), nullptr), QColor(1, 1, 1), QColor(255, 255, 255)},
      {"substrate", bar(PT::Substrate, lab(95, 0, 2), nullptr), QColor(1, 1, 1), QColor(255, 255, 255)},
      {"spot without reference", bar(PT::Spot, nullptr, reading), measured, measured},
      {"spot", bar(PT::Spot, lab(70, -20, 10), reading), aimed, aimed},
      {"neither", bar(PT::Spot, nullptr, nullptr), QColor(255, 255, 255), QColor(255, 255, 255)},
  };
  for (const Case& test : cases) {
    // One job makes no bars, but its series already carries the colour, which is all this test
    // needs.
    chart->BuildData(std::make_shared<VariabilityReport>(Jobs{test.job}), true);
    ASSERT_EQ(chart->series().size(), 1) << test.what;
    EXPECT_EQ(chart->series()[0].colour->light(), test.light) << test.what;
    EXPECT_EQ(chart->series()[0].colour->dark(), test.dark) << test.what;
  }
}

}  // namespace
