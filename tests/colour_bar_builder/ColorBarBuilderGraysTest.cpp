// The builder's grey page: the ramp it lists, the quick selections and clicks that tick its rows
// and set the add button, and the press that adds every ticked grey or, when one is refused,
// none of them.
#include <QSet>

#include "BuilderHostFixture.h"
#include "ProcessPageMessages.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

using ProcessPageMessages::duplicateValue;
using Types = ColorBarPatchDefinition::PatchTypes;
using CMYKPtr = std::shared_ptr<CMCMYK>;

// Opens the grey page before each test and keeps a pointer to its list. The builder provides that
// list, so the pointer is only usable once SetUp has run to its end.
class ColorBarBuilderGraysTest : public BuilderHostTest {
protected:
  void SetUp() override {
    BuilderHostTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on to use a builder that may not be there.
    if (HasFatalFailure()) return;
    choose(Builder::kGrayRow);
    list = builder->GrayPatches();
  }

  // Returns a set, so comparisons say which rows are ticked and nothing about the order in which
  // they were clicked.
  QSet<int> tickedRows() const {
    QSet<int> rows;
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected()) rows << row;
    return rows;
  }
  // Ticks the rows as the user does, by clicks.
  void tick(const QSet<int>& rows) {
    // A click toggles, so a row that is already ticked is skipped or it would be unticked. A QSet
    // has no fixed iteration order, so no test may rely on the order of these clicks.
    for (const int row : rows)
      if (!list->item(row)->isSelected()) click(row);
  }
  void click(int row) {
    // The item's rectangle is in viewport coordinates, so a row scrolled out of view has to be
    // brought in first or the click would miss it.
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  bool addEnabled() const { return builder->addToColorBarButton()->isEnabled(); }

  CheckBoxListMultiple* list = nullptr;
};

TEST_F(ColorBarBuilderGraysTest, TheRampListsTwentySixGreysDarkestFirstWithNoneTicked) {
  ASSERT_EQ(list->count(), 26);
  struct Row {
    int row;
    QString caption;
    double c, m, y, k;
  };
  // The four inks of these rows add up to 400, 300, 207, 130, 20 and 4, in line with the falling
  // totals checked below for the whole list.
  const Row rows[] = {{0, "CMY: 100, 100, 100, 100", 100, 100, 100, 100},
                      {1, "CMY: 100, 100, 100, 0", 100, 100, 100, 0},
                      {7, "CMY: 75, 66, 66, 0", 75, 66, 66, 0},
                      {12, "CMY: 50, 40, 40, 0", 50, 40, 40, 0},
                      {21, "CMY: 8, 6, 6, 0", 8, 6, 6, 0},
                      {25, "CMY: 2, 1, 1, 0", 2, 1, 1, 0}};
  for (const Row& expected : rows) {
    EXPECT_EQ(list->item(expected.row)->text(), expected.caption);
    const auto tag = list->RowTagAt(expected.row).value<CMYKPtr>();
    ASSERT_TRUE(tag) << expected.row;
    EXPECT_EQ(*tag, CMCMYK(expected.c, expected.m, expected.y, expected.k)) << expected.row;
  }
  // Strictly lighter row by row: no build is offered twice.
  for (int row = 1; row < list->count(); ++row)
    EXPECT_LT(list->RowTagAt(row).value<CMYKPtr>()->TAC(), list->RowTagAt(row - 1).value<CMYKPtr>()->TAC()) << row;
  EXPECT_TRUE(tickedRows().isEmpty());
  EXPECT_FALSE(addEnabled());
}

TEST_F(ColorBarBuilderGraysTest, QuickSelectionsOverwriteEveryRowAndSetTheAddButton) {
  struct Step {
    SimpleButton* button;
    QSet<int> ticked;
  };
  // The steps run in turn on one list. The quarter selection comes once after the 10% steps, where
  // it must also untick rows such as 0 and 1, and once after a clear, where it starts from
  // nothing.
  const Step steps[] = {
      {builder->selectGray10Pct(), {0, 1, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {builder->selectGrayQuarter(), {7, 12, 17}},
      {builder->SelectGrayClear(), {}},
      {builder->selectGrayQuarter(), {7, 12, 17}},
  };
  EXPECT_EQ(builder->selectGray10Pct()->caption(), "Select 10% steps");
  EXPECT_EQ(builder->selectGrayQuarter()->caption(), "Select 25% 50% 75%");
  EXPECT_EQ(builder->SelectGrayClear()->caption(), "Clear selections");
  tick({2, 3, 25});  // picked by hand first: every quick selection replaces them
  for (const Step& step : steps) {
    step.button->Press();
    EXPECT_EQ(tickedRows(), step.ticked) << step.button->caption().toStdString();
    EXPECT_EQ(addEnabled(), !step.ticked.isEmpty()) << step.button->caption().toStdString();
  }
}

TEST_F(ColorBarBuilderGraysTest, AClickTogglesItsRowAndTheAddButtonFollowsAtOnce) {
  click(5);
  EXPECT_EQ(tickedRows(), QSet<int>{5});
  EXPECT_TRUE(addEnabled());
  click(9);
  // The second click on row 5 unticks it, but row 9 is still ticked, so the button stays on until
  // that one goes too.
  click(5);
  EXPECT_EQ(tickedRows(), QSet<int>{9});
  EXPECT_TRUE(addEnabled());
  click(9);
  EXPECT_FALSE(addEnabled());
  // Shown again, the page asks the list afresh.
  list->item(3)->setSelected(true);
  choose(Builder::kSubstrateRow);
  choose(Builder::kGrayRow);
  EXPECT_TRUE(addEnabled());
}

TEST_F(ColorBarBuilderGraysTest, TickedRowsBecomeGreysInRowOrderInOneHandOver) {
  auto tolerances = testTolerances();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  tolerances->defaultMCondition = T7NCM::MeasurementModes::M1;
  bar->setTolerances(tolerances);
  // Ticked out of order on purpose: the patches must still come as rows 0, 1, 7 and 12.
  tick({12, 0, 7, 1});
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  // The first two titles carry the ink total, 400 and 300; the other two carry the cyan value, 75
  // for row 7 and 50 for row 12.
  EXPECT_EQ(titles(handed[0]), QStringList({"400% Gray", "300% Gray", "Gray 75%", "Gray 50%"}));
  EXPECT_TRUE(takeMessages().isEmpty());
  const QList<bool> shownNotTested = {true, true, false, false};
  for (int index = 0; index < handed[0].size(); ++index) {
    const auto& grey = handed[0][index];
    EXPECT_EQ(grey->PatchType, Types::Gray);
    EXPECT_EQ(grey->ignoreTest, shownNotTested[index]) << index;
    ASSERT_TRUE(grey->ProcessValue && grey->ProcessLab);
    EXPECT_EQ(grey->ProcessValue->iccProfileName, "Test CMYK");
    EXPECT_EQ(grey->ProcessLab->Illuminant(), "D65");
    EXPECT_EQ(grey->ProcessLab->Observer(), "10");
    EXPECT_EQ(grey->ProcessLab->MeasurementMode, "M1");
  }
  EXPECT_EQ(*handed[0][3]->ProcessValue, CMCMYK(50, 40, 40, 0));
  // The list keeps its rows ticked and its own values apart from the patches'.
  EXPECT_EQ(tickedRows(), QSet<int>({0, 1, 7, 12}));
  const auto row12 = list->RowTagAt(12).value<CMYKPtr>();
  // This compares pointers, not values: the patch must own a separate CMYK object, or the profile
  // name stamped on it would show up in the list's row as well.
  EXPECT_NE(row12, handed[0][3]->ProcessValue);
  EXPECT_TRUE(row12->iccProfileName.isEmpty());
}

TEST_F(ColorBarBuilderGraysTest, AGreyTheBarHoldsRefusesTheWholePress) {
  struct Case {
    const char* what;
    CMYKPtr held;  // in the bar before the press of rows 7 and 12
    QString message;  // empty: both greys are added
  };
  // Row 12 collides in the first case, and row 7, fine by itself, must not be added either. Then
  // 75.004 rounds to 75.00 and counts as equal to row 7, while 50.01 stays apart from 50.00.
  const Case cases[] = {
      {"the later row", std::make_shared<CMCMYK>(50, 40, 40, 0), duplicateValue("C:50 M:40 Y:40 K:0.0")},
      {"the first row at two decimals", std::make_shared<CMCMYK>(75.004, 66, 66, 0),
       duplicateValue("C:75 M:66 Y:66 K:0.0")},
      {"neither row at two decimals", std::make_shared<CMCMYK>(50.01, 40, 40, 0), {}},
  };
  for (const Case& test : cases) {
    // A new bar for each case keeps patches from an earlier case out of the duplicate check.
    bar = std::make_shared<PatchSet>();
    bar->setTolerances(testTolerances());
    const auto lab = std::make_shared<CMLab>(60, 0, 0, "D50", "2");
    bar->addPatch(ColorBarPatchDefinition::CreateBuild(test.held, lab, "Held"), false);
    // Ticks survive a press, so the rows of the previous case are cleared before ticking again.
    list->clearSelection();
    tick({7, 12});
    press();
    const auto handed = takeHandedOver();
    if (test.message.isEmpty()) {
      EXPECT_TRUE(takeMessages().isEmpty()) << test.what;
      ASSERT_EQ(handed.size(), 1) << test.what;
      EXPECT_EQ(titles(handed[0]), QStringList({"Gray 75%", "Gray 50%"}));
      continue;
    }
    EXPECT_TRUE(handed.isEmpty()) << test.what;
    EXPECT_EQ(takeMessages(), QStringList{test.message}) << test.what;
    // Only the held patch is left, so row 7 was not slipped in before row 12 was refused.
    EXPECT_EQ(bar->count(), 1) << test.what;
  }
}

TEST_F(ColorBarBuilderGraysTest, ASecondPressOfTheSameRowsIsRefusedForTheFirstTickedRow) {
  tick({20, 4});
  press();
  ASSERT_EQ(takeHandedOver().size(), 1);
  press();
  EXPECT_TRUE(takeHandedOver().isEmpty());
  // Row 4 is the 90, 85, 85 build. It is named because it comes before row 20 in the list,
  // although 20 is written first above.
  EXPECT_EQ(takeMessages(), QStringList{duplicateValue("C:90 M:85 Y:85 K:0.0")});
  EXPECT_EQ(bar->count(), 2);
}

}  // namespace
