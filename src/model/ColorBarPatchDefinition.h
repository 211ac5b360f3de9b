#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

#include "colour/PatchTypes.h"
#include "colour/T7NCMTypes.h"
#include "model/CHGraphRoutines.h"

class CMCMYK;
class CMColor;
class CMLab;
class DensityDE;
class cmDensity;
class cmSpectral;

namespace T7NCM {
class ColorTransform;
class ICCProfile;
class ToleranceSet;
class ToleranceSetHolder;
}  // namespace T7NCM

// One patch of a colour bar or of a measured job: its role, its aim (a reference spectrum, a
// process Lab computed from CMYK values, or a simulated Lab), the measured sample, the measured
// substrate and solid a tint needs, the tolerance holder it shares with its patch set, and the
// results it computes from all of these.
//
// Colour values are held by shared reference and never copied: one spectrum may be the sample
// of one patch and the measured substrate of all the others. While `fixed` is set the computed
// results are frozen (a recorded job): nothing recomputes them until new tolerances arrive.
//
// Markers: T7NCM::kNotComputed a colour difference or weighted difference that is not computed;
// T7NCM::kUncomputable a tone value that cannot be computed, or a tint's missing tolerance; -1 a
// tone value that was reset.
class ColorBarPatchDefinition {
  // First, beside the first properties: a walk over a million patches reads the key and a
  // result of each, and one fetch from memory then brings both.
  mutable QString mgeneralized;

public:
  using PatchTypes = ::PatchTypes;
  // How the aim was made: from a colour value, carried from a stored record, or through a CMYK profile.
  enum class PatchColorSpace : qint64 { Standard = 0, Other = 1, CMYK = 2 };
  // Carried in the stored record and copied with the patch; nothing interprets it.
  enum class TintTypes : qint64 { Default = 0, Second = 1, Third = 2 };
  // The value a screen colour is taken from.
  enum class PatchValueTypes : qint64 { Reference = 0, Sample = 1 };
  // The patch colour itself, or a grey text colour readable on it.
  enum class RGBTypes : qint64 { Display = 0, Contrast = 1 };

  // An empty patch: a substrate without aim or sample, every result at its "not computed" mark.
  ColorBarPatchDefinition();
  // Reads a patch record; `frozen` becomes `fixed` before anything is stored, so a measured job
  // keeps the results it was saved with. No record leaves an empty patch. A "tolerance_sphere"
  // that is present but not an object raises JSONException.
  ColorBarPatchDefinition(const QJsonObject* record, bool frozen);
  ~ColorBarPatchDefinition();
  ColorBarPatchDefinition(const ColorBarPatchDefinition&) = delete;
  ColorBarPatchDefinition& operator=(const ColorBarPatchDefinition&) = delete;

  // --- Stored values whose setting recomputes the patch --------------------------------------

  std::shared_ptr<cmSpectral> ReferenceValue() const { return mReferenceValue; }
  // Stores the spectrum (nullptr allowed), then recomputes; errors of the computation pass on
  // with the new value kept.
  void setReferenceValue(const std::shared_ptr<cmSpectral>& spectrum);
  std::shared_ptr<cmSpectral> SampleValue() const { return mSampleValue; }
  // Drops `simpleSample`, stores the spectrum (nullptr allowed), then recomputes.
  void setSampleValue(const std::shared_ptr<cmSpectral>& spectrum);
  // Recomputes after a caller changed a stored value directly (for example `simpleSample`).
  void ping();

  // The tolerance contour, built on first read and kept; nullptr when the patch has no
  // contour (simulated reference, no reference Lab), in which case the next read tries again.
  std::shared_ptr<CHGraphRoutines::PointSet> Oval() const;
  // The same contour, begun on first read and kept as Oval() keeps it, without waiting for its
  // points, which the threads kept for contours search meanwhile.
  CHGraphRoutines::PendingContour PendingOval() const;
  // Stores a contour; nullptr makes the next read build a new one. Callers store nullptr after
  // they change the aims.
  void setOval(const std::shared_ptr<CHGraphRoutines::PointSet>& contour);

  // The matching key: made from the type and the process CMYK or reference Lab on first read
  // and kept from then on. Two patches match when their keys are equal ignoring letter case.
  QString generalized() const;
  // The same key without a copy, for walks over many patches; it lives as long as the patch and
  // keeps its text until the key is replaced. Patches with equal keys mostly hold the very same
  // text (one per distinct key in the process), so a text already looked up, the same data at
  // the same size, is the same key.
  const QString& generalizedKey() const;
  // Replaces the key; an empty text makes the next read build it from the patch.
  void setGeneralized(const QString& key);

  // Without reference and sample flags: results, tone values, substrate and solid reset, no
  // recomputation. With them the aim (reference spectrum, process values) or the sample goes
  // too, which recomputes. Nothing happens on a fixed patch.
  void clear(bool withReference, bool withSample);

  // --- Tolerance set and settings ------------------------------------------------------------
  // Each reads the holder's set, else the application's current set; with neither the reads
  // below raise NilObjectException.

  // The holder's set, or T7NCM::defaultTolerance(); nullptr when neither exists.
  std::shared_ptr<T7NCM::ToleranceSet> getTolerances() const;
  // The colour-difference tolerance of this patch: T7NCM::kUncomputable for every tint, else by patch type.
  double getTolerance() const;
  T7NCM::DeltaETypes getDEMethod() const;
  QString getDensityStatus() const;
  T7NCM::MeasurementModes getMCondition() const;

  // --- Colour values -------------------------------------------------------------------------

  // ProcessLab, else simulatedReference, else the reference spectrum's Lab under the tolerance
  // set's illuminant and observer; nullptr when there is none.
  std::shared_ptr<CMLab> ReferenceLab() const;
  // simpleSample, else the sample spectrum's Lab under the reference Lab's illuminant and
  // observer (under the spectrum's own settings when there is no reference).
  std::shared_ptr<CMLab> getSampleLab() const;
  // The measured solid's Lab under the same rules as getSampleLab.
  std::shared_ptr<CMLab> getSolid() const;
  // Densities for the tolerance set's density status; nullptr where the spectrum is missing. A
  // patch whose aim is only a process Lab has no reference density.
  std::shared_ptr<cmDensity> GetReferenceDensity() const;
  std::shared_ptr<cmDensity> GetSampleDensity() const;
  std::shared_ptr<cmDensity> GetSolidDensity() const;
  // 0 cyan .. 3 black for a process value that inks exactly one channel, else -1.
  qint64 ProcessChannel() const;

  // --- Predicates ----------------------------------------------------------------------------

  bool hasReference() const;
  bool measured() const;
  bool hasResult() const;
  bool isTint() const;
  bool isSimulated() const;
  bool ReferenceIsSimulated() const;
  bool testsDeltaE() const;

  // --- Result computation --------------------------------------------------------------------

  // Recomputes colour difference, weighted differences, grade, optimal density, the contour's
  // sample and result, and tone values. Does nothing on a fixed patch.
  void tryCompute();
  // Grey patches and black tints with process values, reference and sample spectrum.
  bool CanComputeWeighted() const;
  // Signed weighted lightness difference; T7NCM::kNotComputed unless CanComputeWeighted.
  double CalculateWeightedDeltaL() const;
  // Weighted chroma-hue difference of a grey patch; T7NCM::kNotComputed for other types and for a grey
  // without process value, reference or sample spectrum.
  double calculateWeightedDeltaCH() const;
  // Optimal ink density of a measured solid (spot, primary, black, unspecified). Returns whether
  // a result exists; false and nothing changed for the patches it does not apply to.
  bool ComputeOptimalDE();
  // Tone values (ISO 20654 and Murray-Davies) of a measured tint; true when one was computed.
  bool computeTints();
  // 0 for the substrate, 100 for a solid, a tint's MD or SCTV as the tolerance set chooses.
  double getMeasuredDot() const;
  bool hasComputedTint() const;
  // Propagation from the patch set: a new measured solid, substrate, or both. None of them
  // recomputes the colour difference or the grade.
  bool UpdateReferenceSolid(const std::shared_ptr<cmSpectral>& solid);
  bool UpdateSubstrate(const std::shared_ptr<cmSpectral>& substrate);
  bool UpdateSubstrateAndSolid(const std::shared_ptr<cmSpectral>& substrate,
                               const std::shared_ptr<cmSpectral>& solid);
  // Gives the patch's holder the set, unfreezes the patch, remakes the process Lab under the
  // set's profile, illuminant and observer, and recomputes.
  void updateTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set);
  // No patch asks for another's solid; kept for the patch set's propagation interface.
  bool WantsSolid(const ColorBarPatchDefinition* other) const;

  // --- Substrate-corrected aims --------------------------------------------------------------

  // Moves the process aim to the measured substrate: a substrate takes a copy of the measured
  // substrate, a grey keeps its lightness, every other process patch is adapted in XYZ.
  void ApplySCCA(const std::shared_ptr<CMLab>& referenceSubstrate,
                 const std::shared_ptr<CMLab>& measuredSubstrate, const std::shared_ptr<CMLab>& black);
  // The aim scaled in XYZ by measured over reference substrate, anchored at the black's X when
  // that is negative. Where a divisor would be zero the aim is kept (a copy labelled D50/2).
  // A missing aim or substrate raises NilObjectException.
  static std::shared_ptr<CMLab> AdaptLab(const std::shared_ptr<CMLab>& aim,
                                         const std::shared_ptr<CMLab>& referenceSubstrate,
                                         const std::shared_ptr<CMLab>& measuredSubstrate,
                                         const std::shared_ptr<CMLab>& black);
  // Lightness of the first, a* and b* of the second scaled by (1 - cyan / 100).
  static std::shared_ptr<CMLab> AdaptNeutral(const std::shared_ptr<CMLab>& lightness,
                                             const std::shared_ptr<CMLab>& chromaticity, double cyan);

  // --- JSON form -----------------------------------------------------------------------------

  // The patch record: template form, or with `measurement` the sample, measured substrate and
  // solid, stored results and optimal density as well. Builds the contour when it can.
  QJsonObject toJson(bool measurement) const;
  // The members of that record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json, bool measurement) const;

  // --- Texts and screen colours --------------------------------------------------------------

  static QString PatchTypeToString(PatchTypes type);
  // "C 1.45": the sample's Status T density in the patch's channel; empty when there is none.
  QString GetMeasuredDensityString() const;
  // "CIE2000 ≤3.5, D50/2, M0" and the weighted tolerances of grey and black patches.
  QString PrintToleranceString() const;
  // The screen colour of the reference or sample, or a text colour that contrasts with it.
  // No colour: white for Display, black for Contrast; any failure black.
  QColor toRGB(PatchValueTypes value, RGBTypes kind) const;

  // --- Factories -----------------------------------------------------------------------------

  // The paper patch; `defined` takes its aim from the set's CMYK profile (the set must exist).
  static std::shared_ptr<ColorBarPatchDefinition> CreateSubstrate(bool defined,
                                                                  const std::shared_ptr<T7NCM::ToleranceSet>& set);
  // A solid or tint of one process ink (channel 0 cyan .. 3 black, tint 1 the solid); nullptr
  // without profile or transforms, or for a channel outside 0 to 3. Empty illuminant and
  // observer take those of the current tolerance set.
  static std::shared_ptr<ColorBarPatchDefinition> CreateCMYK(
      qint64 channel, const std::shared_ptr<T7NCM::ICCProfile>& profile,
      const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab, const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk,
      double tint, const QString& illuminant, const QString& observer, const QString& measurementCondition);
  // The red (0), green (1) or blue (2) overprint; another kind raises NilObjectException.
  static std::shared_ptr<ColorBarPatchDefinition> CreateOverprint(
      qint64 kind, const std::shared_ptr<T7NCM::ICCProfile>& profile,
      const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab, const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk,
      const QString& illuminant, const QString& observer, const QString& measurementCondition);
  // A grey-balance patch of the given CMYK value (kept, its profile name overwritten); 300 % and
  // 400 % greys are shown but not tested. A missing value raises NilObjectException.
  static std::shared_ptr<ColorBarPatchDefinition> CreateGray(
      const std::shared_ptr<CMCMYK>& cmyk, const std::shared_ptr<T7NCM::ICCProfile>& profile,
      const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab, const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk,
      const QString& illuminant, const QString& observer, const QString& measurementCondition);
  // A patch of known CMYK and Lab; its role is read from the CMYK values. A name that is not
  // blank becomes the title. nullptr when either value is missing.
  static std::shared_ptr<ColorBarPatchDefinition> CreateBuild(const std::shared_ptr<CMCMYK>& cmyk,
                                                              const std::shared_ptr<CMLab>& lab, const QString& name);
  // A spot patch of a spectrum or Lab value: the solid at tint 100, else a simulated tint that
  // is shown but not tested. nullptr for a tint without a spectrum or Lab value.
  static std::shared_ptr<ColorBarPatchDefinition> CreateGenericReference(const std::shared_ptr<CMColor>& colour,
                                                                         double tint);
  // A new patch whose reference is this patch's sample and whose sample is the given spectrum;
  // nullptr when this patch has no sample.
  std::shared_ptr<ColorBarPatchDefinition> cloneToStandardWithSample(const std::shared_ptr<cmSpectral>& sample) const;

  // --- Enumeration codes ---------------------------------------------------------------------

  static PatchTypes integertoPatchType(qint64 code);
  static qint64 PatchTypeToInteger(PatchTypes type);
  static PatchColorSpace IntegerToPatchColorSpace(qint64 code);
  static qint64 PatchColorSpaceToInteger(PatchColorSpace space);
  static TintTypes IntegerToTintType(qint64 code);
  static qint64 TintTypeToInteger(TintTypes type);

  // --- Properties ----------------------------------------------------------------------------

  PatchColorSpace ColorSpace = PatchColorSpace::Standard;
  QString Comment;
  double computedDE = T7NCM::kNotComputed;
  double ComputedWCH = T7NCM::kNotComputed;
  double ComputedWL = T7NCM::kNotComputed;
  double DotArea = 0;  // set by no operation of the model
  bool fixed = false;
  bool ignoreTest = false;  // shown and computed, but not graded and not optimised
  bool isAdapted = false;   // the aim was corrected for the measured substrate
  bool isBuild = false;
  // Shared with the patch set, so that all its patches see one tolerance set.
  std::shared_ptr<T7NCM::ToleranceSetHolder> LocalTolerances;
  double MD = T7NCM::kNotComputed;  // Murray-Davies tone value of a tint, per cent
  std::shared_ptr<cmSpectral> MeasuredSubstrate;
  std::shared_ptr<DensityDE> optimal;
  PatchTypes PatchType = PatchTypes::Substrate;
  std::shared_ptr<CMLab> ProcessLab;
  std::shared_ptr<CMCMYK> ProcessValue;
  std::shared_ptr<cmSpectral> referenceSolidMeasurement;  // a tint's measured solid
  T7NCM::DEResults Result = T7NCM::DEResults::None;
  double SCTV = T7NCM::kNotComputed;  // ISO 20654 spot colour tone value of a tint, per cent
  // A sample given as Lab alone; callers store it directly and then call ping.
  std::shared_ptr<CMLab> simpleSample;
  // A tint's aim simulated from its solid; the reference Lab when there is no ProcessLab.
  std::shared_ptr<CMLab> simulatedReference;
  TintTypes tintType = TintTypes::Default;
  double TintValue = 100;  // exactly 100 is a solid
  QString Title;

private:
  // The tolerance set; NilObjectException when there is none anywhere.
  const T7NCM::ToleranceSet& requiredTolerances() const;
  // Grades collected by tryCompute for the patch's type.
  void gradeByType(QList<T7NCM::DEResults>& grades);
  // The sample spectrum's Lab under its own settings, which the weighted differences compare.
  std::shared_ptr<CMLab> ownSampleLab() const;
  // The patch's Lab for the given illuminant and observer rules of getSampleLab and getSolid.
  std::shared_ptr<CMLab> labUnderReference(const std::shared_ptr<cmSpectral>& spectrum) const;
  QString buildGeneralized() const;
  void readRecord(const QJsonObject& record);

  mutable CHGraphRoutines::PendingContour mOval;
  std::shared_ptr<cmSpectral> mReferenceValue;
  std::shared_ptr<cmSpectral> mSampleValue;
};
