/*
 * Checks how numbers and JSON from the instrument library become the program's own records: model
 * types, command statuses, found devices and spectral curves. No instrument is connected; each
 * test builds a record from a literal and reads its fields back. The main concern is incomplete or
 * damaged input, which leads to defaults, to an invalid record or, for a curve whose values are no
 * list, to an exception. A valid curve is finally turned into a spectrum, which takes its
 * illuminant and observer from the process-wide tolerance set.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "colour/T7NCMToleranceSet.h"
#include "instruments/VexoSpectralCurve.h"
#include "support/InstrumentTestSupport.h"

using VEXO::CommandStatus;
using VEXO::Device;
using VEXO::DeviceType;

namespace {
// Text that does not parse gives an empty object instead of an error, so a typing mistake in a
// literal shows up as missing fields.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

TEST(VEXORecordsTest, ModelNumbersAndNames) {
  EXPECT_EQ(VEXO::IntegerToDeviceType(7), DeviceType::VexoTorvikL);
  for (qint64 other : {8, -1, 255}) EXPECT_EQ(VEXO::IntegerToDeviceType(other), DeviceType::Unknown) << other;
  EXPECT_EQ(VEXO::DeviceTypeToString(DeviceType::VexoTorvik2), "Vexo Torvik 2");
  EXPECT_EQ(VEXO::DeviceTypeToString(DeviceType::Unknown), "Unknown");
  EXPECT_EQ(VEXO::DeviceTypeToString(DeviceType::MYIRO1), "MYIRO-1");
  // A number without a model has an empty name, which is not the same as the type Unknown, whose
  // name is "Unknown".
  EXPECT_EQ(VEXO::DeviceTypeToString(DeviceType(8)), "");
  EXPECT_EQ(VEXO::DeviceTypeToString(DeviceType::i1Pro3), "");
  EXPECT_EQ(VEXO::kSuccess(), "Success");
}

TEST(VEXORecordsTest, StatusesOutsideTheLibrarysTableAreFailuresNeverSuccess) {
  EXPECT_EQ(VEXO::CommandStatusFromInteger(0), CommandStatus::Success);
  EXPECT_EQ(VEXO::CommandStatusFromInteger(3), CommandStatus::WrongTile);
  // 9 is the last code taken over as it is; from 10 on, and below zero, the result is Failed.
  EXPECT_EQ(VEXO::CommandStatusFromInteger(9), CommandStatus(9));
  for (qint64 unknown : {10, 11, 42, -5})
    EXPECT_EQ(VEXO::CommandStatusFromInteger(unknown), CommandStatus::Failed) << unknown;
}

TEST(VEXORecordsTest, DeviceReadsItsJsonWithDefaults) {
  const QJsonObject full = object(R"({"id":"A1","rssi":-61,"name":"Torvik","interfaceType":1,"type":5})");
  const Device device(&full);
  EXPECT_TRUE(device.valid());
  EXPECT_EQ(device.RSSI, -61);
  EXPECT_EQ(device.deviceType(), DeviceType::VexoTorvik2);
  EXPECT_EQ(device.ToJSON(), full);

  const QJsonObject sparse = object(R"({"id":"A1","name":"Torvik","interfaceType":7})");
  const Device odd(&sparse);
  EXPECT_FALSE(odd.valid());  // interface 7 is none
  // A missing signal strength becomes a value far below any real one, so it cannot be mistaken for
  // a reading such as -61.
  EXPECT_EQ(odd.RSSI, -1000000000);
  EXPECT_EQ(odd.deviceType(), DeviceType::Unknown);
  EXPECT_EQ(odd.ToJSON()["interfaceType"].toInteger(), 0);

  // Fields are read in order, and the text where a number belongs stops the reading there. The id
  // before it is kept, but type 5 after it is not, so the model stays VexoOmbra. In the sparse
  // record above, type is merely absent and gives Unknown.
  const QJsonObject damaged = object(R"({"id":"A1","name":"Torvik","interfaceType":"USB","type":5})");
  const Device partly(&damaged);
  EXPECT_EQ(partly.id, "A1");  // read before the damage
  EXPECT_EQ(partly.deviceType(), DeviceType::VexoOmbra);  // not reached: the default

  // Each literal breaks just one condition: a blank id, an empty name, an interface number that
  // does not exist.
  for (const char* blank : {R"({"id":" ","name":"T","interfaceType":1})", R"({"id":"A","name":"","interfaceType":2})",
                            R"({"id":"A","name":"T","interfaceType":3})"}) {
    const QJsonObject json = object(blank);
    EXPECT_FALSE(Device(&json).valid()) << blank;
  }
  EXPECT_FALSE(Device(nullptr).valid());
}

class VexoSpectralCurveTest : public ::testing::Test {
protected:
  static VEXO::VexoSpectralCurve curve(const char* json) {
    const QJsonObject o = object(json);
    return VEXO::VexoSpectralCurve(&o);
  }
  // Gives 0.5, 0.501, 0.502 and so on, so the curve is never all dark and can only be refused for
  // its length or its other fields.
  static QString values(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString::number(0.5 + i / 1000.0);
    return "[" + list.join(',') + "]";
  }
  static VEXO::VexoSpectralCurve curveOf(const QString& json) { return curve(json.toUtf8().constData()); }
};

TEST_F(VexoSpectralCurveTest, ReadsTheLibrarysCurve) {
  const auto read = curveOf(R"({"mode":"M2","lamda":380,"interval":10,"value":)" + values(36) + "}");
  EXPECT_TRUE(read.valid);
  EXPECT_EQ(read.Mode, T7NCM::MeasurementModes::M2);
  EXPECT_EQ(read.lambdaMin, 380);
  EXPECT_EQ(read.Count(), 36);

  // With 31 values and no start given, the curve begins at 400 and runs in steps of 10 to 700. The
  // unknown condition M5 falls back to M0 and does not make the curve invalid.
  const auto defaults = curveOf(R"({"mode":"M5","value":)" + values(31) + "}");
  EXPECT_TRUE(defaults.valid);
  EXPECT_EQ(defaults.Mode, T7NCM::MeasurementModes::M0);
  EXPECT_EQ(defaults.lambdaMin, 400);
  EXPECT_EQ(defaults.lambdaInterval, 10);
}

TEST_F(VexoSpectralCurveTest, CurvesThatCannotBeASpectrumAreInvalid) {
  const QStringList unusable{
      R"({"value":)" + values(36) + "}",                              // no condition
      R"({"mode":"M0"})",                                             // no values
      R"({"mode":"M0","value":[)" + QStringList(36, "0").join(',') + "]}",  // all dark
      R"({"mode":"M0","value":)" + values(40) + "}",                  // neither 36 nor 31 values
      R"({"mode":"M0","interval":0,"value":)" + values(36) + "}",     // no step
      R"({"mode":"M0","interval":-10,"value":)" + values(36) + "}",
      R"({"mode":"M0","value":[0.5,"x",0.4]})",                      // a value that is not a number
  };
  for (const QString& json : unusable) EXPECT_FALSE(curveOf(json).valid) << json.toStdString();
  // Zeros are still kept as data, whereas a value that is not a number discards those read before
  // it, here the 0.5.
  EXPECT_TRUE(curveOf(R"({"mode":"M0","value":[0,0,0]})").Data.size() == 3);
  EXPECT_TRUE(curveOf(R"({"mode":"M0","value":[0.5,"x"]})").Data.isEmpty());
  EXPECT_THROW(curve(R"({"mode":"M0","value":0.5})"), JSONException);
}

TEST_F(VexoSpectralCurveTest, ReflectanceAtAWavelengthTakesItsBandWithoutInterpolation) {
  QList<double> bands;
  for (int i = 0; i < 36; ++i) bands << 0.01 * i;
  // Start and step are cut to whole numbers, 380.9 to 380 and 10.7 to 10; rounding would shift the
  // bands.
  const VEXO::VexoSpectralCurve curve(bands, 380.9, 10.7, T7NCM::MeasurementModes::M1, "SN", "Model");
  EXPECT_TRUE(curve.valid);
  EXPECT_EQ(curve.lambdaMin, 380);
  EXPECT_EQ(curve.lambdaInterval, 10);
  // The band is (nm - 380) / 10 without its fraction: 385 gives 0 and 520 gives 14. Results
  // outside the list are held to its ends, so 300 gives band 0 and 740, which would be 36, gives
  // band 35.
  EXPECT_DOUBLE_EQ(curve.getReflectanceAtNM(385), 0.0);
  EXPECT_DOUBLE_EQ(curve.getReflectanceAtNM(375), 0.0);  // truncated toward zero: index 0
  EXPECT_DOUBLE_EQ(curve.getReflectanceAtNM(300), 0.0);
  EXPECT_DOUBLE_EQ(curve.getReflectanceAtNM(520), 0.14);
  EXPECT_DOUBLE_EQ(curve.getReflectanceAtNM(740), 0.35);
  // An empty curve answers -1, which no band holds here, and a step of 0 answers with the first
  // band instead of dividing by it.
  EXPECT_DOUBLE_EQ(VEXO::VexoSpectralCurve(QList<double>{}, 380, 10, {}, {}, {}).getReflectanceAtNM(500), -1.0);
  EXPECT_DOUBLE_EQ(VEXO::VexoSpectralCurve({0.2, 0.3}, 380, 0, {}, {}, {}).getReflectanceAtNM(380), 0.2);

  QList<double> copy = curve.getAllReflectance();
  copy[0] = 9;
  EXPECT_DOUBLE_EQ(curve.Data[0], 0.0);
}

TEST_F(VexoSpectralCurveTest, BecomesASpectrumWithTheCurrentIlluminant) {
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  const auto previous = T7NCM::defaultTolerance();
  T7NCM::setDefaultTolerance(tolerances);
  QList<double> bands(36, 0.4);
  VEXO::VexoSpectralCurve curve(bands, 380, 10, T7NCM::MeasurementModes::M2, "SN-1", "Fenna");
  curve.aperture = T7NCM::apertures::Small2mm;
  // The conversion has to happen while the D65/10 set is still the default; the old set is
  // restored right after it, before any check.
  const auto spectrum = curve.toCMSpectral();
  T7NCM::setDefaultTolerance(previous);
  EXPECT_EQ(spectrum->MeasurementMode, "M2");
  EXPECT_EQ(spectrum->GetCoordinates(), bands);
  EXPECT_EQ(spectrum->DeviceName, "Fenna");
  EXPECT_EQ(spectrum->DeviceSN, "SN-1");
  EXPECT_EQ(spectrum->DefaultIll, "D65");
  EXPECT_EQ(spectrum->DefaultObs, "10");
  EXPECT_EQ(spectrum->aperture, T7NCM::apertures::Small2mm);
}
