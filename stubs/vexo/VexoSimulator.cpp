// A stand-in for the maker's instrument library VexoUniversalSDK.Wrapper. It simulates one
// Bluetooth and one USB instrument: a search that finds them after a short delay, connecting and
// disconnecting, battery changes, field calibration against each instrument's tile code, and
// readings of 36-band spectra per measurement condition. Every callback comes from the
// library's own thread, as a real library's would.
//
// Readings cycle through the print colours shared by the simulators (stubs/PrintSpectra.h) with
// a little reading noise, unless a script says otherwise. The script (JSON, from the file named
// by the environment variable VEXO_SIMULATOR_SCRIPT or through SimVexo_LoadScript) can replace
// the instruments and the delays, and queue steps that the next command of their kind takes in
// order:
//   {"delays": {"search": 300, "usb": 50, "connect": 250, "disconnect": 50, "measure": 400,
//               "calibrate": 600},
//    "seed": 7,
//    "bluetooth": 0,                                            // the radio's state, below
//    "instruments": [{"id", "name", "rssi", "interfaceType", "type", "serial", "firmware",
//                     "hardware", "note", "tile", "spectral", "battery", "calibrationDue"}],
//    "steps": [{"command": "measure", "status": 6},             // the command fails
//              {"command": "measure", "drop": 4},               // the connection drops instead
//              {"command": "measure", "spectra": {"M0": [36 values]}},
//              {"command": "measure", "curves": {"M0": {...} or "raw text"}, "modes": [...] or "raw"},
//              {"command": "measure", "lab": [L, a, b]},
//              {"command": "connect", "drop": 2},               // time-out while connecting
//              {"command": "calibrate", "status": 4}]}
// Without a step, a measurement or calibration on a battery below 5 % fails with status 4, and a
// calibration succeeds only with the instrument's tile code (typed, or read from its QR code
// "VXT:<serial>:<tile>").
//
// The Bluetooth state is reported when the scanner is created, in the numbers the program reads:
// 0 the radio is on (the default), 2 or 3 it is switched off or the program may not use it, 4 to
// 6 there is no usable radio. Only with the radio on are Bluetooth instruments found and
// connected, so that what is listed always agrees with the state reported.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../PrintSpectra.h"
#include "../SimulatorThread.h"
#include "instruments/VexoLibraryApi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Command results and disconnection causes of the library.
constexpr int64_t kSuccess = 0, kFailed = 1, kWrongTile = 3, kLowBattery = 4;
constexpr int64_t kProblemConnecting = 1;
constexpr int64_t kBluetoothOn = 0;
constexpr int64_t kLowBatteryLevel = 5;

struct Instrument {
  std::string id, name, serial, firmware, hardware, note, tile;
  int64_t interfaceType = 1;
  int64_t type = 5;
  int64_t rssi = -58;
  bool spectral = true;
  int64_t battery = 80;
  bool calibrationDue = false;
  uint32_t scanCount = 0;
};

struct Delays {
  int search = 300, usb = 50, connect = 250, disconnect = 50, measure = 400, calibrate = 600;
};

struct Reading {
  QJsonValue modes;                         // array, or a raw text answer
  std::map<std::string, QJsonValue> curves;  // object per condition, or a raw text answer
  std::vector<double> lab;
};

// ---- The simulated instruments and their state.

struct Callbacks {
  std::atomic<VexoEmptyCallback> started{nullptr}, stopped{nullptr};
  std::atomic<VexoTwoTextCallback> scanResult{nullptr};
  std::atomic<VexoTextCallback> connected{nullptr};
  std::atomic<VexoIntegerCallback> disconnected{nullptr}, battery{nullptr}, command{nullptr};
  std::atomic<VexoBooleanCallback> externalPower{nullptr};
};

struct Library {
  std::mutex lock;  // guards everything below; never held while a callback runs
  std::vector<Instrument> instruments;
  Delays delays;
  std::deque<QJsonObject> steps;
  std::mt19937 noise{7};
  std::vector<std::string> calls;
  bool scanning = false;
  bool scannerCreated = false;
  int64_t bluetooth = kBluetoothOn;
  int search = 0;      // counts searches, so that tasks of an ended one do nothing
  int connection = 0;  // counts connections likewise
  int current = -1;    // index of the connected instrument
  int connecting = -1;
  int64_t readings = 0;
  Reading last;
};

Callbacks& callbacks() {
  static Callbacks registered;
  return registered;
}

Library& library() {
  static Library state;
  return state;
}

SimulatorThread& worker() {
  static SimulatorThread thread;
  return thread;
}

std::string text(const QJsonValue& value) { return value.toString().toStdString(); }

Instrument instrumentFrom(const QJsonObject& json) {
  Instrument made;
  made.id = text(json["id"]);
  made.name = text(json["name"]);
  made.serial = text(json["serial"]);
  made.firmware = text(json["firmware"]);
  made.hardware = text(json["hardware"]);
  made.note = text(json["note"]);
  made.tile = text(json["tile"]);
  made.interfaceType = json["interfaceType"].toInteger(1);
  made.type = json["type"].toInteger(5);
  made.rssi = json["rssi"].toInteger(-58);
  made.spectral = json["spectral"].toBool(true);
  made.battery = json["battery"].toInteger(80);
  made.calibrationDue = json["calibrationDue"].toBool(false);
  return made;
}

// The instruments a search finds unless a script names others: the maker's two spectral models,
// which the program itself triggers, each measured and calibrated here. A Vexo Torvik 2 (model 5)
// in Bluetooth range that is due for calibration, and a Vexo Torvik L (model 7) on its cable, on
// external power. (The maker's other models measure on their own trigger, which the program
// leaves to the instrument: it neither measures nor calibrates them.)
std::vector<Instrument> defaultInstruments() {
  static const char* builtIn = R"([
    {"id": "BLE-5A1C-0042", "name": "Vexo Torvik 2 0042", "serial": "VT2-100042", "firmware": "F2.4.1",
     "hardware": "H3", "note": "B1-5MM", "tile": "K7Q2M", "interfaceType": 1, "type": 5, "rssi": -58,
     "battery": 80, "calibrationDue": true},
    {"id": "USB-0001", "name": "Vexo Torvik L 0017", "serial": "VTL-200017", "firmware": "F1.9.0", "hardware": "H2",
     "note": "6A-2MM", "tile": "R4T9X", "interfaceType": 2, "type": 7, "rssi": 0, "battery": 100}])";
  std::vector<Instrument> instruments;
  for (const QJsonValue& item : QJsonDocument::fromJson(builtIn).array())
    instruments.push_back(instrumentFrom(item.toObject()));
  return instruments;
}

// Takes a script; false when it is not a JSON object. Called with the lock held.
bool applyScript(Library& state, const QByteArray& json) {
  const QJsonDocument document = QJsonDocument::fromJson(json);
  if (!document.isObject()) return false;
  const QJsonObject script = document.object();
  if (script.contains("instruments")) {
    state.instruments.clear();
    for (const QJsonValue& item : script["instruments"].toArray())
      state.instruments.push_back(instrumentFrom(item.toObject()));
  }
  const QJsonObject delays = script["delays"].toObject();
  Delays& d = state.delays;
  d.search = delays["search"].toInt(d.search);
  d.usb = delays["usb"].toInt(d.usb);
  d.connect = delays["connect"].toInt(d.connect);
  d.disconnect = delays["disconnect"].toInt(d.disconnect);
  d.measure = delays["measure"].toInt(d.measure);
  d.calibrate = delays["calibrate"].toInt(d.calibrate);
  if (script.contains("seed")) state.noise.seed(uint32_t(script["seed"].toInteger()));
  state.bluetooth = script["bluetooth"].toInteger(state.bluetooth);
  for (const QJsonValue& step : script["steps"].toArray()) state.steps.push_back(step.toObject());
  return true;
}

void resetState(Library& state) {
  state.instruments = defaultInstruments();
  state.delays = Delays();
  state.steps.clear();
  state.noise.seed(7);
  state.calls.clear();
  state.scanning = false;
  state.scannerCreated = false;
  state.bluetooth = kBluetoothOn;
  ++state.search;
  ++state.connection;
  state.current = state.connecting = -1;
  state.readings = 0;
  state.last = Reading();
  if (const char* path = std::getenv("VEXO_SIMULATOR_SCRIPT")) {
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::ReadOnly)) applyScript(state, file.readAll());
  }
}

// Set while this thread runs one of the driver's callbacks. A real library may hold its own lock
// while it calls back, so that a call into it from there deadlocks: such calls are written down
// for the tests.
thread_local bool tInsideCallback = false;

struct ReentrantCalls {
  std::mutex lock;
  std::vector<std::string> names;
};

ReentrantCalls& reentrantCalls() {
  static ReentrantCalls calls;
  return calls;
}

// The library's state for the export `caller`.
Library& ready(const char* caller) {
  static std::once_flag started;
  std::call_once(started, [] { resetState(library()); });
  if (tInsideCallback) {
    std::lock_guard<std::mutex> locked(reentrantCalls().lock);
    reentrantCalls().names.push_back(caller);
  }
  return library();
}

// The next scripted step for a command, or an empty object. Called with the lock held.
QJsonObject takeStep(Library& state, const char* command) {
  for (auto step = state.steps.begin(); step != state.steps.end(); ++step) {
    if ((*step)["command"].toString() == QLatin1String(command)) {
      QJsonObject taken = *step;
      state.steps.erase(step);
      return taken;
    }
  }
  return {};
}

void log(Library& state, const std::string& call) { state.calls.push_back(call); }

std::string json(const QJsonValue& value) {
  if (value.isString()) return value.toString().toStdString();
  const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return document.toJson(QJsonDocument::Compact).toStdString();
}

// Returned texts stay valid until the same function is called again on the same thread.
const char* handOut(std::string& buffer, std::string value) {
  buffer = std::move(value);
  return buffer.c_str();
}

// ---- Callbacks, always run on the library's thread without the lock.

template <class Callback, class... Arguments>
void callBack(const std::atomic<Callback>& registered, Arguments... arguments) {
  const Callback callback = registered;
  if (!callback) return;
  tInsideCallback = true;
  callback(arguments...);
  tInsideCallback = false;
}

void sendCommandResult(const char* name, int64_t status) { callBack(callbacks().command, name, status); }

void sendBattery(int64_t level) { callBack(callbacks().battery, "batterystatechanged", level); }

void sendDisconnected(int64_t cause) { callBack(callbacks().disconnected, "Disconnected", cause); }

// Ends the connection (or the attempt) and tells the driver why.
void dropConnection(int64_t cause) {
  {
    std::lock_guard<std::mutex> locked(library().lock);
    library().current = library().connecting = -1;
    ++library().connection;
  }
  sendDisconnected(cause);
}

// ---- Readings of print colours over 380-730 nm, with a little reading noise.

using PrintSpectra::PrintColour;

const std::vector<PrintColour>& printColours() { return PrintSpectra::colours(); }

std::vector<double> reflectance(const PrintColour& colour, const std::string& condition, std::mt19937& noise) {
  std::normal_distribution<double> scatter(0.0, 0.0015);
  std::vector<double> values;
  for (int nm = 380; nm <= 730; nm += 10) {
    const double r = PrintSpectra::reflectance(colour, nm, condition);
    values.push_back(std::round(std::max(0.0005, r + scatter(noise)) * 1e5) / 1e5);
  }
  return values;
}

QJsonObject curve(const std::string& condition, const std::vector<double>& values) {
  QJsonArray array;
  for (double v : values) array.append(v);
  return QJsonObject{{"mode", QString::fromStdString(condition)}, {"lamda", 380}, {"interval", 10}, {"value", array}};
}

// The conditions a measure command asks for; all three for an empty command, none when the
// command is not a JSON array.
bool conditionsOf(const std::string& command, std::vector<std::string>& conditions) {
  if (command.empty()) {
    conditions = {"M0", "M1", "M2"};
    return true;
  }
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(command));
  if (!document.isArray()) return false;
  for (const QJsonValue& item : document.array()) {
    const std::string name = text(item);
    if (std::find(conditions.begin(), conditions.end(), name) == conditions.end()) conditions.push_back(name);
  }
  return true;
}

// A reading of the next print colour, or what the step scripts. Called with the lock held.
Reading makeReading(Library& state, const std::vector<std::string>& conditions, const QJsonObject& step) {
  const PrintColour& colour = printColours()[size_t(state.readings % int64_t(printColours().size()))];
  Reading reading;
  QJsonArray modes;
  for (const std::string& condition : conditions) {
    modes.append(QString::fromStdString(condition));
    const QJsonValue scripted = step["spectra"].toObject()[QString::fromStdString(condition)];
    std::vector<double> values;
    if (scripted.isArray()) for (const QJsonValue& v : scripted.toArray()) values.push_back(v.toDouble());
    else values = reflectance(colour, condition, state.noise);
    reading.curves[condition] = curve(condition, values);
  }
  reading.modes = step.contains("modes") ? step["modes"] : QJsonValue(modes);
  const QJsonObject curves = step["curves"].toObject();
  for (auto scripted = curves.begin(); scripted != curves.end(); ++scripted)
    reading.curves[scripted.key().toStdString()] = scripted.value();
  std::normal_distribution<double> scatter(0.0, 0.05);
  if (step.contains("lab")) {
    for (const QJsonValue& v : step["lab"].toArray()) reading.lab.push_back(v.toDouble());
  } else {
    reading.lab = {colour.L + scatter(state.noise), colour.a + scatter(state.noise), colour.b + scatter(state.noise)};
  }
  return reading;
}

bool matchesTile(const Instrument& instrument, const std::string& code) {
  auto same = [](const std::string& a, const std::string& b) {
    auto letter = [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), letter);
  };
  return !instrument.tile.empty() &&
         (same(code, instrument.tile) || code == "VXT:" + instrument.serial + ":" + instrument.tile);
}

QJsonObject foundRecord(const Instrument& instrument, std::mt19937& noise) {
  std::uniform_int_distribution<int> jitter(-3, 3);
  const int64_t rssi = instrument.interfaceType == 1 ? instrument.rssi + jitter(noise) : instrument.rssi;
  return QJsonObject{{"id", QString::fromStdString(instrument.id)},
                     {"rssi", qint64(rssi)},
                     {"name", QString::fromStdString(instrument.name)},
                     {"interfaceType", qint64(instrument.interfaceType)},
                     {"type", qint64(instrument.type)}};
}

// The found instruments of one interface as the scan-result JSON. Called with the lock held.
std::string foundInstruments(Library& state, int64_t interfaceType) {
  QJsonArray found;
  for (const Instrument& instrument : state.instruments)
    if (instrument.interfaceType == interfaceType) found.append(foundRecord(instrument, state.noise));
  return json(found);
}

void reportFound(const std::string& source, const std::string& found) {
  callBack(callbacks().scanResult, source.c_str(), found.c_str());
}

// Bluetooth reports while the search `search` lasts, `left` more at most, every `interval` ms.
void reportBluetooth(int search, int64_t interval, int64_t left) {
  std::string found;
  {
    std::lock_guard<std::mutex> locked(library().lock);
    if (!library().scanning || library().search != search || left <= 0) return;
    if (library().bluetooth != kBluetoothOn) return;  // nothing in range of a radio that is off
    found = foundInstruments(library(), 1);
  }
  reportFound("ble", found);
  worker().schedule(int(std::max<int64_t>(interval, 1)), [=] { reportBluetooth(search, interval, left - 1); });
}

void endSearch(int search) {
  {
    std::lock_guard<std::mutex> locked(library().lock);
    if (library().search != search) return;
    library().scanning = false;
  }
  callBack(callbacks().stopped);
}

// The connected instrument, for the queries; none when no instrument is connected.
std::optional<Instrument> connectedInstrument(const char* caller) {
  Library& state = ready(caller);
  std::lock_guard<std::mutex> locked(state.lock);
  if (state.current < 0) return std::nullopt;
  return state.instruments[size_t(state.current)];
}

// A query's answer about the connected instrument, or `none` without one.
template <class Answer, class Ask>
Answer ask(const char* caller, Ask question, Answer none) {
  const std::optional<Instrument> instrument = connectedInstrument(caller);
  return instrument ? Answer(question(*instrument)) : none;
}

// Runs a scripted fault of a command: a dropped connection or a failing status. True when the
// step took the command over.
bool scriptedFault(const QJsonObject& step, const char* completion, int delay, int connection) {
  if (step.contains("drop")) {
    const int64_t cause = step["drop"].toInteger();
    worker().schedule(delay, [=] {
      {
        std::lock_guard<std::mutex> locked(library().lock);
        if (library().connection != connection) return;
      }
      dropConnection(cause);
    });
    return true;
  }
  if (step.contains("status")) {
    const int64_t status = step["status"].toInteger();
    worker().schedule(delay, [=] { sendCommandResult(completion, status); });
    return true;
  }
  return false;
}

}  // namespace

// ---- Searching.

EXPORT void Scanner_ListUsbDevices() {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, "Scanner_ListUsbDevices");
  const std::string found = foundInstruments(state, 2);
  if (found != "[]") worker().schedule(state.delays.usb, [found] { reportFound("usb", found); });
}

EXPORT void Scanner_Start(int64_t duration, int64_t interval, int64_t reports) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, "Scanner_Start " + std::to_string(duration) + " " + std::to_string(interval) + " " +
                 std::to_string(reports));
  if (!state.scannerCreated) {
    state.scannerCreated = true;
    worker().schedule(0, [status = state.bluetooth] { sendCommandResult("scannercreated", status); });
  }
  state.scanning = true;
  const int search = ++state.search;
  worker().schedule(5, [] { callBack(callbacks().started); });
  worker().schedule(state.delays.search, [=] { reportBluetooth(search, interval, reports); });
  worker().schedule(int(std::max<int64_t>(duration, 0)), [search] { endSearch(search); });
}

EXPORT void Scanner_Reset() {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, "Scanner_Reset");
  if (!state.scanning) return;
  const int search = state.search;
  worker().schedule(5, [search] { endSearch(search); });
}

// ---- Commands.

EXPORT void Device_Connect(const char* id) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  const std::string wanted = id ? id : "";
  log(state, "Device_Connect " + wanted);
  if (state.current >= 0 || state.connecting >= 0) return;
  const int connection = ++state.connection;
  const QJsonObject step = takeStep(state, "connect");
  const auto found = std::find_if(state.instruments.begin(), state.instruments.end(),
                                  [&](const Instrument& i) { return i.id == wanted; });
  if (found == state.instruments.end() || (found->interfaceType == 1 && state.bluetooth != kBluetoothOn)) {
    worker().schedule(state.delays.connect, [] { sendDisconnected(kProblemConnecting); });
    return;
  }
  state.connecting = int(found - state.instruments.begin());
  if (scriptedFault(step, "connect", state.delays.connect, connection)) return;
  worker().schedule(state.delays.connect, [connection] {
    int64_t battery = 0;
    {
      std::lock_guard<std::mutex> locked(library().lock);
      if (library().connection != connection || library().connecting < 0) return;
      library().current = library().connecting;
      library().connecting = -1;
      battery = library().instruments[size_t(library().current)].battery;
    }
    callBack(callbacks().connected, "Connected");
    sendBattery(battery);
  });
}

EXPORT void Device_Disconnect() {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, "Device_Disconnect");
  if (state.current < 0 && state.connecting < 0) return;
  const int connection = ++state.connection;  // a connection still under way does not complete
  worker().schedule(state.delays.disconnect, [connection] {
    {
      std::lock_guard<std::mutex> locked(library().lock);
      if (library().connection != connection) return;
    }
    dropConnection(0);
  });
}

EXPORT void Device_Measure(const char* command) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  const std::string text = command ? command : "";
  log(state, "Device_Measure " + text);
  const int delay = state.delays.measure;
  std::vector<std::string> conditions;
  if (state.current < 0 || !conditionsOf(text, conditions)) {
    worker().schedule(delay, [] { sendCommandResult("measureasync", kFailed); });
    return;
  }
  const QJsonObject step = takeStep(state, "measure");
  if (scriptedFault(step, "measureasync", delay, state.connection)) return;
  Instrument& instrument = state.instruments[size_t(state.current)];
  if (instrument.battery < kLowBatteryLevel) {
    worker().schedule(delay, [] { sendCommandResult("measureasync", kLowBattery); });
    return;
  }
  state.last = makeReading(state, conditions, step);
  ++state.readings;
  ++instrument.scanCount;
  // A Bluetooth instrument's battery loses one per cent every ten readings.
  const bool drained = instrument.interfaceType == 1 && instrument.scanCount % 10 == 0 && instrument.battery > 0;
  if (drained) --instrument.battery;
  const int64_t battery = instrument.battery;
  worker().schedule(delay, [=] {
    sendCommandResult("measureasync", kSuccess);
    if (drained) sendBattery(battery);
  });
}

EXPORT void Device_RunFieldCalibration(const char* code) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  const std::string tile = code ? code : "";
  log(state, "Device_RunFieldCalibration " + tile);
  const int delay = state.delays.calibrate;
  if (state.current < 0) {
    worker().schedule(delay, [] { sendCommandResult("runfieldcalibrationasync", kFailed); });
    return;
  }
  const QJsonObject step = takeStep(state, "calibrate");
  if (scriptedFault(step, "runfieldcalibrationasync", delay, state.connection)) return;
  Instrument& instrument = state.instruments[size_t(state.current)];
  int64_t status = kSuccess;
  if (instrument.battery < kLowBatteryLevel) status = kLowBattery;
  else if (!matchesTile(instrument, tile)) status = kWrongTile;
  else instrument.calibrationDue = false;
  worker().schedule(delay, [status] { sendCommandResult("runfieldcalibrationasync", status); });
}

namespace {

// Switching a feedback is a command of the instrument: a connected one reports its completion.
void switchFeedback(const char* command, bool enabled, const char* completion) {
  Library& state = ready(command);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, std::string(command) + (enabled ? " 1" : " 0"));
  if (state.current < 0) return;
  worker().schedule(5, [completion] { sendCommandResult(completion, kSuccess); });
}

}  // namespace

EXPORT void Device_SetHapticFeedbackEnabled(bool enabled) {
  switchFeedback(__func__, enabled, "sethapticfeedbackenabled");
}

EXPORT void Device_SetRgbFeedbackEnabled(bool enabled) { switchFeedback(__func__, enabled, "setrgbfeedbackenabled"); }

// ---- Queries of the connected instrument.

EXPORT int64_t Device_GetType() { return ask(__func__, [](const Instrument& i) { return i.type; }, int64_t(255)); }
EXPORT int64_t Device_GetBatteryLevel() { return ask(__func__, [](const Instrument& i) { return i.battery; }, int64_t(0)); }
EXPORT uint32_t Device_GetScanCount() { return ask(__func__, [](const Instrument& i) { return i.scanCount; }, uint32_t(0)); }
EXPORT bool Device_GetProvidesSpectral() { return ask(__func__, [](const Instrument& i) { return i.spectral; }, false); }
#ifndef VEXO_SIMULATOR_WITHOUT_CALIBRATION_QUERY
EXPORT bool Device_GetFieldCalibrationDue() { return ask(__func__, [](const Instrument& i) { return i.calibrationDue; }, false); }
#endif
EXPORT bool Device_GetExtPowerState() { return ask(__func__, [](const Instrument& i) { return i.interfaceType == 2; }, false); }
EXPORT float Device_GetReferenceTemperature() { return ask(__func__, [](const Instrument&) { return 25.0f; }, 0.0f); }

EXPORT float Device_GetScanTemperature() {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  if (state.current < 0) return 0.0f;
  std::uniform_real_distribution<float> drift(-0.3f, 0.3f);
  return 24.2f + drift(state.noise);
}

#define TEXT_QUERY(function, member)                       \
  EXPORT const char* function() {                          \
    thread_local std::string answer;                       \
    return handOut(answer, ask(__func__, [](const Instrument& i) { return i.member; }, std::string()));  \
  }

TEXT_QUERY(Device_GetId, id)
TEXT_QUERY(Device_GetSerialNumber, serial)
TEXT_QUERY(Device_GetFirmwareVersion, firmware)
TEXT_QUERY(Device_GetHardwareVersion, hardware)
TEXT_QUERY(Device_GetNote, note)

EXPORT bool Device_IsTileStringValid(const char* code) {
  const std::string text = code ? code : "";
  return ask(__func__, [&](const Instrument& i) { return matchesTile(i, text); }, false);
}

// ---- The last reading.

EXPORT const char* Measurement_GetLastModesJson() {
  thread_local std::string answer;
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  return handOut(answer, state.last.modes.isUndefined() ? "[]" : json(state.last.modes));
}

EXPORT const char* Measurement_GetLastSpectralJson(const char* condition) {
  thread_local std::string answer;
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  const auto found = state.last.curves.find(condition ? condition : "");
  return handOut(answer, found == state.last.curves.end() ? std::string() : json(found->second));
}

EXPORT const char* Measurement_GetLastColorJson(const char* condition, const char* illuminantObserver,
                                                const char* space) {
  thread_local std::string answer;
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  log(state, std::string("Measurement_GetLastColorJson ") + (condition ? condition : "") + " " +
                 (illuminantObserver ? illuminantObserver : "") + " " + (space ? space : ""));
  QJsonArray lab;
  for (double v : state.last.lab) lab.append(v);
  return handOut(answer, state.last.lab.empty() ? std::string() : json(QJsonObject{{"value", lab}}));
}

// ---- Callback registration.

EXPORT void Scanner_RegisterStarted(VexoEmptyCallback callback) { callbacks().started = callback; }
EXPORT void Scanner_RegisterStopped(VexoEmptyCallback callback) { callbacks().stopped = callback; }
EXPORT void Scanner_RegisterScanResult(VexoTwoTextCallback callback) { callbacks().scanResult = callback; }
EXPORT void Device_RegisterConnected(VexoTextCallback callback) { callbacks().connected = callback; }
EXPORT void Device_RegisterDisconnected(VexoIntegerCallback callback) { callbacks().disconnected = callback; }
EXPORT void Device_RegisterBatteryStateChanged(VexoIntegerCallback callback) { callbacks().battery = callback; }
EXPORT void Device_RegisterCommandCompleted(VexoIntegerCallback callback) { callbacks().command = callback; }
EXPORT void Device_RegisterExtPowerStateChanged(VexoBooleanCallback callback) { callbacks().externalPower = callback; }

// ---- Test-only controls.

// Stops everything silently and goes back to the built-in instruments and the script file.
EXPORT void SimVexo_Reset() {
  worker().cancelAll();
  Library& state = ready(__func__);
  {
    std::lock_guard<std::mutex> locked(reentrantCalls().lock);
    reentrantCalls().names.clear();
  }
  std::lock_guard<std::mutex> locked(state.lock);
  resetState(state);
}

// Applies a script on top of the current state; false when it is not a JSON object.
EXPORT bool SimVexo_LoadScript(const char* script) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  return script && applyScript(state, QByteArray(script));
}

// Sets the connected instrument's battery and reports the change.
EXPORT void SimVexo_SetBatteryLevel(int64_t level) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  if (state.current < 0) return;
  state.instruments[size_t(state.current)].battery = level;
  worker().schedule(0, [level] { sendBattery(level); });
}

EXPORT void SimVexo_SetFieldCalibrationDue(bool due) {
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  if (state.current >= 0) state.instruments[size_t(state.current)].calibrationDue = due;
}

// The connection breaks now, for `cause`.
EXPORT void SimVexo_DropConnection(int64_t cause) {
  worker().schedule(0, [cause] { dropConnection(cause); });
}

// The library's functions called from inside one of its callbacks, one per line.
EXPORT const char* SimVexo_ReentrantCalls() {
  thread_local std::string answer;
  std::lock_guard<std::mutex> locked(reentrantCalls().lock);
  std::string joined;
  for (const std::string& name : reentrantCalls().names) joined += name + "\n";
  return handOut(answer, joined);
}

// Every command the library received so far, one per line, with its arguments.
EXPORT const char* SimVexo_Calls() {
  thread_local std::string answer;
  Library& state = ready(__func__);
  std::lock_guard<std::mutex> locked(state.lock);
  std::string joined;
  for (const std::string& call : state.calls) joined += call + "\n";
  return handOut(answer, joined);
}
