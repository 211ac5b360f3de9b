// The substrate page: the defined or undefined choice, remembered in the preferences, and the one
// substrate patch a press adds when the bar's profile allows it and the bar has none yet.
#include "BuilderHostFixture.h"
#include "ProcessPageMessages.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

using namespace ProcessPageMessages;

const QString kChoiceKey = "substratereferenceselection";
const QString kDuplicateSubstrate = "Duplicate patch: The color bar already has a substrate patch.";

class ColorBarBuilderSubstrateTest : public BuilderHostTest {
protected:
  // A second builder, opened on the preferences as they stand now.
  int openedChoice() {
    Builder other(colorBars, cloudCatalogue);
    other.resize(Builder::kDesignSize);
    other.show();
    // ASSERT_TRUE cannot be used in a function that returns a value, so a window that fails to
    // show is reported and the reading goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The builder opens on this page by itself; no row is chosen for it here.
    EXPECT_EQ(other.PagePanel1()->currentIndex(), Builder::kSubstratePage);
    return other.SubstrateType()->currentRow();
  }

  void clickChoice(int row) {
    CheckboxList* choice = builder->SubstrateType();
    QTest::mouseClick(choice->viewport(), Qt::LeftButton, {}, choice->visualItemRect(choice->item(row)).center());
  }

  // The bar's tolerances without a usable profile: none named, or one named that is not there.
  void withoutProfile(const QString& name) {
    // The bar gets a new set that holds just the name, in place of changing the one it already
    // has.
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->CMYKProfileName = name;
    bar->setTolerances(tolerances);
  }
};

TEST_F(ColorBarBuilderSubstrateTest, TheListOpensOnTheRememberedChoiceHeldToItsTwoRows) {
  const QStringList rows = {builder->SubstrateType()->item(0)->text(), builder->SubstrateType()->item(1)->text()};
  EXPECT_EQ(rows, QStringList({"Defined (use reference profile)", "Undefined (no reference)"}));
  EXPECT_EQ(builder->SubstrateType()->count(), 2);
  EXPECT_EQ(builder->SubstrateType()->currentRow(), 0) << "nothing stored";

  // Stored values outside the two rows go to the nearer one: 5 opens on row 1 and -3 on row 0.
  const struct {
    qint64 stored;
    int row;
  } cases[] = {{1, 1}, {5, 1}, {-3, 0}, {0, 0}};
  for (const auto& c : cases) {
    preferences->IntegerValue(kChoiceKey, c.stored);
    EXPECT_EQ(openedChoice(), c.row) << c.stored;
    // The value is held to the rows for display only. After opening, a stored 5 is still 5.
    EXPECT_EQ(preferences->integerValue(kChoiceKey), c.stored) << "opening chooses nothing";
  }
}

TEST_F(ColorBarBuilderSubstrateTest, TheChoiceSurvivesARestartOnceThePreferencesAreSaved) {
  clickChoice(1);
  EXPECT_EQ(preferences->integerValue(kChoiceKey), 1);
  ASSERT_TRUE(preferences->save());

  // A second dictionary on the same path knows only what was saved to disk, which is what a
  // restart would find.
  T7NDictionary reopened(path("Orvel.prefs"), QString());
  T7NApp::setPreferences(&reopened);
  EXPECT_EQ(openedChoice(), 1);
  // The second dictionary ends with this test, so the fixture's own goes back in first. The click
  // below is then checked against that one.
  T7NApp::setPreferences(preferences.get());

  clickChoice(0);
  EXPECT_EQ(preferences->integerValue(kChoiceKey), 0);
}

TEST_F(ColorBarBuilderSubstrateTest, ADefinedSubstrateAimsAtThePaperOfTheBarsProfile) {
  auto tolerances = bar->getTolerances();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  press();
  EXPECT_TRUE(takeMessages().isEmpty());
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  ASSERT_EQ(handed[0].size(), 1);
  const Patch& paper = handed[0][0];
  EXPECT_EQ(paper->Title, "Substrate");
  EXPECT_EQ(paper->PatchType, ColorBarPatchDefinition::PatchTypes::Substrate);
  ASSERT_TRUE(paper->ProcessValue && paper->ProcessLab);
  // No ink in any of the four channels, which is bare paper.
  EXPECT_EQ(paper->ProcessValue->GetCoordinates(), QList<double>({0, 0, 0, 0}));
  EXPECT_EQ(paper->ProcessValue->iccProfileName, "Test CMYK");
  // The test profile's media white.
  EXPECT_NEAR(paper->ProcessLab->L(), 94, 0.05);
  EXPECT_NEAR(paper->ProcessLab->a(), 1, 0.05);
  EXPECT_NEAR(paper->ProcessLab->b(), -3, 0.05);
  // The patch is marked with the bar's illuminant and observer, while the L, a and b above remain
  // those of the profile's white.
  EXPECT_EQ(paper->ProcessLab->Illuminant(), "D65");
  EXPECT_EQ(paper->ProcessLab->Observer(), "10");
}

TEST_F(ColorBarBuilderSubstrateTest, AnUndefinedSubstrateNeedsNoProfileAndCarriesNoAim) {
  // The same empty profile name would stop a defined substrate, as the table of refusals below
  // shows.
  withoutProfile("");
  clickChoice(1);
  press();
  EXPECT_TRUE(takeMessages().isEmpty());
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  ASSERT_EQ(handed[0].size(), 1);
  EXPECT_EQ(handed[0][0]->PatchType, ColorBarPatchDefinition::PatchTypes::Substrate);
  EXPECT_EQ(handed[0][0]->Title, "Substrate");
  EXPECT_FALSE(handed[0][0]->ProcessValue);
  EXPECT_FALSE(handed[0][0]->ProcessLab);
}

// The profile is asked of a defined substrate only, and before the bar's substrate.
TEST_F(ColorBarBuilderSubstrateTest, RefusalsComeInOrderAndAddNothing) {
  struct Case {
    const char* what;
    QString profileName;  // null: the test profile
    bool barHasSubstrate;
    int choice;
    QString message;
  };
  // Where two reasons apply, the message shows which is tested first: a defined substrate without
  // a profile reports the profile even when the bar already has a substrate. An undefined one goes
  // straight to the duplicate.
  const Case cases[] = {
      {"defined, no profile", "", false, 0, kNoProfile},
      {"defined, profile missing", "Gone CMYK", false, 0, kProfileMissing},
      {"defined, no profile, bar has one", "", true, 0, kNoProfile},
      {"defined, bar has one", {}, true, 0, kDuplicateSubstrate},
      {"undefined, bar has one", {}, true, 1, kDuplicateSubstrate},
      {"undefined, no profile, bar has one", "", true, 1, kDuplicateSubstrate},
  };
  for (const Case& c : cases) {
    // A new bar for each case, so a substrate put on in an earlier round cannot cause this one's
    // refusal.
    bar = std::make_shared<PatchSet>();
    bar->setTolerances(testTolerances());
    // An empty name and a null one differ here: "" replaces the tolerances with a set that names
    // no profile, while {} gives a null string and keeps the test profile.
    if (!c.profileName.isNull()) withoutProfile(c.profileName);
    if (c.barHasSubstrate) bar->addPatch(ColorBarPatchDefinition::CreateSubstrate(false, nullptr), false);
    clickChoice(c.choice);
    press();
    EXPECT_EQ(takeMessages(), QStringList{c.message}) << c.what;
    EXPECT_TRUE(takeHandedOver().isEmpty()) << c.what;
  }
}

TEST_F(ColorBarBuilderSubstrateTest, ABuildOfBarePaperCountsAsTheBarsSubstrate) {
  // Neither the title nor the way the patch was made says substrate. Its four zero inks are what
  // make it count as one.
  bar->addPatch(ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(0, 0, 0, 0),
                                                     std::make_shared<CMLab>(94, 1, -3, "D50", "2"), "Paper"),
                false);
  press();
  EXPECT_EQ(takeMessages(), QStringList{kDuplicateSubstrate});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderSubstrateTest, TheBarTakesOneSubstrateFromRepeatedPresses) {
  press();
  // The second press finds the patch of the first already on the bar, so the check works on the
  // bar as it is now and not as it was when the builder opened.
  press();
  EXPECT_EQ(takeHandedOver().size(), 1);
  EXPECT_EQ(takeMessages(), QStringList{kDuplicateSubstrate});
  EXPECT_EQ(bar->substrates.size(), 1);
  EXPECT_EQ(builder->SubstrateType()->currentRow(), 0) << "the page keeps its choice";
}

}  // namespace
