#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

#include "colour/T7NCMTypes.h"

class cmSpectral;
class cmSpectralSet;

// The driver of X-Rite's eXact family over the maker's library, written once for the twin
// classes eXact2 (the eXact 2) and eXact (the first generation), which differ only in their
// library and in the few matters their `kFirstGeneration` flag selects. Each class holds at
// most one connected instance, its `currentExact`; the rest of the program counts the family as
// connected while it is set.
//
// Every library function is bound by name at the moment of the call, so a missing library
// fails only the operation that needs it (FunctionNotFoundException). Operations that talk to
// the instrument first ask the library whether it is connected and answer a fixed value when it
// is not. Readings start at the instrument: while an instance is current, CheckDataReady polls
// the library once a second on the user-interface thread and announces each reading.
//
// An instrument that goes away by itself (cable pulled, switched off) is noticed by the poll:
// it stops being the current instance, its library session is closed and the change is
// announced.
template <class Self>
class ExactFamily {
public:
  ExactFamily(const ExactFamily&) = delete;
  ExactFamily& operator=(const ExactFamily&) = delete;
  // Takes the instrument home and disconnects it when this instance's connection is still
  // open, then announces the change of state. Never fails.
  ~ExactFamily();

  // ---- Shared operations of the class.
  // Replaces the current instance by a new connection; true when connected.
  static bool ConnectAnExact();
  // A current instance exists and the library reports the instrument connected.
  static bool isConnected();
  // The library's own answer.
  static bool IsConnectedExact();
  static std::shared_ptr<Self> currentExact();
  // The instrument's setting names, and the values one setting allows.
  static QStringList AvailableSettings();
  static QStringList SettingOption(const QString& name);
  // One poll of the current instance; arms the next one while the instrument stays connected.
  static void CheckDataReady();
  // Whether the next look at the instrument's readiness is scheduled.
  static bool isPolling();

  // ---- Connection and control.
  bool ConnectExact();
  // True when the instrument was not connected, else the library's answer.
  bool DisconnectExact();
  // The instrument's reply to one command line; empty when not connected.
  QString ExecuteCommand(const QString& command);
  // Shows the text on the instrument's display (blank text clears it); true on the reply "1".
  bool Prompt(const QString& text);
  void MenuGoCal();
  void MenuGoHome();
  void MenuGoSpotClosed();
  void MenuGoSpotOpen();

  // ---- Settings, status and device information.
  QString Option(const QString& name);
  bool Option(const QString& name, const QString& value);
  // The aperture from the setting "Measurement_Area"; NotRecorded when it is none of 1.5, 2, 4
  // and 6 mm.
  T7NCM::apertures getAperture();
  QString Model();
  QString GetSN();
  QString getFirmware();
  QString GetCalStandard();
  qint64 CalStatus();  // -1 when not connected
  QString CalSteps();
  qint64 GetFilterPosition();  // -1 when not connected
  bool GetPreparedness();
  qint64 LastErrorCode();
  QString LastErrorString();
  // The expiry of the NetProfiler verification; invalid when it can't be had.
  QDateTime NetprofilerExpirationDate();
  bool NetProfilerOn();
  // eXact 2: the reply as it comes; eXact: its three words tidied, or "NA".
  QString NetProfilerState();

  // ---- Measurements and strip scans.
  bool isDataReady();
  qint64 SpectralSetCount();
  QString SpectralSetName(qint64 set);
  qint64 WavelengthCount();
  qint64 WavelengthValue(qint64 band);  // -1 when not connected
  qint64 SampleCount();
  double SampleData(qint64 first, qint64 second);  // -1 when not connected
  bool setSample(qint64 sample);
  bool ClearMeasurements();
  bool CanScan();
  bool AbortScan();
  qint64 ScanGetCount();
  bool StartScan();
  qint64 ScanStatus() const { return 0; }
  bool ConfigureScan();
  void TaskListPaper();
  QStringList MeasurementModes();
  // One spectral set of the reading, stamped with the instrument's identity and calibration
  // state; none when the instrument is not connected or the library reports a band count that
  // no instrument measures (only 36 or 31).
  std::shared_ptr<cmSpectral> GetReflectance(qint64 set);
  // The whole reading, marked as triggered by the instrument; none when it holds no spectrum.
  std::shared_ptr<cmSpectralSet> getMeasurement();

  QString CurrentMode = QStringLiteral("ReflectanceSpot");
  QString DesiredMode = QStringLiteral("M0");
  bool SubstrateMeasurementNeeded = true;
  qint64 expectedPatches = 0;
  double expectedPatchWidth = 0;
  bool isBlocked = false;
  qint64 lastPatchCount = 0;
  double lastPatchWidth = 0;
  std::shared_ptr<cmSpectralSet> lastSubstrateMeasurement;
  bool paperRead = false;
  bool Ready = false;
  QString requiredMode;
  bool Scanning = false;

protected:
  ExactFamily() = default;

private:
  template <class Function>
  static Function bind(const char* exportName);
  static std::shared_ptr<Self>& current();
  static void schedulePoll();
  static void cancelPoll();
  // The instrument went away by itself: drop it, close the library's session, announce.
  static void instrumentLost();
  double SpectralData(qint64 set, qint64 band);
  // SpectralSetCount, or 0 when the library reports more sets than any reading holds.
  qint64 readingSetCount();

  // This instance opened the library's connection and has not closed it. Only such an instance
  // closes it when it ends: one that was replaced must not close its successor's connection.
  bool mConnectionHeld = false;
};

// The eXact 2, over "eXact2.dll".
class eXact2 final : public ExactFamily<eXact2> {
public:
  static constexpr const char* kLibrary = "eXact2.dll";
  static constexpr const char* kDeviceName = "eXact2";
  static constexpr bool kFirstGeneration = false;

private:
  friend class ExactFamily<eXact2>;
  eXact2() = default;
};

// The first-generation eXact, over "exact1\eXact.dll".
class eXact final : public ExactFamily<eXact> {
public:
  static constexpr const char* kLibrary = "exact1\\eXact.dll";
  static constexpr const char* kDeviceName = "eXact";
  static constexpr bool kFirstGeneration = true;

  // Always false, as the callers of the first generation expect; readings carry the state
  // that CalStatus reports.
  bool calibrated() const { return false; }

private:
  friend class ExactFamily<eXact>;
  eXact() = default;
};

extern template class ExactFamily<eXact2>;
extern template class ExactFamily<eXact>;
