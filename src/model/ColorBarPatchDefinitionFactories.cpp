// The patches of the application's colour bars: substrate, process solids and tints,
// overprints, greys, builds and references, and the copy that turns a measurement into an aim.
// Numbers in titles are written without a locale.

#include <algorithm>
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

using Patch = std::shared_ptr<ColorBarPatchDefinition>;

// Bundles what CreateCMYK, CreateOverprint and CreateGray receive, so that one check and one
// helper serve all three. Each tests complete() before giveProcessAim, which dereferences the
// profile without a test of its own.
struct ProcessAim {
  std::shared_ptr<T7NCM::ICCProfile> profile;
  std::shared_ptr<T7NCM::ColorTransform> cmykToLab;
  std::shared_ptr<T7NCM::ColorTransform> labToCmyk;  // required by the callers' contract, not used
  QString illuminant;
  QString observer;
  QString measurementCondition;

  // labToCmyk counts as well: without it the factories return nullptr, although the conversion to
  // Lab would not need it.
  bool complete() const { return profile && cmykToLab && labToCmyk; }
};

// Throws instead of returning null, so callers can read members directly. giveProcessAim gets here
// only when the illuminant or observer is empty.
const T7NCM::ToleranceSet& currentTolerances() {
  const auto set = T7NCM::defaultTolerance();
  if (!set) throw NilObjectException(QStringLiteral("No current tolerance set is loaded."));
  return *set;
}

// Gives the patch its CMYK value (labelled with the profile) and the Lab the profile makes of it
// under the illuminant and observer, falling back to the current tolerance set's.
void giveProcessAim(ColorBarPatchDefinition& patch, const std::shared_ptr<CMCMYK>& cmyk, const ProcessAim& aim) {
  // Illuminant and observer fall back separately, so a given illuminant stays when only the
  // observer is empty. Both are settled before anything is written: if no current set exists, the
  // exception leaves the patch and the CMYK value unchanged.
  const QString illuminant = aim.illuminant.isEmpty() ? currentTolerances().defaultIll : aim.illuminant;
  const QString observer = aim.observer.isEmpty() ? currentTolerances().DefaultObs : aim.observer;
  // This writes into the caller's object, which the patch then shares; other holders of the same
  // CMYK value see the new profile name too.
  cmyk->iccProfileName = aim.profile->name();
  auto lab = T7NCM::CMYK2Lab(cmyk, aim.cmykToLab);
  lab->setIlluminantAndObserver(illuminant, observer);
  lab->MeasurementMode = aim.measurementCondition;
  patch.ColorSpace = ColorBarPatchDefinition::PatchColorSpace::CMYK;
  patch.ProcessValue = cmyk;
  patch.ProcessLab = lab;
}

// Any number other than 0, 1 or 2 gives black, so callers must rule out invalid channels first.
// CreateCMYK does so with its range check.
QString wordOfChannel(qint64 channel) {
  switch (channel) {
    case 0: return Translations::kCyan();
    case 1: return Translations::kMagenta();
    case 2: return Translations::kYellow();
    default: return Translations::kBlack();
  }
}

// "12.5", "50", "120": up to two decimals, trailing zeros and a bare point dropped.
QString tintPercentText(double coverage) {
  // The pattern always yields a decimal point, and the zero stripping relies on it: "50.0" shrinks
  // to "50." and stops there, then loses the point. Without the point, "50" would end as "5".
  QString text = NumberFormat::formatInvariant(coverage, QStringLiteral("##0.0#"));
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// The value is already in per cent and is not multiplied here: pass 50, not 0.5.
QString wholePercent(double value, const QString& pattern) {
  return NumberFormat::formatInvariant(value, pattern) + QLatin1Char('%');
}

// Derives type and title from the ink values, plus the tint value for black. The order of the
// tests matters: a black-only value also uses just one channel, so it must be caught before the
// Primary branch. What fits no earlier test ends as a CMYK build.
void classifyBuild(ColorBarPatchDefinition& patch, const CMCMYK& cmyk) {
  using Types = ColorBarPatchDefinition::PatchTypes;
  const double coverage = cmyk.TAC();
  if (cmyk.isPaper()) {
    patch.PatchType = Types::Substrate;
    patch.Title = Translations::kSubstrate();
  } else if (cmyk.isOverPrint() && coverage == 200) {
    // A total of 200 keeps this branch to overprints of full solids; a pair of 50 % inks adds up
    // to 100 and falls through to the later tests.
    patch.PatchType = Types::Overprint;
    // The ink that is absent names the colour: 0/100/100 has no cyan and is red, 100/0/100 has no
    // magenta and is green, and what remains is blue.
    patch.Title = cmyk.Cyan() == 0      ? Translations::kRed()
                  : cmyk.Magenta() == 0 ? Translations::kGreen()
                                        : Translations::kBlue();
  } else if (cmyk.IsBlackOnly()) {
    patch.PatchType = Types::Black;
    // Must be set before isTint is asked on the title line. Black 50 makes the patch a tint and
    // adds "50%" to the title; black 100 stays a solid with the plain name.
    patch.TintValue = cmyk.Black();
    patch.Title = Translations::kBlack();
    if (patch.isTint()) patch.Title += QLatin1Char(' ') + wholePercent(cmyk.Black(), QStringLiteral("##0"));
  } else if (cmyk.chanelsUsed() == 1) {
    patch.PatchType = Types::Primary;
    patch.Title = wordOfChannel(cmyk.PrimaryChannel());
    // With a single ink in use, the total coverage is that ink's own value.
    if (coverage < 100) patch.Title += QLatin1Char(' ') + wholePercent(coverage, QStringLiteral("##0"));
  } else if (cmyk.isNeutral()) {
    patch.PatchType = Types::Gray;
    // A grey is normally named by its cyan value, but 100/100/100/0 is named by its total, 300,
    // and not by 100.
    const bool totalCoverage = coverage == 300 || coverage == 400;
    patch.Title = Translations::kGray() + QLatin1Char(' ') +
                  wholePercent(totalCoverage ? coverage : cmyk.Cyan(), QStringLiteral("000"));
  } else {
    patch.PatchType = Types::CMYK;
    patch.Title = Translations::kCMYKBuild();
  }
}

}  // namespace

// Without `defined` the patch gets a type and title but no aim, and the set is not read, so it may
// be null. With it, the aim is the Lab that the set's transform gives for zero ink.
Patch ColorBarPatchDefinition::CreateSubstrate(bool defined, const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  patch->PatchType = PatchTypes::Substrate;
  patch->ColorSpace = PatchColorSpace::Standard;
  if (defined) {
    if (!set) throw NilObjectException(QStringLiteral("A defined substrate needs a tolerance set with a CMYK profile."));
    auto paper = std::make_shared<CMCMYK>(0, 0, 0, 0);
    patch->ProcessValue = paper;
    patch->ProcessLab = T7NCM::CMYK2Lab(paper, set->CMYK2LabTransformApp);
    patch->ProcessLab->setIlluminantAndObserver(set->defaultIll, set->DefaultObs);
    // The patch already holds this same object, so the name set here shows in its ProcessValue.
    paper->iccProfileName = set->CMYKProfileName;
  }
  patch->Title = Translations::kSubstrate();
  return patch;
}

Patch ColorBarPatchDefinition::CreateCMYK(qint64 channel, const std::shared_ptr<T7NCM::ICCProfile>& profile,
                                          const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab,
                                          const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk, double tint,
                                          const QString& illuminant, const QString& observer,
                                          const QString& measurementCondition) {
  // The members are filled by position, and the last three are all strings: swapping two of them
  // would still compile and would mislabel the Lab.
  const ProcessAim aim{profile, cmykToLab, labToCmyk, illuminant, observer, measurementCondition};
  // The range check protects the index into the four-entry channel list below.
  if (!aim.complete() || channel < 0 || channel > 3) return nullptr;
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  // The tint is a fraction here, so 0.5 becomes 50 %; CreateGenericReference takes its tint in per
  // cent.
  const double coverage = 100 * tint;
  QList<double> channels{0, 0, 0, 0};
  channels[channel] = coverage;
  patch->PatchType = channel == 3 ? PatchTypes::Black : PatchTypes::Primary;
  patch->Title = wordOfChannel(channel);
  if (tint != 0 && tint != 1) patch->Title += QLatin1Char(' ') + tintPercentText(coverage) + QLatin1Char('%');
  giveProcessAim(*patch, std::make_shared<CMCMYK>(channels[0], channels[1], channels[2], channels[3]), aim);
  // Only TintValue is limited. A tint of 1.2 keeps 120 in the ink value and the title, while
  // TintValue becomes 100 and the patch counts as a solid.
  patch->TintValue = std::clamp(coverage, 0.0, 100.0);
  return patch;
}

Patch ColorBarPatchDefinition::CreateOverprint(qint64 kind, const std::shared_ptr<T7NCM::ICCProfile>& profile,
                                               const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab,
                                               const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk,
                                               const QString& illuminant, const QString& observer,
                                               const QString& measurementCondition) {
  const ProcessAim aim{profile, cmykToLab, labToCmyk, illuminant, observer, measurementCondition};
  // This comes before the switch, so an unknown kind throws only when the profile and both
  // transforms are present.
  if (!aim.complete()) return nullptr;
  std::shared_ptr<CMCMYK> cmyk;
  QString title;
  switch (kind) {
    case 0: cmyk = std::make_shared<CMCMYK>(0, 100, 100, 0); title = Translations::kRed(); break;
    case 1: cmyk = std::make_shared<CMCMYK>(100, 0, 100, 0); title = Translations::kGreen(); break;
    case 2: cmyk = std::make_shared<CMCMYK>(100, 100, 0, 0); title = Translations::kBlue(); break;
    default: throw NilObjectException(QStringLiteral("There is no overprint of kind %1.").arg(kind));
  }
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  patch->Title = title;
  giveProcessAim(*patch, cmyk, aim);
  patch->PatchType = PatchTypes::Overprint;
  return patch;
}

Patch ColorBarPatchDefinition::CreateGray(const std::shared_ptr<CMCMYK>& cmyk,
                                          const std::shared_ptr<T7NCM::ICCProfile>& profile,
                                          const std::shared_ptr<T7NCM::ColorTransform>& cmykToLab,
                                          const std::shared_ptr<T7NCM::ColorTransform>& labToCmyk,
                                          const QString& illuminant, const QString& observer,
                                          const QString& measurementCondition) {
  const ProcessAim aim{profile, cmykToLab, labToCmyk, illuminant, observer, measurementCondition};
  if (!aim.complete()) return nullptr;
  if (!cmyk) throw NilObjectException(QStringLiteral("A grey patch needs its CMYK values."));
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  QString cyan = NumberFormat::formatInvariant(T7NCM::roundTo(cmyk->Cyan(), 10), QStringLiteral("##0.0"));
  // The pattern has exactly one decimal, so a final zero means a whole number and two characters
  // go: "50.0" becomes "50", while "12.5" stays.
  if (cyan.endsWith(QLatin1Char('0'))) cyan.chop(2);
  patch->Title = Translations::kGray() + QLatin1Char(' ') + cyan + QLatin1Char('%');
  giveProcessAim(*patch, cmyk, aim);
  patch->PatchType = PatchTypes::Gray;
  // Total-coverage greys show the darkest the press reaches; they are shown, not tested.
  const double coverage = cmyk->TAC();
  // A total of 300 counts only without black, which means 100/100/100/0 when no ink exceeds 100. A
  // 300 % grey that contains black keeps its cyan-based title and is tested.
  if ((cmyk->Black() == 0 && coverage == 300) || coverage == 400) {
    patch->Title = wholePercent(coverage, QStringLiteral("000")) + QLatin1Char(' ') + Translations::kGray();
    patch->ignoreTest = true;
  }
  return patch;
}

Patch ColorBarPatchDefinition::CreateBuild(const std::shared_ptr<CMCMYK>& cmyk, const std::shared_ptr<CMLab>& lab,
                                           const QString& name) {
  if (!cmyk || !lab) return nullptr;
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  // Set ahead of classifyBuild, which replaces it with the black value for black-only builds.
  patch->TintValue = 100;
  patch->ProcessValue = cmyk;
  patch->ColorSpace = PatchColorSpace::CMYK;
  patch->ProcessLab = lab;
  classifyBuild(*patch, *cmyk);
  // classifyBuild writes a title in every branch, so the caller's name has to come after it.
  // Trimming serves only the blank test; the name is stored with its spaces.
  if (!name.trimmed().isEmpty()) patch->Title = name;
  return patch;
}

Patch ColorBarPatchDefinition::CreateGenericReference(const std::shared_ptr<CMColor>& colour, double tint) {
  // At most one kind of value is used, the spectrum first. A null colour or one of another class
  // leaves both pointers null: at tint 100 that still gives a patch, without an aim, and at other
  // tints nullptr.
  const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(colour);
  const auto lab = std::dynamic_pointer_cast<CMLab>(colour);
  auto patch = std::make_shared<ColorBarPatchDefinition>();
  patch->PatchType = PatchTypes::Spot;
  patch->ColorSpace = PatchColorSpace::Standard;
  patch->Title = colour ? colour->name : Translations::kReference();

  if (tint == 100) {
    if (spectrum) patch->setReferenceValue(spectrum);
    else if (lab) patch->ProcessLab = lab;
    return patch;
  }

  std::shared_ptr<CMLab> solid;
  if (spectrum) {
    // A missing current set is accepted here, unlike in currentTolerances: the spectrum is then
    // converted under its own settings.
    const auto set = T7NCM::defaultTolerance();
    solid = set ? spectrum->ToLab(set->defaultIll, set->DefaultObs) : spectrum->ToLab();
  } else if (lab) {
    solid = lab;
  } else {
    return nullptr;
  }
  auto simulated = T7NCM::simulateTint(solid, tint);
  // The colour cannot be null at this point, because one of the two casts succeeded.
  simulated->name = colour->name;
  patch->TintValue = tint;
  patch->ignoreTest = true;
  // Stored apart from ProcessLab, so ReferenceLab returns it while hasReference, and with it
  // testsDeltaE, stays false.
  patch->simulatedReference = simulated;
  patch->Title += QLatin1Char(' ') + wholePercent(tint, QStringLiteral("##0"));
  return patch;
}

Patch ColorBarPatchDefinition::cloneToStandardWithSample(const std::shared_ptr<cmSpectral>& sample) const {
  if (!mSampleValue) return nullptr;
  auto copy = std::make_shared<ColorBarPatchDefinition>();
  // The spectrum is shared with this patch, not copied. The computation it sets off finds no
  // sample yet; the one that counts follows at the end.
  copy->setReferenceValue(mSampleValue);
  copy->PatchType = PatchType;
  copy->ColorSpace = ColorSpace;
  copy->isBuild = isBuild;
  copy->isAdapted = isAdapted;
  copy->fixed = false;
  // The copy keeps the set in force now, even if the current set changes later.
  copy->LocalTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  copy->LocalTolerances->SetTolerances(getTolerances());
  // The ink values are copied, so later changes to one patch's object do not reach the other.
  // ProcessLab is left out on purpose of the lookup order: ReferenceLab would prefer it to the
  // measured spectrum that is now the aim.
  if (ProcessValue) copy->ProcessValue = std::make_shared<CMCMYK>(ProcessValue);
  copy->tintType = tintType;
  copy->Title = Title;
  copy->TintValue = TintValue;
  // Stays last, because it recomputes: type, tint and tolerance set must already be in place for
  // the results to use them.
  copy->setSampleValue(sample);
  return copy;
}
