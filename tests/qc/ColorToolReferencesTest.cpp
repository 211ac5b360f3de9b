// Turning the measured samples of the QC panel's bar into its references.
#include "ColorToolFixture.h"
#include "ColorToolMenuCommands.h"
#include "colour_views/ColorBar.h"

namespace {

using Commands = ColorToolMenuCommands;

class ColorToolReferencesTest : public ColorToolTest {
protected:
  // The set is filled before the bar receives it, and the caller keeps a share of it, so that
  // later measurements reach the very set on show.
  std::shared_ptr<PatchSet> load(const QList<Patch>& patches) {
    auto set = std::make_shared<PatchSet>();
    for (const Patch& patch : patches) set->addPatch(patch, false);
    tool->TheColorBar()->setPatchSet(set);
    return set;
  }
  // The aim is built with factor 1. The samples below use the same centre with 1.3 or 0.7, so that
  // an update has a difference to remove.
  static Patch spectralSpot(double centre) {
    return ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(centre, 1)), 100);
  }
  // Equal coordinates in two distinct objects are what an update must leave, and a `computedDE`
  // near 0 shows that the difference was worked out again afterwards. A failing `ASSERT_TRUE`
  // leaves just this helper, before the null value is dereferenced; the calling test runs on.
  static void expectReferenceIsSample(const Patch& patch) {
    ASSERT_TRUE(patch->ReferenceValue() && patch->SampleValue());
    EXPECT_NE(patch->ReferenceValue(), patch->SampleValue()) << "a copy, not the sample itself";
    EXPECT_EQ(patch->ReferenceValue()->GetCoordinates(), patch->SampleValue()->GetCoordinates());
    EXPECT_NEAR(patch->computedDE, 0, 1e-9);
  }
  // Joining all questions into one string lets a single comparison check their kind, wording,
  // number and order. Nothing asked gives an empty string.
  QString shown() const {
    QStringList texts;
    for (const auto& asked : questions) texts << asked.kind + ": " + asked.title + " / " + asked.text;
    return texts.join(" | ");
  }
};

TEST_F(ColorToolReferencesTest, SpotColoursTakeTheirSamplesAfterTheQuestion) {
  const Patch orange = spectralSpot(480), violet = spectralSpot(560), labOnly = spectralSpot(620);
  load({orange, violet, labOnly});
  orange->setSampleValue(spectrum(inkBands(480, 1.3)));
  violet->setSampleValue(spectrum(inkBands(560, 0.7)));
  labOnly->simpleSample = lab(50, 20, 10);  // measured, but no spectrum to become an aim
  labOnly->ping();
  // Held as a pointer: the update must leave this very object in place, not swap it for an equal
  // one.
  const auto labOnlyAim = labOnly->ReferenceValue();
  const auto oldContour = orange->Oval();
  answer = true;

  // The command answers true for refused and declined updates as well, so its effects have to be
  // checked separately.
  EXPECT_TRUE(Commands::updateReferences(*tool));
  EXPECT_EQ(shown(), "T7NMessageBoxConfirm: Confirm / Are you sure you want to update the reference values with "
                     "current samples?\n\nYou can clear samples from any patches that you do not want to alter."
                     "\n\nThis cannot be undone.");
  expectReferenceIsSample(orange);
  expectReferenceIsSample(violet);
  // The contour belongs to the aim, so a new aim must bring a new contour.
  EXPECT_NE(orange->Oval(), oldContour);
  EXPECT_EQ(labOnly->ReferenceValue(), labOnlyAim);

  // A second run finds the references equal to the samples already.
  const auto sample = orange->SampleValue();
  EXPECT_TRUE(Commands::updateReferences(*tool));
  EXPECT_EQ(orange->SampleValue(), sample);
  expectReferenceIsSample(orange);
}

TEST_F(ColorToolReferencesTest, ProcessPatchesLeaveTheProfileBehind) {
  // The spot colour stays unmeasured on purpose: the rule that all must be measured covers process
  // colours, so this patch keeps its aim without holding up the others.
  const Patch cyan = processPatch(0), magenta = processPatch(1), unmeasured = spectralSpot(480);
  const auto set = load({cyan, magenta, unmeasured});
  set->setMeasurement(cyan, ink(0, 0.9));
  set->setMeasurement(magenta, ink(1, 1.1));
  // These three checks make sure that a profile is there to lose; without them the later checks
  // for its absence could pass on a bar that had none.
  ASSERT_TRUE(cyan->ProcessLab);
  ASSERT_FALSE(cyan->ProcessValue->iccProfileName.isEmpty());
  ASSERT_FALSE(set->getTolerances()->CMYKProfileName.isEmpty());
  const auto spotAim = unmeasured->ReferenceValue();
  // The tolerance in use by the whole application. After the update the set must hold a different
  // object without a profile, while this one keeps its own; clearing the shared object would
  // change other sets too.
  const auto application = current();
  answer = true;

  EXPECT_TRUE(Commands::updateReferences(*tool));
  for (const Patch& patch : {cyan, magenta}) {
    EXPECT_FALSE(patch->ProcessLab);
    EXPECT_TRUE(patch->ProcessValue->iccProfileName.isEmpty());
    expectReferenceIsSample(patch);
  }
  EXPECT_EQ(unmeasured->ReferenceValue(), spotAim);
  const auto own = set->getTolerances();
  EXPECT_NE(own, application);
  EXPECT_TRUE(own->CMYKProfileName.isEmpty());
  EXPECT_FALSE(own->selectedProfile);
  EXPECT_FALSE(own->CMYK2LabTransformApp);
  EXPECT_EQ(T7NCM::defaultTolerance(), application);
  EXPECT_TRUE(application->selectedProfile);
}

TEST_F(ColorToolReferencesTest, RefusedOrDeclinedUpdatesChangeNothing) {
  struct Case {
    const char* what;
    bool measureMagenta;
    bool measureCyan;
    QString shown;
  };
  const QString confirm = "T7NMessageBoxConfirm: Confirm / Are you sure you want to update the reference values with "
                          "current samples?\n\nYou can clear samples from any patches that you do not want to alter."
                          "\n\nThis cannot be undone.";
  // With nothing measured the process colours are incomplete too, yet the message is "No samples",
  // so that check wins. The first case measures one of two process colours, and the third gets as
  // far as the question.
  const Case cases[] = {
      {"process colours partly measured", true, false,
       "message: Measure all process colors / When updating process color references all process colors must be "
       "measured.\n\nSome process colors cannot be defined by an available CMYK profile."},
      {"nothing measured", false, false, "message: No samples / There are no measured samples to apply"},
      {"declined", true, true, confirm},
  };
  answer = false;
  for (const Case& test : cases) {
    // New patches in each round keep the samples of one case out of the next.
    const Patch cyan = processPatch(0), magenta = processPatch(1);
    const auto set = load({cyan, magenta});
    if (test.measureCyan) set->setMeasurement(cyan, ink(0, 0.9));
    if (test.measureMagenta) set->setMeasurement(magenta, ink(1, 1.1));
    const auto aim = magenta->ProcessLab;
    const auto contour = magenta->Oval();
    questions.clear();
    EXPECT_TRUE(Commands::updateReferences(*tool)) << test.what;
    EXPECT_EQ(shown(), test.shown) << test.what;
    EXPECT_EQ(magenta->ProcessLab, aim) << test.what;
    // A process patch carries its aim in `ProcessLab`; a `ReferenceValue` here would mean that the
    // update had begun.
    EXPECT_FALSE(magenta->ReferenceValue()) << test.what;
    EXPECT_EQ(magenta->Oval(), contour) << test.what;
    EXPECT_FALSE(set->getTolerances()->CMYKProfileName.isEmpty()) << test.what;
  }
}

}  // namespace
