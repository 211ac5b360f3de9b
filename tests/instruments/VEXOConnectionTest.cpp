#include <QFile>
#include <QTemporaryDir>

#include "support/InstrumentTestSupport.h"

using Cause = T7NDevice::Notifier::DisconnectionCauses;

class VEXOConnectionTest : public SimulatedVexoTest {};

TEST_F(VEXOConnectionTest, SearchFindsTheBluetoothAndTheUsbInstrument) {
  EventLog older(true), newer;  // the older one handles, yet the empty list reaches both
  VEXO::BeginScan();
  EXPECT_TRUE(VEXO::hasInitialized());
  ASSERT_FALSE(newer.events.isEmpty());
  EXPECT_EQ(newer.events.first(), "FoundDevicesUpdated ");
  EXPECT_EQ(older.events.first(), "FoundDevicesUpdated ");
  EXPECT_TRUE(eventually([&] { return older.has("ScanningChanged on"); }));  // oldest first
  EXPECT_TRUE(VEXO::isScanning());
  EXPECT_TRUE(eventually([&] {
    return older.has("FoundDevicesUpdated USB-0001") && older.has("FoundDevicesUpdated BLE-5A1C-0042");
  }));
  EXPECT_EQ(newer.count("FoundDevicesUpdated BLE"), 0);  // oldest first, stopped by the older one
  EXPECT_EQ(newer.count("ScanningChanged"), 0);
  EXPECT_EQ(VEXO::BluetoothStatus(), 0);  // on, as the instrument in Bluetooth range says
  EXPECT_EQ(calls().mid(0, 2), QStringList({"Scanner_ListUsbDevices", "Scanner_Start 20000 250 20"}));

  VEXO::StopScanner();
  EXPECT_FALSE(VEXO::isScanning());
  EXPECT_TRUE(eventually([&] { return older.has("ScanningChanged off"); }));
  EXPECT_TRUE(older.onlyOnInterfaceThread);

  const auto bluetooth = older.found.last().value(0);
  ASSERT_TRUE(bluetooth);
  EXPECT_EQ(bluetooth->name, "Vexo Torvik 2 0042");
  EXPECT_EQ(bluetooth->deviceType(), VEXO::DeviceType::VexoTorvik2);
  EXPECT_LT(bluetooth->RSSI, -50);
}

TEST_F(VEXOConnectionTest, ConnectingStopsTheSearchAndReportsTheInstrument) {
  EventLog log;
  const auto found = findInstruments(log);
  VEXO::BeginScan();
  log.clear();
  VEXO::Connect(found[0]);
  EXPECT_TRUE(VEXO::isConnecting());
  EXPECT_FALSE(VEXO::isScanning());
  EXPECT_EQ(VEXO::GetCurrentDevice(), found[0]);
  EXPECT_EQ(log.events.first(), "DeviceConnecting");
  EXPECT_EQ(VEXO::getReferenceTemperature(), -2048.0);  // not ready while connecting
  EXPECT_EQ(VEXO::getAperture(), T7NCM::apertures::NotRecorded);
  VEXO::setLEDFeedback(true);
  EXPECT_FALSE(called("Device_SetRgbFeedbackEnabled"));

  ASSERT_TRUE(eventually([&] { return log.count("DeviceConnected") == 1; }));
  EXPECT_TRUE(VEXO::isConnected());
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_EQ(log.connected.first(), found[0]);
  EXPECT_TRUE(VEXO::Spectral());
  EXPECT_EQ(VEXO::Firmware(), "F2.4.1");
  EXPECT_EQ(VEXO::Hardware(), "H3");
  EXPECT_TRUE(eventually([&] { return log.has("BatteryChanged 80"); }));
  EXPECT_TRUE(log.onlyOnInterfaceThread);

  VEXO::setLEDFeedback(true);
  VEXO::setHapticFeedback(false);
  EXPECT_TRUE(called("Device_SetRgbFeedbackEnabled 1"));
  EXPECT_TRUE(called("Device_SetHapticFeedbackEnabled 0"));

  log.clear();
  VEXO::Connect(found[1]);  // already connected: nothing, not even DeviceConnecting
  EXPECT_TRUE(log.events.isEmpty());
  EXPECT_EQ(VEXO::GetCurrentDevice(), found[0]);
}

TEST_F(VEXOConnectionTest, DisconnectingReturnsToIdle) {
  EventLog log;
  VEXO::Disconnect();  // idle: the library is not asked
  EXPECT_FALSE(called("Device_Disconnect"));
  connectInstrument(log);
  log.clear();
  VEXO::Disconnect();
  EXPECT_TRUE(VEXO::isConnected());  // until the library reports it
  ASSERT_TRUE(eventually([&] { return log.count("DeviceDisconnected") == 1; }));
  EXPECT_EQ(log.events.last(), "DeviceDisconnected 0");
  EXPECT_FALSE(VEXO::isConnected());
  EXPECT_EQ(VEXO::GetCurrentDevice(), nullptr);
}

TEST_F(VEXOConnectionTest, FailedConnectionsTellTheirCause) {
  struct Case {
    const char* script;
    std::shared_ptr<VEXO::Device> device;
    Cause cause;
  };
  auto stranger = std::make_shared<VEXO::Device>();
  stranger->id = "nobody";
  EventLog log;
  const auto found = findInstruments(log);
  for (const Case& c : {Case{"{}", stranger, Cause::ProblemConnecting},
                        Case{R"({"steps": [{"command": "connect", "drop": 2}]})", found[0], Cause::TimedOut},
                        Case{R"({"steps": [{"command": "connect", "drop": 5}]})", found[1], Cause::Unauthorized}}) {
    script(c.script);
    log.clear();
    VEXO::Connect(c.device);
    ASSERT_TRUE(eventually([&] { return log.count("DeviceDisconnected") == 1; }));
    EXPECT_EQ(log.events.last(), "DeviceDisconnected " + QString::number(qint64(c.cause)));
    EXPECT_EQ(log.count("DeviceConnected"), 0);
    EXPECT_FALSE(VEXO::isConnecting());
    EXPECT_EQ(VEXO::GetCurrentDevice(), nullptr);
  }
}

TEST_F(VEXOConnectionTest, ConnectWithoutAnInstrumentClearsConnecting) {
  EventLog log;
  const auto found = findInstruments(log);
  script(R"({"delays": {"connect": 100000}})");
  VEXO::Connect(found[0]);
  ASSERT_TRUE(VEXO::isConnecting());
  VEXO::Connect(nullptr);
  EXPECT_FALSE(VEXO::isConnecting());
}

TEST_F(VEXOConnectionTest, ADroppedConnectionIsAnnouncedWithItsCause) {
  EventLog log;
  connectInstrument(log);
  dropConnection(4);
  ASSERT_TRUE(eventually([&] { return log.has("DeviceDisconnected 4"); }));
  EXPECT_FALSE(VEXO::isConnected());
  EXPECT_EQ(VEXO::GetCurrentDevice(), nullptr);
  EXPECT_EQ(log.count("measurementStatusChanged"), 0);  // no measurement was under way
}

TEST_F(VEXOConnectionTest, BatteryChangesReachTheListeners) {
  EventLog log;
  connectInstrument(log);
  setBatteryLevel(12);
  EXPECT_TRUE(eventually([&] { return log.has("BatteryChanged 12"); }));
  EXPECT_EQ(VEXO::GetBatteryLevel(), 12);
}

TEST_F(VEXOConnectionTest, AMissingLibraryLeavesTheDriverIdleAndUninitialised) {
  QTemporaryDir empty;
  ThirdPartyLibraries::setFolder(empty.path());
  EXPECT_THROW(VEXO::Initialize(), FunctionNotFoundException);
  EXPECT_FALSE(VEXO::hasInitialized());
  EXPECT_THROW(VEXO::BeginScan(), FunctionNotFoundException);
  EXPECT_FALSE(VEXO::isScanning());
  EXPECT_FALSE(VEXO::DeviceCalibrationDue());
  EXPECT_FALSE(VEXO::IsTileStringValid("K7Q2M"));
}

TEST_F(VEXOConnectionTest, AConnectionTheLibraryCannotStartEndsAsAProblemConnecting) {
  EventLog log;
  const auto found = findInstruments(log);
  QTemporaryDir empty;
  ThirdPartyLibraries::setFolder(empty.path());
  log.clear();
  EXPECT_THROW(VEXO::Connect(found[0]), FunctionNotFoundException);
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_EQ(VEXO::GetCurrentDevice(), nullptr);
  ASSERT_TRUE(eventually([&] { return log.count("DeviceDisconnected") == 1; }));
  EXPECT_EQ(log.events, QStringList({"DeviceConnecting", "DeviceDisconnected 1"}));
}

TEST_F(VEXOConnectionTest, TheSimulatorTakesItsScriptFromTheFileASettingNames) {
  QTemporaryDir folder;
  QFile file(folder.filePath("script.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"delays": {"search": 10, "usb": 10},
                 "instruments": [{"id": "U-9", "name": "Bench Fenna", "interfaceType": 2, "type": 4}]})");
  file.close();
  qputenv("VEXO_SIMULATOR_SCRIPT", file.fileName().toLocal8Bit());
  useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
  qunsetenv("VEXO_SIMULATOR_SCRIPT");
  EventLog log;
  const auto found = findInstruments(log, {VEXO::InterfaceType::USB});
  EXPECT_EQ(found.first()->name, "Bench Fenna");
  EXPECT_EQ(found.first()->deviceType(), VEXO::DeviceType::VexoFenna);
}

TEST_F(VEXOConnectionTest, DisconnectingWhileConnectingAbandonsTheConnection) {
  EventLog log;
  const auto found = findInstruments(log);
  script(R"({"delays": {"connect": 60}})");
  VEXO::Connect(found[0]);
  VEXO::Disconnect();
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_EQ(VEXO::GetCurrentDevice(), found[0]);  // until the library reports the end
  ASSERT_TRUE(eventually([&] { return log.has("DeviceDisconnected 0"); }));
  QTest::qWait(100);
  EXPECT_EQ(log.count("DeviceConnected"), 0);
  EXPECT_EQ(VEXO::GetCurrentDevice(), nullptr);
}
