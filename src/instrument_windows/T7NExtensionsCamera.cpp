#include "instrument_windows/T7NExtensionsCamera.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace {
std::optional<bool>& cameraOverride() {
  static std::optional<bool> answer;
  return answer;
}
}  // namespace

namespace T7NExtensions {

bool HasCamera() {
  if (cameraOverride()) return *cameraOverride();
  // Without a multimedia backend the list is empty, which answers false.
  return !QMediaDevices::videoInputs().isEmpty();
}

void setHasCameraOverride(std::optional<bool> answer) { cameraOverride() = answer; }

}  // namespace T7NExtensions
