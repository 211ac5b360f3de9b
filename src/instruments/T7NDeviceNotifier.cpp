/*
 * Implements the listeners that carry instrument events to windows, and the one list they share.
 * An owner sets handlers and calls Register; a broadcast then walks the snapshot from CopyQueue
 * and calls an Announce method on each listener, which passes through raise to the matching
 * handler. The handler's answer comes back unchanged and tells the walk whether it may stop.
 * Creating a listener does not register it, but destroying it takes it off the list.
 */
#include "instruments/T7NDeviceNotifier.h"

#include "colour/CMLab.h"
#include "texts/Translations.h"

namespace T7NDevice {

namespace {

// Every registered listener, newest first. Touched on the user-interface thread only.
QList<Notifier*>& Notifiers() {
  // The list does not own its entries. The destructor removes its own pointer, so none stays
  // behind after its listener.
  static QList<Notifier*> listeners;
  return listeners;
}

// Calling an empty std::function throws std::bad_function_call, so an unset handler is answered
// with false here.
template <class Handler, class... Arguments>
bool raise(const Handler& handler, const Arguments&... arguments) {
  return handler ? handler(arguments...) : false;
}

}  // namespace

Notifier::Notifier(QObject* owner) : QObject(owner) {}

Notifier::~Notifier() { Deregister(); }

bool Notifier::Announce3rdPartyStatusChanged() { return raise(ThirdPartyStatusChanged); }
bool Notifier::announceBatteryStateChanged(double value) { return raise(BatteryChanged, value); }
bool Notifier::AnnounceCalibrationChanged(VEXO::CommandStatus status) { return raise(CalibrationChanged, status); }
bool Notifier::AnnounceCommandCompleteStatus(VEXO::CommandStatus status) {
  return raise(CommandCompleteStatus, status);
}
bool Notifier::AnnounceConnection(const std::shared_ptr<VEXO::Device>& device) {
  return raise(DeviceConnected, device);
}
bool Notifier::AnnounceDeviceConnecting() { return raise(DeviceConnecting); }
bool Notifier::AnnounceDeviceDisonnected(DisconnectionCauses cause) { return raise(DeviceDisconnected, cause); }
bool Notifier::AnnounceFoundDevices(const QList<std::shared_ptr<VEXO::Device>>& devices) {
  return raise(FoundDevicesUpdated, devices);
}
bool Notifier::AnnounceMeasurementAvailable(const std::shared_ptr<CMLab>& lab) {
  return raise(LabMeasurementAvailable, lab);
}
bool Notifier::AnnounceMeasurementAvailable(const cmSpectralSet& set) { return raise(MeasurementAvailable, set); }
bool Notifier::announceMeasurementStatusChanged() { return raise(measurementStatusChanged); }
bool Notifier::AnnounceScanAvailable(const QList<cmSpectralSet>& scan) { return raise(ScanAvailable, scan); }
bool Notifier::AnnounceScanningStatus(bool scanning) { return raise(ScanningChanged, scanning); }

// Without a default case the compiler can warn about an enumerator added later. None, and a number
// no enumerator has, such as 3, reach the empty return at the end.
QString Notifier::CauseToString(DisconnectionCauses cause) {
  switch (cause) {
    case DisconnectionCauses::ProblemConnecting: return Translations::kProblemConnecting();
    case DisconnectionCauses::TimedOut: return Translations::kTimedOut();
    case DisconnectionCauses::DroppedConnection: return Translations::kDroppedConnection();
    case DisconnectionCauses::Unauthorized: return Translations::kDeviceUnauthorized();
    case DisconnectionCauses::InternalError: return Translations::kInternalError();
    case DisconnectionCauses::Unknown: return Translations::kUnknown();
    case DisconnectionCauses::None: break;
  }
  return {};
}

// Removing first keeps each listener in the list at most once: with A, B, C registered, a second
// call on C gives C, A, B.
void Notifier::Register() {
  Notifiers().removeOne(this);
  Notifiers().prepend(this);
}

// Does nothing for a listener that is not registered, so an owner may call it before the
// destructor does so again.
void Notifier::Deregister() { Notifiers().removeOne(this); }

bool Notifier::IsEventImplemented(const QString& eventName) const {
  // Built afresh on each call, so the answer follows handlers set or cleared since. Names must
  // match in case, and an unknown name gives false.
  const QHash<QString, bool> implemented{
      {QStringLiteral("BatteryChanged"), bool(BatteryChanged)},
      {QStringLiteral("CalibrationChanged"), bool(CalibrationChanged)},
      {QStringLiteral("CommandCompleteStatus"), bool(CommandCompleteStatus)},
      {QStringLiteral("DeviceConnected"), bool(DeviceConnected)},
      {QStringLiteral("DeviceConnecting"), bool(DeviceConnecting)},
      {QStringLiteral("DeviceDisconnected"), bool(DeviceDisconnected)},
      {QStringLiteral("FoundDevicesUpdated"), bool(FoundDevicesUpdated)},
      {QStringLiteral("LabMeasurementAvailable"), bool(LabMeasurementAvailable)},
      {QStringLiteral("MeasurementAvailable"), bool(MeasurementAvailable)},
      {QStringLiteral("measurementStatusChanged"), bool(measurementStatusChanged)},
      {QStringLiteral("ScanAvailable"), bool(ScanAvailable)},
      {QStringLiteral("ScanningChanged"), bool(ScanningChanged)},
      {QStringLiteral("ThirdPartyStatusChanged"), bool(ThirdPartyStatusChanged)},
  };
  return implemented.value(eventName, false);
}

QList<QPointer<Notifier>> Notifier::CopyQueue() {
  // A QPointer turns null when its object is destroyed, which is how broadcast notices a listener
  // that went away during the walk.
  QList<QPointer<Notifier>> snapshot;
  snapshot.reserve(Notifiers().size());
  for (Notifier* listener : Notifiers())
    if (listener) snapshot.append(listener);
  return snapshot;
}

}  // namespace T7NDevice
