// Grades of a bar or job as a whole: the worst own grade of a list of patches, the CMYK and
// grey-balance tests of its statistics against the set's tolerances, and the overall status.
// A statistic at or below T7NCM::kUncomputable has no value and grades none.

#include <cmath>

#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

using T7NCM::DEResults;

// The mean weighted lightness difference of the graded patches of one type that have one.
double meanWeightedL(const PatchSet::PatchList& strip, PatchTypes type) {
  double sum = 0;
  qint64 count = 0;
  for (const PatchSet::Patch& patch : strip) {
    if (patch->PatchType != type || !patch->hasResult() || patch->ComputedWL <= T7NCM::kUncomputable) continue;
    sum += patch->ComputedWL;
    ++count;
  }
  return count > 0 ? sum / double(count) : T7NCM::kNotComputed;
}

}  // namespace

DEResults PatchSet::test(const PatchList& patches) const {
  bool caution = false;
  bool pass = false;
  for (const Patch& patch : patches) {
    if (!patch || !patch->hasResult()) continue;
    if (patch->Result == DEResults::Fail) return DEResults::Fail;
    caution = caution || patch->Result == DEResults::Caution;
    pass = pass || patch->Result == DEResults::Pass;
  }
  return caution ? DEResults::Caution : pass ? DEResults::Pass : DEResults::None;
}

DEResults PatchSet::gradeStatistic(double value, bool absolute, double T7NCM::ToleranceSet::*tolerance) const {
  // The tolerance is read only when there is a value, so a bar without results grades none even
  // before any tolerance set exists.
  if (value <= T7NCM::kUncomputable) return DEResults::None;
  return T7NCM::calculatePassFail(absolute ? std::fabs(value) : value, gradingTolerances().*tolerance);
}

DEResults PatchSet::TestAverageCMYK() const {
  return gradeStatistic(calculateAverageDE(), false, &T7NCM::ToleranceSet::toleranceAllAvg);
}

DEResults PatchSet::TestMaxCMYK() const {
  return gradeStatistic(calculateMaxDE(), false, &T7NCM::ToleranceSet::ToleranceAllMax);
}

DEResults PatchSet::testAverageNeutralWCH() const {
  return gradeStatistic(calculateAverageWCH(), true, &T7NCM::ToleranceSet::ToleranceGrayAvg);
}

DEResults PatchSet::testAverageNeutralWL() const {
  return gradeStatistic(meanWeightedL(Strip, PatchTypes::Gray), true, &T7NCM::ToleranceSet::ToleranceGrayAvg);
}

DEResults PatchSet::testAverageNeutralWLBlack() const {
  // Solid blacks drop out here because their weighted lightness is never computed.
  return gradeStatistic(meanWeightedL(Strip, PatchTypes::Black), true, &T7NCM::ToleranceSet::ToleranceGrayAvg);
}

DEResults PatchSet::testMaxNeutralsWCH() const {
  return gradeStatistic(calculateMaxWCH(), true, &T7NCM::ToleranceSet::ToleranceGrayMax);
}

DEResults PatchSet::testMaxNeutralsWL() const {
  return gradeStatistic(calculateMaxWL(), true, &T7NCM::ToleranceSet::ToleranceGrayMax);
}

DEResults PatchSet::testMaxNeutralsWLBlack() const {
  return gradeStatistic(calculateMaxWLBlack(), true, &T7NCM::ToleranceSet::ToleranceGrayMax);
}

DEResults PatchSet::getOveralStatus() const {
  // The black-tint tests, the black and spot summaries and the own grades of tints, greys and
  // builds stay out; tints and greys still count through the CMYK and grey-balance tests.
  return T7NCM::worstCaseResult({
      test(substrates),
      test(primaries),
      test(overprints),
      test(Blacks),
      TestMaxCMYK(),
      TestAverageCMYK(),
      testMaxNeutralsWCH(),
      testMaxNeutralsWL(),
      testAverageNeutralWCH(),
      testAverageNeutralWL(),
      test(spots),
  });
}
