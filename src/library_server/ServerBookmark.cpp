#include "library_server/ServerBookmark.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "colour/T7NCMProfiles.h"
#include "platform/CredentialStore.h"
#include "platform/Errors.h"
#include "platform/ProcessState.h"
#include "platform/SafeFile.h"
#include "platform/T7NPrivacy.h"
#include "preferences/Preferences.h"

namespace {

const QString kDefaultFilePassword = QStringLiteral("q%tbm&=*R57");

struct Shared {
  QList<std::shared_ptr<ServerBookmark>> bookmarks;
  QString filePassword = kDefaultFilePassword;
  bool damaged = false;
  QString damagedFile;
  qsizetype keptBookmarks = 0;  // read from the damaged file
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

// The stored password of a bookmark under its key. A later bookmark of one account whose key
// holds nothing yet takes the account's first key, which all of them shared before they had
// keys of their own.
QString storedPassword(const ServerBookmark& bookmark, const QString& key) {
  if (const auto password = Credentials::store().read(key)) return *password;
  if (key == bookmark.CredentialKey()) return {};
  return Credentials::store().read(bookmark.CredentialKey()).value_or(QString());
}

// Reads the records in order, passing over nulls and over any element that is no record. The
// bookmarks that took their password from the file are listed in `fromFile` with their keys.
// The position of the first element that is no record, counted from 1; 0 when there is none.
qsizetype readRecords(const QJsonArray& records, QList<std::pair<std::shared_ptr<ServerBookmark>, QString>>& fromFile) {
  QHash<QString, int> occurrences;
  qsizetype firstFaulty = 0;
  qsizetype position = 0;
  for (const QJsonValue& element : records) {
    ++position;
    if (element.isNull()) continue;
    if (!element.isObject()) {
      if (firstFaulty == 0) firstFaulty = position;
      continue;
    }
    const QJsonObject record = element.toObject();
    auto bookmark = std::make_shared<ServerBookmark>(&record);
    if (bookmark->URL.trimmed().isEmpty() || bookmark->UserName.trimmed().isEmpty()) continue;
    const QString key = bookmark->CredentialKey(++occurrences[bookmark->CredentialKey()]);
    const bool passwordInFile = !bookmark->Password.trimmed().isEmpty();
    if (!passwordInFile) bookmark->Password = storedPassword(*bookmark, key);
    ServerBookmark::bookmarks().append(bookmark);
    if (passwordInFile) fromFile.append({bookmark, key});
  }
  return firstFaulty;
}

void keepDamagedFileAside(const QString& file, const QString& why) {
  shared().damaged = true;
  shared().damagedFile = SafeFile::keepAside(file);
  qWarning().noquote() << QStringLiteral("The server bookmarks file %1; kept aside as \"%2\".").arg(why, shared().damagedFile);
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

QString ServerBookmark::CredentialKey(int occurrence) const {
  // Percent-encoded, so that no address and user name pair reads as another, nor as a pair with
  // a place.
  const QString key = QStringLiteral("Server bookmark %1 %2")
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(URL.trimmed())),
                               QString::fromLatin1(QUrl::toPercentEncoding(UserName.trimmed())));
  return occurrence <= 1 ? key : key + QLatin1Char(' ') + QString::number(occurrence);
}

QStringList ServerBookmark::CredentialKeys(const QList<std::shared_ptr<ServerBookmark>>& list) {
  QStringList keys;
  QHash<QString, int> occurrences;
  for (const auto& bookmark : list) {
    const QString first = bookmark ? bookmark->CredentialKey() : QString();
    keys << (bookmark ? bookmark->CredentialKey(++occurrences[first]) : QString());
  }
  return keys;
}

bool ServerBookmark::storePassword(const QString& key) const {
  Credentials::store().write(key, Password);
  return Credentials::store().read(key) == Password;
}

QString ServerBookmark::GetServerBookmarkFile() {
  const QString folder = T7NCM::systemFolder();
  if (folder.isEmpty()) throw NilObjectException(QStringLiteral("The application data folder is not fixed yet."));
  return QDir(folder).filePath(QLatin1String(kFileName));
}

void ServerBookmark::Load() {
  bookmarks().clear();
  shared().damaged = false;
  shared().damagedFile.clear();
  shared().keptBookmarks = 0;
  try {
    const QString file = GetServerBookmarkFile();
    if (!QFileInfo::exists(file)) return;
    const QString text = T7NPrivacy::ReadFile(file, FilePassword());
    // Changed bytes in the enciphered file decipher to nothing: the bookmarks are lost as surely
    // as from a file that is no list, and the next bookmark saved would write over them.
    const bool undeciphered = text.isEmpty() && SafeFile::hasContent(file);
    if (!undeciphered && text.trimmed().isEmpty()) return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (undeciphered || !document.isArray()) {
      keepDamagedFileAside(file, QStringLiteral("is no list of bookmarks"));
      return;
    }
    QList<std::pair<std::shared_ptr<ServerBookmark>, QString>> fromFile;
    if (const qsizetype faulty = readRecords(document.array(), fromFile)) {
      // The file holds something other than bookmarks: it is kept as it is for whoever can mend
      // it, and the bookmarks it gave are written anew, so that they stay without it.
      keepDamagedFileAside(file, QStringLiteral("holds an element that is no bookmark, at position %1").arg(faulty));
      shared().keptBookmarks = bookmarks().size();
      if (!shared().damagedFile.isEmpty() && !bookmarks().isEmpty()) Sync();
      return;
    }
    if (fromFile.isEmpty()) return;
    bool allStored = true;
    for (const auto& [bookmark, key] : std::as_const(fromFile)) allStored = bookmark->storePassword(key) && allStored;
    if (allStored) Sync();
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
  const QStringList keys = CredentialKeys(bookmarks());
  for (qsizetype i = 0; i < bookmarks().size(); ++i) {
    const auto& bookmark = bookmarks()[i];
    // A bookmark kept without its password has none to store, and must not wipe one stored since.
    if (!bookmark->Password.isEmpty() && !bookmark->storePassword(keys[i]))
      qWarning().noquote() << "The credential store did not keep the password of the server bookmark"
                           << bookmark->DisplayName();
    records.add(bookmark->ToJSON());
  }
  T7NApp::TellUnsavedSettings(QStringLiteral("The server bookmarks"), file,
                              T7NPrivacy::WriteSettingsFile(records.toJson(), FilePassword(), file));
}

QList<std::shared_ptr<ServerBookmark>>& ServerBookmark::bookmarks() { return shared().bookmarks; }
bool ServerBookmark::WasDamaged() { return shared().damaged; }
QString ServerBookmark::DamagedFile() { return shared().damagedFile; }
qsizetype ServerBookmark::BookmarksReadFromDamagedFile() { return shared().keptBookmarks; }
QString ServerBookmark::FilePassword() { return shared().filePassword; }
void ServerBookmark::setFilePassword(const QString& password) { shared().filePassword = password; }
void ServerBookmark::resetFilePassword() { shared().filePassword = kDefaultFilePassword; }
const ProcessState::OnReset kResetWithTheProcess([] {
  ServerBookmark::bookmarks().clear();
  ServerBookmark::resetFilePassword();
});
