// The arithmetic of one patch: colour difference, weighted differences, grade, optimal density
// and tone values, all delegated to the colour values and the colour-science module.

#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMDensity.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "model/CHGraphRoutines.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"

namespace {

// A grey's weighted difference joins the grades only when it was computed: a grey measured as Lab
// alone, or without its process value, is shown ungraded rather than stopping the whole sheet.
void addWeightedGrade(QList<T7NCM::DEResults>& grades, double value, double tolerance) {
  if (value > T7NCM::kUncomputable) grades.append(T7NCM::calculatePassFail(std::abs(value), tolerance));
}

}  // namespace

void ColorBarPatchDefinition::tryCompute() {
  if (fixed) return;
  computedDE = T7NCM::kNotComputed;
  ComputedWCH = T7NCM::kNotComputed;
  ComputedWL = T7NCM::kNotComputed;
  Result = T7NCM::DEResults::None;
  optimal.reset();
  QList<T7NCM::DEResults> grades;

  const auto sample = getSampleLab();
  if (hasReference() && sample) {
    computedDE = T7NCM::calculateDeltaE(getDEMethod(), sample, ReferenceLab());
    bool skip = ignoreTest;
    // Total-coverage greys are shown untested but still get their weighted differences.
    if (skip && PatchType == PatchTypes::Gray && ProcessValue) {
      const double coverage = ProcessValue->TAC();
      if (coverage == 300 || coverage == 400) skip = false;
    }
    if (!skip) gradeByType(grades);
  }

  Result = ignoreTest ? T7NCM::DEResults::None : T7NCM::worstCaseResult(grades);
  if (!ignoreTest) ComputeOptimalDE();

  // Only stamped: the contour's points are not needed yet, and their search goes on meanwhile.
  if (const auto contour = PendingOval().pointSet()) {
    contour->Sample = sample;
    contour->Results = Result;
  }
  computeTints();
}

void ColorBarPatchDefinition::gradeByType(QList<T7NCM::DEResults>& grades) {
  const T7NCM::ToleranceSet& set = requiredTolerances();
  // The weighted and evaluated-only formulas give no colour difference (-1), which is never graded.
  const bool gradesDE = set.TestsDE();
  switch (PatchType) {
    case PatchTypes::Gray:
      ComputedWCH = calculateWeightedDeltaCH();
      ComputedWL = CalculateWeightedDeltaL();
      addWeightedGrade(grades, ComputedWCH, set.ToleranceGrayMax);
      addWeightedGrade(grades, ComputedWL, set.ToleranceGrayMax);
      break;
    case PatchTypes::Black:
      if (isTint()) {
        ComputedWL = CalculateWeightedDeltaL();
        // A black tint's lightness is always graded: one that cannot be weighed (no process
        // value, or measured as Lab alone) keeps its -1000 marker and fails rather than passing
        // on its colour difference untested.
        grades.append(T7NCM::calculatePassFail(std::abs(ComputedWL), set.ToleranceGrayMax));
      }
      if (gradesDE) grades.append(T7NCM::calculatePassFail(computedDE, set.ToleranceBlack));
      break;
    default:
      if (gradesDE) grades.append(T7NCM::calculatePassFail(computedDE, getTolerance()));
      break;
  }
}

bool ColorBarPatchDefinition::CanComputeWeighted() const {
  if (PatchType != PatchTypes::Gray && PatchType != PatchTypes::Black) return false;
  if (PatchType == PatchTypes::Black && !isTint()) return false;
  return ProcessValue && hasReference() && mSampleValue;
}

double ColorBarPatchDefinition::CalculateWeightedDeltaL() const {
  if (!CanComputeWeighted()) return T7NCM::kNotComputed;
  const double coverage = PatchType == PatchTypes::Black ? ProcessValue->Black() : ProcessValue->Cyan();
  return T7NCM::DeltaLWeighted(ownSampleLab()->L(), ReferenceLab()->L(), coverage);
}

double ColorBarPatchDefinition::calculateWeightedDeltaCH() const {
  // A grey without process value or sample spectrum has no weighted difference (not an error).
  if (PatchType != PatchTypes::Gray || !ProcessValue || !mSampleValue || !hasReference()) return T7NCM::kNotComputed;
  const auto sample = ownSampleLab();
  const auto reference = ReferenceLab();
  return T7NCM::DeltaChWeighted(sample->a(), sample->b(), reference->a(), reference->b(), ProcessValue->Cyan());
}

bool ColorBarPatchDefinition::ComputeOptimalDE() {
  if (isTint() || fixed) return false;
  switch (PatchType) {
    case PatchTypes::Gray:
    case PatchTypes::CMYK:
    case PatchTypes::Overprint:
    case PatchTypes::Substrate:
      return false;
    default:
      break;
  }
  const bool had = optimal != nullptr;
  optimal.reset();
  MD = -1;
  SCTV = -1;
  if (!MeasuredSubstrate || !hasReference() || !mSampleValue) return had;

  const QString status = getDensityStatus();
  const auto reference = ReferenceLab();
  std::shared_ptr<cmDensity> density = mReferenceValue ? mReferenceValue->getDensity(status) : nullptr;
  if (!density) density = mSampleValue->getDensity(status);
  if (!density) {
    throw NilObjectException(QStringLiteral("The patch \"%1\" has no density to optimise.").arg(Title));
  }
  optimal = DensityDE::Optimize(reference, mSampleValue, MeasuredSubstrate, getDEMethod(), getTolerance(),
                                density->Channel, status, computedDE, ComputedWL,
                                requiredTolerances().ToleranceGrayMax);
  // The record keeps the curves, and a sheet's take seconds: worked out while the operator measures
  // on, they are there when the job is saved.
  if (optimal) optimal->beginCurves();
  return optimal != nullptr;
}

bool ColorBarPatchDefinition::computeTints() {
  // A frozen patch keeps its stored tone values, solid or tint.
  if (fixed) return false;
  if (PatchType == PatchTypes::Overprint || PatchType == PatchTypes::CMYK || PatchType == PatchTypes::Gray) {
    return false;
  }
  MD = T7NCM::kUncomputable;
  SCTV = T7NCM::kUncomputable;
  if (!isTint() || !mSampleValue || !MeasuredSubstrate || !referenceSolidMeasurement) return false;

  // Under the sample's own settings, and where it names none those its Lab takes (D50, 2°).
  const QString illuminant = mSampleValue->DefaultIll.isEmpty() ? QStringLiteral("D50") : mSampleValue->DefaultIll;
  const QString observer = mSampleValue->DefaultObs.isEmpty() ? QStringLiteral("2") : mSampleValue->DefaultObs;
  SCTV = 100 * T7NCM::CalcSCTVfromSpectral(referenceSolidMeasurement, MeasuredSubstrate, mSampleValue, illuminant,
                                           observer);

  const QString status = requiredTolerances().DefaultDensitystatus;
  const auto substrate = MeasuredSubstrate->getDensity(status);
  const auto solid = referenceSolidMeasurement->getDensity(status);
  const auto tint = mSampleValue->getDensity(status);
  // Spectra without densities give no Murray-Davies value; it stays "not computable".
  if (substrate && solid && tint) {
    const QString channel = solid->Channel;
    MD = T7NCM::DotArea_MD(substrate->Density(channel), solid->Density(), tint->Density(channel));
  }
  return MD != T7NCM::kUncomputable || SCTV != T7NCM::kUncomputable;
}

double ColorBarPatchDefinition::getMeasuredDot() const {
  if (PatchType == PatchTypes::Substrate) return 0;
  if (!isTint()) return 100;
  return requiredTolerances().useMurrayDavies ? MD : SCTV;
}

bool ColorBarPatchDefinition::hasComputedTint() const {
  return isTint() && referenceSolidMeasurement && MeasuredSubstrate && mSampleValue && SCTV > -1;
}

bool ColorBarPatchDefinition::UpdateReferenceSolid(const std::shared_ptr<cmSpectral>& solid) {
  if (fixed) return false;
  referenceSolidMeasurement = solid;
  return computeTints();
}

bool ColorBarPatchDefinition::UpdateSubstrate(const std::shared_ptr<cmSpectral>& substrate) {
  if (fixed || substrate == MeasuredSubstrate) return false;
  MeasuredSubstrate = substrate;
  computeTints();
  return ComputeOptimalDE();
}

bool ColorBarPatchDefinition::UpdateSubstrateAndSolid(const std::shared_ptr<cmSpectral>& substrate,
                                                      const std::shared_ptr<cmSpectral>& solid) {
  if (fixed) return false;
  if (substrate == MeasuredSubstrate && solid == referenceSolidMeasurement) return false;
  MeasuredSubstrate = substrate;
  referenceSolidMeasurement = isTint() ? solid : nullptr;
  if (ComputeOptimalDE()) return true;
  return computeTints();
}

void ColorBarPatchDefinition::updateTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  if (!LocalTolerances) LocalTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  LocalTolerances->SetTolerances(set);
  fixed = false;
  const T7NCM::ToleranceSet& effective = requiredTolerances();
  if (ProcessValue) {
    ProcessLab = T7NCM::CMYK2Lab(ProcessValue, effective.CMYK2LabTransformApp);
    ProcessLab->setIlluminantAndObserver(effective.defaultIll, effective.DefaultObs);
    ProcessValue->iccProfileName = effective.CMYKProfileName;
  }
  if (mReferenceValue) effective.updateSpectralColorimetry(mReferenceValue);
  if (mSampleValue) effective.updateSpectralColorimetry(mSampleValue);
  ping();
}

bool ColorBarPatchDefinition::WantsSolid(const ColorBarPatchDefinition*) const { return false; }
