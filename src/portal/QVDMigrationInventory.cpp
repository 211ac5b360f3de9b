// The inventory of the previous version's libraries and colour bars, and the run that migrates
// the chosen ones into the selected workspace.

#include "portal/QVDMigrationInventory.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/PatchSet.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal_state/QVDPortal.h"

// Builds the list of legacy libraries and colour bars offered for migration, and vets the chosen
// ones before the two migration steps run. Refresh scans the files first, then turns the cached
// results into items, and setStatus words each opened item's state and decides whether it may be
// chosen. The scan cache is shared with a worker thread, so both loaders copy from it under
// mScanLock and judge the items after releasing it. Migrate filters on Selectable again and reads
// the selected workspace itself instead of using the destination Refresh stored.
QVDMigrationInventory::QVDMigrationInventory(QVDPortal::PortalClient& client) : mClient(client) {}
QVDMigrationInventory::~QVDMigrationInventory() = default;

// --- Refresh -------------------------------------------------------------------------------------

void QVDMigrationInventory::Refresh(const T7NApp::ColorBarRegistry& colorBars) {
  // Reset ahead of the try because the loaders only append and increment. If one of them throws,
  // the items loaded so far stay listed, but the destination is marked not eligible.
  LocalLibraryCount = 0;
  ColorBarCount = 0;
  mItems.clear();
  DestinationIsEligible = false;
  try {
    // Must come before the loaders: they take their counts and records from the scan cache alone.
    ScanSources();
    LoadLibraryItems();
    LoadColorBarItems(colorBars);
    const std::shared_ptr<QVDWorkspace> workspace = mClient.portal().SelectedWorkspace();
    DestinationWorkspaceID = workspace ? workspace->ID : QString();
    DestinationWorkspaceName = workspace ? workspace->DisplayName : QString();
    DestinationIsEligible = workspace && workspace->CanModifyLibraries;
  } catch (const std::exception&) {
    DestinationIsEligible = false;
  }
}

// Expects the counts and AlreadyMigrated to be filled in. A library with 120 of 120 colours read
// is "Ready"; 118 of 120 gives "Could read 118 of 120 colors" and cannot be chosen. A source count
// of -1 with 40 colours read is a damaged library that can be chosen; -1 with none read falls
// through to "No colors found".
void QVDMigrationInventory::setStatus(QVDMigrationItem& item) {
  const bool library = item.ItemKind == QVDMigrationItem::ItemKinds::Library;
  const qint64 n = item.DecodedCount, m = item.SourceCount;
  if (library && m < 0 && n > 0) {
    // The colour table could not be counted, yet colours read: the file is damaged, and what it
    // still gives may be taken.
    item.Status = item.AlreadyMigrated ? QStringLiteral("Already migrated")
                                       : QStringLiteral("Damaged file: %1 colors can be read").arg(n);
    item.Selectable = !item.AlreadyMigrated;
    return;
  }
  if (m <= 0)
    item.Status = library ? QStringLiteral("No colors found") : QStringLiteral("No patches found");
  else if (n != m)
    item.Status = QStringLiteral("Could read %1 of %2 %3").arg(n).arg(m).arg(library ? "colors" : "patches");
  else
    item.Status = item.AlreadyMigrated ? QStringLiteral("Already migrated") : QStringLiteral("Ready");
  // Decided by comparing the text set above, so rewording "Ready" there without changing it here
  // would leave every undamaged item unselectable.
  item.Selectable = item.Status == QLatin1String("Ready");
}

void QVDMigrationInventory::LoadLibraryItems() {
  QList<std::pair<QString, LibraryScan>> scans;
  {
    // Held only while the results are copied: judging an item afterwards reads preferences and may
    // open a library database, which should not keep a scan on another thread waiting.
    const std::lock_guard lock(mScanLock);
    for (const QString& file : LegacyLibraryFiles()) {
      const auto found = mLibraryScans.constFind(file);
      if (found != mLibraryScans.constEnd()) scans.append({file, *found});
    }
  }
  for (const auto& [file, scan] : scans) {
    auto item = std::make_shared<QVDMigrationItem>();
    item->ItemKind = QVDMigrationItem::ItemKinds::Library;
    item->SourceFile = file;
    item->DisplayName = SourceLibraryName(file);
    // The item is still listed so that the user sees the reason; Selectable keeps its default of
    // false, so it cannot be migrated.
    if (!scan.opened) {
      item->Status = QStringLiteral("Could not be opened");
    } else {
      item->SourceCount = scan.sourceCount;
      item->DecodedCount = scan.decodedCount;
      // The decoded count is compared, not the source count: for a damaged library whose source
      // count is -1, a copy with all 40 readable colours counts as complete.
      item->AlreadyMigrated = LibraryWasAlreadyMigrated(file, scan.decodedCount);
      setStatus(*item);
    }
    mItems.append(item);
    ++LocalLibraryCount;
  }
}

void QVDMigrationInventory::LoadColorBarItems(const T7NApp::ColorBarRegistry& colorBars) {
  QStringList records;
  {
    const std::lock_guard lock(mScanLock);
    if (mColorBarScan) records = mColorBarScan->records;
  }
  for (const QString& data : records) {
    // Blank records and text that is not a JSON object produce no item and are not counted.
    if (data.trimmed().isEmpty()) continue;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) continue;
    const QJsonObject record = document.object();
    auto item = std::make_shared<QVDMigrationItem>();
    try {
      item->ColorBar = std::make_shared<PatchSet>(&record, false);
    } catch (const std::exception&) {
      continue;  // a record that cannot become a colour bar is not offered
    }
    item->ItemKind = QVDMigrationItem::ItemKinds::ColorBar;
    // Hashes the stored text exactly as read. Two records with identical text share a fingerprint,
    // and so one migration record per workspace.
    item->ColorBarFingerprint =
        QString::fromLatin1(QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString name = item->ColorBar->Name.trimmed();
    item->DisplayName = name.isEmpty() ? QStringLiteral("Untitled color bar") : name;
    item->SourceCount = RawColorBarPatchCount(&record);
    item->DecodedCount = item->ColorBar->count();
    // Not a pure query: it can delete an outdated migration record from the preferences.
    item->AlreadyMigrated = ColorBarWasAlreadyMigrated(colorBars, item->ColorBarFingerprint);
    setStatus(*item);
    mItems.append(item);
    ++ColorBarCount;
  }
}

// Counts consecutive keys from patch_0 and stops at the first gap: patch_0, patch_1 and patch_3
// give 2.
qint64 QVDMigrationInventory::RawColorBarPatchCount(const QJsonObject* record) {
  if (!record) return 0;
  qint64 count = 0;
  while (record->contains(QStringLiteral("patch_") + QString::number(count))) ++count;
  return count;
}

// --- The run -------------------------------------------------------------------------------------

bool QVDMigrationInventory::Migrate(T7NApp::ColorBarRegistry& list, const QList<QVDMigrationItemPtr>& items,
                                    QString& summary, QString& errorText) {
  summary.clear();
  errorText.clear();
  try {
    // Holding the shared pointer for the whole run means the summary names the workspace checked
    // here, even if another is selected meanwhile.
    const std::shared_ptr<QVDWorkspace> workspace = mClient.portal().SelectedWorkspace();
    if (!workspace) {
      errorText = QStringLiteral("Select a workspace before migrating Vexo Orvel 1 data.");
      return false;
    }
    if (!workspace->CanModifyLibraries) {
      errorText = QStringLiteral("Your workspace is not currently available for library changes. Refresh your "
                                 "account access, then try again.");
      return false;
    }
    QStringList libraries;
    QList<LegacyColorBar> colorBars;
    for (const QVDMigrationItemPtr& item : items) {
      // Null, unready and already migrated items are passed over silently; they do not enter the
      // skipped count in the summary.
      if (!item || !item->Selectable || item->AlreadyMigrated) continue;
      if (item->ItemKind == QVDMigrationItem::ItemKinds::Library && !item->SourceFile.isEmpty())
        libraries << item->SourceFile;
      else if (item->ItemKind == QVDMigrationItem::ItemKinds::ColorBar && item->ColorBar)
        colorBars.append({item->ColorBar, item->ColorBarFingerprint});
    }
    if (libraries.isEmpty() && colorBars.isEmpty()) {
      errorText = QStringLiteral("Select at least one library or color bar to migrate.");
      return false;
    }
    qint64 librariesMigrated = 0, librariesSkipped = 0, barsMigrated = 0, barsSkipped = 0;
    // The first failure ends the run. When the colour bars fail, whatever the library step did
    // stays done, and the caller gets the error without a summary.
    if (!MigrateLibraries(libraries, librariesMigrated, librariesSkipped, errorText)) return false;
    if (!MigrateColorBars(list, colorBars, barsMigrated, barsSkipped, errorText)) return false;
    summary = QStringLiteral("%1 libraries and %2 color bars were migrated to %3.")
                  .arg(librariesMigrated)
                  .arg(barsMigrated)
                  .arg(workspace->DisplayName);
    if (librariesSkipped + barsSkipped > 0) {
      summary += QStringLiteral("\n\n%1 selected items were already present or could not be read, so they were "
                                "skipped.")
                     .arg(librariesSkipped + barsSkipped);
    }
    // Reached only on success. The items here keep their old status until Refresh is called again.
    mClient.portal().BeginBackgroundRefresh();
    return true;
  } catch (const std::exception& error) {
    const QString message = QString::fromUtf8(error.what()).trimmed();
    errorText = message.isEmpty() ? QStringLiteral("The migration could not be completed.") : message;
    return false;
  }
}
