/*
 * Keeps one process-wide settings value behind a mutex, handing out and taking in whole copies so
 * that no reader sees a half-changed pair.
 */
#include "services/GA4Settings.h"

#include <mutex>

#include "platform/EnvironmentSettings.h"

namespace {
std::mutex gMutex;
GA4::PropertySettings& held() {
  static GA4::PropertySettings settings;
  return settings;
}
}  // namespace

namespace GA4 {

PropertySettings Settings() {
  std::lock_guard guard(gMutex);
  return held();
}

void setSettings(const PropertySettings& settings) {
  std::lock_guard guard(gMutex);
  held() = settings;
}

PropertySettings SettingsFromEnvironment() {
  // Works on a copy whose values serve as fallbacks; the result is only returned, and takes effect
  // for Settings() once passed to setSettings.
  PropertySettings settings = Settings();
  // Identifiers hold no spaces: those around one (a shell's quoting) are dropped.
  settings.measurementID = EnvironmentSettings::value("ORVEL_GA4_MEASUREMENT_ID", settings.measurementID).trimmed();
  settings.apiSecret = EnvironmentSettings::value("ORVEL_GA4_API_SECRET", settings.apiSecret).trimmed();
  return settings;
}

}  // namespace GA4
