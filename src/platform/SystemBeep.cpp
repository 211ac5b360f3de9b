#include "platform/SystemBeep.h"

#include <utility>

namespace {

// Set on the user-interface thread at start-up, before any instrument is connected.
std::function<void()>& sounder() {
  static std::function<void()> installed;
  return installed;
}

}  // namespace

namespace SystemBeep {

void sound() {
  if (const auto& beep = sounder()) beep();
}

void setSounder(std::function<void()> beeper) { sounder() = std::move(beeper); }

}  // namespace SystemBeep
