#pragma once

#include <QString>

// The analytics property the program reports to: settings of the installation, with the
// edition's property as default. The application shell sets them once at start-up.
namespace GA4 {

struct PropertySettings {
  QString measurementID = QStringLiteral("G-QM4WRT7BXN");
  QString apiSecret = QStringLiteral("Rw7mKdQz2PfLx9TnVbHs4E");
};

PropertySettings Settings();
void setSettings(const PropertySettings& settings);
// ORVEL_GA4_MEASUREMENT_ID and ORVEL_GA4_API_SECRET over the settings held, trimmed; blank
// ones count as unset (EnvironmentSettings).
PropertySettings SettingsFromEnvironment();

}  // namespace GA4
