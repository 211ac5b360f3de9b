#pragma once

#include <QString>
#include <QtGlobal>

#include "colour/T7NCMTypes.h"

// The instrument vocabulary that colour values record about the reading they came from.
// The instrument drivers add the rest of this namespace.
namespace VEXO {

// Calibration state of the instrument that took a reading: -1, 0 or 1.
enum class CalibrationStatus : qint64 { Minus = -1, Unknown = 0, Plus = 1 };

// Connection of a found instrument.
enum class InterfaceType : qint64 { Bluetooth = 1, USB = 2 };

// "M0" -> M0, "M1" -> M1, "M2" -> M2, anything else -> M0.
T7NCM::MeasurementModes StringToVexoScanMode(const QString& text);

}  // namespace VEXO
