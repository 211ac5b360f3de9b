/*
 * Runs the MYIRO driver against a simulated library and checks both what it announces and which
 * library functions it calls. A button press or unplugging raises an event on the library's
 * thread; the driver defers its handling to the interface thread, where the log notes the
 * announcement. Tests therefore call deliverEvents between such an action and its checks. The
 * current instrument is shared by the process and kept alive by the driver, so teardown
 * disconnects it before the library is reset.
 */
#include <QLibrary>
#include <QTest>
#include <gtest/gtest.h>

#include "colour/cmSpectral.h"
#include "instruments/MYIRO.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

// The MYIRO-1 driver against the simulated library, which reports device events from a thread
// of its own; a listener writes down every announcement.
class MYIROTest : public ::testing::Test {
protected:
  void SetUp() override { sim<void (*)()>("SimMyiro_Reset")(); }

  void TearDown() override {
    if (const auto current = MYIRO::CurrentMYIRO()) current->Disconnect();
    sim<void (*)()>("SimMyiro_Reset")();
  }

  // Function is the complete pointer type of the library's function, so a call has two pairs of
  // parentheses: the first looks the function up, the second runs it.
  template <class Function>
  Function sim(const char* name) {
    return mLibrary.call<Function>(name);
  }

  QStringList calls() { return mLibrary.calls("SimMyiro_Calls"); }
  void clearCalls() { sim<void (*)()>("SimMyiro_ClearCalls")(); }
  void addPort(qint32 state, const char* name, qint32 serial) {
    sim<void (*)(qint32, const char*, qint32)>("SimMyiro_AddPort")(state, name, serial);
  }
  // The value the simulated library measures for a patch, condition and band, used as the expected
  // side of the comparisons.
  float reflectance(int patch, int condition, int band) {
    return sim<float (*)(qint32, qint32, qint32)>("SimMyiro_Reflectance")(patch, condition, band);
  }
  // The library's thread has handed over every event and the user-interface thread ran them.
  void deliverEvents() {
    // The library's thread has to finish first: an event it still held could be queued just after
    // pending() had read 0. qWaitFor then runs the event loop, without which the deferred calls
    // would never execute on this thread. A failed ASSERT leaves this helper but not the calling
    // test.
    ASSERT_TRUE(sim<bool (*)(qint32)>("SimMyiro_WaitForEvents")(3000));
    ASSERT_TRUE(QTest::qWaitFor([] { return DeferredCalls::pending() == 0; }, 3000));
  }

  // Connects to the one port a reset library offers. Tests may drop the returned pointer, since
  // the driver holds its own.
  std::shared_ptr<MYIRO> connect() {
    const QList<MYIROPortInfo> ports = MYIRO::GetDevicePortList(true);
    EXPECT_EQ(ports.size(), 1);
    auto instrument = std::make_shared<MYIRO>();
    EXPECT_TRUE(instrument->Connect(ports.value(0, MYIROPortInfo({})), 10));
    // Forgets the calls and the announcement made by connecting, so tests can compare whole lists
    // with what they caused themselves.
    clearCalls();
    log.clear();
    return instrument;
  }

  EventLog log;

private:
  // Destruction runs in reverse order: the library goes first, then the folder it was found
  // through, and the log last.
  StandInLibraryFolder mFolder;
  SimulatedLibrary mLibrary{MYIRO::kLibrary};
};

// ---- Ports and connection.

TEST_F(MYIROTest, PortListReadsEveryRecordAndSkipsNamelessOnes) {
  sim<void (*)()>("SimMyiro_ClearPorts")();
  EXPECT_TRUE(MYIRO::GetDevicePortList(true).isEmpty());
  // With no ports the library is asked once and no records are fetched.
  EXPECT_EQ(calls(), QStringList("FDX_GetDevicePortList"));

  // Names are trimmed, and one that is blank afterwards drops its record, so three ports give two
  // entries. The serial number is signed: -5 stays "-5".
  addPort(1, "  USB port  ", 11);
  addPort(0, "   ", 12);
  addPort(0, "Wi-Fi 192.168.0.7", -5);
  const QList<MYIROPortInfo> ports = MYIRO::GetDevicePortList(false);
  ASSERT_EQ(ports.size(), 2);
  EXPECT_EQ(ports[0].Name, "USB port");
  EXPECT_EQ(ports[0].State, 1);
  EXPECT_EQ(ports[0].serialNumber, "11");
  EXPECT_EQ(ports[0].toMemoryBlock().size(), 44);
  EXPECT_EQ(ports[1].Name, "Wi-Fi 192.168.0.7");
  EXPECT_EQ(ports[1].State, 0);
  EXPECT_EQ(ports[1].serialNumber, "-5");

  // An empty block has to give empty fields rather than be read as a record.
  const MYIROPortInfo empty{QByteArray()};
  EXPECT_TRUE(empty.Name.isEmpty() && empty.serialNumber.isEmpty() && empty.mem.isEmpty());
}

TEST_F(MYIROTest, PortsAppearingDuringASearchRepeatItOnceWhenAskedTo) {
  // Reset leaves one port, so B and C make three. D turns up while the list is being read, the
  // search is repeated, and the second round returns four; the library calls of both rounds add up
  // to four.
  addPort(1, "B", 2);
  addPort(1, "C", 3);
  auto appears = sim<void (*)(qint32, const char*, qint32)>("SimMyiro_AddPortDuringSearch");
  appears(1, "D", 4);
  clearCalls();
  EXPECT_EQ(MYIRO::GetDevicePortList(true).size(), 4);
  EXPECT_EQ(calls().size(), 4);
  appears(1, "E", 5);
  // Without permission to repeat, a search overtaken by a new port returns an empty list, not a
  // partial one.
  EXPECT_TRUE(MYIRO::GetDevicePortList(false).isEmpty());
}

TEST_F(MYIROTest, ConnectingMakesTheInstrumentCurrentAndReadsItsInformation) {
  // Set before Connect, which is when the version is read; its three numbers are joined with dots,
  // without padding.
  sim<void (*)(quint32, quint32, quint32)>("SimMyiro_SetFirmware")(1, 10, 0);
  const QList<MYIROPortInfo> ports = MYIRO::GetDevicePortList(true);
  auto instrument = std::make_shared<MYIRO>();
  ASSERT_TRUE(instrument->Connect(ports.first(), 10));
  EXPECT_EQ(MYIRO::CurrentMYIRO(), instrument);
  EXPECT_TRUE(MYIRO::IsMYIROConnected());
  EXPECT_TRUE(MYIRO::CurrentCallback());
  EXPECT_TRUE(MYIRO::CurrentDeclareLib());
  EXPECT_EQ(instrument->SerialNumber, 2100123);
  EXPECT_EQ(instrument->firmwareVersion, "1.10.0");
  EXPECT_FALSE(instrument->Calibrated);
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
  EXPECT_TRUE(calls().contains("FDX_RegisterDeviceEventHandler"));

  // A second connection replaces the first, which disconnects and announces before it goes on.
  instrument.reset();
  log.clear();
  auto next = std::make_shared<MYIRO>();
  ASSERT_TRUE(next->Connect(ports.first(), 10));
  EXPECT_EQ(MYIRO::CurrentMYIRO(), next);
  // One announcement for the first instrument's disconnection and one for the new connection.
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 2);
}

TEST_F(MYIROTest, ReplacedInstrumentEndingLaterLeavesItsSuccessorConnected) {
  const MYIROPortInfo port = MYIRO::GetDevicePortList(true).first();
  auto old = std::make_shared<MYIRO>();
  ASSERT_TRUE(old->Connect(port, 10));
  auto next = std::make_shared<MYIRO>();
  ASSERT_TRUE(next->Connect(port, 10));
  // Taken before the old instrument ends, to show that its end leaves the successor's event
  // callback in place.
  const auto callback = MYIRO::CurrentCallback();
  clearCalls();
  log.clear();
  // Unlike in the test above, the replaced object is still held here and ends after its successor
  // connected. It announces its end once but must not call FDX_Disconnect, which would cut off the
  // successor.
  old.reset();
  EXPECT_EQ(MYIRO::CurrentMYIRO(), next);
  EXPECT_EQ(MYIRO::CurrentCallback(), callback);
  EXPECT_TRUE(MYIRO::IsMYIROConnected());
  EXPECT_FALSE(calls().contains("FDX_Disconnect"));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  EXPECT_EQ(log.measurements.size(), 1) << "the successor still reads";
}

TEST_F(MYIROTest, RefusedOrImpossibleConnectionLeavesNoCurrentInstrument) {
  const MYIROPortInfo port = MYIRO::GetDevicePortList(true).first();
  sim<void (*)(qint32)>("SimMyiro_RefuseConnect")(101);
  auto refused = std::make_shared<MYIRO>();
  EXPECT_FALSE(refused->Connect(port, 10));
  EXPECT_FALSE(MYIRO::CurrentMYIRO());
  EXPECT_FALSE(MYIRO::IsMYIROConnected());
  clearCalls();
  refused.reset();
  EXPECT_EQ(calls(), QStringList("FDX_Disconnect"));
  // The log was not cleared, so this single announcement covers the refused connection and the end
  // of the instrument together.
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);

  ThirdPartyLibraries::setFolder(QDir::temp().filePath("no-instrument-libraries-here"));
  auto withoutLibrary = std::make_shared<MYIRO>();
  // Connect turns a missing library into false, while the port search lets the exception through;
  // callers of GetDevicePortList have to be ready for it.
  EXPECT_FALSE(withoutLibrary->Connect(port, 10));
  EXPECT_FALSE(MYIRO::CurrentMYIRO());
  EXPECT_THROW(MYIRO::GetDevicePortList(true), FunctionNotFoundException);
  EXPECT_FALSE(withoutLibrary->SetMeasureCondition(0));
}

// ---- Readings and device events.

TEST_F(MYIROTest, ButtonReadingArrivesAsOneMeasurementOnTheInterfaceThread) {
  connect();
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  // ASSERT, because first() below must not be called on an empty list.
  ASSERT_EQ(log.measurements.size(), 1);
  EXPECT_TRUE(log.onlyOnInterfaceThread);
  const cmSpectralSet& reading = log.measurements.first();
  EXPECT_TRUE(reading.HardwareDriven);
  ASSERT_EQ(reading.Values.size(), 3);
  // One reading carries M0, M1 and M2 in that order, so the index is also the condition number.
  for (int condition = 0; condition < 3; ++condition) {
    const auto& spectral = reading.Values[condition];
    EXPECT_EQ(spectral->MeasurementMode, QString("M%1").arg(condition));
    EXPECT_EQ(spectral->DeviceName, "MYIRO-1");
    EXPECT_EQ(spectral->DeviceSN, "2100123");
    EXPECT_EQ(spectral->aperture, T7NCM::apertures::mm3_5);
    EXPECT_EQ(spectral->calibrationStatus, VEXO::CalibrationStatus::Minus);  // not calibrated since connecting
    // First, a middle and last of the 36 bands. Widening a float to double is exact, so plain
    // equality can be used.
    for (int band : {0, 17, 35}) EXPECT_EQ(spectral->CoordinateAtIndex(band), double(reflectance(0, condition, band)));
  }
  // The first parameter is the event code, and 3 is the one a finished reading brings.
  EXPECT_EQ(MYIRO::CurrentCallback()->ParametersReceived.value(0).toLongLong(), 3);
}

TEST_F(MYIROTest, StripReadingArrivesAsOneScanInPatchOrder) {
  const auto instrument = connect();
  ASSERT_TRUE(instrument->SetMeasureCondition(12));
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  // A patch count of 12 gives a single scan event; comparing the whole list also rules out
  // separate measurement events. With the count at 0, as after connecting, the same button gives
  // one measurement.
  ASSERT_EQ(log.events, QStringList("ScanAvailable 12"));
}

TEST_F(MYIROTest, ScanSetsHoldEachPatchsOwnValues) {
  const auto instrument = connect();
  instrument->SetMeasureCondition(3);
  QList<cmSpectralSet> scan;
  // The log notes just the number of sets, so a second listener copies the sets themselves. The
  // list is declared before it and so outlives the lambda that refers to it.
  T7NDevice::Notifier catcher;
  catcher.ScanAvailable = [&](const QList<cmSpectralSet>& sets) {
    scan = sets;
    return true;
  };
  catcher.Register();
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  ASSERT_EQ(scan.size(), 3);
  for (int patch = 0; patch < 3; ++patch) {
    EXPECT_TRUE(scan[patch].HardwareDriven);
    // Values[2] is M2. Checking every patch against its own expected value would reveal sets that
    // share one patch's data or arrive in the wrong order.
    EXPECT_EQ(scan[patch].Values[2]->CoordinateAtIndex(10), double(reflectance(patch, 2, 10)));
  }
}

TEST_F(MYIROTest, FaultyReadingsAnnounceNothing) {
  connect();
  // Reading M2 fails after M0 and M1 were read.
  sim<void (*)(qint32, qint32)>("SimMyiro_FailCondition")(2, 77);
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  // A reading is announced whole or not at all: the M0 and M1 values already read are dropped with
  // the failed M2.
  EXPECT_TRUE(log.events.isEmpty());
  // A library that claims more patches than it measured is not read beyond the table.
  sim<void (*)(qint32, qint32)>("SimMyiro_FailCondition")(-1, 0);
  sim<void (*)(qint64)>("SimMyiro_OverReportCount")(5);
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  EXPECT_TRUE(log.events.isEmpty());
  // 0x7fffffff is 2147483647, the largest signed 32-bit number; a table size multiplied out from
  // it in 32 bits would overflow.
  sim<void (*)(qint64)>("SimMyiro_OverReportCount")(0x7fffffff);
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(MYIROTest, InstrumentGoneStopsBeingCurrentIsDisconnectedAndAnnounced) {
  // A weak pointer, so the driver alone keeps the instrument alive and expired() can show that it
  // let go.
  std::weak_ptr<MYIRO> instrument = connect();
  ASSERT_TRUE(MYIRO::IsMYIROConnected());
  sim<void (*)()>("SimMyiro_Unplug")();
  deliverEvents();
  EXPECT_FALSE(MYIRO::CurrentMYIRO());
  EXPECT_FALSE(MYIRO::IsMYIROConnected());
  EXPECT_TRUE(instrument.expired());
  EXPECT_TRUE(calls().contains("FDX_Disconnect"));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
  // Later events find no instrument and change nothing.
  sim<void (*)(qint32, quint32, qint32)>("SimMyiro_RaiseEvent")(3, 0, 0);
  deliverEvents();
  EXPECT_EQ(log.events, QStringList("ThirdPartyStatusChanged"));
}

TEST_F(MYIROTest, AReadingTheCableTookAlongIsNotAnnounced) {
  connect();
  // There is no deliverEvents between the two actions, so the deferred reading runs when the
  // device is already gone. It is dropped, and the status change is the sole announcement.
  sim<void (*)()>("SimMyiro_PressButton")();
  sim<void (*)()>("SimMyiro_Unplug")();
  deliverEvents();
  EXPECT_EQ(log.events, QStringList("ThirdPartyStatusChanged"));
  EXPECT_FALSE(MYIRO::CurrentMYIRO());
}

TEST_F(MYIROTest, OtherEventCodesChangeNothing) {
  connect();
  auto raise = sim<void (*)(qint32, quint32, qint32)>("SimMyiro_RaiseEvent");
  // Codes 3 and 6 are left out of the list. -1 is raised last, so the callback's parameters must
  // end up as -1, 5 and 6, which proves that ignored events did reach it.
  for (qint32 code : {0, 1, 2, 4, 5, 7, 8, 9, 42, -1}) raise(code, 5, 6);
  deliverEvents();
  EXPECT_TRUE(log.events.isEmpty());
  EXPECT_TRUE(MYIRO::IsMYIROConnected());
  const QList<QVariant> last = MYIRO::CurrentCallback()->ParametersReceived;
  EXPECT_EQ(last, QList<QVariant>({qint64(-1), qint64(5), qint64(6)}));
}

// ---- Measure condition and calibration.

TEST_F(MYIROTest, MeasureConditionIsSentOnlyWhenItChangesOnACalibratedInstrument) {
  const auto instrument = connect();
  // Calibrating sends a measure condition of its own, so the recorded calls are cleared after it.
  ASSERT_TRUE(instrument->Calibrate());
  clearCalls();
  EXPECT_TRUE(instrument->SetMeasureCondition(8));
  EXPECT_TRUE(instrument->SetMeasureCondition(8));
  // Two identical requests give one pair of calls, and measuring is stopped before the new
  // condition is sent.
  EXPECT_EQ(calls(), QStringList({"FDX_StopMeasurement", "FDX_SetMeasureCondition"}));
  EXPECT_EQ(sim<quint32 (*)()>("SimMyiro_PatchCount")(), 8u);
  EXPECT_TRUE(instrument->SetMeasureCondition(0));
  EXPECT_EQ(sim<quint32 (*)()>("SimMyiro_PatchCount")(), 0u);
  EXPECT_EQ(instrument->patchCount, 0);

  sim<void (*)(qint32)>("SimMyiro_RefuseMeasureCondition")(120);
  EXPECT_FALSE(instrument->SetMeasureCondition(4));
  // A refused condition leaves the last accepted count in place. That is why asking for 0 again
  // below counts as already set, whereas storing the refused 4 would send it once more.
  EXPECT_EQ(instrument->patchCount, 0);
  clearCalls();
  EXPECT_TRUE(instrument->SetMeasureCondition(0)) << "already set: nothing is sent";
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(MYIROTest, CalibrationNeedsBothStepsAndResetsTheMeasureCondition) {
  const auto instrument = connect();
  sim<void (*)(qint32)>("SimMyiro_FailSetCalibration")(9);
  EXPECT_FALSE(instrument->Calibrate());
  // When the first step fails, the second is not attempted.
  EXPECT_EQ(calls(), QStringList("FDX_SetCalibration"));

  sim<void (*)(qint32)>("SimMyiro_FailSetCalibration")(0);
  // Error 0 lets the first step pass again; without the cap it is now the second step that fails,
  // and Calibrated must stay false.
  sim<void (*)(bool)>("SimMyiro_SetCapAttached")(false);
  EXPECT_FALSE(instrument->Calibrate());
  EXPECT_FALSE(instrument->Calibrated);

  sim<void (*)(bool)>("SimMyiro_SetCapAttached")(true);
  clearCalls();
  EXPECT_TRUE(instrument->Calibrate());
  EXPECT_TRUE(instrument->Calibrated);
  // The last two calls are the pair SetMeasureCondition sends. A successful calibration thus
  // replaces the condition, and a patch count wanted for a strip has to be set afterwards.
  EXPECT_EQ(calls(), QStringList({"FDX_SetCalibration", "FDX_Calibration", "FDX_StopMeasurement",
                                  "FDX_SetMeasureCondition"}));
}

TEST_F(MYIROTest, ReadingsAfterACalibrationCarryIt) {
  const auto instrument = connect();
  ASSERT_TRUE(instrument->Calibrate());
  sim<void (*)()>("SimMyiro_PressButton")();
  deliverEvents();
  ASSERT_EQ(log.measurements.size(), 1);
  // The counterpart of the button test, where the same reading without a calibration carries
  // Minus.
  for (const auto& spectral : log.measurements.first().Values)
    EXPECT_EQ(spectral->calibrationStatus, VEXO::CalibrationStatus::Plus);
}

TEST_F(MYIROTest, DiagnosticsNameTheErrorAndTheLibrarysFunctions) {
  const auto instrument = connect();
  sim<void (*)(qint32)>("SimMyiro_FailSetCalibration")(9);
  instrument->Calibrate();
  // GetError hands back the library's own code from the failed step, here the 9 set above.
  EXPECT_EQ(instrument->GetError(), 9);
  const QStringList functions = instrument->ListFunctions();
  EXPECT_TRUE(functions.contains("FDX_GetMeasureData"));
  EXPECT_TRUE(functions.contains("FDX_RegisterDeviceEventHandler"));
  EXPECT_TRUE(std::is_sorted(functions.begin(), functions.end()));
}
