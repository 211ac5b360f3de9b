#pragma once

#include <QList>
#include <QString>
#include <memory>

// One custom library or colour bar of the previous major version.
struct QVDMigrationItem {
  enum class ItemKinds { Library = 0, ColorBar = 1 };

  bool AlreadyMigrated = false;  // already moved into the workspace selected at the refresh
  qint64 DecodedCount = 0;       // the colours or patches that could be read
  QString DisplayName;
  ItemKinds ItemKind = ItemKinds::Library;
  bool Selectable = false;  // ready to migrate; only such items may be chosen
  QString Status;           // in words, why the item is ready or not
};
using QVDMigrationItemPtr = std::shared_ptr<QVDMigrationItem>;

// What can be moved from the previous major version into the selected portal workspace.
class QVDMigrationInventory {
public:
  // Reads that version's data afresh. Its readers are not built yet, so nothing is found.
  void Refresh() { mItems.clear(); }
  // The inventory's own items, libraries first.
  QList<QVDMigrationItemPtr> Items() const { return mItems; }
  // Moves the chosen items that are ready into the selected workspace, libraries first: true
  // with a summary for the user, or false with the reason, which may be empty. Until the portal's
  // uploads exist every run that has a ready item stops without a reason.
  bool Migrate(const QList<QVDMigrationItemPtr>& items, QString& summary, QString& reason);
  // Libraries and colour bars together, whatever their status.
  qint64 TotalItemCount() const { return mItems.size(); }

  // Stands for what a refresh finds (tests, until the readers exist).
  void setItems(const QList<QVDMigrationItemPtr>& items) { mItems = items; }

private:
  QList<QVDMigrationItemPtr> mItems;
};
