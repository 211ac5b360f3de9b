/*
 * Drives a simulated instrument through whole measurements and checks what a listener hears:
 * status changes, spectra, Lab values and the command the library received. Most tests connect,
 * script the simulated library's next answers as JSON, start a measurement and then wait for the
 * announcements to arrive in the event log. A measurement announces its status twice, at its start
 * and at its end, and the reading follows the second change, so tests wait for both before they
 * look at the results. The log gathers events until it is cleared, which is why counts are taken
 * either after a clear or against an earlier count.
 */
#include <QRegularExpression>

#include "colour/T7NCMToleranceSet.h"
#include "support/InstrumentTestSupport.h"

using T7NCM::MeasurementModes;

class VEXOMeasurementTest : public SimulatedVexoTest {
protected:
  // Measures with the connected instrument and waits for the end of the command.
  void measure(EventLog& log, const QList<MeasurementModes>& conditions) {
    // Two more changes are expected, one for the start and one for the end. With 2 already in the
    // log this waits for 4, so the helper works whether or not the log was cleared. An ASSERT that
    // fails here leaves only this helper, not the calling test.
    const int ends = log.count("measurementStatusChanged") + 2;
    VEXO::Measure(conditions);
    ASSERT_TRUE(eventually([&] { return log.count("measurementStatusChanged") >= ends; }));
    ASSERT_TRUE(driverCallsDrained());  // the reading follows the status change
  }

  // The measure command as the library received it.
  QString lastCommand() {
    // Keeps two outcomes apart: "none" means the library was never asked to measure, while an
    // empty string means it was asked without naming a condition.
    const QStringList all = calls().filter("Device_Measure");
    return all.isEmpty() ? QString("none") : all.last().mid(QString("Device_Measure").size()).trimmed();
  }
};

TEST_F(VEXOMeasurementTest, AReadingBringsOneStampedSpectrumPerCondition) {
  EventLog log;
  connectInstrument(log);
  log.clear();
  VEXO::Measure({MeasurementModes::M0, MeasurementModes::M1, MeasurementModes::M2});
  // Read straight after the call, before waiting for anything: the busy state and its announcement
  // must be in place when Measure returns.
  EXPECT_TRUE(VEXO::isMeasuring());
  EXPECT_EQ(log.events, QStringList({"measurementStatusChanged"}));  // busy before the command leaves
  ASSERT_TRUE(eventually([&] { return log.count("MeasurementAvailable") == 1; }));
  EXPECT_FALSE(VEXO::isMeasuring());
  EXPECT_EQ(log.events, QStringList({"measurementStatusChanged", "measurementStatusChanged",
                                     "MeasurementAvailable M0,M1,M2"}));
  EXPECT_EQ(lastCommand(), R"(["M0","M1","M2"])");
  EXPECT_TRUE(log.onlyOnInterfaceThread);

  const cmSpectralSet& set = log.measurements.first();
  EXPECT_FALSE(set.HardwareDriven);
  for (const auto& spectrum : set.Values) {
    EXPECT_EQ(spectrum->ChannelCount(), 36);
    EXPECT_EQ(spectrum->DeviceName, "Vexo Torvik 2");
    EXPECT_EQ(spectrum->interfacetype, "Ble");
    EXPECT_EQ(spectrum->DeviceSN, "VT2-100042");
    EXPECT_EQ(spectrum->aperture, T7NCM::apertures::Large5mm);  // note "B1-5MM"
    EXPECT_EQ(spectrum->calibrationStatus, VEXO::CalibrationStatus::Minus);  // a calibration is due
    EXPECT_DOUBLE_EQ(spectrum->ReferenceTemperature, 25.0);
    // Accepts 23.89 to 24.51, so the simulated temperature may vary a little between readings.
    EXPECT_NEAR(spectrum->MeasurementTemperature, 24.2, 0.31);
  }
  // Paper with brighteners glows most under M1 and not at all under M2.
  const double m0 = set.getSpectralValueFor("M0")->getNM(450), m1 = set.getSpectralValueFor("M1")->getNM(450),
               m2 = set.getSpectralValueFor("M2")->getNM(450);
  EXPECT_GT(m1, m0);
  EXPECT_GT(m0, m2);
}

// The command repeats the caller's list as given, duplicates included, but the announcement names
// each condition once in ascending order: M2, M0, M2 is sent unchanged and comes back as M0,M2. A
// mode outside the known ones, such as 5, is left out of the command, which then is as empty as
// the one for an empty list.
TEST_F(VEXOMeasurementTest, TheCommandNamesTheConditionsInTheCallersOrder) {
  struct Case {
    QList<MeasurementModes> conditions;
    QString command;
    QString announced;  // the library measures every condition for an empty command
  };
  EventLog log;
  connectInstrument(log);
  for (const Case& c : {Case{{MeasurementModes::M2, MeasurementModes::M0, MeasurementModes::M2}, R"(["M2","M0","M2"])",
                             "MeasurementAvailable M0,M2"},
                        Case{{MeasurementModes::M1}, R"(["M1"])", "MeasurementAvailable M1"},
                        Case{{MeasurementModes(5)}, "", "MeasurementAvailable M0,M1,M2"},
                        Case{{}, "", "MeasurementAvailable M0,M1,M2"}}) {
    // Without this an announcement from an earlier case could satisfy the check below; the last
    // two cases even expect the same text.
    log.clear();
    measure(log, c.conditions);
    EXPECT_EQ(lastCommand(), c.command);
    EXPECT_TRUE(log.has(c.announced)) << log.events.join(" | ").toStdString();
  }
}

TEST_F(VEXOMeasurementTest, MeasuringWithoutConditionsDependsOnTheFirmware) {
  EventLog log;
  // The spaces around F1.0.0 are deliberate: the version has to be recognised despite them. That
  // firmware is sent M0 explicitly, while F1.0.1 gets a command without conditions.
  script(R"({"instruments": [{"id": "B1", "name": "Early", "interfaceType": 1, "firmware": " F1.0.0 "},
                             {"id": "U1", "name": "Plain", "interfaceType": 2, "firmware": "F1.0.1"}]})");
  const auto found = findInstruments(log);
  for (const auto& [device, command] : {std::pair{found[0], QString(R"(["M0"])")}, std::pair{found[1], QString()}}) {
    VEXO::Connect(device);
    ASSERT_TRUE(eventually([&] { return VEXO::isConnected(); }));
    // The log is not cleared between the two instruments, so the wait compares with the number of
    // readings before this one.
    const int readings = log.count("MeasurementAvailable");
    VEXO::Measure();
    ASSERT_TRUE(eventually([&] { return log.count("MeasurementAvailable") > readings; }));
    EXPECT_EQ(lastCommand(), command) << VEXO::Firmware().toStdString();
    // The first instrument has to be gone before the next pass connects the second; otherwise
    // isConnected() could still be true on account of the first.
    VEXO::Disconnect();
    ASSERT_TRUE(eventually([&] { return !VEXO::isConnected(); }));
  }
}

TEST_F(VEXOMeasurementTest, AnInstrumentWithoutSpectraGivesOneLabValue) {
  EventLog log;
  script(R"({"instruments": [{"id": "C1", "name": "Desk colorimeter", "interfaceType": 2, "type": 4,
                              "spectral": false, "serial": "C-77"}],
             "steps": [{"command": "measure", "lab": [52.5, -3.25, 11.0]}]})");
  connectInstrument(log, VEXO::InterfaceType::USB);
  EXPECT_FALSE(VEXO::Spectral());
  log.clear();
  // Unlike the spectral instruments, which accept a call without conditions, this one neither
  // turns busy nor passes a command on. Both checks follow at once because there is no
  // announcement to wait for.
  VEXO::Measure();  // without spectra: nothing at all
  EXPECT_FALSE(VEXO::isMeasuring());
  EXPECT_FALSE(called("Device_Measure"));

  // Lab values are asked for, and carry, the current tolerance set's illuminant and observer.
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  // The default tolerance set is shared by the whole process. The wait's result is kept in a
  // variable so that the old set is back before the ASSERT, which would leave the test at once and
  // let D65/10 leak into later tests.
  const auto previous = T7NCM::defaultTolerance();
  T7NCM::setDefaultTolerance(tolerances);
  VEXO::Measure({MeasurementModes::M1});
  const bool announced = eventually([&] { return log.count("LabMeasurementAvailable") == 1; });
  T7NCM::setDefaultTolerance(previous);
  ASSERT_TRUE(announced);
  // Illuminant and observer travel as one argument, "D65" and "10" joined to D65_10, after the
  // condition that was asked for.
  EXPECT_TRUE(called("Measurement_GetLastColorJson M1 D65_10 CIELAB"));
  const auto lab = log.labs.first();
  EXPECT_DOUBLE_EQ(lab->L(), 52.5);
  EXPECT_DOUBLE_EQ(lab->a(), -3.25);
  EXPECT_DOUBLE_EQ(lab->b(), 11.0);
  EXPECT_EQ(lab->Illuminant(), "D65");
  EXPECT_EQ(lab->Observer(), "10");
  EXPECT_TRUE(lab->Colorimeter);
  EXPECT_EQ(lab->MeasurementMode, "M1");
  EXPECT_EQ(lab->DeviceName, "Desk colorimeter");  // the name it was found under
  EXPECT_EQ(lab->DeviceSN, "C-77");
  EXPECT_EQ(log.count("MeasurementAvailable"), 0);

  // The log still holds the first Lab value and is not cleared here, so a count that stays at 1
  // shows that the second measurement added none.
  script(R"({"steps": [{"command": "measure", "lab": [52.5, -3.25, 11.0, 1.0]}]})");
  measure(log, {MeasurementModes::M0});
  EXPECT_EQ(log.count("LabMeasurementAvailable"), 1);  // four numbers are no Lab value
}

TEST_F(VEXOMeasurementTest, AFailedMeasurementAnnouncesOnlyTheStatusChange) {
  struct Case {
    const char* step;
    VEXO::CommandStatus status;
  };
  EventLog log;
  connectInstrument(log);
  // A good reading comes first so that the library has something to hand out again; without it the
  // failing cases could not show that an old reading is held back.
  measure(log, {MeasurementModes::M0});
  ASSERT_EQ(log.count("MeasurementAvailable"), 1);
  // Status 6 has a meaning of its own and is passed on, while 10 and 42 lie outside the known
  // codes and are both reported as Failed.
  for (const Case& c : {Case{R"({"steps": [{"command": "measure", "status": 6}]})", VEXO::CommandStatus::AmbientLight},
                        Case{R"({"steps": [{"command": "measure", "status": 42}]})", VEXO::CommandStatus::Failed},
                        Case{R"({"steps": [{"command": "measure", "status": 10}]})", VEXO::CommandStatus::Failed}}) {
    log.clear();
    script(c.step);
    measure(log, {MeasurementModes::M0});
    // The earlier reading is still the library's last; it must not come round again.
    EXPECT_EQ(log.events, QStringList({"measurementStatusChanged", "measurementStatusChanged"}));
    EXPECT_EQ(VEXO::lastMeasurementStatus(), c.status);
    EXPECT_FALSE(VEXO::isMeasuring());
  }
}

TEST_F(VEXOMeasurementTest, ALowBatteryRefusesToMeasure) {
  EventLog log;
  connectInstrument(log);
  setBatteryLevel(3);
  // The new level reaches the driver through an announcement. Measuring before it arrived could
  // still go by the old charge.
  ASSERT_TRUE(eventually([&] { return log.has("BatteryChanged 3"); }));
  log.clear();
  // A refusal also announces a start and an end; the helper would otherwise run into its timeout.
  measure(log, {MeasurementModes::M0});
  EXPECT_EQ(VEXO::lastMeasurementStatus(), VEXO::CommandStatus::LowBattery);
  EXPECT_EQ(log.count("MeasurementAvailable"), 0);
}

TEST_F(VEXOMeasurementTest, AConnectionDroppedDuringAMeasurementEndsIt) {
  EventLog log;
  connectInstrument(log);
  // The number given as "drop" is the reason that comes back in the DeviceDisconnected
  // announcement, here 4.
  script(R"({"steps": [{"command": "measure", "drop": 4}]})");
  log.clear();
  // Calls the driver directly instead of through measure(), because the event to wait for is the
  // disconnection and not the end of a command.
  VEXO::Measure({MeasurementModes::M0});
  ASSERT_TRUE(eventually([&] { return log.has("DeviceDisconnected 4"); }));
  EXPECT_FALSE(VEXO::isMeasuring());
  EXPECT_FALSE(VEXO::isConnected());
  ASSERT_TRUE(driverCallsDrained());
  EXPECT_EQ(log.count("MeasurementAvailable"), 0);
  // Its end is announced as a measurement's end, before the disconnection, which a listener
  // (the main window, telling the user) may keep from the others.
  EXPECT_EQ(log.events.filter(QRegularExpression("^(measurementStatusChanged|DeviceDisconnected)")),
            QStringList({"measurementStatusChanged", "measurementStatusChanged", "DeviceDisconnected 4"}));
}

TEST_F(VEXOMeasurementTest, UnusableCurvesAreLeftOutAndTheRestAnnounced) {
  EventLog log;
  connectInstrument(log);
  // Forty values fit no accepted curve length, while thirty-six do, so the second list is refused
  // for its interval of 0 and not for its length.
  const QString forty = "[" + QStringList(40, "0.5").join(',') + "]";
  const QString thirtySix = "[" + QStringList(36, "0.5").join(',') + "]";
  // Damage to one curve costs only that condition. Damage to the list of modes is worse: a blank
  // entry among good ones is skipped, as in M0, blank, M2, but a list that is blank, unreadable or
  // made of blanks only leaves nothing to announce.
  const QList<std::pair<QString, QString>> cases{  // step, announcement (empty: none)
      {QString(R"({"command": "measure", "curves": {"M1": {"mode": "M1", "value": %1}}})").arg(forty),
       "MeasurementAvailable M0,M2"},
      {QString(R"({"command": "measure", "curves": {"M0": {"mode": "M0", "interval": 0, "value": %1}}})").arg(thirtySix),
       "MeasurementAvailable M1,M2"},
      {R"({"command": "measure", "curves": {"M2": "  "}})", "MeasurementAvailable M0,M1"},
      {R"({"command": "measure", "curves": {"M2": "not json"}})", "MeasurementAvailable M0,M1"},
      {R"({"command": "measure", "modes": ["M0", " ", "M2"]})", "MeasurementAvailable M0,M2"},
      {R"({"command": "measure", "modes": "   "})", ""},
      {R"({"command": "measure", "modes": "[oops"})", ""},
      {R"({"command": "measure", "modes": [" ", ""]})", ""},
  };
  for (const auto& [step, announced] : cases) {
    // The byte array is a temporary that lives until the end of this statement, so the pointer
    // holds for the duration of the call. Storing it in a variable first would leave it dangling.
    script(QString(R"({"steps": [%1]})").arg(step).toUtf8().constData());
    log.clear();
    measure(log, {MeasurementModes::M0, MeasurementModes::M1, MeasurementModes::M2});
    if (announced.isEmpty()) EXPECT_EQ(log.count("MeasurementAvailable"), 0) << step.toStdString();
    else EXPECT_TRUE(log.has(announced)) << step.toStdString() << " -> " << log.events.join(" | ").toStdString();
  }
}

TEST_F(VEXOMeasurementTest, ACurveNoReflectanceCanBeFailsTheWholeReading) {
  EventLog log;
  connectInstrument(log);
  // One first value plus 35 others gives 36, an accepted length, so a refusal can only come from
  // the values themselves.
  const auto curveOf = [](const QString& first, const QString& rest) {
    return "[" + first + "," + QStringList(35, rest).join(',') + "]";
  };
  // Covers a curve that is far below zero throughout, one with a single absurd value at the start,
  // and one that is fine only in its first band. One bad value is enough to fail the reading.
  for (const QString& values : {curveOf("-5", "-5"), curveOf("1e300", "0.5"), curveOf("0.5", "2.5")}) {
    script(QString(R"({"steps": [{"command": "measure", "curves": {"M1": {"mode": "M1", "value": %1}}}]})")
               .arg(values)
               .toUtf8()
               .constData());
    log.clear();
    VEXO::Measure({MeasurementModes::M0, MeasurementModes::M1});
    // A refused curve brings a third status change on top of the usual two. measure() would stop
    // waiting at the second, so the wait is written out here.
    ASSERT_TRUE(eventually([&] { return log.count("measurementStatusChanged") == 3; })) << values.toStdString();
    ASSERT_TRUE(driverCallsDrained());
    // M0 was measured as well and had nothing wrong with it, yet it is not announced either. This
    // differs from a curve of the wrong length, which is merely left out.
    EXPECT_EQ(log.count("MeasurementAvailable"), 0) << values.toStdString();
    EXPECT_EQ(VEXO::lastMeasurementStatus(), VEXO::CommandStatus::Failed);
  }
  // Faint noise below black and the glow of brighteners above white are real.
  script(QString(R"({"steps": [{"command": "measure", "curves": {"M1": {"mode": "M1", "value": %1}}}]})")
             .arg(curveOf("-0.01", "1.3"))
             .toUtf8()
             .constData());
  log.clear();
  measure(log, {MeasurementModes::M1});
  // Together with the refused curves this brackets the limits: the lower one lies between -5 and
  // -0.01, the upper one between 1.3 and 2.5.
  EXPECT_TRUE(log.has("MeasurementAvailable M1")) << log.events.join(" | ").toStdString();
  EXPECT_EQ(VEXO::lastMeasurementStatus(), VEXO::CommandStatus::Success);
}

TEST_F(VEXOMeasurementTest, ScriptedSpectraArriveAsTheyWereRead) {
  EventLog log;
  QStringList values;
  // Band 0 gets 0.1 and band 35 gets 0.02 * 35 + 0.1 = 0.8. With bands 10 nm apart from 380 these
  // are the values at 380 and 730 checked below.
  for (int band = 0; band < 36; ++band) values << QString::number(0.02 * band + 0.1);
  const QString steps = QString(R"({"steps": [{"command": "measure", "spectra": {"M0": [%1]}}]})");
  script(steps.arg(values.join(',')).toUtf8().constData());
  connectInstrument(log);
  measure(log, {MeasurementModes::M0});
  ASSERT_EQ(log.measurements.size(), 1);
  EXPECT_DOUBLE_EQ(log.measurements.first().Values.first()->getNM(380), 0.1);
  EXPECT_DOUBLE_EQ(log.measurements.first().Values.first()->getNM(730), 0.8);
}

TEST_F(VEXOMeasurementTest, ALibraryThatCannotTellTheCalibrationStateStampsUnknown) {
  // The folder has to be chosen before connecting, so that the driver works with this library from
  // its first call.
  useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR "/vexo-without-calibration-query"));
  EventLog log;
  connectInstrument(log);
  // A state that cannot be read counts as not due here, yet the reading is stamped Unknown and not
  // Plus, so the two answers must not be derived from each other.
  EXPECT_FALSE(VEXO::DeviceCalibrationDue());
  measure(log, {MeasurementModes::M0});
  ASSERT_EQ(log.measurements.size(), 1);
  EXPECT_EQ(log.measurements.first().Values.first()->calibrationStatus, VEXO::CalibrationStatus::Unknown);
}

TEST_F(VEXOMeasurementTest, ReadingsOfADueCalibrationAreStampedSoUntilItIsDone) {
  EventLog log;
  connectInstrument(log, VEXO::InterfaceType::USB);  // it needs no calibration
  measure(log, {MeasurementModes::M0});
  // Changed between two readings on purpose: the first spectrum must keep the Plus it was stamped
  // with, and only the second may carry Minus.
  setCalibrationDue(true);
  measure(log, {MeasurementModes::M0});
  ASSERT_EQ(log.measurements.size(), 2);
  EXPECT_EQ(log.measurements[0].Values.first()->calibrationStatus, VEXO::CalibrationStatus::Plus);
  EXPECT_EQ(log.measurements[1].Values.first()->calibrationStatus, VEXO::CalibrationStatus::Minus);
  EXPECT_EQ(log.measurements[0].Values.first()->interfacetype, "USB");
  EXPECT_EQ(log.measurements[0].Values.first()->aperture, T7NCM::apertures::Small2mm);  // note "6A-2MM"
}
