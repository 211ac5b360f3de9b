#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "colour/T7NCMTypes.h"

class CMLab;

// Colour-difference formulas of the colour-science module. Every formula takes a first and a
// second colour; CIE94 and CMC weight by the first (the standard), component differences are
// first minus second. Every formula answers kNoValue for any kNoValue input.
namespace T7NCM {

// The difference by a tolerance set's formula: CIE2000, CMC (2:1), CIE94 (graphic arts) or
// CIE76; FromToleranceSet takes the current set's formula; any other type gives -1.
// A missing Lab value, or FromToleranceSet without a current set: NilObjectException.
double calculateDeltaE(DeltaETypes type, const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);

// The formula calculateDeltaE applies for the type, on plain Lab numbers, for loops over many
// colours; none for a type it answers -1 for. FromToleranceSet as there.
using LabFormula = double (*)(double L1, double a1, double b1, double L2, double a2, double b2);
LabFormula labFormula(DeltaETypes type);

// The weights CMC takes from its first colour (the standard), worked out once for differences
// from one standard to many colours; `to` gives what dECMC11 (l = 1) or dECMC21 (l = 2) gives.
class CmcStandard {
public:
  CmcStandard(double l, double L1, double a1, double b1);
  double to(double L2, double a2, double b2) const;

private:
  double l, L1, a1, b1;
  double C1, S_L, S_C, S_H;
};

// A formula's differences from one first colour to many: each the very number the formula gives,
// with what the formula takes from the first colour alone worked out once where that spares work
// (the weights of CMC); any other formula is simply called.
class DifferenceFrom {
public:
  DifferenceFrom(LabFormula formula, double L1, double a1, double b1);
  double operator()(double L2, double a2, double b2) const;

private:
  LabFormula mFormula;
  double mL1, mA1, mB1;
  std::optional<CmcStandard> mCmc;
};

// The difference by formula name, case ignored: "CIE2000", "∆E2000", "dE2000" (CIEDE2000);
// "DeltaECMC", "CMC", "dECMC11" (CMC 1:1); "dECMC21" (CMC 2:1); "DeltaE94", "CIE94", "dE1994";
// "DeltaE76", "CIE76", "dE1976"; "dEDIN99". Any other name gives 0.
double Delta_E(const QString& name, double L1, double a1, double b1, double L2, double a2, double b2);

// The Lab-value forms of dE2000, dECMC21, dE1994_GA and dE1976.
double DeltaE2000(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double DeltaECMC(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double DeltaE94(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double DeltaE76(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);

// CIE 1976 ΔE*ab.
double dE1976(double L1, double a1, double b1, double L2, double a2, double b2);
// CIE94 with the graphic-arts weights (kL = 1, K1 = 0.045, K2 = 0.015); dE1994 is the same.
double dE1994_GA(double L1, double a1, double b1, double L2, double a2, double b2);
double dE1994(double L1, double a1, double b1, double L2, double a2, double b2);
// CIEDE2000 with kL = kC = kH = 1 (Sharma, Wu and Dalal 2005).
double dE2000(double L1, double a1, double b1, double L2, double a2, double b2);
// CMC l:c with c = 1 and l = 1 or 2.
double dECMC11(double L1, double a1, double b1, double L2, double a2, double b2);
double dECMC21(double L1, double a1, double b1, double L2, double a2, double b2);
// DIN 6176 DIN99 with kE = 1.
double dEDIN99(double L1, double a1, double b1, double L2, double a2, double b2);

// "CIE2000", "CMC", "CIE94", "CIE76", "Weighted ∆LCH", "Evaluated only", else "∆E";
// FromToleranceSet names the current set's formula.
QString DeltaETypeToString(DeltaETypes type);

// L*, a*, b* and C*ab of the first minus those of the second.
double DeltaL(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double Deltaa(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double Deltab(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
double DeltaC(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);

// Hue angle of the first minus that of the second, brought into -180 ... 180.
double DeltaHueAngle(const std::shared_ptr<CMLab>& first, const std::shared_ptr<CMLab>& second);
// h2 - h1 in degrees brought into -180 ... 180 (exactly 180 stays 180).
double DeltaHueAngle(double h1, double h2);

// Distance in the a*b* plane.
double DeltaCh(double a1, double b1, double a2, double b2);
// Differences weighted for a tint of w per cent: weight 1 up to 50 %, falling to 0.25 at 100 %.
double DeltaChWeighted(double a1, double b1, double a2, double b2, double w);
double DeltaLWeighted(double L1, double L2, double w);

}  // namespace T7NCM
