#pragma once

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <memory>

#include "colour/cmSpectral.h"
#include "instruments/i1Pro.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/CalibrationWindowBase.h"
#include "instrument_windows/ThirdPartyCalibrationWindow.h"
#include "model/PatchSet.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

// The simulated maker's instrument and i1Pro 3, their libraries bound at run time as the program
// binds them, for fixtures that measure through the QC panel: the panel's own tests and the
// measuring road through the main window. Mixed into a test fixture, which calls
// resetInstruments from its SetUp and releaseInstruments from its TearDown.
class SimulatedInstruments {
protected:
  using Bands = QList<double>;

  static constexpr const char* kFastDelays =
      R"({"delays": {"search": 20, "usb": 10, "connect": 20, "disconnect": 10, "measure": 20, "calibrate": 20}})";

  // Both libraries fresh and quick, both drivers idle.
  void resetInstruments() {
    mVexo.call<void (*)()>("SimVexo_Reset")();
    script(kFastDelays);
    VEXO::reset();
    mI1Pro.resetQuickly("SimI1Pro_");
    i1Pro::reset();
  }

  // No calibration window stays open, no instrument stays connected and no callback comes late.
  void releaseInstruments() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<CalibrationWindowBase*>(widget) || qobject_cast<ThirdPartyCalibrationWindow*>(widget))
        delete widget;
    if (const auto current = i1Pro::i1()) current->Disconnect();
    i1Pro::reset();
    mI1Pro.call<void (*)()>("SimI1Pro_Reset")();
    mVexo.call<void (*)()>("SimVexo_Reset")();
    VEXO::reset();
    CalibrationWindow::setTheText({});
  }

  // --- The maker's simulated instrument --------------------------------------------------------

  void script(const QByteArray& json) {
    ASSERT_TRUE(mVexo.call<bool (*)(const char*)>("SimVexo_LoadScript")(json.constData()));
  }

  // The next readings, one step each: the spectra per condition, exactly as the library sends them.
  void scriptReadings(const QList<QMap<QString, Bands>>& readings) {
    QJsonArray steps;
    for (const auto& reading : readings) {
      QJsonObject spectra;
      for (auto condition = reading.begin(); condition != reading.end(); ++condition) {
        QJsonArray values;
        for (double value : *condition) values.append(value);
        spectra[condition.key()] = values;
      }
      steps.append(QJsonObject{{"command", "measure"}, {"spectra", spectra}});
    }
    script(QJsonDocument(QJsonObject{{"steps", steps}}).toJson());
  }

  // The conditions of every measure command the library received, as it received them.
  QStringList measureCommands() {
    QStringList commands;
    for (const QString& call : QString::fromUtf8(mVexo.call<const char* (*)()>("SimVexo_Calls")()).split('\n'))
      if (call.startsWith("Device_Measure")) commands << call.mid(QString("Device_Measure").size()).trimmed();
    return commands;
  }

  // Finds and connects the Bluetooth instrument "Torvik", `log` hearing the search.
  void connectVexo(EventLog& log, bool calibrationDue = false) {
    script(QString(R"({"instruments": [{"id": "B1", "name": "Torvik", "interfaceType": 1, "type": 5,
                                         "calibrationDue": %1}]})")
               .arg(calibrationDue ? "true" : "false")
               .toUtf8());
    VEXO::BeginScan();
    ASSERT_TRUE(eventually([&] { return !log.found.isEmpty() && !log.found.last().isEmpty(); }));
    VEXO::Connect(log.found.last().first());
    ASSERT_TRUE(eventually([&] { return VEXO::isConnected() && log.count("BatteryChanged") > 0; }));
  }

  // The connected instrument's field calibration falls due, or is done.
  void setVexoCalibrationDue(bool due) { mVexo.call<void (*)(bool)>("SimVexo_SetFieldCalibrationDue")(due); }

  // --- The simulated i1Pro 3 -------------------------------------------------------------------

  void connectI1Pro(const char* mode, int calibrationSeconds = 3600) {
    mI1Pro.call<qint32 (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")(
        "i1Pro3", "1012345", "ReflectanceSpot;ReflectanceScan");
    mI1Pro.call<void (*)(qint32, qint32)>("SimI1Pro_SetCalibrationSeconds")(0, calibrationSeconds);
    ASSERT_NE(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::NotConnected);
    ASSERT_TRUE(i1Pro::i1()->SetMode(mode));
  }

  // The operator presses the instrument's button; the driver's poll reads and announces.
  void pressI1ProButton() {
    mI1Pro.call<void (*)(qint32)>("SimI1Pro_PressButton")(0);
    i1Pro::Poll();
  }

  // Sample k of an i1Pro reading as the library gives it.
  Bands i1ProReading(int sample, const char* condition = "M0") {
    Bands bands;
    for (int band = 0; band < 36; ++band)
      bands << mI1Pro.call<float (*)(qint32, const char*, qint32)>("SimI1Pro_Reflectance")(sample, condition, band);
    return bands;
  }

  // --- Readings --------------------------------------------------------------------------------

  // The curve as measured a little off its aim.
  static Bands nearly(Bands bands) {
    for (double& band : bands) band *= 0.985;
    return bands;
  }

  static Bands bandsOf(const std::shared_ptr<cmSpectral>& value) { return value ? value->GetCoordinates() : Bands(); }

  // Which patches hold a sample, as "P1 P3".
  static QString measured(const PatchSet::PatchList& patches) {
    QStringList names;
    for (const auto& patch : patches)
      if (patch->SampleValue()) names << patch->Title;
    return names.join(' ');
  }

private:
  StandInLibraryFolder mFolder;
  SimulatedLibrary mVexo{VEXO::kLibraryName};
  SimulatedLibrary mI1Pro{i1Pro::kLibrary};
};
