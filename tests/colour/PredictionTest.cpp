/*
 * Checks the one-ink film model, the search for the film that comes closest to a target Lab, and
 * the curves of colour difference over density. Many expectations come from running the same model
 * forward: a film of known strength gives a Lab, which then serves as the target that the search
 * or the curve has to find again. The functions that take cmSpectral and CMLab objects are held to
 * the numbers of the list-based ones. Errors differ by entry point: some answer nullptr, others
 * throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMPrediction.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "platform/Errors.h"
#include "platform/SplineMBS.h"

using namespace T7NCM;

namespace {

const QString D50 = QStringLiteral("D50"), Two = QStringLiteral("2");

// A slightly warm paper and a magenta solid printed on it (absorbing 500-600 nm).
struct Sheet {
  // Both lists hold 36 bands, 380 to 730 nm in steps of 10. At 550 nm the absorption peaks at 1.4,
  // so the solid reflects 10^-1.4, about 0.04, of what the paper does there, and almost the same
  // as the paper at both ends.
  QList<double> substrate, solid;
  Sheet() {
    for (int nm = 380; nm <= 730; nm += 10) {
      substrate.append(0.86 + 0.04 * (nm - 380) / 350.0);
      const double absorption = 1.4 * std::exp(-std::pow((nm - 550) / 45.0, 2));
      solid.append(substrate.last() * std::pow(10.0, -absorption));
    }
  }
};

QList<double> labOf(const QList<double>& reflectances) {
  double X, Y, Z, L = 0, a = 0, b = 0;
  Spectral_ISO_Tristimulus_XYZ(reflectances, X, Y, Z, D50, Two);
  XYZ2Lab(X, Y, Z, L, a, b, D50, Two);
  return {L, a, b};
}

double dE00(const QList<double>& p, const QList<double>& q) { return dE2000(p[0], p[1], p[2], q[0], q[1], q[2]); }

std::shared_ptr<CMLab> target(const QList<double>& lab) {
  auto standard = std::make_shared<CMLab>(lab[0], lab[1], lab[2], D50, Two);
  standard->MeasurementMode = QStringLiteral("M1");
  return standard;
}

}  // namespace

TEST(Prediction, FilmModelRunsFromSubstrateToSolidAndBeyond) {
  const Sheet sheet;
  // Film 0 leaves the paper and film 1 the solid, since a band is p * (s / p)^film. Film 2
  // therefore gives s * s / p; with p = 0.9 and s = 0.3 that is 0.1.
  EXPECT_EQ(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 0), sheet.substrate);
  const QList<double> measured = Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1);
  const QList<double> doubled = Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 2);
  for (int i = 0; i < 36; ++i) {
    EXPECT_NEAR(measured[i], sheet.solid[i], 1e-15);
    EXPECT_NEAR(doubled[i], sheet.solid[i] * sheet.solid[i] / sheet.substrate[i], 1e-15);
  }

  // Only the first band can be computed: 0.9 * sqrt(0.5 / 0.9) is about 0.671. The second has a
  // paper of 0, which would be divided by, and the last two lack one reading. They keep their
  // place as kNoValue, so band positions don't shift.
  const QList<double> prediction = Spectral_Beers_Prediction_1_Ink({0.9, 0.0, kNoValue, 0.8}, {0.5, 0.3, 0.2, kNoValue}, 0.5);
  EXPECT_DOUBLE_EQ(prediction[0], 0.9 * std::sqrt(0.5 / 0.9));
  EXPECT_EQ(prediction[1], kNoValue);
  EXPECT_EQ(prediction[2], kNoValue);
  EXPECT_EQ(prediction[3], kNoValue);

  // The paper sets the length of the result. An empty list on either side gives an empty result,
  // surplus solid bands are ignored, and a solid that is shorter than the paper but not empty
  // throws.
  EXPECT_TRUE(Spectral_Beers_Prediction_1_Ink({}, sheet.solid, 1).isEmpty());
  EXPECT_TRUE(Spectral_Beers_Prediction_1_Ink(sheet.substrate, {}, 1).isEmpty());
  EXPECT_EQ(Spectral_Beers_Prediction_1_Ink({0.9}, {0.5, 0.4}, 1).size(), 1);
  EXPECT_THROW(Spectral_Beers_Prediction_1_Ink({0.9, 0.8}, {0.5}, 1), OutOfBoundsException);
}

TEST(Prediction, SearchFindsTheFilmOfTheTarget) {
  const Sheet sheet;
  // The films lie on the start value 1, above it and below it, so the search has to move in both
  // directions. The result is compared by its colour, as the film found need not equal the wanted
  // one exactly.
  for (double film : {1.0, 1.23, 0.81}) {
    const QList<double> wanted = labOf(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, film));
    const QList<double> best = Optimize1Ink_ORIG(QStringLiteral("CIE2000"), wanted, D50, Two, sheet.substrate, sheet.solid);
    ASSERT_EQ(best.size(), 36);
    EXPECT_LT(dE00(labOf(best), wanted), 0.002) << film;
  }
  // The measured solid itself is the best film: the search ends where it started.
  EXPECT_EQ(Optimize1Ink_ORIG(QStringLiteral("dE2000"), labOf(sheet.solid), D50, Two, sheet.substrate, sheet.solid),
            Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.0));
}

TEST(Prediction, SearchWithoutAUsableDifferenceKeepsTheMeasuredSolid) {
  const Sheet sheet;
  // A film of 1.5 is far from the start, so a search that had a usable number would leave film 1.
  // The two types below give it none to improve on.
  const QList<double> wanted = labOf(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.5));
  // Computed with the model at film 1 rather than taken from sheet.solid, because p * (s / p) can
  // differ from s in the last bits and the comparison below is exact.
  const QList<double> measured = Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.0);
  for (DeltaETypes judged : {DeltaETypes::WeightedLCH, DeltaETypes::EvaluatedOnly})
    EXPECT_EQ(Optimize1Ink_ORIG(DeltaETypeToString(judged), wanted, D50, Two, sheet.substrate, sheet.solid), measured);
}

TEST(Prediction, TargetsWithoutThreeValues) {
  const Sheet sheet;
  // A kNoValue in a list of three is an ordinary empty case, answered with an empty list or
  // nullptr. A list that doesn't hold three values is a caller's error and throws.
  EXPECT_TRUE(Optimize1Ink_ORIG(QStringLiteral("CIE76"), {50, kNoValue, 0}, D50, Two, sheet.substrate, sheet.solid).isEmpty());
  EXPECT_EQ(BuildOptimizationCurve(QStringLiteral("CIE76"), {kNoValue, 0, 0}, D50, Two, sheet.substrate, sheet.solid,
                                   QStringLiteral("M"), QStringLiteral("T")),
            nullptr);
  EXPECT_EQ(BuildOptimizationCurveBlack({50, 0, kNoValue}, D50, Two, sheet.substrate, sheet.solid, {}, {}), nullptr);
  EXPECT_THROW(Optimize1Ink_ORIG(QStringLiteral("CIE76"), {50, 0}, D50, Two, sheet.substrate, sheet.solid), RuntimeException);
  EXPECT_THROW(BuildOptimizationCurve(QStringLiteral("CIE76"), {50, 0, 0, 1}, D50, Two, sheet.substrate, sheet.solid,
                                      QStringLiteral("M"), QStringLiteral("T")),
               RuntimeException);
}

// The patch is graded by CMC 2:1 for type CMC; the prediction must search by the same formula,
// not by the CMC 1:1 that the bare name "CMC" selects.
TEST(Prediction, SpectralValuePredictionSearchesByTheGradingFormula) {
  const Sheet sheet;
  const auto substrate = std::make_shared<cmSpectral>(sheet.substrate, QStringLiteral("M0"));
  const auto solid = std::make_shared<cmSpectral>(sheet.solid, QStringLiteral("M0"));
  QList<double> wanted = labOf(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.3));
  wanted[0] += 4.0;  // lighter than any film of this hue: the two weightings disagree on the best film
  wanted[1] -= 3.0;

  const auto predicted = SpectralPrediction(target(wanted), substrate, solid, DeltaETypes::CMC);
  ASSERT_NE(predicted, nullptr);
  EXPECT_EQ(predicted->MeasurementMode, "M1");
  const QList<double> byCMC21 = Optimize1Ink_ORIG(QStringLiteral("dECMC21"), wanted, D50, Two, sheet.substrate, sheet.solid);
  const QList<double> byCMC11 = Optimize1Ink_ORIG(QStringLiteral("CMC"), wanted, D50, Two, sheet.substrate, sheet.solid);
  EXPECT_EQ(predicted->GetCoordinates(), byCMC21);
  // Without this line the check above would prove little: if both weightings chose the same film,
  // either formula would pass.
  EXPECT_NE(byCMC21, byCMC11);

  const auto by2000 = SpectralPrediction(target(wanted), substrate, solid, DeltaETypes::CIE2000);
  ASSERT_NE(by2000, nullptr);
  EXPECT_EQ(by2000->GetCoordinates(), Optimize1Ink_ORIG(QStringLiteral("CIE2000"), wanted, D50, Two, sheet.substrate, sheet.solid));
}

TEST(Prediction, SpectralValuePredictionAnswersNothingOnErrors) {
  const Sheet sheet;
  const auto substrate = std::make_shared<cmSpectral>(sheet.substrate, QStringLiteral("M0"));
  const auto solid = std::make_shared<cmSpectral>(sheet.solid, QStringLiteral("M0"));
  const auto standard = target(labOf(sheet.solid));
  // A null spectrum, a null standard and an unknown illuminant are all answered with nullptr, so a
  // caller has to test the result before use.
  EXPECT_EQ(SpectralPrediction(standard, nullptr, solid, DeltaETypes::CIE2000), nullptr);
  EXPECT_EQ(SpectralPrediction(nullptr, substrate, solid, DeltaETypes::CIE2000), nullptr);
  const auto unknownLight = std::make_shared<CMLab>(50, 10, 10, QStringLiteral("D93"), Two);
  EXPECT_EQ(SpectralPrediction(unknownLight, substrate, solid, DeltaETypes::CIE2000), nullptr);

  // A target without a value is no error: a spectral value without reflectances.
  const auto empty = SpectralPrediction(target({kNoValue, 0, 0}), substrate, solid, DeltaETypes::CIE2000);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->GetCoordinates().isEmpty());
}

TEST(Prediction, DifferenceCurveOverTheSolidDensity) {
  const Sheet sheet;
  const QList<double> wanted = labOf(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.2));
  const auto curve = BuildOptimizationCurve(QStringLiteral("CIE2000"), wanted, D50, Two, sheet.substrate, sheet.solid,
                                            QStringLiteral("M"), QStringLiteral("T"));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->X(0), 0.0);
  EXPECT_NEAR(curve->Y(0), dE00(labOf(sheet.substrate), wanted), 1e-9);  // the paper's own difference
  EXPECT_GE(curve->X(curve->Count() - 1), 4.0);

  const cmSpectral best(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.2), QStringLiteral("M0"));
  const cmSpectral measured(sheet.solid, QStringLiteral("M0"));
  const double bestDensity = best.getDensity(QStringLiteral("T"))->Density(QStringLiteral("M"));
  const double measuredDensity = measured.getDensity(QStringLiteral("T"))->Density(QStringLiteral("M"));
  EXPECT_NEAR(curve->calc(bestDensity), 0.0, 0.01);
  EXPECT_NEAR(curve->calc(measuredDensity), dE00(labOf(sheet.solid), wanted), 0.01);
  // A step of 0.2 in density to either side costs more than 0.5, which shows a real minimum rather
  // than a flat stretch.
  EXPECT_GT(curve->calc(bestDensity + 0.2), 0.5);
  EXPECT_GT(curve->calc(bestDensity - 0.2), 0.5);

  // Status E reads the same magenta film at a different density.
  const auto statusE = BuildOptimizationCurve(QStringLiteral("CIE2000"), wanted, D50, Two, sheet.substrate, sheet.solid,
                                              QStringLiteral("M"), QStringLiteral("E"));
  EXPECT_NE(statusE->X(100), curve->X(100));
}

// The curve as each film's spectrum gives it: the film's reflectances band by band, its density
// read from the spectrum, its difference from its own Lab; the ends pinned to densities 0 and 4.
std::shared_ptr<SplineMBS> curveOfFilmSpectra(const QList<double>& wanted, const QList<double>& substrate,
                                              const QList<double>& solid, const QString& channel,
                                              const QString& status) {
  QList<double> X, Y;
  // The factor is added up in steps of 0.005, not computed from an index. The points are later
  // compared exactly, and the rounding of the sum decides their last bits and whether 4.0 itself
  // is still reached.
  for (double factor = 0.0; factor <= 4.0; factor += 0.005) {
    QList<double> film;
    for (qsizetype i = 0; i < substrate.size(); ++i) {
      const double p = substrate[i], s = solid[i];
      film.append(p != kNoValue && s != kNoValue && p != 0.0 ? p * std::pow(s / p, factor) : kNoValue);
    }
    X.append(cmSpectral(film, QStringLiteral("M0")).getDensity(status)->Density(channel));
    const QList<double> lab = labOf(film);
    Y.append(Delta_E(QStringLiteral("CIE2000"), wanted[0], wanted[1], wanted[2], lab[0], lab[1], lab[2]));
  }
  // Paper has a density of its own, for example 0.06 for a reflectance of 0.87, so a point at 0 is
  // put in front with the paper's difference. Lookups below the paper's density then need no
  // extrapolation.
  if (X.first() != 0.0) {
    X.prepend(0.0);
    Y.prepend(Y.first());
  }
  if (X.last() < 4.0) {
    X.append(4.0);
    Y.append(Y.last());
  }
  return std::make_shared<SplineMBS>(X, Y);
}

TEST(Prediction, CurveIsTheOneEachFilmsSpectrumGives) {
  const Sheet sheet;
  // A 31-band reading widened to 36 repeats its end bands; a flat white repeats every band under
  // a solid that repeats none.
  const QList<double> widenedSubstrate = cmSpectral::NormalizeSpectral(sheet.substrate.mid(2, 31));
  // mid(2, 31) takes 400 to 700 nm. After widening, the bands at 380 and 390 nm repeat the one at
  // 400, and those at 710 to 730 repeat the one at 700.
  const QList<double> widenedSolid = cmSpectral::NormalizeSpectral(sheet.solid.mid(2, 31));
  const struct {
    QList<double> substrate, solid;
  } sheets[] = {{sheet.substrate, sheet.solid}, {widenedSubstrate, widenedSolid}, {QList<double>(36, 0.9), sheet.solid}};
  const QList<double> wanted = labOf(Spectral_Beers_Prediction_1_Ink(sheet.substrate, sheet.solid, 1.2));
  for (const auto& [substrate, solid] : sheets)
    for (const QString& status : {QStringLiteral("T"), QStringLiteral("e")})
      for (const QString& channel : {QStringLiteral("C"), QStringLiteral("m"), QStringLiteral("Y"), QStringLiteral("V"),
                                    QString(), QStringLiteral("-")}) {
        // Letter case, an empty channel and "-" are left to getDensity() on the expected side, so
        // the curve builder has to resolve them exactly as it does.
        const auto curve = BuildOptimizationCurve(QStringLiteral("CIE2000"), wanted, D50, Two, substrate, solid,
                                                  channel, status);
        const auto expected = curveOfFilmSpectra(wanted, substrate, solid, channel, status);
        ASSERT_EQ(curve->Count(), expected->Count()) << status.toStdString() << channel.toStdString();
        for (int i = 0; i < curve->Count(); ++i) {
          // Exact equality means that a shortcut, such as computing repeated bands once, must not
          // change even the last bit of a density or a difference.
          ASSERT_EQ(curve->X(i), expected->X(i)) << status.toStdString() << channel.toStdString() << i;
          ASSERT_EQ(curve->Y(i), expected->Y(i)) << status.toStdString() << channel.toStdString() << i;
        }
      }
}

TEST(Prediction, BlackCurveIsTheSignedWeightedLightnessDifference) {
  const Sheet sheet;
  const QList<double> wanted = labOf(sheet.solid);
  const auto substrate = std::make_shared<cmSpectral>(sheet.substrate, QStringLiteral("M0"));
  const auto solid = std::make_shared<cmSpectral>(sheet.solid, QStringLiteral("M0"));
  const auto curve = SpectralPredictionCurveBlack(target(wanted), substrate, solid, QStringLiteral("V"), QStringLiteral("T"));
  ASSERT_NE(curve, nullptr);
  // The value is (film L - target L) * 0.25, so a paper 40 units lighter than the target gives
  // +10. The sign tells too thin from too thick, which an unsigned difference can't.
  EXPECT_NEAR(curve->Y(0), (labOf(sheet.substrate)[0] - wanted[0]) * 0.25, 1e-9);  // paper: lighter, positive
  EXPECT_GT(curve->Y(0), 0.0);
  EXPECT_LT(curve->Y(curve->Count() - 1), 0.0);  // the thickest film is darker than the target
  EXPECT_NEAR(curve->calc(solid->getDensity(QStringLiteral("T"))->Density(QStringLiteral("V"))), 0.0, 0.01);

  const auto byType = SpectralPredictionCurve(target(wanted), substrate, solid, DeltaETypes::CMC, QStringLiteral("M"), {});
  const auto byName = BuildOptimizationCurve(QStringLiteral("dECMC21"), wanted, D50, Two, sheet.substrate, sheet.solid,
                                             QStringLiteral("M"), {});
  ASSERT_NE(byType, nullptr);
  EXPECT_EQ(byType->Y(50), byName->Y(50));
  // Unlike SpectralPrediction(), which turns a null spectrum into nullptr, this one throws.
  EXPECT_THROW(SpectralPredictionCurve(target(wanted), nullptr, solid, DeltaETypes::CMC, {}, {}), NilObjectException);
}
