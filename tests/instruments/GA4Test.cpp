/*
 * Checks which name=value pairs reach an analytics event, in which order and with which value
 * type. The plain tests call the functions directly, while DeviceInfoTest first connects
 * instruments to simulated libraries and then reads back what AddDeviceInfo appended. The current
 * instrument of a family is shared by the whole process, so that fixture disconnects what a test
 * left connected before it resets the libraries. Expected texts end in the type, so a count that
 * turned from qlonglong into double fails even if its number stays the same.
 */
#include <QTemporaryDir>

#include "AnalyticsLog.h"
#include "instruments/ExactFamily.h"
#include "instruments/i1Pro.h"
#include "instruments/MYIRO.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "instruments/VexoGA4Analytics.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

TEST(GA4Test, EventsGoToTheRecorderOnceInstalledUnlessTheirNameIsBlank) {
  GA4::AddEvent("calibration_changed", {{"status", qint64(0)}});  // nothing is installed yet
  {
    // Recording lasts as long as this object, so the enclosing braces decide which calls are
    // recorded.
    AnalyticsLog log;
    GA4::AddEvent("", {{"status", qint64(1)}});
    GA4::AddEvent(" \t ");
    GA4::AddEvent(" device_connected ");
    GA4::AddEvent("calibration_changed",
                  {{"feature", QString("calibration")}, {"ref_temp", 25.5}, {"status", qint64(3)}});
    // A name counts as blank once trimmed, but an accepted name is recorded as given: "
    // device_connected " keeps its own leading space after the separating one, hence two spaces in
    // the expected text.
    EXPECT_EQ(log.records, QStringList({"event  device_connected ", "event calibration_changed"}));
    EXPECT_EQ(log.parameters, QList<QStringList>({{}, {"feature=calibration QString", "ref_temp=25.5 double",
                                                       "status=3 qlonglong"}}));
  }
  GA4::AddEvent("calibration_changed");  // and none once the recorder has gone
}

TEST(GA4Test, WithoutAnInstrumentOnlyTheEngagementTimeAndTheFeatureAreAdded) {
  // The feature is trimmed before use, and one that is blank after trimming drops its pair
  // altogether instead of sending an empty value. The engagement time does not depend on it.
  const QList<std::pair<QString, QStringList>> cases = {
      {"calibration", {"engagement_time_msec=100 qlonglong", "feature=calibration QString"}},
      {" connection ", {"engagement_time_msec=100 qlonglong", "feature=connection QString"}},
      {"   ", {"engagement_time_msec=100 qlonglong"}},
      {"", {"engagement_time_msec=100 qlonglong"}},
  };
  for (const auto& [feature, expected] : cases) {
    GA4::Parameters parameters;
    VexoGA4Analytics::AddDeviceInfo(parameters, feature);
    EXPECT_EQ(rendered(parameters), expected) << feature.toStdString();
  }
  // The caller's own pairs stay first.
  GA4::Parameters parameters = {{"screen_id", QString("calibration")}};
  VexoGA4Analytics::AddDeviceInfo(parameters, "calibration");
  EXPECT_EQ(rendered(parameters), QStringList({"screen_id=calibration QString", "engagement_time_msec=100 qlonglong",
                                               "feature=calibration QString"}));
}

// Instruments of every family over their simulated libraries, the maker's included. Whatever a
// test connects is disconnected afterwards.
class DeviceInfoTest : public SimulatedVexoTest {
protected:
  // The base fixture is set up first and torn down last, so it surrounds the work on the other
  // makers' libraries.
  void SetUp() override {
    SimulatedVexoTest::SetUp();
    mMyiro.call<void (*)()>("SimMyiro_Reset")();
    mI1Pro.resetQuickly("SimI1Pro_");
    for (SimulatedLibrary* exact : {&mExact, &mExact2}) exact->resetQuickly("SimExact_");
    i1Pro::reset();
  }

  // Disconnecting comes before the library resets, so an instrument ends against the same
  // simulated device it was connected to. A family without a current instrument yields null and is
  // skipped.
  void TearDown() override {
    if (const auto current = i1Pro::i1()) current->Disconnect();
    i1Pro::reset();
    if (const auto current = MYIRO::CurrentMYIRO()) current->Disconnect();
    if (const auto current = eXact::currentExact()) current->DisconnectExact();
    if (const auto current = eXact2::currentExact()) current->DisconnectExact();
    mMyiro.call<void (*)()>("SimMyiro_Reset")();
    mI1Pro.call<void (*)()>("SimI1Pro_Reset")();
    for (SimulatedLibrary* exact : {&mExact, &mExact2}) exact->call<void (*)()>("SimExact_Reset")();
    SimulatedVexoTest::TearDown();
  }

  // The instrument's pairs, after the engagement time and the feature.
  static QStringList described() {
    // A fresh list for each call, because AddDeviceInfo appends; a reused one would still hold the
    // pairs of the previous instrument.
    GA4::Parameters parameters;
    VexoGA4Analytics::AddDeviceInfo(parameters, "connection");
    const QStringList pairs = rendered(parameters);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. With no
    // instrument connected the two common pairs are the whole list and the result is empty.
    EXPECT_EQ(pairs.mid(0, 2), QStringList({"engagement_time_msec=100 qlonglong", "feature=connection QString"}));
    return pairs.mid(2);
  }

  std::shared_ptr<MYIRO> connectMyiro() {
    auto instrument = std::make_shared<MYIRO>();
    // An empty port list falls back to an empty port record instead of an out-of-range read.
    EXPECT_TRUE(instrument->Connect(MYIRO::GetDevicePortList(true).value(0, MYIROPortInfo({})), 10));
    return instrument;
  }

  std::shared_ptr<i1Pro> connectI1Pro() {
    // The device is attached before Connect, which takes no port and has to find it by itself.
    mI1Pro.call<qint32 (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")("i1Pro3", "77",
                                                                                       "ReflectanceSpot");
    const auto instrument = std::make_shared<i1Pro>();
    EXPECT_TRUE(instrument->Connect());
    return instrument;
  }

  StandInLibraryFolder mFolder;  // before the libraries, which are found through it
  // Members are destroyed in reverse order, so the folder also outlives the libraries.
  SimulatedLibrary mMyiro{MYIRO::kLibrary};
  SimulatedLibrary mI1Pro{i1Pro::kLibrary};
  SimulatedLibrary mExact{eXact::kLibrary};
  SimulatedLibrary mExact2{eXact2::kLibrary};
};

TEST_F(DeviceInfoTest, TheMakersInstrumentIsDescribedInFull) {
  struct Case {
    VEXO::InterfaceType interface;
    QStringList expected;
  };
  const QList<Case> cases = {
      {VEXO::InterfaceType::Bluetooth,
       {"device_model=Vexo Torvik 2 QString", "aperture=5 mm QString", "device_interface=bluetooth QString",
        "firmware_family=F2.4.1 QString", "battery_percent=80 qlonglong", "life_scan_count=1 qlonglong",
        "ref_temp=25 double"}},
      {VEXO::InterfaceType::USB,
       {"device_model=Vexo Torvik L QString", "aperture=2 mm QString", "device_interface=usb QString",
        "firmware_family=F1.9.0 QString", "battery_percent=100 qlonglong", "life_scan_count=1 qlonglong",
        "ref_temp=25 double"}},
  };
  for (const Case& c : cases) {
    useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
    // A new log for each pass: a MeasurementAvailable left from the Bluetooth pass would end the
    // USB pass's wait before its own reading had arrived.
    EventLog log;
    connectInstrument(log, c.interface);
    VEXO::Measure();
    ASSERT_TRUE(eventually([&] { return log.count("MeasurementAvailable") == 1; }));
    EXPECT_EQ(described(), c.expected);
  }
}

TEST_F(DeviceInfoTest, OnlyTheFirstConnectedFamilyIsDescribed) {
  EventLog log;
  // Families are connected from the last in the search to the first, without disconnecting in
  // between. The expectations therefore spell out the order i1Pro, eXact, eXact2, MYIRO and then
  // the maker's own instrument.
  connectInstrument(log);
  EXPECT_EQ(described().value(0), "device_model=Vexo Torvik 2 QString");

  const auto myiro = connectMyiro();
  EXPECT_EQ(described(),
            QStringList({"device_model=MYIRO 2 QString", "firmware_family=1.10.0 QString", "aperture=2.5 mm QString"}));

  ASSERT_TRUE(eXact2::ConnectAnExact());
  mExact2.call<void (*)(const char*, const char*)>("SimExact_SetOptionValue")("Measurement_Area", "6 mm");
  // The reply is text, yet the pair is expected as the qlonglong 2, so it is converted on the way.
  // The eXact below still reports 4 mm and position 0, as these settings belong to the eXact2
  // library alone.
  mExact2.call<void (*)(const char*, const char*)>("SimExact_SetReply")("MEAS GET FILTERPOSITION", "2");
  const QStringList exact2 = {"device_model=eXact2 QString", "aperture=6 mm QString", "firmware_family=2.3.1 QString",
                              "filter_position=2 qlonglong"};
  EXPECT_EQ(described(), exact2);

  ASSERT_TRUE(eXact::ConnectAnExact());
  EXPECT_EQ(described(), QStringList({"device_model=eXact QString", "aperture=4 mm QString",
                                      "firmware_family=1.8.4 QString", "filter_position=0 qlonglong"}));
  // An eXact that is current but no longer connected does not stop the search.
  mExact.call<void (*)(quint8)>("SimExact_SetPlugged")(false);
  // Makes sure the unplugged eXact is still current; otherwise the next check would pass without
  // exercising the connection test.
  ASSERT_TRUE(eXact::currentExact());
  EXPECT_EQ(described(), exact2);

  const auto i1 = connectI1Pro();
  EXPECT_EQ(described(), QStringList({"device_model=i1Pro3 QString", "aperture=4.5 mm QString"}));
  // An i1Pro found gone is let go of on the way.
  mI1Pro.call<void (*)(qint32)>("SimI1Pro_Unplug")(0);
  EXPECT_EQ(described(), exact2);
  // The test's own pointer keeps the object alive, so its cleared handle can be read after the
  // search dropped it.
  EXPECT_EQ(i1->Handle, nullptr);
}

TEST_F(DeviceInfoTest, ADriverFailurePassesOnWithThePairsAppendedSoFar) {
  const auto i1 = connectI1Pro();
  const QTemporaryDir withoutLibraries;
  // The i1Pro stays current while its library can no longer be found, so describing it throws
  // after the two common pairs were appended.
  ThirdPartyLibraries::setFolder(withoutLibraries.path());
  GA4::Parameters parameters;
  EXPECT_THROW(VexoGA4Analytics::AddDeviceInfo(parameters, "calibration"), FunctionNotFoundException);
  // EXPECT_THROW does not leave the test, so the folder is put back even when that check fails,
  // and TearDown can disconnect through the library again.
  ThirdPartyLibraries::setFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
  EXPECT_EQ(rendered(parameters),
            QStringList({"engagement_time_msec=100 qlonglong", "feature=calibration QString"}));
}

// --- A spot reading outside a colour bar ---------------------------------------------------------

TEST(GA4Test, ASpotReadingIsDescribedByItsInstrumentAndTheToleranceSetsLight) {
  auto spectrum = std::make_shared<cmSpectral>(QList<double>(36, 0.5), QStringLiteral("M1"));
  spectrum->DeviceName = QStringLiteral("Vexo One");
  spectrum->aperture = T7NCM::apertures::Large5mm;
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->defaultIll = QStringLiteral("D65");
  tolerances->defaultMCondition = T7NCM::MeasurementModes::M1;
  GA4::Parameters parameters{{QStringLiteral("source"), QStringLiteral("local")}};
  VexoGA4Analytics::MeasurementToProperties(spectrum, tolerances, QStringLiteral("Library Manager "), {}, parameters);
  // The comparison covers order too: the caller's pair stays first, and the engagement time comes
  // last here, whereas AddDeviceInfo puts it ahead of the device. "Library Manager " becomes
  // "library" despite its capitals and trailing space.
  const GA4::Parameters expected{{"source", "local"},          {"device_model", "Vexo One"},
                                 {"aperture", "5 mm"},         {"illuminant", "D65"},
                                 {"observer", "2"},            {"m_cond", "M1"},
                                 {"patch_type", "spot"},       {"measurement_workflow", "library"},
                                 {"engagement_time_msec", qint64(100)}};
  EXPECT_EQ(parameters, expected);

  // Without a spectrum or a tolerance set nothing is added; without a workflow no identifier.
  VexoGA4Analytics::MeasurementToProperties(nullptr, tolerances, QStringLiteral("x"), {}, parameters);
  VexoGA4Analytics::MeasurementToProperties(spectrum, nullptr, QStringLiteral("x"), {}, parameters);
  EXPECT_EQ(parameters.size(), expected.size());
  // ControlledFeatureID turns an empty name into "other", so the missing pair shows that an empty
  // workflow is handled before that mapping.
  GA4::Parameters unnamed;
  VexoGA4Analytics::MeasurementToProperties(spectrum, tolerances, {}, {}, unnamed);
  EXPECT_FALSE(std::any_of(unnamed.begin(), unnamed.end(), [](const auto& pair) {
    return pair.first == QLatin1String("measurement_workflow");
  }));
}

TEST(GA4Test, EachMeasuringToolHasItsWorkflowIdentifier) {
  // Names are matched whole, after trimming and without regard to case. An identifier is not
  // itself a name: "library" gives "other", so a result must not be passed through the mapping
  // again.
  const std::pair<const char*, const char*> cases[] = {
      {"cmyk calculator", "cmyk_lookup"}, {"CMYK Lookup", "cmyk_lookup"},   {" quick compare ", "quick_compare"},
      {"library lookup", "library"},      {"library manager", "library"},  {"Color Bar", "color_bar"},
      {"", "other"},                      {"   ", "other"},                {"library", "other"},
  };
  for (const auto& [name, identifier] : cases)
    EXPECT_EQ(VexoGA4Analytics::ControlledFeatureID(QString::fromLatin1(name)), QString::fromLatin1(identifier)) << name;
}
