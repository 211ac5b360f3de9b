// Speed of the colour-library store with 200 library files in the user's library folder:
// registering them at start-up, refilling a library list from the registry (which must open no
// file), a batch of 5,000 colours into a new library, and finding the registered file of one
// portal library among them. The files live in a temporary home made for the run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"

namespace {

constexpr int kLibraries = 200;
constexpr int kColoursPerLibrary = 20;
constexpr int kBatch = 5000;

QString libraryName(int n) { return QStringLiteral("Library %1").arg(n, 3, 10, QLatin1Char('0')); }
QString portalName(int n) { return QStringLiteral("Workspace inks %1").arg(n); }
QString portalID(int n) { return QStringLiteral("lib-%1").arg(n); }

std::shared_ptr<CMLab> labColour(int n) {
  auto colour = std::make_shared<CMLab>(20 + n % 70, n % 50 - 25, 30 - n % 60, QStringLiteral("D50"), QStringLiteral("2"));
  colour->name = QStringLiteral("Spot %1").arg(n);
  return colour;
}

std::shared_ptr<cmSpectral> spectralColour(int n) {
  QList<double> reflectances;
  for (int band = 0; band < 36; ++band) reflectances << 0.05 + 0.9 * ((n + band) % 36) / 36.0;
  auto colour = std::make_shared<cmSpectral>(reflectances, QStringLiteral("M1"));
  colour->name = QStringLiteral("Spot %1").arg(n);
  return colour;
}

// The home with its 200 libraries, each a workspace library of the portal holding 20 colours,
// made once for the run.
class LibraryHome {
public:
  static LibraryHome& instance() {
    static LibraryHome home;
    return home;
  }
  bool ready() const { return mReady; }

private:
  LibraryHome() {
    if (!mRoot.isValid()) return;
    Folders::setOverrideRoot(mRoot.path());
    SpotColorLibrary::Init();
    for (int n = 0; n < kLibraries; ++n) {
      auto library = SpotColorLibrary::createLibrary(libraryName(n));
      if (!library || !library->Live()) return;
      QList<std::shared_ptr<CMColor>> colours;
      for (int c = 0; c < kColoursPerLibrary; ++c) colours << labColour(c);
      QString error;
      if (library->AddColorsToLocalCache(colours, error) != kColoursPerLibrary) return;
      if (!library->SetPortalMetadata(portalID(n), QStringLiteral("ws-1"), portalName(n), false, true, QStringLiteral("r1")))
        return;
    }
    mReady = true;
  }
  QTemporaryDir mRoot;
  bool mReady = false;
};

bool prepared(benchmark::State& state) {
  if (LibraryHome::instance().ready()) return true;
  state.SkipWithError("The library home could not be made.");
  return false;
}

void BM_RegisterLibraryFolder(benchmark::State& state) {
  if (!prepared(state)) return;
  for (auto _ : state) {
    SpotColorLibrary::Init();
    benchmark::DoNotOptimize(SpotColorLibrary::UserLibraries().size());
  }
  if (SpotColorLibrary::UserLibraries().size() != kLibraries) state.SkipWithError("Not every library was registered.");
}
BENCHMARK(BM_RegisterLibraryFolder)->Unit(benchmark::kMillisecond);

// A list refilled after a library change: every file and its display name. Under another key
// no file would open, so a name read from a file rather than the registry would come out as
// the file's name and be caught below.
void BM_RefillLibraryList(benchmark::State& state) {
  if (!prepared(state)) return;
  SpotColorLibrary::Init();
  const QString key = LibrarySettings::libraryFileKey();
  LibrarySettings::setLibraryFileKey(QStringLiteral("no file opens with this"));
  QStringList names;
  for (auto _ : state) {
    names.clear();
    for (const QString& file : SpotColorLibrary::ListLibraries(false)) names << SpotColorLibrary::DisplayNameForFile(file);
    benchmark::DoNotOptimize(names);
  }
  LibrarySettings::setLibraryFileKey(key);
  QStringList expected;
  for (int n = 0; n < kLibraries; ++n) expected << portalName(n);
  names.sort();
  expected.sort();
  if (names != expected) state.SkipWithError("A display name did not come from the registry.");
}
BENCHMARK(BM_RefillLibraryList)->Unit(benchmark::kMicrosecond);

// Argument 0: Lab colours; 1: spectral colours.
void BM_AddBatchOfColours(benchmark::State& state) {
  if (!prepared(state)) return;
  QList<std::shared_ptr<CMColor>> batch;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    batch.clear();
    for (int n = 0; n < kBatch; ++n) batch << (state.range(0) == 0 ? std::shared_ptr<CMColor>(labColour(n)) : spectralColour(n));
    const QString file = QDir(SpotColorLibrary::LibraryFolder()).filePath(QStringLiteral("batch %1.vexo").arg(round++));
    SpotColorLibrary library(file);
    QString error;
    state.ResumeTiming();
    if (library.AddColorsToLocalCache(batch, error) != kBatch) state.SkipWithError(qPrintable(error));
    state.PauseTiming();
    library.disconnect();
    QFile::remove(file);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddBatchOfColours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The portal worker looks up the file of one portal library; the last in list order is the worst
// case short of one that is not registered at all, which is the second argument.
void BM_FindRegisteredPortalLibraryFile(benchmark::State& state) {
  if (!prepared(state)) return;
  SpotColorLibrary::Init();
  const QString last = SpotColorLibrary(SpotColorLibrary::ListLibraries(false).constLast(), true).PortalLibraryID;
  const QString sought = state.range(0) == 0 ? last : QStringLiteral("lib-none");
  for (auto _ : state) benchmark::DoNotOptimize(SpotColorLibrary::RegisteredPortalLibraryFile(sought));
  if ((state.range(0) == 0) == SpotColorLibrary::RegisteredPortalLibraryFile(sought).isEmpty())
    state.SkipWithError("The wrong file was found.");
}
BENCHMARK(BM_FindRegisteredPortalLibraryFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
