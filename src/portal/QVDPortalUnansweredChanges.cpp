#include "portal/QVDPortalUnansweredChanges.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <mutex>

#include "platform/Folders.h"
#include "edition/OEMControl.h"
#include "platform/SafeFile.h"

namespace QVDPortal::UnansweredChanges {

namespace {

constexpr qsizetype kMostKept = 64;

// Read and written whole under it: a few changes at most, each at most one import's colours.
std::mutex& fileMutex() {
  static std::mutex mutex;
  return mutex;
}

bool sameAccount(const QJsonObject& entry, const QString& account) {
  return entry.value("account").toString().compare(account.trimmed(), Qt::CaseInsensitive) == 0;
}

// The kept changes; none for a missing file. A file that cannot be read as them is kept aside:
// its changes are forgotten, and at worst one of them is sent again under a new key.
QJsonArray load() {
  const QString path = File();
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << "The unanswered portal changes in" << path << "could not be read:" << file.errorString();
    return {};
  }
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  file.close();
  if (!document.isObject() || !document.object().value("changes").isArray()) {
    qWarning().noquote() << "The unanswered portal changes in" << path << "are damaged; the file is kept aside as"
                         << SafeFile::keepAside(path);
    return {};
  }
  return document.object().value("changes").toArray();
}

void save(const QJsonArray& changes) {
  const QString path = File();
  if (changes.isEmpty()) {
    QFile::remove(path);
    return;
  }
  QString error;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QJsonObject kept{{"changes", changes}};
  // Each is the user's change to the workspace's libraries: not more secret than the library files.
  if (!SafeFile::write(path, QJsonDocument(kept).toJson(QJsonDocument::Compact), &error))
    qWarning().noquote() << "The unanswered portal changes could not be kept in" << path << ":" << error;
}

qsizetype find(const QJsonArray& changes, const QString& account, const QByteArray& change) {
  const QString text = QString::fromUtf8(change);
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const QJsonObject entry = changes[i].toObject();
    if (sameAccount(entry, account) && entry.value("change").toString() == text) return i;
  }
  return -1;
}

}  // namespace

QString File() {
  const QString data = QDir(Folders::applicationData()).filePath(OEMControl::GetAppTitle());
  return QDir(data).filePath(QStringLiteral("portal-unanswered-changes.json"));
}

Key KeyOf(const QString& account, const QByteArray& change) {
  std::lock_guard guard(fileMutex());
  QJsonArray changes = load();
  const qsizetype found = find(changes, account, change);
  if (found >= 0) {
    const QString key = changes[found].toObject().value("key").toString();
    if (!key.trimmed().isEmpty()) return {key, true};
    changes.removeAt(found);
  }
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  changes.append(QJsonObject{{"account", account.trimmed().toLower()},
                             {"change", QString::fromUtf8(change)},
                             {"key", key},
                             {"sent_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
  // A change the user never tries again stays until its library goes; the oldest give way, since
  // a portal keeps a key for a while only, and the look on the portal guards a retry without one.
  while (changes.size() > kMostKept) changes.removeFirst();
  save(changes);
  return {key, false};
}

void Answered(const QString& account, const QByteArray& change) {
  std::lock_guard guard(fileMutex());
  QJsonArray changes = load();
  const qsizetype found = find(changes, account, change);
  if (found < 0) return;
  changes.removeAt(found);
  save(changes);
}

void ForgetUnder(const QString& account, const QByteArray& path) {
  std::lock_guard guard(fileMutex());
  QJsonArray changes = load();
  const QString under = QString::fromUtf8(path);
  const qsizetype before = changes.size();
  for (qsizetype i = changes.size() - 1; i >= 0; --i) {
    const QJsonObject entry = changes[i].toObject();
    const QString change = entry.value("change").toString();
    // "<method> <path>\n<body>"
    if (sameAccount(entry, account) && change.mid(change.indexOf(QLatin1Char(' ')) + 1).startsWith(under))
      changes.removeAt(i);
  }
  if (changes.size() != before) save(changes);
}

}  // namespace QVDPortal::UnansweredChanges
