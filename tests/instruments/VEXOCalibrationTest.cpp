#include "support/InstrumentTestSupport.h"

class VEXOCalibrationTest : public SimulatedVexoTest {
protected:
  // Calibrates with `code` and waits for the outcome.
  QString calibrate(EventLog& log, const QString& code) {
    const int before = log.count("CalibrationChanged");
    EXPECT_TRUE(VEXO::Calibrate(code));
    EXPECT_TRUE(eventually([&] { return log.count("CalibrationChanged") > before; }));
    return log.events.filter("CalibrationChanged").last();
  }
  QString lastCalibrationCall() { return calls().filter("Device_RunFieldCalibration").value(0, "none"); }
};

TEST_F(VEXOCalibrationTest, WithoutAnInstrumentNothingIsSent) {
  EXPECT_FALSE(VEXO::Calibrate("K7Q2M"));
  EXPECT_FALSE(called("Device_RunFieldCalibration"));
  EXPECT_FALSE(VEXO::DeviceCalibrationDue());
  EXPECT_FALSE(VEXO::IsTileStringValid("K7Q2M"));
}

TEST_F(VEXOCalibrationTest, TheTileCodeDecides) {
  EventLog log;
  connectInstrument(log);
  EXPECT_TRUE(VEXO::DeviceCalibrationDue());
  EXPECT_EQ(calibrate(log, "AAAAA"), "CalibrationChanged 3");
  EXPECT_EQ(VEXO::LastCalibrationStatus(), VEXO::CommandStatus::WrongTile);
  EXPECT_TRUE(VEXO::DeviceCalibrationDue());
  EXPECT_EQ(calibrate(log, "  k7q2m \t"), "CalibrationChanged 0");
  EXPECT_EQ(calls().filter("Device_RunFieldCalibration").last(), "Device_RunFieldCalibration k7q2m");
  EXPECT_FALSE(VEXO::DeviceCalibrationDue());
  EXPECT_TRUE(log.onlyOnInterfaceThread);
}

TEST_F(VEXOCalibrationTest, ScriptedFaultsComeBackAsTheirStatus) {
  EventLog log;
  connectInstrument(log);
  script(R"({"steps": [{"command": "calibrate", "status": 4}, {"command": "calibrate", "status": 6}]})");
  EXPECT_EQ(calibrate(log, "K7Q2M"), "CalibrationChanged 4");
  EXPECT_EQ(calibrate(log, "K7Q2M"), "CalibrationChanged 6");
  EXPECT_EQ(calibrate(log, "   "), "CalibrationChanged 3");  // a blank code is still sent, empty
  EXPECT_EQ(calls().filter("Device_RunFieldCalibration").last(), "Device_RunFieldCalibration ");
}

TEST_F(VEXOCalibrationTest, TileStringsAreAskedAsGiven) {
  EventLog log;
  connectInstrument(log);
  EXPECT_TRUE(VEXO::IsTileStringValid("K7Q2M"));
  EXPECT_TRUE(VEXO::IsTileStringValid("VXT:VT2-100042:K7Q2M"));  // the tile's QR code
  EXPECT_FALSE(VEXO::IsTileStringValid(" K7Q2M"));
  EXPECT_FALSE(VEXO::IsTileStringValid("R4T9X"));  // the other instrument's tile
}

TEST_F(VEXOCalibrationTest, QuestionsToTheConnectedInstrument) {
  EventLog log;
  EXPECT_EQ(VEXO::getSerialNumber(), "");
  EXPECT_EQ(VEXO::GetNote(), "");
  EXPECT_FALSE(VEXO::isExternalPower());
  connectInstrument(log, VEXO::InterfaceType::USB);
  EXPECT_EQ(VEXO::GetDeviceType(), VEXO::DeviceType::VexoTorvikL);
  EXPECT_EQ(VEXO::GetID(), "USB-0001");
  EXPECT_EQ(VEXO::SerialNumber(), "VTL-200017");
  EXPECT_EQ(VEXO::getSerialNumber(), "VTL-200017");
  EXPECT_EQ(VEXO::FirmwareVersion(), "F1.9.0");
  EXPECT_EQ(VEXO::HardwareVersion(), "H2");
  EXPECT_EQ(VEXO::GetBatteryLevel(), 100);
  EXPECT_TRUE(VEXO::isExternalPower());
  EXPECT_TRUE(VEXO::SpectralCapable());
  EXPECT_EQ(VEXO::DeviceGetScanCount(), 0);
  VEXO::Measure({T7NCM::MeasurementModes::M0});
  EXPECT_TRUE(eventually([] { return VEXO::DeviceGetScanCount() == 1; }));
}

TEST_F(VEXOCalibrationTest, TheApertureFollowsTheNotesFirstCharacter) {
  EventLog log;
  connectInstrument(log);
  for (const auto& [note, aperture] :
       {std::pair{"6A", T7NCM::apertures::Small2mm}, std::pair{"A", T7NCM::apertures::Small2mm},
        std::pair{"B9", T7NCM::apertures::Large5mm}, std::pair{"4", T7NCM::apertures::Large5mm},
        std::pair{"7", T7NCM::apertures::Large5mm}, std::pair{"9", T7NCM::apertures::Large5mm},
        std::pair{"5B", T7NCM::apertures::NotRecorded}, std::pair{"b", T7NCM::apertures::NotRecorded},
        std::pair{"", T7NCM::apertures::NotRecorded}}) {
    // The connected instrument stays the first of the list; only its note changes.
    const QString instruments = QString(R"({"instruments": [{"id": "BLE-5A1C-0042", "name": "T", "note": "%1"}]})");
    script(instruments.arg(note).toUtf8().constData());
    EXPECT_EQ(VEXO::getAperture(), aperture) << note;
  }
}
