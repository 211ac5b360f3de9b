#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QLibrary;

// One instrument port as the MYIRO-1 library reports it.
class MYIROPortInfo {
public:
  // From one 44-byte port record; an empty block leaves every field empty.
  explicit MYIROPortInfo(const QByteArray& record);

  // The record exactly as the library filled it.
  QByteArray toMemoryBlock() const { return mem; }

  QByteArray mem;
  QString Name;          // trimmed
  QString serialNumber;  // decimal
  qint64 State = 0;      // non-zero: USB, zero: Wi-Fi
};

// The device-event callback registered with the MYIRO-1 library. The library may call it on a
// thread of its own: such a call is queued and the library's call returns at once; the event
// then runs on the user-interface thread. A call made on the user-interface thread runs the
// event at once. The C function handed to the library lives as long as the program, so the
// library may call it whenever it likes; events reach the callback that is current when they
// run, and are dropped when there is none.
class MYIROCallback {
public:
  // The event: reading ready (3) reads and announces it; instrument gone (6) disconnects it.
  void Callback(const QList<QVariant>& arguments);

  QList<QVariant> ParametersReceived;  // the arguments of the last delivered call
  QVariant Result;
};

// The driver of a Konica Minolta MYIRO-1 over its library "FDXSDK.dll". Readings start at the
// instrument and arrive through the device-event callback that Connect installs. One object
// stands for one connection attempt; the connected one is the shared CurrentMYIRO.
//
// An instrument that reports itself gone stops being current, is disconnected and the change
// is announced.
class MYIRO : public std::enable_shared_from_this<MYIRO> {
public:
  MYIRO() = default;
  MYIRO(const MYIRO&) = delete;
  MYIRO& operator=(const MYIRO&) = delete;
  // Disconnects the library once more, unless another instrument has become current since,
  // and announces the change. Never fails.
  ~MYIRO();

  // White calibration; true when it succeeded. Library failures pass to the caller.
  bool Calibrate();
  // Makes this object current and connects to the port; true when connected. Never fails.
  bool Connect(const MYIROPortInfo& port, qint64 value);
  // Disconnects and forgets the current instrument and callback. Never fails.
  void Disconnect();
  // Refreshes SerialNumber and firmwareVersion; library failures pass to the caller.
  void GetDeviceInfo();
  // The library's last error number, also written to the debug log.
  qint64 GetError();
  void getNetworkInfo() {}
  // The names the library file exports, sorted; a diagnostic.
  QStringList ListFunctions();
  // Reads the reading the library holds and announces it: one patch as a measurement, several
  // as a scan.
  void ProcessMeasurement();
  void SetDeviceInfo() {}
  // 0 for single readings, a positive count for a strip of that many patches; true when the
  // library accepted it or nothing needed sending. Never fails.
  bool SetMeasureCondition(qint64 patches);
  void SetNetworkInfo() {}

  // The ports the library can reach. Runs on any thread. Library failures pass to the caller.
  static QList<MYIROPortInfo> GetDevicePortList(bool retry);
  // A current instrument exists and is connected.
  static bool IsMYIROConnected();

  static std::shared_ptr<MYIRO> CurrentMYIRO();
  static std::shared_ptr<MYIROCallback> CurrentCallback();
  static std::shared_ptr<QLibrary> CurrentDeclareLib();

  static constexpr const char* kLibrary = "FDXSDK.dll";

  bool Calibrated = false;
  QString firmwareVersion;
  bool isConnected = false;
  qint64 patchCount = 0;
  qint64 SerialNumber = 0;

private:
  void BuildCallback();

  bool MeasCondSet = false;
};
