/*
 * Holds one spectral curve, built either from ready values or from the library's JSON, and hands
 * it on as a cmSpectral. Reading JSON fills the fields step by step and sets the valid flag at the
 * very end, so an early return leaves the curve invalid. Lookups and the conversion do not test
 * that flag; callers have to.
 */
#include "instruments/VexoSpectralCurve.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "colour/T7NCMToleranceSet.h"
#include "colour/VEXO.h"
#include "colour/cmSpectral.h"
#include "platform/Errors.h"

namespace VEXO {

namespace {

// Values a reading can hold: 36 bands from 380 nm, or 31 from 400 nm that the spectrum widens.
bool isSpectrumLength(qint64 count) { return count == 36 || count == 31; }

// Falls back to `missing` for an absent member and also for one that is not a whole number, such
// as 10.5 or the text "10".
qint64 wholeMember(const QJsonObject& json, const char* key, qint64 missing) {
  const QJsonValue value = json.value(QLatin1String(key));
  return value.isUndefined() ? missing : value.toInteger(missing);
}

}  // namespace

VexoSpectralCurve::VexoSpectralCurve(const QList<double>& values, double lambdaFirst, double lambdaStep,
                                     T7NCM::MeasurementModes mode, const QString& serial,
                                     const QString& modelName)
    : Data(values),
      lambdaInterval(qint64(std::trunc(lambdaStep))),
      lambdaMin(qint64(std::trunc(lambdaFirst))),
      Mode(mode),
      model(modelName),
      serialNumber(serial),
      valid(true) {}

// A null object gives an invalid curve that keeps the defaults declared in the class.
VexoSpectralCurve::VexoSpectralCurve(const QJsonObject* json) {
  if (json) readJson(*json);
}

void VexoSpectralCurve::readJson(const QJsonObject& json) {
  lambdaMin = wholeMember(json, "lamda", 400);
  lambdaInterval = wholeMember(json, "interval", 10);
  const QString mode = json.value(QLatin1String("mode")).toString();
  if (mode.isEmpty()) return;
  Mode = StringToVexoScanMode(mode);

  const QJsonValue member = json.value(QLatin1String("value"));
  if (member.isUndefined()) return;
  QJsonArray values;
  if (member.isArray()) values = member.toArray();
  else if (member.isObject()) for (const QJsonValue& value : member.toObject()) values.append(value);
  else throw JSONException(QStringLiteral("The instrument's curve holds no list of values."));
  for (const QJsonValue& value : values) {
    // One entry that is not a number empties the curve. Skipping it instead would move the later
    // values down one band, to the wrong wavelengths.
    if (!value.isDouble()) {
      Data.clear();
      return;
    }
    Data.append(value.toDouble());
  }
  const bool anyLight = std::any_of(Data.cbegin(), Data.cend(), [](double value) { return value != 0; });
  valid = anyLight && isSpectrumLength(Data.size()) && lambdaInterval > 0;
}

// With a first wavelength of 400 and a step of 10, 437 nm gives 3.7, truncated to index 3, the
// band that starts at 430. The index stays a double until both ends are checked, because a step of
// zero can make it infinite, which must not be cast to an integer.
double VexoSpectralCurve::getReflectanceAtNM(qint64 nm) const {
  if (Data.isEmpty()) return -1.0;
  const double index = std::trunc(double(nm - lambdaMin) / double(lambdaInterval));
  if (std::isnan(index) || index < 0) return Data.first();  // NaN: a curve without a step
  if (index >= double(Data.size())) return Data.last();
  return Data[qsizetype(index)];
}

std::shared_ptr<cmSpectral> VexoSpectralCurve::toCMSpectral() const {
  auto spectrum = std::make_shared<cmSpectral>(Data, T7NCM::MeasurementModeToString(Mode));
  spectrum->DeviceName = model;
  spectrum->DeviceSN = serialNumber;
  // Without a default tolerance set the illuminant and observer stay as cmSpectral created them.
  if (const auto tolerances = T7NCM::defaultTolerance()) {
    spectrum->DefaultIll = tolerances->defaultIll;
    spectrum->DefaultObs = tolerances->DefaultObs;
  }
  spectrum->aperture = aperture;
  return spectrum;
}

}  // namespace VEXO
