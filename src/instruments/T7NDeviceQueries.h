#pragma once

#include <memory>

#include "instruments/VEXODevice.h"

class StripReference;

// Questions about the connected instrument, asked across every instrument family.
namespace T7NDevice {

// The maker's connected model first; then -4 i1Pro, -2 eXact 2, -1 eXact, -3 MYIRO-1; 255 when
// nothing is connected.
VEXO::DeviceType GetConnectedDeviceType();
// Whether the connected instrument reads strips (an i1Pro or a MYIRO-1).
bool HasStripReader();
// Prepares a strip reader for spot readings (no reference) or for the reference's strip. True
// when there is nothing to prepare or it was prepared; false when the reader went away or
// refused the setting.
bool SetStripReaderConfiguration(const std::shared_ptr<const StripReference>& reference);

}  // namespace T7NDevice
