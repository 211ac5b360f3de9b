#include "library_server/ServerLogin.h"

#include <QDebug>

#include "library_server/T7NServerSocket.h"
#include "preferences/RememberedPasswords.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kAddressKey = QStringLiteral("colorbarserver");
const QString kUserKey = QStringLiteral("vexoprintserver_cb_user");
// The credential store's entry, and the preference under which older versions kept it in the
// clear, share one name.
const QString kPasswordEntry = QStringLiteral("vexoprintserver_cb_password");

QString preference(const QString& key) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  return preferences ? preferences->StringValue(key) : QString();
}

// The password goes to the credential store, never into the preferences.
void remember(const ServerLogin::Login& login) {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (preferences) {
    preferences->StringValue(kAddressKey, login.address);
    preferences->StringValue(kUserKey, login.user);
  }
  RememberedPasswords::write(kPasswordEntry, login.password);
  if (preferences && !preferences->save())
    qWarning().noquote() << "The colour-library server's address and user name could not be saved.";
}

}  // namespace

namespace ServerLogin {

Login remembered() {
  return {preference(kAddressKey), preference(kUserKey), RememberedPasswords::read(kPasswordEntry, kPasswordEntry)};
}

bool listLibraries(T7NServerSocket& socket, const Login& typed) {
  const Login login{typed.address.trimmed(), typed.user.trimmed(), typed.password.trimmed()};
  if (login.address.isEmpty() || login.user.isEmpty() || login.password.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kLoginRequired(), Translations::kEnterValidServerCredentials());
    return false;
  }
  remember(login);
  socket.token.clear();
  socket.usr = login.user;
  socket.pwd = login.password;
  socket.ListLibraries(login.address);
  return true;
}

}  // namespace ServerLogin
