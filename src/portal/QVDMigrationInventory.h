#pragma once

#include "portal/PortalClient.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

class PatchSet;
namespace QVDPortal {
class PortalClient;
}
class QJsonObject;
class QTemporaryDir;
class SpotColorLibrary;

namespace T7NApp {
class ColorBarRegistry;
}

// One custom library or colour bar of the previous major version.
struct QVDMigrationItem {
  enum class ItemKinds { Library = 0, ColorBar = 1 };

  bool AlreadyMigrated = false;        // already moved into the workspace selected at the refresh
  std::shared_ptr<PatchSet> ColorBar;  // colour-bar items: the bar as read from the legacy database
  // Colour-bar items: the SHA-256 of the bar's stored record text. A legacy bar without an id or a
  // stamp gets new ones each time it is read, so its rendering cannot recognise it again.
  QString ColorBarFingerprint;
  qint64 DecodedCount = 0;  // the colours or patches that could be read
  QString DisplayName;
  ItemKinds ItemKind = ItemKinds::Library;
  bool Selectable = false;  // ready to migrate, or a damaged library offering what reads; only such items may be chosen
  qint64 SourceCount = 0;   // the colour rows or patch records the source holds
  QString SourceFile;       // library items: the legacy file itself, never a copy
  QString Status;           // in words, why the item is ready or not
};
using QVDMigrationItemPtr = std::shared_ptr<QVDMigrationItem>;

// What can be moved from the previous major version into the selected portal workspace, and the
// run that moves it. The legacy files are only ever read: each database is opened from a copy in
// a private temporary folder that is removed when the scan or step that made it ends.
class QVDMigrationInventory {
public:
  // The client whose workspace the data migrates to; it outlives the inventory.
  explicit QVDMigrationInventory(QVDPortal::PortalClient& client);
  ~QVDMigrationInventory();

  // Reads that version's data afresh (from the scan's cache where a file is unchanged), judges
  // each item against the selected workspace's records and the colour bars listed, and takes the
  // destination.
  void Refresh(const T7NApp::ColorBarRegistry& colorBars);
  // The inventory's own items, libraries first.
  QList<QVDMigrationItemPtr> Items() const { return mItems; }
  // Moves the chosen items that are ready into the selected workspace, libraries first: true
  // with a summary for the user, or false with the reason. The colour bars are listed in
  // `colorBars`.
  bool Migrate(T7NApp::ColorBarRegistry& colorBars, const QList<QVDMigrationItemPtr>& items, QString& summary,
               QString& errorText);
  // Libraries and colour bars together, whatever their status.
  qint64 TotalItemCount() const { return mItems.size(); }

  // The file work of a refresh, safe on any thread: copies, opens and counts every legacy source
  // whose path, size or modification time changed since it was last read. Opening a legacy
  // database costs a key derivation, so start-up runs this off the user-interface thread.
  void ScanSources();

  // Larger legacy files are passed over; a setting, so that a site with huge libraries can raise it.
  static qint64 MaximumSourceBytes();
  static void setMaximumSourceBytes(qint64 bytes);
  // How much colour-bar text the scan of the previous version's colour-bar database reads at
  // most (64 MiB unless set).
  static qint64 MaximumColorBarBytes();
  static void setMaximumColorBarBytes(qint64 bytes);

  // Removes the temporary folders of library copies that a run killed during a scan or a
  // migration left behind; those of a copy of the program still running stay.
  static void RemoveLeftoverCopies();

  // Stands for what a refresh finds (tests of the windows).
  void setItems(const QList<QVDMigrationItemPtr>& items) { mItems = items; }

  qint64 ColorBarCount = 0;
  bool DestinationIsEligible = false;
  QString DestinationWorkspaceID;
  QString DestinationWorkspaceName;
  qint64 LocalLibraryCount = 0;

private:
  // What the file work found in one legacy library, kept while the file is unchanged.
  struct LibraryScan {
    qint64 size = -1;
    QDateTime modified;
    bool opened = false;
    qint64 sourceCount = 0;
    qint64 decodedCount = 0;
    QString fingerprint;
  };
  // The records of the legacy colour-bar database in rowid order, kept while it is unchanged.
  struct ColorBarScan {
    qint64 size = -1;
    QDateTime modified;
    QStringList records;
  };
  struct LegacyColorBar {
    std::shared_ptr<PatchSet> colorBar;
    QString fingerprint;
  };

  // The inventory (QVDMigrationInventory.cpp).
  void LoadLibraryItems();
  void LoadColorBarItems(const T7NApp::ColorBarRegistry& colorBars);
  static qint64 RawColorBarPatchCount(const QJsonObject* record);
  static void setStatus(QVDMigrationItem& item);

  // Legacy sources (QVDMigrationSources.cpp).
  static QString LegacyRoot();
  static QString LegacyLibrariesFolder();
  static QString LegacyColorBarsFile();
  static QStringList LegacyLibraryFiles();
  static bool IsReadableLegacyFile(const QString& file);
  static bool IsLegacyLibraryFile(const QString& file);
  // The template of the temporary folder that holds a run's library copies, named for this process.
  static QString TemporaryFolderTemplate();
  static QString TemporaryCopy(const QTemporaryDir& folder, const QString& source, const QString& name);
  static qint64 RawLibraryColorCount(const SpotColorLibrary* library);
  static QString SourceLibraryName(const QString& file);
  static QString StreamFingerprint(const QString& file);
  QString SourceLibraryFingerprint(const QString& file);
  LibraryScan ScanLibrary(const QString& file) const;
  std::optional<ColorBarScan> ScanColorBars(const QString& file) const;

  // Records (QVDMigrationRecords.cpp).
  QString RecordKey(const QString& prefix, const QString& fingerprint);
  QString MigrationPreferenceKey(const QString& file);
  QString ColorBarMigrationPreferenceKey(const QString& fingerprint);
  void MarkLibraryMigrated(const QString& file, const QString& libraryID);
  void MarkColorBarMigrated(const QString& fingerprint, const QString& colorBarID);
  QString MigrationLibraryID(const QString& file);
  void ClearLibraryMigrationRecord(const QString& file);
  bool LibraryWasAlreadyMigrated(const QString& file, qint64 colorCount);
  bool LegacyMigrationLibraryExists(const QString& file, qint64 colorCount);
  bool ColorBarWasAlreadyMigrated(const T7NApp::ColorBarRegistry& colorBars, const QString& fingerprint);
  bool RemoveIncompleteMigration(const QString& file, QString& message);

  // Workspace library lookups (QVDMigrationRecords.cpp).
  bool WorkspaceLibraryIDExists(const QString& libraryID);
  bool WorkspaceLibraryNameExists(const QString& name);
  qint64 WorkspaceLibraryColorCount(const QString& libraryID);
  qint64 RegisteredLibraryColorCount(const QString& libraryID);

  // The two steps of a run (QVDMigrationSteps.cpp).
  bool MigrateLibraries(const QStringList& files, qint64& migrated, qint64& skipped, QString& errorText);
  bool MigrateOneLibrary(const QTemporaryDir& folder, const QString& file, qint64& migrated, qint64& skipped,
                         QString& errorText);
  QString LibraryNameForMigration(const QString& file);
  bool MigrateColorBars(T7NApp::ColorBarRegistry& list, const QList<LegacyColorBar>& colorBars,
                               qint64& migrated, qint64& skipped, QString& errorText);
  QString ColorBarNameForMigration(const T7NApp::ColorBarRegistry& list, const QString& name);
  bool ColorBarNameExists(const T7NApp::ColorBarRegistry& list, const QString& name);

  QVDPortal::PortalClient& mClient;
  QList<QVDMigrationItemPtr> mItems;
  // The scan's cache, by the legacy file's path; guarded because the start-up scan runs on a worker.
  mutable std::mutex mScanLock;
  QHash<QString, LibraryScan> mLibraryScans;
  std::optional<ColorBarScan> mColorBarScan;
};
