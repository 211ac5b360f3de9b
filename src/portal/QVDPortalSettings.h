#pragma once

#include <QString>

// The portal client's settings. The application shell sets them once at start-up, before the
// portal module initialises; workers read copies.
namespace QVDPortal {

struct ConnectionSettings {
  QString baseURL;         // the back end, https (plain http only on this computer's loopback)
  QString publishableKey;  // the back end's public client key
  QString webAddress;      // the portal web site, opened in the browser
  QString caFile;          // PEM certificates trusted besides the system's; empty: system only
  int requestTimeoutMs = 30000;
  int downloadTimeoutMs = 60000;
  // How long the quit waits for the answer to a renewal of the sign-in under way: the portal
  // spends the saved refresh token as it answers, so an answer not waited for ends the sign-in.
  int quitWaitMs = 10000;
  // While the portal gives no answer, how often it is asked again whether it answers.
  int reachabilityProbeMs = 15000;
  // How long the window title shows a job's working status at the least, so that a quick one
  // is seen to run.
  int workingStatusShownMs = 1500;
  // A managed-library list of more libraries is refused, and so is its reply when longer than
  // that many of them may take (managedLibraryBytes each), before it is read.
  qint64 maxManagedLibraries = 2000;
  qint64 managedLibraryBytes = 4096;
  // What one history search may fetch of the jobs' full records in all: two records of the
  // largest a reply may be, or a page of 50 jobs of some 1,000 spectral patches each. A job's
  // decoded form, which the page keeps, takes about three times its record, so a page of the
  // largest records is searched within about two seconds and 250 MB (bench_portal_history). The jobs past
  // it are left out of the page and named.
  qint64 historySearchFetchBytes = 64 * 1024 * 1024;
  // Run-only sign-in for the stand-in portal: honoured only for a loopback base address, never
  // stored or logged.
  QString runEmail;
  QString runPassword;
};

// The preference that sets ConnectionSettings::maxManagedLibraries, named in the refusal.
inline constexpr const char* kManagedLibraryLimitSetting = "portallibrarylimit";
// The preference that sets ConnectionSettings::historySearchFetchBytes, in megabytes (MiB), named
// when a search reaches it.
inline constexpr const char* kHistorySearchFetchLimitSetting = "portalhistoryfetchlimit";

ConnectionSettings Settings();
void setSettings(const ConnectionSettings& settings);
// ORVEL_PORTAL_URL, ORVEL_PORTAL_KEY, ORVEL_PORTAL_WEB, ORVEL_PORTAL_CA_FILE,
// ORVEL_PORTAL_EMAIL and ORVEL_PORTAL_PASSWORD over the defaults; blank ones count as unset
// (EnvironmentSettings).
ConnectionSettings SettingsFromEnvironment();

// Whether the address names this computer (127.0.0.1, ::1 or localhost).
bool IsLoopbackURL(const QString& address);

}  // namespace QVDPortal
