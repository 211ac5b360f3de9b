#pragma once

#include <cstddef>
#include <cstdint>

// The calling interface of Konica Minolta's MYIRO-1 library ("FDXSDK.dll") as the driver uses
// it: C calling convention, little-endian records with the layouts below, results signed 32-bit
// with 0 for success.
namespace MYIROLibrary {

using Result = std::int32_t;
using PortCount = std::int64_t;  // the number of ports the library writes
using Capacity = std::int32_t;   // the number of records an array handed over can hold

#pragma pack(push, 1)
// One instrument port.
struct PortRecord {
  std::int32_t state;     // non-zero: USB, zero: Wi-Fi
  char name[33];          // NUL-terminated, at most 32 characters
  std::uint8_t unused[3];
  std::int32_t serialNumber;
};

struct DeviceInfo {
  std::uint32_t serialNumber;
  std::uint32_t firmware[3];  // the three numbers of the firmware version
  std::uint8_t unused[22];
};

struct MeasureCondition {
  std::int32_t strip;           // 0 single reading, 1 strip
  std::uint32_t patchCount;     // 0 for a single reading
};

// Which part of a finished reading FDX_GetMeasureData reports.
struct ReadCondition {
  std::uint32_t condition;  // 0 M0, 1 M1, 2 M2
  std::uint32_t zero[3];
  std::uint32_t ten;        // always 10
  std::uint8_t unused[776];
};

// One patch of a reading: where its values go and how many the buffer holds.
struct DataTableEntry {
  float* values;
  std::uint32_t valueCount;
  std::uint32_t zero;
};
#pragma pack(pop)

static_assert(sizeof(PortRecord) == 44 && offsetof(PortRecord, name) == 4 && offsetof(PortRecord, serialNumber) == 40);
static_assert(sizeof(DeviceInfo) == 38 && offsetof(DeviceInfo, firmware) == 4);
static_assert(sizeof(MeasureCondition) == 8);
static_assert(sizeof(ReadCondition) == 796 && offsetof(ReadCondition, ten) == 16);
static_assert(sizeof(DataTableEntry) == 16 && offsetof(DataTableEntry, valueCount) == 8);

constexpr int kBands = 36;  // 380 to 730 nm in 10 nm steps

// Device events.
constexpr std::int32_t kReadingReady = 3;
constexpr std::int32_t kInstrumentGone = 6;

using DeviceEventHandler = void (*)(std::int32_t event, std::uint32_t, std::int32_t);

using GetDevicePortListFunction = Result (*)(PortRecord* ports, PortCount* count, Capacity capacity);
using ConnectFunction = Result (*)(const PortRecord* port, std::int32_t value);
using NoArgumentFunction = Result (*)();
using GetDeviceInfoFunction = Result (*)(DeviceInfo* info);
using CalibrationFunction = Result (*)(std::int32_t);
using SetMeasureConditionFunction = Result (*)(const MeasureCondition* condition);
using RegisterDeviceEventHandlerFunction = Result (*)(DeviceEventHandler handler);
using GetMeasureDataFunction = Result (*)(DataTableEntry* table, std::uint32_t* count, std::uint32_t* second,
                                          Capacity capacity, const ReadCondition* condition);

}  // namespace MYIROLibrary
