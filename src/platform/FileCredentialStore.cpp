#include "platform/FileCredentialStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/PendingFiles.h"
#include "platform/SafeFile.h"

// The secrets file: the magic, a random nonce, the entries as compact JSON enciphered with
// AES-256-GCM (the magic as associated data), and the authentication tag.
namespace {

const QByteArray kMagic("OrvelCS1");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr qint64 kMaxFileBytes = 1 << 20;  // a few tokens take a few hundred bytes

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }
unsigned char* bytesOf(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

std::optional<QByteArray> randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  if (RAND_bytes(bytesOf(bytes), count) != 1) return std::nullopt;
  return bytes;
}

std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain) {
  const std::optional<QByteArray> nonce = randomBytes(kNonceBytes);
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!nonce || !context) return std::nullopt;
  QByteArray body(plain.size(), Qt::Uninitialized);
  QByteArray tag(kTagBytes, Qt::Uninitialized);
  int length = 0;
  int finalLength = 0;
  const bool sealed =
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(*nonce)) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(kMagic), int(kMagic.size())) == 1 &&
      EVP_EncryptUpdate(context.get(), bytesOf(body), &length, bytesOf(plain), int(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), bytesOf(body) + length, &finalLength) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
  if (!sealed) return std::nullopt;
  return kMagic + *nonce + body + tag;
}

// The plain bytes, or nothing with `reason` saying why the file cannot be trusted.
std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& sealed, QString& reason) {
  if (!sealed.startsWith(kMagic) && !kMagic.startsWith(sealed)) {
    reason = QStringLiteral("it is not a credentials file of this program");
    return std::nullopt;
  }
  if (sealed.size() < kMagic.size() + kNonceBytes + kTagBytes) {
    reason = QStringLiteral("it is cut short");
    return std::nullopt;
  }
  const QByteArray nonce = sealed.mid(kMagic.size(), kNonceBytes);
  const QByteArray body = sealed.mid(kMagic.size() + kNonceBytes, sealed.size() - kMagic.size() - kNonceBytes - kTagBytes);
  QByteArray tag = sealed.right(kTagBytes);
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  QByteArray plain(body.size(), Qt::Uninitialized);
  int length = 0;
  int finalLength = 0;
  const bool opened =
      context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(kMagic), int(kMagic.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), bytesOf(plain), &length, bytesOf(body), int(body.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + length, &finalLength) == 1;
  if (!opened) {
    reason = QStringLiteral("it was changed, damaged or enciphered with another key");
    return std::nullopt;
  }
  return plain;
}

}  // namespace

FileCredentialStore::FileCredentialStore(const QString& folder) : mFolder(folder) {}

QString FileCredentialStore::file() const { return QDir(mFolder).filePath(QLatin1String(kFileName)); }
QString FileCredentialStore::keyFile() const { return QDir(mFolder).filePath(QLatin1String(kKeyFileName)); }

std::optional<QString> FileCredentialStore::read(const QString& entry) {
  const auto found = secrets().constFind(entry);
  if (found == secrets().cend()) return std::nullopt;
  return *found;
}

// A change starts from the file as it is now, not as this run first read it: a second copy of
// the program may have saved a newer secret meanwhile. Secrets a full disk has not taken yet are
// newer than the file.
QHash<QString, QString> FileCredentialStore::current() {
  return PendingFiles::pending().contains(file()) ? secrets() : load();
}

void FileCredentialStore::write(const QString& entry, const QString& secret) {
  mSecrets = current();
  mSecrets->insert(entry, secret);
  save();
}

void FileCredentialStore::remove(const QString& entry) {
  mSecrets = current();
  if (mSecrets->remove(entry) > 0) save();
}

QHash<QString, QString>& FileCredentialStore::secrets() {
  if (!mSecrets) mSecrets = load();
  return *mSecrets;
}

QHash<QString, QString> FileCredentialStore::load() {
  QFile stored(file());
  if (!stored.exists()) return {};
  if (!stored.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << QStringLiteral("The saved credentials \"%1\" could not be opened (%2).")
                                .arg(file(), stored.errorString());
    return {};
  }
  const QByteArray sealed = stored.read(kMaxFileBytes + 1);
  stored.close();
  if (sealed.isEmpty()) return {};  // made private for a first write that never finished
  if (sealed.size() > kMaxFileBytes) {
    setAside(file(), QStringLiteral("it is far larger than a credentials file"));
    return {};
  }
  const std::optional<QByteArray> key = readKey();
  if (!key) {
    setAside(file(), QStringLiteral("its key \"%1\" is missing or unusable").arg(keyFile()));
    return {};
  }
  QString reason;
  const std::optional<QByteArray> plain = unseal(*key, sealed, reason);
  const QJsonDocument entries = plain ? QJsonDocument::fromJson(*plain) : QJsonDocument();
  if (!entries.isObject()) {
    setAside(file(), plain ? QStringLiteral("it holds no list of entries") : reason);
    return {};
  }
  QHash<QString, QString> secrets;
  const QJsonObject object = entries.object();
  for (auto entry = object.begin(); entry != object.end(); ++entry) secrets.insert(entry.key(), entry->toString());
  return secrets;
}

std::optional<QByteArray> FileCredentialStore::readKey() {
  QFile stored(keyFile());
  if (!stored.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray key = stored.readAll();
  stored.close();
  if (key.size() == kKeyBytes) return key;
  // Empty: made private for a first write that never finished; nothing was ever sealed with it.
  if (!key.isEmpty()) setAside(keyFile(), QStringLiteral("it does not hold a key"));
  return std::nullopt;
}

std::optional<QByteArray> FileCredentialStore::keyForWriting(QString& error) {
  if (std::optional<QByteArray> key = readKey()) return key;
  QFile made(keyFile());
  if (made.size() > 0) {
    // There but not readable now: a new key over it would lose the one the secrets need.
    error = QStringLiteral("its key \"%1\" could not be read").arg(keyFile());
    return std::nullopt;
  }
  const std::optional<QByteArray> key = randomBytes(kKeyBytes);
  if (!key) {
    error = QStringLiteral("no random key could be made");
    return std::nullopt;
  }
  // Made only where there is none, so that two copies of the program saving at once agree on one
  // key: the later finds the earlier's.
  if (made.exists()) made.remove();  // empty, from a first write that never finished
  if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    if (std::optional<QByteArray> theirs = readKey()) return theirs;
    error = QStringLiteral("its key \"%1\" could not be made: %2").arg(keyFile(), made.errorString());
    return std::nullopt;
  }
  if (made.write(*key) == kKeyBytes && made.flush()) return key;
  error = QStringLiteral("its key \"%1\" could not be written: %2").arg(keyFile(), made.errorString());
  made.close();
  made.remove();
  return std::nullopt;
}

void FileCredentialStore::save() {
  if (secrets().isEmpty()) {
    // Nothing left to keep (signed out): no secrets file at all, nor one a full disk kept back.
    // The key stays for the next one.
    PendingFiles::forget(file());
    if (QFile::exists(file()) && !QFile::remove(file()))
      qWarning().noquote() << QStringLiteral("The saved credentials \"%1\" could not be removed.").arg(file());
    return;
  }
  QJsonObject entries;
  for (auto entry = secrets().cbegin(); entry != secrets().cend(); ++entry) entries.insert(entry.key(), *entry);
  // Sealed as they are written, under a key made then where there is none yet: a full disk that
  // takes neither file now takes both once it has room.
  const QString folder = mFolder;
  const bool saved = PendingFiles::write(file(), QJsonDocument(entries).toJson(QJsonDocument::Compact),
                                         [folder](const QString&, const QByteArray& plain) {
                                           return FileCredentialStore(folder).writeSealed(plain);
                                         });
  Credentials::noteSaved(file(), saved);
}

bool FileCredentialStore::writeSealed(const QByteArray& plain) {
  QString error = QStringLiteral("its folder could not be made");
  if (QDir().mkpath(mFolder)) {
    if (const std::optional<QByteArray> key = keyForWriting(error)) {
      const std::optional<QByteArray> sealed = seal(*key, plain);
      if (sealed && SafeFile::writeOwnerOnly(file(), *sealed)) return true;
      error = sealed ? QStringLiteral("the file could not be written") : QStringLiteral("they could not be enciphered");
    }
  }
  qInfo().noquote() << QStringLiteral("The credentials could not be saved in \"%1\" (%2).").arg(file(), error);
  return false;
}

void FileCredentialStore::setAside(const QString& damaged, const QString& reason) {
  const QString aside = SafeFile::keepAside(damaged);
  const QString kept = aside.isEmpty() ? QStringLiteral("It was left where it is.")
                                       : QStringLiteral("It was kept as \"%1\".").arg(aside);
  qWarning().noquote() << QStringLiteral("The saved credentials file \"%1\" could not be used: %2. %3 The program "
                                         "starts without the secrets it held; sign in again.")
                              .arg(damaged, reason, kept);
  Credentials::noteSecretsUnreadable();
}
