// What the migration remembers per workspace (the records in the preferences), how it judges a
// source already migrated, how it clears away a library copy that stopped half-way, and the
// lookups into the workspace's library list these rely on.

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalConnectionModule.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "preferences/T7NDictionary.h"
#include "model/PatchSet.h"

namespace {

// Remembers what each legacy source became, as a preference entry whose key hashes the workspace
// ID with the source's fingerprint and whose value is the new library's or colour bar's ID. The
// mark methods write entries; the already-migrated checks read them back and test them against the
// workspace's library list or the listed colour bars. RemoveIncompleteMigration uses an entry to
// find a partial library, deletes it and only then drops the entry. Keys follow the workspace
// selected at the time of the call, so another workspace has its own entries. Changing a record
// prefix would orphan the entries already stored.
const QString kLibraryPrefix = QStringLiteral("qvdportal.library-migration.");
const QString kColorBarPrefix = QStringLiteral("qvdportal.colorbar-migration.");
// Compared with lower-cased display names, so it must itself stay in lower case.
const QString kLegacyCopyPrefix = QStringLiteral("qvd1-migration-");

QString normalized(const QString& text) { return text.trimmed().toLower(); }

// The records are written at once: after a crash the next start must still know which upload
// was made, and which half-made library is to be removed before a retry.
void savePreferences(T7NDictionary& preferences) { preferences.save(); }

// Gives an empty array both when there is no list and when the list is empty. Callers that must
// tell these apart ask for the response themselves.
QJsonArray listedLibraries(QVDPortal::PortalClient& client) {
  const std::optional<QJsonObject> list = QVDPortal::WorkspaceColorLibrariesResponse(client);
  if (!list) return {};
  return list->value(QStringLiteral("libraries")).toArray();
}

// The first listed library whose member, trimmed and lower-cased, equals the key.
std::optional<QJsonObject> listedLibrary(QVDPortal::PortalClient& client, const QString& member, const QString& value) {
  const QString key = normalized(value);
  // A blank value matches nothing; otherwise it could match an entry whose member is blank.
  if (key.isEmpty()) return std::nullopt;
  for (const QJsonValue& entry : listedLibraries(client)) {
    if (entry.isObject() && normalized(LibraryFiles::jsonText(entry.toObject().value(member))) == key)
      return entry.toObject();
  }
  return std::nullopt;
}

}  // namespace

// --- Record keys ---------------------------------------------------------------------------------

QString QVDMigrationInventory::RecordKey(const QString& prefix, const QString& fingerprint) {
  // Without a selected workspace, or with a blank ID, the key is empty. Callers take an empty key
  // as "no record" and neither read nor write.
  const std::shared_ptr<QVDWorkspace> workspace = mClient.portal().SelectedWorkspace();
  if (!workspace) return {};
  const QString workspaceID = normalized(workspace->ID);
  if (workspaceID.isEmpty()) return {};
  // The ID is normalized so that case or stray spaces do not change the key: workspace " WS-1 "
  // with fingerprint ab12 hashes "ws-1:ab12".
  const QByteArray identity = (workspaceID + QLatin1Char(':') + fingerprint).toUtf8();
  return prefix + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex());
}

// The key rests on the source's fingerprint, not directly on its path; an empty fingerprint yields
// no key.
QString QVDMigrationInventory::MigrationPreferenceKey(const QString& file) {
  const QString fingerprint = SourceLibraryFingerprint(file);
  return fingerprint.isEmpty() ? QString() : RecordKey(kLibraryPrefix, fingerprint);
}

QString QVDMigrationInventory::ColorBarMigrationPreferenceKey(const QString& fingerprint) {
  return fingerprint.isEmpty() ? QString() : RecordKey(kColorBarPrefix, fingerprint);
}

// --- Marking and clearing ------------------------------------------------------------------------

void QVDMigrationInventory::MarkLibraryMigrated(const QString& file, const QString& libraryID) {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString key = MigrationPreferenceKey(file);
  // Nothing is recorded, and nobody is told, if the preferences, the ID or the key is lacking.
  if (!preferences || libraryID.trimmed().isEmpty() || key.isEmpty()) return;
  preferences->insert(key, libraryID.trimmed());
  savePreferences(*preferences);
}

// Stores the ID that ColorBarWasAlreadyMigrated later looks for among the listed colour bars.
void QVDMigrationInventory::MarkColorBarMigrated(const QString& fingerprint, const QString& colorBarID) {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString key = ColorBarMigrationPreferenceKey(fingerprint);
  if (!preferences || colorBarID.trimmed().isEmpty() || key.isEmpty()) return;
  preferences->insert(key, colorBarID.trimmed());
  savePreferences(*preferences);
}

// Returns an empty ID for no usable record. A record whose library is no longer listed is ignored
// but not removed, unlike a colour bar's record.
QString QVDMigrationInventory::MigrationLibraryID(const QString& file) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  const QString key = MigrationPreferenceKey(file);
  if (!preferences || key.isEmpty()) return {};
  const QString id = preferences->value(key, QString()).toString().trimmed();
  if (id.isEmpty()) return {};
  // Without a cached list the record is trusted; with one, the library must still be listed.
  if (QVDPortal::WorkspaceColorLibrariesResponse(mClient) && !WorkspaceLibraryIDExists(id)) return {};
  return id;
}

void QVDMigrationInventory::ClearLibraryMigrationRecord(const QString& file) {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString key = MigrationPreferenceKey(file);
  // The contains check spares a save when there is nothing to remove.
  if (!preferences || key.isEmpty() || !preferences->contains(key)) return;
  preferences->remove(key);
  savePreferences(*preferences);
}

// --- Already migrated ----------------------------------------------------------------------------

bool QVDMigrationInventory::LibraryWasAlreadyMigrated(const QString& file, qint64 colorCount) {
  // The name check needs no record, so it also recognises copies for which no preference entry
  // exists.
  if (LegacyMigrationLibraryExists(file, colorCount)) return true;
  const QString id = MigrationLibraryID(file);
  if (id.isEmpty()) return false;
  if (!QVDPortal::WorkspaceColorLibrariesResponse(mClient)) return true;
  // Either count is enough. With 120 colours expected, 80 listed and 120 in the local file count
  // as migrated; 80 in both leaves the library on offer. An absent library gives -1, which is
  // below any real count. The local database is opened only when the listed count falls short.
  return WorkspaceLibraryColorCount(id) >= colorCount || RegisteredLibraryColorCount(id) >= colorCount;
}

// A library named after one of the migration's temporary copies stands for its source.
bool QVDMigrationInventory::LegacyMigrationLibraryExists(const QString& file, qint64 colorCount) {
  const QString name = SourceLibraryName(file).toLower();
  if (name.trimmed().isEmpty()) return false;
  for (const QJsonValue& entry : listedLibraries(mClient)) {
    if (!entry.isObject()) continue;
    const QString displayName = normalized(entry.toObject().value(QStringLiteral("display_name")).toString());
    // For a source named "Brand Inks", a listed "qvd1-migration-7-Brand Inks" matches. The first
    // match settles the answer: too few colours there returns false without looking at later
    // entries.
    if (displayName.startsWith(kLegacyCopyPrefix) && displayName.endsWith(QLatin1Char('-') + name))
      return entry.toObject().value(QStringLiteral("color_count")).toInteger(0) >= colorCount;
  }
  return false;
}

// Looks the recorded ID up among the listed colour bars, ignoring case. An outdated record is
// deleted on the way, so a refresh may write to the preferences.
bool QVDMigrationInventory::ColorBarWasAlreadyMigrated(const T7NApp::ColorBarRegistry& colorBars,
                                                       const QString& fingerprint) {
  T7NDictionary* preferences = T7NApp::Preferences();
  const QString key = ColorBarMigrationPreferenceKey(fingerprint);
  if (!preferences || key.isEmpty()) return false;
  const QString id = preferences->value(key, QString()).toString().trimmed();
  if (id.isEmpty()) return false;
  for (const auto& colorBar : colorBars.colorBars) {
    if (colorBar && colorBar->ID.trimmed().compare(id, Qt::CaseInsensitive) == 0) return true;
  }
  // Its local copy is gone: the colour bar is offered again.
  preferences->remove(key);
  savePreferences(*preferences);
  return false;
}

// --- A library that stopped half-way -------------------------------------------------------------

bool QVDMigrationInventory::RemoveIncompleteMigration(const QString& file, QString& message) {
  message.clear();
  const QString replaceFailed = QStringLiteral("The incomplete library could not be replaced.");
  try {
    const QString id = MigrationLibraryID(file);
    // No usable record means there is nothing to clear away, which counts as success.
    if (id.isEmpty()) return true;
    const QString localFile = SpotColorLibrary::RegisteredPortalLibraryFile(id);
    // The deletion below works through the local database file, so without that file the retry is
    // put off and the record stays.
    if (localFile.isEmpty() || !QFileInfo::exists(localFile)) {
      message = QStringLiteral("The incomplete library is still synchronizing. Wait for synchronization to finish, "
                               "then run the migration again.");
      return false;
    }
    // Removed on the portal first, as this client's state allows.
    SpotColorLibrary library(localFile, true, &mClient.portal());
    // Guards the deletion: the opened database must be live, be the very library recorded and
    // allow changes. Without the ID comparison, a file registered wrongly could get a different
    // library deleted.
    if (!library.Live() || library.PortalLibraryID.compare(id, Qt::CaseInsensitive) != 0 || !library.CanModify()) {
      library.disconnect();
      message = QStringLiteral("The incomplete library could not be prepared for a safe retry.");
      return false;
    }
    // On failure the local file and the record are left in place, so a later run can find the same
    // library again.
    if (!library.DeleteConfirmed()) {
      message = library.LastMutationError.trimmed().isEmpty() ? replaceFailed : library.LastMutationError;
      library.disconnect();
      return false;
    }
    // Disconnected before the file is removed, so that this object no longer holds the database
    // open.
    library.disconnect();
    // The file may already be gone by now; only one that exists and cannot be removed is an error.
    if (QFileInfo::exists(localFile) && !LibraryFiles::removeDatabaseFile(localFile)) {
      message = QStringLiteral("The incomplete local library cache could not be replaced.");
      return false;
    }
    // Cleared last: every earlier exit with an error keeps the record that identifies the partial
    // library.
    ClearLibraryMigrationRecord(file);
    return true;
  } catch (const std::exception& error) {
    message = QString::fromUtf8(error.what()).trimmed().isEmpty() ? replaceFailed : QString::fromUtf8(error.what());
    return false;
  }
}

// --- Workspace library lookups -------------------------------------------------------------------

bool QVDMigrationInventory::WorkspaceLibraryIDExists(const QString& libraryID) {
  return listedLibrary(mClient, QStringLiteral("library_id"), libraryID).has_value();
}

bool QVDMigrationInventory::WorkspaceLibraryNameExists(const QString& name) {
  return listedLibrary(mClient, QStringLiteral("display_name"), name).has_value();
}

// -1 means the library is not listed, while 0 means it is listed with no colours or no count.
qint64 QVDMigrationInventory::WorkspaceLibraryColorCount(const QString& libraryID) {
  const std::optional<QJsonObject> library = listedLibrary(mClient, QStringLiteral("library_id"), libraryID);
  return library ? library->value(QStringLiteral("color_count")).toInteger(0) : -1;
}

// Counts the colours in the local copy, or gives -1 if there is no file, it does not open as live,
// or it holds another library's ID.
qint64 QVDMigrationInventory::RegisteredLibraryColorCount(const QString& libraryID) {
  try {
    const QString file = SpotColorLibrary::RegisteredPortalLibraryFile(libraryID);
    if (file.isEmpty() || !QFileInfo::exists(file)) return -1;
    SpotColorLibrary library(file, false);
    const bool usable =
        library.Live() && library.PortalLibraryID.compare(libraryID.trimmed(), Qt::CaseInsensitive) == 0;
    // Read before disconnecting, while the library is still open.
    const qint64 count = usable ? library.Colors.size() : -1;
    library.disconnect();
    return count;
  } catch (const std::exception&) {
    // A local copy that throws counts as absent, so one bad file does not end the whole refresh.
    return -1;
  }
}
