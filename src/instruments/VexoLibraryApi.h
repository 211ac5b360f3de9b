#pragma once

// The C interface of the maker's instrument library, VexoUniversalSDK.Wrapper. The driver binds
// each function by name with these types; the simulator in stubs/ exports the same signatures.
// Texts are null-terminated UTF-8; a returned text belongs to the library and is copied at once.

#include <cstdint>

extern "C" {

// Callbacks; the library may call them on any thread of its own.
typedef void (*VexoEmptyCallback)();
typedef void (*VexoTextCallback)(const char* text);
typedef void (*VexoTwoTextCallback)(const char* text, const char* json);
typedef void (*VexoIntegerCallback)(const char* name, int64_t value);
typedef void (*VexoBooleanCallback)(const char* name, bool value);

// Searching.
typedef void (*Scanner_ListUsbDevices_t)();
typedef void (*Scanner_Reset_t)();
typedef void (*Scanner_Start_t)(int64_t, int64_t, int64_t);

// Commands; completion comes through the command callback.
typedef void (*Device_TextCommand_t)(const char*);  // Connect, Measure, RunFieldCalibration
typedef void (*Device_Command_t)();                 // Disconnect
typedef void (*Device_SetFlag_t)(bool);             // haptic and RGB feedback

// Queries of the connected instrument.
typedef int64_t (*Device_GetInteger_t)();
typedef uint32_t (*Device_GetScanCount_t)();
typedef bool (*Device_GetBoolean_t)();
typedef float (*Device_GetFloat_t)();
typedef const char* (*Device_GetText_t)();
typedef bool (*Device_IsTileStringValid_t)(const char*);

// The last measurement, as JSON text.
typedef const char* (*Measurement_GetLastModesJson_t)();
typedef const char* (*Measurement_GetLastSpectralJson_t)(const char* condition);
typedef const char* (*Measurement_GetLastColorJson_t)(const char* condition, const char* illuminantObserver,
                                                      const char* space);

// Callback registration.
typedef void (*RegisterEmpty_t)(VexoEmptyCallback);
typedef void (*RegisterText_t)(VexoTextCallback);
typedef void (*RegisterTwoText_t)(VexoTwoTextCallback);
typedef void (*RegisterInteger_t)(VexoIntegerCallback);
typedef void (*RegisterBoolean_t)(VexoBooleanCallback);
}
