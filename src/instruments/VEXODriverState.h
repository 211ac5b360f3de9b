#pragma once

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

#include "instruments/VEXODevice.h"

// The driver's module state, shared by its source files. Flags are atomic and the texts and
// the current instrument sit behind one lock, because the library's callbacks change them on
// threads of their own while the user-interface thread reads them.
namespace VEXO::detail {

struct DriverState {
  std::atomic<bool> hasInitialized{false};
  std::atomic<bool> isScanning{false};
  std::atomic<bool> isConnecting{false};
  std::atomic<bool> isConnected{false};
  std::atomic<bool> isMeasuring{false};
  std::atomic<bool> Spectral{false};
  std::atomic<qint64> BluetoothStatus{255};
  std::atomic<qint64> lastMeasurementStatus{-1};
  std::atomic<qint64> LastCalibrationStatus{-1};
  std::atomic<qint64> PreferredScanMode{0};

  QMutex lock;  // guards the members below; a disconnection also clears isConnected under it
  std::shared_ptr<Device> CurrentDevice;
  QString Firmware;
  QString Hardware;

  void setCurrentDevice(const std::shared_ptr<Device>& device) {
    QMutexLocker locked(&lock);
    CurrentDevice = device;
  }
};

DriverState& state();

// Every deferred call of the driver is due this long after the callback that posts it.
inline constexpr int kDeferredCallDelayMs = 10;

}  // namespace VEXO::detail
