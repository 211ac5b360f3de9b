#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "colour/PatchTypes.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMTypes.h"

class cmSpectral;

namespace T7NCM {

// The judging settings under which a colour bar or job is measured and graded: colorimetry,
// measurement condition, density status, colour-difference formula, tint reporting, the CMYK
// output profile with its two transforms, and the tolerance of each kind of patch.
class ToleranceSet {
public:
  // The defaults; no profile.
  ToleranceSet();
  // Reads "tolerance.json"-style files. A missing or empty file gives the defaults with the
  // default profile. Text that is not a JSON object, or a value of the wrong kind, raises
  // JSONException.
  ToleranceSet(const QString& file, const std::shared_ptr<ICCProfile>& defaultProfile);
  // Reads the JSON form; missing keys take defaults, a value of the wrong kind raises JSONException.
  explicit ToleranceSet(const QJsonObject& json);

  // A new set read back from ToJSON: no file, tolerances rounded to one decimal, profile found
  // again by name.
  std::shared_ptr<ToleranceSet> Copy() const;
  QJsonObject ToJSON() const;
  // The JSON form as text, members in the order of the form.
  QByteArray ToJSONText() const;
  // Writes the JSON form to the given file (which becomes the set's file) or to the set's own
  // file. False when there is no file or writing fails.
  bool save(const QString& file = {});

  // Whether every stored setting and tolerance is equal (profiles by name, not by object).
  bool isSame(const std::shared_ptr<const ToleranceSet>& other) const;

  // The tolerance of a patch; kUncomputable for a tint, 0 for an unknown patch type.
  double Tolerance(PatchTypes patchType, bool isTint) const;
  // False for the weighted and the evaluated-only formulas, which grade no colour difference.
  bool TestsDE() const;

  // Selects the profile (nullptr: none) and builds both transforms; CMYKProfileName becomes its
  // display name. Never throws: a transform Little CMS cannot make stays nullptr.
  void setDefaultProfile(const std::shared_ptr<ICCProfile>& profile);
  // Selects the CMYK profile whose own name is CMYKProfileName (trimmed, letter case ignored),
  // shipped profiles before added ones. Drops the old profile and transforms first.
  void tryLoadProfile();
  void ClearProfile();
  // Whether both transforms exist, rebuilding them first when only the profile is left.
  bool CMYKReady();

  // Gives the spectral value this set's illuminant and observer as its defaults.
  void updateSpectralColorimetry(const std::shared_ptr<cmSpectral>& spectral) const;

  std::shared_ptr<ColorTransform> CMYK2LabTransformApp;
  QString CMYKProfileName;
  QString DefaultDensitystatus = QStringLiteral("T");
  QString defaultIll = QStringLiteral("D50");
  MeasurementModes defaultMCondition = MeasurementModes::M0;
  QString DefaultObs = QStringLiteral("2");
  DeltaETypes DeltaEType = DeltaETypes::CIE2000;
  QString file;  // empty: none
  std::shared_ptr<ColorTransform> Lab2CMYKTransformApp;
  std::shared_ptr<ICCProfile> selectedProfile;
  double toleranceAllAvg = 3.5;
  double ToleranceAllMax = 5.0;
  double ToleranceBlack = 5.0;
  double ToleranceGrayAvg = 1.5;
  double ToleranceGrayMax = 3.0;
  double ToleranceOverpint = 4.2;
  double TolerancePrimary = 3.5;
  double ToleranceSpot = 3.0;
  double ToleranceSubstrate = 3.0;
  bool useMurrayDavies = false;

private:
  void readJSON(const QJsonObject& json);
};

// A colour bar's, job's or patch's own tolerance set, or the current set when it has none.
class ToleranceSetHolder {
public:
  std::shared_ptr<ToleranceSet> GetTolerances() const;
  bool IsDefined() const { return Tolerances != nullptr; }
  void SetTolerances(const std::shared_ptr<ToleranceSet>& set) { Tolerances = set; }

  std::shared_ptr<ToleranceSet> Tolerances;
};

// The application's current tolerance set; nullptr until Initialize builds it. The settings
// window changes it in place and saves it to its file.
//
// Threads: the current set, like the profile lists and fixed transforms of T7NCMProfiles.h, is
// written (replaced, or changed in place) only on the user-interface thread, and read from any
// thread only while no setter runs; nothing here locks.
std::shared_ptr<ToleranceSet> defaultTolerance();
void setDefaultTolerance(const std::shared_ptr<ToleranceSet>& set);

// Name of the current set's file in the application data folder.
inline constexpr const char* kToleranceFileName = "tolerance.json";

}  // namespace T7NCM
