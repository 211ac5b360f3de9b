// A stand-in for X-Rite's eXact and eXact 2 libraries: one simulated instrument per library,
// reached over the same exports, with test-only exports (SimExact_*) to plug it in and out,
// take readings on the instrument and script replies and faults. EXACT_GENERATION selects
// the first-generation eXact (1) or the eXact 2 (2).
#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../PrintSpectra.h"
#include "../SimulatorText.h"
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

struct Instrument {
  bool plugged = true;
  bool connected = false;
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
  log("IsConnected");
  return online();
}

EXPORT Bool Connect() {
  log("Connect");
  Instrument& d = device();
  if (!d.plugged || d.failingConnects > 0) {
    if (d.failingConnects > 0) --d.failingConnects;
    fail(1, "No instrument found");
    return 0;
  }
  d.connected = true;
  succeed();
  return 1;
}

EXPORT Bool Disconnect() {
  log("Disconnect");
  const bool was = device().connected;
  device().connected = false;
  return was;
}

EXPORT Text Execute(Text command) {
  const std::string line = command ? command : "";
  log("Execute " + line);
  if (!online()) {
    fail(2, "Not connected");
    return keep("");
  }
  return keep(runCommand(line));
}

EXPORT Text GetOption(Text name) {
  log("GetOption");
  const Setting* setting = findSetting(name ? name : "");
  if (!setting) {
    fail(4, "Unknown option");
    return keep("");
  }
  return keep(setting->value);
}

EXPORT Bool SetOption(Text name, Text value) {
  log("SetOption");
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
  log("GetAvailableSettings");
  std::string names;
  for (const Setting& setting : device().settings) names += (names.empty() ? "" : ";") + setting.name;
  return keep(names);
}

EXPORT Text GetSettingOptions(Text name) {
  log("GetSettingOptions");
  const Setting* setting = findSetting(name ? name : "");
  return keep(setting ? setting->allowed : "");
}

EXPORT Int GetCalStatus() {
  log("GetCalStatus");
  return device().calibrationStatus;
}

EXPORT Text GetCalSteps() {
  log("GetCalSteps");
  return keep("White");
}

EXPORT Text GetCalibrationStandard() {
  log("GetCalibrationStandard");
  return keep("XRGA");
}

EXPORT Text GetInterfaceVersion() {
  log("GetInterfaceVersion");
  return keep(kFirstGeneration ? "1.8.4" : "2.3.1");
}

EXPORT Text GetSerialNum() {
  log("GetSerialNum");
  return keep(kFirstGeneration ? "EX-55120" : "EX2-104233");
}

EXPORT Int GetLastErrorCode() {
  log("GetLastErrorCode");
  return device().lastError;
}

EXPORT Text GetLastErrorString() {
  log("GetLastErrorString");
  return keep(device().lastErrorText);
}

EXPORT Bool IsDataReady() {
  log("IsDataReady");
  // Each reading is reported once.
  const bool ready = online() && device().dataReady;
  device().dataReady = false;
  return ready;
}

EXPORT Int GetSpectralSetCount() {
  log("GetSpectralSetCount");
  return online() && device().haveReading ? Int(device().setNames.size()) : 0;
}

EXPORT Text GetSpectralSetName(Int set) {
  log("GetSpectralSetName");
  const auto& names = device().setNames;
  if (!device().haveReading || set < 0 || size_t(set) >= names.size()) {
    fail(10, "Index out of range");
    return keep("");
  }
  return keep(names[size_t(set)]);
}

EXPORT Int GetWavelengthCount() {
  log("GetWavelengthCount");
  return device().bands;
}

EXPORT Int GetWavelengthValue(Int band) {
  log("GetWavelengthValue");
  if (band < 0 || band >= device().bands) return -1;
  return (device().bands == 36 ? 380 : 400) + 10 * band;
}

EXPORT float GetSpectralData(Int set, Int band) {
  log("GetSpectralData");
  if (!online() || !device().haveReading || set < 0 || size_t(set) >= device().setNames.size() || band < 0 ||
      band >= device().bands) {
    fail(10, "Index out of range");
    return -1;
  }
  return spectralValue(0, set, band);
}

EXPORT Int GetSampleCount() {
  log("GetSampleCount");
  return Int(device().samples.size());
}

EXPORT double GetSampleData(Int set, Int band) {
  log("GetSampleData");
  const Instrument& d = device();
  if (d.currentSample < 0 || size_t(d.currentSample) >= d.samples.size() || band < 0 || band >= d.bands) return -1;
  return spectralValue(d.samples[size_t(d.currentSample)], set, band);
}

EXPORT Bool SetCurrentSample(Int sample) {
  log("SetCurrentSample");
  if (sample < 0 || size_t(sample) >= device().samples.size()) {
    fail(10, "Index out of range");
    return 0;
  }
  device().currentSample = sample;
  return 1;
}

EXPORT Bool ClearSamples() {
  log("ClearSamples");
  device().samples.clear();
  device().currentSample = -1;
  return 1;
}

EXPORT Bool ScanIsSupported() {
  log("ScanIsSupported");
  return device().scanSupported;
}

EXPORT Bool ScanAbort() {
  log("ScanAbort");
  const bool was = device().scanning;
  device().scanning = false;
  return was;
}

EXPORT Int ScanGetCount() {
  log("ScanGetCount");
  return device().lastScanCount;
}

EXPORT Bool ScanStart() {
  log("ScanStart");
  Instrument& d = device();
  if (!online() || !d.scanSupported || d.scanPatches <= 0) {
    fail(30, "Scan not configured");
    return 0;
  }
  d.scanning = true;
  return 1;
}

EXPORT Bool ScanConfig(Int patchCount, float patchWidth) {
  log("ScanConfig");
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

EXPORT void SimExact_Reset() { device() = Instrument(); }

EXPORT void SimExact_SetPlugged(Bool plugged) { device().plugged = plugged != 0; }

EXPORT void SimExact_FailConnects(Int count) { device().failingConnects = count; }

EXPORT void SimExact_FailCalibration(Bool fails) { device().calibrationFails = fails != 0; }

// What GetCalStatus answers: 0 calibrated, 1 due.
EXPORT void SimExact_SetCalibrationStatus(Int status) { device().calibrationStatus = status; }

EXPORT void SimExact_SetReply(Text command, Text reply) {
  device().replies[upper(trimmed(command ? command : ""))] = reply ? reply : "";
}

EXPORT void SimExact_SetOptionValue(Text name, Text value) {
  if (Setting* setting = findSetting(name ? name : "")) setting->value = value ? value : "";
}

// Adds a setting, or replaces the values one allows and its current value.
EXPORT void SimExact_DefineSetting(Text name, Text allowed, Text value) {
  const std::string key = name ? name : "";
  if (Setting* setting = findSetting(key)) {
    *setting = {key, allowed ? allowed : "", value ? value : ""};
  } else {
    device().settings.push_back({key, allowed ? allowed : "", value ? value : ""});
  }
}

EXPORT void SimExact_SetScanPrepared(Bool prepared) { device().scanPrepared = prepared != 0; }

EXPORT void SimExact_SetScanConfigAccepted(Bool accepted) { device().scanConfigAccepted = accepted != 0; }

// The shape of the next readings: set names separated by ";" and the number of bands.
EXPORT void SimExact_SetReadingShape(Text setNames, Int bands) {
  device().setNames = split(setNames ? setNames : "", ';');
  device().bands = bands;
  device().scriptedValues.clear();
}

EXPORT void SimExact_SetSpectralValue(Int set, Int band, float percent) { device().scriptedValues[{set, band}] = percent; }

// The operator triggers a reading on the instrument.
EXPORT void SimExact_TakeReading() {
  if (!online()) return;
  ++device().readings;
  device().haveReading = true;
  device().dataReady = true;
}

// The operator finishes the strip scan that ScanStart began.
EXPORT Bool SimExact_FinishScan() {
  Instrument& d = device();
  if (!d.scanning) return 0;
  for (Int patch = 0; patch < d.scanPatches; ++patch) d.samples.push_back(int(d.samples.size()) + 1);
  d.lastScanCount = d.scanPatches;
  d.scanning = false;
  return 1;
}

EXPORT Text SimExact_Display() { return keep(device().display); }

EXPORT Text SimExact_Calls() {
  std::string all;
  for (const std::string& call : device().calls) all += call + "\n";
  return keep(all);
}

EXPORT void SimExact_ClearCalls() { device().calls.clear(); }
