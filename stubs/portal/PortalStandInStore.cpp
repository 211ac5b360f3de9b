#include "PortalStandInStore.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

constexpr int kHashIterations = 20000;
constexpr qint64 kRefreshLifetimeSeconds = 30 * 24 * 3600;

QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
  return bytes;
}

QByteArray passwordHash(const QString& password, const QByteArray& salt) {
  const QByteArray utf8 = password.toUtf8();
  QByteArray hash(32, Qt::Uninitialized);
  PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                    int(salt.size()), kHashIterations, EVP_sha256(), int(hash.size()),
                    reinterpret_cast<unsigned char*>(hash.data()));
  return hash;
}

QByteArray tokenHash(const QString& token) {
  return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

QString newID() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
qint64 now() { return QDateTime::currentSecsSinceEpoch(); }
QString timestamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

const QString kColorLibraries = QStringLiteral("color-libraries");

QString jsonText(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }
QJsonObject objectOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

}  // namespace

PortalStandInStore::PortalStandInStore(const QString& file)
    : mDb(std::make_unique<Sqlite::Connection>(file, QString(), Sqlite::Connection::OpenMode::Create)) {
  mDb->exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, email TEXT UNIQUE NOT NULL, salt BLOB NOT NULL,"
      " hash BLOB NOT NULL);"
      "CREATE TABLE IF NOT EXISTS tokens (hash BLOB PRIMARY KEY, kind TEXT NOT NULL, account_id TEXT NOT NULL,"
      " expires_at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS workspaces (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, owner_id TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS members (workspace_id TEXT NOT NULL, account_id TEXT NOT NULL, role TEXT NOT NULL,"
      " is_default INTEGER NOT NULL, can_modify_libraries INTEGER NOT NULL, can_view_all_history INTEGER NOT NULL,"
      " PRIMARY KEY (workspace_id, account_id));"
      "CREATE TABLE IF NOT EXISTS settings (workspace_id TEXT PRIMARY KEY, body TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS libraries (workspace_id TEXT NOT NULL, kind TEXT NOT NULL, body TEXT NOT NULL,"
      " PRIMARY KEY (workspace_id, kind));"
      "CREATE TABLE IF NOT EXISTS colors (color_id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL,"
      " library_id TEXT NOT NULL, body TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS managed_references (workspace_id TEXT NOT NULL, library_id TEXT NOT NULL,"
      " condition TEXT NOT NULL, position INTEGER NOT NULL, body TEXT NOT NULL,"
      " PRIMARY KEY (workspace_id, library_id, condition, position));"
      "CREATE TABLE IF NOT EXISTS artifact_files (name TEXT PRIMARY KEY, bytes BLOB NOT NULL);"
      "CREATE TABLE IF NOT EXISTS qc_jobs (workspace_id TEXT NOT NULL, job_id TEXT NOT NULL, body TEXT NOT NULL,"
      " PRIMARY KEY (workspace_id, job_id));"));
  openQcJobs();
}

QString PortalStandInStore::addAccount(const QString& email, const QString& password, const QString& given) {
  const QString id = given.isEmpty() ? newID() : given;
  const QByteArray salt = randomBytes(16);
  mDb->prepare(QStringLiteral("INSERT INTO accounts (id, email, salt, hash) VALUES (?, ?, ?, ?)"))
      .bindText(1, id)
      .bindText(2, email.trimmed().toLower())
      .bindBlob(3, salt)
      .bindBlob(4, passwordHash(password, salt))
      .step();
  return id;
}

QString PortalStandInStore::addWorkspace(const QString& displayName, const QString& ownerID, const QString& given) {
  const QString id = given.isEmpty() ? newID() : given;
  mDb->prepare(QStringLiteral("INSERT INTO workspaces (id, display_name, owner_id) VALUES (?, ?, ?)"))
      .bindText(1, id)
      .bindText(2, displayName)
      .bindText(3, ownerID)
      .step();
  Member owner;
  owner.role = QStringLiteral("owner");
  owner.canModifyLibraries = true;
  owner.canViewAllHistory = true;
  addMember(id, ownerID, owner);
  return id;
}

void PortalStandInStore::addMember(const QString& workspaceID, const QString& accountID, const Member& member) {
  mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO members (workspace_id, account_id, role, is_default,"
                              " can_modify_libraries, can_view_all_history) VALUES (?, ?, ?, ?, ?, ?)"))
      .bindText(1, workspaceID)
      .bindText(2, accountID)
      .bindText(3, member.role)
      .bindInt64(4, member.isDefault)
      .bindInt64(5, member.canModifyLibraries)
      .bindInt64(6, member.canViewAllHistory)
      .step();
}

void PortalStandInStore::removeMember(const QString& workspaceID, const QString& accountID) {
  mDb->prepare(QStringLiteral("DELETE FROM members WHERE lower(workspace_id) = lower(?) AND account_id = ?"))
      .bindText(1, workspaceID)
      .bindText(2, accountID)
      .step();
}

void PortalStandInStore::setSettings(const QString& workspaceID, const QJsonObject& settings) {
  mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO settings (workspace_id, body) VALUES (?, ?)"))
      .bindText(1, workspaceID)
      .bindText(2, QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)))
      .step();
}

void PortalStandInStore::setLibraries(const QString& workspaceID, const QString& kind, const QJsonArray& libraries) {
  mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO libraries (workspace_id, kind, body) VALUES (?, ?, ?)"))
      .bindText(1, workspaceID)
      .bindText(2, kind)
      .bindText(3, QString::fromUtf8(QJsonDocument(libraries).toJson(QJsonDocument::Compact)))
      .step();
}

bool PortalStandInStore::hasAccounts() {
  auto statement = mDb->prepare(QStringLiteral("SELECT COUNT(*) FROM accounts"));
  return statement.step() && statement.columnInt64(0) > 0;
}

std::optional<QString> PortalStandInStore::accountWithPassword(const QString& email, const QString& password) {
  auto statement = mDb->prepare(QStringLiteral("SELECT id, salt, hash FROM accounts WHERE email = ?"));
  statement.bindText(1, email.trimmed().toLower());
  if (!statement.step()) return std::nullopt;
  const QByteArray expected = statement.columnBlob(2);
  const QByteArray given = passwordHash(password, statement.columnBlob(1));
  if (expected.size() != given.size() || CRYPTO_memcmp(expected.constData(), given.constData(), size_t(given.size())) != 0) {
    return std::nullopt;
  }
  return statement.columnText(0);
}

QString PortalStandInStore::accountEmail(const QString& accountID) {
  auto statement = mDb->prepare(QStringLiteral("SELECT email FROM accounts WHERE id = ?"));
  statement.bindText(1, accountID);
  return statement.step() ? statement.columnText(0) : QString();
}

QString PortalStandInStore::storeToken(const QString& kind, const QString& accountID, qint64 lifetimeSeconds) {
  const QString token = QString::fromLatin1(randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  mDb->prepare(QStringLiteral("INSERT INTO tokens (hash, kind, account_id, expires_at) VALUES (?, ?, ?, ?)"))
      .bindBlob(1, tokenHash(token))
      .bindText(2, kind)
      .bindText(3, accountID)
      .bindInt64(4, now() + lifetimeSeconds)
      .step();
  return token;
}

PortalStandInStore::Tokens PortalStandInStore::issueTokens(const QString& accountID, qint64 accessLifetimeSeconds) {
  return {storeToken(QStringLiteral("access"), accountID, accessLifetimeSeconds),
          storeToken(QStringLiteral("refresh"), accountID, kRefreshLifetimeSeconds), accessLifetimeSeconds};
}

std::optional<QString> PortalStandInStore::tokenAccount(const QString& kind, const QString& token, bool spend) {
  if (token.isEmpty()) return std::nullopt;
  Sqlite::Transaction transaction(*mDb);
  auto statement = mDb->prepare(QStringLiteral("SELECT account_id FROM tokens WHERE hash = ? AND kind = ? AND expires_at > ?"));
  statement.bindBlob(1, tokenHash(token)).bindText(2, kind).bindInt64(3, now());
  if (!statement.step()) return std::nullopt;
  const QString account = statement.columnText(0);
  if (spend) mDb->prepare(QStringLiteral("DELETE FROM tokens WHERE hash = ?")).bindBlob(1, tokenHash(token)).step();
  transaction.commit();
  return account;
}

std::optional<QString> PortalStandInStore::accountOfAccessToken(const QString& token) {
  return tokenAccount(QStringLiteral("access"), token, false);
}

std::optional<QString> PortalStandInStore::redeemRefreshToken(const QString& token) {
  return tokenAccount(QStringLiteral("refresh"), token, true);
}

void PortalStandInStore::expireAccessTokens() {
  mDb->prepare(QStringLiteral("DELETE FROM tokens WHERE kind = 'access'")).step();
}

QJsonArray PortalStandInStore::workspacesOf(const QString& accountID) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT w.id, w.display_name, m.role, m.is_default, m.can_modify_libraries, m.can_view_all_history, a.email"
      " FROM members m JOIN workspaces w ON w.id = m.workspace_id JOIN accounts a ON a.id = w.owner_id"
      " WHERE m.account_id = ? ORDER BY w.rowid"));
  statement.bindText(1, accountID);
  QJsonArray list;
  while (statement.step()) {
    const QString role = statement.columnText(2);
    list.append(QJsonObject{{"workspace_id", statement.columnText(0)},
                            {"display_name", statement.columnText(1)},
                            {"is_default", statement.columnInt64(3) != 0},
                            {"role", role},
                            {"access_kind", role == QLatin1String("owner") ? QStringLiteral("owner") : QStringLiteral("member")},
                            {"relationship", role == QLatin1String("owner") ? QStringLiteral("owner") : QStringLiteral("member")},
                            {"can_modify_libraries", statement.columnInt64(4) != 0},
                            {"can_view_all_history", statement.columnInt64(5) != 0},
                            {"owner", QJsonObject{{"verified_email", statement.columnText(6)}}}});
  }
  return list;
}

std::optional<PortalStandInStore::Member> PortalStandInStore::membership(const QString& workspaceID, const QString& accountID) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT role, is_default, can_modify_libraries, can_view_all_history FROM members"
      " WHERE lower(workspace_id) = lower(?) AND account_id = ?"));
  statement.bindText(1, workspaceID).bindText(2, accountID);
  if (!statement.step()) return std::nullopt;
  return Member{statement.columnText(0), statement.columnInt64(1) != 0, statement.columnInt64(2) != 0,
                statement.columnInt64(3) != 0};
}

QJsonObject PortalStandInStore::settings(const QString& workspaceID) {
  auto statement = mDb->prepare(QStringLiteral("SELECT body FROM settings WHERE lower(workspace_id) = lower(?)"));
  statement.bindText(1, workspaceID);
  return statement.step() ? QJsonDocument::fromJson(statement.columnText(0).toUtf8()).object() : QJsonObject();
}

QJsonArray PortalStandInStore::libraries(const QString& workspaceID, const QString& kind) {
  auto statement = mDb->prepare(QStringLiteral("SELECT body FROM libraries WHERE lower(workspace_id) = lower(?) AND kind = ?"));
  statement.bindText(1, workspaceID).bindText(2, kind);
  return statement.step() ? QJsonDocument::fromJson(statement.columnText(0).toUtf8()).array() : QJsonArray();
}

std::optional<QString> PortalStandInStore::workspaceKey(const QString& workspaceID) {
  auto statement = mDb->prepare(QStringLiteral("SELECT id FROM workspaces WHERE lower(id) = lower(?)"));
  statement.bindText(1, workspaceID);
  if (!statement.step()) return std::nullopt;
  return statement.columnText(0);
}

std::optional<QJsonObject> PortalStandInStore::createColorLibrary(const QString& workspaceID, const QString& displayName) {
  const auto workspace = workspaceKey(workspaceID);
  if (!workspace) return std::nullopt;
  const QJsonObject library{{"library_id", newID()}, {"workspace_id", *workspace}, {"display_name", displayName},
                            {"updated_at", timestamp()}, {"color_count", 0}};
  QJsonArray listed = libraries(*workspace, kColorLibraries);
  listed.append(library);
  setLibraries(*workspace, kColorLibraries, listed);
  return library;
}

std::optional<QJsonObject> PortalStandInStore::editColorLibrary(const QString& workspaceID, const QString& libraryID,
                                                                const std::function<bool(QJsonObject&)>& edit) {
  const auto workspace = workspaceKey(workspaceID);
  if (!workspace) return std::nullopt;
  QJsonArray listed = libraries(*workspace, kColorLibraries);
  for (qsizetype i = 0; i < listed.size(); ++i) {
    QJsonObject library = listed[i].toObject();
    if (library.value("library_id").toString().compare(libraryID, Qt::CaseInsensitive) != 0) continue;
    library.insert("updated_at", timestamp());
    if (edit(library)) {
      listed[i] = library;
    } else {
      listed.removeAt(i);
    }
    setLibraries(*workspace, kColorLibraries, listed);
    return library;
  }
  return std::nullopt;
}

std::optional<QJsonObject> PortalStandInStore::renameColorLibrary(const QString& workspaceID, const QString& libraryID,
                                                                  const QString& displayName) {
  return editColorLibrary(workspaceID, libraryID, [&](QJsonObject& library) {
    library.insert("display_name", displayName);
    return true;
  });
}

bool PortalStandInStore::deleteColorLibrary(const QString& workspaceID, const QString& libraryID) {
  Sqlite::Transaction transaction(*mDb);
  const auto removed = editColorLibrary(workspaceID, libraryID, [](QJsonObject&) { return false; });
  if (!removed) return false;
  mDb->prepare(QStringLiteral("DELETE FROM colors WHERE workspace_id = ? AND library_id = ?"))
      .bindText(1, removed->value("workspace_id").toString())
      .bindText(2, removed->value("library_id").toString())
      .step();
  transaction.commit();
  return true;
}

std::optional<QJsonObject> PortalStandInStore::addColor(const QString& workspaceID, const QString& libraryID,
                                                        const QJsonObject& payload) {
  Sqlite::Transaction transaction(*mDb);
  const auto library = editColorLibrary(workspaceID, libraryID, [](QJsonObject& entry) {
    entry.insert("color_count", entry.value("color_count").toInteger() + 1);
    return true;
  });
  if (!library) return std::nullopt;
  QJsonObject color = payload;
  color.insert("color_id", newID());
  color.insert("library_id", library->value("library_id"));
  color.insert("created_at", timestamp());
  mDb->prepare(QStringLiteral("INSERT INTO colors (color_id, workspace_id, library_id, body) VALUES (?, ?, ?, ?)"))
      .bindText(1, color.value("color_id").toString())
      .bindText(2, *workspaceKey(workspaceID))
      .bindText(3, library->value("library_id").toString())
      .bindText(4, jsonText(color))
      .step();
  transaction.commit();
  return color;
}

std::optional<QJsonObject> PortalStandInStore::renameColor(const QString& workspaceID, const QString& libraryID,
                                                           const QString& colorID, const QString& displayName) {
  Sqlite::Transaction transaction(*mDb);
  auto found = mDb->prepare(QStringLiteral("SELECT color_id, body FROM colors WHERE lower(workspace_id) = lower(?)"
                                           " AND lower(library_id) = lower(?) AND lower(color_id) = lower(?)"));
  found.bindText(1, workspaceID).bindText(2, libraryID).bindText(3, colorID);
  if (!found.step()) return std::nullopt;
  const QString id = found.columnText(0);
  QJsonObject color = objectOf(found.columnText(1));
  color.insert("display_name", displayName);
  mDb->prepare(QStringLiteral("UPDATE colors SET body = ? WHERE color_id = ?"))
      .bindText(1, jsonText(color))
      .bindText(2, id)
      .step();
  editColorLibrary(workspaceID, libraryID, [](QJsonObject&) { return true; });
  transaction.commit();
  return color;
}

bool PortalStandInStore::deleteColor(const QString& workspaceID, const QString& libraryID, const QString& colorID) {
  Sqlite::Transaction transaction(*mDb);
  mDb->prepare(QStringLiteral("DELETE FROM colors WHERE lower(workspace_id) = lower(?) AND lower(library_id) = lower(?)"
                              " AND lower(color_id) = lower(?)"))
      .bindText(1, workspaceID)
      .bindText(2, libraryID)
      .bindText(3, colorID)
      .step();
  if (mDb->changes() == 0) return false;
  editColorLibrary(workspaceID, libraryID, [](QJsonObject& entry) {
    entry.insert("color_count", std::max<qint64>(0, entry.value("color_count").toInteger() - 1));
    return true;
  });
  transaction.commit();
  return true;
}

QJsonArray PortalStandInStore::colors(const QString& workspaceID, const QString& libraryID) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT body FROM colors WHERE lower(workspace_id) = lower(?) AND lower(library_id) = lower(?) ORDER BY rowid"));
  statement.bindText(1, workspaceID).bindText(2, libraryID);
  QJsonArray list;
  while (statement.step()) list.append(objectOf(statement.columnText(0)));
  return list;
}
