/*
 * Turns a list, a text or a JSON record of reflectances into a spectrum of 36 bands and derives
 * densities and Lab values from it. Measured input is checked, widened to the full range and given
 * computed densities, while a JSON record keeps the densities stored with it. An input that is not
 * accepted leaves the coordinates empty, and the query methods allow for that. Lab values are
 * computed on demand and cached in the object under illuminant and observer.
 */
#include "colour/cmSpectral.h"

#include <algorithm>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ColourJson.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDensity.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/cmDensity.h"
#include "platform/Errors.h"
#include "platform/JsonWriter.h"
#include "platform/SplineMBS.h"
#include "platform/T7NExtensions.h"

namespace {

const QString kSpectralSpace = QStringLiteral("Spectral");
// The counts and wavelengths belong together: (730 - 380) / 10 + 1 = 36 bands, and (700 - 400) /
// 10 + 1 = 31.
constexpr qsizetype kBands = 36;
constexpr qsizetype kVisibleBands = 31;  // 400 to 700 nm
constexpr int kFirstWavelength = 380;
constexpr int kLastWavelength = 730;
constexpr int kBandWidth = 10;

using DensityFunction = void (*)(const QList<double>&, double&, double&, double&);

// Shared by status E and status T, which differ only in the function passed in; the visual density
// is the same for both. C, M and Y start as no value, so a density the status function does not
// set is not mistaken for a real 0.
std::shared_ptr<cmDensity> densityOf(const QList<double>& reflectances, DensityFunction statusDensity, double visual) {
  double C = T7NCM::kNoValue, M = T7NCM::kNoValue, Y = T7NCM::kNoValue;
  statusDensity(reflectances, C, M, Y);
  double chosenDensity = 0;
  const QString channel = T7NCM::AutoDensityFilter(visual, C, M, Y, chosenDensity, QString());
  return std::make_shared<cmDensity>(C, M, Y, visual, channel);
}

}  // namespace

cmSpectral::cmSpectral(const QList<double>& reflectances, const QString& measurementMode)
    : MeasurementMode(measurementMode) {
  takeReflectances(reflectances);
}

cmSpectral::cmSpectral(const QString& reflectances, const QString& measurementMode)
    : cmSpectral(T7NExtensions::StringToDoubleArray(reflectances), measurementMode) {
  // A text spectrum always carries densities: without usable reflectances they hold no value.
  if (Coordinates.isEmpty()) buildDensitiesQuietly();
}

cmSpectral::cmSpectral(const QJsonObject* json) {
  if (json) readJson(*json);
}

// Coordinates end up either untouched or with exactly 36 finite values. They must be set before
// the densities are built, because BuildDensityFromSpectral reads them from the object.
void cmSpectral::takeReflectances(const QList<double>& reflectances) {
  if (reflectances.size() != kBands && reflectances.size() != kVisibleBands) return;
  // An infinite or NaN band (an overflowing reading) would spoil every figure computed from it
  // and could not be written and read back: such a spectrum has no reflectances.
  if (!std::all_of(reflectances.begin(), reflectances.end(), [](double value) { return std::isfinite(value); })) return;
  setCoordinates(NormalizeSpectral(reflectances), kSpectralSpace);
  buildDensitiesQuietly();
}

// A list of any length other than 31 or 36 becomes 36 zeros, so the result fits the 36 wavelengths
// in every case; toSpline depends on this for a spectrum without reflectances.
QList<double> cmSpectral::NormalizeSpectral(const QList<double>& reflectances) {
  if (reflectances.size() == kBands) return reflectances;
  if (reflectances.size() != kVisibleBands) return QList<double>(kBands, 0.0);
  // 380 and 390 nm repeat the 400 nm value, 710 to 730 nm the 700 nm value.
  QList<double> extended;
  extended.reserve(kBands);
  // Two values in front, 31 measured and three behind make 36, which puts the 400 nm value at
  // index 2, where getNM looks for it: (400 - 380) / 10 = 2.
  extended << reflectances.first() << reflectances.first() << reflectances;
  extended << reflectances.last() << reflectances.last() << reflectances.last();
  return extended;
}

// Exceptions pass to the caller. DensityE is replaced before status T is computed, so a failure in
// the last step leaves a new DensityE beside the previous DensityT.
void cmSpectral::BuildDensityFromSpectral() {
  double visual = T7NCM::kNoValue;
  T7NCM::Spectral_ISO_Visual_Density(Coordinates, visual);
  DensityE = densityOf(Coordinates, T7NCM::Spectral_Status_E_Density, visual);
  DensityT = densityOf(Coordinates, T7NCM::Spectral_Status_T_Density, visual);
}

void cmSpectral::buildDensitiesQuietly() {
  try {
    BuildDensityFromSpectral();
  } catch (const RuntimeException&) {
    // A spectrum whose densities cannot be computed is still a spectrum.
  }
}

std::shared_ptr<cmSpectral> cmSpectral::Copy() const {
  // The constructor computes densities from the reflectances. The stored ones replace them below
  // where they exist; where the source has none, the computed ones stay. Cached Lab values are not
  // taken over, so the copy computes its own.
  auto copy = std::make_shared<cmSpectral>(GetCoordinates(), MeasurementMode);
  copy->DefaultIll = DefaultIll;
  copy->DefaultObs = DefaultObs;
  if (DensityE) copy->DensityE = DensityE->Copy();
  if (DensityT) copy->DensityT = DensityT->Copy();
  copy->interfacetype = interfacetype;
  copy->MeasurementTemperature = MeasurementTemperature;
  copy->ReferenceTemperature = ReferenceTemperature;
  copy->aperture = aperture;
  copy->calibrationStatus = calibrationStatus;
  copy->Comment = Comment;
  copy->DeviceName = DeviceName;
  copy->DeviceSN = DeviceSN;
  // The copy keeps the identity of the spectrum, whereas the copied densities get a new GUID from
  // cmDensity::Copy.
  copy->GUID = GUID;
  copy->name = name;
  copy->Created = Created;
  copy->NetProfilerStatus = NetProfilerStatus;
  return copy;
}

std::shared_ptr<cmDensity> cmSpectral::getDensity(const QString& status) const {
  // Any text other than "E" or "e", the empty one included, selects status T. The result is null
  // when that density was never built or read.
  return status.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 ? DensityE : DensityT;
}

double cmSpectral::getNM(qint64 wavelength) const {
  if (wavelength < kFirstWavelength || wavelength > kLastWavelength) return -1;
  // Integer division picks the band at or below the wavelength, without interpolation: 456 nm
  // gives 76 / 10 = 7, the 450 nm band. The size test covers a spectrum without reflectances,
  // which answers -1 like a wavelength out of range.
  const qsizetype band = (wavelength - kFirstWavelength) / kBandWidth;
  return band < Coordinates.size() ? Coordinates[band] : -1;
}

bool cmSpectral::hasMeasurementTemperature() const {
  // Rounding first lets a marker that has picked up a small fraction still count as no
  // temperature.
  return std::round(MeasurementTemperature) != NoTemperature;
}

bool cmSpectral::hasReferenceTemperature() const {
  return std::round(ReferenceTemperature) != NoTemperature;
}

double cmSpectral::maxRefl() const {
  // This start value is also the answer for a spectrum without reflectances.
  double largest = -100;
  for (double reflectance : Coordinates)
    if (reflectance > largest) largest = reflectance;
  return largest;
}

std::shared_ptr<CMLab> cmSpectral::ToLab(const QString& illuminant, const QString& observer) const {
  // Each name falls back separately: the argument, then the spectrum's default, then "D50" or "2".
  // With DefaultIll "D65", no DefaultObs and no arguments, the cache key below becomes "D65/2".
  QString ill = illuminant.isEmpty() ? DefaultIll : illuminant;
  if (ill.isEmpty()) ill = QStringLiteral("D50");
  QString obs = observer.isEmpty() ? DefaultObs : observer;
  if (obs.isEmpty()) obs = QStringLiteral("2");

  // Names compare without letter case, so "d50" finds the Lab computed for "D50".
  const QString key = ill.toUpper() + QLatin1Char('/') + obs.toUpper();
  // The cached object itself is returned, not a copy, so callers asking for the same pair share
  // one CMLab. It keeps the device, aperture and calibration data the spectrum had when it was
  // computed.
  if (const auto cached = labvalues.value(key)) return cached;

  double X = T7NCM::kNoValue, Y = T7NCM::kNoValue, Z = T7NCM::kNoValue;
  T7NCM::Spectral_ISO_Tristimulus_XYZ(Coordinates, X, Y, Z, ill, obs);
  double L = 0, a = 0, b = 0;
  T7NCM::XYZ2Lab(X, Y, Z, L, a, b, ill, obs);
  // An a* beyond 150 is no real surface colour; it is also what a spectrum without XYZ gives.
  if (std::fabs(a) > 150) L = a = b = 0;

  auto lab = std::make_shared<CMLab>(L, a, b, ill, obs);
  lab->aperture = aperture;
  lab->calibrationStatus = calibrationStatus;
  lab->DeviceName = DeviceName;
  lab->DeviceSN = DeviceSN;
  lab->MeasurementMode = MeasurementMode;
  // Stored only once the Lab is complete; an exception from the conversion, as for a pair without
  // a weighting table, leaves no entry behind.
  labvalues.insert(key, lab);
  return lab;
}

std::shared_ptr<SplineMBS> cmSpectral::toSpline() const {
  QList<double> wavelengths;
  for (qsizetype band = 0; band < kBands; ++band) wavelengths << double(kFirstWavelength + kBandWidth * band);
  return std::make_shared<SplineMBS>(wavelengths, NormalizeSpectral(Coordinates));
}

void cmSpectral::readJson(const QJsonObject& json) {
  using namespace ColourJson;
  // Another type leaves the object as constructed.
  if (!hasType(json, QStringLiteral("spectral"))) return;
  // Name and GUID are read before the reflectances are looked at, so a record without usable ones
  // still keeps its identity, and the exception below can name the record.
  name = text(json, QStringLiteral("name"));
  GUID = text(json, QStringLiteral("guid"));
  const QString reflectances = text(json, QStringLiteral("refl"));
  if (reflectances.trimmed().isEmpty()) return;
  const QList<double> values = T7NExtensions::StringToDoubleArray(reflectances);
  if (values.size() != kBands && values.size() != kVisibleBands) return;
  // Unlike takeReflectances, which quietly drops such a spectrum, a stored record with a
  // non-finite value is reported to the caller.
  if (!std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); }))
    throw JSONException(QStringLiteral("The spectral record \"%1\" holds a reflectance that is not a finite number.").arg(name));

  MeasurementMode = text(json, QStringLiteral("filter"), QStringLiteral("M0"));
  // A record's densities are the ones it stores, or none: what was measured and written is what
  // is read back, and a value without them is told apart from one with them (a copy computes its
  // own). Nothing is computed here, which also spares the work at every save and every look at a
  // job in the history.
  setCoordinates(NormalizeSpectral(values), kSpectralSpace);
  DensityE = cmDensity::fromJSON(&json, QStringLiteral("density_e"));
  DensityT = cmDensity::fromJSON(&json, QStringLiteral("density_t"));
  DeviceName = text(json, QStringLiteral("device"));
  // A missing calibration reads as 0, the code of Unknown; a missing aperture further down reads
  // as -1, the code of NotRecorded.
  calibrationStatus = T7NCM::IntegerToCalibrationStatus(integer(json, QStringLiteral("calibration"), 0));
  DefaultIll = text(json, QStringLiteral("ill"), QStringLiteral("D50"));
  DefaultObs = text(json, QStringLiteral("obs"), QStringLiteral("2"));
  DeviceSN = text(json, QStringLiteral("devicesn"));
  Comment = text(json, QStringLiteral("comment"));
  aperture = T7NCM::integerToAperture(integer(json, QStringLiteral("aperture"), -1));
  setCreationDate(text(json, QStringLiteral("created")));
  NetProfilerStatus = text(json, QStringLiteral("netprofiler"));
  interfacetype = text(json, QStringLiteral("interfacetype"));
  MeasurementTemperature = numberOrNone(json, QStringLiteral("temperature"), NoTemperature);
  ReferenceTemperature = numberOrNone(json, QStringLiteral("reftemperature"), NoTemperature);
}

QJsonObject cmSpectral::toJson() const { return JsonWriter::nested<QJsonObject>(*this); }

template <typename Record>
void cmSpectral::writeJson(Record& json) const {
  json.insert(QStringLiteral("type"), QStringLiteral("spectral"));
  json.insert(QStringLiteral("ill"), DefaultIll);
  json.insert(QStringLiteral("obs"), DefaultObs);
  json.insert(QStringLiteral("refl"), QLatin1StringView(T7NExtensions::doubleArrayToLatin1(Coordinates)));
  json.insert(QStringLiteral("filter"), MeasurementMode);
  // Both temperatures are written under two keys each. readJson takes them from "temperature" and
  // "reftemperature", so those two must stay for a record to read back.
  json.insert(QStringLiteral("temp"), MeasurementTemperature);
  json.insert(QStringLiteral("reftemp"), ReferenceTemperature);
  json.insert(QStringLiteral("interfacetype"), interfacetype);
  json.insert(QStringLiteral("temperature"), MeasurementTemperature);
  json.insert(QStringLiteral("reftemperature"), ReferenceTemperature);
  writeRecordMembers(json);
  // A missing density is left out of the record, which is how readJson can tell a spectrum without
  // densities from one that has them.
  if (DensityE) json.insert(QStringLiteral("density_e"), JsonWriter::nested<Record>(*DensityE));
  if (DensityT) json.insert(QStringLiteral("density_t"), JsonWriter::nested<Record>(*DensityT));
}

// These instantiations need their counterparts in cmDensity, because the densities are nested with
// the same record type.
template void cmSpectral::writeJson(QJsonObject&) const;
template void cmSpectral::writeJson(JsonWriter::QtObject&) const;

std::shared_ptr<cmSpectral> cmSpectral::fromJSON(const QJsonObject* record, const QString& key) {
  return ColourJson::readChild<cmSpectral>(record, key, QStringLiteral("spectral"));
}
