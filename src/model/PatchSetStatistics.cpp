// The figures that sum up a bar or job. Nothing is cached: every call walks the patches again,
// so a figure is current as soon as a patch has been recomputed. Only patches with a grade of
// their own count. A weighted difference at or below T7NCM::kUncomputable could not be
// computed: it is counted by the maxima but never compared, and left out of the means entirely.
// A value that is not a finite number counts nowhere.

#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

using Patch = PatchSet::Patch;
using Candidate = bool (*)(const ColorBarPatchDefinition&);
using Reading = double (*)(const ColorBarPatchDefinition&);

double deltaE(const ColorBarPatchDefinition& patch) { return patch.computedDE; }
double weightedCH(const ColorBarPatchDefinition& patch) { return patch.ComputedWCH; }
double weightedL(const ColorBarPatchDefinition& patch) { return patch.ComputedWL; }

// A colour difference is never negative: below 0 it is a marker (-1 for the weighted and the
// evaluated-only formulas, which compute none), and a marker is no figure to average or grade.
bool hasProcessDeltaE(const ColorBarPatchDefinition& patch) {
  return patch.ProcessValue && patch.PatchType != PatchTypes::Substrate && patch.PatchType != PatchTypes::Gray &&
         patch.computedDE >= 0;
}
bool isGray(const ColorBarPatchDefinition& patch) { return patch.PatchType == PatchTypes::Gray; }
bool isProcessGray(const ColorBarPatchDefinition& patch) { return isGray(patch) && patch.ProcessValue; }
bool isBlackTint(const ColorBarPatchDefinition& patch) {
  return patch.PatchType == PatchTypes::Black && patch.isTint();
}
bool isProcessBlackTint(const ColorBarPatchDefinition& patch) { return isBlackTint(patch) && patch.ProcessValue; }

double meanOf(const PatchSet::PatchList& strip, Candidate candidate, Reading reading, bool skipUncomputable) {
  double sum = 0;
  qint64 count = 0;
  for (const Patch& patch : strip) {
    if (!patch->hasResult() || !candidate(*patch)) continue;
    const double value = reading(*patch);
    if (!std::isfinite(value) || (skipUncomputable && value <= T7NCM::kUncomputable)) continue;
    sum += value;
    ++count;
  }
  return count > 0 ? sum / double(count) : T7NCM::kNotComputed;
}

// The plain maximum, starting from 0.
double largestOf(const PatchSet::PatchList& strip, Candidate candidate, Reading reading) {
  double largest = 0;
  qint64 count = 0;
  for (const Patch& patch : strip) {
    if (!patch->hasResult() || !candidate(*patch) || !std::isfinite(reading(*patch))) continue;
    ++count;
    largest = std::max(largest, reading(*patch));
  }
  return count > 0 ? largest : T7NCM::kNotComputed;
}

// The signed value of largest magnitude, the first in bar order among equals.
double largestMagnitudeOf(const PatchSet::PatchList& strip, Candidate candidate, Reading reading) {
  double largest = 0;
  qint64 count = 0;
  for (const Patch& patch : strip) {
    if (!patch->hasResult() || !candidate(*patch) || !std::isfinite(reading(*patch))) continue;
    ++count;
    const double value = reading(*patch);
    if (value > T7NCM::kUncomputable && std::fabs(value) > std::fabs(largest)) largest = value;
  }
  return count > 0 ? largest : T7NCM::kNotComputed;
}

qint64 countSpots(const PatchSet::PatchList& spots, bool (*wanted)(T7NCM::DEResults)) {
  qint64 count = 0;
  for (const Patch& spot : spots)
    if (spot->hasResult() && wanted(spot->Result)) ++count;
  return count;
}

}  // namespace

double PatchSet::calculateAverageDE() const { return meanOf(Strip, hasProcessDeltaE, deltaE, false); }
double PatchSet::calculateMaxDE() const { return largestOf(Strip, hasProcessDeltaE, deltaE); }

double PatchSet::calculateAverageWCH() const { return meanOf(Strip, isGray, weightedCH, true); }
double PatchSet::calculateMaxWCH() const { return largestMagnitudeOf(Strip, isProcessGray, weightedCH); }

double PatchSet::calculateAverageWL() const { return meanOf(Strip, isGray, weightedL, true); }
double PatchSet::calculateMaxWL() const { return largestMagnitudeOf(Strip, isProcessGray, weightedL); }

double PatchSet::calculateAverageWLBlack() const { return meanOf(Strip, isBlackTint, weightedL, true); }
double PatchSet::calculateMaxWLBlack() const { return largestMagnitudeOf(Strip, isProcessBlackTint, weightedL); }

double PatchSet::getMaxDeltaEByType(PatchTypes type) const {
  const PatchList* solids = solidsOfType(type);
  if (!solids) return T7NCM::kNotComputed;
  return largestOf(*solids, [](const ColorBarPatchDefinition&) { return true; }, deltaE);
}

double PatchSet::GetBlackDEMax() const {
  double largest = T7NCM::kNotComputed;
  for (const Patch& black : Blacks)
    if (black->hasResult() && std::isfinite(black->computedDE)) largest = std::max(largest, black->computedDE);
  return largest;
}

T7NCM::DEResults PatchSet::GetMaxBlackDEResults() const {
  const double largest = GetBlackDEMax();
  if (largest <= T7NCM::kUncomputable) return T7NCM::DEResults::None;
  return T7NCM::calculatePassFail(largest, gradingTolerances().ToleranceBlack);
}

qint64 PatchSet::SpotsMeasured() const {
  return countSpots(spots, [](T7NCM::DEResults) { return true; });
}
qint64 PatchSet::SpotsPassed() const {
  return countSpots(spots, [](T7NCM::DEResults result) { return result == T7NCM::DEResults::Pass; });
}
qint64 PatchSet::SpotsFail() const {
  return countSpots(spots, [](T7NCM::DEResults result) { return result == T7NCM::DEResults::Fail; });
}
qint64 PatchSet::SpotsCaution() const {
  return countSpots(spots, [](T7NCM::DEResults result) { return result == T7NCM::DEResults::Caution; });
}

T7NCM::DEResults PatchSet::SpotResult() const {
  if (SpotsFail() > 0) return T7NCM::DEResults::Fail;
  // Spots that cannot be judged deserve attention: none with a result is a caution, not none.
  if (SpotsCaution() > 0 || SpotsPassed() == 0) return T7NCM::DEResults::Caution;
  return T7NCM::DEResults::Pass;
}
