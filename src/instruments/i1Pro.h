#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "instruments/i1ProLibrary.h"

// The one-second poll of the current i1Pro: fires once, acts, and is armed again at the end of
// its action, so actions never overlap.
class i1Poller : public QTimer {
  Q_OBJECT
public:
  i1Poller();

private:
  void Action();
};

// The driver of an X-Rite i1Pro 3 or i1Pro 3 Plus over the maker's library "i1Pro364.dll".
// One instance stands for one opened instrument; the one the program works with is the shared
// i1. Readings start at the instrument's button, which the poll watches: a press on a
// calibrated instrument measures, reads every sample in every condition and announces one
// measurement or one strip scan.
//
// An instrument that stops reporting itself connected is closed, forgotten and announced.
class i1Pro : public std::enable_shared_from_this<i1Pro> {
public:
  enum class ConnectCodes : qint64 {
    NotConnected = -2,    // nothing new is connected
    NoStripSupport = -1,  // connected, but it can't read strips: disconnected again
    ConnectedI1Pro3 = 2,
    ConnectedI1Pro3Plus = 3,
  };

  i1Pro() = default;
  i1Pro(const i1Pro&) = delete;
  i1Pro& operator=(const i1Pro&) = delete;

  // ---- Shared operations.
  // Makes the attached instrument the current one when none is connected.
  static ConnectCodes ConnectAni1Pro();
  static qint64 Geti1ProCount();
  // Whether i1 is connected; forgets (and announces) a current instrument that is not.
  static bool Hasi1Pro();
  // The attached instruments' handles in the library's order; empty on any failure.
  static QList<i1ProLibrary::Handle> i1ProHandles();
  static bool IsI1ProConnected();
  // One poll of the current instrument (the poller's action).
  static void Poll();
  static void Registeri1Pro(const std::shared_ptr<i1Pro>& instrument);
  static void Removei1Pro(const std::shared_ptr<i1Pro>& instrument);
  // Resets the whole library.
  static void ResetALL();

  static std::shared_ptr<i1Pro> i1();
  static QList<std::shared_ptr<i1Pro>> i1s();
  static bool inMeasure();
  // The preferred result index (measurement condition).
  static QString mcondition();
  static i1Poller* Poller();
  // Back to the state at start, without calling the library (tests).
  static void reset();

  // ---- Devices, connection and options.
  // Connects to the first attached instrument.
  bool Connect();
  // Opens that instrument, reads its description, registers this instance and sets the first
  // measurement mode it offers. Closes it again when it offers none.
  bool Connect(i1ProLibrary::Handle handle);
  // Whether the library reports the opened instrument connected; one that is not is closed
  // and its handle dropped.
  bool Connected();
  void Disconnect();
  void ClearAll();
  QString getOption(const QString& key, qint64 size);
  bool SetOption(const QString& key, const QString& value);
  QString GetMode();
  bool SetMode(const QString& mode);
  QStringList GetSupportedMConditions();
  void ProcessResult(qint64 code);

  // ---- Calibration, poll and readings.
  bool Calibrate(bool flag);
  // More than 300 seconds of calibration left.
  bool Calibrated();
  bool ButtonPressed();
  // One poll step; false when the instrument is lost.
  bool Ping();
  bool TriggerMeasurement();
  bool AutomatedMeasurementCalled();
  qint64 GetNumberOfAvailableSamples();
  QList<double> GetSpectrum(qint64 sample);
  void pushMeasurements(bool flag);
  // Raises Disconnected, then announces the change.
  void AnnounceDisconnection();

  std::function<void()> Disconnected;

  i1ProLibrary::Handle Handle = nullptr;
  bool Busy = false;
  QString SerialNumber;
  QString deviceType;
  bool isV3Plus = false;
  bool isV3Pro = false;
  bool i1Pro3ApertureLarge = false;
  bool isV2 = false;
  bool ReflectanceSpot = false;
  bool ReflectanceScan = false;
  bool EmissionSpot = false;
  bool EmissionScan = false;
  bool AmbientLightSpot = false;
  bool AmbientLightScan = false;
  bool DualReflectanceSpot = false;
  bool DualReflectanceScan = false;
  bool ReflectanceM3Spot = false;
  bool ReflectanceM3Scan = false;
  bool Has964Reporting = false;
  bool HasAmbientLight = false;
  bool HasLowResolution = false;
  bool HasHeadSensor = false;
  bool HasPolarizer = false;
  bool HasIndicatorLed = false;
  bool hasWavelengthLED = false;
  qint64 MaxRulerLength = -1;
  QStringList mmodes;
  bool usingZebra = true;
  qint64 PatchesPerRow = 0;
  qint64 pass = 0;
  qint64 lastMessage = 0;
  QString lastErrorMessage;

  static constexpr const char* kLibrary = "i1Pro364.dll";

private:
  // A current instrument found no longer connected leaves the program.
  static void forgetLost(const std::shared_ptr<i1Pro>& instrument);
};
