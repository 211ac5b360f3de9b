#pragma once

#include <QString>
#include <QtGlobal>

namespace VEXO {
enum class CalibrationStatus : qint64;
enum class InterfaceType : qint64;
}  // namespace VEXO

// The vocabulary of the colour-science module: how a colour was measured and judged, with the
// integer codes and texts under which colour values and settings store it.
namespace T7NCM {

// Markers that stand in for a number in results and in the files that store them. (A missing
// colour coordinate is kNoValue, of the colorimetry.)
// A colour difference, weighted difference or statistic that was not computed.
inline constexpr double kNotComputed = -1000;
// A tone value or weighted difference that cannot be computed, and the tolerance of a tint,
// which is never graded: a value at or below it grades nothing.
inline constexpr double kUncomputable = -255;

// Colour-difference formula of a tolerance set or a computation.
enum class DeltaETypes : qint64 {
  FromToleranceSet = -1,
  CIE2000 = 0,
  CMC = 1,
  CIE94 = 2,
  CIE76 = 3,
  WeightedLCH = 4,
  EvaluatedOnly = 5,
};

// Grade of a value against its tolerance.
enum class DEResults : qint64 { None = 0, Pass = 1, Fail = 2, Caution = 3 };

// Measurement condition of a reading.
enum class MeasurementModes : qint64 { M0 = 0, M1 = 1, M2 = 2 };

// Measuring aperture: 0 and 1 are the maker's own two apertures, other values hundredths of a
// millimetre, -1 not recorded.
enum class apertures : qint64 {
  NotRecorded = -1,
  Large5mm = 0,
  Small2mm = 1,
  mm1_5 = 150,
  mm3_5 = 350,
  mm4 = 400,
  mm4_5 = 450,
  mm6 = 600,
  mm8 = 800,
};

qint64 DeltaETypeToInteger(DeltaETypes type);
DeltaETypes integerToDeltaEType(qint64 code);

QString MeasurementModeToString(MeasurementModes mode);

qint64 apertureToInteger(apertures aperture);
apertures integerToAperture(qint64 code);
QString ApertureToString(apertures aperture);

qint64 CalibrationStatusToInteger(VEXO::CalibrationStatus status);
VEXO::CalibrationStatus IntegerToCalibrationStatus(qint64 code);

QString InterfaceTypeToString(VEXO::InterfaceType type);

// value rounded to `digits` decimals; negative digits round to tens, hundreds, ...
double RoundSpec(double value, qint64 digits);
// value rounded to a multiple of 1 / factor (factor 100 keeps two decimals, 4 quarters).
double roundTo(double value, double factor);

}  // namespace T7NCM
