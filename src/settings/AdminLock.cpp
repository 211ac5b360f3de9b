/*
 * Keeps the administrator lock in one process-wide state: the open dictionary, the lock flag, the
 * file key, the hashing rounds and the observers. Init opens the dictionary on first use, and the
 * functions that need it go through store() or Init, so callers need no opening step beyond having
 * the application data folder set. A typed password runs through matches to verifies, which
 * repeats the PBKDF2 computation with the salt and count of the stored record. Changes of the lock
 * go through saveLockState, which saves, updates the flag and then tells the observers.
 */
#include "settings/AdminLock.h"

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "colour/T7NCMProfiles.h"
#include "platform/Errors.h"
#include "platform/GA4.h"
#include "platform/ProcessState.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kDefaultFileKey = QStringLiteral("Kel#7814_pW_#^");
const QString kLockedKey = QStringLiteral("locked");
const QString kPasswordKey = QStringLiteral("pwd");
// PHC-style record: $pbkdf2-sha256$i=<iterations>$<salt>$<digest>, Base64 without padding.
const QString kHashPrefix = QStringLiteral("$pbkdf2-sha256$");
// A record's own count is what it is checked with, so records written with another setting stay
// valid; a count beyond this is taken for a damaged or hostile record and matches nothing,
// before any work is spent on it.
constexpr int kMostIterations = 10000000;
constexpr int kSaltBytes = 16;
// The full output of SHA-256. Without padding, the 16 salt bytes take 22 Base64 characters and
// these 32 take 43.
constexpr int kDigestBytes = 32;

struct State {
  std::unique_ptr<T7NDictionary> store;
  bool locked = false;
  bool damaged = false;
  QString fileKey = kDefaultFileKey;
  int iterations = AdminLock::kDefaultPasswordIterations;
  QList<QPointer<QObject>> observers;  // in registration order
};

State& state() {
  static State s;
  return s;
}

// Used both when hashing and when checking, so " Secret " and "secret" are the same password.
// Changing it would make stored records stop matching.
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
  // A fresh salt from the system generator gives the same password a different record each time,
  // so records cannot be compared as text; verifies has to recompute.
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  const int iterations = state().iterations;
  return kHashPrefix + QStringLiteral("i=%1$").arg(iterations) + unpadded(salt) + u'$' +
         unpadded(pbkdf2(normalised(password), salt, iterations));
}

bool isHashRecord(const QString& value) { return value.startsWith(kHashPrefix); }

bool verifies(const QString& password, const QString& record) {
  // "$pbkdf2-sha256$i=600000$salt$digest" leaves "i=600000", "salt" and "digest" once the prefix
  // is cut. Base64 has no "$", so a proper record always splits into three.
  const QStringList parts = record.mid(kHashPrefix.size()).split(u'$');
  if (parts.size() != 3 || !parts[0].startsWith(QStringLiteral("i="))) return false;
  bool numeric = false;
  const int iterations = parts[0].mid(2).toInt(&numeric);
  if (!numeric || iterations < 1 || iterations > kMostIterations) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
  // Checked before the comparison, which reads kDigestBytes from both buffers whatever their real
  // length.
  if (expected.size() != kDigestBytes) return false;
  const QByteArray digest = pbkdf2(normalised(password), salt, iterations);
  // Takes the same time wherever the first differing byte lies, unlike an ordinary comparison.
  return CRYPTO_memcmp(digest.constData(), expected.constData(), kDigestBytes) == 0;
}

T7NDictionary& store() {
  AdminLock::Init();
  return *state().store;
}

QString storedPassword() { return store().value(kPasswordKey).toString(); }

bool matches(const QString& password) {
  const QString stored = storedPassword();
  // Without a password only a blank one matches. A damaged store opens locked without one: a new
  // password set from the Tools menu is then the way back in.
  if (stored.trimmed().isEmpty()) return normalised(password).isEmpty();
  return verifies(password, stored);
}

// The newest observer is told first. One that throws keeps none of the others from being told.
void announceLockedStatus() {
  auto& observers = state().observers;
  // Backwards, so that removing a destroyed observer shifts only entries already visited.
  for (qsizetype i = observers.size() - 1; i >= 0; --i) {
    if (observers[i].isNull()) {
      observers.removeAt(i);
      continue;
    }
    try {
      // The list holds QObjects because QPointer needs them to notice destruction; the cast finds
      // the interface beside the QObject base and gives null for an object without it.
      if (auto* observer = dynamic_cast<AdminLock::iAdminLock*>(observers[i].data()))
        observer->AdninLockedStatusChanged(state().locked);
    } catch (...) {
    }
  }
}

// A change the disk does not take now waits for it, and the user is told.
void saveStore() {
  T7NApp::TellUnsavedSettings(QStringLiteral("The administrator lock"), store().location(), store().save());
}

void saveLockState(bool locked) {
  store().insert(kLockedKey, locked);
  saveStore();
  // Set before the announcement, so an observer that asks GetIsLocked while being told gets the
  // new state.
  state().locked = locked;
  announceLockedStatus();
}

}  // namespace

namespace AdminLock {

QString fileKey() { return state().fileKey; }
// Init reads the key when it builds the dictionary, so a key set later does not reach a store that
// is already open.
void setFileKey(const QString& key) { state().fileKey = key; }

int passwordIterations() { return state().iterations; }
void setPasswordIterations(int iterations) {
  // The same limit as in verifies; a record written with a higher count could never be matched
  // again.
  if (iterations >= 1 && iterations <= kMostIterations) state().iterations = iterations;
}

void Init() {
  if (state().store) return;
  const QString folder = T7NCM::systemFolder();
  if (folder.isEmpty()) throw NilObjectException(QStringLiteral("The application data folder has not been set up."));
  QDir().mkpath(folder);
  auto dictionary = std::make_unique<T7NDictionary>(QDir(folder).filePath(QLatin1String(kFileName)), fileKey());
  state().damaged = dictionary->wasDamaged();
  // Damage counts as locked without looking at the stored flag.
  state().locked = state().damaged || dictionary->BooleanValue(kLockedKey);
  bool rewrite = false;
  if (state().damaged) {
    dictionary->insert(kLockedKey, true);  // stays locked after a restart too
    rewrite = true;
  }
  const QString password = dictionary->value(kPasswordKey).toString();
  // A blank password stays as it is and means that none is set; a value already hashed must not be
  // hashed again, or the password would no longer match.
  if (!password.trimmed().isEmpty() && !isHashRecord(password)) {
    dictionary->insert(kPasswordKey, hashRecord(password));  // older files held it in the clear
    rewrite = true;
  }
  // Has to come before saveStore, which calls store() and through it Init again; with the
  // dictionary in place that inner call returns at once instead of opening the file anew.
  state().store = std::move(dictionary);
  if (rewrite) saveStore();
}

bool WasDamaged() {
  // The flag is false until the store has been opened, so opening comes first.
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
  // The blank test matters when no password is stored: matches accepts a blank one then, but
  // unlocking must not. A store locked without a password therefore stays locked until
  // SetAdminPassword has set one.
  if (!locked && (normalised(password).isEmpty() || !matches(password))) return false;
  saveLockState(locked);
  GA4::AddEvent(QStringLiteral("admin_lock_change"),
                {{QStringLiteral("setting_id"), QStringLiteral("admin_lock")},
                 {QStringLiteral("setting_value"), locked ? QStringLiteral("locked") : QStringLiteral("unlocked")}});
  return true;
}

bool SetAdminPassword(const QString& current, const QString& password) {
  if (!matches(current)) return false;
  // A blank new password is stored as empty text, which GetHasPassword reports as no password. The
  // lock flag is left as it was.
  store().insert(kPasswordKey, normalised(password).isEmpty() ? QString() : hashRecord(password));
  saveStore();
  return true;
}

bool RemoveAdminLockPassword(const QString& password) {
  // Returns without touching the lock, so a store that is locked but has no password stays locked.
  if (!GetHasPassword()) return true;
  if (!matches(password)) return false;
  store().remove(kPasswordKey);
  // Saves the removal and the unlocking together and tells the observers; unlike SetLocked it
  // reports no analytics event.
  saveLockState(false);
  return true;
}

bool Register(QObject* observer) {
  // Asked first because it may throw before the folder is set; the list is then unchanged.
  const bool locked = GetIsLocked();
  auto& observers = state().observers;
  for (qsizetype i = observers.size() - 1; i >= 0; --i) {
    if (observers[i].isNull()) {
      observers.removeAt(i);
      continue;
    }
    // An observer already listed is not added twice, which would have it told twice for one
    // change.
    if (observers[i].data() == observer) return locked;
  }
  observers.append(QPointer<QObject>(observer));
  return locked;
}

namespace {
// The key is "AdminLock." and the name given, such as "AdminLock.kAdminLock". The spelling is part
// of the key, down to the small "a" in "kadminLockFeatureLocked".
QString text(const char* name, const char* english) {
  return Translations::lookup(QStringLiteral("AdminLock.") + QLatin1String(name), QString::fromUtf8(english));
}
}  // namespace

QString kAdminConfirmPassword() { return text("kAdminConfirmPassword", "Confirm password"); }
QString kAdminLock() { return text("kAdminLock", "Admin lock"); }
QString kadminLockFeatureLocked() {
  return text("kadminLockFeatureLocked", "An admin password is required to unlock this function");
}
// The 5 in this text repeats kShortestPassword of the set-password window; change both together.
QString kAdminLockSetPassword() {
  return text("kAdminLockSetPassword",
              "Sent a new password for the admin lock.\n\nPasswords must be at least 5 characters long and cannot "
              "begin or end with a white space.");
}
QString kAdminPassword() { return text("kAdminPassword", "Admin password"); }
QString kAdminPasswordChallengeText() {
  return text("kAdminPasswordChallengeText",
              "An admin password is required to proceed.\nPlease enter the password below and then click OK");
}
QString kAdminPasswordsDontMatch() { return text("kAdminPasswordsDontMatch", "Passwords do not match"); }
QString kCannotChangePassword() {
  return text("kCannotChangePassword",
              "The password could not be changed. \nEither the password provided is incorrect or the new password "
              "does not meet requirements.\n\nPlease try again.");
}
QString kDisableAdminLock() { return text("kDisableAdminLock", "Disable admin lock"); }
QString kEnableAdminLock() { return text("kEnableAdminLock", "Enable admin lock"); }
QString kIncorrectAdminLockPassword() { return text("kIncorrectAdminLockPassword", "The password entered is not correct"); }
QString kRemoveAdminLockPassword() { return text("kRemoveAdminLockPassword", "Remove admin lock password"); }
QString kSetAdminLockPassword() { return text("kSetAdminLockPassword", "Set admin lock password"); }

// Drops the dictionary and the observers and puts the file key and rounds back to their defaults;
// the next use opens the store from disk again.
void reset() { state() = State(); }
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace AdminLock
