#include "colour/T7NCMDensity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/cmSpectral.h"
#include "colour/cmXYZ.h"
#include "platform/Errors.h"

namespace T7NCM {

namespace {

// ISO 5-3 spectral products (10 to the tabulated logarithm, four decimals), peak 100000, and 10
// (log 1) outside each filter's band. Status T covers 340-720 nm, Status E 370-720 nm (its red
// and green are Status T's), ISO visual 380-730 nm.
constexpr std::array<double, 39> kStatusTRed = {
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 59.9791, 449.7799, 29991.6252, 100000, 84918.0475, 54954.0874, 25003.4536,
    10000, 5000.3453, 1499.6848, 500.0345, 299.9163, 149.9685, 50.0035, 10, 10};
// 500 nm is log 4.447 as ISO 5-3 tabulates it.
constexpr std::array<double, 39> kStatusTGreen = {
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1000, 5000.3453, 27989.8132, 68076.9359, 92044.9572,
    100000, 87902.2517, 66069.3448, 41975.8984, 21978.5987, 8994.9758, 2500.3454, 699.842, 89.9498, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr std::array<double, 39> kStatusTBlue = {
    10, 10, 19.9986, 100, 299.9163, 1499.6848, 5997.9108, 16982.4365, 39994.475, 59979.1076,
    82035.1544, 93972.3311, 100000, 97050.9967, 84918.0475, 65012.969, 39994.475, 17988.7092, 5000.3453, 199.9862,
    39.9945, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr std::array<double, 36> kStatusEBlue = {
    10, 269.7739, 2697.7394, 13001.6958, 29991.6252, 59979.1076, 82035.1544, 100000, 90991.3273, 76032.6277,
    46989.4109, 17988.7092, 5997.9108, 799.8343, 50.0035, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10};
constexpr std::array<double, 36> kISOVisual = {
    10, 10, 10, 20.9894, 82.0352, 279.8981, 647.1426, 1230.2688, 2218.1964, 3819.4427,
    6576.5784, 10990.0584, 18879.9135, 32583.6701, 50350.0609, 66834.3918, 80352.6122, 90573.2601, 97498.9638, 100000,
    97498.9638, 90364.9474, 79799.4687, 67142.8853, 53826.9783, 39174.1877, 27101.9163, 17298.1636, 10303.8612, 5610.4798,
    3090.2954, 1541.7005, 796.1594, 418.7936, 215.7744, 109.9006};

// Status E starts at 370 nm, the fourth row of the Status T tables.
constexpr std::span<const double, 36> kStatusERed{kStatusTRed.data() + 3, 36};
constexpr std::span<const double, 36> kStatusEGreen{kStatusTGreen.data() + 3, 36};

constexpr int kBands = 36;

// The reflectances lined up with a weight table that starts `leading` bands below 380 nm:
// 380 nm stands in for the bands below it, and the 730 nm band is dropped.
QList<double> alignedBelow380(const QList<double>& R, int leading) {
  // Made at its full length at once: a curve asks for hundreds of densities a patch, and growing
  // the list had every one of them wait on the allocator with the save's other threads.
  QList<double> S(leading + kBands - 1);
  std::fill_n(S.begin(), leading, R.first());
  std::copy_n(R.cbegin(), kBands - 1, S.begin() + leading);
  return S;
}

bool allZero(const QList<double>& S) {
  return std::all_of(S.begin(), S.end(), [](double r) { return r == 0.0; });
}

// D = -log10(sum S·w / sum w); a missing reflectance adds nothing but keeps its weight.
double spectralDensity(const QList<double>& S, std::span<const double> w) {
  const double sumOfWeights = std::accumulate(w.begin(), w.end(), 0.0);  // weights are never missing
  return -Log10(SumProduct(std::span<const double>(S.constData(), S.size()), w) / sumOfWeights);
}

// The reflectances a status density weighs; none where the density has no value.
std::optional<QList<double>> statusReflectances(const QList<double>& R, int leading) {
  if (R.size() != kBands) return std::nullopt;
  QList<double> S = alignedBelow380(R, leading);
  if (allZero(S)) return std::nullopt;
  return S;
}

void statusDensity(const QList<double>& R, int leading, std::span<const double> red, std::span<const double> green,
                   std::span<const double> blue, double& C, double& M, double& Y) {
  const auto S = statusReflectances(R, leading);
  if (!S) {
    C = M = Y = kNoValue;
    return;
  }
  C = spectralDensity(*S, red);
  M = spectralDensity(*S, green);
  Y = spectralDensity(*S, blue);
}

// CIELAB-like value of one tristimulus ratio, 116 f(t) - 16.
double V(double t) { return 116.0 * FuncU(t) - 16.0; }

}  // namespace

void Spectral_Status_T_Density(const QList<double>& R, double& C, double& M, double& Y) {
  statusDensity(R, 4, kStatusTRed, kStatusTGreen, kStatusTBlue, C, M, Y);
}

void Spectral_Status_E_Density(const QList<double>& R, double& C, double& M, double& Y) {
  statusDensity(R, 1, kStatusERed, kStatusEGreen, kStatusEBlue, C, M, Y);
}

double Spectral_Status_Density(const QList<double>& R, bool statusE, DensityFilter filter) {
  const std::span<const double> weights[2][3] = {{kStatusTRed, kStatusTGreen, kStatusTBlue},
                                                 {kStatusERed, kStatusEGreen, kStatusEBlue}};
  const auto S = statusReflectances(R, statusE ? 1 : 4);
  return S ? spectralDensity(*S, weights[statusE][int(filter)]) : kNoValue;
}

void Spectral_ISO_Visual_Density(const QList<double>& R, double& Vd) {
  const bool allMissing = std::all_of(R.begin(), R.end(), [](double r) { return r == kNoValue; });
  if (R.size() != kBands || allMissing || allZero(R)) {
    Vd = kNoValue;
    return;
  }
  Vd = spectralDensity(R, kISOVisual);
}

QString AutoDensityFilter(double V, double C, double M, double Y, double& density, const QString& preferredChannel) {
  if (V == kNoValue && C == kNoValue && M == kNoValue && Y == kNoValue) {
    density = kNoValue;
    return QStringLiteral("-");
  }
  const QString channel = Grayness(C, M, Y) >= 82.0 ? QStringLiteral("V") : preferredChannel.toUpper();
  const std::array<std::pair<double, QString>, 4> byChannel = {
      {{V, QStringLiteral("V")}, {C, QStringLiteral("C")}, {M, QStringLiteral("M")}, {Y, QStringLiteral("Y")}}};
  for (const auto& [value, letter] : byChannel)
    if (channel == letter) {
      density = value;
      return letter;
    }
  // The highest density; of equal ones the last in the order V, C, M, Y.
  auto sorted = byChannel;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  const auto highest = sorted.end() - 1;
  density = highest->first;
  return highest->second;
}

double Grayness(double C, double M, double Y) {
  if (C == kNoValue && M == kNoValue && Y == kNoValue) return kNoValue;
  std::array<double, 3> sorted = {C, M, Y};
  std::sort(sorted.begin(), sorted.end());
  return sorted[0] / sorted[2] * 100.0;
}

// Murray-Davies: the tint's reflectance loss relative to the solid's, both against the paper.
double DotArea_MD(double Dp, double Ds, double Dt) {
  if (Dp == kNoValue || Ds == kNoValue || Dt == kNoValue) return kNoValue;
  return (1.0 - std::pow(10.0, -(Dt - Dp))) / (1.0 - std::pow(10.0, -(Ds - Dp))) * 100.0;
}

double CalcSCTVfromSpectral(const std::shared_ptr<cmSpectral>& solid, const std::shared_ptr<cmSpectral>& paper,
                            const std::shared_ptr<cmSpectral>& tint, const QString& illuminant,
                            const QString& observer) {
  const auto toXYZ = [&](const std::shared_ptr<cmSpectral>& spectral) {
    if (!spectral) throw NilObjectException(QStringLiteral("No spectrum was given for the tone value."));
    double X = 0, Y = 0, Z = 0;
    Spectral_ISO_Tristimulus_XYZ(spectral->GetCoordinates(), X, Y, Z, illuminant, observer);
    return std::make_shared<cmXYZ>(X, Y, Z);
  };
  const auto solidXYZ = toXYZ(solid);
  const auto paperXYZ = toXYZ(paper);
  return CalcSCTVfromXYZ(solidXYZ, paperXYZ, toXYZ(tint), illuminant, observer);
}

// ISO 20654 spot colour tone value: the tint's distance from the paper over the solid's, in
// a space of 116 f(X/Xn) - 16, 116 f(Y/Yn) - 16, 116 f(Z/Zn) - 16.
double CalcSCTVfromXYZ(const std::shared_ptr<cmXYZ>& solid, const std::shared_ptr<cmXYZ>& paper,
                       const std::shared_ptr<cmXYZ>& tint, const QString& illuminant, const QString& observer) {
  if (!solid || !paper || !tint) throw NilObjectException(QStringLiteral("No colour was given for the tone value."));
  double Xn = 0, Yn = 0, Zn = 0;
  GetIlluminantTristimulusValues(illuminant, observer, Xn, Yn, Zn);
  struct Vxyz {
    double x, y, z;
  };
  const auto toV = [&](const cmXYZ& c) {
    return Vxyz{V(c.X() / 100.0 / Xn), V(c.Y() / 100.0 / Yn), V(c.Z() / 100.0 / Zn)};
  };
  const Vxyz s = toV(*solid), p = toV(*paper), t = toV(*tint);
  const double tintDistance = std::pow(t.x - p.x, 2) + std::pow(t.y - p.y, 2) + std::pow(t.z - p.z, 2);
  const double solidDistance = std::pow(s.x - p.x, 2) + std::pow(s.y - p.y, 2) + std::pow(s.z - p.z, 2);
  return std::sqrt(tintDistance / solidDistance);
}

double Sum(const QList<double>& values) {
  double sum = 0.0;
  for (double value : values)
    if (value != kNoValue) sum += value;
  return sum;
}

double Average(const QList<double>& values) {
  double sum = 0.0;
  int count = 0;
  for (double value : values)
    if (value != kNoValue) {
      sum += value;
      ++count;
    }
  return count == 0 ? kNoValue : sum / count;
}

double Log10(double x) { return std::log(x) / std::log(10.0); }

}  // namespace T7NCM
