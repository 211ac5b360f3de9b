// The primary and overprint pages: the ink, overprint and tint choices with their quick
// selections and the add button's state; the patches a press adds, in order, with the test
// profile's Lab; the profile and duplicate-value refusals, after which nothing is added.
#include <lcms2.h>

#include <algorithm>

#include "BuilderHostFixture.h"
#include "ProcessPageMessages.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

using Types = ColorBarPatchDefinition::PatchTypes;
using namespace ProcessPageMessages;

// The test model's Lab as the profile gives it, absolute: scaled from the D50 white to the
// profile's paper, {94, 1, -3}.
cmsCIELab absoluteLab(double c, double m, double y, double k) {
  // The test model takes ink as fractions from 0 to 1, so callers divide percentages by 100 first.
  const cmsCIELab relative = IccTestProfiles::testCmykLab(c, m, y, k);
  const cmsCIELab paperLab{94, 1, -3};
  // The scaling is done in XYZ, where it is a plain factor per channel; Lab is not linear and
  // could not be scaled this way. Passing nullptr as the white point makes lcms use D50 in all
  // three conversions.
  cmsCIEXYZ xyz, paper;
  cmsLab2XYZ(nullptr, &xyz, &relative);
  cmsLab2XYZ(nullptr, &paper, &paperLab);
  const cmsCIEXYZ* d50 = cmsD50_XYZ();
  // Each channel is multiplied by paper over D50. A relative white, L 100, has exactly the D50
  // values, so it comes out as the paper's own XYZ and converts back to Lab 94, 1, -3.
  xyz.X *= paper.X / d50->X;
  xyz.Y *= paper.Y / d50->Y;
  xyz.Z *= paper.Z / d50->Z;
  cmsCIELab absolute;
  cmsXYZ2Lab(nullptr, &absolute, &xyz);
  return absolute;
}

// Drives the primary and overprint pages by real clicks and checks what a press hands over or
// refuses. No page is chosen in advance, so each test calls choose before it touches a page's
// controls.
class ColorBarBuilderPrimariesTest : public BuilderHostTest {
protected:
  CheckBoxListMultiple* tints() const { return builder->SelectedTints(); }

  void tap(CanvasButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // A click on the row of that tint, which must be in view.
  void clickTint(int tint) {
    // Finds the row by the tint stored in its tag, not by its text or position, and stops at the
    // first match. The click toggles, so a second call for the same tint unticks it.
    for (int row = 0; row < tints()->count(); ++row)
      if (tints()->RowTagAt(row).toInt() == tint) {
        QTest::mouseClick(tints()->viewport(), Qt::LeftButton, {},
                          tints()->visualItemRect(tints()->item(row)).center());
        return;
      }
    // Without this, a tint missing from the list would pass for a click that had no effect. The
    // failure is not fatal, so the calling test goes on.
    ADD_FAILURE() << "no row for " << tint << "%";
  }

  // Collected from top to bottom, so comparing with a list also checks that the ticked tints stand
  // in the expected order.
  QList<int> tickedTints() const {
    QList<int> ticked;
    for (int row = 0; row < tints()->count(); ++row)
      if (tints()->item(row)->isSelected()) ticked << tints()->RowTagAt(row).toInt();
    return ticked;
  }

  bool addEnabled() const { return builder->addToColorBarButton()->isEnabled(); }

  // The one list of patches the press handed over, with no message.
  QList<Patch> addedByPress() {
    press();
    EXPECT_TRUE(takeMessages().isEmpty());
    const auto handed = takeHandedOver();
    EXPECT_EQ(handed.size(), 1);
    // The EXPECT above does not stop the function, so an empty list is returned when nothing was
    // handed over, rather than indexing into nothing. Callers that index the result check its size
    // first.
    return handed.isEmpty() ? QList<Patch>() : handed[0];
  }

  // The message must be the only one and match word for word, and no patch may have been handed
  // over with it.
  void expectRefused(const QString& message) {
    press();
    EXPECT_EQ(takeMessages(), QStringList{message});
    EXPECT_TRUE(takeHandedOver().isEmpty());
  }

  // Puts a patch with the given CMYK straight into the bar, past the page and its checks, to give
  // a later press something to collide with. The Lab and title are fixed, so cases differ by their
  // CMYK alone.
  void addBuild(double c, double m, double y, double k) {
    bar->addPatch(ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(c, m, y, k),
                                                       std::make_shared<CMLab>(50, 0, 0, "D50", "2"), "Build"),
                  false);
  }
};

TEST_F(ColorBarBuilderPrimariesTest, TheTintListHoldsEachTintOnceWithOnlyTheSolidTicked) {
  // Chosen while hidden, the page's controls open only as it is shown again.
  builder->hide();
  choose(Builder::kPrimaryRow);
  builder->show();
  QStringList texts;
  for (int row = 0; row < tints()->count(); ++row) texts << tints()->item(row)->text();
  // The quarter tints 75 and 25 stand in their place among the tens, which is why the steps are
  // uneven.
  EXPECT_EQ(texts, QStringList({"100%", "90%", "80%", "75%", "70%", "60%", "50%", "40%", "30%", "25%", "20%", "10%",
                                "5%", "4%", "3%", "2%", "1%"}));
  EXPECT_EQ(tickedTints(), QList<int>{100});
  EXPECT_TRUE(addEnabled());
}

// Every process patch carries its CMYK, stamped with the profile, and the profile's Lab of it,
// labelled with the tolerances' illuminant, observer and condition.
TEST_F(ColorBarBuilderPrimariesTest, ByDefaultThePagesAddTheFourSolidsAndTheThreeOverprints) {
  // The bar's own tolerance set is changed in place, before the first press, as the labels on the
  // Lab values are taken from it.
  const auto tolerances = bar->getTolerances();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  tolerances->defaultMCondition = T7NCM::MeasurementModes::M1;
  struct Expected {
    QString title;
    Types type;
    QList<double> cmyk;
  };
  // Black has a patch type of its own, although it is added from the same page as the other three
  // inks.
  const QList<Expected> solids = {{"Cyan", Types::Primary, {100, 0, 0, 0}},
                                  {"Magenta", Types::Primary, {0, 100, 0, 0}},
                                  {"Yellow", Types::Primary, {0, 0, 100, 0}},
                                  {"Black", Types::Black, {0, 0, 0, 100}}};
  const QList<Expected> overprints = {{"Red", Types::Overprint, {0, 100, 100, 0}},
                                      {"Green", Types::Overprint, {100, 0, 100, 0}},
                                      {"Blue", Types::Overprint, {100, 100, 0, 0}}};
  // Both pages are pressed against the same bar. The overprints are not refused after the solids,
  // since no CMYK value occurs in both lists.
  for (const auto& [row, expected] : {std::pair{Builder::kPrimaryRow, solids}, {Builder::kOverprintRow, overprints}}) {
    choose(row);
    ASSERT_TRUE(addEnabled());
    const QList<Patch> added = addedByPress();
    // The size must be right before going on, because the loop reads the expected list by the same
    // index.
    ASSERT_EQ(added.size(), expected.size());
    for (int i = 0; i < added.size(); ++i) {
      const Patch& patch = added[i];
      const auto& cmyk = expected[i].cmyk;
      EXPECT_EQ(patch->Title, expected[i].title);
      EXPECT_EQ(patch->PatchType, expected[i].type);
      ASSERT_TRUE(patch->ProcessValue && patch->ProcessLab);
      EXPECT_EQ(patch->ProcessValue->GetCoordinates(), cmyk);
      EXPECT_EQ(patch->ProcessValue->iccProfileName, "Test CMYK");
      // The expected Lab depends on the CMYK alone. The D65, 10 and M1 set above change the labels
      // checked below, not the numbers.
      const cmsCIELab lab = absoluteLab(cmyk[0] / 100, cmyk[1] / 100, cmyk[2] / 100, cmyk[3] / 100);
      EXPECT_NEAR(patch->ProcessLab->L(), lab.L, 0.1) << expected[i].title.toStdString();
      EXPECT_NEAR(patch->ProcessLab->a(), lab.a, 0.1) << expected[i].title.toStdString();
      EXPECT_NEAR(patch->ProcessLab->b(), lab.b, 0.1) << expected[i].title.toStdString();
      EXPECT_EQ(patch->ProcessLab->Illuminant(), "D65");
      EXPECT_EQ(patch->ProcessLab->Observer(), "10");
      EXPECT_EQ(patch->ProcessLab->MeasurementMode, "M1");
    }
  }
}

TEST_F(ColorBarBuilderPrimariesTest, PatchesComeInkByInkEachFromTheSolidDown) {
  choose(Builder::kPrimaryRow);
  // All inks start selected, so these taps switch magenta and yellow off and leave cyan and black.
  tap(builder->PrimarySelection(1));
  tap(builder->PrimarySelection(2));
  // The solid is ticked from the start and stays so; this click adds 50% to it, giving two patches
  // for each of the two inks.
  clickTint(50);
  const QList<Patch> added = addedByPress();
  EXPECT_EQ(titles(added), QStringList({"Cyan", "Cyan 50%", "Black", "Black 50%"}));
  ASSERT_EQ(added.size(), 4);
  EXPECT_EQ(added[1]->TintValue, 50);
  EXPECT_EQ(added[1]->ProcessValue->GetCoordinates(), QList<double>({50, 0, 0, 0}));
  EXPECT_EQ(added[3]->PatchType, Types::Black);
  // The tint's Lab must be the profile's value for its own 50, 0, 0, 0, not the Lab of the solid.
  const cmsCIELab halfCyan = absoluteLab(0.5, 0, 0, 0);
  EXPECT_NEAR(added[1]->ProcessLab->L(), halfCyan.L, 0.1);
  EXPECT_NEAR(added[1]->ProcessLab->a(), halfCyan.a, 0.1);
  EXPECT_NEAR(added[1]->ProcessLab->b(), halfCyan.b, 0.1);
}

TEST_F(ColorBarBuilderPrimariesTest, QuickSelectionsTickExactlyTheirTints) {
  choose(Builder::kPrimaryRow);
  // Pressed in this order on one list. ClearPrimarySelection ticks the four quarter steps, and
  // clearCMYKTints is the one that leaves nothing ticked. The quarter steps are pressed again
  // after that to show that they also work from an empty list.
  const struct {
    SimpleButton* button;
    QList<int> ticked;
    bool enabled;
  } cases[] = {
      {builder->TenStep(), {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, true},
      {builder->ClearPrimarySelection(), {100, 75, 50, 25}, true},
      {builder->clearCMYKTints(), {}, false},
      {builder->ClearPrimarySelection(), {100, 75, 50, 25}, true},
  };
  for (const auto& c : cases) {
    c.button->Press();
    EXPECT_EQ(tickedTints(), c.ticked) << c.button->objectName().toStdString();
    EXPECT_EQ(addEnabled(), c.enabled);
  }
  EXPECT_EQ(builder->ClearPrimarySelection()->caption(), "100% 75% 50% 25%");

  // Ten steps of cyan alone.
  for (int ink = 1; ink < 4; ++ink) tap(builder->PrimarySelection(ink));
  // The list still holds 100, 75, 50 and 25 from the last case; the ten steps must drop 75 and 25,
  // as the titles below show.
  builder->TenStep()->Press();
  EXPECT_EQ(titles(addedByPress()), QStringList({"Cyan", "Cyan 90%", "Cyan 80%", "Cyan 70%", "Cyan 60%", "Cyan 50%",
                                                 "Cyan 40%", "Cyan 30%", "Cyan 20%", "Cyan 10%"}));
}

TEST_F(ColorBarBuilderPrimariesTest, TheAddButtonNeedsATintAndAnInkOrAnOverprint) {
  choose(Builder::kPrimaryRow);
  builder->clearCMYKTints()->Press();
  EXPECT_FALSE(addEnabled()) << "no tint, every ink";
  clickTint(25);
  EXPECT_TRUE(addEnabled()) << "a tint ticked by a click";
  // The 25% tint is still ticked, so it is the missing ink alone that turns the button off.
  for (int ink = 0; ink < 4; ++ink) tap(builder->PrimarySelection(ink));
  EXPECT_FALSE(addEnabled()) << "no ink";
  tap(builder->PrimarySelection(2));
  EXPECT_TRUE(builder->PrimarySelection(2)->getSelected());
  EXPECT_TRUE(addEnabled());
  // Now the ink at index 2 is selected and the last tint goes, the reverse of the case above:
  // either choice left empty is enough to turn the button off.
  clickTint(25);
  EXPECT_FALSE(addEnabled()) << "the tint unticked by a second click";

  choose(Builder::kOverprintRow);
  EXPECT_TRUE(addEnabled()) << "the overprints' own check on showing the page";
  for (int kind = 0; kind < 3; ++kind) tap(builder->Overprint(kind));
  EXPECT_FALSE(addEnabled());
  // Index 1 is green, the second of red, green and blue, as the title of the added patch confirms.
  tap(builder->Overprint(1));
  EXPECT_TRUE(addEnabled());
  EXPECT_EQ(titles(addedByPress()), QStringList{"Green"});

  choose(Builder::kPrimaryRow);
  EXPECT_FALSE(addEnabled()) << "the primaries' choices as they were left";
}

TEST_F(ColorBarBuilderPrimariesTest, AProcessValueTheBarHoldsRefusesTheWholePress) {
  choose(Builder::kPrimaryRow);
  clickTint(50);
  struct Case {
    const char* what;
    QList<double> held;  // a build of this CMYK in the bar
    QString message;     // empty: added
  };
  // 49.996 rounds to 50.00 and collides with the 50% cyan, while 49.99 stays apart. The black tint
  // is the last of the patches a press would add, so a match found that late must still hold back
  // the ones before it.
  const Case cases[] = {
      {"the same tint", {50, 0, 0, 0}, duplicateValue("C:50 M:0 Y:0 K:0.0")},
      {"equal at two decimals", {49.996, 0, 0, 0}, duplicateValue("C:50 M:0 Y:0 K:0.0")},
      {"apart at two decimals", {49.99, 0, 0, 0}, {}},
      {"a black tint", {0, 0, 0, 50}, duplicateValue("C:0 M:0 Y:0 K:50.0")},
  };
  absorb = false;
  for (const Case& c : cases) {
    // A new bar holds nothing but this case's build, so the only possible clash is the one under
    // test.
    bar = std::make_shared<PatchSet>();
    bar->setTolerances(testTolerances());
    addBuild(c.held[0], c.held[1], c.held[2], c.held[3]);
    if (c.message.isEmpty()) {
      // Four inks at two tints each, 100% and 50%, make eight patches.
      EXPECT_EQ(addedByPress().size(), 8) << c.what;
      continue;
    }
    expectRefused(c.message);
  }
}

TEST_F(ColorBarBuilderPrimariesTest, PressingTwiceAddsOnce) {
  // Each message names the first patch of its page, the cyan solid or the red overprint, because
  // on the second press every value is already in the bar.
  for (const auto& [row, message] : {std::pair{Builder::kPrimaryRow, duplicateValue("C:100 M:0 Y:0 K:0.0")},
                                     {Builder::kOverprintRow, duplicateValue("C:0 M:100 Y:100 K:0.0")}}) {
    choose(row);
    EXPECT_FALSE(addedByPress().isEmpty());
    expectRefused(message);
  }
  // Four solids and three overprints: the refused second presses added nothing.
  EXPECT_EQ(bar->count(), 7);
}

TEST_F(ColorBarBuilderPrimariesTest, WithoutAUsableProfileNothingIsAdded) {
  // The two profile names lead to two different messages, and both pages must answer a given name
  // with the same one.
  for (const auto& [name, message] : {std::pair{QString(""), kNoProfile}, {QString("Gone CMYK"), kProfileMissing}}) {
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->CMYKProfileName = name;
    bar->setTolerances(tolerances);
    for (const auto row : {Builder::kPrimaryRow, Builder::kOverprintRow}) {
      choose(row);
      expectRefused(message);
    }
  }
}

}  // namespace
