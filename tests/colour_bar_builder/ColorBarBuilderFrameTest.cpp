// The builder's frame: choosing a patch type shows its page, title and description and sets the
// add button; the add button runs the chosen type's case, which a failure ends silently; the
// host's events; whether a page wants a measurement. With it, the ad hoc spot page.
#include <QSignalBlocker>
#include <stdexcept>

#include "BuilderHostFixture.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

using ColorBarBuilderFrameTest = BuilderHostTest;
using Types = ColorBarPatchDefinition::PatchTypes;

// Nothing is chosen here: the fixture has only shown the builder, so the page, title and
// description come from that first showing.
TEST_F(ColorBarBuilderFrameTest, ShownTheFirstTimeTheBuilderTakesTheSubstrate) {
  EXPECT_EQ(Builder::Current(), builder.get());
  EXPECT_EQ(builder->AdditionType()->currentRow(), 0);
  EXPECT_EQ(builder->PagePanel1()->currentIndex(), Builder::kSubstratePage);
  EXPECT_EQ(builder->SelectionTypeLabel()->text(), "Substrate patch");
  EXPECT_EQ(builder->Description()->text(), Builder::kSubstrateDescription());
  EXPECT_TRUE(builder->addToColorBarButton()->isEnabled());
}

TEST_F(ColorBarBuilderFrameTest, EachPatchTypeShowsItsPageTitleAndDescription) {
  struct Case {
    Builder::Row row;
    Builder::Page page;
    QString title;
    QString description;
  };
  // The substrate stands last because the builder opens on it. Each entry is therefore a real
  // change of page, which is what sets title and description; a page already shown would keep its
  // old ones.
  const QList<Case> cases = {
      {Builder::kPrimaryRow, Builder::kPrimaryPage, "Process primary patches", Builder::kProcessPrimaryDescription()},
      {Builder::kOverprintRow, Builder::kOverprintPage, "Process overprint patches",
       Builder::kProcessOverprintDescription()},
      {Builder::kGrayRow, Builder::kGrayPage, "Process gray patches", Builder::kProcessGrayDescription()},
      {Builder::kBuildRow, Builder::kBuildPage, "Process build patch", Builder::kBuildDescription()},
      {Builder::kAdHocRow, Builder::kAdHocPage, "Ad-hoc spot patch", Builder::kAdHocSpotDescription()},
      {Builder::kLibraryRow, Builder::kLibraryPage, "Library color standard", Builder::kLibraryColorDescription()},
      {Builder::kColorBarRow, Builder::kColorBarPage, "Job template color bar definition",
       Builder::kColorBarDescription()},
      {Builder::kServerRow, Builder::kServerPage, "Print Server",
       "Access references from a Print Server running in your network."},
      {Builder::kTintoryRow, Builder::kTintoryPage, "Vexo Tintory", "Access custom libraries from your Tintory account"},
      {Builder::kSubstrateRow, Builder::kSubstratePage, "Substrate patch", Builder::kSubstrateDescription()},
  };
  for (const Case& expected : cases) {
    choose(expected.row);
    EXPECT_EQ(builder->PagePanel1()->currentIndex(), expected.page) << expected.title.toStdString();
    EXPECT_EQ(builder->SelectionTypeLabel()->text(), expected.title);
    EXPECT_EQ(builder->Description()->text(), expected.description);
  }
  // Descriptions keep their blank before the first line break.
  EXPECT_TRUE(Builder::kProcessOverprintDescription().contains(" \n\nReference ICC"));
}

TEST_F(ColorBarBuilderFrameTest, ThePageAlreadyShownIsLeftAsItIs) {
  choose(Builder::kAdHocRow);
  // A text the builder never sets itself, so that any renewed filling of the page would overwrite
  // it and be noticed.
  builder->SelectionTypeLabel()->setText("kept");
  builder->checkSelection();
  EXPECT_EQ(builder->SelectionTypeLabel()->text(), "kept");
  // Shown again after the host hid it, the builder keeps its type and page.
  builder->hide();
  // Only the first showing chooses the substrate. Were it chosen on each one, hiding the builder
  // would lose the user's page.
  builder->show();
  EXPECT_EQ(builder->PagePanel1()->currentIndex(), Builder::kAdHocPage);
  EXPECT_EQ(builder->SelectionTypeLabel()->text(), "kept");
}

TEST_F(ColorBarBuilderFrameTest, PressingWithoutAChosenTypeOrWithoutTheHostsBarAddsNothing) {
  {
    // Quietly: a selection change would choose the substrate again.
    const QSignalBlocker quiet(builder->AdditionType());
    // clearSelection() deselects the row but leaves the list's current row alone, so the press has
    // a current row and yet no chosen type.
    builder->AdditionType()->clearSelection();
  }
  press();
  // Now a type is chosen and the host's bar is what is missing, so each press lacks just one of
  // the two.
  builder->GetPatchSet = nullptr;
  choose(Builder::kAdHocRow);
  press();
  EXPECT_TRUE(takeHandedOver().isEmpty());
  EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ColorBarBuilderFrameTest, AFailureInTheHostEndsThePressSilentlyAndKeepsWhatItTook) {
  // Slots run in the order they were connected, so the fixture's slot records the patches and adds
  // them to the bar before this one throws. That is why one hand-over is still found, and the
  // exception must not get out of press().
  QObject::connect(builder.get(), &Builder::AddPatches, builder.get(),
                   [](const QList<Patch>&) { throw std::runtime_error("the host's bar is gone"); });
  choose(Builder::kAdHocRow);
  press();
  EXPECT_EQ(takeHandedOver().size(), 1);
  EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ColorBarBuilderFrameTest, TheHostsEventsAreKnownByName) {
  // GetPatchSet is a function the host assigns, while AddPatches and dismissMe are signals it
  // connects to; the one query answers for both kinds.
  EXPECT_TRUE(builder->IsEventImplemented("GetPatchSet"));
  EXPECT_TRUE(builder->IsEventImplemented("AddPatches"));
  EXPECT_TRUE(builder->IsEventImplemented("dismissMe"));
  EXPECT_FALSE(builder->IsEventImplemented("ClosePressed"));
  // The answer follows the present state: the fixture had assigned this function, and clearing it
  // turns the answer to false. An unknown name also gives false rather than an error.
  builder->getTolerances = nullptr;
  EXPECT_FALSE(builder->IsEventImplemented("getTolerances"));
  EXPECT_FALSE(builder->IsEventImplemented("NoSuchEvent"));
}

TEST_F(ColorBarBuilderFrameTest, OnlyTheBuildPageWantsAMeasurementWhateverItHolds) {
  // These are the nine rows other than the build row, each chosen in turn so that the answer is
  // asked with its page showing.
  for (const auto row : {Builder::kSubstrateRow, Builder::kAdHocRow, Builder::kPrimaryRow, Builder::kOverprintRow,
                         Builder::kGrayRow, Builder::kColorBarRow, Builder::kTintoryRow, Builder::kLibraryRow,
                         Builder::kServerRow}) {
    choose(row);
    EXPECT_FALSE(builder->WantsMeasurement()) << row;
  }
  // Nothing has been typed on the build page, so the answer depends on the page alone and not on
  // its inks or name.
  choose(Builder::kBuildRow);
  EXPECT_TRUE(builder->WantsMeasurement());
}

// --- The ad hoc spot page ----------------------------------------------------------------------

TEST_F(ColorBarBuilderFrameTest, AdHocSpotsAreNamedSpotsWithoutReferenceAndNamesAreUnique) {
  choose(Builder::kAdHocRow);
  struct Step {
    const char* typed;
    const char* added;  // nullptr: refused as a duplicate
  };
  // The steps build on one another, since the fixture's bar keeps what it is handed. Blanks alone
  // give the name "Reference", so the empty text after it is already a repeat. "  Lake Blue  " is
  // trimmed, and the two spellings that follow differ only in case and blanks, so both are
  // refused.
  const Step steps[] = {{"   ", "Reference"},   {"", nullptr},      {"  Lake Blue  ", "Lake Blue"},
                        {"lake blue", nullptr}, {" LAKE BLUE", nullptr}, {"Varnish", "Varnish"}};
  for (const Step& step : steps) {
    builder->adHocName()->setText(QString::fromUtf8(step.typed));
    press();
    // Taking the patches and messages empties both records, so each step is judged by its own
    // press.
    const auto handed = takeHandedOver();
    const QStringList messages = takeMessages();
    if (!step.added) {
      EXPECT_TRUE(handed.isEmpty()) << step.typed;
      EXPECT_EQ(messages, QStringList{"Duplicate patch: The color bar already has a patch with this name."});
      continue;
    }
    // Ends the test here if nothing was handed over, since the lines below index into both lists.
    ASSERT_EQ(handed.size(), 1) << step.typed;
    ASSERT_EQ(handed[0].size(), 1);
    const Patch& patch = handed[0][0];
    EXPECT_EQ(patch->Title, step.added);
    EXPECT_EQ(patch->PatchType, Types::Spot);
    EXPECT_EQ(patch->TintValue, 100);
    // An ad hoc spot is only a name at full tint: it has neither a reference colour nor a Lab
    // value from process inks.
    EXPECT_FALSE(patch->ReferenceValue());
    EXPECT_FALSE(patch->ProcessLab);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(builder->adHocName()->getText(), QString::fromUtf8(step.typed)) << "the field keeps its text";
  }
}

TEST_F(ColorBarBuilderFrameTest, AnAdHocNameMayNotRepeatAProcessPatchsTitle) {
  // This patch goes straight into the bar and is a process build, not a spot. The name check must
  // therefore look at the titles of both kinds, again without regard to case or the trailing
  // blank.
  auto build = ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(10, 20, 30, 0),
                                                    std::make_shared<CMLab>(70, 5, 10, "D50", "2"), "House Green");
  bar->addPatch(build, false);
  choose(Builder::kAdHocRow);
  builder->adHocName()->setText("house green ");
  press();
  EXPECT_TRUE(takeHandedOver().isEmpty());
  EXPECT_EQ(takeMessages().size(), 1);
}

}  // namespace
