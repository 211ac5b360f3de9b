/*
 * Keeps one process-wide copy of the property settings behind a mutex and decides which collector
 * addresses are acceptable. SettingsFromEnvironment lays the environment over a copy of the held
 * settings and returns the result without storing it; it takes effect here only once passed to
 * setSettings.
 */
#include "analytics/GA4Settings.h"

#include <QDebug>
#include <QHostAddress>
#include <mutex>

#include "platform/EnvironmentSettings.h"

namespace {
std::mutex gMutex;
// Returns a reference to the shared object, so callers must hold gMutex for as long as they use
// it.
GA4::PropertySettings &held() {
  static GA4::PropertySettings settings;
  return settings;
}

bool isLoopbackHost(const QString &host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  // Parses literal IP addresses without a name lookup; another host name gives a null address and
  // is refused.
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}
} // namespace

namespace GA4 {

PropertySettings Settings() {
  std::lock_guard guard(gMutex);
  return held();
}

void setSettings(const PropertySettings &settings) {
  std::lock_guard guard(gMutex);
  held() = settings;
}

PropertySettings SettingsFromEnvironment() {
  PropertySettings settings = Settings();
  // Identifiers hold no spaces: those around one (a shell's quoting) are
  // dropped.
  settings.measurementID =
      EnvironmentSettings::value("ORVEL_GA4_MEASUREMENT_ID",
                                 settings.measurementID)
          .trimmed();
  settings.apiSecret =
      EnvironmentSettings::value("ORVEL_GA4_API_SECRET", settings.apiSecret)
          .trimmed();
  const QString collector =
      EnvironmentSettings::value("ORVEL_GA4_COLLECTOR_URL",
                                 settings.collectorURL)
          .trimmed();
  // The held collector is checked too when the variable is unset. An empty one passes without a
  // warning, since it just means nothing is posted.
  if (collector.isEmpty() || isCollectorAllowed(QUrl(collector))) {
    settings.collectorURL = collector;
  } else {
    qWarning().noquote() << "ORVEL_GA4_COLLECTOR_URL is ignored, so no usage "
                            "analytics is sent: give an https "
                            "address, or an http one on this computer.";
    settings.collectorURL.clear();
  }
  return settings;
}

bool isCollectorAllowed(const QUrl &collector) {
  if (!collector.isValid() || collector.host().isEmpty())
    return false;
  const QString scheme = collector.scheme().toLower();
  return scheme == QLatin1String("https") ||
         (scheme == QLatin1String("http") && isLoopbackHost(collector.host()));
}

} // namespace GA4
