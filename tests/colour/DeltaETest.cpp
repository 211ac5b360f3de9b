/*
 * Checks the colour difference formulas against published tables and Little CMS, and then the
 * layers that choose a formula by name, by DeltaETypes or through the current tolerance set. The
 * plain functions take L, a, b of the standard first and of the sample second, and the order
 * matters for CIE94 and CMC. Each layer signals trouble in its own way: kNoValue for a missing
 * coordinate, 0 for an unknown name, -1 for a type without a formula and an exception for a null
 * colour. The current tolerance set is process-wide state, which the DeltaEByType fixture saves
 * and restores.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <random>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"

using namespace T7NCM;

namespace {

struct LabPair {
  double L1, a1, b1, L2, a2, b2;
};

std::shared_ptr<CMLab> lab(double L, double a, double b) {
  return std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
}

// Pairs spread over the whole of Lab, the same every run.
std::vector<LabPair> randomPairs(int count) {
  // mt19937 yields the same sequence everywhere for one seed, but the distribution may map it
  // differently in another standard library. The pairs are therefore repeatable per library, and
  // no expected value may be tied to them.
  std::mt19937 random(20050101);
  std::uniform_real_distribution<double> L(0.0, 100.0), ab(-110.0, 110.0);
  std::vector<LabPair> pairs;
  // Braced initialisers are evaluated from left to right, so the draws from the shared generator
  // land in a fixed order. As function arguments their order would be unspecified.
  for (int i = 0; i < count; ++i) pairs.push_back({L(random), ab(random), ab(random), L(random), ab(random), ab(random)});
  return pairs;
}

}  // namespace

// Sharma, Wu and Dalal (2005), Table 1: the 34 test pairs of the CIEDE2000 implementation notes.
TEST(DeltaE, CIEDE2000MatchesAllPublishedTestPairs) {
  struct Case {
    LabPair pair;
    double dE00;
  };
  // Several near-neutral pairs differ by just 0.0001 in one coordinate yet jump, for example from
  // 7.1792 to 7.2195. Their hues are almost exactly opposite, and the mean hue flips to the other
  // side when the difference passes 180°.
  const Case cases[] = {
      {{50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485}, 2.0425},
      {{50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485}, 2.8615},
      {{50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485}, 3.4412},
      {{50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485}, 1.0000},
      {{50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485}, 1.0000},
      {{50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485}, 1.0000},
      {{50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000}, 2.3669},
      {{50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000}, 2.3669},
      {{50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009}, 7.1792},
      {{50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010}, 7.1792},
      {{50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011}, 7.2195},
      {{50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012}, 7.2195},
      {{50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900}, 4.8045},
      {{50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900}, 4.8045},
      {{50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900}, 4.7461},
      {{50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000}, 4.3065},
      {{50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000}, 27.1492},
      {{50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000}, 22.8977},
      {{50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000}, 31.9030},
      {{50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000}, 19.4535},
      {{50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854}, 1.0000},
      {{50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000}, 1.0000},
      {{50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757}, 1.0000},
      {{50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350}, 1.0000},
      {{60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387}, 1.2644},
      {{63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864}, 1.2630},
      {{61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620}, 1.8731},
      {{35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901}, 1.8645},
      {{22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619}, 2.0373},
      {{36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231}, 1.4146},
      {{90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447}, 1.4441},
      {{90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239}, 1.5381},
      {{6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286}, 0.6377},
      {{2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514}, 0.9082},
  };
  int pairNumber = 0;
  for (const auto& [p, expected] : cases) {
    ++pairNumber;
    // The table has four decimals, so half a unit of the last one is the most that rounding can
    // explain. A mistake in the mean hue shows up here at once.
    EXPECT_NEAR(dE2000(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), expected, 0.00005) << "pair " << pairNumber;
    EXPECT_NEAR(dE2000(p.L2, p.a2, p.b2, p.L1, p.a1, p.b1), expected, 0.00005) << "pair " << pairNumber << " swapped";
  }
}

TEST(DeltaE, CIEDE2000AndCMCAgreeWithLittleCMS) {
  for (const LabPair& p : randomPairs(2000)) {
    const cmsCIELab first{p.L1, p.a1, p.b1}, second{p.L2, p.a2, p.b2};
    // The three ones are the weights for lightness, chroma and hue. In the CMC calls below, the
    // last two arguments are the lightness and chroma weights, which makes 2, 1 the counterpart of
    // dECMC21.
    EXPECT_NEAR(dE2000(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmsCIE2000DeltaE(&first, &second, 1, 1, 1), 1e-9);
    EXPECT_NEAR(dECMC21(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmsCMCdeltaE(&first, &second, 2, 1), 1e-9);
    EXPECT_NEAR(dECMC11(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmsCMCdeltaE(&first, &second, 1, 1), 1e-9);
    EXPECT_NEAR(dE1976(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmsDeltaE(&first, &second), 1e-9);
  }
}

// Little CMS's CIE94 is the symmetric textile variant, so the graphic-arts form is checked against
// the values published with the colour-science package (standard first, C*ab of the standard).
TEST(DeltaE, CIE94GraphicArtsAndCMCMatchPublishedValues) {
  const LabPair pairs[] = {{100, 21.57210357, 272.22819350, 100, 426.67945353, 72.39590835},
                           {100, 21.57210357, 272.22819350, 100, 74.05216981, 276.45318193},
                           {100, 21.57210357, 272.22819350, 100, 8.32281957, -73.58297716}};
  const double cie94[] = {83.779225500887094, 10.053931954553839, 57.535453706667425};
  const double cmc[] = {172.70477129, 20.59732717, 121.71841479};  // equal lightness: 1:1 = 2:1
  for (int i = 0; i < 3; ++i) {
    const LabPair& p = pairs[i];
    EXPECT_NEAR(dE1994_GA(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cie94[i], 1e-7);
    // Compared exactly and not within a tolerance: dE1994 has to be the graphic-arts form itself,
    // not a close variant.
    EXPECT_EQ(dE1994(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), dE1994_GA(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2));
    EXPECT_NEAR(dECMC21(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmc[i], 1e-7);
    EXPECT_NEAR(dECMC11(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), cmc[i], 1e-7);
  }
}

// DIN 6176 values as published with the colour-science package, which takes 105.509 for the
// lightness factor where the program keeps DIN99's 105.51: less than 1e-6 apart on these pairs.
TEST(DeltaE, DIN99MatchesPublishedValues) {
  EXPECT_NEAR(dEDIN99(60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387), 1.177216620111552, 1e-6);
  EXPECT_NEAR(dEDIN99(63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864), 0.987529977993114, 1e-6);
  EXPECT_NEAR(dEDIN99(35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901), 1.535894757971742, 1e-6);
}

TEST(DeltaE, OnlyCIE94AndCMCDependOnWhichColourIsTheStandard) {
  const LabPair p{60.2574, -34.0099, 36.2677, 45.0, 20.0, -10.0};
  // Returns the difference with the first colour of p as the standard, followed by the difference
  // with the roles exchanged.
  const auto swapped = [&](auto formula) {
    return std::pair{formula(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2), formula(p.L2, p.a2, p.b2, p.L1, p.a1, p.b1)};
  };
  // The loop works because these functions share one signature, from which the braced list deduces
  // a single pointer type. A formula with other parameters could not be added here.
  for (auto formula : {dE1976, dE2000, dEDIN99}) {
    const auto [forward, backward] = swapped(formula);
    EXPECT_DOUBLE_EQ(forward, backward);
  }
  for (auto formula : {dE1994_GA, dECMC11, dECMC21}) {
    const auto [forward, backward] = swapped(formula);
    // CIE94 and CMC take their weights from the standard's chroma. It is about 49.7 for one colour
    // of p and 22.4 for the other, so exchanging them changes the result clearly.
    EXPECT_GT(std::fabs(forward - backward), 0.01);
  }
  // A colour compared with itself has to give exactly 0. A hue term that rounding pushed below
  // zero under a square root would show up here as NaN.
  for (auto formula : {dE1976, dE1994_GA, dE2000, dECMC11, dECMC21, dEDIN99})
    EXPECT_EQ(formula(p.L1, p.a1, p.b1, p.L1, p.a1, p.b1), 0.0);
  EXPECT_DOUBLE_EQ(dE1976(50, 0, 0, 53, 4, 0), 5.0);
  // The colours differ by 5 in L alone, and 2:1 halves the weight of lightness, so the 1:1 result
  // is the larger.
  EXPECT_GT(dECMC11(50, 10, 10, 55, 10, 10), dECMC21(50, 10, 10, 55, 10, 10));
}

// Differences from one first colour to many are the formula's own numbers, bit for bit: the
// tolerance contours walk with them and their points are stored with the jobs. Both CMC weights,
// the lightness below 16 and both hue ranges of its weighting, colours with no value.
TEST(DeltaE, DifferencesFromOneColourAreTheFormulasOwn) {
  std::vector<LabPair> pairs = randomPairs(300);
  pairs.push_back({10, 5, -20, 10, 7, -22});
  // The hue of (-30, -20) is about 213.7°, inside the 164° to 345° range where CMC weights hue
  // differently; that of (30, 20) in the next pair is about 33.7° and lies outside. The sample of
  // that next pair is neutral and has no hue of its own.
  pairs.push_back({50, -30, -20, 50, -28, -21});
  pairs.push_back({50, 30, 20, 50, 0, 0});
  pairs.push_back({kNoValue, 0, 0, 50, 0, 0});
  pairs.push_back({50, 0, 0, 50, kNoValue, 0});
  for (auto formula : {dE1976, dE1994_GA, dE2000, dECMC11, dECMC21, dEDIN99})
    for (const LabPair& p : pairs) {
      // The formula and the first colour are given once, and the object is then called with second
      // colours. Whatever it works out ahead of time must not change a single bit of the result.
      const DifferenceFrom from(formula, p.L1, p.a1, p.b1);
      const double expected = formula(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2);
      EXPECT_EQ(from(p.L2, p.a2, p.b2), expected) << p.L1 << " " << p.a1 << " " << p.b1;
      // A second call on the same object shows that the first left nothing behind. It also covers
      // a sample whose lightness equals that of the standard.
      EXPECT_EQ(from(p.L1, p.a2, p.b2), formula(p.L1, p.a1, p.b1, p.L1, p.a2, p.b2));
    }
}

TEST(DeltaE, NoValueGivesNoValue) {
  for (auto formula : {dE1976, dE1994_GA, dE1994, dE2000, dECMC11, dECMC21, dEDIN99}) {
    EXPECT_EQ(formula(kNoValue, 0, 0, 50, 0, 0), kNoValue);
    EXPECT_EQ(formula(50, 0, 0, 50, 0, kNoValue), kNoValue);
  }
  // The missing coordinate wins over the lookup by name, so the answer is kNoValue and not the 0
  // of an unknown name.
  EXPECT_EQ(Delta_E(QStringLiteral("CIE76"), 50, kNoValue, 0, 50, 0, 0), kNoValue);
}

TEST(DeltaE, NamedFormulasIgnoreCaseAndUnknownNamesGiveZero) {
  const LabPair p{50, 2.5, 0, 58, 24, 15};
  const auto byName = [&](const QString& name) { return Delta_E(name, p.L1, p.a1, p.b1, p.L2, p.a2, p.b2); };
  const double de2000 = dE2000(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2);
  // The names are UTF-16 because one of them begins with the increment sign U+2206, which Latin-1
  // cannot hold.
  for (const char16_t* name : {u"CIE2000", u"cie2000", u"\u2206E2000", u"dE2000"}) EXPECT_EQ(byName(QString::fromUtf16(name)), de2000);
  const double cmc11 = dECMC11(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2);
  // By name, plain CMC means 1:1, whereas DeltaETypes::CMC computes 2:1. Passing the display name
  // of that type to Delta_E therefore gives a different number than calculateDeltaE does.
  for (const char* name : {"CMC", "DeltaECMC", "dECMC11"}) EXPECT_EQ(byName(QLatin1String(name)), cmc11);
  EXPECT_EQ(byName(QStringLiteral("dECMC21")), dECMC21(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2));
  for (const char* name : {"CIE94", "DeltaE94", "dE1994"})
    EXPECT_EQ(byName(QLatin1String(name)), dE1994_GA(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2));
  for (const char* name : {"CIE76", "DeltaE76", "dE1976"}) EXPECT_EQ(byName(QLatin1String(name)), dE1976(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2));
  EXPECT_EQ(byName(QStringLiteral("dEDIN99")), dEDIN99(p.L1, p.a1, p.b1, p.L2, p.a2, p.b2));
  // These types have display texts but no formula, so their texts count as unknown names and give
  // 0. The same types passed to calculateDeltaE give -1.
  for (DeltaETypes judged : {DeltaETypes::WeightedLCH, DeltaETypes::EvaluatedOnly, DeltaETypes(9)})
    EXPECT_EQ(byName(DeltaETypeToString(judged)), 0.0);
}

// Keeps changes to the current tolerance set inside one test. googletest builds a new fixture
// object for each test, so mPrevious is read before the body runs, and TearDown puts that set back
// even after a failed assertion.
class DeltaEByType : public ::testing::Test {
protected:
  void TearDown() override { setDefaultTolerance(mPrevious); }
  std::shared_ptr<ToleranceSet> mPrevious = defaultTolerance();
};

TEST_F(DeltaEByType, TypesComputeTheirFormulaAndCMCMeansTwoToOne) {
  const auto standard = lab(50, 2.5, 0), sample = lab(58, 24, 15);
  EXPECT_EQ(calculateDeltaE(DeltaETypes::CIE2000, standard, sample), dE2000(50, 2.5, 0, 58, 24, 15));
  // The 2:1 form, unlike the 1:1 form that the name "CMC" selects in Delta_E.
  EXPECT_EQ(calculateDeltaE(DeltaETypes::CMC, standard, sample), dECMC21(50, 2.5, 0, 58, 24, 15));
  EXPECT_EQ(calculateDeltaE(DeltaETypes::CIE94, standard, sample), dE1994_GA(50, 2.5, 0, 58, 24, 15));
  EXPECT_EQ(calculateDeltaE(DeltaETypes::CIE76, standard, sample), dE1976(50, 2.5, 0, 58, 24, 15));
  for (DeltaETypes judged : {DeltaETypes::WeightedLCH, DeltaETypes::EvaluatedOnly, DeltaETypes(42)})
    EXPECT_EQ(calculateDeltaE(judged, standard, sample), -1.0);

  EXPECT_EQ(DeltaE2000(standard, sample), calculateDeltaE(DeltaETypes::CIE2000, standard, sample));
  EXPECT_EQ(DeltaECMC(standard, sample), dECMC21(50, 2.5, 0, 58, 24, 15));
  EXPECT_THROW(calculateDeltaE(DeltaETypes::CIE76, nullptr, sample), NilObjectException);
}

TEST_F(DeltaEByType, FromToleranceSetFollowsTheCurrentSet) {
  const auto standard = lab(50, 2.5, 0), sample = lab(58, 24, 15);
  // Clearing the current set is allowed by itself. The exception comes when FromToleranceSet has
  // to look into it, for the calculation as well as for the display name.
  setDefaultTolerance(nullptr);
  EXPECT_THROW(calculateDeltaE(DeltaETypes::FromToleranceSet, standard, sample), NilObjectException);
  EXPECT_THROW(DeltaETypeToString(DeltaETypes::FromToleranceSet), NilObjectException);

  auto current = std::make_shared<ToleranceSet>();
  current->DeltaEType = DeltaETypes::CIE94;
  setDefaultTolerance(current);
  // The set is consulted at the time of the call, so the same two colours can give another number
  // once a different set is current.
  EXPECT_EQ(calculateDeltaE(DeltaETypes::FromToleranceSet, standard, sample), DeltaE94(standard, sample));
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::FromToleranceSet), "CIE94");
}

TEST(DeltaE, DisplayNames) {
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::CIE2000), "CIE2000");
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::CMC), "CMC");
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::CIE94), "CIE94");
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::CIE76), "CIE76");
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::WeightedLCH), QString::fromUtf16(u"Weighted \u2206LCH"));
  EXPECT_EQ(DeltaETypeToString(DeltaETypes::EvaluatedOnly), "Evaluated only");
  // A number that none of the cases above uses gives the bare ∆E instead of an exception.
  EXPECT_EQ(DeltaETypeToString(DeltaETypes(6)), QString::fromUtf16(u"\u2206E"));
}

TEST(DeltaE, ComponentDifferencesAreFirstMinusSecond) {
  const auto first = lab(60, 30, 40), second = lab(50, 0, -10);
  EXPECT_EQ(DeltaL(first, second), 10);
  EXPECT_EQ(Deltaa(first, second), 30);
  EXPECT_EQ(Deltab(first, second), 50);
  // The chromas are 50 and 10. This is the difference of the two lengths, not the distance between
  // the points in the a, b plane, which would be about 58.3.
  EXPECT_DOUBLE_EQ(DeltaC(first, second), 40);
  EXPECT_DOUBLE_EQ(DeltaCh(30, 40, 0, 0), 50);
  // hue of (30, 40) is 53.13°, of (0, -10) 270°: first minus second, wrapped
  EXPECT_NEAR(DeltaHueAngle(first, second), 53.130102354 + 90.0, 1e-6);
  EXPECT_THROW(DeltaL(first, nullptr), NilObjectException);
}

TEST(DeltaE, HueAngleDifferenceWrapsIntoPlusMinus180) {
  // With two bare angles the result is second minus first: 350 - 10 = 340 wraps to -20. The
  // overload for two colours, tested above, has the opposite sense, so the sign depends on which
  // one is called. Both 180 and -180 occur, each keeping the sign of the plain subtraction.
  const struct {
    double h1, h2, expected;
  } cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {180, 0, -180}, {90, 100, 10}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DeltaHueAngle(c.h1, c.h2), c.expected) << c.h1 << " " << c.h2;
}

TEST(DeltaE, TintWeightIsOneUpToHalfThenFallsToAQuarter) {
  const struct {
    double w, weight;
  } cases[] = {{0, 1}, {50, 1}, {75, 0.625}, {100, 0.25}};
  // Above 50 the weight falls in a straight line, 1 - 0.75 × (w - 50) / 50. At 75 that is 1 -
  // 0.375 = 0.625, so a lightness difference of 10 counts as 6.25.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DeltaLWeighted(60, 50, c.w), 10 * c.weight) << c.w;
    EXPECT_DOUBLE_EQ(DeltaChWeighted(3, 4, 0, 0, c.w), 5 * c.weight) << c.w;
  }
  // The weight scales the difference and keeps its sign: (40 - 50) × 0.25 = -2.5.
  EXPECT_DOUBLE_EQ(DeltaLWeighted(40, 50, 100), -2.5);
}
