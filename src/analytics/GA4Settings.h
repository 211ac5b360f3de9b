#pragma once

#include <QString>
#include <QUrl>

// The analytics property the program reports to and the collector it posts to:
// settings of the installation, none built into the program. The application
// shell sets them once at start-up.
namespace GA4 {

struct PropertySettings {
  QString measurementID;
  QString apiSecret;
  // Scheme, host and port of the collector; empty posts nothing.
  QString collectorURL;
};

PropertySettings Settings();
void setSettings(const PropertySettings &settings);
// ORVEL_GA4_MEASUREMENT_ID, ORVEL_GA4_API_SECRET and ORVEL_GA4_COLLECTOR_URL
// over the settings held, trimmed; blank ones count as unset
// (EnvironmentSettings). A collector that isCollectorAllowed refuses is dropped
// with a warning that names the variable, not its value.
PropertySettings SettingsFromEnvironment();

// HTTPS anywhere, plain HTTP only to this computer (a stand-in): the batches
// carry the API secret in the address and must not cross a network in clear.
bool isCollectorAllowed(const QUrl &collector);

} // namespace GA4
