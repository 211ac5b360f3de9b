#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

#include "colour/T7NCMTypes.h"

class cmSpectral;

namespace VEXO {

// One spectral curve as the maker's library delivers it:
// {"mode": "M1", "lamda": 380, "interval": 10, "value": [...]}.
class VexoSpectralCurve {
public:
  // Always valid, whatever the values; first wavelength and step are truncated toward zero.
  VexoSpectralCurve(const QList<double>& values, double lambdaFirst, double lambdaStep,
                    T7NCM::MeasurementModes mode, const QString& serial, const QString& modelName);
  // Valid when the object names its condition and holds 36 or 31 values (the lengths a
  // spectrum can take), not all zero, at a positive step. A "value" member that is neither an
  // array nor an object is a JSONException.
  explicit VexoSpectralCurve(const QJsonObject* json);

  qint64 Count() const { return Data.size(); }
  QList<double> getAllReflectance() const { return Data; }
  // The value of the band that holds `nm`, without interpolation: the first value below the
  // curve, the last above it; -1 for a curve without values.
  double getReflectanceAtNM(qint64 nm) const;
  // A spectrum of the values as they are, with the current illuminant and observer.
  std::shared_ptr<cmSpectral> toCMSpectral() const;

  T7NCM::apertures aperture = T7NCM::apertures::NotRecorded;
  QList<double> Data;
  qint64 lambdaInterval = 10;
  qint64 lambdaMin = 400;
  T7NCM::MeasurementModes Mode = T7NCM::MeasurementModes::M0;
  QString model;
  QString serialNumber;
  bool valid = false;

private:
  void readJson(const QJsonObject& json);
};

}  // namespace VEXO
