#include <gtest/gtest.h>

#include <cmath>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDensity.h"
#include "colour/cmSpectral.h"
#include "colour/cmXYZ.h"
#include "platform/Errors.h"

using namespace T7NCM;

namespace {

struct Densities {
  double C = -1, M = -1, Y = -1;
};

Densities statusT(const QList<double>& R) {
  Densities d;
  Spectral_Status_T_Density(R, d.C, d.M, d.Y);
  return d;
}

Densities statusE(const QList<double>& R) {
  Densities d;
  Spectral_Status_E_Density(R, d.C, d.M, d.Y);
  return d;
}

double visual(const QList<double>& R) {
  double V = -1;
  Spectral_ISO_Visual_Density(R, V);
  return V;
}

int band(int nm) { return (nm - 380) / 10; }

// Nothing reflected except `value` at one wavelength.
QList<double> onlyAt(int nm, double value = 1.0) {
  QList<double> R(36, 0.0);
  R[band(nm)] = value;
  return R;
}

// A cyan-like ink: dark in the red, light in the blue.
QList<double> cyanInk() {
  QList<double> R;
  for (int nm = 380; nm <= 730; nm += 10) R.append(0.05 + 0.8 / (1.0 + std::exp((nm - 540) / 15.0)));
  return R;
}

}  // namespace

TEST(Density, ConstantSpectraGiveMinusLogOfTheirReflectance) {
  for (double r : {1.0, 0.1, 0.5}) {
    const QList<double> R(36, r);
    const double expected = -std::log10(r);
    for (const Densities& d : {statusT(R), statusE(R)}) {
      EXPECT_NEAR(d.C, expected, 1e-12) << r;
      EXPECT_NEAR(d.M, expected, 1e-12) << r;
      EXPECT_NEAR(d.Y, expected, 1e-12) << r;
    }
    EXPECT_NEAR(visual(R), expected, 1e-12) << r;
  }
}

TEST(Density, SpectraWithoutUsableValuesGiveNoValue) {
  for (const QList<double>& R : {QList<double>(31, 0.5), QList<double>(36, 0.0), QList<double>()}) {
    const Densities t = statusT(R), e = statusE(R);
    for (double d : {t.C, t.M, t.Y, e.C, e.M, e.Y, visual(R)}) EXPECT_EQ(d, kNoValue) << R.size();
  }
  EXPECT_EQ(visual(QList<double>(36, kNoValue)), kNoValue);

  // 730 nm is outside Status T and Status E, inside ISO visual.
  const QList<double> R = onlyAt(730, 0.8);
  EXPECT_EQ(statusT(R).C, kNoValue);
  EXPECT_EQ(statusE(R).Y, kNoValue);
  EXPECT_TRUE(std::isfinite(visual(R)));
}

TEST(Density, MissingReflectancesCountAsZero) {
  QList<double> missing = cyanInk(), zero = cyanInk();
  missing[band(600)] = kNoValue;
  zero[band(600)] = 0.0;
  EXPECT_EQ(statusT(missing).C, statusT(zero).C);
  EXPECT_EQ(statusE(missing).C, statusE(zero).C);
  EXPECT_EQ(visual(missing), visual(zero));
  EXPECT_GT(statusT(missing).C, statusT(cyanInk()).C);
}

// ISO 5-3 spectral products: the Status T green filter is log 4.447 at 500 nm against its peak
// 5.000 at 530 nm; the Status E blue filter 4.477 at 410 nm against 5.000 at 440 nm.
TEST(Density, FilterResponsesAreTheISOProducts) {
  EXPECT_NEAR(statusT(onlyAt(500)).M - statusT(onlyAt(530)).M, 5.000 - 4.447, 1e-6);
  EXPECT_NEAR(statusE(onlyAt(410)).Y - statusE(onlyAt(440)).Y, 5.000 - 4.477, 1e-6);
  EXPECT_NEAR(statusT(onlyAt(410)).Y - statusT(onlyAt(460)).Y, 5.000 - 4.230, 1e-6);
  EXPECT_NEAR(statusT(onlyAt(590)).C - statusT(onlyAt(600)).C, 5.000 - 4.477, 1e-6);
  EXPECT_NEAR(visual(onlyAt(500)) - visual(onlyAt(570)), 5.000 - 4.276, 1e-6);
}

TEST(Density, StatusTAndStatusEDifferOnRealInks) {
  const Densities t = statusT(cyanInk()), e = statusE(cyanInk());
  EXPECT_GT(t.C, 1.0);  // cyan absorbs red
  EXPECT_LT(t.Y, 0.3);
  EXPECT_NE(t.C, e.C);
  EXPECT_NE(t.M, e.M);
  EXPECT_NE(t.Y, e.Y);
}

TEST(Density, ChannelChoice) {
  const struct {
    double V, C, M, Y;
    const char* preferred;
    const char* channel;
    double density;
  } cases[] = {
      {1.20, 1.40, 1.35, 1.00, "", "C", 1.40},          // grayness about 71: highest density
      {1.20, 1.00, 0.82, 0.90, "", "V", 1.20},          // grayness exactly 82: visual
      {1.20, 1.40, 1.35, 1.00, "m", "M", 1.35},         // preferred channel, any case
      {1.20, 1.40, 1.35, 1.00, "K", "C", 1.40},         // unknown preference: highest
      {1.20, 1.30, 1.25, 1.28, "y", "V", 1.20},         // a grey overrides the preference
      {0.70, kNoValue, kNoValue, kNoValue, "", "V", 0.70},  // grayness of markers is "above 82"
      {kNoValue, kNoValue, kNoValue, kNoValue, "C", "-", kNoValue},
      {kNoValue, 0.4, 0.3, 0.2, "", "V", kNoValue},     // a missing density is the highest
  };
  for (const auto& c : cases) {
    double density = -1;
    EXPECT_EQ(AutoDensityFilter(c.V, c.C, c.M, c.Y, density, QLatin1String(c.preferred)), QLatin1String(c.channel))
        << c.C << " " << c.preferred;
    EXPECT_EQ(density, c.density) << c.C << " " << c.preferred;
  }
}

TEST(Density, Grayness) {
  EXPECT_DOUBLE_EQ(Grayness(1.2, 1.2, 1.2), 100);
  EXPECT_DOUBLE_EQ(Grayness(2.0, 0.5, 1.0), 25);
  EXPECT_EQ(Grayness(kNoValue, kNoValue, kNoValue), kNoValue);
  EXPECT_LT(Grayness(1.0, kNoValue, 1.0), 1e-300);
  EXPECT_TRUE(std::isnan(Grayness(0, 0, 0)));
}

TEST(Density, MurrayDaviesDotArea) {
  EXPECT_DOUBLE_EQ(DotArea_MD(0.10, 1.50, 0.10), 0);
  EXPECT_DOUBLE_EQ(DotArea_MD(0.10, 1.50, 1.50), 100);
  // Half the solid's reflectance loss is a 50 % dot: tint reflectance (1 + 10^-1.4) / 2 relative to the paper.
  EXPECT_NEAR(DotArea_MD(0.10, 1.50, 0.10 - std::log10((1.0 + std::pow(10.0, -1.4)) / 2.0)), 50.0, 1e-9);
  EXPECT_EQ(DotArea_MD(kNoValue, 1.5, 0.5), kNoValue);
  EXPECT_EQ(DotArea_MD(0.1, 1.5, kNoValue), kNoValue);
}

TEST(Density, SpotColourToneValue) {
  QList<double> paperR(36, 0.9), solidR, halfR;
  for (int i = 0; i < 36; ++i) {
    solidR.append(i < 18 ? 0.1 : 0.7);
    halfR.append((paperR[i] + solidR[i]) / 2.0);
  }
  const auto paper = std::make_shared<cmSpectral>(paperR, QStringLiteral("M0"));
  const auto solid = std::make_shared<cmSpectral>(solidR, QStringLiteral("M0"));
  const auto half = std::make_shared<cmSpectral>(halfR, QStringLiteral("M0"));
  const QString d50 = QStringLiteral("D50"), two = QStringLiteral("2");
  EXPECT_DOUBLE_EQ(CalcSCTVfromSpectral(solid, paper, paper, d50, two), 0.0);
  EXPECT_DOUBLE_EQ(CalcSCTVfromSpectral(solid, paper, solid, d50, two), 1.0);
  const double mid = CalcSCTVfromSpectral(solid, paper, half, d50, two);
  EXPECT_GT(mid, 0.3);
  EXPECT_LT(mid, 0.7);
  EXPECT_THROW(CalcSCTVfromSpectral(solid, nullptr, half, d50, two), NilObjectException);

  // On tristimulus values: a tint halfway in each of Vx, Vy, Vz is a tone value of one half.
  const auto white = std::make_shared<cmXYZ>(96.422, 100, 82.521);
  const auto black = std::make_shared<cmXYZ>(0, 0, 0);
  const double yHalf = 100 * std::pow((116.0 / 2.0 - 16.0 / 2.0 + 16.0) / 116.0, 3);  // Vy = 50
  const auto grey = std::make_shared<cmXYZ>(96.422 * yHalf / 100, yHalf, 82.521 * yHalf / 100);
  EXPECT_NEAR(CalcSCTVfromXYZ(black, white, grey, d50, two), 0.5, 1e-12);
}

TEST(Density, ListOperationsLeaveMissingValuesOut) {
  EXPECT_EQ(Sum({}), 0);
  EXPECT_EQ(Sum({1, kNoValue, 2.5}), 3.5);
  EXPECT_EQ(Average({}), kNoValue);
  EXPECT_EQ(Average({kNoValue, kNoValue}), kNoValue);
  EXPECT_EQ(Average({1, 3, kNoValue}), 2);
  EXPECT_NEAR(Log10(1000), 3, 1e-15);
}
