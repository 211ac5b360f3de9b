#pragma once

#include <QString>

class T7NServerSocket;

// The login to a colour-library server that the colour-bar builder's server page and the library
// lookup's server source share: one address, user name and password, remembered between runs.
namespace ServerLogin {

struct Login {
  QString address;
  QString user;
  QString password;
};

// The login the last listing was asked with: address and user name from the preferences, the
// password from the credential store.
Login remembered();

// Asks the server for its libraries with the login, after remembering it. A login with any part
// blank reaches no server: the user is asked to complete it and nothing is remembered or sent.
// Returns whether the request went out.
bool listLibraries(T7NServerSocket& socket, const Login& login);

}  // namespace ServerLogin
