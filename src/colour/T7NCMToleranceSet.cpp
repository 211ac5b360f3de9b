/*
 * Holds the current tolerance set and implements how a set is read, written, compared, queried and
 * tied to a CMYK profile. A set comes from defaults, a JSON object or a file, and the two JSON
 * routes meet in readJSON, which ends by looking up the named profile in the store. Selecting a
 * profile builds a pair of transforms, so the profile, its name and both transforms are changed
 * together. Writing goes through one ordered member list, and a new setting has to be added to
 * that list, to readJSON and to isSame.
 */
#include "colour/T7NCMToleranceSet.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <algorithm>

#include "colour/ColourJson.h"
#include "colour/ProfileExtensions.h"
#include "colour/VEXO.h"
#include "colour/cmSpectral.h"
#include "platform/Errors.h"
#include "platform/JsonWriter.h"
#include "platform/T7NPrivacy.h"

namespace T7NCM {

namespace {

std::shared_ptr<ToleranceSet>& currentSet() {
  // Created empty on first use and handed out by reference, so the getter and the setter below
  // work on the same pointer.
  static std::shared_ptr<ToleranceSet> set;
  return set;
}

// Tolerances are kept to one decimal and are never negative.
double readTolerance(const QJsonObject& json, const QString& key, double fallback) {
  // Rounding comes first, then the floor at zero: a stored 3.14 becomes 3.1 and a stored -2
  // becomes 0.
  return std::max(0.0, roundTo(ColourJson::number(json, key, fallback), 10));
}

bool sameText(const QString& left, const QString& right) { return QString::compare(left, right, Qt::CaseInsensitive) == 0; }

// The JSON form's members in the order in which they are written and read.
QList<QPair<QString, QJsonValue>> members(const ToleranceSet& set) {
  // For a selected profile the last entry holds its own name, because tryLoadProfile compares
  // against that name and CMYKProfileName holds the display name. With no profile selected the
  // remembered name is written, so the name of a profile that was not found survives a save.
  return {
      {QStringLiteral("ill"), set.defaultIll},
      {QStringLiteral("obs"), set.DefaultObs},
      {QStringLiteral("m"), MeasurementModeToString(set.defaultMCondition)},
      {QStringLiteral("densitystatus"), set.DefaultDensitystatus},
      {QStringLiteral("tolerancespot"), set.ToleranceSpot},
      {QStringLiteral("tolerancesubstrate"), set.ToleranceSubstrate},
      {QStringLiteral("toleranceprimary"), set.TolerancePrimary},
      {QStringLiteral("toleranceoverpint"), set.ToleranceOverpint},
      {QStringLiteral("toleranceblack"), set.ToleranceBlack},
      {QStringLiteral("tolerancegraymax"), set.ToleranceGrayMax},
      {QStringLiteral("tolerancegrayavg"), set.ToleranceGrayAvg},
      {QStringLiteral("toleranceallmax"), set.ToleranceAllMax},
      {QStringLiteral("toleranceallavg"), set.toleranceAllAvg},
      {QStringLiteral("murraydavies"), set.useMurrayDavies},
      {QStringLiteral("deltaetype"), DeltaETypeToInteger(set.DeltaEType)},
      {QStringLiteral("cmykprofilename"), set.selectedProfile ? set.selectedProfile->name() : set.CMYKProfileName},
  };
}

}  // namespace

std::shared_ptr<ToleranceSet> defaultTolerance() { return currentSet(); }
// The pointer is shared, not copied: later changes made in place are seen by everyone who holds
// this set.
void setDefaultTolerance(const std::shared_ptr<ToleranceSet>& set) { currentSet() = set; }

// Resolved on each call, so a holder without its own set follows a replaced current set at once.
// The result is null when neither exists.
std::shared_ptr<ToleranceSet> ToleranceSetHolder::GetTolerances() const { return Tolerances ? Tolerances : defaultTolerance(); }

// CMYKProfileName is still empty here, so the lookup ends without a profile and the member
// initialisers stand.
ToleranceSet::ToleranceSet() { tryLoadProfile(); }

ToleranceSet::ToleranceSet(const QJsonObject& json) { readJSON(json); }

// The path is kept even when the file is missing or blank, so a later save without an argument
// writes to it.
ToleranceSet::ToleranceSet(const QString& file, const std::shared_ptr<ICCProfile>& defaultProfile) : file(file) {
  const QString text = T7NPrivacy::ReadFile(file, {});
  if (text.trimmed().isEmpty()) {
    if (defaultProfile) {
      CMYKProfileName = T7NExtensions::DisplayName(defaultProfile);
      tryLoadProfile();
    }
    return;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  // A damaged file is the caller's to keep aside: taking defaults silently would let the next
  // save overwrite the user's tolerances.
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw JSONException(QStringLiteral("\"%1\" is not a tolerance set.").arg(QFileInfo(file).fileName()));
  readJSON(document.object());
  // Reached when the stored name matched no usable profile. The default then also replaces the
  // stored name, and the next save records the default's.
  if (!selectedProfile && defaultProfile) setDefaultProfile(defaultProfile);
}

// Called from constructors, so an exception halfway leaves no half-read set behind. The fallbacks
// repeat the member initialisers in the header, and the two must be changed together.
void ToleranceSet::readJSON(const QJsonObject& json) {
  defaultIll = ColourJson::text(json, QStringLiteral("ill"), QStringLiteral("D50"));
  DefaultObs = ColourJson::text(json, QStringLiteral("obs"), QStringLiteral("2"));
  defaultMCondition = VEXO::StringToVexoScanMode(ColourJson::text(json, QStringLiteral("m"), QStringLiteral("M0")));
  DefaultDensitystatus = ColourJson::text(json, QStringLiteral("densitystatus"), QStringLiteral("T"));
  ToleranceSpot = readTolerance(json, QStringLiteral("tolerancespot"), 3.0);
  ToleranceSubstrate = readTolerance(json, QStringLiteral("tolerancesubstrate"), 3.0);
  TolerancePrimary = readTolerance(json, QStringLiteral("toleranceprimary"), 3.5);
  ToleranceOverpint = readTolerance(json, QStringLiteral("toleranceoverpint"), 4.2);
  ToleranceBlack = readTolerance(json, QStringLiteral("toleranceblack"), 5.0);
  ToleranceGrayMax = readTolerance(json, QStringLiteral("tolerancegraymax"), 3.0);
  ToleranceGrayAvg = readTolerance(json, QStringLiteral("tolerancegrayavg"), 1.5);
  ToleranceAllMax = readTolerance(json, QStringLiteral("toleranceallmax"), 5.0);
  toleranceAllAvg = readTolerance(json, QStringLiteral("toleranceallavg"), 3.5);
  useMurrayDavies = ColourJson::boolean(json, QStringLiteral("murraydavies"), false);
  const qint64 formula = ColourJson::integer(json, QStringLiteral("deltaetype"), 0);
  if (formula >= qint64(DeltaETypes::CIE2000) && formula <= qint64(DeltaETypes::EvaluatedOnly))
    DeltaEType = DeltaETypes(formula);  // an unknown code keeps the formula the set had
  CMYKProfileName = ColourJson::text(json, QStringLiteral("cmykprofilename"));
  // Has to follow the reading of CMYKProfileName, which is the key of the lookup.
  tryLoadProfile();
}

// The file is not part of the JSON form, so saving the copy without naming a file returns false
// and cannot overwrite the original's file.
std::shared_ptr<ToleranceSet> ToleranceSet::Copy() const { return std::make_shared<ToleranceSet>(ToJSON()); }

// QJsonObject keeps its keys sorted, so the order of members is lost here; ToJSONText exists to
// keep it.
QJsonObject ToleranceSet::ToJSON() const {
  QJsonObject json;
  for (const auto& [key, value] : members(*this)) json.insert(key, value);
  return json;
}

QByteArray ToleranceSet::ToJSONText() const {
  JsonWriter::Object json;
  for (const auto& [key, value] : members(*this)) json.add(key, value);
  return json.toJson();
}

bool ToleranceSet::save(const QString& file) {
  // The new path is taken before writing and stays the set's file even when the write fails.
  if (!file.isEmpty()) this->file = file;
  if (this->file.isEmpty()) return false;
  return T7NPrivacy::WriteSettingsFile(ToJSONText(), {}, this->file);
}

// Tolerances are compared exactly, without rounding: a set given 3.04 in code differs from its own
// Copy, which holds 3.0. The file and the transforms are not compared.
bool ToleranceSet::isSame(const std::shared_ptr<const ToleranceSet>& other) const {
  if (!other) return false;
  if (other.get() == this) return true;
  return sameText(defaultIll, other->defaultIll) && defaultMCondition == other->defaultMCondition &&
         sameText(DefaultObs, other->DefaultObs) && DeltaEType == other->DeltaEType &&
         sameText(CMYKProfileName, other->CMYKProfileName) && sameText(DefaultDensitystatus, other->DefaultDensitystatus) &&
         toleranceAllAvg == other->toleranceAllAvg && ToleranceAllMax == other->ToleranceAllMax &&
         ToleranceBlack == other->ToleranceBlack && ToleranceGrayAvg == other->ToleranceGrayAvg &&
         ToleranceGrayMax == other->ToleranceGrayMax && ToleranceOverpint == other->ToleranceOverpint &&
         TolerancePrimary == other->TolerancePrimary && ToleranceSpot == other->ToleranceSpot &&
         ToleranceSubstrate == other->ToleranceSubstrate && useMurrayDavies == other->useMurrayDavies;
}

double ToleranceSet::Tolerance(PatchTypes patchType, bool isTint) const {
  // Tested before the patch type, so a spot tint gives kUncomputable and not the spot tolerance.
  if (isTint) return kUncomputable;  // tints are not graded against a tolerance
  switch (patchType) {
    case PatchTypes::Substrate: return ToleranceSubstrate;
    case PatchTypes::Spot: return ToleranceSpot;
    case PatchTypes::Primary: return TolerancePrimary;
    case PatchTypes::Black: return ToleranceBlack;
    case PatchTypes::Overprint: return ToleranceOverpint;
    // Gray patches are held to the maximum; the two average tolerances are not returned by this
    // method.
    case PatchTypes::Gray: return ToleranceGrayMax;
    case PatchTypes::CMYK:
    case PatchTypes::Unspecified: return ToleranceAllMax;
  }
  return 0;
}

bool ToleranceSet::TestsDE() const {
  return DeltaEType != DeltaETypes::WeightedLCH && DeltaEType != DeltaETypes::EvaluatedOnly;
}

void ToleranceSet::setDefaultProfile(const std::shared_ptr<ICCProfile>& profile) {
  // Both transforms go first, so a failure further down cannot leave the old ones beside the new
  // profile.
  CMYK2LabTransformApp.reset();
  Lab2CMYKTransformApp.reset();
  // CMYKReady passes selectedProfile itself by reference, so resetting that member before this
  // assignment would lose the profile.
  selectedProfile = profile;
  CMYKProfileName.clear();
  if (!profile) return;
  try {
    // Needed just while the transforms are made; a Little CMS transform goes on working after its
    // profiles are closed.
    const auto lab = ICCProfile::createLab4();
    CMYK2LabTransformApp = createTransform(*profile, *lab);
    Lab2CMYKTransformApp = createTransform(*lab, *profile);
    // A null transform raises nothing, so the name is set in that case too. After an exception the
    // name stays empty while selectedProfile remains.
    CMYKProfileName = T7NExtensions::DisplayName(profile);
  } catch (const RuntimeException&) {
    // A profile Little CMS cannot use leaves the set without transforms; CMYKReady reports it.
  }
}

void ToleranceSet::tryLoadProfile() {
  // CMYKProfileName is left alone here, so a failed lookup still remembers which profile was
  // wanted.
  selectedProfile.reset();
  CMYK2LabTransformApp.reset();
  Lab2CMYKTransformApp.reset();
  try {
    const QString store = cmykFolder();
    if (store.isEmpty() || !QFileInfo(store).isDir()) return;
    const QString wanted = CMYKProfileName.trimmed().toLower();
    if (wanted.isEmpty()) return;
    auto findIn = [&wanted](const QList<std::shared_ptr<ICCProfile>>& profiles) -> std::shared_ptr<ICCProfile> {
      for (const auto& profile : profiles)
        if (profile->name().trimmed().toLower() == wanted) return profile;
      return nullptr;
    };
    // The first match wins: a shipped profile hides an added one of the same name, even if the
    // colour-space test below then rejects it.
    std::shared_ptr<ICCProfile> found = findIn(appProfiles());
    if (!found) found = findIn(AddedProfiles());
    if (found && ColorSpaceName(found).toLower() == QLatin1String("cmyk")) setDefaultProfile(found);
  } catch (const RuntimeException&) {
    selectedProfile.reset();
  }
}

void ToleranceSet::ClearProfile() {
  CMYK2LabTransformApp.reset();
  Lab2CMYKTransformApp.reset();
  selectedProfile.reset();
  CMYKProfileName.clear();
}

bool ToleranceSet::CMYKReady() {
  // A profile whose first transform could not be made is tried again on each call.
  if (!CMYK2LabTransformApp && selectedProfile) setDefaultProfile(selectedProfile);
  return CMYK2LabTransformApp && Lab2CMYKTransformApp;
}

void ToleranceSet::updateSpectralColorimetry(const std::shared_ptr<cmSpectral>& spectral) const {
  if (!spectral) return;
  // The texts are copied, so a later change to this set does not reach the spectral value until
  // this is called again.
  spectral->DefaultIll = defaultIll;
  spectral->DefaultObs = DefaultObs;
}

}  // namespace T7NCM
