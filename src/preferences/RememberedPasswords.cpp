#include "preferences/RememberedPasswords.h"

#include <QDebug>

#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"

namespace RememberedPasswords {

QString read(const QString& entry, const QString& formerKey) {
  CredentialStore& store = Credentials::store();
  if (const auto password = store.read(entry)) return *password;
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences || !preferences->contains(formerKey)) return {};
  const QString password = preferences->StringValue(formerKey);
  store.write(entry, password);
  if (store.read(entry) == password) {
    preferences->remove(formerKey);
    if (!preferences->save()) qWarning().noquote() << "The preferences could not be saved after moving a password.";
  } else {
    qWarning().noquote() << "The credential store did not keep the password of" << entry;
  }
  return password;
}

void write(const QString& entry, const QString& password) { Credentials::store().write(entry, password); }

}  // namespace RememberedPasswords
