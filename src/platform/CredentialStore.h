#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FileCredentialStore;

// Where secrets the program keeps between runs (the portal's refresh token) live: the system's
// credential store, an enciphered file of ours, or memory. Used on the user-interface thread.
class CredentialStore {
public:
  virtual ~CredentialStore() = default;
  // The secret under the entry, or nothing when none is stored.
  virtual std::optional<QString> read(const QString& entry) = 0;
  virtual void write(const QString& entry, const QString& secret) = 0;
  virtual void remove(const QString& entry) = 0;
};

// Secrets held for this run only.
class InMemoryCredentialStore : public CredentialStore {
public:
  std::optional<QString> read(const QString& entry) override;
  void write(const QString& entry, const QString& secret) override;
  void remove(const QString& entry) override;

private:
  QHash<QString, QString> mSecrets;
};

// The system's credential store through QtKeychain, under the service name. When the store
// cannot be reached (no secret service on a headless machine) the secrets go to the enciphered
// file of a FileCredentialStore in the fallback folder, which the log names. An entry the
// system's store lacks is looked for in that file too, left there by a run without the store;
// storing the entry in the system's store, or removing it, takes it out of the file.
class SystemCredentialStore : public CredentialStore {
public:
  SystemCredentialStore(const QString& service, const QString& fallbackFolder);
  ~SystemCredentialStore() override;
  std::optional<QString> read(const QString& entry) override;
  void write(const QString& entry, const QString& secret) override;
  void remove(const QString& entry) override;

private:
  bool systemStoreInReach();
  void fallBack(const QString& why);

  QString mService;
  bool mReachable = true;
  std::unique_ptr<FileCredentialStore> mFallback;
};

namespace Credentials {
// The store the program uses until another is set: a SystemCredentialStore for "Vexo Orvel 2",
// falling back to the program's data folder ("Vexo Orvel 2" in Folders::applicationData()).
CredentialStore& store();
void setStore(std::shared_ptr<CredentialStore> store);  // tests; nullptr goes back to the system's
// Tests: the system's credential store counts as out of reach (true until set), as on a machine
// without one, so that a test never reads or writes the user's own.
void setSystemStoreReachable(bool reachable);
// Whether this run found saved secrets it could not read (a damaged credentials file, kept
// aside): what they held, such as the saved sign-in, is gone, which the user is to hear of.
bool SecretsWereUnreadable();
void noteSecretsUnreadable();
// Hears, after each write of a secrets file of ours, whether the disk took it (a full disk does
// not, and the secrets then wait for it): the shell tells the user as for the other settings
// files. An empty listener hears nothing.
using SaveListener = std::function<void(const QString& file, bool saved)>;
void setSaveListener(SaveListener listener);
void noteSaved(const QString& file, bool saved);
}  // namespace Credentials
