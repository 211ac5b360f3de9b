// A stand-in for X-Rite's i1Pro 3 library ("i1Pro364.dll"): attached instruments with their
// options, white calibration, the instrument's button, spot readings and strip scans. Test-only
// exports (SimI1Pro_*) attach and unplug instruments, press buttons and script faults and
// delays.
//
// Like the real library, opening, calibrating and measuring hold the caller until the
// instrument, working on the library's own thread, is done. An instrument can be unplugged at
// any moment, from any thread: the call waiting for it fails at once and its work comes to
// nothing.
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../PrintSpectra.h"
#include "../SimulatorText.h"
#include "../SimulatorThread.h"
#include "instruments/i1ProLibrary.h"

using namespace i1ProLibrary;
using SimulatorText::split;
using SimulatorText::trimmed;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Result codes of the library.
constexpr Result kOK = 0, kBadBuffer = 2, kInvalidHandle = 9, kInvalidArgument = 10, kDeviceNotOpen = 11,
                 kDeviceNotConnected = 12, kDeviceNotCalibrated = 13, kNoDataAvailable = 14,
                 kDeviceAlreadyOpen = 20;
// More patches than a ruler holds in one line.
constexpr long kMaxPatchesPerLine = 1000;

struct Instrument {
  bool attached = true;
  bool open = false;
  std::map<std::string, std::string> options;
  std::string resultIndex;
  int calibrationSeconds = 0;
  bool buttonPressed = false;
  int scanPatches = 0;  // 0: as many as "PatchesPerLine"
  std::vector<int> samples;
  Result failOpen = kOK;
  Result failCalibration = kOK;
  Result failTrigger = kOK;
  std::string failingCondition;
  bool working = false;            // opening, calibrating or measuring
  std::optional<Result> workDone;  // the outcome of that work, once it is over
};

// How long the instrument takes, in milliseconds.
struct Delays {
  int open = 300;
  int calibrate = 1500;
  int measure = 800;  // a spot reading
  int scan = 2500;    // the operator's pass over a strip
};

struct Library {
  Delays delays;
  std::vector<Instrument> instruments;
  std::vector<Handle> handles;  // the array I1PRO3_GetDevices hands out
  std::vector<std::string> calls;
};

Library& library() {
  static Library state;
  return state;
}

// Guards the library: the caller's thread, the library's and a test's unplugging share it.
std::unique_lock<std::mutex> locked() {
  static std::mutex mutex;
  return std::unique_lock<std::mutex>(mutex);
}

// Told whenever an instrument's work ends or an instrument is unplugged.
std::condition_variable& changes() {
  static std::condition_variable changed;
  return changed;
}

SimulatorThread& instrumentThread() {
  static SimulatorThread thread;
  return thread;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Handle handleOf(size_t index) { return reinterpret_cast<Handle>(std::uintptr_t(0x1000 + index)); }

Instrument* find(Handle handle) {
  const auto index = std::intptr_t(reinterpret_cast<std::uintptr_t>(handle)) - 0x1000;
  if (index < 0 || size_t(index) >= library().instruments.size()) return nullptr;
  return &library().instruments[size_t(index)];
}

// The instrument behind an open, attached handle, or the code that says why there is none.
Result usable(Handle handle, Instrument** instrument) {
  *instrument = find(handle);
  if (!*instrument) return kInvalidHandle;
  if (!(*instrument)->attached) return kDeviceNotConnected;
  if (!(*instrument)->open) return kDeviceNotOpen;
  return kOK;
}

void log(const std::string& call) { library().calls.push_back(call); }

// The instrument does `job` on the library's thread after `delay` while the caller waits, with
// the lock let go; kDeviceNotConnected when it was unplugged meanwhile, and the job then never
// runs.
template <class Job>
Result work(std::unique_lock<std::mutex>& lock, Handle handle, int delay, Job job) {
  const auto gone = [handle] {
    const Instrument* instrument = find(handle);
    return !instrument || !instrument->attached;
  };
  find(handle)->working = true;
  find(handle)->workDone.reset();
  changes().notify_all();
  instrumentThread().schedule(delay, [handle, gone, job] {
    const auto lock = locked();
    if (gone()) return;
    Instrument& instrument = *find(handle);
    instrument.workDone = job(instrument);
    changes().notify_all();
  });
  changes().wait(lock, [handle, gone] { return gone() || find(handle)->workDone; });
  Instrument* instrument = find(handle);
  if (instrument) instrument->working = false;
  if (gone()) return kDeviceNotConnected;
  return *instrument->workDone;
}

Instrument newInstrument(const std::string& type, const std::string& serial, const std::string& modes) {
  Instrument instrument;
  instrument.options = {
      {"SerialNumber", serial},
      {"AvailableMeasurementModes", modes},
      {"964Reporting", "1"},
      {"HasAmbientLight", "1"},
      {"HasLowResolution", "0"},
      {"MaxRulerLength", "730.9"},
      {"HasHeadSensor", "1"},
      {"HasPolarizer", "0"},
      {"DeviceTypeKey", type},
      {"AvailableIlluminationsKey", "A;D50;D65;F2"},
      {"AvailableResultIndexesKey", "M0;M1;M2"},
      {"MeasurementMode", ""},
      {"PatchesPerLine", "1"},
  };
  return instrument;
}

// An option the instrument does not report reads as empty.
std::string option(const Instrument& instrument, const std::string& key) {
  const auto found = instrument.options.find(key);
  return found == instrument.options.end() ? std::string() : found->second;
}

bool reflectanceMode(const Instrument& instrument) {
  return option(instrument, "MeasurementMode").find("Reflectance") != std::string::npos;
}

// Sample k of a reading is the k-th print colour; emission and ambient readings see the paper
// under M0.
float reflectance(int sample, const std::string& condition, int band) {
  const auto& colours = PrintSpectra::colours();
  return float(PrintSpectra::reflectance(colours[size_t(sample) % colours.size()], 380 + 10 * band, condition));
}

}  // namespace

// ---- The library's exports ----

EXPORT Result I1PRO3_GetDevices(Handle** devices, Count* count) {
  auto lock = locked();
  log("I1PRO3_GetDevices");
  Library& l = library();
  l.handles.clear();
  for (size_t i = 0; i < l.instruments.size(); ++i) {
    if (l.instruments[i].attached) l.handles.push_back(handleOf(i));
  }
  if (devices) *devices = l.handles.empty() ? nullptr : l.handles.data();
  if (count) *count = Count(l.handles.size());
  return kOK;
}

EXPORT Result I1PRO3_OpenDevice(Handle handle) {
  auto lock = locked();
  log("I1PRO3_OpenDevice");
  Instrument* instrument = find(handle);
  if (!instrument) return kInvalidHandle;
  if (!instrument->attached) return kDeviceNotConnected;
  if (instrument->failOpen != kOK) return instrument->failOpen;
  if (instrument->open) return kDeviceAlreadyOpen;
  return work(lock, handle, library().delays.open, [](Instrument& opened) {
    opened.open = true;
    return kOK;
  });
}

EXPORT Result I1PRO3_CloseDevice(Handle handle) {
  auto lock = locked();
  log("I1PRO3_CloseDevice");
  Instrument* instrument = find(handle);
  if (!instrument) return kInvalidHandle;
  instrument->open = false;
  return kOK;
}

EXPORT Result I1PRO3_GetConnectionStatus(Handle handle) {
  auto lock = locked();
  const Instrument* instrument = find(handle);
  if (!instrument || !instrument->attached) return 0;
  return instrument->open ? kStatusConnected : 1;
}

EXPORT Result I1PRO3_GetOption(Handle handle, const char* key, char* buffer, Count* size) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  if (!key || !buffer || !size || *size <= 0) return kBadBuffer;
  std::string value;
  if (std::strcmp(key, "TimeUntilCalibrationExpire") == 0) {
    value = std::to_string(instrument->calibrationSeconds);
  } else if (const auto option = instrument->options.find(key); option != instrument->options.end()) {
    value = option->second;
  } else {
    return kInvalidArgument;
  }
  if (Count(value.size()) + 1 > *size) {
    *size = Count(value.size()) + 1;
    return kBadBuffer;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return kOK;
}

EXPORT Result I1PRO3_SetOption(Handle handle, const char* key, const char* value) {
  auto lock = locked();
  const std::string name = key ? key : "", wanted = value ? value : "";
  log("I1PRO3_SetOption " + name + "=" + wanted);
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  if (name == "MeasurementMode") {
    // Modes are known by name in any letter case; a dual mode also offers its single one.
    for (const std::string& mode : split(instrument->options["AvailableMeasurementModes"], ';')) {
      const std::string offered = lower(mode);
      const std::string asked = lower(wanted);
      if (!asked.empty() && offered.find(asked) != std::string::npos) {
        instrument->options[name] = mode.substr(offered.find(asked), asked.size());
        return kOK;
      }
    }
    return kInvalidArgument;
  }
  if (name == "ResultIndexKey") {
    for (const std::string& index : split(instrument->options["AvailableResultIndexesKey"], ';')) {
      if (!trimmed(index).empty() && trimmed(index) == wanted) {
        instrument->resultIndex = wanted;
        return kOK;
      }
    }
    return kInvalidArgument;
  }
  if (name == "RecognitionKey") {
    if (wanted != "RecognitionPositionDark" && wanted != "RecognitionBasic") return kInvalidArgument;
    instrument->options[name] = wanted;
    return kOK;
  }
  if (name == "PatchesPerLine") {
    const long patches = std::strtol(wanted.c_str(), nullptr, 10);
    if (wanted.empty() || wanted.find_first_not_of("0123456789") != std::string::npos || patches <= 0 ||
        patches > kMaxPatchesPerLine) {
      return kInvalidArgument;
    }
    instrument->options[name] = wanted;
    return kOK;
  }
  if (name == "Reset" && wanted == "All") {
    instrument->options["MeasurementMode"] = "";
    instrument->samples.clear();
    return kOK;
  }
  return kInvalidArgument;
}

EXPORT Result I1PRO3_SetGlobalOption(const char* key, const char* value) {
  auto lock = locked();
  log(std::string("I1PRO3_SetGlobalOption ") + (key ? key : "") + "=" + (value ? value : ""));
  if (!key || !value || std::strcmp(key, "Reset") != 0 || std::strcmp(value, "All") != 0) return kInvalidArgument;
  for (Instrument& instrument : library().instruments) instrument.open = false;
  return kOK;
}

EXPORT Result I1PRO3_Calibrate(Handle handle) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  log("I1PRO3_Calibrate " + instrument->options["MeasurementMode"]);
  return work(lock, handle, library().delays.calibrate, [](Instrument& calibrated) {
    if (calibrated.failCalibration != kOK) return calibrated.failCalibration;
    calibrated.calibrationSeconds = 3600;
    return kOK;
  });
}

EXPORT Result I1PRO3_GetButtonStatusD(Handle handle) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  const bool pressed = instrument->buttonPressed;
  instrument->buttonPressed = false;
  return pressed ? kButtonPressed : 0;
}

EXPORT Result I1PRO3_TriggerMeasurement(Handle handle) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  log("I1PRO3_TriggerMeasurement " + instrument->options["MeasurementMode"]);
  const std::string mode = instrument->options["MeasurementMode"];
  if (mode.empty()) return 15;  // no measurement mode set
  if (reflectanceMode(*instrument) && instrument->calibrationSeconds <= 0) return kDeviceNotCalibrated;
  const bool scan = mode.find("Scan") != std::string::npos;
  instrument->samples.clear();
  return work(lock, handle, scan ? library().delays.scan : library().delays.measure, [scan](Instrument& measured) {
    if (measured.failTrigger != kOK) return measured.failTrigger;
    int patches = 1;
    if (scan) {
      patches = measured.scanPatches > 0 ? measured.scanPatches : std::atoi(option(measured, "PatchesPerLine").c_str());
    }
    for (int sample = 0; sample < patches; ++sample) measured.samples.push_back(sample);
    return kOK;
  });
}

EXPORT Result I1PRO3_GetNumberOfAvailableSamples(Handle handle) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (usable(handle, &instrument) != kOK) return 0;
  return Result(instrument->samples.size());
}

EXPORT Result I1PRO3_GetSpectrum(Handle handle, float* spectrum, Count sample) {
  auto lock = locked();
  Instrument* instrument = nullptr;
  if (const Result code = usable(handle, &instrument); code != kOK) return code;
  if (!spectrum) return kBadBuffer;
  if (sample < 0 || size_t(sample) >= instrument->samples.size()) return kNoDataAvailable;
  const std::string condition =
      reflectanceMode(*instrument) ? instrument->resultIndex : instrument->options["MeasurementMode"];
  if (!instrument->failingCondition.empty() && condition == instrument->failingCondition) return kNoDataAvailable;
  for (int band = 0; band < kBands; ++band) spectrum[band] = reflectance(int(sample), condition, band);
  return kOK;
}

// ---- Test-only exports ----

// No instruments attached, nothing logged.
EXPORT void SimI1Pro_Reset() {
  instrumentThread().cancelAll();  // before the lock, which the instrument's work takes
  auto lock = locked();
  library() = Library();
  changes().notify_all();
}

// Attaches an instrument; answers its index. Modes are separated by ";".
EXPORT std::int32_t SimI1Pro_Attach(const char* deviceType, const char* serialNumber, const char* modes) {
  auto lock = locked();
  library().instruments.push_back(newInstrument(deviceType ? deviceType : "", serialNumber ? serialNumber : "",
                                                modes ? modes : ""));
  return std::int32_t(library().instruments.size() - 1);
}

// Pulls the cable, at any moment and from any thread: what the instrument held or was doing is
// lost.
EXPORT void SimI1Pro_Unplug(std::int32_t index) {
  auto lock = locked();
  if (size_t(index) >= library().instruments.size()) return;
  Instrument& instrument = library().instruments[size_t(index)];
  instrument.attached = false;
  instrument.samples.clear();
  changes().notify_all();
}

// Sets how long one step of the instruments' work takes: "open", "calibrate", "measure", "scan",
// or "all" of them; false for another step.
EXPORT bool SimI1Pro_SetDelay(const char* step, std::int32_t milliseconds) {
  auto lock = locked();
  Delays& delays = library().delays;
  return setSimulatorDelay({{"open", &delays.open},
                            {"calibrate", &delays.calibrate},
                            {"measure", &delays.measure},
                            {"scan", &delays.scan}},
                           step ? step : "", milliseconds);
}

// Waits until the instrument is opening, calibrating or measuring; false after the time-out.
EXPORT bool SimI1Pro_WaitForWork(std::int32_t index, std::int32_t milliseconds) {
  auto lock = locked();
  return changes().wait_for(lock, std::chrono::milliseconds(milliseconds), [index] {
    return size_t(index) < library().instruments.size() && library().instruments[size_t(index)].working;
  });
}

// Sets an option as the instrument reports it; an empty value removes it.
EXPORT void SimI1Pro_SetOption(std::int32_t index, const char* key, const char* value) {
  auto lock = locked();
  if (size_t(index) >= library().instruments.size() || !key) return;
  auto& options = library().instruments[size_t(index)].options;
  if (value && *value) {
    options[key] = value;
  } else {
    options.erase(key);
  }
}

EXPORT void SimI1Pro_SetCalibrationSeconds(std::int32_t index, std::int32_t seconds) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].calibrationSeconds = seconds;
}

EXPORT void SimI1Pro_FailOpen(std::int32_t index, Result code) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].failOpen = code;
}

EXPORT void SimI1Pro_FailCalibration(std::int32_t index, Result code) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].failCalibration = code;
}

EXPORT void SimI1Pro_FailTrigger(std::int32_t index, Result code) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].failTrigger = code;
}

// Spectra of that condition can't be read.
EXPORT void SimI1Pro_FailCondition(std::int32_t index, const char* condition) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) {
    library().instruments[size_t(index)].failingCondition = condition ? condition : "";
  }
}

// The number of patches the operator scans; 0 follows "PatchesPerLine".
EXPORT void SimI1Pro_SetScanPatches(std::int32_t index, std::int32_t patches) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].scanPatches = patches;
}

EXPORT void SimI1Pro_PressButton(std::int32_t index) {
  auto lock = locked();
  if (size_t(index) < library().instruments.size()) library().instruments[size_t(index)].buttonPressed = true;
}

EXPORT bool SimI1Pro_IsOpen(std::int32_t index) {
  auto lock = locked();
  return size_t(index) < library().instruments.size() && library().instruments[size_t(index)].open;
}

EXPORT float SimI1Pro_Reflectance(std::int32_t sample, const char* condition, std::int32_t band) {
  auto lock = locked();
  return reflectance(sample, condition ? condition : "", band);
}

// The calls made so far, one a line, into the caller's buffer; the full length.
EXPORT std::int64_t SimI1Pro_Calls(char* buffer, std::int64_t size) {
  auto lock = locked();
  return SimulatorText::copyLines(library().calls, buffer, size);
}

EXPORT void SimI1Pro_ClearCalls() {
  auto lock = locked();
  library().calls.clear();
}
