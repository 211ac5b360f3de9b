#include <gtest/gtest.h>

#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalClient.h"

namespace {

QVDMigrationItemPtr item(QVDMigrationItem::ItemKinds kind, bool selectable, bool alreadyMigrated = false) {
  auto made = std::make_shared<QVDMigrationItem>();
  made->ItemKind = kind;
  made->Selectable = selectable;
  made->AlreadyMigrated = alreadyMigrated;
  return made;
}

constexpr auto kLibrary = QVDMigrationItem::ItemKinds::Library;
constexpr auto kColorBar = QVDMigrationItem::ItemKinds::ColorBar;

TEST(QVDMigrationInventoryTest, CountsEveryItemWhateverItsStatusUntilARefreshRereadsNothing) {
  const auto inventory = QVDPortal::MigrationInventory();
  EXPECT_EQ(inventory->TotalItemCount(), 0);
  inventory->setItems({item(kLibrary, true), item(kLibrary, false), item(kColorBar, false, true)});
  EXPECT_EQ(inventory->TotalItemCount(), 3);
  EXPECT_EQ(inventory->Items().size(), 3);

  // The one inventory of the run, re-read on every call: the earlier version's readers find
  // nothing yet.
  EXPECT_EQ(QVDPortal::MigrationInventory(), inventory);
  EXPECT_EQ(inventory->TotalItemCount(), 0);
}

TEST(QVDMigrationInventoryTest, AChoiceWithoutAReadyItemStopsAndSaysSo) {
  struct Case {
    const char* what;
    QList<QVDMigrationItemPtr> chosen;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"a missing item", {nullptr}},
      {"items not ready", {item(kLibrary, false), item(kColorBar, false)}},
      {"items already migrated", {item(kLibrary, true, true), item(kColorBar, true, true)}},
  };
  QVDMigrationInventory inventory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString summary = "stale", reason = "stale";
    EXPECT_FALSE(inventory.Migrate(c.chosen, summary, reason));
    EXPECT_EQ(summary, "");
    EXPECT_EQ(reason, "Select at least one library or color bar to migrate.");
  }
}

TEST(QVDMigrationInventoryTest, AReadyItemCannotBeMovedYetAndTheRunStopsWithoutAReason) {
  QVDMigrationInventory inventory;
  QString summary = "stale", reason = "stale";
  EXPECT_FALSE(inventory.Migrate({item(kColorBar, false), item(kLibrary, true)}, summary, reason));
  EXPECT_EQ(summary, "");
  EXPECT_EQ(reason, "");
}

}  // namespace
