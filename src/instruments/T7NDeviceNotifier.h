#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include "colour/cmSpectralSet.h"
#include "instruments/VEXODevice.h"

class CMLab;

namespace T7NDevice {

// The listener through which a window or control hears of instruments. Owners set the handlers
// of the events they care about and register the listener while they are open; a handler
// returns true when no older listener must see the event.
//
// All listeners sit in one list, newest first. Broadcasts walk a snapshot of that list, so a
// listener registered during a broadcast is not visited by it and one deregistered meanwhile
// still is; a listener destroyed meanwhile (its owner is gone) is skipped. Listeners live on
// the user-interface thread.
class Notifier : public QObject {
  Q_OBJECT
public:
  // Why the maker's instrument went away.
  enum class DisconnectionCauses : qint64 {
    Unknown = -1,
    None = 0,
    ProblemConnecting = 1,
    TimedOut = 2,
    DroppedConnection = 4,
    Unauthorized = 5,
    InternalError = 6,
  };

  explicit Notifier(QObject* owner = nullptr);
  ~Notifier() override;

  // Events; an unset handler counts as "not handled".
  std::function<bool(double)> BatteryChanged;
  std::function<bool(VEXO::CommandStatus)> CalibrationChanged;
  std::function<bool(VEXO::CommandStatus)> CommandCompleteStatus;
  std::function<bool(const std::shared_ptr<VEXO::Device>&)> DeviceConnected;
  std::function<bool()> DeviceConnecting;
  std::function<bool(DisconnectionCauses)> DeviceDisconnected;
  std::function<bool(const QList<std::shared_ptr<VEXO::Device>>&)> FoundDevicesUpdated;
  std::function<bool(const std::shared_ptr<CMLab>&)> LabMeasurementAvailable;
  std::function<bool(const cmSpectralSet&)> MeasurementAvailable;
  std::function<bool()> measurementStatusChanged;
  std::function<bool(const QList<cmSpectralSet>&)> ScanAvailable;
  std::function<bool(bool)> ScanningChanged;
  std::function<bool()> ThirdPartyStatusChanged;

  // Each raises its one event on this listener only and returns the handler's answer.
  bool Announce3rdPartyStatusChanged();
  bool announceBatteryStateChanged(double value);
  bool AnnounceCalibrationChanged(VEXO::CommandStatus status);
  bool AnnounceCommandCompleteStatus(VEXO::CommandStatus status);
  bool AnnounceConnection(const std::shared_ptr<VEXO::Device>& device);
  bool AnnounceDeviceConnecting();
  bool AnnounceDeviceDisonnected(DisconnectionCauses cause);
  bool AnnounceFoundDevices(const QList<std::shared_ptr<VEXO::Device>>& devices);
  bool AnnounceMeasurementAvailable(const std::shared_ptr<CMLab>& lab);
  bool AnnounceMeasurementAvailable(const cmSpectralSet& set);
  bool announceMeasurementStatusChanged();
  bool AnnounceScanAvailable(const QList<cmSpectralSet>& scan);
  bool AnnounceScanningStatus(bool scanning);

  // The words for a disconnection cause; empty for 0 and for values outside the table.
  static QString CauseToString(DisconnectionCauses cause);

  // Puts this listener first (moving it there when it is already registered).
  void Register();
  void Deregister();

  // Whether a handler is set for the event of that name ("BatteryChanged", ...).
  bool IsEventImplemented(const QString& eventName) const;

  // The listeners as they are now, newest first; later registrations do not change it.
  static QList<QPointer<Notifier>> CopyQueue();
};

// How a broadcast walks the snapshot of listeners: newest first or oldest first, stopping after
// the first that handles the event, or to every listener whatever they answer.
enum class Walk { NewestFirst, OldestFirst, Everyone };

// Calls announce(listener) on each listener of a fresh snapshot in the walk's order; a
// listener destroyed during the walk is skipped.
template <class Announce>
void broadcast(Walk walk, Announce announce) {
  QList<QPointer<Notifier>> listeners = Notifier::CopyQueue();
  if (walk == Walk::OldestFirst) std::reverse(listeners.begin(), listeners.end());
  for (const QPointer<Notifier>& listener : listeners) {
    if (!listener) continue;
    if (announce(*listener) && walk != Walk::Everyone) return;
  }
}

}  // namespace T7NDevice
