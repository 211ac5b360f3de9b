// The patch scatter's statistics and the scrolled column of scatters.
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "TrendFixture.h"
#include "controls/ThemeLabel.h"
#include "graphs/CHGraphMulti.h"
#include "graphs/LStarGraph.h"
#include "trends/Scatter.h"
#include "trends/ScatterColumn.h"

namespace {

using Type = TrendChart::TestType;

// Runs a scatter column against a stubbed data source, so the expected statistics don't depend on
// the patches. The stub notes each key it is asked for and answers with the same three values,
// while the test type stays at Delta L*. Tests then read back the cards, the noted keys and the
// scroll state after setup or a resize.
class ScatterColumnTest : public TrendTest {
protected:
  void SetUp() override {
    TrendTest::SetUp();
    column = std::make_unique<ScatterColumn>();
    column->GetDataForGeneralizedID = [this](const QString& key) -> std::optional<QList<double>> {
      asked.append(key);
      return QList<double>{0.5, 2, 1.234};
    };
    column->GetTestType = [] { return Type::DeltaL; };
  }
  void TearDown() override {
    // The column's callback captures this fixture, so the column goes before the base class tears
    // down.
    column.reset();
    TrendTest::TearDown();
  }
  std::unique_ptr<ScatterColumn> column;
  QStringList asked;
};

TEST_F(ScatterColumnTest, StatisticsText) {
  // Averages are rounded only for display: (0.5 + 2 + 1.234) / 3 = 1.2447 shows as 1.24. An empty
  // list gives an empty text, without even the caption.
  struct Case {
    QList<double> values;
    Type type;
    QString text;
  } cases[] = {
      {{0.5, 2, 1.234}, Type::DeltaE, "Delta E\nMin: 0.50, max: 2.00, avg: 1.24"},
      {{1.5}, Type::DeltaE, "Delta E\nMin: 1.50, max: 1.50, avg: 1.50"},
      {{1234.567, -0.5}, Type::DeltaA, "Delta a*\nMin: -0.50, max: 1,234.57, avg: 617.03"},
      {{3, -2, 7, 1}, Type::DeltaB, "Delta b*\nMin: -2.00, max: 7.00, avg: 2.25"},
      {{}, Type::DeltaE, ""},
  };
  for (const Case& test : cases)
    EXPECT_EQ(Scatter::statisticsText(test.values, test.type), test.text) << test.text.toStdString();
}

TEST_F(ScatterColumnTest, ACardIsFilledOnceAndKeepsItsTitleWithoutStatistics) {
  Scatter card;
  card.setValues({}, {1}, Type::DeltaE);
  EXPECT_EQ(card.theTitle()->text(), "Untitled");
  const Jobs jobs = run({1, 2});
  const Patch first = jobs[0]->getAllPatches()[1];
  // The earlier call had no patches and left the title at Untitled, yet this one still fills the
  // card. The title comes from the patches, so it appears although the empty value list leaves the
  // statistics blank.
  card.setValues({first, jobs[1]->getAllPatches()[1]}, {}, Type::DeltaE);
  EXPECT_EQ(card.theTitle()->text(), "Blue");
  EXPECT_TRUE(card.Stats()->text().isEmpty());
  EXPECT_EQ(card.CHGraphMulti1()->sample.size(), 2);
  EXPECT_EQ(card.LStarGraphMulti1()->Sample.size(), 2);
}

TEST_F(ScatterColumnTest, OneScatterPerReferencedKeyOfTheFirstJob) {
  Jobs jobs = run({1, 2, 3});
  const Patch twin = spotAiming(aims()[0]);  // the same key again, later on the strip
  jobs[0]->addPatch(twin, true);
  auto unreferenced = std::make_shared<ColorBarPatchDefinition>();
  // No reference colour is set on this patch, so it must add no scatter.
  unreferenced->PatchType = PatchTypes::Spot;
  unreferenced->Title = "Loose";
  jobs[0]->addPatch(unreferenced, true);
  jobs[1] = job(start(), {std::array<double, 3>{66, 45, 60}});
  column->resize(290, 300);
  column->setup(jobs);

  ASSERT_EQ(column->count(), 3);
  // Exact list equality also checks that the repeated key is asked for only once, and in patch
  // order.
  EXPECT_EQ(asked, (QStringList{keyOf(jobs[0], 0), keyOf(jobs[0], 1), keyOf(jobs[0], 2)}));
  EXPECT_EQ(column->ctrls()[0]->theTitle()->text(), "Orange");
  // One sample per job: the twin in the first job would make it four.
  EXPECT_EQ(column->ctrls()[0]->CHGraphMulti1()->sample.size(), 3);
  EXPECT_EQ(column->ctrls()[0]->Stats()->text(), "Delta L*\nMin: 0.50, max: 2.00, avg: 1.24");
  // Every job holds every aim here, so every list has all three; the first is the first job's.
  EXPECT_EQ(column->ctrls()[1]->CHGraphMulti1()->sample.first(), jobs[0]->getAllPatches()[1]);
}

TEST_F(ScatterColumnTest, ScrollRangeFollowsTheStackAndOnlyTheBarScrolls) {
  column->resize(290, 300);
  // Qt holds back resize events for a hidden widget, so the column is shown to make the later
  // resizes act at once.
  column->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
  column->setup(run({1, 2}).mid(0, 1));
  EXPECT_EQ(column->count(), 3);
  // Each card takes 272 in the stack, its 252 plus 20.
  EXPECT_EQ(column->sheight(), 252);
  EXPECT_EQ(column->Scrollbar1()->maximum(), 516);  // 3 × 272 − 300
  EXPECT_EQ(column->Scrollbar1()->pageStep(), 272);
  EXPECT_EQ(column->scroller1()->height(), 816);
  EXPECT_FALSE(column->Scrollbar1()->hasTracking());

  column->Scrollbar1()->setValue(300);
  EXPECT_EQ(column->scroller1()->y(), -300);
  QWheelEvent wheel(QPointF(100, 100), column->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(column.get(), &wheel);
  EXPECT_EQ(column->Scrollbar1()->value(), 300);

  // The range would be 816 − 900, below zero, so it ends at 0 and the old offset of 300 must go
  // too.
  column->resize(290, 900);  // taller than the stack: back to the top
  EXPECT_EQ(column->Scrollbar1()->maximum(), 0);
  EXPECT_EQ(column->scroller1()->y(), 0);

  // Made short again first, so the zero range below can only come from the empty job list.
  column->resize(290, 300);
  column->setup(run({1}).mid(0, 0));
  EXPECT_EQ(column->count(), 0);
  EXPECT_EQ(column->Scrollbar1()->maximum(), 0);
  EXPECT_EQ(column->scroller1()->y(), 0);
}

}  // namespace
