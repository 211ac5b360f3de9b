/*
 * Writes patches to JSON with toJson() and reads them back through the constructor that takes a
 * record pointer and a freeze flag, checking what survives the trip. toJson(true) carries the
 * measurements and computed results, toJson(false) just the definition of the patch. The fixture
 * builds a solid and a tint whose results are filled in, and expectSameResults() compares a read
 * patch with the written one. Hand-written records then cover stored contours, figures that are
 * not finite and codes out of range.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "colour/DensityDE.h"
#include "model/CHGraphRoutines.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/Errors.h"

using ColourValueSamples::throughText;
using T7NCM::DEResults;

namespace {

class PatchRecordTest : public PatchDefinitionTest {
protected:
  // A measured cyan solid with its substrate (so it has an optimal density) and a measured 40 %
  // tint with its solid and substrate (so it has tone values).
  Patch measuredSolid() {
    // Reference, sample and substrate must all be present before the patch gets an optimal result;
    // here the substrate completes the set.
    auto patch = patchOf(Types::Primary);
    patch->Title = "Cyan";
    patch->Comment = "press 2";
    patch->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
    patch->setReferenceValue(cyan(1));
    patch->setSampleValue(cyan(0.85));
    patch->UpdateSubstrate(paper());
    // Set by hand so that it differs from the false a template record reads back as, which lets
    // the comparison notice a lost flag.
    patch->isAdapted = true;
    return patch;
  }
  Patch measuredTint() {
    auto patch = patchOf(Types::Primary, 40);
    patch->tintType = ColorBarPatchDefinition::TintTypes::Second;
    patch->ProcessLab = lab(70, -20, -25);
    patch->setSampleValue(cyan(0.35));
    // Tone values need sample, substrate and solid together, so this call is what turns SCTV and
    // MD from placeholders into figures.
    patch->UpdateSubstrateAndSolid(paper(), cyan(1));
    return patch;
  }

  static void expectSameResults(const ColorBarPatchDefinition& read, const ColorBarPatchDefinition& written) {
    // Bit for bit: the stored numbers are the results, not an approximation of them.
    EXPECT_EQ(read.computedDE, written.computedDE);
    EXPECT_EQ(read.ComputedWL, written.ComputedWL);
    EXPECT_EQ(read.ComputedWCH, written.ComputedWCH);
    EXPECT_EQ(read.SCTV, written.SCTV);
    EXPECT_EQ(read.MD, written.MD);
    EXPECT_EQ(read.Result, written.Result);
    EXPECT_EQ(read.isAdapted, written.isAdapted);
    // ASSERT returns from this helper but not from the calling test. It has to come before the
    // dereferences below: with a result on one side and none on the other they would go through a
    // null pointer.
    ASSERT_EQ(bool(read.optimal), bool(written.optimal));
    if (read.optimal) {
      EXPECT_EQ(read.optimal->OptimalDensity, written.optimal->OptimalDensity);
      EXPECT_EQ(read.optimal->OptimalDE, written.optimal->OptimalDE);
      EXPECT_TRUE(read.optimal->OptimalCurve);  // written with the record, not computed again
    }
  }
};

// Text that is not valid JSON ends up as an empty object, so a typo in a literal behaves like the
// record {} instead of reporting an error.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST_F(PatchRecordTest, MeasuredPatchesComeBackWithTheirStoredResults) {
  for (const auto& written : {measuredSolid(), measuredTint()}) {
    const QJsonObject record = throughText(written->toJson(true));
    const ColorBarPatchDefinition read(&record, true);
    EXPECT_TRUE(read.fixed);
    EXPECT_EQ(read.Title, written->Title);
    EXPECT_EQ(read.Comment, written->Comment);
    EXPECT_EQ(read.TintValue, written->TintValue);
    EXPECT_EQ(read.tintType, written->tintType);
    EXPECT_EQ(read.PatchType, Types::Primary);
    EXPECT_TRUE(read.SampleValue());
    EXPECT_TRUE(read.MeasuredSubstrate);
    // The solid must come back without a solid measurement and the tint with one, so isTint()
    // supplies the expected answer for both.
    EXPECT_EQ(bool(read.referenceSolidMeasurement), written->isTint());
    expectSameResults(read, *written);
    ASSERT_TRUE(read.Oval());
    EXPECT_EQ(read.Oval()->Points, written->Oval()->Points);
  }
  const auto solid = measuredSolid();
  // Two missing results would compare equal in the loop above, so this and the SCTV check below
  // prove that there was something to lose.
  ASSERT_TRUE(solid->optimal);
  const auto tint = measuredTint();
  EXPECT_GT(tint->SCTV, 0);

  // A frozen patch keeps them when its sample is stored again.
  const QJsonObject record = throughText(solid->toJson(true));
  ColorBarPatchDefinition frozen(&record, true);
  // cyan(0.5) in place of the stored cyan(0.85) would give another difference if the patch
  // computed again.
  frozen.setSampleValue(cyan(0.5));
  expectSameResults(frozen, *solid);
}

TEST_F(PatchRecordTest, StoredResultsWinOverTheComputationWhileReading) {
  const auto written = measuredSolid();
  // Planted figures that the computation would not arrive at, so a recomputation after reading
  // would show. Seventeen significant digits are as many as a double can need to survive a trip
  // through text exactly.
  written->computedDE = 1.2345678901234567;
  written->Result = DEResults::Caution;
  const QJsonObject record = throughText(written->toJson(true));
  const ColorBarPatchDefinition unfrozen(&record, false);
  EXPECT_FALSE(unfrozen.fixed);
  expectSameResults(unfrozen, *written);
}

TEST_F(PatchRecordTest, TemplateFormDefinesThePatchOnly) {
  const auto written = measuredSolid();
  const QJsonObject templateRecord = written->toJson(false);
  for (const char* key : {"sample", "substrate", "solid", "scca", "computedde", "result", "optimal"}) {
    EXPECT_FALSE(templateRecord.contains(key)) << key;
  }
  EXPECT_EQ(templateRecord.value("type").toString(), "patch");
  EXPECT_TRUE(templateRecord.contains("tolerance_sphere"));
  EXPECT_TRUE(templateRecord.contains("referencevalue"));
  // The measurement form only adds keys after the contour.
  QJsonObject measurement = written->toJson(true);
  // take() removes each shared key and answers an undefined value for a missing one, so a key that
  // the measurement form drops or changes fails here.
  for (const QString& key : templateRecord.keys()) EXPECT_EQ(measurement.take(key), templateRecord.value(key)) << key.toStdString();

  const QJsonObject record = throughText(templateRecord);
  const ColorBarPatchDefinition read(&record, false);
  // Missing figures read as -1000 for the three differences and -1 for the two tone values,
  // whereas a default-constructed patch starts with -1000 in all five.
  EXPECT_EQ(read.computedDE, -1000);
  EXPECT_EQ(read.ComputedWL, -1000);
  EXPECT_EQ(read.ComputedWCH, -1000);
  EXPECT_EQ(read.SCTV, -1);
  EXPECT_EQ(read.MD, -1);
  EXPECT_EQ(read.Result, DEResults::None);
  EXPECT_FALSE(read.optimal);
  // measuredSolid() set the flag, so false shows that the template form does not carry it over.
  EXPECT_FALSE(read.isAdapted);
  EXPECT_FALSE(read.SampleValue());
  EXPECT_EQ(read.ProcessValue->Cyan(), 100);
  EXPECT_EQ(read.ReferenceValue()->GetCoordinates(), written->ReferenceValue()->GetCoordinates());
}

TEST_F(PatchRecordTest, ContourIsWrittenWhenItCanBeBuiltAndReadAsStored) {
  auto aimOnly = patchOf(Types::Spot);
  aimOnly->ProcessLab = lab(50, 40, 10);
  EXPECT_TRUE(aimOnly->toJson(false).contains("tolerance_sphere"));
  EXPECT_FALSE(aimOnly->toJson(false).contains("processvalue"));

  auto simulated = patchOf(Types::Spot, 50);
  simulated->simulatedReference = lab(75, 20, 5);
  const QJsonObject simulatedRecord = simulated->toJson(true);
  // A simulated reference on its own gives no contour to write, and the patch read back cannot
  // build one from it either.
  EXPECT_FALSE(simulatedRecord.contains("tolerance_sphere"));
  EXPECT_TRUE(simulatedRecord.contains("simulatedreference"));
  const ColorBarPatchDefinition simulatedBack(&simulatedRecord, false);
  EXPECT_TRUE(simulatedBack.isSimulated());
  EXPECT_FALSE(simulatedBack.Oval());

  // A stored contour stands as read; a record without one gets one built.
  const QJsonObject stored = parsed(R"({"patchtype":1,"processlab":{"type":"lab","l":50,"a":40,"b":10},
      "tolerance_sphere":{"type":"pointset","points":{"point_0":{"x":1,"y":1},"point_1":{"x":2,"y":2}}}})");
  // A built contour has 73 points, so the count of 2 tells that the stored one was kept.
  EXPECT_EQ(ColorBarPatchDefinition(&stored, false).Oval()->Points.size(), 2);
  QJsonObject built = stored;
  built.remove("tolerance_sphere");
  const ColorBarPatchDefinition rebuilt(&built, false);
  ASSERT_TRUE(rebuilt.ProcessLab);
  EXPECT_EQ(rebuilt.Oval()->Points.size(), 73);

  // A contour of the wrong JSON kind stops the reading with an exception, in contrast to odd
  // codes, which fall back to defaults.
  const QJsonObject damaged = parsed(R"({"patchtype":1,"tolerance_sphere":5})");
  EXPECT_THROW(ColorBarPatchDefinition(&damaged, false), JSONException);
}

TEST_F(PatchRecordTest, StoredFiguresThatAreNotFiniteReadAsNoValue) {
  // JSON has no number for infinity or NaN, so such figures come as strings; 1e999 is beyond the
  // largest double, about 1.8e308. Each must read as the placeholder of its field, even in a
  // frozen patch.
  const QJsonObject record =
      parsed(R"({"patchtype":1,"computedde":"inf","computedwdl":"nan","computedwch":"-inf","sctv":"1e999","md":"nan"})");
  const ColorBarPatchDefinition read(&record, true);
  EXPECT_EQ(read.computedDE, -1000);
  EXPECT_EQ(read.ComputedWL, -1000);
  EXPECT_EQ(read.ComputedWCH, -1000);
  EXPECT_EQ(read.SCTV, -1);
  EXPECT_EQ(read.MD, -1);
}

TEST_F(PatchRecordTest, OddValuesAreNormalised) {
  // 1e19 and 9.3e18 lie above the qint64 maximum of about 9.22e18, and 1e300 far beyond it.
  // Converting such a double to an integer is undefined in C++, so the range has to be tested
  // before the conversion.
  const struct {
    const char* json;
    ColorBarPatchDefinition::PatchTypes type;
  } cases[] = {
      {R"({})", Types::Unspecified},
      {R"({"type":"something else","patchtype":9,"colorspace":7,"tinttype":4,"result":5})", Types::Unspecified},
      {R"({"patchtype":1e300,"colorspace":-1e300,"tinttype":1e19,"result":9.3e18})", Types::Unspecified},
      {R"({"patchtype":4,"colorspace":2,"result":3,"tinttype":2})", Types::Overprint},
  };
  for (const auto& c : cases) {
    const QJsonObject record = parsed(c.json);
    const ColorBarPatchDefinition read(&record, false);
    EXPECT_EQ(read.PatchType, c.type) << c.json;
    EXPECT_EQ(read.TintValue, 100);
    EXPECT_EQ(read.Title, "");
    EXPECT_FALSE(read.ignoreTest);
  }
  // Entries are picked by index, so the order of the table matters: 1 and 2 hold bad codes, 3
  // holds valid ones.
  for (const auto& c : {cases[1], cases[2]}) {
    const QJsonObject odd = parsed(c.json);
    const ColorBarPatchDefinition normalised(&odd, false);
    EXPECT_EQ(normalised.ColorSpace, ColorBarPatchDefinition::PatchColorSpace::Standard) << c.json;
    EXPECT_EQ(normalised.tintType, ColorBarPatchDefinition::TintTypes::Default) << c.json;
    EXPECT_EQ(normalised.Result, DEResults::None) << c.json;
  }
  const QJsonObject kept = parsed(cases[3].json);
  const ColorBarPatchDefinition overprint(&kept, false);
  EXPECT_EQ(overprint.ColorSpace, ColorBarPatchDefinition::PatchColorSpace::CMYK);
  EXPECT_EQ(overprint.Result, DEResults::Caution);

  // A Lab object where a spectrum belongs is no reference.
  const QJsonObject wrongKind = parsed(R"({"patchtype":1,"referencevalue":{"type":"lab","l":50,"a":0,"b":0}})");
  EXPECT_FALSE(ColorBarPatchDefinition(&wrongKind, false).hasReference());

  // No record: an empty, unfrozen patch.
  const ColorBarPatchDefinition none(nullptr, true);
  // Without a record the freeze request has no effect, and the type is the Substrate of a new
  // patch, not the Unspecified that an empty record yields.
  EXPECT_FALSE(none.fixed);
  EXPECT_EQ(none.PatchType, Types::Substrate);
}
