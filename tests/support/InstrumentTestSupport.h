#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "instruments/DeferredCalls.h"
#include "instruments/T7NDeviceNotifier.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODriver.h"

// Waits, letting events run, until the condition holds; false after the time-out. The time-out is
// generous because a loaded machine running sanitized builds can take seconds to deliver a
// simulated reading; a condition that holds returns at once.
template <class Condition>
bool eventually(Condition condition, int timeoutMs = 15000) {
  return QTest::qWaitFor(condition, timeoutMs);
}

// Waits until every call the drivers handed to the user-interface thread has run. A driver
// posts a reading in the same step as the end of its measurement, so once the end is heard and
// the queue is empty, no reading of that measurement is still on its way.
inline bool driverCallsDrained() {
  return eventually([] { return DeferredCalls::pending() == 0; });
}

// A registered listener that writes down every event it receives ("BatteryChanged 80"), keeps
// the values, and answers `handles` for every event.
class EventLog {
public:
  explicit EventLog(bool handles = false) : mHandles(handles) {
    using Cause = T7NDevice::Notifier::DisconnectionCauses;
    listener.BatteryChanged = [this](double value) { return note("BatteryChanged " + QString::number(value)); };
    listener.CalibrationChanged = [this](VEXO::CommandStatus s) { return note("CalibrationChanged " + number(s)); };
    listener.CommandCompleteStatus = [this](VEXO::CommandStatus s) {
      return note("CommandCompleteStatus " + number(s));
    };
    listener.DeviceConnected = [this](const std::shared_ptr<VEXO::Device>& device) {
      connected.append(device);
      return note("DeviceConnected " + (device ? device->id : QString("none")));
    };
    listener.DeviceConnecting = [this] { return note("DeviceConnecting"); };
    listener.DeviceDisconnected = [this](Cause cause) { return note("DeviceDisconnected " + number(cause)); };
    listener.FoundDevicesUpdated = [this](const QList<std::shared_ptr<VEXO::Device>>& devices) {
      found.append(devices);
      QStringList ids;
      for (const auto& device : devices) ids << device->id;
      return note("FoundDevicesUpdated " + ids.join(','));
    };
    listener.LabMeasurementAvailable = [this](const std::shared_ptr<CMLab>& lab) {
      labs.append(lab);
      return note("LabMeasurementAvailable");
    };
    listener.MeasurementAvailable = [this](const cmSpectralSet& set) {
      measurements.append(set);
      QStringList conditions;
      for (const auto& spectrum : set.Values) conditions << spectrum->MeasurementMode;
      return note("MeasurementAvailable " + conditions.join(','));
    };
    listener.measurementStatusChanged = [this] { return note("measurementStatusChanged"); };
    listener.ScanAvailable = [this](const QList<cmSpectralSet>& scan) {
      return note("ScanAvailable " + QString::number(scan.size()));
    };
    listener.ScanningChanged = [this](bool scanning) {
      return note(scanning ? "ScanningChanged on" : "ScanningChanged off");
    };
    listener.ThirdPartyStatusChanged = [this] { return note("ThirdPartyStatusChanged"); };
    listener.Register();
  }

  int count(const QString& prefix) const {
    return int(std::count_if(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(prefix); }));
  }
  bool has(const QString& event) const { return events.contains(event); }
  void clear() {
    events.clear();
    measurements.clear();
    labs.clear();
    found.clear();
    connected.clear();
  }

  T7NDevice::Notifier listener;
  QStringList events;
  QList<cmSpectralSet> measurements;
  QList<std::shared_ptr<CMLab>> labs;
  QList<QList<std::shared_ptr<VEXO::Device>>> found;
  QList<std::shared_ptr<VEXO::Device>> connected;
  bool onlyOnInterfaceThread = true;

private:
  template <class Enum>
  static QString number(Enum value) {
    return QString::number(qint64(value));
  }
  bool note(const QString& event) {
    onlyOnInterfaceThread = onlyOnInterfaceThread && QThread::currentThread() == qApp->thread();
    events << event;
    return mHandles;
  }

  bool mHandles;
};

// The simulated library loaded from where it is built, with short delays, and the driver idle
// and uninitialised. SimVexo_* are the simulator's own test controls.
class SimulatedVexoTest : public ::testing::Test {
protected:
  static constexpr const char* kFastDelays =
      R"({"delays": {"search": 20, "usb": 10, "connect": 20, "disconnect": 10, "measure": 20, "calibrate": 20}})";

  void SetUp() override {
    mPreviousFolder = ThirdPartyLibraries::folder();
    useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
  }

  void TearDown() override {
    quieten();
    ThirdPartyLibraries::setFolder(mPreviousFolder);
  }

  // Loads the simulator from `folder` (fresh state, fast delays) and resets the driver.
  void useLibraryFolder(const QString& folder) {
    if (!mSimulator.fileName().isEmpty()) quieten();
    ThirdPartyLibraries::setFolder(folder);
    mSimulator.setFileName(ThirdPartyLibraries::filePath(QString::fromLatin1(VEXO::kLibraryName)));
    ASSERT_TRUE(mSimulator.load()) << mSimulator.errorString().toStdString();
    simulator<void (*)()>("SimVexo_Reset")();
    script(kFastDelays);
    VEXO::reset();
  }

  void script(const char* json) { ASSERT_TRUE(simulator<bool (*)(const char*)>("SimVexo_LoadScript")(json)); }
  QStringList calls() {
    return QString::fromUtf8(simulator<const char* (*)()>("SimVexo_Calls")()).split('\n', Qt::SkipEmptyParts);
  }
  bool called(const QString& prefix) {
    const QStringList all = calls();
    return std::any_of(all.begin(), all.end(), [&](const QString& call) { return call.startsWith(prefix); });
  }
  void setBatteryLevel(qint64 level) { simulator<void (*)(int64_t)>("SimVexo_SetBatteryLevel")(level); }
  void setCalibrationDue(bool due) { simulator<void (*)(bool)>("SimVexo_SetFieldCalibrationDue")(due); }
  void dropConnection(qint64 cause) { simulator<void (*)(int64_t)>("SimVexo_DropConnection")(cause); }
  // The library's functions that were called from inside its own callbacks.
  QStringList reentrantCalls() {
    return QString::fromUtf8(simulator<const char* (*)()>("SimVexo_ReentrantCalls")()).split('\n', Qt::SkipEmptyParts);
  }

  // Searches until an instrument of each interface asked for was found and returns them in
  // that order; the search is over when it returns.
  QList<std::shared_ptr<VEXO::Device>> findInstruments(
      EventLog& log, const QList<VEXO::InterfaceType>& wanted = {VEXO::InterfaceType::Bluetooth,
                                                                 VEXO::InterfaceType::USB}) {
    VEXO::BeginScan();
    QList<std::shared_ptr<VEXO::Device>> found(wanted.size());
    const bool all = eventually([&] {
      for (const auto& list : log.found)
        for (const auto& device : list)
          if (const qsizetype at = wanted.indexOf(device->interfaceType); at >= 0) found[at] = device;
      return std::all_of(found.begin(), found.end(), [](const auto& device) { return device != nullptr; });
    });
    EXPECT_TRUE(all);
    VEXO::StopScanner();
    EXPECT_TRUE(eventually([&] { return log.has("ScanningChanged off"); }));
    return found;
  }

  // Finds and connects an instrument of that interface.
  std::shared_ptr<VEXO::Device> connectInstrument(EventLog& log,
                                                  VEXO::InterfaceType interface = VEXO::InterfaceType::Bluetooth) {
    const std::shared_ptr<VEXO::Device> device = findInstruments(log, {interface}).first();
    const int before = log.count("DeviceConnected");
    VEXO::Connect(device);
    EXPECT_TRUE(eventually([&] { return log.count("DeviceConnected") > before; }));
    EXPECT_TRUE(eventually([&] { return log.count("BatteryChanged") > 0; }));
    return device;
  }

  template <class Function>
  Function simulator(const char* name) {
    auto function = reinterpret_cast<Function>(mSimulator.resolve(name));
    EXPECT_TRUE(function) << name;
    return function;
  }

private:
  // No callback comes any more and nothing stays queued for the next test.
  void quieten() {
    simulator<void (*)()>("SimVexo_Reset")();
    VEXO::reset();
  }

  QLibrary mSimulator;
  QString mPreviousFolder;
};
