#include "settings/AdminLock.h"

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <memory>
#include <openssl/evp.h>

#include "colour/T7NCMProfiles.h"
#include "platform/Errors.h"
#include "platform/GA4.h"
#include "storage/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kDefaultFileKey = QStringLiteral("Kel#7814_pW_#^");
const QString kLockedKey = QStringLiteral("locked");
const QString kPasswordKey = QStringLiteral("pwd");
// PHC-style record: $pbkdf2-sha256$i=<iterations>$<salt>$<digest>, Base64 without padding.
const QString kHashPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int kIterations = 200000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

struct State {
  std::unique_ptr<T7NDictionary> store;
  bool locked = false;
  bool damaged = false;
  QString fileKey = kDefaultFileKey;
  QList<QPointer<QObject>> observers;  // in registration order
};

State& state() {
  static State s;
  return s;
}

QString normalised(const QString& password) { return password.trimmed().toLower(); }

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
  const QByteArray text = password.toUtf8();
  QByteArray digest(kDigestBytes, '\0');
  PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                    int(salt.size()), iterations, EVP_sha256(), kDigestBytes,
                    reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

QString unpadded(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
}

QString hashRecord(const QString& password) {
  QByteArray salt(kSaltBytes, '\0');
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return kHashPrefix + QStringLiteral("i=%1$").arg(kIterations) + unpadded(salt) + u'$' +
         unpadded(pbkdf2(normalised(password), salt, kIterations));
}

bool isHashRecord(const QString& value) { return value.startsWith(kHashPrefix); }

bool verifies(const QString& password, const QString& record) {
  const QStringList parts = record.mid(kHashPrefix.size()).split(u'$');
  if (parts.size() != 3 || !parts[0].startsWith(QStringLiteral("i="))) return false;
  const int iterations = parts[0].mid(2).toInt();
  if (iterations <= 0) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
  return pbkdf2(normalised(password), salt, iterations) == QByteArray::fromBase64(parts[2].toLatin1());
}

T7NDictionary& store() {
  AdminLock::Init();
  return *state().store;
}

QString storedPassword() { return store().value(kPasswordKey).toString(); }

bool matches(const QString& password) {
  const QString stored = storedPassword();
  // Locked without a password is what a damaged store leaves: nothing matches then, or anyone
  // could set a password of their own and unlock.
  if (stored.trimmed().isEmpty()) return normalised(password).isEmpty() && !state().locked;
  return verifies(password, stored);
}

// The newest observer is told first. One that throws keeps none of the others from being told.
void announceLockedStatus() {
  auto& observers = state().observers;
  for (qsizetype i = observers.size() - 1; i >= 0; --i) {
    if (observers[i].isNull()) {
      observers.removeAt(i);
      continue;
    }
    try {
      if (auto* observer = dynamic_cast<AdminLock::iAdminLock*>(observers[i].data()))
        observer->AdninLockedStatusChanged(state().locked);
    } catch (...) {
    }
  }
}

void saveLockState(bool locked) {
  store().insert(kLockedKey, locked);
  store().save();
  state().locked = locked;
  announceLockedStatus();
}

}  // namespace

namespace AdminLock {

QString fileKey() { return state().fileKey; }
void setFileKey(const QString& key) { state().fileKey = key; }

void Init() {
  if (state().store) return;
  const QString folder = T7NCM::systemFolder();
  if (folder.isEmpty()) throw NilObjectException(QStringLiteral("The application data folder has not been set up."));
  QDir().mkpath(folder);
  auto dictionary = std::make_unique<T7NDictionary>(QDir(folder).filePath(QLatin1String(kFileName)), fileKey());
  state().damaged = dictionary->wasDamaged();
  state().locked = state().damaged || dictionary->BooleanValue(kLockedKey);
  if (state().damaged) {
    dictionary->insert(kLockedKey, true);  // stays locked after a restart too
    dictionary->save();
  }
  const QString password = dictionary->value(kPasswordKey).toString();
  if (!password.trimmed().isEmpty() && !isHashRecord(password)) {
    dictionary->insert(kPasswordKey, hashRecord(password));  // older files held it in the clear
    dictionary->save();
  }
  state().store = std::move(dictionary);
}

bool WasDamaged() {
  Init();
  return state().damaged;
}

bool GetHasPassword() { return !storedPassword().trimmed().isEmpty(); }

bool GetIsLocked() {
  Init();
  return state().locked;
}

bool ValidPassword(const QString& password) { return matches(password); }

bool SetLocked(const QString& password, bool locked) {
  if (!locked && (normalised(password).isEmpty() || !matches(password))) return false;
  saveLockState(locked);
  GA4::AddEvent(QStringLiteral("admin_lock_change"),
                {{QStringLiteral("setting_id"), QStringLiteral("admin_lock")},
                 {QStringLiteral("setting_value"), locked ? QStringLiteral("locked") : QStringLiteral("unlocked")}});
  return true;
}

bool SetAdminPassword(const QString& current, const QString& password) {
  if (!matches(current)) return false;
  store().insert(kPasswordKey, normalised(password).isEmpty() ? QString() : hashRecord(password));
  store().save();
  return true;
}

bool RemoveAdminLockPassword(const QString& password) {
  if (!GetHasPassword()) return true;
  if (!matches(password)) return false;
  store().remove(kPasswordKey);
  saveLockState(false);
  return true;
}

bool Register(QObject* observer) {
  const bool locked = GetIsLocked();
  auto& observers = state().observers;
  for (qsizetype i = observers.size() - 1; i >= 0; --i) {
    if (observers[i].isNull()) {
      observers.removeAt(i);
      continue;
    }
    if (observers[i].data() == observer) return locked;
  }
  observers.append(QPointer<QObject>(observer));
  return locked;
}

QString kSetAdminLockPassword() {
  return Translations::lookup(QStringLiteral("AdminLock.kSetAdminLockPassword"), QStringLiteral("Set admin lock password"));
}
QString kRemoveAdminLockPassword() {
  return Translations::lookup(QStringLiteral("AdminLock.kRemoveAdminLockPassword"),
                              QStringLiteral("Remove admin lock password"));
}
QString kEnableAdminLock() {
  return Translations::lookup(QStringLiteral("AdminLock.kEnableAdminLock"), QStringLiteral("Enable admin lock"));
}
QString kDisableAdminLock() {
  return Translations::lookup(QStringLiteral("AdminLock.kDisableAdminLock"), QStringLiteral("Disable admin lock"));
}
QString kIncorrectAdminLockPassword() {
  return Translations::lookup(QStringLiteral("AdminLock.kIncorrectAdminLockPassword"),
                              QStringLiteral("The password entered is not correct"));
}
QString kadminLockFeatureLocked() {
  return Translations::lookup(QStringLiteral("AdminLock.kadminLockFeatureLocked"),
                              QStringLiteral("An admin password is required to unlock this function"));
}
QString kCannotChangePassword() {
  return Translations::lookup(
      QStringLiteral("AdminLock.kCannotChangePassword"),
      QStringLiteral("The password could not be changed. \nEither the password provided is incorrect or the new "
                     "password does not meet requirements.\n\nPlease try again."));
}

void reset() { state() = State(); }

}  // namespace AdminLock
