// A stand-in for Konica Minolta's MYIRO-1 library ("FDXSDK.dll"). It simulates one instrument
// behind a list of ports and, like the real library, reports device events from a thread of
// its own. Test-only exports (SimMyiro_*) plug ports in, press the instrument's button, unplug
// it and script faults.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../PrintSpectra.h"
#include "../SimulatorText.h"
#include "../SimulatorThread.h"
#include "instruments/MYIROLibrary.h"

using namespace MYIROLibrary;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Port {
  std::int32_t state;
  std::string name;
  std::int32_t serialNumber;
};

struct Instrument {
  std::vector<Port> ports{{1, "MYIRO-1 USB", 2100123}};
  std::vector<Port> portsAppearingDuringSearch;  // appear between the two calls of one search
  int connectedPort = -1;
  Result refuseConnect = 0;
  std::uint32_t firmware[3] = {1, 10, 0};
  Result failSetCalibration = 0;
  bool capAttached = true;
  bool calibrated = false;
  Result refuseMeasureCondition = 0;
  std::uint32_t patchCount = 0;  // 0 single reading
  int patchesInReading = 0;      // 0: no reading held
  int failingCondition = -1;
  Result failingConditionResult = 0;
  std::int64_t overReportedCount = -1;  // a count larger than the reading, when >= 0
  Result lastError = 0;
  std::vector<std::string> calls;
};

std::mutex& stateMutex() {
  static std::mutex mutex;
  return mutex;
}

Instrument& device() {
  static Instrument instrument;
  return instrument;
}

std::atomic<DeviceEventHandler>& handler() {
  static std::atomic<DeviceEventHandler> registered{nullptr};
  return registered;
}

Result fail(Result code) {
  device().lastError = code;
  return code;
}

void log(const char* call) { device().calls.emplace_back(call); }

SimulatorThread& events() {
  static SimulatorThread thread;
  return thread;
}

// Device events are delivered in order from the library's own thread, never from the caller's.
void post(std::int32_t event, std::uint32_t second, std::int32_t third) {
  events().schedule(0, [=] {
    if (DeviceEventHandler call = handler().load()) call(event, second, third);
  });
}

bool connected() { return device().connectedPort >= 0; }

// Reflectance factor of one patch under one condition (0 M0, 1 M1, 2 M2): patch k of a strip is
// the k-th print colour.
float reflectance(int patch, int condition, int band) {
  const auto& colours = PrintSpectra::colours();
  static const std::string names[3] = {"M0", "M1", "M2"};
  return float(PrintSpectra::reflectance(colours[size_t(patch) % colours.size()], 380 + 10 * band,
                                         names[std::clamp(condition, 0, 2)]));
}

}  // namespace

// ---- The library's exports ----

namespace {

// While held, a port listing waits before it starts, as a slow listing would.
struct ListingHold {
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
};

ListingHold& listingHold() {
  static ListingHold hold;
  return hold;
}

}  // namespace

EXPORT Result FDX_GetDevicePortList(PortRecord* ports, PortCount* count, Capacity capacity) {
  {
    std::unique_lock wait(listingHold().mutex);
    listingHold().released.wait(wait, [] { return !listingHold().held; });
  }
  std::lock_guard lock(stateMutex());
  log("FDX_GetDevicePortList");
  Instrument& d = device();
  if (ports) {
    d.ports.insert(d.ports.end(), d.portsAppearingDuringSearch.begin(), d.portsAppearingDuringSearch.end());
    d.portsAppearingDuringSearch.clear();
  }
  if (count) *count = PortCount(d.ports.size());
  for (size_t i = 0; ports && i < d.ports.size() && i < size_t(std::max(capacity, 0)); ++i) {
    PortRecord& record = ports[i];
    std::memset(&record, 0, sizeof record);
    record.state = d.ports[i].state;
    std::strncpy(record.name, d.ports[i].name.c_str(), sizeof record.name - 1);
    record.serialNumber = d.ports[i].serialNumber;
  }
  return 0;
}

EXPORT Result FDX_Connect(const PortRecord* port, std::int32_t) {
  std::lock_guard lock(stateMutex());
  log("FDX_Connect");
  Instrument& d = device();
  if (d.refuseConnect != 0) return fail(d.refuseConnect);
  for (size_t i = 0; port && i < d.ports.size(); ++i) {
    if (d.ports[i].name == std::string(port->name, strnlen(port->name, sizeof port->name)) &&
        d.ports[i].serialNumber == port->serialNumber) {
      d.connectedPort = int(i);
      d.calibrated = false;
      return 0;
    }
  }
  return fail(101);  // no instrument at that port
}

EXPORT Result FDX_Disconnect() {
  std::lock_guard lock(stateMutex());
  log("FDX_Disconnect");
  device().connectedPort = -1;
  return 0;
}

EXPORT Result FDX_GetDeviceInfo(DeviceInfo* info) {
  std::lock_guard lock(stateMutex());
  log("FDX_GetDeviceInfo");
  const Instrument& d = device();
  if (!info) return fail(2);
  if (!connected()) return fail(102);
  info->serialNumber = std::uint32_t(d.ports[size_t(d.connectedPort)].serialNumber);
  std::copy(std::begin(d.firmware), std::end(d.firmware), info->firmware);
  return 0;
}

EXPORT Result FDX_SetCalibration(std::int32_t) {
  std::lock_guard lock(stateMutex());
  log("FDX_SetCalibration");
  if (!connected()) return fail(102);
  if (device().failSetCalibration != 0) return fail(device().failSetCalibration);
  return 0;
}

EXPORT Result FDX_Calibration(std::int32_t) {
  std::lock_guard lock(stateMutex());
  log("FDX_Calibration");
  if (!connected()) return fail(102);
  if (!device().capAttached) return fail(110);  // white cap not attached
  device().calibrated = true;
  return 0;
}

EXPORT Result FDX_StopMeasurement() {
  std::lock_guard lock(stateMutex());
  log("FDX_StopMeasurement");
  return 0;
}

EXPORT Result FDX_SetMeasureCondition(const MeasureCondition* condition) {
  std::lock_guard lock(stateMutex());
  log("FDX_SetMeasureCondition");
  Instrument& d = device();
  if (!condition) return fail(2);
  if (d.refuseMeasureCondition != 0) return fail(d.refuseMeasureCondition);
  const bool single = condition->strip == 0 && condition->patchCount == 0;
  const bool strip = condition->strip == 1 && condition->patchCount > 0 && condition->patchCount <= 60;
  if (!single && !strip) return fail(120);
  d.patchCount = condition->patchCount;
  return 0;
}

EXPORT Result FDX_GetError() {
  std::lock_guard lock(stateMutex());
  log("FDX_GetError");
  return device().lastError;
}

EXPORT Result FDX_RegisterDeviceEventHandler(DeviceEventHandler eventHandler) {
  std::lock_guard lock(stateMutex());
  log("FDX_RegisterDeviceEventHandler");
  handler().store(eventHandler);
  return 0;
}

EXPORT Result FDX_GetMeasureData(DataTableEntry* table, std::uint32_t* count, std::uint32_t* second, Capacity capacity,
                                 const ReadCondition* condition) {
  std::lock_guard lock(stateMutex());
  log("FDX_GetMeasureData");
  const Instrument& d = device();
  if (!count || !condition) return fail(2);
  if (!connected()) return fail(102);  // an unplugged instrument holds no reading
  if (d.patchesInReading == 0) return fail(130);  // nothing measured
  if (!table) {
    *count = std::uint32_t(d.patchesInReading);
    return 0;
  }
  if (int(condition->condition) == d.failingCondition) return fail(d.failingConditionResult);
  if (condition->condition > 2 || capacity < d.patchesInReading) return fail(131);
  for (int patch = 0; patch < d.patchesInReading; ++patch) {
    const DataTableEntry& entry = table[patch];
    if (!entry.values || entry.valueCount < std::uint32_t(kBands)) return fail(132);
    for (int band = 0; band < kBands; ++band) entry.values[band] = reflectance(patch, int(condition->condition), band);
  }
  *count = d.overReportedCount >= 0 ? std::uint32_t(d.overReportedCount) : std::uint32_t(d.patchesInReading);
  if (second) *second = 7;
  return 0;
}

// ---- Test-only exports ----

EXPORT void SimMyiro_Reset() {
  events().waitUntilIdle(5000);
  std::lock_guard lock(stateMutex());
  device() = Instrument();
  handler().store(nullptr);
}

// Holds the port listings that start from now on until released.
EXPORT void SimMyiro_HoldPortListing(bool hold) {
  {
    std::lock_guard lock(listingHold().mutex);
    listingHold().held = hold;
  }
  listingHold().released.notify_all();
}

EXPORT void SimMyiro_ClearPorts() {
  std::lock_guard lock(stateMutex());
  device().ports.clear();
}

EXPORT void SimMyiro_AddPort(std::int32_t state, const char* name, std::int32_t serialNumber) {
  std::lock_guard lock(stateMutex());
  device().ports.push_back({state, name ? name : "", serialNumber});
}

// A port that shows up between the counting call and the filling call of the next search.
EXPORT void SimMyiro_AddPortDuringSearch(std::int32_t state, const char* name, std::int32_t serialNumber) {
  std::lock_guard lock(stateMutex());
  device().portsAppearingDuringSearch.push_back({state, name ? name : "", serialNumber});
}

EXPORT void SimMyiro_RefuseConnect(Result code) {
  std::lock_guard lock(stateMutex());
  device().refuseConnect = code;
}

EXPORT void SimMyiro_SetFirmware(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
  std::lock_guard lock(stateMutex());
  device().firmware[0] = first;
  device().firmware[1] = second;
  device().firmware[2] = third;
}

EXPORT void SimMyiro_FailSetCalibration(Result code) {
  std::lock_guard lock(stateMutex());
  device().failSetCalibration = code;
}

EXPORT void SimMyiro_SetCapAttached(bool attached) {
  std::lock_guard lock(stateMutex());
  device().capAttached = attached;
}

EXPORT void SimMyiro_RefuseMeasureCondition(Result code) {
  std::lock_guard lock(stateMutex());
  device().refuseMeasureCondition = code;
}

// Reading the given condition (0 to 2) fails with the code.
EXPORT void SimMyiro_FailCondition(std::int32_t condition, Result code) {
  std::lock_guard lock(stateMutex());
  device().failingCondition = condition;
  device().failingConditionResult = code;
}

// Reading the data, the library reports this many patches, whatever it measured (a faulty
// library).
EXPORT void SimMyiro_OverReportCount(std::int64_t count) {
  std::lock_guard lock(stateMutex());
  device().overReportedCount = count;
}

// The operator measures: one patch, or a strip of the measure condition's patch count. The
// event comes from the library's thread.
EXPORT void SimMyiro_PressButton() {
  {
    std::lock_guard lock(stateMutex());
    if (!connected()) return;
    device().patchesInReading = device().patchCount == 0 ? 1 : int(device().patchCount);
  }
  post(kReadingReady, 0, 0);
}

// The cable is pulled: the reading the instrument held goes with it.
EXPORT void SimMyiro_Unplug() {
  {
    std::lock_guard lock(stateMutex());
    device().connectedPort = -1;
    device().patchesInReading = 0;
  }
  post(kInstrumentGone, 0, 0);
}

EXPORT void SimMyiro_RaiseEvent(std::int32_t code, std::uint32_t second, std::int32_t third) {
  post(code, second, third);
}

// Waits until every event raised so far has been handed to the registered handler.
EXPORT bool SimMyiro_WaitForEvents(std::int32_t milliseconds) { return events().waitUntilIdle(milliseconds); }

EXPORT float SimMyiro_Reflectance(std::int32_t patch, std::int32_t condition, std::int32_t band) {
  return reflectance(patch, condition, band);
}

EXPORT bool SimMyiro_Calibrated() {
  std::lock_guard lock(stateMutex());
  return device().calibrated;
}

EXPORT std::uint32_t SimMyiro_PatchCount() {
  std::lock_guard lock(stateMutex());
  return device().patchCount;
}

// The calls made so far, one name a line, into the caller's buffer; the full length.
EXPORT std::int64_t SimMyiro_Calls(char* buffer, std::int64_t size) {
  std::lock_guard lock(stateMutex());
  return SimulatorText::copyLines(device().calls, buffer, size);
}

EXPORT void SimMyiro_ClearCalls() {
  std::lock_guard lock(stateMutex());
  device().calls.clear();
}
