#pragma once

#include <cstdint>

// The calling interface of X-Rite's i1Pro 3 library ("i1Pro364.dll") as the driver uses it:
// every argument pointer-sized, every result a signed whole number.
namespace i1ProLibrary {

using Handle = void*;         // one attached instrument, opaque
using Result = std::int32_t;  // 0 for success where the result is a code
using Count = std::int64_t;   // device counts, option buffer sizes, sample indexes

constexpr Result kStatusConnected = 3;   // I1PRO3_GetConnectionStatus
constexpr Result kButtonPressed = 1000;  // I1PRO3_GetButtonStatusD
constexpr int kBands = 36;               // 380 to 730 nm in 10 nm steps
constexpr int kSpectrumBytes = kBands * 4;

using GetDevicesFunction = Result (*)(Handle** devices, Count* count);
using HandleFunction = Result (*)(Handle device);
using GetOptionFunction = Result (*)(Handle device, const char* key, char* buffer, Count* size);
using SetOptionFunction = Result (*)(Handle device, const char* key, const char* value);
using SetGlobalOptionFunction = Result (*)(const char* key, const char* value);
using GetSpectrumFunction = Result (*)(Handle device, float* spectrum, Count sample);

}  // namespace i1ProLibrary
