// Speed of taking stock of the earlier version's data: 50 legacy libraries of 200 colours each,
// read the first time (a temporary copy, an open and a count per file) and read again while no
// file changed (the counts kept from the first read). The files live in a temporary home made for
// the run, written with the store's own code.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "portal/PortalClient.h"
#include "portal/QVDMigrationInventory.h"
#include "portal_state/QVDPortal.h"
#include "support/LegacyData.h"
#include "portal_state/QVDPortal.h"
#include "colour_bar_store/ColorBarStore.h"

namespace {

constexpr int kLibraries = 50;
constexpr int kColours = 200;

class LegacyHome {
public:
  static LegacyHome& instance() {
    static LegacyHome home;
    return home;
  }
  bool ready() const { return mReady; }

private:
  LegacyHome() {
    if (!mRoot.isValid()) return;
    Folders::setOverrideRoot(mRoot.path());
    for (int n = 0; n < kLibraries; ++n) {
      if (LegacyData::writeLibrary(QStringLiteral("Legacy %1.vexo").arg(n), kColours - 1).isEmpty()) return;
    }
    mReady = true;
  }
  QTemporaryDir mRoot;
  bool mReady = false;
};

void BM_InventoryFirstScan(benchmark::State& state) {
  if (!LegacyHome::instance().ready()) return state.SkipWithError("The legacy home could not be made.");
  QVDPortal::PortalState portal;  // nobody signed in
  const T7NApp::ColorBarRegistry colorBars(portal);
  QVDPortal::PortalClient client(portal);
  for (auto _ : state) {
    QVDMigrationInventory inventory(client);
    inventory.Refresh(colorBars);
    if (inventory.LocalLibraryCount != kLibraries) return state.SkipWithError("Not every library was listed.");
  }
}
BENCHMARK(BM_InventoryFirstScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InventoryUnchangedScan(benchmark::State& state) {
  if (!LegacyHome::instance().ready()) return state.SkipWithError("The legacy home could not be made.");
  QVDPortal::PortalState portal;  // nobody signed in
  const T7NApp::ColorBarRegistry colorBars(portal);
  QVDPortal::PortalClient client(portal);
  QVDMigrationInventory inventory(client);
  inventory.Refresh(colorBars);
  for (auto _ : state) {
    inventory.Refresh(colorBars);
    if (inventory.LocalLibraryCount != kLibraries) return state.SkipWithError("Not every library was listed.");
  }
}
BENCHMARK(BM_InventoryUnchangedScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
