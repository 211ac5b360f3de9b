// Finding, connecting and disconnecting the maker's instruments, and the library's callbacks
// that report back.
#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "instruments/DeferredCalls.h"
#include "instruments/T7NDeviceNotifier.h"
#include "instruments/VEXODriver.h"
#include "instruments/VEXODriverState.h"
#include "instruments/VexoLibraryApi.h"

namespace VEXO {

using detail::kDeferredCallDelayMs;
using detail::state;
using T7NDevice::broadcast;
using T7NDevice::Notifier;
using T7NDevice::Walk;

namespace {

QString copied(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

void later(std::function<void()> call) { DeferredCalls::post(kDeferredCallDelayMs, std::move(call)); }

// The library may call from a thread of its own: there the work goes to the user-interface
// thread through the same ordered queue as every other callback.
void onInterfaceThread(std::function<void()> call) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) call();
  else DeferredCalls::post(0, std::move(call));
}

// Callbacks return into the library's C code: nothing may be thrown through it.
template <class Work>
void guarded(const char* callback, Work work) {
  try {
    work();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The instrument library's" << callback << "callback failed:" << error.what();
  }
}

Notifier::DisconnectionCauses causeOfStatus(int64_t status) {
  switch (status) {
    case 0: case 1: case 2: case 4: case 5: case 6: return Notifier::DisconnectionCauses(status);
    default: return Notifier::DisconnectionCauses::Unknown;
  }
}

// The connection the library reported, taken on the user-interface thread.
void takeConnection() {
  // A disconnection reported meanwhile, or the user's, has ended the attempt.
  if (!isConnecting() || !GetCurrentDevice()) return;
  // What the instrument can do is recorded before it counts as connected: a window may
  // measure the moment isConnected turns true, and the command depends on both.
  state().Spectral = SpectralCapable();
  const QString firmware = FirmwareVersion();
  const QString hardware = HardwareVersion();
  {
    QMutexLocker locked(&state().lock);
    if (!state().isConnecting || !state().CurrentDevice) return;
    state().Firmware = firmware;
    state().Hardware = hardware;
    state().isConnecting = false;
    state().isConnected = true;
  }
  announceConnected();
}

}  // namespace

// ---- Search and connection.

void BeginScan() {
  state().isConnecting = false;
  if (!hasInitialized()) Initialize();
  ClearFoundDevices();
  Scanner_Start(20000, 250, 20);
}

void Scanner_Start(qint64 a, qint64 b, qint64 c) {
  ScanForUSBDevices();
  state().isConnecting = false;
  libraryFunction<Scanner_Start_t>("Scanner_Start")(a, b, c);
}

void ScanForUSBDevices() { libraryFunction<Scanner_ListUsbDevices_t>("Scanner_ListUsbDevices")(); }

void StopScanner() {
  state().isScanning = false;
  libraryFunction<Scanner_Reset_t>("Scanner_Reset")();
}

void ClearFoundDevices() {
  broadcast(Walk::Everyone, [](Notifier& n) { return n.AnnounceFoundDevices({}); });
}

void Connect(const std::shared_ptr<Device>& device) {
  if (!device) {
    state().isConnecting = false;
    return;
  }
  if (isConnected()) return;
  state().isConnecting = true;
  if (isScanning()) StopScanner();
  state().setCurrentDevice(device);
  broadcast(Walk::Everyone, [](Notifier& n) { return n.AnnounceDeviceConnecting(); });
  try {
    libraryFunction<Device_TextCommand_t>("Device_Connect")(device->id.toUtf8().constData());
  } catch (const FunctionNotFoundException&) {
    // No answer can come: the attempt ends as a connection the library could not make.
    DelegateOnDisconnect(nullptr, int64_t(Notifier::DisconnectionCauses::ProblemConnecting));
    throw;
  }
}

void Disconnect() {
  if (!isConnected() && !isConnecting()) return;
  state().isConnecting = false;
  state().isScanning = false;
  libraryFunction<Device_Command_t>("Device_Disconnect")();
}

// ---- Callbacks.

void Initialize() {
  if (hasInitialized()) return;
  if (PreferredScanMode() == 255) setPreferredScanMode(0);
  libraryFunction<RegisterEmpty_t>("Scanner_RegisterStarted")(&Scanner_OnStarted);
  libraryFunction<RegisterEmpty_t>("Scanner_RegisterStopped")(&Scanner_OnStopped);
  libraryFunction<RegisterTwoText_t>("Scanner_RegisterScanResult")(&DelegateStringValue);
  libraryFunction<RegisterText_t>("Device_RegisterConnected")(&DelegateEmptyValue);
  libraryFunction<RegisterInteger_t>("Device_RegisterDisconnected")(&DelegateOnDisconnect);
  libraryFunction<RegisterInteger_t>("Device_RegisterBatteryStateChanged")(&DelegateIntegerValue);
  libraryFunction<RegisterInteger_t>("Device_RegisterCommandCompleted")(&DelegateIntegerValue);
  libraryFunction<RegisterBoolean_t>("Device_RegisterExtPowerStateChanged")(&DelegateBooleanValue);
  state().hasInitialized = true;
}

void Scanner_OnStarted() {
  state().isScanning = !isConnected();
  onInterfaceThread([] { broadcast(Walk::OldestFirst, [](Notifier& n) { return n.AnnounceScanningStatus(true); }); });
}

void Scanner_OnStopped() {
  state().isScanning = false;
  onInterfaceThread([] { broadcast(Walk::OldestFirst, [](Notifier& n) { return n.AnnounceScanningStatus(false); }); });
}

void DelegateStringValue(const char* text, const char* json) {
  guarded("scan result", [&] {
    if (copied(text).trimmed().isEmpty()) return;
    const std::optional<QJsonDocument> document = ParsedAnswer(copied(json));
    if (!document) return;
    const QJsonValue parsed = document->isArray() ? QJsonValue(document->array()) : QJsonValue(document->object());
    later([parsed] { FoundDevice(parsed); });
  });
}

std::optional<QList<std::shared_ptr<Device>>> DevicesOfScanResult(const QJsonValue& value) {
  QJsonArray items;
  if (value.isArray()) items = value.toArray();
  else if (value.isObject()) items.append(value);
  if (items.isEmpty()) return std::nullopt;
  QList<std::shared_ptr<Device>> devices;
  for (const QJsonValue& item : items) {
    if (!item.isObject()) continue;
    const QJsonObject record = item.toObject();
    auto device = std::make_shared<Device>(&record);
    if (device->valid()) devices.append(device);
  }
  return devices;
}

void FoundDevice(const QJsonValue& value) {
  if (const auto devices = DevicesOfScanResult(value)) announceFoundDevices(*devices);
}

void DelegateEmptyValue(const char* text) {
  guarded("connected", [&] {
    if (copied(text).compare(QLatin1String("Connected"), Qt::CaseInsensitive) != 0) return;
    // The instrument's questions go to the library from the driver's queue, never from inside
    // its callback: a library may hold its own lock while it calls back.
    later([] { takeConnection(); });
  });
}

void DelegateOnDisconnect(const char*, int64_t status) {
  bool wasMeasuring = false;
  {
    QMutexLocker locked(&state().lock);  // see announceConnected
    wasMeasuring = state().isMeasuring;
    state().isConnecting = false;
    state().CurrentDevice.reset();
    state().isConnected = false;
    state().isMeasuring = false;
    state().isScanning = false;
  }
  // A measurement cut short ends as a finished one does: the measure button that started it
  // waits for this, since a listener may keep the disconnection itself from reaching it.
  if (wasMeasuring) later([] { AnnounceMeasurementStatusChanged(); });
  const qint64 cause = qint64(causeOfStatus(status));
  later([cause] { AnnounceDisconnect(cause); });
}

void DelegateIntegerValue(const char* name, int64_t value) {
  const QString event = copied(name).toLower();
  const qint64 status = qint64(CommandStatusFromInteger(value));
  if (event == QLatin1String("scannercreated")) {
    state().BluetoothStatus = value >= -1 && value <= 6 ? value : 255;
  } else if (event == QLatin1String("batterystatechanged")) {
    later([value] { AnnounceBatteryStateChanged(value); });
  } else if (event == QLatin1String("measureasync")) {
    state().isMeasuring = false;
    state().lastMeasurementStatus = status;
    later([] { AnnounceMeasurementStatusChanged(); });
    if (status == qint64(CommandStatus::Success)) {
      if (Spectral()) later([] { GetLastSpectral(); });
      else later([] { getLastMeasurement(); });
    }
  } else if (event == QLatin1String("runfieldcalibrationasync")) {
    state().LastCalibrationStatus = status;
    later([status] { AnnounceCalibrationChanged(status); });
  } else {
    later([status] { announceCommandComplete(status); });
  }
}

void DelegateBooleanValue(const char*, bool) {}

}  // namespace VEXO
