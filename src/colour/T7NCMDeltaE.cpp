/*
 * Computes colour differences between two Lab values. The formulas share one signature on plain
 * numbers, with the standard first, and return kNoValue when any coordinate is kNoValue. Callers
 * reach them by type through labFormula and calculateDeltaE, by text through Delta_E, or through
 * the wrappers that take Lab pointers and raise NilObjectException for a null one. CMC is split so
 * that the weights of a standard can be worked out once and used for many samples, which
 * DifferenceFrom does. Signed differences of single coordinates and tint-weighted ones follow at
 * the end.
 */
#include "colour/T7NCMDeltaE.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"

namespace T7NCM {

namespace {

bool anyNoValue(double L1, double a1, double b1, double L2, double a2, double b2) {
  return L1 == kNoValue || a1 == kNoValue || b1 == kNoValue || L2 == kNoValue || a2 == kNoValue ||
         b2 == kNoValue;
}

double sqr(double x) { return x * x; }

double pow7(double x) {
  const double x2 = x * x;
  return x2 * x2 * x2 * x;
}

// Hue angle in degrees, 0 <= h < 360.
double hueDegrees(double b, double a) {
  double h = Degrees(std::atan2(b, a));
  if (h < 0.0) h += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0.
  if (h >= 360.0) h -= 360.0;
  return h;
}

const CMLab& requiredLab(const std::shared_ptr<CMLab>& lab) {
  if (!lab) throw NilObjectException(QStringLiteral("No Lab value was given."));
  return *lab;
}

// Replaces FromToleranceSet by the type of the tolerance set current at this moment, so the same
// call can use another formula after the set changes. The set's own type is not resolved a second
// time.
DeltaETypes resolved(DeltaETypes type) {
  if (type != DeltaETypes::FromToleranceSet) return type;
  const std::shared_ptr<ToleranceSet> current = defaultTolerance();
  if (!current) throw NilObjectException(QStringLiteral("There is no current tolerance set."));
  return current->DeltaEType;
}

// 1 up to a 50 % tint, then falling in a straight line to 0.25 at the solid.
double tintWeight(double w) { return 1.0 - std::max(0.0, (w - 50.0) / 50.0 * 0.75); }

// Passes on the coordinates alone. Illuminant and observer are not compared, so both Labs must
// already have been worked out for the same ones.
double onLab(LabFormula formula, const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  const CMLab& p = requiredLab(first);
  const CMLab& q = requiredLab(second);
  return formula(p.L(), p.a(), p.b(), q.L(), q.a(), q.b());
}

}  // namespace

// CMC l:c (Clarke, McDonald and Rigg 1984), weighted by the first colour, c = 1: the weights of
// the first colour (the standard).
CmcStandard::CmcStandard(double l, double L1, double a1, double b1) : l(l), L1(L1), a1(a1), b1(b1) {
  C1 = std::sqrt(sqr(a1) + sqr(b1));
  const double h1 = hueDegrees(b1, a1);
  // F grows from 0 at neutral towards 1 for strong colours: about 0.50 at a chroma of 5 and 0.9998
  // at 50. It thereby fades in the influence of hue on S_H, which equals S_C for a neutral
  // standard, whose hue means nothing.
  const double F = std::sqrt(sqr(sqr(C1)) / (sqr(sqr(C1)) + 1900.0));
  const double T = (h1 >= 164.0 && h1 <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos(Radians(h1 + 168.0)))
                                                 : 0.36 + std::fabs(0.4 * std::cos(Radians(h1 + 35.0)));
  // The fixed value below 16 meets the curve, which gives about 0.511 there. At L1 = 50 the weight
  // is about 1.09.
  S_L = L1 < 16.0 ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1);
  S_C = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
  S_H = S_C * (F * T + 1.0 - F);
}

double CmcStandard::to(double L2, double a2, double b2) const {
  // The constructor does not test for kNoValue, so its weights may then be infinite or NaN.
  // Testing the stored coordinates here keeps those weights out of the result.
  if (anyNoValue(L1, a1, b1, L2, a2, b2)) return kNoValue;
  constexpr double c = 1.0;
  const double C2 = std::sqrt(sqr(a2) + sqr(b2));
  const double delta_L = L1 - L2;
  const double delta_C = C1 - C2;
  // The hue part is what remains of the distance in the a*b* plane once chroma is taken out: (10,
  // 0) against (0, 10) has a squared distance of 200 and no chroma difference, so delta_H is about
  // 14.1. The max keeps a rounding error just below zero from becoming NaN.
  const double delta_H = std::sqrt(std::max(0.0, sqr(a1 - a2) + sqr(b1 - b2) - sqr(delta_C)));
  // A larger l makes lightness count less: with L1 = 50 and a lightness difference of 2 alone, l =
  // 1 gives about 1.84 and l = 2 about 0.92.
  return std::sqrt(sqr(delta_L / (l * S_L)) + sqr(delta_C / (c * S_C)) + sqr(delta_H / S_H));
}

namespace {

double dECMC(double l, double L1, double a1, double b1, double L2, double a2, double b2) {
  return CmcStandard(l, L1, a1, b1).to(L2, a2, b2);
}

}  // namespace

// The type CMC means 2:1 here, while the text "CMC" in Delta_E means 1:1. Types that are not a
// formula between two Labs, such as WeightedLCH and EvaluatedOnly, give null, which a caller must
// test before calling the result.
LabFormula labFormula(DeltaETypes type) {
  switch (resolved(type)) {
    case DeltaETypes::CIE2000: return dE2000;
    case DeltaETypes::CMC: return dECMC21;
    case DeltaETypes::CIE94: return dE1994_GA;
    case DeltaETypes::CIE76: return dE1976;
    default: return nullptr;
  }
}

DifferenceFrom::DifferenceFrom(LabFormula formula, double L1, double a1, double b1)
    : mFormula(formula), mL1(L1), mA1(a1), mB1(b1) {
  // Only the two CMC formulas have weights that depend on the standard alone and are kept; for any
  // other formula mCmc stays empty and each call runs the whole formula. A null formula can be
  // stored but must not be called.
  if (formula == dECMC21) mCmc.emplace(2.0, L1, a1, b1);
  else if (formula == dECMC11) mCmc.emplace(1.0, L1, a1, b1);
}

double DifferenceFrom::operator()(double L2, double a2, double b2) const {
  return mCmc ? mCmc->to(L2, a2, b2) : mFormula(mL1, mA1, mB1, L2, a2, b2);
}

double calculateDeltaE(DeltaETypes type, const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  const LabFormula formula = labFormula(type);
  // -1 cannot be mistaken for a result, since the formulas end in a square root. Without a formula
  // the Labs are not looked at, so null ones raise nothing in that case.
  return formula ? onLab(formula, first, second) : -1.0;
}

double Delta_E(const QString& name, double L1, double a1, double b1, double L2, double a2, double b2) {
  static const std::pair<QString, LabFormula> kFormulas[] = {
      {QStringLiteral("CIE2000"), dE2000},   {QStringLiteral(u"\u2206E2000"), dE2000},
      {QStringLiteral("DeltaECMC"), dECMC11}, {QStringLiteral("CMC"), dECMC11},
      {QStringLiteral("DeltaE94"), dE1994},  {QStringLiteral("CIE94"), dE1994},
      {QStringLiteral("DeltaE76"), dE1976},  {QStringLiteral("CIE76"), dE1976},
      {QStringLiteral("dE1976"), dE1976},    {QStringLiteral("dE1994"), dE1994},
      {QStringLiteral("dE2000"), dE2000},    {QStringLiteral("dECMC11"), dECMC11},
      {QStringLiteral("dECMC21"), dECMC21},  {QStringLiteral("dEDIN99"), dEDIN99},
  };
  // The whole name must match, in any case. An unknown name gives 0.0, the same as two equal
  // colours, and not the -1 of calculateDeltaE.
  for (const auto& [formulaName, formula] : kFormulas)
    if (name.compare(formulaName, Qt::CaseInsensitive) == 0) return formula(L1, a1, b1, L2, a2, b2);
  return 0.0;
}

// This wrapper and the three after it fix their formula, whatever the current tolerance set says;
// DeltaECMC is the 2:1 form.
double DeltaE2000(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return onLab(dE2000, first, second);
}

double DeltaECMC(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return onLab(dECMC21, first, second);
}

double DeltaE94(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return onLab(dE1994_GA, first, second);
}

double DeltaE76(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return onLab(dE1976, first, second);
}

double dE1976(double L1, double a1, double b1, double L2, double a2, double b2) {
  if (anyNoValue(L1, a1, b1, L2, a2, b2)) return kNoValue;
  return std::sqrt(sqr(L1 - L2) + sqr(a1 - a2) + sqr(b1 - b2));
}

// CIE 116-1995 with the graphic-arts constants; S_C and S_H from the first (standard) colour.
double dE1994_GA(double L1, double a1, double b1, double L2, double a2, double b2) {
  if (anyNoValue(L1, a1, b1, L2, a2, b2)) return kNoValue;
  constexpr double k_L = 1.0, k_C = 1.0, k_H = 1.0;
  const double C1 = std::sqrt(sqr(a1) + sqr(b1));
  const double C2 = std::sqrt(sqr(a2) + sqr(b2));
  const double delta_L = L1 - L2;
  const double delta_C = C1 - C2;
  const double delta_H_sq = sqr(a1 - a2) + sqr(b1 - b2) - sqr(delta_C);
  // For colours of equal hue, rounding can leave the square slightly below zero, whose root would
  // be NaN; anything within 0.00001 of zero counts as no hue difference.
  const double delta_H = std::fabs(delta_H_sq) < 0.00001 ? 0.0 : std::sqrt(delta_H_sq);
  const double S_L = 1.0;
  // With a standard of chroma 40, S_C is 2.8 and S_H 1.6, so a chroma difference of 2.8 counts as
  // 1. Both use C1 only, so swapping the colours can change the result.
  const double S_C = 1.0 + 0.045 * C1;
  const double S_H = 1.0 + 0.015 * C1;
  return std::sqrt(sqr(delta_L / (k_L * S_L)) + sqr(delta_C / (k_C * S_C)) + sqr(delta_H / (k_H * S_H)));
}

double dE1994(double L1, double a1, double b1, double L2, double a2, double b2) {
  return dE1994_GA(L1, a1, b1, L2, a2, b2);
}

// CIEDE2000 as written by Sharma, Wu and Dalal (2005), kL = kC = kH = 1.
double dE2000(double L1, double a1, double b1, double L2, double a2, double b2) {
  if (anyNoValue(L1, a1, b1, L2, a2, b2)) return kNoValue;  // as every other formula
  constexpr double k_L = 1.0, k_C = 1.0, k_H = 1.0;
  constexpr double pow25_7 = 6103515625.0;

  const double L_bar = (L1 + L2) / 2.0;
  const double C1 = std::sqrt(sqr(a1) + sqr(b1));
  const double C2 = std::sqrt(sqr(a2) + sqr(b2));
  const double C_bar7 = pow7((C1 + C2) / 2.0);
  // G stretches a* near the neutral axis: it is 0.5 at zero chroma, about 0.146 at a mean chroma
  // of 25 and near 0 for strong colours. Chroma and hue from here on use the stretched a*.
  const double G = (1.0 - std::sqrt(C_bar7 / (C_bar7 + pow25_7))) / 2.0;

  const double a1_p = a1 * (1.0 + G);
  const double a2_p = a2 * (1.0 + G);
  const double C1_p = std::sqrt(sqr(a1_p) + sqr(b1));
  const double C2_p = std::sqrt(sqr(a2_p) + sqr(b2));
  const double C_bar_p = (C1_p + C2_p) / 2.0;
  const double h1_p = hueDegrees(b1, a1_p);
  const double h2_p = hueDegrees(b2, a2_p);

  double H_bar_p;
  // If either colour is neutral its hue carries no meaning, and atan2(0, 0) being 0, the sum is
  // the other colour's hue. Otherwise the mean is taken across the shorter arc: 350 and 20 give
  // (370 - 360) / 2 = 5, while 350 and 5 give (355 + 360) / 2 = 357.5.
  if (C1_p * C2_p == 0.0) H_bar_p = h1_p + h2_p;
  else if (std::fabs(h1_p - h2_p) <= 180.0) H_bar_p = (h1_p + h2_p) / 2.0;
  else if (h1_p + h2_p < 360.0) H_bar_p = (h1_p + h2_p + 360.0) / 2.0;
  else H_bar_p = (h1_p + h2_p - 360.0) / 2.0;

  const double T = 1.0 - 0.17 * std::cos(Radians(H_bar_p - 30.0)) + 0.24 * std::cos(Radians(2.0 * H_bar_p)) +
                   0.32 * std::cos(Radians(3.0 * H_bar_p + 6.0)) - 0.20 * std::cos(Radians(4.0 * H_bar_p - 63.0));

  double delta_h_p = h2_p - h1_p;
  // Keeps the turn from first to second on the shorter way with its sign: from 350 to 20 is -330,
  // then 30; from 20 to 350 is 330, then -30.
  if (std::fabs(delta_h_p) > 180.0) delta_h_p += h2_p <= h1_p ? 360.0 : -360.0;

  const double delta_L_p = L2 - L1;
  const double delta_C_p = C2_p - C1_p;
  // A neutral colour makes the product of chromas 0, so its arbitrary hue drops out. The sign is
  // kept because the rotation term below needs it. Two chromas of 20 that are 30° apart give about
  // 10.4.
  const double delta_H_p = 2.0 * std::sqrt(C1_p * C2_p) * std::sin(Radians(delta_h_p / 2.0));

  // Smallest, 1, at a mean lightness of 50, and about 1.75 at 100, so lightness differences count
  // most in the mid-tones.
  const double S_L = 1.0 + 0.015 * sqr(L_bar - 50.0) / std::sqrt(20.0 + sqr(L_bar - 50.0));
  const double S_C = 1.0 + 0.045 * C_bar_p;
  const double S_H = 1.0 + 0.015 * C_bar_p * T;

  // A bell around hue 275, the blues: 30 at its centre and about 11 at 300. Far from it R_T is
  // practically 0 and the cross term vanishes.
  const double delta_theta = 30.0 * std::exp(-sqr((H_bar_p - 275.0) / 25.0));
  const double C_bar_p7 = pow7(C_bar_p);
  const double R_C = 2.0 * std::sqrt(C_bar_p7 / (C_bar_p7 + pow25_7));
  const double R_T = -R_C * std::sin(Radians(2.0 * delta_theta));

  const double l = delta_L_p / (k_L * S_L);
  const double c = delta_C_p / (k_C * S_C);
  const double h = delta_H_p / (k_H * S_H);
  // The cross term may be negative, but delta_theta is at most 30, so R_T stays within 2 *
  // sin(60°), about 1.73, and the sum under the root cannot fall below zero.
  return std::sqrt(sqr(l) + sqr(c) + sqr(h) + R_T * c * h);
}

double dECMC11(double L1, double a1, double b1, double L2, double a2, double b2) {
  return dECMC(1.0, L1, a1, b1, L2, a2, b2);
}

double dECMC21(double L1, double a1, double b1, double L2, double a2, double b2) {
  return dECMC(2.0, L1, a1, b1, L2, a2, b2);
}

// DIN 6176 (DIN99): logarithmic lightness, a*b* turned by 16° and compressed, kE = 1.
double dEDIN99(double L1, double a1, double b1, double L2, double a2, double b2) {
  if (anyNoValue(L1, a1, b1, L2, a2, b2)) return kNoValue;
  struct Lab99 {
    double L99, a99, b99;
  };
  const auto toDIN99 = [](double L, double a, double b) {
    const double cos16 = std::cos(Radians(16.0)), sin16 = std::sin(Radians(16.0));
    const double e = a * cos16 + b * sin16;
    const double f = 0.7 * (-a * sin16 + b * cos16);
    const double G = std::sqrt(sqr(e) + sqr(f));
    // Compresses strong chroma: a G of 10 becomes about 8.3. Neutral colours stay at 0.
    const double C99 = std::log(1.0 + 0.045 * G) / 0.045;
    const double h99 = Radians(Degrees(std::atan2(f, e)));
    // Lightness 100 stays at about 100 while 50 rises to about 61.4, which spreads the dark tones.
    // Both colours are converted alike, so their order does not matter.
    return Lab99{105.51 * std::log(1.0 + 0.0158 * L), C99 * std::cos(h99), C99 * std::sin(h99)};
  };
  const Lab99 p = toDIN99(L1, a1, b1), q = toDIN99(L2, a2, b2);
  return std::sqrt(sqr(p.L99 - q.L99) + sqr(p.a99 - q.a99) + sqr(p.b99 - q.b99));
}

QString DeltaETypeToString(DeltaETypes type) {
  // FromToleranceSet shows the name of the current set's type, and raises NilObjectException when
  // there is no current set.
  switch (resolved(type)) {
    case DeltaETypes::CIE2000: return QStringLiteral("CIE2000");
    case DeltaETypes::CMC: return QStringLiteral("CMC");
    case DeltaETypes::CIE94: return QStringLiteral("CIE94");
    case DeltaETypes::CIE76: return QStringLiteral("CIE76");
    case DeltaETypes::WeightedLCH: return QStringLiteral(u"Weighted \u2206LCH");
    case DeltaETypes::EvaluatedOnly: return QStringLiteral("Evaluated only");
    default: return QStringLiteral(u"\u2206E");
  }
}

// Signed, first minus second, as in the a, b and chroma differences below: positive when the first
// colour is lighter.
double DeltaL(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return requiredLab(first).L() - requiredLab(second).L();
}

double Deltaa(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return requiredLab(first).a() - requiredLab(second).a();
}

double Deltab(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return requiredLab(first).b() - requiredLab(second).b();
}

double DeltaC(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  return Chroma(first) - Chroma(second);
}

double DeltaHueAngle(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second) {
  // The arguments are swapped because the numeric overload subtracts its first from its second;
  // the result is again first minus second.
  return DeltaHueAngle(Hue(second), Hue(first));
}

double DeltaHueAngle(double h1, double h2) {
  double d = h2 - h1;
  // One correction is enough for hues from 0 to 360: 350 to 10 is -340, then 20. Exactly 180
  // either way is left as it is.
  if (d < -180.0) d += 360.0;
  else if (d > 180.0) d -= 360.0;
  return d;
}

// The distance in the a*b* plane, chroma and hue together and lightness left out; unlike DeltaC it
// is never negative.
double DeltaCh(double a1, double b1, double a2, double b2) { return std::sqrt(sqr(a1 - a2) + sqr(b1 - b2)); }

double DeltaChWeighted(double a1, double b1, double a2, double b2, double w) {
  // At a tint of 80 the weight is 1 - 0.6 * 0.75 = 0.55, so a distance of 4 counts as 2.2.
  return DeltaCh(a1, b1, a2, b2) * tintWeight(w);
}

// Keeps its sign, unlike DeltaChWeighted: 50 against 54 at the solid gives -4 * 0.25 = -1.
double DeltaLWeighted(double L1, double L2, double w) { return (L1 - L2) * tintWeight(w); }

}  // namespace T7NCM
