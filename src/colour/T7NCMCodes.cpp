/*
 * Translates the enumerations of colour science and of the instrument to and from stored integers
 * and display texts, and rounds numbers. Every conversion has an answer for a code or text it does
 * not know, so old or foreign data yields a fallback value instead of an error.
 */
#include <cmath>

#include "colour/T7NCMTypes.h"
#include "colour/VEXO.h"
#include "texts/Translations.h"

namespace T7NCM {

qint64 DeltaETypeToInteger(DeltaETypes type) {
  const qint64 code = qint64(type);
  return code >= -1 && code <= 5 ? code : 0;
}

DeltaETypes integerToDeltaEType(qint64 code) {
  // The range is tested before the cast, so no value outside -1 to 5 gets into the enumeration: 7
  // gives CIE2000.
  return code >= -1 && code <= 5 ? DeltaETypes(code) : DeltaETypes::CIE2000;
}

QString MeasurementModeToString(MeasurementModes mode) {
  switch (mode) {
    case MeasurementModes::M0: return QStringLiteral("M0");
    case MeasurementModes::M1: return QStringLiteral("M1");
    case MeasurementModes::M2: return QStringLiteral("M2");
  }
  return QStringLiteral("NA");
}

// The one list of accepted codes for both directions; an aperture missing here is written as -1
// and read back as NotRecorded.
static bool isKnownAperture(qint64 code) {
  switch (code) {
    case 0: case 1: case 150: case 350: case 400: case 450: case 600: case 800: return true;
    default: return false;
  }
}

qint64 apertureToInteger(apertures aperture) {
  return isKnownAperture(qint64(aperture)) ? qint64(aperture) : -1;
}

apertures integerToAperture(qint64 code) {
  return isKnownAperture(code) ? apertures(code) : apertures::NotRecorded;
}

QString ApertureToString(apertures aperture) {
  switch (aperture) {
    case apertures::Large5mm: return QStringLiteral("5 mm");
    case apertures::Small2mm: return QStringLiteral("2 mm");
    case apertures::mm1_5: return QStringLiteral("1.5 mm");
    case apertures::mm3_5: return QStringLiteral("3.5 mm");
    case apertures::mm4: return QStringLiteral("4 mm");
    case apertures::mm4_5: return QStringLiteral("4.5 mm");
    case apertures::mm6: return QStringLiteral("6 mm");
    case apertures::mm8: return QStringLiteral("8 mm");
    case apertures::NotRecorded: break;
  }
  return Translations::kUnknown();
}

qint64 CalibrationStatusToInteger(VEXO::CalibrationStatus status) {
  const qint64 code = qint64(status);
  return code == 1 || code == -1 ? code : 0;
}

VEXO::CalibrationStatus IntegerToCalibrationStatus(qint64 code) {
  return code == 1 || code == -1 ? VEXO::CalibrationStatus(code) : VEXO::CalibrationStatus::Unknown;
}

QString InterfaceTypeToString(VEXO::InterfaceType type) {
  switch (type) {
    case VEXO::InterfaceType::Bluetooth: return QStringLiteral("Ble");
    case VEXO::InterfaceType::USB: return QStringLiteral("USB");
  }
  return Translations::kUnknown();
}

// Scales, rounds halves away from zero and scales back: 1.236 to 2 digits is 123.6, then 124, then
// 1.24. Negative digits round to tens and above.
double RoundSpec(double value, qint64 digits) {
  const double p = std::pow(10.0, double(digits));
  return std::round(value * p) / p;
}

// Here the factor is the number of steps per unit: 1.23 with 20 gives 24.6, then 25, then 1.25, a
// step of 0.05. A factor of 0 would give NaN.
double roundTo(double value, double factor) { return std::round(value * factor) / factor; }

}  // namespace T7NCM

namespace VEXO {

// The match is exact, case included, so "m1" gives M0, as does the "NA" of
// MeasurementModeToString.
T7NCM::MeasurementModes StringToVexoScanMode(const QString& text) {
  if (text == QLatin1String("M1")) return T7NCM::MeasurementModes::M1;
  if (text == QLatin1String("M2")) return T7NCM::MeasurementModes::M2;
  return T7NCM::MeasurementModes::M0;
}

}  // namespace VEXO
