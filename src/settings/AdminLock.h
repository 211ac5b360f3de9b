#pragma once

#include <QString>

class QObject;
class T7NDictionary;

// The administrator lock: a password that puts the settings window and the library manager
// behind a lock. Its state and password live in "admin.prefs" in the application data folder, a
// dictionary enciphered with the file key (a setting); the password only as a salted PBKDF2
// hash. Passwords are compared trimmed and without regard to letter case. The store opens on
// first use and stays open for the run. Used on the user-interface thread only.
//
// A store that exists but cannot be read opens locked: damage never unlocks. The damaged file
// stays where the dictionary kept it aside, and the new store is saved locked. Locked without a
// password, a blank current password matches: an administrator sets a new password from the
// Tools menu and then unlocks with it.
namespace AdminLock {

// A window that follows the lock (the settings window, the library manager) implements this and
// registers itself; it is told every switch of the lock while it exists.
class iAdminLock {
public:
  virtual ~iAdminLock() = default;
  virtual void AdninLockedStatusChanged(bool locked) = 0;
};

inline constexpr const char* kFileName = "admin.prefs";

QString fileKey();
void setFileKey(const QString& key);

// The PBKDF2 rounds of newly written password records (a setting). Each record keeps its own
// count, so changing it leaves stored passwords valid. Counts outside 1 to 10,000,000 are ignored.
inline constexpr int kDefaultPasswordIterations = 600000;
int passwordIterations();
void setPasswordIterations(int iterations);

// Opens the store unless it is open. NilObjectException before the application data folder is
// set.
void Init();
// Whether the store was found damaged when it opened.
bool WasDamaged();

bool GetHasPassword();
bool GetIsLocked();
bool ValidPassword(const QString& password);
// Locking needs no password; unlocking the matching, non-blank one. Saves, reports the change to
// usage analytics and answers true; false and nothing changed when refused.
bool SetLocked(const QString& password, bool locked);
// Replaces the password when `current` matches (blank matches when none is set).
bool SetAdminPassword(const QString& current, const QString& password);
// Removes the password and unlocks when `password` matches; true at once when none is set.
bool RemoveAdminLockPassword(const QString& password);

// Adds the observer once and answers the current lock state. The observer is held weakly: it
// leaves the list when it is destroyed. An observer that is no iAdminLock is skipped when told.
bool Register(QObject* observer);

// Texts of the lock.
QString kAdminConfirmPassword();
QString kAdminLock();
QString kadminLockFeatureLocked();
QString kAdminLockSetPassword();
QString kAdminPassword();
QString kAdminPasswordChallengeText();
QString kAdminPasswordsDontMatch();
QString kCannotChangePassword();
QString kDisableAdminLock();
QString kEnableAdminLock();
QString kIncorrectAdminLockPassword();
QString kRemoveAdminLockPassword();
QString kSetAdminLockPassword();

// Closes the store and forgets the state (tests).
void reset();

}  // namespace AdminLock
