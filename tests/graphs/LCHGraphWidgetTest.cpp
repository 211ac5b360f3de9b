/*
 * Checks that a full-tint patch given to the widget reaches both its graphs, and that a 50 % tint
 * or a null patch empties them.
 */
#include "support/GraphsTestSupport.h"
#include "graphs/CHGraph.h"
#include "graphs/LCHGraphWidget.h"
#include "graphs/LStarGraph.h"

namespace {

class LCHGraphWidgetTest : public GraphsTest {};

TEST_F(LCHGraphWidgetTest, OnlySolidsReachTheGraphs) {
  LCHGraphWidget widget;
  const auto withReference = ColorBarPatchDefinition::CreateGenericReference(orange(), 100);
  widget.setPatch(withReference);
  EXPECT_EQ(widget.abGraph->patchDef, withReference);
  ASSERT_TRUE(widget.lGraph->Reference);
  // Without a reading only the reference is passed on.
  EXPECT_EQ(widget.lGraph->Sample, nullptr);

  withReference->setSampleValue(orange(0.9));
  widget.setPatch(withReference);
  ASSERT_TRUE(widget.lGraph->Sample);
  EXPECT_DOUBLE_EQ(widget.lGraph->Sample->L(), orange(0.9)->ToLab({}, {})->L());

  const auto tint = ColorBarPatchDefinition::CreateGenericReference(orange(), 50);
  tint->setSampleValue(orange(0.5));
  for (const auto& nothing : {tint, std::shared_ptr<ColorBarPatchDefinition>()}) {
    // The solid is set again in each round, so the nulls below must come from the second call and
    // not from the round before.
    widget.setPatch(withReference);
    widget.setPatch(nothing);
    EXPECT_EQ(widget.abGraph->patchDef, nullptr);
    EXPECT_EQ(widget.lGraph->Reference, nullptr);
    EXPECT_EQ(widget.lGraph->Sample, nullptr);
  }
}

}  // namespace
