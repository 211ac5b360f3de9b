#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "platform/EnvironmentSettings.h"
#include "edition/OEMControl.h"
#include "instruments/DensitometerClient.h"
#include "instruments/ThirdPartyLibraries.h"
#include "io/IoSettings.h"
#include "libraries/LibraryFilesClipboard.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ModelSettings.h"
#include "portal/QVDPortalSettings.h"
#include "library_server/ServerBookmark.h"
#include "library_server/T7NServerSocket.h"
#include "cloud_libraries/TintoryManager.h"
#include "settings/AdminLock.h"
#include "settings/Configuration.h"
#include "preferences/StorageSettings.h"
#include "preferences/T7NDictionary.h"

namespace {

// Calls `set` with the preference's text when the key is present.
template <class Setter>
void whenPresent(const T7NDictionary& preferences, const char* key, Setter set) {
  const QString name = QLatin1String(key);
  if (preferences.contains(name)) set(preferences.value(name).toString());
}

// A whole number above 0 for the setting, or nothing.
template <class Setter>
void whenPositive(const T7NDictionary& preferences, const char* key, Setter set) {
  whenPresent(preferences, key, [&](const QString& text) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok && number > 0) set(number);
  });
}

// The colour-library servers' client and bookmarks.
void applyServerSettings(const T7NDictionary& preferences) {
  T7NServerSocket::Settings server;
  whenPositive(preferences, AppSettings::kServerRequestTimeout,
               [&](qint64 ms) { server.timeoutMs = int(std::min<qint64>(ms, std::numeric_limits<int>::max())); });
  whenPositive(preferences, AppSettings::kServerReplyLimit, [&](qint64 bytes) { server.replyLimitBytes = bytes; });
  whenPositive(preferences, T7NServerSocket::kColourListLimitSetting, [&](qint64 colours) { server.colourListLimit = colours; });
  whenPresent(preferences, AppSettings::kServerLibraryDataKey, [&](const QString& key) { server.libraryDataKey = key; });
  whenPresent(preferences, AppSettings::kServerColorUploadKey, [&](const QString& key) { server.colorUploadKey = key; });
  whenPresent(preferences, AppSettings::kServerColorListKey, [&](const QString& key) { server.colorListKey = key; });
  T7NServerSocket::setSettings(server);
  ServerBookmark::resetFilePassword();
  whenPresent(preferences, AppSettings::kServerBookmarkFilePassword, ServerBookmark::setFilePassword);
  Tintory::ServiceSettings cloud = Tintory::Settings();
  whenPresent(preferences, AppSettings::kCloudCacheKey, [&](const QString& key) { cloud.cacheKey = key; });
  whenPositive(preferences, Tintory::kColourLimitSetting, [&](qint64 colours) { cloud.maxColours = colours; });
  Tintory::setSettings(cloud);
}

QString& preferencesPasswordSetting() {
  static QString password = QStringLiteral("Kel#7814_pW_#^");
  return password;
}

}  // namespace

namespace AppSettings {

QString preferencesPassword() { return preferencesPasswordSetting(); }
void setPreferencesPassword(const QString& password) { preferencesPasswordSetting() = password; }

QString defaultInstrumentLibraryFolder() {
  const QString programFolder = QCoreApplication::applicationDirPath();
#ifdef ORVEL_SIMULATED_LIBRARIES
  if (!QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("libVexoUniversalSDK.Wrapper.so"))))
    return QStringLiteral(ORVEL_SIMULATED_LIBRARIES);
#endif
  return programFolder;
}

void apply(const T7NDictionary& preferences) {
  StorageSettings::reset();
  ModelSettings::reset();
  IoSettings::reset();
  LibrarySettings::reset();
  ThirdPartyLibraries::setFolder(defaultInstrumentLibraryFolder());
  whenPresent(preferences, kInstrumentLibraryFolder, ThirdPartyLibraries::setFolder);
  whenPresent(preferences, kDensitometerPort, [](const QString& port) {
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (ok && number > 0 && number <= 65535) SD::setServicePort(quint16(number));
  });
  whenPresent(preferences, kColorBarDatabaseKey, StorageSettings::setColorBarDatabaseKey);
  whenPresent(preferences, kHistoryDatabaseKey, StorageSettings::setHistoryDatabaseKey);
  whenPresent(preferences, kLibraryFileKey, LibrarySettings::setLibraryFileKey);
  whenPresent(preferences, kColorBarFilePassword, ModelSettings::setColorBarFilePassword);
  whenPresent(preferences, kJobFilePassword, ModelSettings::setJobFilePassword);
  whenPresent(preferences, kAdminLockFileKey, AdminLock::setFileKey);
  whenPositive(preferences, kAdminLockPasswordIterations,
               [](qint64 rounds) { AdminLock::setPasswordIterations(int(std::min<qint64>(rounds, INT_MAX))); });
  // The run command's stand-in update site gives the help and download pages unless the
  // preferences name the edition's own.
  OEMControl::setSupportURL(EnvironmentSettings::value("ORVEL_SUPPORT_PAGE_URL", {}).trimmed());
  OEMControl::setDownloadPageURL(EnvironmentSettings::value("ORVEL_DOWNLOAD_PAGE_URL", {}).trimmed());
  whenPresent(preferences, kSupportPageAddress, OEMControl::setSupportURL);
  whenPresent(preferences, kWebAddress, OEMControl::setURL);
  whenPresent(preferences, kProductInfoAddress, OEMControl::setProductInfoURL);
  whenPresent(preferences, kDownloadPageAddress, OEMControl::setDownloadPageURL);
  whenPresent(preferences, kICCRegistryAddress, Configuration::setIccRegistryAddress);
  whenPresent(preferences, kWorkbookCellLimit, [](const QString& limit) {
    bool ok = false;
    const qint64 number = limit.toLongLong(&ok);
    if (ok) IoSettings::setWorkbookCellLimit(number);
  });
  whenPositive(preferences, LibraryFilesClipboard::kPasteLineLimitSetting, LibraryFilesClipboard::setPasteLineLimit);
  applyServerSettings(preferences);
  QVDPortal::ConnectionSettings portal = QVDPortal::Settings();
  whenPositive(preferences, QVDPortal::kManagedLibraryLimitSetting,
               [&](qint64 libraries) { portal.maxManagedLibraries = libraries; });
  whenPositive(preferences, QVDPortal::kHistorySearchFetchLimitSetting, [&](qint64 megabytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    portal.historySearchFetchBytes = std::min(megabytes, std::numeric_limits<qint64>::max() / kMiB) * kMiB;
  });
  QVDPortal::setSettings(portal);
}

}  // namespace AppSettings
