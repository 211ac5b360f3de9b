/*
 * Checks the conversions between XYZ and Lab, the tables of illuminant whites, chroma and hue, and
 * the small angle and cube-root helpers. The conversions return their results through reference
 * parameters, so several tests fill those with known numbers first to see what was written and
 * what was left alone. White points come on two scales: Y = 100 for the Lab conversions and Y = 1
 * from GetIlluminantTristimulusValues.
 */
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "platform/Errors.h"

using namespace T7NCM;

namespace {

struct LabResult {
  // -1 marks a result that was not written. XYZ2Lab leaves its outputs alone for an unknown
  // illuminant, and without start values the test would read indeterminate numbers.
  double L = -1, a = -1, b = -1;
};

LabResult named(double X, double Y, double Z, const QString& illuminant, const QString& observer) {
  LabResult r;
  XYZ2Lab(X, Y, Z, r.L, r.a, r.b, illuminant, observer);
  return r;
}

}  // namespace

TEST(Colorimetry, TheWhiteOfTheIlluminantIsLabWhite) {
  const LabResult d50 = named(96.422, 100, 82.521, QStringLiteral("D50"), QStringLiteral("2"));
  // Each ratio to the white is 1 and its cube root is 1, so L = 116 - 16 = 100 and both
  // differences behind a and b vanish.
  EXPECT_DOUBLE_EQ(d50.L, 100);
  EXPECT_DOUBLE_EQ(d50.a, 0);
  EXPECT_DOUBLE_EQ(d50.b, 0);
  const LabResult tenDegrees = named(96.422, 100, 82.521, QStringLiteral("D50"), QStringLiteral("10"));
  // The same XYZ is no longer neutral against the 10° white, which would go unnoticed if the
  // observer were ignored.
  EXPECT_NE(tenDegrees.a, 0);
  EXPECT_NE(tenDegrees.b, 0);
  const LabResult f11 = named(103.866, 100, 65.627, QStringLiteral("F11"), QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(f11.a, 0);
  EXPECT_DOUBLE_EQ(f11.b, 0);
}

// A mid grey under D65 2°: L* 50 at Y = 18.42 (CIE 15 with the rounded constants).
TEST(Colorimetry, KnownColourUnderD65) {
  // All three numbers are the same fraction of the white, 0.184187, whose cube root is 0.568966.
  // That gives L = 116 × 0.568966 - 16 = 50 and no a or b. The empty observer selects 2°.
  const LabResult grey = named(95.047 * 0.184187, 18.4187, 108.883 * 0.184187, QStringLiteral("D65"), {});
  EXPECT_NEAR(grey.L, 50.0, 1e-3);
  EXPECT_NEAR(grey.a, 0.0, 1e-12);
  EXPECT_NEAR(grey.b, 0.0, 1e-12);
}

TEST(Colorimetry, DarkColoursTakeTheLinearBranch) {
  double L, a, b;
  // The last three arguments are the white. X and Z are at full white while Y is 0, so the result
  // also shows that L depends on Y alone.
  XYZ2Lab(1, 0, 1, L, a, b, 1.0, 1.0, 1.0);
  EXPECT_EQ(L, 0.0);  // f(0) = 16/116
  // A ratio of exactly 0.008856 is not above the limit.
  XYZ2Lab(0.008856, 0.008856, 0.008856, L, a, b, 1.0, 1.0, 1.0);
  // The linear branch gives 7.99962 and the cube root about 7.99959, so it takes a comparison this
  // strict to tell which one ran.
  EXPECT_DOUBLE_EQ(L, 903.3 * 0.008856);
}

TEST(Colorimetry, NamesIgnoreCaseAndUnknownNamesChangeNothing) {
  const LabResult upper = named(40, 30, 20, QStringLiteral("D50"), QStringLiteral("2"));
  const LabResult lower = named(40, 30, 20, QStringLiteral("d50"), QStringLiteral("2"));
  EXPECT_EQ(upper.L, lower.L);
  EXPECT_EQ(upper.b, lower.b);
  const LabResult id65 = named(40, 30, 20, QStringLiteral("id65"), QStringLiteral("10"));
  double L, a, b;
  XYZ2Lab_ID65_10(40, 30, 20, L, a, b);
  EXPECT_EQ(id65.a, a);

  // An unknown name raises nothing, so a caller has to give its outputs start values to notice it.
  // E is unknown here although GetIlluminantTristimulusValues has a row for it.
  for (const char* unknown : {"D93", "E", ""}) {
    const LabResult unchanged = named(40, 30, 20, QLatin1String(unknown), QStringLiteral("2"));
    EXPECT_EQ(unchanged.L, -1) << unknown;
    EXPECT_EQ(unchanged.a, -1) << unknown;
  }
  // Every observer other than "10" is the 2° observer.
  for (const char* observer : {"", "2", "7"})
    EXPECT_EQ(named(40, 30, 20, QStringLiteral("A"), QLatin1String(observer)).a, named(40, 30, 20, QStringLiteral("A"), QStringLiteral("2")).a);
}

TEST(Colorimetry, NamedWhitePointFunctionsUseTheirRow) {
  double L, a, b, L2, a2, b2;
  XYZ2Lab_A_2(50, 40, 30, L, a, b);
  // Repeats the conversion with the expected white written out. Comparing a covers X and Y of the
  // row; comparing b further down covers Y and Z.
  XYZ2Lab(50, 40, 30, L2, a2, b2, 109.85, 100, 35.585);
  EXPECT_EQ(a, a2);
  XYZ2Lab_F3_10(50, 40, 30, L, a, b);
  XYZ2Lab(50, 40, 30, L2, a2, b2, 108.968, 100, 51.965);
  EXPECT_EQ(b, b2);
}

TEST(Colorimetry, NoValueInGivesNoValueOut) {
  // One missing input is enough to make all three outputs kNoValue.
  const LabResult r = named(kNoValue, 50, 50, QStringLiteral("D50"), QStringLiteral("2"));
  EXPECT_EQ(r.L, kNoValue);
  EXPECT_EQ(r.a, kNoValue);
  EXPECT_EQ(r.b, kNoValue);
  double X = 0, Y = 0, Z = 0;
  Lab2XYZ_D50(50, kNoValue, 0, X, Y, Z);
  EXPECT_EQ(X, kNoValue);
  EXPECT_EQ(Z, kNoValue);
}

TEST(Colorimetry, LabToXYZForD50) {
  double X, Y, Z;
  Lab2XYZ_D50(100, 0, 0, X, Y, Z);
  EXPECT_DOUBLE_EQ(X, 96.422);
  EXPECT_DOUBLE_EQ(Y, 100);
  EXPECT_DOUBLE_EQ(Z, 82.521);
  // L = 8 is where the linear part ends. The way back uses the exact slope 24389/27 = 903.2963,
  // not the rounded 903.3 of the forward direction, hence the looser tolerance of the round trip
  // below.
  Lab2XYZ_D50(8, 0, 0, X, Y, Z);
  EXPECT_DOUBLE_EQ(Y, 100 * 8 / 903.2962962962963);

  // Round trip through the rounded forward constants: equal to well under a thousandth.
  LabResult back;
  Lab2XYZ_D50(62.5, -20.25, 33.75, X, Y, Z);
  XYZ2Lab_D50_2(X, Y, Z, back.L, back.a, back.b);
  EXPECT_NEAR(back.L, 62.5, 1e-3);
  EXPECT_NEAR(back.a, -20.25, 1e-3);
  EXPECT_NEAR(back.b, 33.75, 1e-3);
}

TEST(Colorimetry, IlluminantWhitesOnTheScaleOfOne) {
  double X = 7, Y = 7, Z = 7;
  GetIlluminantTristimulusValues(QStringLiteral("D65"), QStringLiteral("2"), X, Y, Z);
  EXPECT_DOUBLE_EQ(X, 95.047 / 100);
  EXPECT_DOUBLE_EQ(Y, 1);
  EXPECT_DOUBLE_EQ(Z, 108.883 / 100);

  GetIlluminantTristimulusValues(QStringLiteral("B"), QStringLiteral("2"), X, Y, Z);
  EXPECT_DOUBLE_EQ(X, 99.0927 / 100);  // the reference white for Lab has 99.093
  GetIlluminantTristimulusValues(QStringLiteral("e"), QStringLiteral("10"), X, Y, Z);
  EXPECT_DOUBLE_EQ(X, 1);
  EXPECT_DOUBLE_EQ(Z, 1);

  // ID50 has no row: Y becomes 1, X and Z are what they were divided by 100.
  X = 50, Z = 70;
  GetIlluminantTristimulusValues(QStringLiteral("ID50"), QStringLiteral("2"), X, Y, Z);
  EXPECT_DOUBLE_EQ(X, 0.5);
  EXPECT_DOUBLE_EQ(Y, 1);
  EXPECT_DOUBLE_EQ(Z, 0.7);
  // An observer without a table fills nothing, not even Y.
  X = Y = Z = 30;
  GetIlluminantTristimulusValues(QStringLiteral("D50"), QStringLiteral("4"), X, Y, Z);
  // The division by 100 still takes place, so the caller's own 30 comes back as 0.3 and not as a
  // white.
  EXPECT_DOUBLE_EQ(Y, 0.3);
}

TEST(Colorimetry, ChromaHueAndLCh) {
  const auto lab = std::make_shared<CMLab>(50, 3, 4, QStringLiteral("D65"), QStringLiteral("10"));
  EXPECT_DOUBLE_EQ(Chroma(lab), 5);
  EXPECT_NEAR(Hue(lab), 53.13010235415598, 1e-12);

  const struct {
    double a, b, hue;
  } hues[] = {{0, 0, 0}, {0, -1, 269.9999999999999}, {-1, 0, 180.00000000000017}, {1, 0, 0}};
  // The odd last digits are part of the expected result. Degrees uses 57.29577951308238, a touch
  // above 180/π, so the hue of (-1, 0) lands just over 180. Negative angles get 360 added, and a
  // neutral colour answers 0.
  for (const auto& h : hues)
    EXPECT_EQ(Hue(std::make_shared<CMLab>(50, h.a, h.b, QStringLiteral("D50"), QStringLiteral("2"))), h.hue);

  const auto fromLCh = LCH2Lab(50, 10, 90);
  EXPECT_EQ(fromLCh->L(), 50);
  EXPECT_NEAR(fromLCh->a(), 0.0, 1e-13);
  // 90° converted with the Radians factor falls just short of π/2, so the cosine leaves a tiny a.
  // Rounding it away would change stored or compared values.
  EXPECT_NE(fromLCh->a(), 0.0);
  EXPECT_DOUBLE_EQ(fromLCh->b(), 10);
  EXPECT_EQ(fromLCh->Illuminant(), "D50");
  EXPECT_EQ(fromLCh->Observer(), "2");

  EXPECT_THROW(Chroma(nullptr), NilObjectException);
  EXPECT_THROW(Hue(nullptr), NilObjectException);
}

TEST(Colorimetry, AnglesAndTheLabFunction) {
  EXPECT_EQ(Degrees(1.0), 57.29577951308238);
  EXPECT_EQ(Radians(1.0), 0.017453292519943278);
  EXPECT_DOUBLE_EQ(FuncU(0), 4.0 / 29.0);
  EXPECT_DOUBLE_EQ(FuncU(1), 1.0);
  EXPECT_DOUBLE_EQ(FuncU(0.125), 0.5);
  // 216/24389 is the limit itself and still takes the linear branch: 2/29 + 4/29 = 6/29, where the
  // cube root would give the same value up to rounding.
  EXPECT_DOUBLE_EQ(FuncU(216.0 / 24389.0), 841.0 / 108.0 * 216.0 / 24389.0 + 4.0 / 29.0);
}
