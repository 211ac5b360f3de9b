#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// What belongs to the edition rather than to colour measurement: the application title, the
// edition's web addresses, the banners of the main window and the picture of the report page.
// The built-in pictures come from "branding.sqlite" in the resources folder, an enciphered
// store whose key is a setting; the user may replace the banners by pictures of their own in
// the preferences folder. Used on the user-interface thread only.
namespace OEMControl {

// "Vexo Orvel 2": window titles, the preferences file and the application data folder bear it.
QString GetAppTitle();

// The support page and the bare host name printed on report pages: settings, empty by default.
QString getSupportURL();
void setSupportURL(const QString& address);
QString getURL();
void setURL(const QString& host);
// The product-information page that the report's built-in first page points to: a setting,
// empty by default.
QString getProductInfoURL();
void setProductInfoURL(const QString& address);
// The page from which the newest version is downloaded: a setting, empty by default.
QString getDownloadPageURL();
void setDownloadPageURL(const QString& address);

// The preferences that give the support and download pages.
inline constexpr const char* kSupportPagePreference = "supportpageaddress";
inline constexpr const char* kDownloadPagePreference = "downloadpageaddress";

// The key of the branding store; the edition's default unless set.
QString brandingStoreKey();
void setBrandingStoreKey(const QString& key);

inline constexpr const char* kBrandingStoreFile = "branding.sqlite";

// The edition number; 1 for this edition.
int oem();

// Reads the three built-in pictures ("DarkModeBanner", "LightModeBanner", "ReportIcon") from the
// branding store afresh. False when the store is missing, cannot be opened with the key, or lacks
// or spoils a picture; the pictures read before the failure stay.
bool Skin();
// Loads "qvdbannerd.png" and "qvdbannerl.png" from the preferences folder where they exist; a
// file that is not a picture gives no custom banner. Never fails.
void LoadCustomBanner();

// The user's banners, null when none; the settings window sets and clears them.
QImage bannerDark();
QImage bannerLight();
void setBannerDark(const QImage& picture);
void setBannerLight(const QImage& picture);

// The banner of the current appearance: the user's own, else the built-in one; null when none.
QImage GetBanner();
// The built-in picture under its logical name; null when there is none.
QImage imageWithName(const QString& name);
// The pictures Skin read, by logical name.
QHash<QString, QImage> Res();

// Back to the state at start: no pictures, no custom banners, default settings (tests).
void reset();

}  // namespace OEMControl
