#pragma once

#include <QHash>

#include "colour/CMColor.h"

class CMLab;
class cmDensity;
class SplineMBS;

// One reflectance spectrum: 36 reflectance factors (1.0 a perfect white) at 380, 390, ...,
// 730 nm, with its measurement condition, the instrument's temperatures, its Status E and
// Status T densities and a cache of the Lab values already computed from it.
class cmSpectral : public CMColor {
public:
  // 36 values are taken as they are; 31 values (400 to 700 nm) are extended to 36; any other
  // count leaves the value without reflectances and densities. The condition is set first.
  cmSpectral(const QList<double>& reflectances, const QString& measurementMode);
  // The reflectances as a text of numbers separated by blanks.
  cmSpectral(const QString& reflectances, const QString& measurementMode);
  // Reads the "spectral" JSON form. No object, another "type" or an unusable "refl" stop the
  // reading quietly; a member of a kind that cannot be converted is a JSONException.
  explicit cmSpectral(const QJsonObject* json);

  // Recomputes DensityE and DensityT from the reflectances; errors pass to the caller.
  void BuildDensityFromSpectral();
  // An independent copy: its own densities and an empty Lab cache.
  std::shared_ptr<cmSpectral> Copy() const;

  // DensityE for "E", DensityT for every other text.
  std::shared_ptr<cmDensity> getDensity(const QString& status) const;
  // The reflectance of the band at or below the wavelength; -1 outside 380-730 nm or when the
  // value has no reflectances.
  double getNM(qint64 wavelength) const;
  bool hasMeasurementTemperature() const;
  bool hasReferenceTemperature() const;
  // The largest reflectance; -100 when there are none.
  double maxRefl() const;

  QJsonObject toJson() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;

  // Lab under the illuminant and observer (empty: DefaultIll / DefaultObs, then "D50" / "2").
  // Computed once per pair and kept: every call for the pair returns the same object.
  // An illuminant or observer without weighting table raises the weighting tables' error.
  std::shared_ptr<CMLab> ToLab(const QString& illuminant = {}, const QString& observer = {}) const;
  // The reflectance curve over the 36 wavelengths; a flat curve at 0 without reflectances.
  // Bands that are not finite numbers are left out.
  std::shared_ptr<SplineMBS> toSpline() const;

  // The "spectral" record under `key`; none for anything else. Never raises.
  static std::shared_ptr<cmSpectral> fromJSON(const QJsonObject* record, const QString& key);
  // 36 values unchanged; 31 values extended at both ends; any other count 36 zeros.
  static QList<double> NormalizeSpectral(const QList<double>& reflectances);

  static constexpr double NoTemperature = -2048;

  QString DefaultIll;
  QString DefaultObs;
  std::shared_ptr<cmDensity> DensityE;
  std::shared_ptr<cmDensity> DensityT;
  QString interfacetype;  // as T7NCM::InterfaceTypeToString writes it, e.g. "USB"
  // Lab cache of ToLab, keyed "ILLUMINANT/OBSERVER" in upper case.
  mutable QHash<QString, std::shared_ptr<CMLab>> labvalues;
  QString MeasurementMode = QStringLiteral("M0");
  double MeasurementTemperature = NoTemperature;
  double ReferenceTemperature = NoTemperature;

private:
  void takeReflectances(const QList<double>& reflectances);
  void buildDensitiesQuietly();
  void readJson(const QJsonObject& json);
};
