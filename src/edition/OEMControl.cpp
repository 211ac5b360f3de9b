/*
 * Keeps the edition's pictures, addresses and store key in one process-wide State that the
 * functions of OEMControl read and write. Skin fills the built-in pictures from the store, and
 * LoadCustomBanner lays the user's files over them without touching them. GetBanner chooses
 * between the two at each call, so either may be loaded first. A changed key must be set before
 * Skin runs, since only Skin opens the store.
 */
#include "edition/OEMControl.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Appearance.h"
#include "platform/Folders.h"
#include "platform/ProcessState.h"
#include "database/Sqlite.h"

namespace {

const QString kDefaultBrandingKey = QStringLiteral("Wq8Bemor52z#K7Z_61^");

struct BrandingRow {
  const char* rowName;
  const char* logicalName;
};
// The dark appearance takes the "_black" picture, the light one the "_white" picture.
constexpr BrandingRow kRows[] = {
    {"qvd_logo_black.png", "DarkModeBanner"},
    {"qvd_logo_white.png", "LightModeBanner"},
    {"OrvelQR.png", "ReportIcon"},
};

struct State {
  QHash<QString, QImage> res;
  QImage bannerDark, bannerLight;
  QString supportURL, url, productInfoURL, downloadPageURL;
  QString brandingKey = kDefaultBrandingKey;
  int oem = 1;
};

// Built on the first call, which has to come after kDefaultBrandingKey is initialised, because
// State copies it.
State& state() {
  static State s;
  return s;
}

// The picture of one row; null when the row is missing or its data is no picture.
QImage readPicture(Sqlite::Connection& store, const char* rowName) {
  Sqlite::Statement query = store.prepare(QStringLiteral("select data from resource where name = ?"));
  query.bindText(1, QLatin1String(rowName));
  if (!query.step()) return {};
  // The column holds the picture file as Base64 text, not as a blob; undecodable data ends as a
  // null QImage.
  return QImage::fromData(QByteArray::fromBase64(query.columnText(0).toLatin1()));
}

// A custom banner: untouched when the file is absent, null when it is no picture.
void loadBanner(const QString& fileName, QImage& banner) {
  const QString file = QDir(Folders::preferences()).filePath(fileName);
  // A file that exists but cannot be decoded replaces an earlier banner by a null one, which sends
  // GetBanner back to the built-in picture.
  if (QFileInfo::exists(file)) banner = QImage(file);
}

}  // namespace

namespace OEMControl {

QString GetAppTitle() { return QStringLiteral("Vexo Orvel 2"); }
QString getSupportURL() { return state().supportURL; }
void setSupportURL(const QString& address) { state().supportURL = address; }
QString getURL() { return state().url; }
void setURL(const QString& host) { state().url = host; }
QString getProductInfoURL() { return state().productInfoURL; }
void setProductInfoURL(const QString& address) { state().productInfoURL = address; }
QString getDownloadPageURL() { return state().downloadPageURL; }
void setDownloadPageURL(const QString& address) { state().downloadPageURL = address; }
QString brandingStoreKey() { return state().brandingKey; }
void setBrandingStoreKey(const QString& key) { state().brandingKey = key; }
int oem() { return state().oem; }

bool Skin() {
  state().oem = 1;
  // Cleared before the first early return, so a missing store leaves no pictures of an earlier
  // call.
  state().res.clear();
  const QString file = QDir(Folders::resources()).filePath(QLatin1String(kBrandingStoreFile));
  if (!QFileInfo(file).isFile()) return false;
  try {
    Sqlite::Connection store(file, brandingStoreKey(), Sqlite::Connection::OpenMode::OpenExisting);
    for (const BrandingRow& row : kRows) {
      const QImage picture = readPicture(store, row.rowName);
      // Rows are read in the order of kRows: if "qvd_logo_white.png" is spoilt, "DarkModeBanner"
      // stays in res and "ReportIcon" is not read.
      if (picture.isNull()) return false;
      state().res.insert(QLatin1String(row.logicalName), picture);
    }
  } catch (const RuntimeException&) {
    return false;  // damaged, another key, or no table of pictures
  }
  return true;
}

void LoadCustomBanner() {
  loadBanner(QStringLiteral("qvdbannerd.png"), state().bannerDark);
  loadBanner(QStringLiteral("qvdbannerl.png"), state().bannerLight);
}

QImage bannerDark() { return state().bannerDark; }
QImage bannerLight() { return state().bannerLight; }
void setBannerDark(const QImage& picture) { state().bannerDark = picture; }
void setBannerLight(const QImage& picture) { state().bannerLight = picture; }

// A custom banner counts for its own appearance only: in dark mode with just a light one set, the
// built-in "DarkModeBanner" is returned.
QImage GetBanner() {
  if (Appearance::isDarkMode())
    return state().bannerDark.isNull() ? imageWithName(QStringLiteral("DarkModeBanner")) : state().bannerDark;
  return state().bannerLight.isNull() ? imageWithName(QStringLiteral("LightModeBanner")) : state().bannerLight;
}

// QHash::value gives a null QImage for an unknown name and adds no entry.
QImage imageWithName(const QString& name) { return state().res.value(name); }
QHash<QString, QImage> Res() { return state().res; }

// Replaces the whole State, so a new field needs only a default initialiser to be reset too.
void reset() { state() = State(); }
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace OEMControl
