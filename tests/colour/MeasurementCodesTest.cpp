/*
 * Pins the numeric codes and display texts of the measurement enums, including what an unlisted
 * code or text turns into, and the two rounding helpers.
 */
#include <gtest/gtest.h>

#include "colour/T7NCMTypes.h"
#include "colour/VEXO.h"

using namespace T7NCM;

TEST(MeasurementCodes, FormulaCodesRoundTripAndUnknownCodesFallBack) {
  for (qint64 code = -1; code <= 5; ++code) EXPECT_EQ(DeltaETypeToInteger(integerToDeltaEType(code)), code);
  EXPECT_EQ(integerToDeltaEType(3), DeltaETypes::CIE76);
  EXPECT_EQ(integerToDeltaEType(4), DeltaETypes::WeightedLCH);
  EXPECT_EQ(integerToDeltaEType(6), DeltaETypes::CIE2000);
  // An enum value with no code of its own is written as 0, not as -1, which is itself a code that
  // round-trips.
  EXPECT_EQ(DeltaETypeToInteger(DeltaETypes(7)), 0);
}

TEST(MeasurementCodes, ConditionApertureCalibrationAndInterfaceTexts) {
  EXPECT_EQ(MeasurementModeToString(MeasurementModes::M2), "M2");
  EXPECT_EQ(MeasurementModeToString(MeasurementModes(3)), "NA");
  EXPECT_EQ(VEXO::StringToVexoScanMode("M1"), MeasurementModes::M1);
  // The text match is case-sensitive, so "m1" falls back to M0 just as an unknown text does.
  EXPECT_EQ(VEXO::StringToVexoScanMode("m1"), MeasurementModes::M0);
  EXPECT_EQ(VEXO::StringToVexoScanMode("xyz"), MeasurementModes::M0);

  EXPECT_EQ(integerToAperture(200), apertures::NotRecorded);
  EXPECT_EQ(ApertureToString(integerToAperture(200)), "Unknown");
  EXPECT_EQ(ApertureToString(apertures::Large5mm), "5 mm");
  EXPECT_EQ(ApertureToString(apertures::Small2mm), "2 mm");
  EXPECT_EQ(ApertureToString(integerToAperture(450)), "4.5 mm");
  EXPECT_EQ(apertureToInteger(apertures(7)), -1);

  EXPECT_EQ(IntegerToCalibrationStatus(5), VEXO::CalibrationStatus::Unknown);
  EXPECT_EQ(CalibrationStatusToInteger(IntegerToCalibrationStatus(-1)), -1);
  EXPECT_EQ(InterfaceTypeToString(VEXO::InterfaceType::Bluetooth), "Ble");
  EXPECT_EQ(InterfaceTypeToString(VEXO::InterfaceType(3)), "Unknown");
}

TEST(MeasurementCodes, Rounding) {
  EXPECT_DOUBLE_EQ(roundTo(3.14159, 100), 3.14);
  // The second argument counts steps per unit, not digits: 3.14159 * 4 = 12.566, rounded to 13,
  // and 13 / 4 = 3.25.
  EXPECT_DOUBLE_EQ(roundTo(3.14159, 4), 3.25);
  EXPECT_DOUBLE_EQ(RoundSpec(1234.5678, 2), 1234.57);
  EXPECT_DOUBLE_EQ(RoundSpec(1234.5678, -2), 1200);
}
