#include <atomic>
#include <thread>

#include "support/InstrumentTestSupport.h"

// The library's callbacks called as the library would, without a connected instrument.
class VEXOCallbacksTest : public SimulatedVexoTest {
protected:
  // Waits until the deferred calls have run.
  static void settle() { ASSERT_TRUE(eventually([] { return DeferredCalls::pending() == 0; })); }

  // A connection attempt that the library leaves to the test to answer.
  void startAttempt(EventLog& log) {
    script(R"({"delays": {"connect": 100000}})");
    auto device = std::make_shared<VEXO::Device>();
    device->id = "BLE-1";
    VEXO::Connect(device);
    settle();
    log.clear();
  }
};

TEST_F(VEXOCallbacksTest, ConnectedIsTheOnlyTextThatConnects) {
  EventLog log;
  VEXO::DelegateEmptyValue("Connected");  // no attempt under way
  settle();
  EXPECT_FALSE(VEXO::isConnected());
  startAttempt(log);
  VEXO::DelegateEmptyValue("Connecting");
  VEXO::DelegateEmptyValue(nullptr);
  settle();
  EXPECT_FALSE(VEXO::isConnected());
  EXPECT_TRUE(log.events.isEmpty());
  VEXO::DelegateEmptyValue("CONNECTED");
  settle();
  EXPECT_TRUE(VEXO::isConnected());
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_EQ(log.events, QStringList({"DeviceConnected BLE-1"}));
}

TEST_F(VEXOCallbacksTest, ADisconnectionBeforeTheAnnouncementSilencesIt) {
  EventLog log;
  startAttempt(log);
  VEXO::DelegateEmptyValue("Connected");
  VEXO::DelegateOnDisconnect("Disconnected", 0);
  settle();
  EXPECT_FALSE(VEXO::isConnected());
  EXPECT_EQ(log.events, QStringList({"DeviceDisconnected 0"}));
}

TEST_F(VEXOCallbacksTest, TheLibraryIsNeverCalledFromInsideItsOwnCallbacks) {
  // A library that holds its lock while it calls back would deadlock on such a call.
  EventLog log;
  const auto device = connectInstrument(log);
  EXPECT_EQ(VEXO::Firmware(), "F2.4.1");
  EXPECT_TRUE(VEXO::Spectral());
  VEXO::Measure({T7NCM::MeasurementModes::M0});
  ASSERT_TRUE(eventually([&] { return log.count("MeasurementAvailable") == 1; }));
  dropConnection(4);
  ASSERT_TRUE(eventually([&] { return log.has("DeviceDisconnected 4"); }));
  EXPECT_EQ(reentrantCalls(), QStringList());
}

TEST_F(VEXOCallbacksTest, DisconnectionStatusesBecomeCauses) {
  EventLog log;
  for (int64_t status : {0, 1, 2, 3, 4, 5, 6, 7, -9}) VEXO::DelegateOnDisconnect(nullptr, status);
  settle();
  EXPECT_EQ(log.events, QStringList({"DeviceDisconnected 0", "DeviceDisconnected 1", "DeviceDisconnected 2",
                                     "DeviceDisconnected -1", "DeviceDisconnected 4", "DeviceDisconnected 5",
                                     "DeviceDisconnected 6", "DeviceDisconnected -1", "DeviceDisconnected -1"}));
}

TEST_F(VEXOCallbacksTest, CommandCompletionsByName) {
  EventLog log;
  VEXO::DelegateIntegerValue("measureasync", 3);
  VEXO::DelegateIntegerValue("RunFieldCalibrationAsync", 4);
  VEXO::DelegateIntegerValue("setfeedback", 0);
  VEXO::DelegateIntegerValue("setfeedback", 10);
  VEXO::DelegateIntegerValue("setfeedback", 42);
  VEXO::DelegateIntegerValue("batterystatechanged", 64);
  settle();
  EXPECT_FALSE(VEXO::isMeasuring());
  EXPECT_EQ(VEXO::lastMeasurementStatus(), VEXO::CommandStatus(3));
  EXPECT_EQ(VEXO::LastCalibrationStatus(), VEXO::CommandStatus::LowBattery);
  EXPECT_EQ(log.events, QStringList({"measurementStatusChanged", "CalibrationChanged 4", "CommandCompleteStatus 0",
                                     "CommandCompleteStatus -1", "CommandCompleteStatus -1", "BatteryChanged 64"}));
}

TEST_F(VEXOCallbacksTest, TheScannerReportsTheBluetoothState) {
  EventLog log;
  for (const auto& [value, kept] : {std::pair{6, 6}, std::pair{-1, -1}, std::pair{7, 255}, std::pair{-2, 255}}) {
    VEXO::DelegateIntegerValue("scannercreated", value);
    EXPECT_EQ(VEXO::BluetoothStatus(), kept) << value;
  }
  settle();
  EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(VEXOCallbacksTest, ScanResultsBecomeListsOfValidInstruments) {
  EventLog log;
  const char* one = R"({"id":"A","name":"Torvik","interfaceType":1,"type":5,"rssi":-50})";
  VEXO::DelegateStringValue(" ", one);                      // no source: ignored
  VEXO::DelegateStringValue("ble", "not json");             // ignored
  VEXO::DelegateStringValue("ble", "[]");                   // no item: nothing announced
  VEXO::DelegateStringValue("ble", one);                    // one object: a list of one
  VEXO::DelegateStringValue("ble", R"([{"id":"B","name":"x","interfaceType":3}, 7])");  // none valid
  VEXO::DelegateStringValue("ble", (QByteArray("[") + one + "," + one + "]").constData());  // repeats kept
  settle();
  EXPECT_EQ(log.events, QStringList({"FoundDevicesUpdated A", "FoundDevicesUpdated ", "FoundDevicesUpdated A,A"}));
}

TEST_F(VEXOCallbacksTest, ADisconnectionOnTheLibrarysThreadNeverLeavesAConnectedInstrumentBehind) {
  // The disconnection clears the flag and the instrument on the library's thread while the
  // interface thread announces the connection: it must see both or neither.
  script(R"({"delays": {"connect": 100000}})");
  auto device = std::make_shared<VEXO::Device>();
  device->id = "BLE-1";
  EventLog log;
  for (int attempt = 0; attempt < 200 && !log.has("DeviceConnected none"); ++attempt) {
    VEXO::Connect(device);
    VEXO::DelegateEmptyValue("Connected");
    settle();
    ASSERT_TRUE(VEXO::isConnected());
    std::atomic<bool> done{false};
    std::thread library([&] {
      VEXO::DelegateOnDisconnect("Disconnected", 0);
      done = true;
    });
    while (!done) VEXO::announceConnected();
    library.join();
  }
  EXPECT_FALSE(log.has("DeviceConnected none"));
}
