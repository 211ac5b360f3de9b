#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// Where secrets the program keeps between runs (the portal's refresh token) live: the system's
// credential store, or memory. Used on the user-interface thread.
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
// cannot be reached (no secret service on a headless machine) the secrets stay in memory for
// the run: never in a file of ours.
class SystemCredentialStore : public CredentialStore {
public:
  explicit SystemCredentialStore(const QString& service);
  std::optional<QString> read(const QString& entry) override;
  void write(const QString& entry, const QString& secret) override;
  void remove(const QString& entry) override;

private:
  QString mService;
  bool mReachable = true;
  InMemoryCredentialStore mFallback;
};

namespace Credentials {
// The store the program uses: a SystemCredentialStore for "Vexo Orvel 2" until another is set.
CredentialStore& store();
void setStore(std::shared_ptr<CredentialStore> store);  // tests; nullptr goes back to the system's
}  // namespace Credentials
