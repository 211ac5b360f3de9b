// What the maker's instrument library returns: scan results, spectral curves and colour answers,
// read by the driver's own parsing.
#include <QJsonArray>
#include <QJsonObject>

#include "colour/cmSpectral.h"
#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "instruments/VEXODriver.h"
#include "instruments/VexoSpectralCurve.h"

ORVEL_FUZZ_TARGET(VexoAnswers) {
  FuzzInput::startColourScience();
  const std::optional<QJsonDocument> answer = VEXO::ParsedAnswer(QString::fromUtf8(FuzzInput::bytes(data, size)));
  if (!answer) return;

  const QJsonValue scanResult = answer->isArray() ? QJsonValue(answer->array()) : QJsonValue(answer->object());
  if (const auto devices = VEXO::DevicesOfScanResult(scanResult))
    for (const auto& device : *devices) device->ToJSON();

  const QJsonObject json = answer->object();
  try {
    const VEXO::VexoSpectralCurve curve(&json);
    curve.getReflectanceAtNM(550);
    if (curve.valid) curve.toCMSpectral()->ToLab();
  } catch (const std::exception&) {
  }
}
