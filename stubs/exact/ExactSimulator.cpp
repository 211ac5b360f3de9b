// A stand-in for X-Rite's eXact and eXact 2 libraries: one simulated instrument per library,
// reached over the same exports, with test-only exports (SimExact_*) to plug it in and out,
// take readings on the instrument and script replies, faults and delays. EXACT_GENERATION
// selects the first-generation eXact (1) or the eXact 2 (2).
//
// Like the real instrument, it takes its time: connecting and every command hold the caller,
// and a reading taken on the instrument is ready for the library's IsDataReady only once the
// instrument has measured, on the library's own thread. The instrument can be unplugged at any
// moment, from any thread: a call waiting for it fails at once, and a reading under way is lost.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../PrintSpectra.h"
#include "../SimulatorText.h"
#include "../SimulatorThread.h"
#include "instruments/eXactLibrary.h"

using eXactLibrary::Bool;
using eXactLibrary::Int;
using eXactLibrary::Text;
using SimulatorText::split;
using SimulatorText::trimmed;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr bool kFirstGeneration = EXACT_GENERATION == 1;

struct Setting {
  std::string name;
  std::string allowed;  // values separated by ";"
  std::string value;
};

// How long the instrument takes, in milliseconds.
struct Delays {
  int connect = 500;  // Connect, until the instrument answers
  int command = 20;   // one command's round trip
  int measure = 1000;  // from the operator's press, or the end of a strip, to the data
};

struct Instrument {
  Delays delays;
  bool plugged = true;
  bool connected = false;
  std::uint64_t plugging = 0;  // counts unplugs, so that work begun before one comes to nothing
  int failingConnects = 0;
  bool calibrationFails = false;
  Int calibrationStatus = 1;  // 0 calibrated, 1 due
  std::string display;
  std::string filterPosition = "0";
  bool scanPrepared = true;
  bool scanConfigAccepted = true;
  std::string netProfilerState = kFirstGeneration ? "OK verified profile" : "Verified";
  std::string netProfilerExpiry = "13:45:10 06/30/27";
  std::map<std::string, std::string> replies;  // upper-case command -> scripted reply
  std::vector<Setting> settings{
      {"Measurement_Area", "1.5 mm;2 mm;4 mm;6 mm", "4 mm"},
      {"NetProfiler", "on;off", "off"},
      {"Density_Status", "T;E;I;A", "T"},
      {"Beeper", "on;off", "on"},
  };
  Int lastError = 0;
  std::string lastErrorText = "OK";

  // The reading held by the instrument.
  std::vector<std::string> setNames{"M0", "M1", "M2"};
  int bands = 31;
  std::map<std::pair<int, int>, float> scriptedValues;
  bool haveReading = false;
  bool dataReady = false;
  int readings = 0;  // taken since the instrument was reset

  // Strip scans.
  bool scanSupported = !kFirstGeneration;
  Int scanPatches = 0;
  float scanWidth = 0;
  bool scanning = false;
  Int lastScanCount = 0;
  std::vector<int> samples;  // one seed per sample
  int currentSample = -1;

  std::vector<std::string> calls;
};

Instrument& device() {
  static Instrument instrument;
  return instrument;
}

// Guards the instrument: the caller's thread, the library's and a test's unplugging share it.
std::unique_lock<std::mutex> locked() {
  static std::mutex mutex;
  return std::unique_lock<std::mutex>(mutex);
}

// Told whenever the instrument is unplugged.
std::condition_variable& unplugging() {
  static std::condition_variable changed;
  return changed;
}

SimulatorThread& instrumentThread() {
  static SimulatorThread thread;
  return thread;
}

// Returned texts stay valid for the next many calls, as a library's own buffers would.
Text keep(std::string text) {
  static std::deque<std::string> kept;
  kept.push_back(std::move(text));
  if (kept.size() > 256) kept.pop_front();
  return kept.back().c_str();
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

bool online() { return device().plugged && device().connected; }

void fail(Int code, const std::string& text) {
  device().lastError = code;
  device().lastErrorText = text;
}

void succeed() { fail(0, "OK"); }

// A call that needs the instrument fails while it is not connected.
bool reachable() {
  if (online()) return true;
  fail(2, "Not connected");
  return false;
}

// Holds the caller, with the lock let go, while the instrument works; false when it was
// unplugged meanwhile.
bool awaitInstrument(std::unique_lock<std::mutex>& lock, int milliseconds) {
  const std::uint64_t plugging = device().plugging;
  return !unplugging().wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [plugging] { return device().plugging != plugging; });
}

// Runs `work` on the library's thread once the instrument has measured, unless it was unplugged
// meanwhile.
template <class Work>
void afterMeasuring(Work work) {
  const std::uint64_t plugging = device().plugging;
  instrumentThread().schedule(device().delays.measure, [plugging, work] {
    const auto lock = locked();
    if (device().plugging == plugging && online()) work(device());
  });
}

void log(const std::string& call) { device().calls.push_back(call); }

Setting* findSetting(const std::string& name) {
  for (Setting& setting : device().settings) {
    if (upper(setting.name) == upper(name)) return &setting;
  }
  return nullptr;
}

// Reflectance in per cent of a print colour under the set's condition, over 380-730 nm for 36
// bands and 400-700 nm otherwise. Spot readings go through the print colours one after the
// other (seed 0 is the spot reading held); scanned sample k is the k-th colour.
float spectralValue(int seed, int set, int band) {
  const Instrument& d = device();
  const auto scripted = d.scriptedValues.find({set, band});
  if (seed == 0 && scripted != d.scriptedValues.end()) return scripted->second;
  const auto& colours = PrintSpectra::colours();
  const PrintSpectra::PrintColour& colour = colours[size_t(seed == 0 ? d.readings : seed) % colours.size()];
  const std::string condition = size_t(set) < d.setNames.size() ? d.setNames[size_t(set)] : "M0";
  const double nm = (d.bands == 36 ? 380 : 400) + 10 * band;
  return float(100 * PrintSpectra::reflectance(colour, nm, condition));
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string runCommand(const std::string& command) {
  Instrument& d = device();
  const std::string key = upper(trimmed(command));
  if (const auto scripted = d.replies.find(key); scripted != d.replies.end()) return scripted->second;
  if (key == "MENU GO HOME" || key == "MENU GO SPOTCLOSED" || key == "MENU GO SPOTOPEN" ||
      key == "MENU GO TASKLISTPAPER" || key.rfind("TASKLISTPAPER SET ", 0) == 0) {
    return "1";
  }
  if (key == "MENU GO CAL") {
    if (d.calibrationFails) {
      fail(20, "Calibration failed");
      return "0";
    }
    d.calibrationStatus = 0;
    return "1";
  }
  if (key == "MENU PROMPT CLEAR") {
    d.display.clear();
    return "1";
  }
  if (key.rfind("MENU PROMPT DISPLAY ", 0) == 0) {
    const std::string shown = command.substr(command.find("DISPLAY ") + 8);
    d.display = replaceAll(replaceAll(shown, "\\u0020", " "), "\\u000D", "\n");
    return "1";
  }
  if (key == "SERIALNUM GET MODEL") return kFirstGeneration ? "eXact" : "eXact2";
  if (key == "MEAS GET FILTERPOSITION") return d.filterPosition;
  if (key == "SCAN GET PREPAREDNESS") return d.scanPrepared ? "1" : "0";
  if (key == "NETPROFILER GET EXPIRATIONDATE") return d.netProfilerExpiry;
  if (key == "NETPROFILER GET STATE") return d.netProfilerState;
  fail(3, "Unknown command");
  return "";
}

}  // namespace

// ---- The library's exports ----

EXPORT Bool IsConnected() {
  auto lock = locked();
  log("IsConnected");
  return online();
}

EXPORT Bool Connect() {
  auto lock = locked();
  log("Connect");
  Instrument& d = device();
  if (!d.plugged || d.failingConnects > 0) {
    if (d.failingConnects > 0) --d.failingConnects;
    fail(1, "No instrument found");
    return 0;
  }
  if (!awaitInstrument(lock, d.delays.connect)) {
    fail(1, "No instrument found");
    return 0;
  }
  d.connected = true;
  succeed();
  return 1;
}

EXPORT Bool Disconnect() {
  auto lock = locked();
  log("Disconnect");
  const bool was = device().connected;
  device().connected = false;
  return was;
}

EXPORT Text Execute(Text command) {
  auto lock = locked();
  const std::string line = command ? command : "";
  log("Execute " + line);
  if (!reachable()) return keep("");
  if (!awaitInstrument(lock, device().delays.command)) {
    fail(2, "Not connected");
    return keep("");
  }
  return keep(runCommand(line));
}

EXPORT Text GetOption(Text name) {
  auto lock = locked();
  log("GetOption");
  if (!reachable()) return keep("");
  const Setting* setting = findSetting(name ? name : "");
  if (!setting) {
    fail(4, "Unknown option");
    return keep("");
  }
  return keep(setting->value);
}

EXPORT Bool SetOption(Text name, Text value) {
  auto lock = locked();
  log("SetOption");
  if (!reachable()) return 0;
  Setting* setting = findSetting(name ? name : "");
  const std::string wanted = value ? value : "";
  if (!setting) {
    fail(4, "Unknown option");
    return 0;
  }
  for (const std::string& allowed : split(setting->allowed, ';')) {
    if (upper(allowed) == upper(wanted)) {
      setting->value = allowed;
      succeed();
      return 1;
    }
  }
  fail(5, "Value not allowed");
  return 0;
}

EXPORT Text GetAvailableSettings() {
  auto lock = locked();
  log("GetAvailableSettings");
  if (!reachable()) return keep("");
  std::string names;
  for (const Setting& setting : device().settings) names += (names.empty() ? "" : ";") + setting.name;
  return keep(names);
}

EXPORT Text GetSettingOptions(Text name) {
  auto lock = locked();
  log("GetSettingOptions");
  if (!reachable()) return keep("");
  const Setting* setting = findSetting(name ? name : "");
  return keep(setting ? setting->allowed : "");
}

EXPORT Int GetCalStatus() {
  auto lock = locked();
  log("GetCalStatus");
  if (!reachable()) return -1;
  return device().calibrationStatus;
}

EXPORT Text GetCalSteps() {
  auto lock = locked();
  log("GetCalSteps");
  if (!reachable()) return keep("");
  return keep("White");
}

EXPORT Text GetCalibrationStandard() {
  auto lock = locked();
  log("GetCalibrationStandard");
  if (!reachable()) return keep("");
  return keep("XRGA");
}

EXPORT Text GetInterfaceVersion() {
  auto lock = locked();
  log("GetInterfaceVersion");
  return keep(kFirstGeneration ? "1.8.4" : "2.3.1");
}

EXPORT Text GetSerialNum() {
  auto lock = locked();
  log("GetSerialNum");
  if (!reachable()) return keep("");
  return keep(kFirstGeneration ? "EX-55120" : "EX2-104233");
}

EXPORT Int GetLastErrorCode() {
  auto lock = locked();
  log("GetLastErrorCode");
  return device().lastError;
}

EXPORT Text GetLastErrorString() {
  auto lock = locked();
  log("GetLastErrorString");
  return keep(device().lastErrorText);
}

EXPORT Bool IsDataReady() {
  auto lock = locked();
  log("IsDataReady");
  // Each reading is reported once.
  const bool ready = online() && device().dataReady;
  device().dataReady = false;
  return ready;
}

EXPORT Int GetSpectralSetCount() {
  auto lock = locked();
  log("GetSpectralSetCount");
  return online() && device().haveReading ? Int(device().setNames.size()) : 0;
}

EXPORT Text GetSpectralSetName(Int set) {
  auto lock = locked();
  log("GetSpectralSetName");
  if (!reachable()) return keep("");
  const auto& names = device().setNames;
  if (!device().haveReading || set < 0 || size_t(set) >= names.size()) {
    fail(10, "Index out of range");
    return keep("");
  }
  return keep(names[size_t(set)]);
}

EXPORT Int GetWavelengthCount() {
  auto lock = locked();
  log("GetWavelengthCount");
  if (!reachable()) return 0;
  return device().bands;
}

EXPORT Int GetWavelengthValue(Int band) {
  auto lock = locked();
  log("GetWavelengthValue");
  if (!reachable()) return -1;
  if (band < 0 || band >= device().bands) return -1;
  return (device().bands == 36 ? 380 : 400) + 10 * band;
}

EXPORT float GetSpectralData(Int set, Int band) {
  auto lock = locked();
  log("GetSpectralData");
  if (!reachable()) return -1;
  if (!device().haveReading || set < 0 || size_t(set) >= device().setNames.size() || band < 0 ||
      band >= device().bands) {
    fail(10, "Index out of range");
    return -1;
  }
  return spectralValue(0, set, band);
}

EXPORT Int GetSampleCount() {
  auto lock = locked();
  log("GetSampleCount");
  if (!reachable()) return 0;
  return Int(device().samples.size());
}

EXPORT double GetSampleData(Int set, Int band) {
  auto lock = locked();
  log("GetSampleData");
  if (!reachable()) return -1;
  const Instrument& d = device();
  if (d.currentSample < 0 || size_t(d.currentSample) >= d.samples.size() || band < 0 || band >= d.bands) return -1;
  return spectralValue(d.samples[size_t(d.currentSample)], set, band);
}

EXPORT Bool SetCurrentSample(Int sample) {
  auto lock = locked();
  log("SetCurrentSample");
  if (!reachable()) return 0;
  if (sample < 0 || size_t(sample) >= device().samples.size()) {
    fail(10, "Index out of range");
    return 0;
  }
  device().currentSample = sample;
  return 1;
}

EXPORT Bool ClearSamples() {
  auto lock = locked();
  log("ClearSamples");
  if (!reachable()) return 0;
  device().samples.clear();
  device().currentSample = -1;
  return 1;
}

EXPORT Bool ScanIsSupported() {
  auto lock = locked();
  log("ScanIsSupported");
  if (!reachable()) return 0;
  return device().scanSupported;
}

EXPORT Bool ScanAbort() {
  auto lock = locked();
  log("ScanAbort");
  if (!reachable()) return 0;
  const bool was = device().scanning;
  device().scanning = false;
  return was;
}

EXPORT Int ScanGetCount() {
  auto lock = locked();
  log("ScanGetCount");
  if (!reachable()) return 0;
  return device().lastScanCount;
}

EXPORT Bool ScanStart() {
  auto lock = locked();
  log("ScanStart");
  if (!reachable()) return 0;
  Instrument& d = device();
  if (!d.scanSupported || d.scanPatches <= 0) {
    fail(30, "Scan not configured");
    return 0;
  }
  d.scanning = true;
  return 1;
}

EXPORT Bool ScanConfig(Int patchCount, float patchWidth) {
  auto lock = locked();
  log("ScanConfig");
  if (!reachable()) return 0;
  Instrument& d = device();
  if (!d.scanConfigAccepted || patchCount <= 0 || patchWidth <= 0) {
    fail(31, "Scan configuration refused");
    return 0;
  }
  d.scanPatches = patchCount;
  d.scanWidth = patchWidth;
  return 1;
}

// ---- Test-only exports ----

EXPORT void SimExact_Reset() {
  instrumentThread().cancelAll();  // before the lock, which the instrument's work takes
  auto lock = locked();
  device() = Instrument();
  unplugging().notify_all();
}

// Plugging in, or pulling the cable, at any moment and from any thread. Pulling it ends the
// library's connection and loses what the instrument held or was measuring.
EXPORT void SimExact_SetPlugged(Bool plugged) {
  auto lock = locked();
  Instrument& d = device();
  if (plugged) {
    d.plugged = true;
    return;
  }
  d.plugged = d.connected = false;
  ++d.plugging;
  d.haveReading = d.dataReady = d.scanning = false;
  d.samples.clear();
  d.currentSample = -1;
  unplugging().notify_all();
}

// Sets how long one step of the instrument's work takes: "connect", "command", "measure", or
// "all" of them; false for another step.
EXPORT bool SimExact_SetDelay(Text step, Int milliseconds) {
  auto lock = locked();
  Delays& delays = device().delays;
  return setSimulatorDelay({{"connect", &delays.connect}, {"command", &delays.command}, {"measure", &delays.measure}},
                           step ? step : "", milliseconds);
}

// Waits until the readings and scans under way have landed or come to nothing; false after the
// time-out.
EXPORT Bool SimExact_WaitUntilIdle(Int milliseconds) { return instrumentThread().waitUntilIdle(milliseconds); }

EXPORT void SimExact_FailConnects(Int count) {
  auto lock = locked();
  device().failingConnects = count;
}

EXPORT void SimExact_FailCalibration(Bool fails) {
  auto lock = locked();
  device().calibrationFails = fails != 0;
}

// What GetCalStatus answers: 0 calibrated, 1 due.
EXPORT void SimExact_SetCalibrationStatus(Int status) {
  auto lock = locked();
  device().calibrationStatus = status;
}

EXPORT void SimExact_SetReply(Text command, Text reply) {
  auto lock = locked();
  device().replies[upper(trimmed(command ? command : ""))] = reply ? reply : "";
}

EXPORT void SimExact_SetOptionValue(Text name, Text value) {
  auto lock = locked();
  if (Setting* setting = findSetting(name ? name : "")) setting->value = value ? value : "";
}

// Adds a setting, or replaces the values one allows and its current value.
EXPORT void SimExact_DefineSetting(Text name, Text allowed, Text value) {
  auto lock = locked();
  const std::string key = name ? name : "";
  if (Setting* setting = findSetting(key)) {
    *setting = {key, allowed ? allowed : "", value ? value : ""};
  } else {
    device().settings.push_back({key, allowed ? allowed : "", value ? value : ""});
  }
}

EXPORT void SimExact_SetScanPrepared(Bool prepared) {
  auto lock = locked();
  device().scanPrepared = prepared != 0;
}

EXPORT void SimExact_SetScanConfigAccepted(Bool accepted) {
  auto lock = locked();
  device().scanConfigAccepted = accepted != 0;
}

// The shape of the next readings: set names separated by ";" and the number of bands.
EXPORT void SimExact_SetReadingShape(Text setNames, Int bands) {
  auto lock = locked();
  device().setNames = split(setNames ? setNames : "", ';');
  device().bands = bands;
  device().scriptedValues.clear();
}

EXPORT void SimExact_SetSpectralValue(Int set, Int band, float percent) {
  auto lock = locked();
  device().scriptedValues[{set, band}] = percent;
}

// The operator triggers a reading on the instrument; it is ready once measured.
EXPORT void SimExact_TakeReading() {
  auto lock = locked();
  if (!online()) return;
  afterMeasuring([](Instrument& d) {
    ++d.readings;
    d.haveReading = true;
    d.dataReady = true;
  });
}

// The operator finishes the strip scan that ScanStart began; its samples are there once
// measured. False when no scan was under way.
EXPORT Bool SimExact_FinishScan() {
  auto lock = locked();
  Instrument& d = device();
  if (!d.scanning) return 0;
  d.scanning = false;
  afterMeasuring([patches = d.scanPatches](Instrument& measured) {
    for (Int patch = 0; patch < patches; ++patch) measured.samples.push_back(int(measured.samples.size()) + 1);
    measured.lastScanCount = patches;
  });
  return 1;
}

EXPORT Text SimExact_Display() {
  auto lock = locked();
  return keep(device().display);
}

EXPORT Text SimExact_Calls() {
  auto lock = locked();
  std::string all;
  for (const std::string& call : device().calls) all += call + "\n";
  return keep(all);
}

EXPORT void SimExact_ClearCalls() {
  auto lock = locked();
  device().calls.clear();
}
