#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

#include "platform/CredentialStore.h"

// Secrets kept in a file of ours, for a machine whose own credential store cannot be reached
// (a headless machine without a secret service). The entries are enciphered together with
// AES-256-GCM under a random key made for this installation, and both files, "credentials.enc"
// and the key "credentials.key", may be read by their owner alone.
//
// What this protects against: other users of the computer (the permissions), anyone who gets
// hold of the secrets file without its key (a copied or shared file, a text search of the disk),
// and a file that was changed or damaged (the authentication fails and it is set aside). What it
// does not: anyone or anything that may read this user's files gets both files and so the
// secrets, as they would get them from an unlocked keyring.
//
// A file that cannot be read (not ours, changed, cut short, or without its key) is kept aside as
// "<name>.damaged" and the store starts empty. When the file or its key cannot be written the
// secrets stay in memory and are written once the disk takes them (PendingFiles), and the
// credential store's save listener hears of it. Used on the user-interface thread.
class FileCredentialStore : public CredentialStore {
public:
  static constexpr const char* kFileName = "credentials.enc";
  static constexpr const char* kKeyFileName = "credentials.key";

  explicit FileCredentialStore(const QString& folder);
  std::optional<QString> read(const QString& entry) override;
  void write(const QString& entry, const QString& secret) override;
  void remove(const QString& entry) override;

  QString file() const;
  QString keyFile() const;

private:
  QHash<QString, QString>& secrets();
  QHash<QString, QString> load();
  QHash<QString, QString> current();
  std::optional<QByteArray> readKey();
  std::optional<QByteArray> keyForWriting(QString& error);
  void save();
  // Seals the entries' JSON under this installation's key and writes it; false when the disk or
  // the key would not have it.
  bool writeSealed(const QByteArray& plain);
  void setAside(const QString& file, const QString& reason);

  QString mFolder;
  std::optional<QHash<QString, QString>> mSecrets;  // read from the file at the first use
};
