#pragma once

#include <QString>

#include "io/IoSettings.h"
#include "edition/OEMControl.h"

class T7NDictionary;

// The settings that lower layers keep in memory, taken from the preferences once they are open.
// A key that is absent leaves the setting at its default: nothing is written back, so keys and
// passwords reach the preferences file only when someone puts them there.
namespace AppSettings {

// Preference keys.
inline constexpr const char* kInstrumentLibraryFolder = "instrumentlibraryfolder";
inline constexpr const char* kDensitometerPort = "densitometerport";
inline constexpr const char* kColorBarDatabaseKey = "colorbardatabasekey";
inline constexpr const char* kHistoryDatabaseKey = "historydatabasekey";
inline constexpr const char* kLibraryFileKey = "libraryfilekey";
inline constexpr const char* kColorBarFilePassword = "colorbarfilepassword";
inline constexpr const char* kJobFilePassword = "jobfilepassword";
inline constexpr const char* kAdminLockFileKey = "adminlockfilekey";
inline constexpr const char* kAdminLockPasswordIterations = "adminlockpassworditerations";
inline constexpr const char* kUpdateCheckAddress = "updatecheckaddress";
inline constexpr const char* kDownloadPageAddress = OEMControl::kDownloadPagePreference;
inline constexpr const char* kSupportPageAddress = OEMControl::kSupportPagePreference;
inline constexpr const char* kICCRegistryAddress = "iccregistryaddress";
inline constexpr const char* kWebAddress = "webaddress";
inline constexpr const char* kProductInfoAddress = "productinfoaddress";
inline constexpr const char* kWorkbookCellLimit = IoSettings::kWorkbookCellLimitSetting;
inline constexpr const char* kServerRequestTimeout = "serverrequesttimeout";  // milliseconds
inline constexpr const char* kServerReplyLimit = "serverreplylimit";          // bytes
inline constexpr const char* kServerLibraryDataKey = "serverlibrarydatakey";
inline constexpr const char* kServerColorUploadKey = "servercoloruploadkey";
inline constexpr const char* kServerColorListKey = "servercolorlistkey";
inline constexpr const char* kServerBookmarkFilePassword = "serverbookmarkfilepassword";
inline constexpr const char* kCloudCacheKey = "cloudcachekey";  // the cloud library cache files' key

void apply(const T7NDictionary& preferences);

// The password of the preferences file itself: a setting kept outside it, the edition's default
// unless set.
QString preferencesPassword();
void setPreferencesPassword(const QString& password);

// The default folder of the instrument libraries: the program's own, or while it runs from the
// build tree without them, the folder where the simulated libraries are built.
QString defaultInstrumentLibraryFolder();

}  // namespace AppSettings
