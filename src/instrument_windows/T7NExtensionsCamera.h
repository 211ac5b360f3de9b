#pragma once

#include <optional>

// The camera question of the shared helpers, kept with the instrument windows because only the
// calibration of QR-coded tiles asks it.
namespace T7NExtensions {

// Whether the system reports a camera; false when it reports none or cannot be asked.
bool HasCamera();
// Fixes the answer (tests); nothing goes back to asking the system.
void setHasCameraOverride(std::optional<bool> answer);

}  // namespace T7NExtensions
