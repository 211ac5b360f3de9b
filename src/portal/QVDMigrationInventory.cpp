#include "portal/QVDMigrationInventory.h"

#include <algorithm>

bool QVDMigrationInventory::Migrate(const QList<QVDMigrationItemPtr>& items, QString& summary, QString& reason) {
  summary.clear();
  reason.clear();
  const bool anyReady = std::any_of(items.begin(), items.end(), [](const QVDMigrationItemPtr& item) {
    return item && item->Selectable && !item->AlreadyMigrated;
  });
  if (!anyReady) {
    reason = QStringLiteral("Select at least one library or color bar to migrate.");
    return false;
  }
  // Moving an item needs the portal's library and colour-bar uploads; the caller reports a stop
  // without a reason as a migration that could not be completed.
  return false;
}
