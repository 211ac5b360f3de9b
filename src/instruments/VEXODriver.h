#pragma once

#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "colour/T7NCMTypes.h"
#include "colour/cmSpectralSet.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODevice.h"

class CMLab;

// The driver of the maker's own instruments over its library VexoUniversalSDK.Wrapper. One
// instrument is driven at a time. Operations run on the user-interface thread; the library's
// callbacks may come on threads of the library's own: they set the driver's state at once and
// hand everything that reaches windows to the user-interface thread through DeferredCalls,
// 10 ms later. The library is loaded by absolute path from the instrument-library folder
// (ThirdPartyLibraries::folder) and stays loaded; each function is bound by name when it is
// called, and one that cannot be bound raises FunctionNotFoundException.
namespace VEXO {

// The library's name as the program knows it.
inline constexpr const char* kLibraryName = "VexoUniversalSDK.Wrapper.dll";

// The function `symbol` of the library; a FunctionNotFoundException when it cannot be bound.
template <class Function>
Function libraryFunction(const char* symbol) {
  return ThirdPartyLibraries::bind<Function>(QLatin1String(kLibraryName), symbol);
}

// ---- State. Safe to read from any thread.
bool hasInitialized();
bool isScanning();
bool isConnecting();
bool isConnected();
bool isMeasuring();
// The instrument being connected or connected; none when idle.
std::shared_ptr<Device> GetCurrentDevice();
bool Spectral();      // the connected instrument delivers spectra
QString Firmware();   // read when the connection was reported
QString Hardware();
qint64 BluetoothStatus();  // as the library reported it when creating its scanner; 255 unknown
CommandStatus lastMeasurementStatus();
CommandStatus LastCalibrationStatus();
qint64 PreferredScanMode();
void setPreferredScanMode(qint64 mode);
// Illuminant and observer asked of an instrument that gives Lab values: those of the current
// tolerance set (empty without one). Read on the user-interface thread.
QString ColorImeterILL();
QString ColorimeterObs();

// Back to the state at start: idle, not initialised, no calls pending (tests).
void reset();

// ---- Broadcasts to the instrument listeners (T7NDevice::Notifier), newest first, stopping
// at the first listener that handles the event. The other makers' drivers deliver through them.
void AnnounceBatteryStateChanged(qint64 value);
void AnnounceCalibrationChanged(qint64 status);
void announceCommandComplete(qint64 status);
// The current instrument; nothing when it is no longer connected by the time this runs.
void announceConnected();
void AnnounceDisconnect(qint64 cause);
void AnnounceMeasurementComplete(const std::shared_ptr<CMLab>& lab);
void AnnounceMeasurementComplete(const cmSpectralSet& measurement);
void AnnounceMeasurementStatusChanged();
void AnnounceScanComplete(const QList<cmSpectralSet>& scan);
void announceThirdPartyStatusChanged();
// Oldest listener first.
void announceFoundDevices(const QList<std::shared_ptr<Device>>& devices);

// ---- Search and connection.
void BeginScan();
void Scanner_Start(qint64 a, qint64 b, qint64 c);
void ScanForUSBDevices();
void StopScanner();
// Tells every listener that the list of found instruments is empty.
void ClearFoundDevices();
// The outcome arrives through the library's callbacks. When the library cannot be asked, the
// attempt ends at once, announced as a problem connecting, and the error passes on.
void Connect(const std::shared_ptr<Device>& device);
void Disconnect();

// ---- Measuring. Callers check that an instrument is connected and not measuring.
// Measures without naming conditions (M0 alone for firmware "F1.0.0"); nothing for an
// instrument without spectra.
void Measure();
// Sends the measure command with the conditions as a JSON array of "M0", "M1", "M2".
void Measure(const QList<T7NCM::MeasurementModes>& conditions);
// The readers of the last result, run after a successful measurement; each announces at most
// one result. A curve with a value no reflectance can be (ReflectanceRange) drops the whole
// reading: lastMeasurementStatus becomes Failed and the status change is announced.
void GetLastSpectral();
void getLastMeasurement();

// ---- Questions to the instrument. "Connected" guards answer a fixed value unless
// isConnected; "ready" guards unless isConnected and not isConnecting.
QString FirmwareVersion();
QString HardwareVersion();
QString SerialNumber();
QString getSerialNumber();  // connected, else empty
QString GetID();
QString GetNote();  // connected, else empty
DeviceType GetDeviceType();
qint64 GetBatteryLevel();  // per cent
qint64 DeviceGetScanCount();
double getReferenceTemperature();  // ready, else -2048 (no temperature)
double GetScanTemperature();       // ready, else -2048
bool isExternalPower();            // connected, else false
bool SpectralCapable();
T7NCM::apertures getAperture();  // from the note's first character; ready, else none
// Whether a field calibration is due; false without a current instrument or when the library
// cannot tell.
bool DeviceCalibrationDue();
void setHapticFeedback(bool enabled);  // ready, else nothing is sent
void setLEDFeedback(bool enabled);     // ready, else nothing is sent

// ---- Field calibration.
// Starts a calibration with the trimmed tile code; false without a connected instrument. The
// outcome arrives as CalibrationChanged.
bool Calibrate(const QString& tileCode);
// The library's answer; false on any error.
bool IsTileStringValid(const QString& text);

// ---- Callbacks and their registration.
// Registers the library's callbacks once per run; a missing function stops it uninitialised.
void Initialize();
// Entry points handed to the library, called on its threads.
void Scanner_OnStarted();
void Scanner_OnStopped();
void DelegateStringValue(const char* text, const char* json);  // scan result
void DelegateEmptyValue(const char* text);                      // connected
void DelegateOnDisconnect(const char* text, int64_t status);
void DelegateIntegerValue(const char* name, int64_t value);      // battery and command completion
void DelegateBooleanValue(const char* name, bool value);        // external power
// One parsed scan result: its valid instruments, announced oldest listener first.
void FoundDevice(const QJsonValue& value);

// ---- Reading the library's answers; pure, so that they can be driven with any text.
// The answer parsed; none for a blank answer or text that is not JSON.
std::optional<QJsonDocument> ParsedAnswer(const QString& answer);
// The valid instruments of a scan result (one instrument object or an array of them); none
// for a result that holds no entry at all, which is not announced.
std::optional<QList<std::shared_ptr<Device>>> DevicesOfScanResult(const QJsonValue& value);

}  // namespace VEXO
