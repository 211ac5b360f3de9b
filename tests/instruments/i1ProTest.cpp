/*
 * Runs the i1Pro 3 driver against a simulated library, from finding and opening an instrument
 * through calibration and readings to losing it. The fixture reaches the simulation through
 * functions looked up by name, which attach instruments, press their button, make steps fail or
 * pull the cable, and it records the library calls the driver makes. Readings start with a button
 * press that the driver notices when it polls; tests either call Poll() themselves or let the
 * driver's own timer do it while the event loop runs. Connected instruments and the poller are
 * shared by the whole process, so each test starts from a reset and disconnects at its end.
 */
#include <QLibrary>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include "colour/cmSpectral.h"
#include "instruments/i1Pro.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

namespace {
// EmissionScan is missing on purpose: several tests rely on an instrument with this list not
// offering it.
constexpr const char* kAllModes =
    "ReflectanceSpot;ReflectanceScan;EmissionSpot;AmbientLightSpot;AmbientLightScan;DualReflectanceSpot;"
    "DualReflectanceScan";
// Long enough for anything the simulated instrument or the poll is waited for.
constexpr int kPatienceMilliseconds = 10000;
}  // namespace

// The i1Pro 3 driver against the simulated library; a listener writes down every announcement.
class i1ProTest : public ::testing::Test {
protected:
  void SetUp() override {
    mLibrary.resetQuickly("SimI1Pro_");
    i1Pro::reset();
  }

  // The instrument is disconnected while the simulation still knows it, and only then is the
  // simulation reset; the other way round the driver would close a device that no longer exists.
  void TearDown() override {
    if (const auto current = i1Pro::i1()) current->Disconnect();
    sim<void (*)()>("SimI1Pro_Reset")();
  }

  // The function is found by name alone, so the compiler cannot check the signature. Each caller
  // must spell out the exact type, with fixed-width integers where the library uses them.
  template <class Function>
  Function sim(const char* name) {
    return mLibrary.call<Function>(name);
  }

  // Returns the index by which the other helpers address this instrument. The first one attached
  // in a test has index 0, which many tests use directly.
  int attach(const char* type = "i1Pro3", const char* modes = kAllModes, const char* serial = "1012345") {
    return sim<qint32 (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")(type, serial, modes);
  }
  void setOption(int index, const char* key, const char* value) {
    sim<void (*)(qint32, const char*, const char*)>("SimI1Pro_SetOption")(index, key, value);
  }
  void setCalibrationSeconds(int index, int seconds) {
    sim<void (*)(qint32, qint32)>("SimI1Pro_SetCalibrationSeconds")(index, seconds);
  }
  // The simulation answers false for a step it does not know, so a misspelt name fails the test
  // instead of silently causing no delay.
  void setDelay(const char* step, qint32 milliseconds) {
    EXPECT_TRUE(sim<bool (*)(const char*, qint32)>("SimI1Pro_SetDelay")(step, milliseconds)) << step;
  }
  void press(int index) { sim<void (*)(qint32)>("SimI1Pro_PressButton")(index); }
  void unplug(int index) { sim<void (*)(qint32)>("SimI1Pro_Unplug")(index); }
  // Waits until the instrument is opening, calibrating or measuring.
  bool waitForWork(int index) {
    return sim<bool (*)(qint32, qint32)>("SimI1Pro_WaitForWork")(index, kPatienceMilliseconds);
  }
  bool isOpen(int index) { return sim<bool (*)(qint32)>("SimI1Pro_IsOpen")(index); }
  // Gives the value the simulation produces for a sample, condition and band, so that tests can
  // compare a reading with its source instead of with copied numbers.
  float reflectance(int sample, const char* condition, int band) {
    return sim<float (*)(qint32, const char*, qint32)>("SimI1Pro_Reflectance")(sample, condition, band);
  }
  QStringList calls() { return mLibrary.calls("SimI1Pro_Calls"); }
  void clearCalls() { sim<void (*)()>("SimI1Pro_ClearCalls")(); }
  bool called(const QString& prefix) {
    const QStringList all = calls();
    return std::any_of(all.begin(), all.end(), [&](const QString& call) { return call.startsWith(prefix); });
  }

  // A calibrated instrument connected the way the connection window does it, in `mode`.
  std::shared_ptr<i1Pro> connectCalibrated(const char* mode = "ReflectanceSpot", const char* type = "i1Pro3") {
    const int index = attach(type);
    setCalibrationSeconds(index, 3600);
    EXPECT_NE(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
    const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
    if (instrument) instrument->SetMode(mode);
    clearCalls();
    log.clear();
    return instrument;
  }

  EventLog log;

private:
  // Members are built in the order they are declared, so the folder is in place before the library
  // below is created, and it goes away after it.
  StandInLibraryFolder mFolder;
  SimulatedLibrary mLibrary{i1Pro::kLibrary};
};

// ---- Devices, connection and options.

TEST_F(i1ProTest, WithoutAnInstrumentNothingConnects) {
  i1Pro instrument;
  EXPECT_FALSE(instrument.Connect());
  EXPECT_FALSE(instrument.Busy);
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
  EXPECT_EQ(i1Pro::Geti1ProCount(), 0);
  EXPECT_FALSE(called("I1PRO3_OpenDevice"));
  // The length stays at -1 until an instrument has been connected, which keeps it apart from the 0
  // of an unreadable length.
  EXPECT_EQ(instrument.MaxRulerLength, -1);
}

TEST_F(i1ProTest, ConnectingReadsTheDescriptionAndPreparesStripReading) {
  attach();
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3);
  const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
  ASSERT_TRUE(instrument);
  EXPECT_TRUE(i1Pro::IsI1ProConnected());
  EXPECT_EQ(i1Pro::i1s(), QList<std::shared_ptr<i1Pro>>({instrument}));
  EXPECT_TRUE(i1Pro::Poller());
  EXPECT_EQ(instrument->SerialNumber, "1012345");
  EXPECT_TRUE(instrument->ReflectanceSpot && instrument->ReflectanceScan && instrument->EmissionSpot);
  EXPECT_FALSE(instrument->EmissionScan);
  EXPECT_TRUE(instrument->Has964Reporting && instrument->HasAmbientLight && instrument->HasHeadSensor);
  EXPECT_FALSE(instrument->HasLowResolution || instrument->HasPolarizer);
  EXPECT_EQ(instrument->MaxRulerLength, 730);
  EXPECT_TRUE(instrument->isV3Pro);
  EXPECT_FALSE(instrument->isV3Plus);
  EXPECT_TRUE(instrument->usingZebra);
  EXPECT_EQ(instrument->mmodes, QStringList({"A", "D50", "D65", "F2"}));
  // Connecting chooses strip reading by itself, although spot reading is offered too.
  EXPECT_EQ(instrument->GetMode(), "ReflectanceScan");
  EXPECT_TRUE(called("I1PRO3_SetOption RecognitionKey=RecognitionPositionDark"));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 2);
  // NotConnected here means that this call connected nothing new. The instrument from the first
  // call stays the current one, as the next check shows.
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected) << "one is connected already";
  EXPECT_EQ(i1Pro::i1(), instrument);
}

TEST_F(i1ProTest, DeviceTypeInAnyLetterCaseMarksThePlus) {
  // The suffix in brackets makes it the Plus with the large aperture, and lower case must not hide
  // it.
  attach("i1pro3(la)");
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3Plus);
  EXPECT_TRUE(i1Pro::i1()->isV3Plus && i1Pro::i1()->i1Pro3ApertureLarge);
  EXPECT_FALSE(i1Pro::i1()->isV3Pro);
}

TEST_F(i1ProTest, InstrumentThatCannotReadStripsIsDisconnectedAgain) {
  // Opening succeeds, since both modes are usable, but ConnectAni1Pro insists on ReflectanceScan
  // and closes the device again. A failure to close it would show in isOpen.
  const int index = attach("i1Pro3", "ReflectanceSpot;EmissionSpot");
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NoStripSupport);
  EXPECT_FALSE(i1Pro::i1());
  EXPECT_FALSE(isOpen(index));
  EXPECT_TRUE(i1Pro::i1s().isEmpty());
}

TEST_F(i1ProTest, DualModesAlsoOfferTheirSingleMode) {
  // The instrument names only the dual scan. That is enough to pass as a strip reader because
  // ReflectanceScan follows from it, while spot reading, which nothing implies, stays off.
  attach("i1Pro3", "DualReflectanceScan");
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3);
  EXPECT_TRUE(i1Pro::i1()->DualReflectanceScan && i1Pro::i1()->ReflectanceScan);
  EXPECT_FALSE(i1Pro::i1()->ReflectanceSpot);
  EXPECT_EQ(i1Pro::i1()->GetMode(), "ReflectanceScan");
}

TEST_F(i1ProTest, InstrumentWithoutAUsableModeIsClosedAgain) {
  // EmissionScan alone is no mode the driver can use, so Connect fails after the device was opened
  // and has to undo that: handle, current instrument and list must all be empty.
  const int index = attach("i1Pro3", "EmissionScan");
  const auto instrument = std::make_shared<i1Pro>();
  EXPECT_FALSE(instrument->Connect(i1Pro::i1ProHandles().first()));
  EXPECT_FALSE(isOpen(index));
  EXPECT_FALSE(instrument->Handle);
  EXPECT_FALSE(i1Pro::i1());
  EXPECT_TRUE(i1Pro::i1s().isEmpty());
}

TEST_F(i1ProTest, DeviceThatCannotBeOpenedRecordsWhy) {
  const int index = attach();
  sim<void (*)(qint32, qint32)>("SimI1Pro_FailOpen")(index, 51);
  const auto instrument = std::make_shared<i1Pro>();
  EXPECT_FALSE(instrument->Connect());
  EXPECT_FALSE(i1Pro::i1());
  EXPECT_EQ(instrument->lastMessage, 51);
  EXPECT_EQ(instrument->lastErrorMessage, "Device already in use");
  // A result passed on directly replaces the number only. The text still belongs to error 51, so
  // the two need not match after such a call.
  instrument->ProcessResult(3);
  EXPECT_EQ(instrument->lastMessage, 3);
  EXPECT_EQ(instrument->lastErrorMessage, "Device already in use");
}

TEST_F(i1ProTest, UnreadableRulerLengthIsZeroAndAnOutsizedOneTheLargestWholeNumber) {
  const int index = attach();
  // The length arrives as text. Converting 1e30 to a 64-bit integer directly would be undefined in
  // C++, so values out of range have to end at the nearest limit.
  for (const auto& [reported, length] : QList<std::pair<const char*, qint64>>{
           {"", 0}, {"1e30", std::numeric_limits<qint64>::max()}, {"-1e30", std::numeric_limits<qint64>::min()}}) {
    setOption(index, "MaxRulerLength", reported);
    const auto instrument = std::make_shared<i1Pro>();
    ASSERT_TRUE(instrument->Connect(i1Pro::i1ProHandles().first()));
    EXPECT_EQ(instrument->MaxRulerLength, length) << reported;
    // The device has to be closed again before the next pass connects a new object to the same
    // one.
    instrument->Disconnect();
  }
}

TEST_F(i1ProTest, DisconnectClosesTheDeviceAndDropsThePollerWithTheLastInstrument) {
  const int first = attach(), second = attach("i1Pro3", kAllModes, "2");
  const QList<i1ProLibrary::Handle> handles = i1Pro::i1ProHandles();
  ASSERT_EQ(handles.size(), 2);
  const auto a = std::make_shared<i1Pro>(), b = std::make_shared<i1Pro>();
  // The handles are expected in the order the instruments were attached, so handles[0] belongs to
  // first and handles[1] to second, which the isOpen checks below depend on.
  ASSERT_TRUE(a->Connect(handles[0]));
  ASSERT_TRUE(b->Connect(handles[1]));
  EXPECT_EQ(i1Pro::i1s().size(), 2);
  b->Disconnect();
  EXPECT_FALSE(isOpen(second));
  // One instrument is still connected after b has gone, so the poller has to stay until a is
  // disconnected too.
  EXPECT_TRUE(i1Pro::Poller());
  a->Disconnect();
  EXPECT_FALSE(isOpen(first));
  EXPECT_FALSE(i1Pro::Poller());
  EXPECT_FALSE(i1Pro::i1());
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 2);

  // Nothing open: only Busy is cleared.
  clearCalls();
  // Busy is set by hand to show that a second Disconnect clears it without calling the library or
  // announcing anything.
  a->Busy = true;
  a->Disconnect();
  EXPECT_FALSE(a->Busy);
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 2);
}

TEST_F(i1ProTest, PreferredConditionStaysOneOfTheInstrumentsResultIndexes) {
  const int index = attach();
  ASSERT_NE(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
  const auto instrument = i1Pro::i1();
  // The preferred condition is adjusted as a side effect of asking for the supported ones. With
  // M1;M2 it becomes M1, with M0;M2 M1 is gone and the first entry, M0, takes over, and with M2;M0
  // it stays M0, although M2 now comes first.
  setOption(index, "AvailableResultIndexesKey", "M1;M2");
  EXPECT_EQ(instrument->GetSupportedMConditions(), QStringList({"M1", "M2"}));
  EXPECT_EQ(i1Pro::mcondition(), "M1");
  setOption(index, "AvailableResultIndexesKey", "M0;M2");
  instrument->GetSupportedMConditions();
  EXPECT_EQ(i1Pro::mcondition(), "M0");
  setOption(index, "AvailableResultIndexesKey", "M2;M0");
  instrument->GetSupportedMConditions();
  EXPECT_EQ(i1Pro::mcondition(), "M0");
}

TEST_F(i1ProTest, OnlyTheScanModeSetsStripRecognition) {
  const auto instrument = connectCalibrated();
  // Mode names are accepted in any letter case, and the lower-case one must still set up strip
  // recognition.
  EXPECT_TRUE(instrument->SetMode("reflectancescan"));
  EXPECT_TRUE(called("I1PRO3_SetOption RecognitionKey=RecognitionPositionDark"));
  clearCalls();
  instrument->usingZebra = false;
  EXPECT_TRUE(instrument->SetMode("ReflectanceScan"));
  EXPECT_TRUE(called("I1PRO3_SetOption RecognitionKey=RecognitionBasic"));
  clearCalls();
  EXPECT_TRUE(instrument->SetMode("ReflectanceSpot"));
  // Compares the complete list of calls: a spot mode sets the mode and nothing else.
  EXPECT_EQ(calls(), QStringList("I1PRO3_SetOption MeasurementMode=ReflectanceSpot"));
  EXPECT_FALSE(instrument->SetMode("EmissionScan"));
}

TEST_F(i1ProTest, MissingLibraryConnectsNothing) {
  // With no library to load, connecting and counting answer as if no instrument were there, but
  // ResetALL throws, so its callers have to be ready for that.
  ThirdPartyLibraries::setFolder(QDir::temp().filePath("no-instrument-libraries-here"));
  EXPECT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
  EXPECT_EQ(i1Pro::Geti1ProCount(), 0);
  EXPECT_THROW(i1Pro::ResetALL(), FunctionNotFoundException);
}

// ---- Calibration, poll and readings.

TEST_F(i1ProTest, CalibrationStateFollowsTheTimeLeft) {
  const int index = attach();
  ASSERT_NE(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
  const auto instrument = i1Pro::i1();
  // The limit is five minutes: 300 seconds left no longer count as calibrated, 301 do. An
  // instrument therefore stops reading by its button before its calibration has fully run out.
  for (const auto& [seconds, calibrated] : QList<std::pair<int, bool>>{{0, false}, {300, false}, {301, true}}) {
    setCalibrationSeconds(index, seconds);
    EXPECT_EQ(instrument->Calibrated(), calibrated) << seconds;
  }
  setCalibrationSeconds(index, 0);
  EXPECT_TRUE(instrument->Calibrate(true));
  EXPECT_TRUE(instrument->Calibrated());
  EXPECT_FALSE(instrument->Busy);
  sim<void (*)(qint32, qint32)>("SimI1Pro_FailCalibration")(index, 54);
  EXPECT_FALSE(instrument->Calibrate(true));
  EXPECT_EQ(instrument->lastErrorMessage, "Not on white tile");

  // An instrument that was never connected has to give up before it reaches the library.
  i1Pro closed;
  clearCalls();
  EXPECT_FALSE(closed.Calibrate(true));
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(i1ProTest, ButtonOfAnUncalibratedInstrumentIsIgnored) {
  const auto instrument = connectCalibrated();
  setCalibrationSeconds(0, 0);
  press(0);
  // Polling directly makes the outcome certain when the call returns; there is no announcement
  // whose absence could be waited for.
  i1Pro::Poll();
  EXPECT_FALSE(called("I1PRO3_TriggerMeasurement"));
  EXPECT_TRUE(log.events.isEmpty());
  EXPECT_EQ(i1Pro::i1(), instrument);
}

TEST_F(i1ProTest, SpotReadingIsOneMeasurementOfEveryCondition) {
  connectCalibrated();
  press(0);
  // Poll() is not called here. Waiting runs the event loop, so the reading can only come from the
  // driver's own timer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.measurements.isEmpty(); }, kPatienceMilliseconds)) << "the poller picks it up";
  const cmSpectralSet& reading = log.measurements.first();
  EXPECT_TRUE(reading.HardwareDriven);
  ASSERT_EQ(reading.Values.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& spectral = reading.Values[i];
    const QString condition = QString("M%1").arg(i);
    EXPECT_EQ(spectral->MeasurementMode, condition);
    EXPECT_EQ(spectral->DeviceName, "i1Pro 3");
    EXPECT_EQ(spectral->aperture, T7NCM::apertures::mm4_5);
    EXPECT_EQ(spectral->DeviceSN, "1012345");
    EXPECT_EQ(spectral->calibrationStatus, VEXO::CalibrationStatus::Plus);
    // Comparing for equality is sound because every float fits into a double exactly; the value is
    // widened once on each side and never rounded.
    EXPECT_EQ(spectral->CoordinateAtIndex(20), double(reflectance(0, condition.toLatin1(), 20)));
  }
  EXPECT_FALSE(called("I1PRO3_SetOption PatchesPerLine"));
  // The conditions are read one after the other by switching this option, so the last call must
  // put it back. Otherwise the instrument would stay at M2.
  EXPECT_TRUE(calls().endsWith("I1PRO3_SetOption ResultIndexKey=M0")) << "left at the preferred condition";
  EXPECT_FALSE(i1Pro::i1()->Busy);
  EXPECT_FALSE(i1Pro::inMeasure());
}

TEST_F(i1ProTest, StripReadingIsOneScanInPatchOrder) {
  const auto instrument = connectCalibrated("ReflectanceScan");
  // The row is set to 24 patches but the simulated strip holds 12, so the scan must have as many
  // entries as were read, not as many as were asked for.
  instrument->PatchesPerRow = 24;
  sim<void (*)(qint32, qint32)>("SimI1Pro_SetScanPatches")(0, 12);
  // Declared before the listener that writes to it, so it outlives that listener at the end of the
  // test.
  QList<cmSpectralSet> scan;
  T7NDevice::Notifier catcher;
  catcher.ScanAvailable = [&](const QList<cmSpectralSet>& sets) {
    scan = sets;
    return true;
  };
  catcher.Register();
  press(0);
  i1Pro::Poll();
  EXPECT_TRUE(called("I1PRO3_SetOption PatchesPerLine=24"));
  ASSERT_EQ(scan.size(), 12);
  // The first and last patch are enough to notice a reversed or shifted order. Values[1] is M1, as
  // the conditions come in the order M0, M1, M2.
  for (int patch : {0, 11}) {
    EXPECT_TRUE(scan[patch].HardwareDriven);
    EXPECT_EQ(scan[patch].Values[1]->CoordinateAtIndex(3), double(reflectance(patch, "M1", 3)));
  }
}

TEST_F(i1ProTest, PatchCountBeyondTheRulerIsRefusedAndTheScanReadsTheLineItHas) {
  const auto instrument = connectCalibrated("ReflectanceScan");
  // The operand is widened before the shift, since shifting a 32-bit integer by 40 is undefined.
  // The result, 1099511627776, has to reach the library whole and not cut to 32 bits.
  instrument->PatchesPerRow = qint64(1) << 40;
  press(0);
  i1Pro::Poll();
  EXPECT_TRUE(called("I1PRO3_SetOption PatchesPerLine=1099511627776"));
  // The line consists of a single patch, which is announced as a measurement and not as a scan.
  EXPECT_EQ(log.events, QStringList("MeasurementAvailable M0,M1,M2"));
}

TEST_F(i1ProTest, ConditionsAreTrimmedAndEmptyOnesDropped) {
  connectCalibrated();
  // Splitting at the semicolons gives " M0 ", a blank and "M2". Untrimmed, the first would not
  // match a condition, and the blank would be read as one of its own.
  setOption(0, "AvailableResultIndexesKey", " M0 ; ;M2");
  press(0);
  i1Pro::Poll();
  ASSERT_EQ(log.events, QStringList("MeasurementAvailable M0,M2"));
}

TEST_F(i1ProTest, EmissionAndAmbientReadingsHaveOneSpectrumEach) {
  connectCalibrated("EmissionSpot", "i1Pro3(LA)");
  press(0);
  i1Pro::Poll();
  // The mode can be changed between readings without connecting again. Both kinds of light reading
  // carry a name of their own in place of an M condition.
  i1Pro::i1()->SetMode("AmbientLightSpot");
  press(0);
  i1Pro::Poll();
  ASSERT_EQ(log.events, QStringList({"MeasurementAvailable Emission", "MeasurementAvailable Ambient"}));
  EXPECT_EQ(log.measurements.first().Values.first()->DeviceName, "i1Pro 3 Plus");
  EXPECT_EQ(log.measurements.first().Values.first()->aperture, T7NCM::apertures::mm8);
}

TEST_F(i1ProTest, FailedTriggerOrSpectrumReadsLessOrNothing) {
  const auto instrument = connectCalibrated();
  // Any number but 0 would do: it makes visible that a failed trigger starts the count of passes
  // over.
  instrument->pass = 4;
  sim<void (*)(qint32, qint32)>("SimI1Pro_FailTrigger")(0, 65);
  press(0);
  i1Pro::Poll();
  EXPECT_TRUE(log.events.isEmpty());
  EXPECT_EQ(instrument->pass, 0);
  EXPECT_EQ(instrument->lastErrorMessage, "User timeout");
  EXPECT_FALSE(i1Pro::inMeasure());

  // A result of 0 means success, so the trigger works again and only the condition set next can
  // fail.
  sim<void (*)(qint32, qint32)>("SimI1Pro_FailTrigger")(0, 0);
  sim<void (*)(qint32, const char*)>("SimI1Pro_FailCondition")(0, "M1");
  press(0);
  i1Pro::Poll();
  // A condition that cannot be read costs its own spectrum only; M0 and M2 are still announced
  // together.
  EXPECT_EQ(log.events, QStringList("MeasurementAvailable M0,M2"));
}

TEST_F(i1ProTest, AutomatedMeasurementReadsOnlyInSpotModes) {
  const auto instrument = connectCalibrated("ReflectanceScan");
  // The method returns false in every case here, whether it read or not, so the result says
  // nothing and the tests look at the calls and the log instead.
  EXPECT_FALSE(instrument->AutomatedMeasurementCalled());
  EXPECT_FALSE(called("I1PRO3_TriggerMeasurement"));
  instrument->SetMode("ReflectanceSpot");
  EXPECT_FALSE(instrument->AutomatedMeasurementCalled());
  EXPECT_EQ(log.count("MeasurementAvailable"), 1);
  // With its calibration about to run out the instrument still reads when asked, and says so.
  setCalibrationSeconds(0, 200);
  EXPECT_FALSE(instrument->AutomatedMeasurementCalled());
  ASSERT_EQ(log.measurements.size(), 2);
  EXPECT_EQ(log.measurements.first().Values.first()->calibrationStatus, VEXO::CalibrationStatus::Plus);
  for (const auto& spectral : log.measurements.last().Values)
    EXPECT_EQ(spectral->calibrationStatus, VEXO::CalibrationStatus::Minus);
}

TEST_F(i1ProTest, ListenerThatFailsDoesNotStopThePoll) {
  connectCalibrated();
  T7NDevice::Notifier failing;
  // The exception is thrown inside the poll, so Poll() has to catch it and still clear Busy; a
  // flag left set would make the instrument look occupied for good.
  failing.MeasurementAvailable = [](const cmSpectralSet&) -> bool { throw RuntimeException("listener failed"); };
  failing.Register();
  press(0);
  i1Pro::Poll();
  EXPECT_FALSE(i1Pro::i1()->Busy);
  failing.Deregister();
  press(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log.measurements.isEmpty(); }, kPatienceMilliseconds));
}

TEST_F(i1ProTest, LostInstrumentIsClosedForgottenAndAnnouncedOnce) {
  // The test keeps its own shared pointer, so the object can still be examined after the driver
  // has let go of it.
  const auto instrument = connectCalibrated();
  int disconnectedEvents = 0;
  instrument->Disconnected = [&] { ++disconnectedEvents; };
  unplug(0);
  // Nothing reports the loss directly; it is noticed on one of the timer's next polls, so the test
  // waits until there is no current instrument.
  ASSERT_TRUE(QTest::qWaitFor([] { return !i1Pro::i1(); }, kPatienceMilliseconds));
  EXPECT_EQ(disconnectedEvents, 1);
  EXPECT_EQ(log.events, QStringList("ThirdPartyStatusChanged"));
  EXPECT_TRUE(called("I1PRO3_CloseDevice"));
  EXPECT_TRUE(i1Pro::i1s().isEmpty());
  // Losing the last instrument keeps the poller, whereas disconnecting it on purpose drops it.
  ASSERT_TRUE(i1Pro::Poller());
  EXPECT_TRUE(i1Pro::Poller()->isActive()) << "the poller keeps running, with no instrument to poll";
  EXPECT_EQ(log.events.size(), 1);
  EXPECT_FALSE(i1Pro::Hasi1Pro());
}

TEST_F(i1ProTest, InstrumentUnpluggedMidReadingAnnouncesNothingAndIsLost) {
  const auto instrument = connectCalibrated();
  // The reading would take 20 seconds, but the test waits at most 10, so an instrument lost in
  // time proves that the unplug ended it.
  setDelay("measure", 2 * kPatienceMilliseconds);  // only the unplug ends the reading in time
  // The cable is pulled from another thread while the poll waits for the reading.
  std::thread operatorsHand([this] {
    if (waitForWork(0)) unplug(0);
  });
  press(0);
  const bool lost = eventually([] { return !i1Pro::i1(); }, kPatienceMilliseconds);
  // Joined before the ASSERT: if that left the test early, destroying a thread that was not joined
  // would terminate the whole program.
  operatorsHand.join();
  ASSERT_TRUE(lost);
  EXPECT_TRUE(called("I1PRO3_TriggerMeasurement"));
  EXPECT_EQ(instrument->lastErrorMessage, "Device not connected");
  // The aborted reading must leave no measurement behind, not even a partial one; the change of
  // status is the only event.
  EXPECT_EQ(log.events, QStringList("ThirdPartyStatusChanged"));
  EXPECT_FALSE(instrument->Handle);
  EXPECT_FALSE(i1Pro::inMeasure());
  EXPECT_FALSE(i1Pro::Hasi1Pro());
}
