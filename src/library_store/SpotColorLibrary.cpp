// One library file: opening, the schema and its upgrades, loading, closing, and the three
// questions every caller asks of a library.

#include "library_store/SpotColorLibrary.h"

#include <QFileInfo>
#include <QJsonObject>

#include "library_store/LibraryFiles.h"
#include "portal_state/QVDPortal.h"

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

}  // namespace

SpotColorLibrary::SpotColorLibrary(const QString& file, bool metadataOnly, QVDPortal::PortalState* portal)
    : mPortal(portal) {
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
  mOpenedFile.clear();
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
  mOpenedFile = path;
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
      const auto colour = LibraryFiles::colourOfRow(rows.columnInt64(3), rows.columnText(2), rows.columnText(1),
                                                    rows.columnText(0));
      if (colour) Colors.append(colour);
    }
  } catch (const Sqlite::SqliteException&) {
    // A damaged page ends the load with the colours read so far.
  }
}

void SpotColorLibrary::ReloadColors() {
  reopenIfClosed();
  OpenExisting(false);
}

bool SpotColorLibrary::reopenIfClosed() {
  if (db && db->isOpen()) return true;
  // Opening a missing file would make an empty library under the old name.
  if (!db || mOpenedFile.isEmpty() || !QFileInfo::exists(mOpenedFile)) return false;
  try {
    const auto opened = GetDatabase(mOpenedFile, LibraryFiles::cipherKey(), LibraryFiles::kSchemaVersion);
    if (!opened) return false;
    db = opened;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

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
  return mPortal && mPortal->CanModifyWorkspaceLibraries(PortalWorkspaceID);
}

bool SpotColorLibrary::mayChange() {
  LastMutationError.clear();
  if (CanModify()) return true;
  // Working offline, a workspace library this account may change is not read-only: the portal,
  // which takes its changes first, is away.
  const bool offline = isPortalBacked() && !isOEM() && PortalCanModify && mPortal && mPortal->UsingOfflineCache();
  LastMutationError = offline ? QStringLiteral("While working offline, workspace libraries cannot be changed. Check the "
                                               "network connection, then try again. The library was not changed.")
                              : QStringLiteral("This library is read-only for the signed-in account.");
  return false;
}

QString SpotColorLibrary::ChangeRefusal() { return mayChange() ? QString() : LastMutationError; }

bool SpotColorLibrary::isOEM() const { return PortalManaged; }

bool SpotColorLibrary::isPortalBacked() const { return !PortalLibraryID.trimmed().isEmpty(); }
