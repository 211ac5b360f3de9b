/*
 * Holds the driver's shared flags, status codes and current instrument in one process-wide object,
 * and passes driver events on to the notifiers. The plain flags and codes are read directly, while
 * the instrument pointer and the two version texts are read and cleared under the object's lock.
 * The announce functions wrap their argument in a lambda and hand it to broadcast, which does the
 * walking. A reset puts the state back to its starting values and then clears the deferred calls.
 */
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "instruments/DeferredCalls.h"
#include "instruments/T7NDeviceNotifier.h"
#include "instruments/VEXODriver.h"
#include "instruments/VEXODriverState.h"
#include "platform/ProcessState.h"

namespace VEXO {

using T7NDevice::Notifier;
using T7NDevice::Walk;
using T7NDevice::broadcast;

namespace detail {

// Built on first use rather than at load, so a static object in another source file can call it
// during its own construction.
DriverState& state() {
  static DriverState driver;
  return driver;
}

}  // namespace detail

using detail::state;

bool hasInitialized() { return state().hasInitialized; }
bool isScanning() { return state().isScanning; }
bool isConnecting() { return state().isConnecting; }
bool isConnected() { return state().isConnected; }
bool isMeasuring() { return state().isMeasuring; }
bool Spectral() { return state().Spectral; }
qint64 BluetoothStatus() { return state().BluetoothStatus; }
CommandStatus lastMeasurementStatus() { return CommandStatus(state().lastMeasurementStatus.load()); }
CommandStatus LastCalibrationStatus() { return CommandStatus(state().LastCalibrationStatus.load()); }
qint64 PreferredScanMode() { return state().PreferredScanMode; }
void setPreferredScanMode(qint64 mode) { state().PreferredScanMode = mode; }

// The copy is made before the lock is released and shares ownership, so the instrument outlives a
// reset or disconnection that happens while the caller still uses it. Null means there is no
// instrument.
std::shared_ptr<Device> GetCurrentDevice() {
  QMutexLocker locked(&state().lock);
  return state().CurrentDevice;
}

QString Firmware() {
  QMutexLocker locked(&state().lock);
  return state().Firmware;
}

QString Hardware() {
  QMutexLocker locked(&state().lock);
  return state().Hardware;
}

QString ColorImeterILL() {
  const auto tolerances = T7NCM::defaultTolerance();
  return tolerances ? tolerances->defaultIll : QString();
}

QString ColorimeterObs() {
  const auto tolerances = T7NCM::defaultTolerance();
  return tolerances ? tolerances->DefaultObs : QString();
}

// The connected flag falls first, and the instrument is cleared later under the lock. A thread in
// announceConnected() that holds the lock and saw the flag set therefore still finds the
// instrument.
void reset() {
  detail::DriverState& driver = state();
  driver.hasInitialized = false;
  driver.isScanning = false;
  driver.isConnecting = false;
  driver.isConnected = false;
  driver.isMeasuring = false;
  driver.Spectral = false;
  driver.BluetoothStatus = 255;
  driver.lastMeasurementStatus = -1;
  driver.LastCalibrationStatus = -1;
  driver.PreferredScanMode = 0;
  {
    QMutexLocker locked(&driver.lock);
    driver.CurrentDevice.reset();
    driver.Firmware.clear();
    driver.Hardware.clear();
  }
  DeferredCalls::clear();
}
const ProcessState::OnReset kResetWithTheProcess(&reset);

void AnnounceBatteryStateChanged(qint64 value) {
  // The lambda captures by reference, so it is valid only until this function returns.
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.announceBatteryStateChanged(double(value)); });
}

void AnnounceCalibrationChanged(qint64 status) {
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceCalibrationChanged(CommandStatus(status)); });
}

void announceCommandComplete(qint64 status) {
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceCommandCompleteStatus(CommandStatus(status)); });
}

void announceConnected() {
  std::shared_ptr<Device> device;
  {
    // Flag and instrument read together: a disconnection on the library's thread clears both
    // under this lock, so a connected flag never comes with the instrument already gone.
    QMutexLocker locked(&state().lock);
    if (!state().isConnected) return;
    device = state().CurrentDevice;
  }
  // The lock is released by now: a notifier may call GetCurrentDevice() or Firmware(), which take
  // it themselves, and a non-recursive mutex still held here would deadlock.
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceConnection(device); });
}

void AnnounceDisconnect(qint64 cause) {
  broadcast(Walk::NewestFirst,
            [&](Notifier& n) { return n.AnnounceDeviceDisonnected(Notifier::DisconnectionCauses(cause)); });
}

void AnnounceMeasurementComplete(const std::shared_ptr<CMLab>& lab) {
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceMeasurementAvailable(lab); });
}

void AnnounceMeasurementComplete(const cmSpectralSet& measurement) {
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceMeasurementAvailable(measurement); });
}

void AnnounceMeasurementStatusChanged() {
  broadcast(Walk::NewestFirst, [](Notifier& n) { return n.announceMeasurementStatusChanged(); });
}

void AnnounceScanComplete(const QList<cmSpectralSet>& scan) {
  broadcast(Walk::NewestFirst, [&](Notifier& n) { return n.AnnounceScanAvailable(scan); });
}

void announceThirdPartyStatusChanged() {
  broadcast(Walk::NewestFirst, [](Notifier& n) { return n.Announce3rdPartyStatusChanged(); });
}

void announceFoundDevices(const QList<std::shared_ptr<Device>>& devices) {
  // The one announcement here that walks the notifiers oldest first.
  broadcast(Walk::OldestFirst, [&](Notifier& n) { return n.AnnounceFoundDevices(devices); });
}

}  // namespace VEXO
