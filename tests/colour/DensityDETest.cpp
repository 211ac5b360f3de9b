/*
 * Runs the density optimiser on a synthetic cyan solid and holds its advice, grades, curves and
 * JSON against values worked out separately through the T7NCM functions. Tests on the fixture
 * share a standard, a solid and a substrate made afresh in SetUp, and get their result from the
 * optimize helper. The plain tests need no spectra for a prediction: they fill a result by hand,
 * pass nulls, or read hand-written JSON. A weighted lightness difference of -1000 means "none"
 * throughout, and decides whether a black curve and a lightness grade exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "ColourValueSamples.h"
#include "colour/CMLab.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMPrediction.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "platform/SplineMBS.h"
#include "support/SameCurve.h"

using namespace ColourValueSamples;
using T7NCM::DEResults;
using Directions = DensityDE::Directions;

namespace {

// A cyan solid printed too light against the standard of a full film, judged by CIEDE2000.
class OptimalDensityTest : public ::testing::Test {
protected:
  // The colour difference comes last because it needs both the solid and the standard. Solid and
  // standard are converted under the same D65 and 10 degree conditions, so the difference reflects
  // the film (0.75 against 1.0) and not the viewing conditions.
  void SetUp() override {
    const cmSpectral target(cyanFilm(1.0), QStringLiteral("M1"));
    standard = target.ToLab(QStringLiteral("D65"), QStringLiteral("10"))->Copy();
    standard->MeasurementMode = QStringLiteral("M1");
    solid = std::make_shared<cmSpectral>(cyanFilm(0.75), QStringLiteral("M1"));
    substrate = std::make_shared<cmSpectral>(paper(), QStringLiteral("M1"));
    measuredDE = T7NCM::calculateDeltaE(T7NCM::DeltaETypes::CIE2000, solid->ToLab("D65", "10"), standard);
  }

  // Leaving out measuredWDL passes -1000, a solid without a weighted lightness difference. The 3.0
  // is the tolerance of the colour difference, the closing 1.0 that of the weighted lightness
  // difference; the tests regrade with the same two numbers, so change them together.
  std::shared_ptr<DensityDE> optimize(const QString& status, double measuredWDL = -1000) const {
    return DensityDE::Optimize(standard, solid, substrate, T7NCM::DeltaETypes::CIE2000, 3.0, QStringLiteral("C"),
                               status, measuredDE, measuredWDL, 1.0);
  }

  // These objects are handed to Optimize as shared pointers, and the result keeps the same
  // objects, so a test that altered one would alter the result as well.
  std::shared_ptr<CMLab> standard;
  std::shared_ptr<cmSpectral> solid;
  std::shared_ptr<cmSpectral> substrate;
  double measuredDE = 0;
};

}  // namespace

// A default-constructed result must be usable without an optimisation: the getters answer null
// instead of failing, and the missing lightness difference is written out as -1000.
TEST(OptimalDensity, FreshObjectAdvisesNothing) {
  DensityDE fresh;
  EXPECT_FALSE(fresh.canImprove());
  EXPECT_EQ(fresh.direction(), Directions::NoChange);
  EXPECT_EQ(fresh.getDLCurve(), nullptr);
  EXPECT_EQ(fresh.getCurve(), nullptr);
  EXPECT_EQ(fresh.getSubstrate(), nullptr);
  EXPECT_EQ(fresh.toJSON().value("optimalwdl").toDouble(), -1000);
}

TEST(OptimalDensity, AdviceFollowsTheGainTheGradeAndTheDensities) {
  struct Case {
    double measuredDE, optimalDE;
    DEResults optimalResult;
    double measuredDensity, optimalDensity;
    bool canImprove;
    Directions direction;
  };
  // The rows pin two separate limits on the gain. A gain of 0.05 gives no direction, 0.12 gives
  // one without being worth showing, and 0.5 passes both. A worse optimum (2.0 to 3.0) still has a
  // direction but no improvement. Equal densities count as Reduce, since Increase needs a strictly
  // higher optimum, and a failing optimum is CannotCorrect even with a gain of 5.0.
  const Case cases[] = {
      {3.0, 2.88, DEResults::Pass, 1.0, 1.2, false, Directions::Increase},  // gain 0.12: a way, not worth showing
      {3.0, 2.88, DEResults::Pass, 1.2, 1.0, false, Directions::Reduce},
      {3.0, 2.95, DEResults::Pass, 1.0, 1.2, false, Directions::NoChange},
      {3.0, 2.5, DEResults::Pass, 1.0, 1.2, true, Directions::Increase},
      {3.0, 2.5, DEResults::Caution, 1.0, 1.2, true, Directions::Increase},
      {3.0, 2.5, DEResults::Pass, 1.1, 1.1, true, Directions::Reduce},
      {2.0, 3.0, DEResults::Pass, 1.0, 1.2, false, Directions::Increase},  // the optimum is worse
      {9.0, 4.0, DEResults::Fail, 1.0, 1.2, false, Directions::CannotCorrect},
  };
  for (const Case& c : cases) {
    // Five fields are set and the rest keep their defaults, which shows that both answers are
    // derived from these public fields when asked, without a run of Optimize.
    DensityDE result;
    result.measuredDE = c.measuredDE;
    result.OptimalDE = c.optimalDE;
    result.optimalResult = c.optimalResult;
    result.measuredDensity = c.measuredDensity;
    result.OptimalDensity = c.optimalDensity;
    EXPECT_EQ(result.canImprove(), c.canImprove) << c.measuredDE << " " << c.optimalDE;
    EXPECT_EQ(result.direction(), c.direction) << c.measuredDE << " " << c.optimalDE;
  }
}

TEST(OptimalDensity, MissingInputsGiveNone) {
  const auto spectrum = std::make_shared<cmSpectral>(paper(), QStringLiteral("M0"));
  const auto lab = std::make_shared<CMLab>(50, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  // The auto parameters let a bare nullptr through as its own type; it becomes an empty shared
  // pointer at the call to Optimize. One input is null in each call below, so each check is tested
  // by itself.
  const auto optimize = [](auto standard, auto solid, auto substrate) {
    return DensityDE::Optimize(standard, solid, substrate, T7NCM::DeltaETypes::CIE2000, 3, "C", "T", 1, -1000, 1);
  };
  EXPECT_EQ(optimize(nullptr, spectrum, spectrum), nullptr);
  EXPECT_EQ(optimize(lab, nullptr, spectrum), nullptr);
  EXPECT_EQ(optimize(lab, spectrum, nullptr), nullptr);
}

TEST_F(OptimalDensityTest, OptimumOfATooLightSolidIsAHigherDensity) {
  const auto result = optimize(QStringLiteral("T"));
  ASSERT_NE(result, nullptr);
  // Comparing shared pointers compares addresses: the result refers to the caller's own objects,
  // not to copies.
  EXPECT_EQ(result->Std, standard);
  EXPECT_EQ(result->smp, solid);
  EXPECT_EQ(result->subs, substrate);
  EXPECT_EQ(result->getSubstrate(), substrate);
  EXPECT_EQ(result->Channel, "C");
  EXPECT_EQ(result->DenStatus, "T");
  EXPECT_EQ(result->measuredDE, measuredDE);
  EXPECT_EQ(result->measuredDensity, solid->DensityT->C());
  EXPECT_EQ(result->MeasuredDEResult, T7NCM::calculatePassFail(measuredDE, 3.0));

  ASSERT_NE(result->optimalSpectrum, nullptr);
  // The solid was built with a measurement mode but no illuminant or observer, so D65 and 10 have
  // to reach the predicted spectrum from the standard. Otherwise its Lab value would not be
  // comparable with the standard's.
  EXPECT_EQ(result->optimalSpectrum->DefaultIll, "D65");
  EXPECT_EQ(result->optimalSpectrum->DefaultObs, "10");
  EXPECT_EQ(result->optimalSpectrum->MeasurementMode, "M1");
  EXPECT_EQ(result->OptimalDensity, result->optimalSpectrum->DensityT->C());
  EXPECT_GT(result->OptimalDensity, result->measuredDensity);
  // The required gain is above the 0.12 that the table of advice treats as too small, which is why
  // canImprove is expected to be true further down.
  EXPECT_LT(result->OptimalDE, measuredDE - 0.15);
  EXPECT_EQ(result->optimalDEResult, T7NCM::calculatePassFail(result->OptimalDE, 3.0));

  // Without a weighted lightness difference the optimum is graded by its colour difference alone.
  EXPECT_EQ(result->MeasuredwDLResult, DEResults::None);
  // The -1000 is carried over to the optimum instead of being replaced by a computed value. Its
  // grade is then None, which ranks below every real grade and so leaves the overall result to the
  // colour difference.
  EXPECT_EQ(result->OptimalWDL, -1000);
  EXPECT_EQ(result->optimalwDLResult, DEResults::None);
  EXPECT_EQ(result->optimalResult, result->optimalDEResult);
  EXPECT_TRUE(result->canImprove());
  EXPECT_EQ(result->direction(), Directions::Increase);
  EXPECT_EQ(result->getDLCurve(), nullptr);
}

// Both densities have to come from the same status. The direction is found by comparing them, and
// a Status E measurement against a Status T optimum would mix two scales.
TEST_F(OptimalDensityTest, StatusEUsesStatusEDensities) {
  const auto result = optimize(QStringLiteral("E"));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->measuredDensity, solid->DensityE->C());
  EXPECT_EQ(result->OptimalDensity, result->optimalSpectrum->DensityE->C());
}

TEST_F(OptimalDensityTest, WeightedLightnessIsGradedByItsSize) {
  const auto result = optimize(QStringLiteral("T"), -3.0);  // darker than the standard beyond tolerance 1
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->MeasuredwDLResult, DEResults::Fail);
  // The expected value is rebuilt from the predicted spectrum and keeps its sign: an optimum 2.0
  // lighter than the standard gives +0.5, one 2.0 darker gives -0.5. The sign is dropped just for
  // grading, so both count as 0.5 against the tolerance of 1.0.
  const double predictedL = result->optimalSpectrum->ToLab("D65", "10")->L();
  EXPECT_DOUBLE_EQ(result->OptimalWDL, (predictedL - standard->L()) * 0.25);
  EXPECT_EQ(result->optimalwDLResult, T7NCM::calculatePassFail(std::fabs(result->OptimalWDL), 1.0));
  // With a lightness difference present, the worse of the two grades decides: a passing colour
  // difference cannot hide a failing lightness.
  EXPECT_EQ(result->optimalResult, T7NCM::worstCaseResult({result->optimalDEResult, result->optimalwDLResult}));
}

TEST_F(OptimalDensityTest, CurvesAreComputedOnceAndSurviveSaving) {
  // A real lightness difference is passed because getDLCurve returns null without one, and the
  // black curve is to be saved too.
  auto result = optimize(QStringLiteral("E"), -0.5);
  ASSERT_NE(result, nullptr);
  const auto curve = result->getCurve();
  ASSERT_NE(curve, nullptr);
  // The same address on the second call proves that the curve was kept, not computed again with
  // equal points.
  EXPECT_EQ(result->getCurve(), curve);
  EXPECT_EQ(result->OptimalCurve, curve);
  const auto blackCurve = result->getDLCurve();
  ASSERT_NE(blackCurve, nullptr);
  EXPECT_EQ(result->getDLCurve(), blackCurve);

  // Both curves have been worked out by now, so the reloaded ones can be held against them.
  const QJsonObject stored = throughText(result->toJSON());
  const DensityDE back(&stored);
  EXPECT_EQ(back.Channel, "C");
  EXPECT_EQ(back.DenStatus, "E");  // a Status E job stays Status E after reloading
  EXPECT_EQ(back.dem, T7NCM::DeltaETypes::CIE2000);
  // Numbers are compared exactly, without a tolerance, so the stored text must keep enough digits
  // to give back the same double.
  EXPECT_EQ(back.measuredDE, result->measuredDE);
  EXPECT_EQ(back.measuredDensity, result->measuredDensity);
  EXPECT_EQ(back.OptimalDE, result->OptimalDE);
  EXPECT_EQ(back.OptimalDensity, result->OptimalDensity);
  EXPECT_EQ(back.measuredwDL, -0.5);
  EXPECT_EQ(back.OptimalWDL, result->OptimalWDL);
  EXPECT_EQ(back.MeasuredDEResult, result->MeasuredDEResult);
  EXPECT_EQ(back.MeasuredwDLResult, result->MeasuredwDLResult);
  EXPECT_EQ(back.optimalDEResult, result->optimalDEResult);
  EXPECT_EQ(back.optimalwDLResult, result->optimalwDLResult);
  EXPECT_EQ(back.optimalResult, result->optimalResult);
  // Reloading builds new objects, so from here on contents are compared instead of addresses. The
  // null checks are ASSERTs because the next line dereferences the pointer.
  ASSERT_NE(back.Std, nullptr);
  EXPECT_EQ(back.Std->GetCoordinates(), standard->GetCoordinates());
  ASSERT_NE(back.smp, nullptr);
  EXPECT_EQ(back.smp->GetCoordinates(), solid->GetCoordinates());
  ASSERT_NE(back.subs, nullptr);
  EXPECT_EQ(back.subs->GetCoordinates(), substrate->GetCoordinates());
  ASSERT_NE(back.optimalSpectrum, nullptr);
  EXPECT_EQ(back.optimalSpectrum->GetCoordinates(), result->optimalSpectrum->GetCoordinates());
  ASSERT_NE(back.OptimalCurve, nullptr);
  // The count is settled first: point 7 is comparable only between curves of equal length.
  ASSERT_EQ(back.OptimalCurve->Count(), curve->Count());
  EXPECT_EQ(back.OptimalCurve->Y(7), curve->Y(7));
  ASSERT_NE(back.OptimalBlackCurve, nullptr);
  EXPECT_EQ(back.OptimalBlackCurve->Count(), blackCurve->Count());
}

TEST_F(OptimalDensityTest, CurvesBegunAheadAreTheCurvesWorkedOutWhenAsked) {
  for (const QString& status : {QStringLiteral("T"), QStringLiteral("E")})
    for (const double measuredWDL : {-1000.0, -0.5}) {
      SCOPED_TRACE(status.toStdString() + " " + std::to_string(measuredWDL));
      const auto result = optimize(status, measuredWDL);
      ASSERT_NE(result, nullptr);
      // Starting the curves early must change nothing but the timing: getCurve still has to
      // deliver the finished curve, equal to one computed directly here.
      result->beginCurves();
      const auto curve = result->getCurve();
      ASSERT_NE(curve, nullptr);
      // The prediction functions take the substrate before the solid, while Optimize takes the
      // solid first. Both have the same type, so a swap would compile unnoticed.
      expectSameCurve(curve, T7NCM::SpectralPredictionCurve(standard, substrate, solid, T7NCM::DeltaETypes::CIE2000,
                                                            QStringLiteral("C"), status));
      // For -1000 a null black curve is expected even though beginCurves was called; for -0.5 it
      // is computed directly for comparison.
      expectSameCurve(result->getDLCurve(), measuredWDL > T7NCM::kUncomputable
                                                ? T7NCM::SpectralPredictionCurveBlack(standard, substrate, solid,
                                                                                      QStringLiteral("C"), status)
                                                : nullptr);
      EXPECT_EQ(result->getCurve(), curve);
    }
  // Results dropped with their curves not begun or under way leave nothing behind.
  for (int dropped = 0; dropped < 20; ++dropped) optimize(QStringLiteral("T"), -0.5)->beginCurves();
}

TEST(OptimalDensity, RecordsWithoutTheStatusOrWithOnlyTheType) {
  const QJsonObject onlyType{{QStringLiteral("type"), QStringLiteral("Optimization")}};
  // The three members stand for a usable record, an object without a type and a value that is no
  // object.
  const QJsonObject parent{{QStringLiteral("optimal"), onlyType},
                           {QStringLiteral("untyped"), QJsonObject{{QStringLiteral("channel"), QStringLiteral("M")}}},
                           {QStringLiteral("number"), 4}};
  // A record holding nothing but its type is accepted, and absent members take the defaults of a
  // fresh object, with -1000 for both lightness differences.
  const auto read = DensityDE::fromJSON(&parent, QStringLiteral("optimal"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->DenStatus, "");
  EXPECT_EQ(read->Channel, "");
  EXPECT_EQ(read->measuredwDL, -1000);
  EXPECT_EQ(read->OptimalWDL, -1000);
  EXPECT_EQ(read->optimalResult, DEResults::None);
  EXPECT_EQ(read->Std, nullptr);
  EXPECT_EQ(read->OptimalCurve, nullptr);

  // An unusable member, an absent key and a null parent all give null without throwing, so a
  // caller needs one check for "no stored optimum".
  for (const char* key : {"untyped", "number", "missing"})
    EXPECT_EQ(DensityDE::fromJSON(&parent, QLatin1String(key)), nullptr) << key;
  EXPECT_EQ(DensityDE::fromJSON(nullptr, QStringLiteral("optimal")), nullptr);
}

TEST(OptimalDensity, ObjectMemberOfAnotherKindIsAnErrorOfTheConstructorOnly) {
  const QJsonObject json{{QStringLiteral("type"), QStringLiteral("optimization")}, {QStringLiteral("sample"), 5}};
  // A number where an object belongs makes the constructor throw, whereas fromJSON reports the
  // same record as null. Code that calls the constructor directly has to handle the exception
  // itself.
  EXPECT_THROW(DensityDE{&json}, JSONException);
  const QJsonObject parent{{QStringLiteral("optimal"), json}};
  EXPECT_EQ(DensityDE::fromJSON(&parent, QStringLiteral("optimal")), nullptr);
}

TEST(OptimalDensity, ReferenceThatIsNoLabValueIsLeftOutAndTheRecordCanBeWrittenAgain) {
  const QJsonObject json{{QStringLiteral("type"), QStringLiteral("optimization")},
                         {QStringLiteral("reference"), QJsonObject{{QStringLiteral("l"), 50}}}};
  // The reference is an object, unlike the number in the test before, but holds nothing beyond a
  // lightness. That does not throw: Std stays null, and toJSON must then omit the key instead of
  // dereferencing it.
  const DensityDE read(&json);
  EXPECT_EQ(read.Std, nullptr);
  EXPECT_FALSE(read.toJSON().contains(QStringLiteral("reference")));
}
