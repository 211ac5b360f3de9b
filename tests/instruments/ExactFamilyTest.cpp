/*
 * Runs the same tests on both instrument families, each against a simulated library that records
 * the calls it receives and can be told to refuse, delay or unplug. A test sets up the simulator,
 * acts through the family's class, then compares the recorded calls with the announcements noted
 * by the listener. Readings arrive in two ways: by the instrument's own poll while events run, or
 * by a direct CheckDataReady, which lets a test decide when the data is fetched. The current
 * instrument is static and outlives a test, so it is disconnected and the simulator reset
 * afterwards.
 */
#include <QLibrary>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include "colour/cmSpectral.h"
#include "instruments/ExactFamily.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

namespace {

// Long enough for anything the simulated instrument is waited for.
constexpr int kPatienceMilliseconds = 10000;

// The simulated X-Rite library of one family, reached through its test-only exports.
template <class Family>
class ExactSimulator {
public:
  void reset() { mLibrary.resetQuickly("SimExact_"); }
  // A step the library does not accept fails the test, so a misspelt name can't pass as no delay.
  void setDelay(const char* step, qint32 milliseconds) {
    EXPECT_TRUE(call<bool (*)(const char*, qint32)>("SimExact_SetDelay")(step, milliseconds)) << step;
  }
  void setPlugged(bool plugged) { call<void (*)(quint8)>("SimExact_SetPlugged")(plugged); }
  void failConnects(int count) { call<void (*)(qint32)>("SimExact_FailConnects")(count); }
  void setReply(const char* command, const char* reply) { call<void (*)(const char*, const char*)>("SimExact_SetReply")(command, reply); }
  void setOption(const char* name, const char* value) { call<void (*)(const char*, const char*)>("SimExact_SetOptionValue")(name, value); }
  void defineSetting(const char* name, const char* allowed, const char* value) {
    call<void (*)(const char*, const char*, const char*)>("SimExact_DefineSetting")(name, allowed, value);
  }
  // The sets are names joined by semicolons, and their position is the index that setValue takes;
  // an empty text means a reading without sets.
  void setReadingShape(const char* sets, int bands) { call<void (*)(const char*, qint32)>("SimExact_SetReadingShape")(sets, bands); }
  // The library gives percent and the colour classes hold fractions, so 85.3 here is read back as
  // 0.853.
  void setValue(int set, int band, float percent) { call<void (*)(qint32, qint32, float)>("SimExact_SetSpectralValue")(set, band, percent); }
  // The operator measures; the reading is still under way on return.
  void startReading() { call<void (*)()>("SimExact_TakeReading")(); }
  // The operator measures and the instrument holds the reading on return; no event runs
  // meanwhile, so no poll picks it up first.
  void takeReading() {
    startReading();
    waitUntilIdle();
  }
  // Blocks inside the library without running Qt events, so the poll timer can't fire meanwhile.
  // Replacing it with an event-running wait would let the poll take the reading before the test
  // does.
  void waitUntilIdle() { EXPECT_TRUE(call<quint8 (*)(qint32)>("SimExact_WaitUntilIdle")(kPatienceMilliseconds)); }
  void setCalibrationStatus(int status) { call<void (*)(qint32)>("SimExact_SetCalibrationStatus")(status); }
  void setScanPrepared(bool prepared) { call<void (*)(quint8)>("SimExact_SetScanPrepared")(prepared); }
  void setScanConfigAccepted(bool accepted) { call<void (*)(quint8)>("SimExact_SetScanConfigAccepted")(accepted); }
  // The operator ends the strip; its samples are there on return.
  bool finishScan() {
    // Tells whether a scan was really running, which a test uses as proof that the scan had been
    // started.
    const bool scanning = call<quint8 (*)()>("SimExact_FinishScan")() != 0;
    waitUntilIdle();
    return scanning;
  }
  QString display() { return QString::fromUtf8(call<const char* (*)()>("SimExact_Display")()); }
  QStringList calls() { return QString::fromUtf8(call<const char* (*)()>("SimExact_Calls")()).split('\n', Qt::SkipEmptyParts); }
  void clearCalls() { call<void (*)()>("SimExact_ClearCalls")(); }
  // Compares whole lines, so "Connect" does not count "Disconnect", and a command counts only
  // together with its "Execute " prefix.
  int count(const QString& call) { return int(calls().count(call)); }
  // The commands the instrument received, in order.
  QStringList commands() {
    QStringList sent;
    // Dropping 8 characters removes "Execute " and leaves the command as it was sent.
    for (const QString& line : calls())
      if (line.startsWith("Execute ")) sent << line.mid(8);
    return sent;
  }

private:
  // The pointer type named by the caller decides how arguments and result are passed, so it must
  // match the export exactly.
  template <class Function>
  Function call(const char* name) {
    return mLibrary.call<Function>(name);
  }

  SimulatedLibrary mLibrary{Family::kLibrary};
};

}  // namespace

// Both families against their simulated libraries, with a listener that writes down every
// announcement. Whatever a test connects is disconnected afterwards.
template <class Family>
class ExactFamilyTest : public ::testing::Test {
protected:
  // Resets before the test as well as after it, so that neither settings nor recorded calls of an
  // earlier test carry over.
  void SetUp() override {
    simulator = std::make_unique<ExactSimulator<Family>>();
    simulator->reset();
  }

  void TearDown() override {
    // The local shared pointer keeps the instance alive while DisconnectExact gives up the static
    // one.
    if (const auto current = Family::currentExact()) current->DisconnectExact();
    simulator->reset();
  }

  // Clears calls and announcements after connecting, so a test counts from zero and the connecting
  // itself does not show up in its numbers.
  std::shared_ptr<Family> connect() {
    EXPECT_TRUE(Family::ConnectAnExact());
    simulator->clearCalls();
    log.clear();
    return Family::currentExact();
  }

  // Lets events run while it waits, so the reading has to come through the poll. The count is of
  // readings noted since the log was last cleared.
  bool waitForMeasurements(int count) {
    return eventually([&] { return log.measurements.size() >= count; }, kPatienceMilliseconds);
  }

  // Declared first so that it is in place before the simulator opens its library and is destroyed
  // after it.
  StandInLibraryFolder mFolder;
  std::unique_ptr<ExactSimulator<Family>> simulator;
  EventLog log;
};

using Families = ::testing::Types<eXact2, eXact>;
// The tests are templates whose base class depends on the family, which is why they reach the
// fixture's members through "this->".
TYPED_TEST_SUITE(ExactFamilyTest, Families);

// ---- Connection and control.

TYPED_TEST(ExactFamilyTest, SecondConnectAttemptSucceedsAndPreparesTheInstrument) {
  // One refusal is made up for by a second attempt inside the same call, hence the two Connect
  // calls for one announcement.
  this->simulator->failConnects(1);
  ASSERT_TRUE(TypeParam::ConnectAnExact());
  ASSERT_TRUE(TypeParam::currentExact());
  EXPECT_EQ(this->simulator->count("Connect"), 2);
  const QStringList commands = this->simulator->commands();
  ASSERT_GE(commands.size(), 2);
  EXPECT_EQ(commands.at(0), "Menu Go SpotOpen");
  // A blank would end the argument of the command, so it travels as an escape; the display shows
  // that the instrument turns it back.
  EXPECT_EQ(commands.at(1), "MENU Prompt DISPLAY Vexo\\u0020Orvel");
  EXPECT_EQ(this->simulator->display(), "Vexo Orvel");
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 1);
  EXPECT_EQ(TypeParam::currentExact()->CurrentMode, "ReflectanceSpot");
  // The first poll follows a second later.
  this->simulator->clearCalls();
  EXPECT_TRUE(eventually([&] { return this->simulator->count("IsDataReady") > 0; }, kPatienceMilliseconds));
}

TYPED_TEST(ExactFamilyTest, TwoRefusedConnectionsLeaveNothingCurrentAndAnnounceOnce) {
  // After the second refusal the call gives up: no third attempt, no command to an instrument that
  // is not there, and no instance left behind.
  this->simulator->failConnects(2);
  EXPECT_FALSE(TypeParam::ConnectAnExact());
  EXPECT_FALSE(TypeParam::currentExact());
  EXPECT_EQ(this->simulator->count("Connect"), 2);
  EXPECT_TRUE(this->simulator->commands().isEmpty());
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 1);
}

TYPED_TEST(ExactFamilyTest, ConnectingAgainReplacesTheCurrentInstrument) {
  auto first = this->connect();
  // The weak pointer shows that the test's own pointer was the last holder: had anything else kept
  // the old instance, it would not expire on reset.
  const std::weak_ptr<TypeParam> firstAlive = first;
  ASSERT_TRUE(TypeParam::ConnectAnExact());
  const QStringList commands = this->simulator->commands();
  // The old instrument gets its prompt cleared and its home menu back before its connection is
  // closed.
  EXPECT_EQ(commands.mid(0, 2), QStringList({"MENU Prompt CLEAR", "MENU GO HOME"}));
  EXPECT_EQ(this->simulator->count("Disconnect"), 1);
  EXPECT_NE(TypeParam::currentExact(), first);
  // The old instance still has a holder here; letting it go announces its end.
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 1);
  first.reset();
  EXPECT_TRUE(firstAlive.expired());
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 2);
  EXPECT_TRUE(TypeParam::isConnected()) << "an old instance's end leaves its successor connected";
}

// Disconnecting still succeeds on an unplugged instrument, but the library's Disconnect is not
// called, and there is a single announcement.
TYPED_TEST(ExactFamilyTest, DisconnectingAGoneInstrumentOnlyForgetsIt) {
  this->connect();
  this->simulator->setPlugged(false);
  EXPECT_FALSE(TypeParam::isConnected());
  EXPECT_TRUE(TypeParam::currentExact());
  // The temporary shared pointer holds the instance until the statement ends, although the call
  // itself removes it as the current one.
  EXPECT_TRUE(TypeParam::currentExact()->DisconnectExact());
  EXPECT_FALSE(TypeParam::currentExact());
  EXPECT_EQ(this->simulator->count("Disconnect"), 0);
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 1);
  EXPECT_FALSE(TypeParam::isPolling()) << "the poll was cancelled";
}

TYPED_TEST(ExactFamilyTest, PromptWritesBlanksAndLineEndsAsEscapes) {
  const auto instrument = this->connect();
  const QList<std::pair<QString, QString>> cases = {
      {"", "CLEAR"},
      {"   ", "CLEAR"},
      {"\r\n", "CLEAR"},
      {"two words", "DISPLAY two\\u0020words"},
      {"a\r\nb", "DISPLAY a\\u000Db"},
      {"a\nb\rc", "DISPLAY a\\u000Db\\u000Dc"},
  };
  for (const auto& [text, argument] : cases) {
    this->simulator->clearCalls();
    EXPECT_TRUE(instrument->Prompt(text));
    EXPECT_EQ(this->simulator->commands(), QStringList("MENU Prompt " + argument)) << text.toStdString();
  }
  // The result depends on the instrument's reply: neither an empty one nor "OK" is taken as
  // success.
  this->simulator->setReply("MENU Prompt CLEAR", "");
  EXPECT_FALSE(instrument->Prompt(""));
  this->simulator->setReply("MENU Prompt CLEAR", "OK");
  EXPECT_FALSE(instrument->Prompt(""));
}

TYPED_TEST(ExactFamilyTest, NotConnectedAnswersItsFixedValuesWithoutCommands) {
  EXPECT_FALSE(TypeParam::isConnected());
  EXPECT_EQ(this->simulator->count("IsConnected"), 0) << "no current instance: the library is not asked";
  const auto instrument = this->connect();
  // Unplugging leaves the instance current, so its methods can still be called and must answer
  // without reaching for the instrument.
  this->simulator->setPlugged(false);
  this->simulator->clearCalls();
  EXPECT_EQ(instrument->ExecuteCommand("MENU GO HOME"), "");
  EXPECT_EQ(instrument->CalStatus(), -1);
  EXPECT_EQ(instrument->GetFilterPosition(), -1);
  EXPECT_EQ(instrument->GetSN(), "");
  EXPECT_EQ(instrument->LastErrorCode(), 0);
  EXPECT_EQ(instrument->LastErrorString(), "not connected");
  EXPECT_FALSE(instrument->NetprofilerExpirationDate().isValid());
  // This follows from the filter position being -1 here: the list M0, M2, M3 belongs to position
  // 0.
  EXPECT_EQ(instrument->MeasurementModes(), QStringList("M1"));
  EXPECT_FALSE(instrument->GetReflectance(0));
  EXPECT_EQ(instrument->ScanStatus(), 0);
  EXPECT_EQ(this->simulator->commands(), QStringList());
  EXPECT_EQ(this->simulator->count("GetSerialNum") + this->simulator->count("GetCalStatus"), 0);
  // The library's version is asked whatever the connection.
  EXPECT_EQ(instrument->getFirmware(), TypeParam::kFirstGeneration ? "1.8.4" : "2.3.1");
}

// The library is looked up when the first export is needed, so the failure comes out of
// ConnectAnExact and names both what was sought and where.
TYPED_TEST(ExactFamilyTest, MissingLibraryFailsNamingExportAndLibrary) {
  ThirdPartyLibraries::setFolder(QDir::temp().filePath("no-instrument-libraries-here"));
  try {
    TypeParam::ConnectAnExact();
    FAIL() << "connected without a library";
  } catch (const FunctionNotFoundException& failure) {
    EXPECT_TRUE(failure.message().contains("\"Connect\"")) << failure.what();
    EXPECT_TRUE(failure.message().contains(QLatin1String(TypeParam::kLibrary))) << failure.what();
  }
  EXPECT_FALSE(TypeParam::currentExact());
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 0) << "an instance that can't reach its library ends quietly";
}

// ---- Settings, status and device information.

TYPED_TEST(ExactFamilyTest, ApertureComesFromTheMeasurementAreaSetting) {
  const auto instrument = this->connect();
  // The number may have a point or a comma, the unit any letter case and no blank before it. A
  // size without an entry of its own, such as 4.5, is not rounded to a neighbour but counts as not
  // recorded.
  const QList<std::pair<const char*, T7NCM::apertures>> cases = {
      {"1.5 mm", T7NCM::apertures::mm1_5},    {"2,0 mm", T7NCM::apertures::Small2mm},
      {"4mm", T7NCM::apertures::mm4},         {"6 MM", T7NCM::apertures::mm6},
      {"4.5 mm", T7NCM::apertures::NotRecorded}, {"", T7NCM::apertures::NotRecorded},
      {"abc", T7NCM::apertures::NotRecorded},
  };
  for (const auto& [setting, aperture] : cases) {
    this->simulator->setOption("Measurement_Area", setting);
    EXPECT_EQ(instrument->getAperture(), aperture) << setting;
  }
}

TYPED_TEST(ExactFamilyTest, FilterPositionIsTheWholeNumberAtTheStartOfTheReply) {
  const auto instrument = this->connect();
  constexpr qint64 most = std::numeric_limits<qint64>::max(), least = std::numeric_limits<qint64>::min();
  // Fractions are cut towards zero, so 1.9 gives 1 and -1.9 gives -1. A number beyond the range
  // stops at the nearest limit, even 9e999, which no double can hold, and text without a leading
  // number gives 0.
  const QList<std::pair<const char*, qint64>> cases = {{"2", 2},         {"1.9", 1},       {"", 0},
                                                       {"x1", 0},        {"-1.9", -1},     {"1e30", most},
                                                       {"-1e30", least}, {"9e999", most}};
  for (const auto& [reply, position] : cases) {
    this->simulator->setReply("MEAS GET FILTERPOSITION", reply);
    EXPECT_EQ(instrument->GetFilterPosition(), position) << reply;
  }
  this->simulator->setReply("MEAS GET FILTERPOSITION", "0");
  // Position 0 offers the three modes other than M1, and position 1 offers M1 alone.
  EXPECT_EQ(instrument->MeasurementModes(), QStringList({"M0", "M2", "M3"}));
  this->simulator->setReply("MEAS GET FILTERPOSITION", "1");
  EXPECT_EQ(instrument->MeasurementModes(), QStringList({"M1"}));
}

TYPED_TEST(ExactFamilyTest, SettingsListsSplitAtSemicolonsKeepingEmptyPieces) {
  const auto instrument = this->connect();
  EXPECT_EQ(TypeParam::AvailableSettings(), QStringList({"Measurement_Area", "NetProfiler", "Density_Status", "Beeper"}));
  // The semicolon at the end makes a third, empty piece, which is kept. A setting whose list is
  // blank gives no pieces at all, not one empty piece.
  this->simulator->defineSetting("Odd", "A;B;", "A");
  this->simulator->defineSetting("Blank", "  ", "");
  EXPECT_EQ(TypeParam::SettingOption("Odd"), QStringList({"A", "B", ""}));
  EXPECT_EQ(TypeParam::SettingOption("Blank"), QStringList());
  EXPECT_TRUE(instrument->Option("Beeper", "off"));
  EXPECT_EQ(instrument->Option("Beeper"), "off");
  // A value outside the setting's list is refused, which the return value tells.
  EXPECT_FALSE(instrument->Option("Beeper", "loud"));
  // Just the word "off", trimmed and in any letter case, means off; an empty or unknown value
  // counts as on.
  for (const auto& [value, on] : QList<std::pair<const char*, bool>>{{"Off", false}, {" off ", false}, {"OFF", false},
                                                                     {"on", true}, {"", true}, {"maybe", true}}) {
    this->simulator->setOption("NetProfiler", value);
    EXPECT_EQ(instrument->NetProfilerOn(), on) << value;
  }
}

TYPED_TEST(ExactFamilyTest, LastErrorStringIsOkWithoutAskingWhenTheCodeIsZero) {
  const auto instrument = this->connect();
  EXPECT_EQ(instrument->LastErrorString(), "OK");
  EXPECT_EQ(this->simulator->count("GetLastErrorString"), 0);
  // An unknown command makes the simulator hold an error, so the code is no longer zero and the
  // text has to come from the library.
  instrument->ExecuteCommand("NO SUCH COMMAND");
  EXPECT_EQ(instrument->LastErrorCode(), 3);
  EXPECT_EQ(instrument->LastErrorString(), "Unknown command");
}

TYPED_TEST(ExactFamilyTest, NetProfilerExpiryIsATimeAndADateOrNothing) {
  const auto instrument = this->connect();
  // The time comes first and the date after it as month/day/year, with 25 read as 2025. The result
  // is in local time.
  this->simulator->setReply("NETPROFILER GET EXPIRATIONDATE", "13:45:10 06/30/25");
  EXPECT_EQ(instrument->NetprofilerExpirationDate(), QDateTime(QDate(2025, 6, 30), QTime(13, 45, 10), Qt::LocalTime));
  // Two blanks between the parts make three pieces instead of two and are refused, as is a day the
  // calendar lacks, such as February 30. The huge year must end as an invalid date too.
  for (const char* reply : {"13:45:10", "13:45:10  06/30/25", "a b c", "", "13:4x:10 06/30/25", "13:45:10 02/30/25",
                            "13:45:10 06/30/2147483647"}) {
    this->simulator->setReply("NETPROFILER GET EXPIRATIONDATE", reply);
    EXPECT_FALSE(instrument->NetprofilerExpirationDate().isValid()) << reply;
  }
}

// Stands outside the typed fixture because it needs both families connected at once; it therefore
// does the resetting and disconnecting itself.
TEST(ExactNetProfilerTest, FirstGenerationTidiesTheStateAndTheSecondPassesItOn) {
  // Declared before the simulators so that it outlives them.
  const StandInLibraryFolder folder;
  ExactSimulator<eXact> first;
  ExactSimulator<eXact2> second;
  first.reset();
  second.reset();
  ASSERT_TRUE(eXact::ConnectAnExact());
  ASSERT_TRUE(eXact2::ConnectAnExact());
  EXPECT_TRUE(eXact::currentExact() && eXact2::currentExact()) << "the families are independent";
  // The first generation needs three pieces split at blanks: "OK valid" has two and gives "NA",
  // while "ok  x" passes because the double blank makes an empty middle piece. The first word
  // stays as it came and the later ones get a capital. A state starting with EMPTY is "NA"
  // whatever follows.
  const QList<std::pair<const char*, QString>> cases = {
      {"EMPTY x y", "NA"}, {"OK valid", "NA"}, {"OK valid until", "OK Valid Until"}, {"ok  x", "ok  X"}};
  for (const auto& [reply, state] : cases) {
    first.setReply("NETPROFILER GET STATE", reply);
    second.setReply("NETPROFILER GET STATE", reply);
    EXPECT_EQ(eXact::currentExact()->NetProfilerState(), state) << reply;
    EXPECT_EQ(eXact2::currentExact()->NetProfilerState(), reply);
  }
  first.setPlugged(false);
  EXPECT_EQ(eXact::currentExact()->NetProfilerState(), "NA");
  EXPECT_FALSE(eXact::currentExact()->calibrated());
  eXact::currentExact()->DisconnectExact();
  eXact2::currentExact()->DisconnectExact();
  first.reset();
  second.reset();
}

// ---- Measurements and strip scans.

TYPED_TEST(ExactFamilyTest, ReadingOnTheInstrumentIsAnnouncedWithItsIdentity) {
  this->connect();
  // The sets are given out of order on purpose: the announced reading must have them sorted by
  // mode, with the values still belonging to their own set.
  this->simulator->setReadingShape("M2;M0;M1", 36);
  this->simulator->setValue(1, 0, 85.3f);
  this->simulator->setOption("Measurement_Area", "4 mm");
  this->simulator->takeReading();
  ASSERT_TRUE(this->waitForMeasurements(1));
  const cmSpectralSet& reading = this->log.measurements.first();
  EXPECT_TRUE(reading.HardwareDriven);
  ASSERT_EQ(reading.Values.size(), 3);
  QStringList modes, guids;
  for (const auto& spectral : reading.Values) {
    modes << spectral->MeasurementMode;
    guids << spectral->GUID;
    EXPECT_EQ(spectral->DeviceName, QLatin1String(TypeParam::kDeviceName));
    EXPECT_EQ(spectral->DeviceSN, TypeParam::kFirstGeneration ? "EX-55120" : "EX2-104233");
    EXPECT_EQ(spectral->calibrationStatus, VEXO::CalibrationStatus::Minus);  // never calibrated
    EXPECT_EQ(spectral->aperture, T7NCM::apertures::mm4);
    EXPECT_EQ(spectral->ChannelCount(), 36);
  }
  EXPECT_EQ(modes, QStringList({"M0", "M1", "M2"}));
  // Three identifiers left after removing duplicates means that no two sets share one.
  guids.removeDuplicates();
  EXPECT_EQ(guids.size(), 3);
  // Set 1 of the library is the one named "M0".
  EXPECT_NEAR(reading.Values.first()->CoordinateAtIndex(0), 0.853, 1e-6);
  // The first generation joins the tidied state with the expiry date in the short format of the
  // current locale, so the expected text is built the same way; the second leaves the status
  // empty.
  if constexpr (TypeParam::kFirstGeneration) {
    const QString expiry = QLocale().toString(QDate(2027, 6, 30), QLocale::ShortFormat);
    EXPECT_EQ(reading.Values.first()->NetProfilerStatus, "OK Verified Profile " + expiry);
  } else {
    EXPECT_EQ(reading.Values.first()->NetProfilerStatus, "");
  }
}

TYPED_TEST(ExactFamilyTest, OnlyTheBandCountsOfTheInstrumentsMakeAReading) {
  this->connect();
  // 31 bands are widened to 36; any other count is a faulty library and is not read at all.
  const QList<std::tuple<int, int, int>> cases = {{31, 36, 31}, {36, 36, 36}, {0, 0, 0}, {1, 0, 0}, {40, 0, 0},
                                                  {1000000, 0, 0}, {-3, 0, 0}};
  for (const auto& [bands, channels, valuesRead] : cases) {
    this->simulator->setReadingShape("M1", bands);
    this->simulator->takeReading();
    // Cleared after the reading is taken and before it is fetched, so the count below covers this
    // one fetch.
    this->simulator->clearCalls();
    TypeParam::CheckDataReady();
    ASSERT_EQ(this->log.measurements.size(), channels ? 1 : 0) << bands;
    if (channels) {
      EXPECT_EQ(this->log.measurements.first().Values.first()->ChannelCount(), channels) << bands;
    }
    EXPECT_EQ(this->simulator->count("GetSpectralData"), valuesRead) << bands;
    this->log.clear();
  }
}

TYPED_TEST(ExactFamilyTest, ReadingsCarryTheCalibrationStateTheInstrumentReports) {
  this->connect();
  const auto calibrationOfNextReading = [this] {
    this->log.clear();
    this->simulator->takeReading();
    TypeParam::CheckDataReady();
    // The value 42 equals neither state compared below, so a missing reading shows up as a failed
    // comparison and first() is not called on an empty list.
    return this->log.measurements.isEmpty() ? VEXO::CalibrationStatus(42)
                                            : this->log.measurements.first().Values.first()->calibrationStatus;
  };
  this->simulator->setCalibrationStatus(1);  // never calibrated
  EXPECT_EQ(calibrationOfNextReading(), VEXO::CalibrationStatus::Minus);
  // Calibrating through the instrument's menu changes the state the library reports, and the next
  // reading carries the new one.
  TypeParam::currentExact()->MenuGoCal();
  EXPECT_EQ(calibrationOfNextReading(), VEXO::CalibrationStatus::Plus);
}

TYPED_TEST(ExactFamilyTest, ReadyDataWithoutSetsIsNotAnnouncedAndPollingGoesOn) {
  this->connect();
  this->simulator->setReadingShape("", 36);
  this->simulator->takeReading();
  TypeParam::CheckDataReady();
  EXPECT_TRUE(this->log.measurements.isEmpty());
  // Nor is one of more sets than any instrument measures.
  QStringList sets;
  // Makes 101 set names, M0 to M100, more than is accepted, so the whole reading is dropped and
  // not shortened.
  for (int set = 0; set < 101; ++set) sets << QString("M%1").arg(set);
  this->simulator->setReadingShape(sets.join(';').toLatin1(), 36);
  this->simulator->takeReading();
  TypeParam::CheckDataReady();
  EXPECT_TRUE(this->log.measurements.isEmpty());
  this->simulator->setReadingShape("M0", 36);
  this->simulator->takeReading();
  // No direct check this time: the reading arrives only if the two rejected ones left the timer
  // running.
  EXPECT_TRUE(this->waitForMeasurements(1)) << "the poll carries on by itself";
}

TYPED_TEST(ExactFamilyTest, ListenerThatFailsLosesOneReadingButNotThePoll) {
  this->connect();
  T7NDevice::Notifier failing;
  // The exception must be caught inside CheckDataReady; if it got out, it would end this test at
  // the call below.
  failing.MeasurementAvailable = [](const cmSpectralSet&) -> bool { throw RuntimeException("listener failed"); };
  failing.Register();
  this->simulator->takeReading();
  TypeParam::CheckDataReady();
  EXPECT_TRUE(this->log.measurements.isEmpty());
  failing.Deregister();
  // The failed reading is not offered again, so a fresh one is taken to show that later readings
  // arrive.
  this->simulator->takeReading();
  EXPECT_TRUE(this->waitForMeasurements(1));
}

TYPED_TEST(ExactFamilyTest, UnpluggedInstrumentIsDroppedClosedAndAnnounced) {
  this->connect();
  // Nothing is called on the instrument afterwards: the poll has to notice the loss by itself.
  // Unlike an explicit disconnect of a gone instrument, this way does call the library's
  // Disconnect once.
  this->simulator->setPlugged(false);
  ASSERT_TRUE(eventually([] { return !TypeParam::currentExact(); }, kPatienceMilliseconds));
  EXPECT_EQ(this->log.count("ThirdPartyStatusChanged"), 1);
  EXPECT_EQ(this->simulator->count("Disconnect"), 1);
  EXPECT_FALSE(TypeParam::isPolling()) << "polling ended";
}

TYPED_TEST(ExactFamilyTest, ReadingUnderWayWhenUnpluggedIsNeverDelivered) {
  this->connect();
  // Makes the measurement last long enough for the unplugging to fall in the middle of it.
  this->simulator->setDelay("measure", 200);
  this->simulator->startReading();
  this->simulator->setPlugged(false);
  ASSERT_TRUE(eventually([] { return !TypeParam::currentExact(); }, kPatienceMilliseconds));
  // Compares the whole event list, so a late reading would show as an additional entry.
  EXPECT_EQ(this->log.events, QStringList("ThirdPartyStatusChanged"));

  // Plugged in and connected again while the lost reading would still be measured.
  this->simulator->setPlugged(true);
  ASSERT_TRUE(TypeParam::ConnectAnExact());
  // The second round unplugs and plugs in again at once, leaving little time for the poll to
  // notice; the new connection must still not inherit the reading begun before it.
  this->simulator->startReading();
  this->simulator->setPlugged(false);
  this->simulator->setPlugged(true);
  ASSERT_TRUE(TypeParam::ConnectAnExact());
  // Waits until the time of the lost reading is over, so that an empty result is not just a matter
  // of asking too early.
  this->simulator->waitUntilIdle();
  TypeParam::CheckDataReady();
  EXPECT_TRUE(this->log.measurements.isEmpty());
  EXPECT_TRUE(TypeParam::isConnected());
}

TYPED_TEST(ExactFamilyTest, ScanConfigurationIsSentOnlyWhenTheGeometryChanges) {
  const auto instrument = this->connect();
  // A new instance has the geometry 0 and 0 on both sides: only a start.
  EXPECT_FALSE(instrument->ConfigureScan());
  EXPECT_EQ(this->simulator->count("ScanConfig"), 0);
  EXPECT_EQ(this->simulator->count("ScanStart"), 1);

  // The expected values are what the owner wants, the last ones what the instrument has accepted.
  // A difference between them is what makes ConfigureScan send a configuration.
  instrument->expectedPatches = 12;
  instrument->expectedPatchWidth = 6.5;
  this->simulator->setScanConfigAccepted(false);
  EXPECT_FALSE(instrument->ConfigureScan());
  EXPECT_EQ(instrument->CurrentMode, "ReflectanceScan");
  // A refused configuration is not remembered, so the next call sees a difference again and sends
  // it once more. The mode has already changed to scanning by then.
  EXPECT_EQ(instrument->lastPatchCount, 0);
  EXPECT_EQ(this->simulator->count("ScanStart"), 1);

  this->simulator->setScanConfigAccepted(true);
  this->simulator->setScanPrepared(false);
  EXPECT_FALSE(instrument->ConfigureScan());
  // Accepted and remembered, although the scan could not start; sending and starting are separate
  // steps.
  EXPECT_EQ(instrument->lastPatchCount, 12);
  EXPECT_EQ(instrument->lastPatchWidth, 6.5);
  EXPECT_EQ(this->simulator->count("ScanStart"), 1) << "not prepared: the scan is not started";

  this->simulator->setScanPrepared(true);
  if (!instrument->CanScan()) return;  // the first generation reads no strips
  EXPECT_TRUE(instrument->ConfigureScan());
  // Still two, one refused and one accepted: the third call found the geometry unchanged and went
  // straight to the start.
  EXPECT_EQ(this->simulator->count("ScanConfig"), 2);
  ASSERT_TRUE(this->simulator->finishScan());
  EXPECT_EQ(instrument->ScanGetCount(), 12);
  EXPECT_EQ(instrument->SampleCount(), 12);
  // Samples are numbered from 0, so with 12 patches 11 is the last that can be chosen and 12 is
  // refused.
  EXPECT_TRUE(instrument->setSample(11));
  EXPECT_GT(instrument->SampleData(0, 5), 0);
  EXPECT_FALSE(instrument->setSample(12));
  EXPECT_TRUE(instrument->ClearMeasurements());
  EXPECT_EQ(instrument->SampleCount(), 0);
}

TYPED_TEST(ExactFamilyTest, PaperTaskTellsWhetherTheReadingHasAnM1Set) {
  const auto instrument = this->connect();
  // The name of the set is compared without regard to letter case, so "m1" counts as M1.
  for (const auto& [sets, flag] : QList<std::pair<const char*, const char*>>{{"M0;m1", "1"}, {"M0;M2", "0"}}) {
    this->simulator->setReadingShape(sets, 36);
    this->simulator->takeReading();
    // Set by hand so that the check below shows TaskListPaper clearing it.
    instrument->paperRead = true;
    // The commands that belong to taking the reading must not mix with the two expected from the
    // task list, which are compared as a whole and in order.
    this->simulator->clearCalls();
    instrument->TaskListPaper();
    EXPECT_EQ(this->simulator->commands(), QStringList({QString("TASKLISTPAPER SET ") + flag, "menu go tasklistpaper"}));
    EXPECT_FALSE(instrument->paperRead);
    TypeParam::CheckDataReady();  // the reading itself is announced as any other
  }
}
