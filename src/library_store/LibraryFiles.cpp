#include "library_store/LibraryFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <mutex>
#include <openssl/evp.h>

#include "library_store/SpotColorLibrary.h"
#include "platform/Errors.h"
#include "platform/ProcessState.h"

namespace {

// The built-in key of the library files; a deployment may set its own.
const QString kDefaultLibraryFileKey = QStringLiteral("Lib#Vx7q2Orv_9Kp4!");

// The salt is fixed (and public): the derived key must be the same on every computer so that
// library files travel between them. Each file still has SQLCipher's own salt for its pages.
const QByteArray kKeySalt = QByteArrayLiteral("Vexo Orvel 2 colour-library files");
constexpr int kKeyIterations = 200000;
constexpr int kKeyBytes = 32;

struct KeySetting {
  QString text = kDefaultLibraryFileKey;
  // The key last derived and the setting it came from.
  bool derived = false;
  QString derivedFrom;
  QString cipherKey;
};

std::mutex& keyMutex() {
  static std::mutex mutex;
  return mutex;
}

KeySetting& keySetting() {
  static KeySetting setting;
  return setting;
}

QString deriveCipherKey(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const QByteArray secret = text.toUtf8();
  unsigned char key[kKeyBytes];
  if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(kKeySalt.constData()),
                        int(kKeySalt.size()), kKeyIterations, EVP_sha256(), kKeyBytes, key) != 1) {
    throw RuntimeException(QStringLiteral("The key of the colour-library files could not be derived."));
  }
  const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), kKeyBytes).toHex());
  return QStringLiteral("x'%1'").arg(hex);
}

}  // namespace

namespace LibrarySettings {

QString libraryFileKey() {
  std::lock_guard guard(keyMutex());
  return keySetting().text;
}

void setLibraryFileKey(const QString& key) {
  std::lock_guard guard(keyMutex());
  keySetting().text = key;
}

void reset() { setLibraryFileKey(kDefaultLibraryFileKey); }
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace LibrarySettings

namespace LibraryFiles {

QString cipherKey() {
  // Held while deriving, so that threads asking at once wait for one derivation.
  std::lock_guard guard(keyMutex());
  KeySetting& setting = keySetting();
  if (!setting.derived || setting.derivedFrom != setting.text) {
    setting.cipherKey = deriveCipherKey(setting.text);
    setting.derivedFrom = setting.text;
    setting.derived = true;
  }
  return setting.cipherKey;
}

QString fileNameComponent(const QString& name) {
  QString component = name;
  for (QChar& character : component) {
    if (character == QLatin1Char('/') || character == QLatin1Char('\\') || character.category() == QChar::Other_Control)
      character = QLatin1Char('_');
  }
  const QString trimmed = component.trimmed();
  if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")) return {};
  return component;
}

QString libraryFileFor(const QString& name) {
  const QString folder = SpotColorLibrary::LibraryFolder();
  const QString component = fileNameComponent(name);
  if (folder.isEmpty() || component.isEmpty()) return {};
  const QString file = QDir(folder).absoluteFilePath(component + kExtension);
  // The component holds no separator; this only makes sure of where the file lies.
  if (QFileInfo(file).absolutePath() != QDir(folder).absolutePath()) return {};
  return file;
}

QString firstFreeLibraryName(const QString& base) {
  // Each registered library takes at most one candidate, so one more candidate than there are
  // libraries is always free, unless the names cannot be read at all.
  const qint64 last = SpotColorLibrary::UserLibraries().size() + SpotColorLibrary::OEMLIbraries().size() + 2;
  QString candidate = base;
  for (qint64 number = 2; number <= last; ++number) {
    if (SpotColorLibrary::CanAddLibraryWithName(candidate)) return candidate;
    candidate = base + QLatin1Char(' ') + QString::number(number);
  }
  return SpotColorLibrary::CanAddLibraryWithName(candidate) ? candidate : QString();
}

QString jsonText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  return {};
}

QString messageOf(const std::exception& error) {
  if (const auto* runtime = dynamic_cast<const RuntimeException*>(&error)) return runtime->message();
  return QString::fromUtf8(error.what());
}

void removeSideFiles(const QString& file) {
  for (const char* side : {"-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(side));
}

bool removeDatabaseFile(const QString& file) {
  removeSideFiles(file);
  return !QFileInfo::exists(file) || QFile::remove(file);
}

}  // namespace LibraryFiles
