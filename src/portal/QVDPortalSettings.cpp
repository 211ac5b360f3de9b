/*
 * Keeps one process-wide set of portal settings behind a mutex and hands it out as copies, so a
 * reader never sees a half-changed set. Environment values are laid over the held settings and
 * returned without being stored; they take effect only through setSettings.
 */
#include "portal/QVDPortalSettings.h"

#include <QHostAddress>
#include <QUrl>
#include <mutex>

#include "platform/EnvironmentSettings.h"
#include "platform/ProcessState.h"

namespace {
std::mutex gMutex;
// Call only with gMutex held, as the reference leads to the shared object itself.
QVDPortal::ConnectionSettings& held() {
  static QVDPortal::ConnectionSettings settings;
  return settings;
}
}  // namespace

namespace QVDPortal {

ConnectionSettings Settings() {
  std::lock_guard guard(gMutex);
  return held();
}

void setSettings(const ConnectionSettings& settings) {
  std::lock_guard guard(gMutex);
  held() = settings;
}
const ProcessState::OnReset kResetWithTheProcess([] { setSettings({}); });

ConnectionSettings SettingsFromEnvironment() {
  ConnectionSettings settings = Settings();
  settings.baseURL = EnvironmentSettings::value("ORVEL_PORTAL_URL", settings.baseURL);
  settings.publishableKey = EnvironmentSettings::value("ORVEL_PORTAL_KEY", settings.publishableKey);
  settings.webAddress = EnvironmentSettings::value("ORVEL_PORTAL_WEB", settings.webAddress);
  settings.caFile = EnvironmentSettings::value("ORVEL_PORTAL_CA_FILE", settings.caFile);
  settings.runEmail = EnvironmentSettings::value("ORVEL_PORTAL_EMAIL", settings.runEmail);
  settings.runPassword = EnvironmentSettings::value("ORVEL_PORTAL_PASSWORD", settings.runPassword);
  // Tested after the address is overridden, so the address that will be used decides whether the
  // run-only sign-in stays.
  if (!IsLoopbackURL(settings.baseURL)) {
    settings.runEmail.clear();
    settings.runPassword.clear();
  }
  return settings;
}

bool IsLoopbackURL(const QString& address) {
  const QString host = QUrl(address.trimmed()).host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  // Parses numeric addresses only and looks up no name, so any other host name gives a null
  // address and false.
  const QHostAddress ip(host);
  return !ip.isNull() && ip.isLoopback();
}

}  // namespace QVDPortal
