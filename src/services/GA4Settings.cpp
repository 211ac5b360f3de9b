#include "services/GA4Settings.h"

#include <mutex>

namespace {
std::mutex gMutex;
GA4::PropertySettings& held() {
  static GA4::PropertySettings settings;
  return settings;
}
QString environment(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? fallback : value;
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
  PropertySettings settings = Settings();
  settings.measurementID = environment("ORVEL_GA4_MEASUREMENT_ID", settings.measurementID);
  settings.apiSecret = environment("ORVEL_GA4_API_SECRET", settings.apiSecret);
  return settings;
}

}  // namespace GA4
