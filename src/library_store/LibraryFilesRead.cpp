// Reading the colours of library files: the rows of our own files, and files the user picked.

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "platform/SafeFile.h"
#include "database/Sqlite.h"
#include "database/SqlitePages.h"

#include <sqlcipher/sqlite3.h>

namespace LibraryFiles {

namespace {

constexpr qint64 kColourTypeSpectral = 0;
constexpr qint64 kColourTypeLab = 1;

const QStringList kColourColumns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("data"),
                                 QStringLiteral("type")};

// The colour of a row's JSON, or none for an unknown type, data that is not a JSON object, or
// values the colour's reader refused (it then leaves the colour without coordinates, or raises).
std::shared_ptr<CMColor> colourOfData(qint64 type, const QString& data) {
  if (type != kColourTypeSpectral && type != kColourTypeLab) return nullptr;
  QJsonParseError parsed;
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &parsed);
  if (parsed.error != QJsonParseError::NoError || !document.isObject()) return nullptr;
  const QJsonObject json = document.object();
  std::shared_ptr<CMColor> colour;
  try {
    if (type == kColourTypeSpectral)
      colour = std::make_shared<cmSpectral>(&json);
    else
      colour = std::make_shared<CMLab>(&json);
  } catch (const RuntimeException&) {
    return nullptr;
  }
  return colour->ChannelCount() > 0 ? colour : nullptr;
}

// The colour table with every column read, as a plain table; what else the file holds is not
// looked at.
bool holdsColourTable(Sqlite::Connection& database) {
  if (!database.tableNames().contains(QStringLiteral("colors"), Qt::CaseInsensitive)) return false;
  QStringList columns = database.columnNames(QStringLiteral("colors"));
  for (QString& column : columns) column = column.toLower();
  for (const QString& wanted : kColourColumns)
    if (!columns.contains(wanted)) return false;
  return true;
}

// The smallest page SQLite writes: every whole database file, plain or enciphered, is a number
// of pages of at least this size.
constexpr qint64 kSmallestPage = 512;
// Fewer distinct byte values than a page of ciphertext shows: its bytes look random, so that even
// the smallest page (512 bytes) shows some 220 of the 256; text, zeros or a pattern use far fewer.
constexpr int kCipherByteValues = 160;

const QByteArray kPlainHeader = QByteArrayLiteral("SQLite format 3");

// Whether the file's first page can be no page enciphered by any key: too few byte values for
// ciphertext, and not the header of a plain file (one written under a blank key setting).
bool firstPageIsNoCiphertext(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray first = file.read(4096);
  if (first.startsWith(kPlainHeader)) return false;
  bool seen[256] = {};
  int values = 0;
  for (const char byte : first) {
    bool& mark = seen[static_cast<unsigned char>(byte)];
    if (!mark) ++values;
    mark = true;
  }
  return values < kCipherByteValues;
}

// Opened, the file still fails when a page of it is read: a file cut short, or changed on the disk.
bool failsPageCheck(Sqlite::Connection& database) {
  try {
    Sqlite::Statement check = database.prepare(QStringLiteral("pragma quick_check(1)"));
    return !check.step() || check.columnText(0) != QLatin1String("ok");
  } catch (const Sqlite::SqliteException& error) {
    return error.code() == SQLITE_CORRUPT;
  }
}

}  // namespace

std::shared_ptr<CMColor> colourOfRow(qint64 type, const QString& data, const QString& rowName, const QString& rowID) {
  const std::shared_ptr<CMColor> colour = colourOfData(type, data);
  if (!colour) return nullptr;
  if (!rowName.trimmed().isEmpty()) colour->name = rowName;
  // The row's id is what finds the row again; a JSON that says otherwise does not win.
  if (!rowID.trimmed().isEmpty()) colour->GUID = rowID;
  return colour;
}

bool readChosenLibraryFile(const QString& path, QList<std::shared_ptr<CMColor>>& colours) {
  colours.clear();
  std::unique_ptr<Sqlite::Connection> database;
  try {
    database = std::make_unique<Sqlite::Connection>(QFileInfo(path).absoluteFilePath(), cipherKey(),
                                                    Sqlite::Connection::OpenMode::ReadOnly,
                                                    Sqlite::Connection::Origin::Untrusted);
    if (!holdsColourTable(*database)) return false;
  } catch (const std::exception&) {  // also a key that could not be derived
    return false;
  }
  Sqlite::Statement rows = database->prepare(QStringLiteral("select id, name, data, type from colors order by rowid"));
  while (rows.step()) {
    const auto colour = colourOfRow(rows.columnInt64(3), rows.columnText(2), rows.columnText(1), rows.columnText(0));
    if (colour) colours.append(colour);
  }
  return true;
}

QString unreadableLibraryReason(const QString& path) {
  try {
    // Distrusted as every library from outside, and read-only, so that nothing in it changes.
    Sqlite::Connection database(QFileInfo(path).absoluteFilePath(), cipherKey(), Sqlite::Connection::OpenMode::ReadOnly,
                                Sqlite::Connection::Origin::Outside);
    if (!holdsColourTable(database)) return QStringLiteral("it holds no colour table");
    // A damaged page may lie under a schema that reads: every page is visited.
    Sqlite::Statement check = database.prepare(QStringLiteral("pragma integrity_check"));
    if (!check.step()) return QStringLiteral("its integrity could not be checked");
    const QString verdict = check.columnText(0);
    if (verdict != QLatin1String("ok")) return QStringLiteral("it is damaged (%1)").arg(verdict);
    return {};
  } catch (const std::exception& error) {
    const QString message = messageOf(error);
    return message.isEmpty() ? QStringLiteral("it does not open as a library") : message;
  }
}

bool isDamagedLibraryFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  const QString key = cipherKey();
  try {
    Sqlite::Connection database(info.absoluteFilePath(), key, Sqlite::Connection::OpenMode::ReadOnly,
                                Sqlite::Connection::Origin::Outside);
    return failsPageCheck(database);
  } catch (const Sqlite::SqliteException& error) {
    if (error.code() == SQLITE_CORRUPT) return true;
    // Busy, locked, no right to read it, a crafted schema refused: nothing says the bytes are bad.
    if (error.code() != SQLITE_NOTADB) return false;
  } catch (const std::exception&) {
    return false;  // the key could not be derived: no file can be judged
  }
  // "Not a database" is what SQLCipher says of a damaged first page and of another key alike.
  if (info.size() < kSmallestPage || info.size() % kSmallestPage != 0) return true;
  // The key reading later pages tells a damaged first page from another key.
  const SqlitePages::File pages(info.absoluteFilePath(), key);
  if (!key.isEmpty() && pages.readable()) return true;
  return firstPageIsNoCiphertext(info.absoluteFilePath());
}

QString keepDamagedAside(const QString& path) {
  const QString aside = SafeFile::keepAside(path);
  if (aside.isEmpty()) return {};
  // The journal or log belongs to the damaged bytes; the shared-memory index is rebuilt by anyone.
  for (const char* side : {"-journal", "-wal"}) {
    const QString file = path + QLatin1String(side);
    if (QFileInfo::exists(file) && !QFile::rename(file, aside + QLatin1String(side))) QFile::remove(file);
  }
  QFile::remove(path + QStringLiteral("-shm"));
  return aside;
}

}  // namespace LibraryFiles
