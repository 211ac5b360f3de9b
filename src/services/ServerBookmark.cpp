/*
 * Holds the bookmarks in one process-wide list and moves them between that list, a JSON file
 * opened with the file password, and the credential store, which keeps the account passwords. Load
 * fills the list from the file and looks up passwords the file does not hold; Sync goes the other
 * way and writes records whose password is empty. Passwords still found in a file are moved by
 * Load, into the credential store first and out of the file only afterwards. Changing the list
 * through bookmarks() writes nothing by itself; Sync has to follow.
 */
#include "services/ServerBookmark.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "colour/T7NCMProfiles.h"
#include "platform/CredentialStore.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "platform/T7NPrivacy.h"

namespace {

const QString kDefaultFilePassword = QStringLiteral("q%tbm&=*R57");

struct Shared {
  QList<std::shared_ptr<ServerBookmark>> bookmarks;
  QString filePassword = kDefaultFilePassword;
  bool damaged = false;
  QString damagedFile;
};
Shared& shared() {
  static Shared state;
  return state;
}

// A member as text: numbers and Booleans in their JSON form, anything else (null, an array, an
// object) empty.
QString textOf(const QJsonObject& record, const QString& key) {
  const QJsonValue value = record.value(key);
  if (value.isString()) return value.toString();
  if (value.isDouble() || value.isBool()) return value.toVariant().toString();
  return {};
}

// Reads the records in order, up to the first that is neither an object nor null. The bookmarks
// that took their password from the file are listed in `fromFile`.
bool readRecords(const QJsonArray& records, QList<std::shared_ptr<ServerBookmark>>& fromFile) {
  for (const QJsonValue& element : records) {
    if (element.isNull()) continue;
    if (!element.isObject()) return false;
    const QJsonObject record = element.toObject();
    auto bookmark = std::make_shared<ServerBookmark>(&record);
    // Taken before the lookup below fills Password, since only passwords that came from the file
    // have to be moved. A password in the file wins over a stored one.
    const bool passwordInFile = !bookmark->Password.trimmed().isEmpty();
    if (!passwordInFile) bookmark->Password = Credentials::store().read(bookmark->CredentialKey()).value_or(QString());
    // A record without an address or user name is passed over and reading goes on, whereas a
    // number or text in the array ends it.
    if (bookmark->URL.trimmed().isEmpty() || bookmark->UserName.trimmed().isEmpty()) continue;
    ServerBookmark::bookmarks().append(bookmark);
    if (passwordInFile) fromFile.append(bookmark);
  }
  return true;
}

}  // namespace

ServerBookmark::ServerBookmark(const QJsonObject* record) {
  if (!record) return;
  Nickname = textOf(*record, QStringLiteral("name"));
  UserName = textOf(*record, QStringLiteral("username"));
  Password = textOf(*record, QStringLiteral("password"));
  URL = textOf(*record, QStringLiteral("url"));
}

ServerBookmark::ServerBookmark(const QString& nickname, const QString& url, const QString& userName,
                               const QString& password)
    : Nickname(nickname), Password(password), URL(url), UserName(userName) {}

QString ServerBookmark::DisplayName() const { return Nickname.trimmed().isEmpty() ? URL : Nickname; }

// The password member is written empty; Sync gives the password itself to the credential store,
// and the empty member makes Load look there.
JsonWriter::Object ServerBookmark::ToJSON() const {
  JsonWriter::Object record;
  record.add(QStringLiteral("name"), Nickname)
      .add(QStringLiteral("username"), UserName)
      .add(QStringLiteral("password"), QString())
      .add(QStringLiteral("url"), URL);
  return record;
}

bool ServerBookmark::hasAddressAndUser() const { return !UserName.trimmed().isEmpty() && !URL.trimmed().isEmpty(); }

bool ServerBookmark::Valid() const { return hasAddressAndUser() && !Password.trimmed().isEmpty(); }

// Address "a b" with user "c" gives "Server bookmark a%20b c"; address "a" with user "b c" gives
// "Server bookmark a b%20c". Both go into one arg() call, because a chained second call could take
// the start of an encoded "%1F" for a place marker. Passwords already stored are found only while
// this format stays the same.
QString ServerBookmark::CredentialKey() const {
  // Percent-encoded, so that no address and user name pair reads as another.
  return QStringLiteral("Server bookmark %1 %2")
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(URL.trimmed())),
           QString::fromLatin1(QUrl::toPercentEncoding(UserName.trimmed())));
}

bool ServerBookmark::storePassword() const {
  const QString key = CredentialKey();
  Credentials::store().write(key, Password);
  // Reading back is the test of success; a missing entry compares unequal, even to an empty
  // password.
  return Credentials::store().read(key) == Password;
}

QString ServerBookmark::GetServerBookmarkFile() {
  const QString folder = T7NCM::systemFolder();
  if (folder.isEmpty()) throw NilObjectException(QStringLiteral("The application data folder is not fixed yet."));
  return QDir(folder).filePath(QLatin1String(kFileName));
}

void ServerBookmark::Load() {
  // Emptied before anything can fail, so a failed load leaves neither old bookmarks nor an old
  // damage mark.
  bookmarks().clear();
  shared().damaged = false;
  shared().damagedFile.clear();
  try {
    const QString file = GetServerBookmarkFile();
    if (!QFileInfo::exists(file)) return;
    const QString text = T7NPrivacy::ReadFile(file, FilePassword());
    if (text.trimmed().isEmpty()) return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is no JSON at all gives a null document, which is no array either and ends here
    // too.
    if (!document.isArray()) {
      shared().damaged = true;
      shared().damagedFile = SafeFile::keepAside(file);
      qWarning().noquote() << "The server bookmarks file is no list of bookmarks; kept aside as"
                           << shared().damagedFile;
      return;
    }
    QList<std::shared_ptr<ServerBookmark>> fromFile;
    const bool readToTheEnd = readRecords(document.array(), fromFile);
    if (fromFile.isEmpty()) return;
    bool allStored = true;
    // The call stands left of && so that each password is tried even after one has failed.
    for (const auto& bookmark : std::as_const(fromFile)) allStored = bookmark->storePassword() && allStored;
    // Sync writes empty passwords and only the records in the list. Rewriting after a failed store
    // would lose that password, and after an early stop the records not reached.
    if (allStored && readToTheEnd) Sync();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The server bookmarks were not all read:" << error.what();
  }
}

void ServerBookmark::Sync() {
  const QString file = GetServerBookmarkFile();
  if (bookmarks().isEmpty()) {
    QFile::remove(file);
    return;
  }
  JsonWriter::Array records;
  for (const auto& bookmark : std::as_const(bookmarks())) {
    // A bookmark kept without its password has none to store, and must not wipe one stored since.
    if (!bookmark->Password.isEmpty() && !bookmark->storePassword())
      qWarning().noquote() << "The credential store did not keep the password of the server bookmark"
                           << bookmark->DisplayName();
    records.add(bookmark->ToJSON());
  }
  if (!T7NPrivacy::WriteUtf8File(records.toJson(), FilePassword(), file))
    qWarning().noquote() << "The server bookmarks could not be written to" << file;
}

QList<std::shared_ptr<ServerBookmark>>& ServerBookmark::bookmarks() { return shared().bookmarks; }
bool ServerBookmark::WasDamaged() { return shared().damaged; }
QString ServerBookmark::DamagedFile() { return shared().damagedFile; }
QString ServerBookmark::FilePassword() { return shared().filePassword; }
void ServerBookmark::setFilePassword(const QString& password) { shared().filePassword = password; }
void ServerBookmark::resetFilePassword() { shared().filePassword = kDefaultFilePassword; }
