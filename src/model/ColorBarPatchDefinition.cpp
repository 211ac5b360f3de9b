/*
 * Keeps a patch's reference and sample and derives Lab values, densities, tolerance settings and
 * predicates from them. Both spectrum setters and ping end in tryCompute, so stored values and
 * results move together unless the patch is fixed. Lab and density of a spectrum are worked out
 * again on each call, under settings that mostly come from the tolerance set; the contour in mOval
 * is what is kept between reads. The spectrum setters leave that contour alone, so a changed aim
 * also needs setOval(nullptr).
 */
#include "model/ColorBarPatchDefinition.h"

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "model/CHGraphRoutines.h"
#include "platform/Errors.h"

ColorBarPatchDefinition::ColorBarPatchDefinition() = default;

ColorBarPatchDefinition::~ColorBarPatchDefinition() = default;

// --- Stored values ---------------------------------------------------------------------------

void ColorBarPatchDefinition::setReferenceValue(const std::shared_ptr<cmSpectral>& spectrum) {
  mReferenceValue = spectrum;
  tryCompute();
}

void ColorBarPatchDefinition::setSampleValue(const std::shared_ptr<cmSpectral>& spectrum) {
  // getSampleLab prefers simpleSample to the spectrum, so a Lab left here would hide the new
  // measurement. It goes before tryCompute runs, even when the new spectrum is nullptr.
  simpleSample.reset();
  mSampleValue = spectrum;
  tryCompute();
}

void ColorBarPatchDefinition::ping() { tryCompute(); }

std::shared_ptr<CHGraphRoutines::PointSet> ColorBarPatchDefinition::Oval() const { return PendingOval().finished(); }

CHGraphRoutines::PendingContour ColorBarPatchDefinition::PendingOval() const {
  // mOval is mutable so that a const read can start the search. An mOval that tests false means
  // nothing is kept, whether it was never begun, was cleared by setOval(nullptr) or gave no
  // contour, and the next read begins again.
  if (!mOval) mOval = CHGraphRoutines::PendingContour::begin(this);
  return mOval;
}

void ColorBarPatchDefinition::setOval(const std::shared_ptr<CHGraphRoutines::PointSet>& contour) {
  mOval = CHGraphRoutines::PendingContour(contour);
}

void ColorBarPatchDefinition::clear(bool withReference, bool withSample) {
  if (fixed) return;
  computedDE = 0;
  Result = T7NCM::DEResults::None;
  optimal.reset();
  SCTV = -1;
  MD = -1;
  if (withReference) {
    setReferenceValue(nullptr);
    ProcessValue.reset();
    ProcessLab.reset();
  }
  if (withSample) setSampleValue(nullptr);
  MeasuredSubstrate.reset();
  referenceSolidMeasurement.reset();
}

// --- Tolerance set and settings --------------------------------------------------------------

std::shared_ptr<T7NCM::ToleranceSet> ColorBarPatchDefinition::getTolerances() const {
  return LocalTolerances ? LocalTolerances->GetTolerances() : T7NCM::defaultTolerance();
}

const T7NCM::ToleranceSet& ColorBarPatchDefinition::requiredTolerances() const {
  const auto set = getTolerances();
  if (!set) {
    throw NilObjectException(
        QStringLiteral("The patch \"%1\" has no tolerance set and no current tolerance set is loaded.").arg(Title));
  }
  // Sets are kept alive by the holder or the colour-science module for as long as the patch reads them.
  return *set;
}

double ColorBarPatchDefinition::getTolerance() const { return requiredTolerances().Tolerance(PatchType, isTint()); }

T7NCM::DeltaETypes ColorBarPatchDefinition::getDEMethod() const { return requiredTolerances().DeltaEType; }

QString ColorBarPatchDefinition::getDensityStatus() const { return requiredTolerances().DefaultDensitystatus; }

T7NCM::MeasurementModes ColorBarPatchDefinition::getMCondition() const { return requiredTolerances().defaultMCondition; }

// --- Colour values ---------------------------------------------------------------------------

std::shared_ptr<CMLab> ColorBarPatchDefinition::ReferenceLab() const {
  // The order decides which aim wins when several are stored. The two stored Labs are returned as
  // they are and need no tolerance set; the spectrum branch alone asks for one and can therefore
  // throw NilObjectException.
  if (ProcessLab) return ProcessLab;
  if (simulatedReference) return simulatedReference;
  if (!mReferenceValue) return nullptr;
  const T7NCM::ToleranceSet& set = requiredTolerances();
  return mReferenceValue->ToLab(set.defaultIll, set.DefaultObs);
}

std::shared_ptr<CMLab> ColorBarPatchDefinition::labUnderReference(const std::shared_ptr<cmSpectral>& spectrum) const {
  // Two Labs compare only under the same illuminant and observer, so the reference's pair is used.
  // hasReference does not count simulatedReference: a patch with nothing but a simulated aim
  // converts the spectrum under its own settings.
  if (!hasReference()) return spectrum->ToLab();
  const auto reference = ReferenceLab();
  return spectrum->ToLab(reference->Illuminant(), reference->Observer());
}

std::shared_ptr<CMLab> ColorBarPatchDefinition::getSampleLab() const {
  if (simpleSample) return simpleSample;
  if (!mSampleValue) return nullptr;
  return labUnderReference(mSampleValue);
}

std::shared_ptr<CMLab> ColorBarPatchDefinition::getSolid() const {
  if (!referenceSolidMeasurement) return nullptr;
  return labUnderReference(referenceSolidMeasurement);
}

// The caller must have checked that a sample spectrum exists; a patch measured only through
// simpleSample has none.
std::shared_ptr<CMLab> ColorBarPatchDefinition::ownSampleLab() const { return mSampleValue->ToLab(); }

std::shared_ptr<cmDensity> ColorBarPatchDefinition::GetReferenceDensity() const {
  // A process Lab satisfies hasReference but carries no spectrum, so the second test is the one
  // that returns nullptr for it.
  if (!hasReference() || !mReferenceValue) return nullptr;
  return mReferenceValue->getDensity(getDensityStatus());
}

std::shared_ptr<cmDensity> ColorBarPatchDefinition::GetSampleDensity() const {
  if (!mSampleValue) return nullptr;
  return mSampleValue->getDensity(getDensityStatus());
}

std::shared_ptr<cmDensity> ColorBarPatchDefinition::GetSolidDensity() const {
  if (!referenceSolidMeasurement) return nullptr;
  return referenceSolidMeasurement->getDensity(getDensityStatus());
}

qint64 ColorBarPatchDefinition::ProcessChannel() const { return ProcessValue ? ProcessValue->PrimaryChannel() : -1; }

// --- Predicates ------------------------------------------------------------------------------

bool ColorBarPatchDefinition::hasReference() const { return ProcessLab || mReferenceValue; }

bool ColorBarPatchDefinition::measured() const { return mSampleValue || simpleSample; }

bool ColorBarPatchDefinition::hasResult() const { return Result != T7NCM::DEResults::None && !ignoreTest; }

// The comparison is exact: 99.9 is a tint, and so is 0.
bool ColorBarPatchDefinition::isTint() const { return TintValue != 100; }

bool ColorBarPatchDefinition::isSimulated() const { return simulatedReference != nullptr; }

// Judged by tint and type alone, not by simulatedReference as in isSimulated. A 50 % black gives
// true with no simulated Lab stored, while a spot tint gives false even when it holds one.
bool ColorBarPatchDefinition::ReferenceIsSimulated() const { return isTint() && PatchType != PatchTypes::Spot; }

bool ColorBarPatchDefinition::testsDeltaE() const { return hasReference() && PatchType != PatchTypes::Gray; }

// --- Enumeration codes -----------------------------------------------------------------------

ColorBarPatchDefinition::PatchTypes ColorBarPatchDefinition::integertoPatchType(qint64 code) {
  // Codes 0 to 6 pass unchanged; others, such as -1 or 7, become Unspecified instead of an
  // enumerator that does not exist.
  return code >= 0 && code <= 6 ? PatchTypes(code) : PatchTypes::Unspecified;
}

qint64 ColorBarPatchDefinition::PatchTypeToInteger(PatchTypes type) {
  // Going through the reader's range check means a value outside the enumeration is written as
  // Unspecified's code, so writing and reading agree.
  return qint64(integertoPatchType(qint64(type)));
}

ColorBarPatchDefinition::PatchColorSpace ColorBarPatchDefinition::IntegerToPatchColorSpace(qint64 code) {
  // Code 0 is Standard already, so it needs no test of its own; an unknown code such as 5 ends
  // there too.
  return code == 1 || code == 2 ? PatchColorSpace(code) : PatchColorSpace::Standard;
}

qint64 ColorBarPatchDefinition::PatchColorSpaceToInteger(PatchColorSpace space) {
  return qint64(IntegerToPatchColorSpace(qint64(space)));
}

ColorBarPatchDefinition::TintTypes ColorBarPatchDefinition::IntegerToTintType(qint64 code) {
  return code == 1 || code == 2 ? TintTypes(code) : TintTypes::Default;
}

qint64 ColorBarPatchDefinition::TintTypeToInteger(TintTypes type) { return qint64(IntegerToTintType(qint64(type))); }
