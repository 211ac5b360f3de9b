// One library file: opening, the schema and its upgrades, loading, closing, and the three
// questions every caller asks of a library.

#include "libraries/store/SpotColorLibrary.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "libraries/store/LibraryFiles.h"
#include "portal/state/QVDPortal.h"

using Sqlite::Connection;

namespace {

const QString kCreateColors =
    QStringLiteral("create table colors (rowid integer primary key, id text, name text, data text, type integer)");
const QString kCreatePortal = QStringLiteral(
    "create table portal (library_id text, workspace_id text, display_name text, managed integer, can_modify integer, "
    "revision text)");
const QString kCreatePortalIfMissing = QStringLiteral(
    "create table if not exists portal (library_id text, workspace_id text, display_name text, managed integer, "
    "can_modify integer, revision text)");

constexpr qint64 kColourTypeSpectral = 0;
constexpr qint64 kColourTypeLab = 1;

// The colour of one stored row, or none for a row that gives no usable colour: an unknown
// type, data that is not a JSON object, or values the colour's reader refused (it then leaves
// the colour without coordinates, or raises).
std::shared_ptr<CMColor> colourOfRow(qint64 type, const QString& data) {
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

}  // namespace

SpotColorLibrary::SpotColorLibrary(const QString& file, bool metadataOnly) {
  // Library files travel: they come from servers, the portal and other computers.
  setFileOrigin(Connection::Origin::Outside);
  CreateTables = [this](Connection& database) {
    try {
      database.exec(kCreateColors);
      database.exec(kCreatePortal);
      return true;
    } catch (const Sqlite::SqliteException&) {
      db = nullptr;
      return false;
    }
  };
  AddInitialData = [](Connection&) { return true; };
  Update = [](Connection& database, qint64 version) -> qint64 {
    try {
      if (version == 1) return 2;
      if (version == 2) {
        database.exec(kCreatePortalIfMissing);
        return 3;
      }
    } catch (const Sqlite::SqliteException&) {
    }
    return -1;
  };
  open(file, metadataOnly);
}

SpotColorLibrary::~SpotColorLibrary() {
  if (db) db->close();
}

void SpotColorLibrary::open(const QString& file, bool metadataOnly) {
  db = nullptr;
  name.clear();
  Colors.clear();
  if (file.isEmpty()) return;
  const QString path = QFileInfo(file).absoluteFilePath();
  std::shared_ptr<Connection> opened;
  try {
    opened = GetDatabase(path, LibraryFiles::cipherKey(), LibraryFiles::kSchemaVersion);
  } catch (const std::exception&) {
    // The key could not be derived: no file opens.
  }
  if (!opened) return;
  const QString fileName = QFileInfo(path).fileName();
  name = fileName.left(qMax<qsizetype>(0, fileName.size() - LibraryFiles::kExtension.size()));
  db = opened;
  OpenExisting(metadataOnly);
}

void SpotColorLibrary::OpenExisting(bool metadataOnly) {
  Colors.clear();
  PortalLibraryID.clear();
  PortalWorkspaceID.clear();
  PortalDisplayName.clear();
  PortalRevision.clear();
  PortalManaged = false;
  PortalCanModify = false;
  if (!db) return;
  readPortalRow();
  if (!metadataOnly) readColours();
}

void SpotColorLibrary::readPortalRow() {
  try {
    Sqlite::Statement row = db->prepare(QStringLiteral(
        "select library_id, workspace_id, display_name, managed, can_modify, revision from portal limit 1"));
    if (!row.step()) return;
    PortalLibraryID = row.columnText(0);
    PortalWorkspaceID = row.columnText(1);
    PortalDisplayName = row.columnText(2);
    PortalManaged = row.columnInt64(3) != 0;
    PortalCanModify = row.columnInt64(4) != 0;
    PortalRevision = row.columnText(5);
  } catch (const Sqlite::SqliteException&) {
    // A file without a readable portal table is a local library.
  }
}

void SpotColorLibrary::readColours() {
  try {
    Sqlite::Statement rows = db->prepare(QStringLiteral("select id, name, data, type from colors order by rowid"));
    while (rows.step()) {
      const std::shared_ptr<CMColor> colour = colourOfRow(rows.columnInt64(3), rows.columnText(2));
      if (!colour) continue;
      const QString rowName = rows.columnText(1);
      if (!rowName.trimmed().isEmpty()) colour->name = rowName;
      // The row's id is what finds the row again; a JSON that says otherwise does not win.
      const QString rowID = rows.columnText(0);
      if (!rowID.trimmed().isEmpty()) colour->GUID = rowID;
      Colors.append(colour);
    }
  } catch (const Sqlite::SqliteException&) {
    // A damaged page ends the load with the colours read so far.
  }
}

void SpotColorLibrary::ReloadColors() { OpenExisting(false); }

QString SpotColorLibrary::file() const { return db && db->isOpen() ? db->file() : QString(); }

void SpotColorLibrary::disconnect() {
  if (db) db->close();
}

QString SpotColorLibrary::DisplayName() const {
  if (!PortalLibraryID.trimmed().isEmpty() && !PortalDisplayName.trimmed().isEmpty()) return PortalDisplayName.trimmed();
  return name;
}

bool SpotColorLibrary::CanModify() const {
  if (isOEM()) return false;
  if (!isPortalBacked()) return true;
  return QVDPortal::CanModifyWorkspaceLibraries(PortalWorkspaceID);
}

bool SpotColorLibrary::isOEM() const { return PortalManaged; }

bool SpotColorLibrary::isPortalBacked() const { return !PortalLibraryID.trimmed().isEmpty(); }
