// Reading the colours of library files: the rows of our own files, and files the user picked.

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "platform/Sqlite.h"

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

}  // namespace LibraryFiles
