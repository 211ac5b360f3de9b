// Speed of the library page's file work on 10,000 colours: reading a library file picked for an
// import (opened untrusted, every record checked for repeats and copied), and pasting the colour
// clipboard text of 10,000 Lab colours into a local library. The files live in a temporary home
// made for the run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "libraries/LibraryFilesClipboard.h"
#include "libraries/LibraryFilesImport.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"

namespace {

constexpr int kColours = 10000;

std::shared_ptr<CMColor> colour(int n) {
  if (n % 2 == 0) {
    auto lab = std::make_shared<CMLab>(20 + n % 70, n % 50 - 25, 30 - n % 60, QStringLiteral("D50"), QStringLiteral("2"));
    lab->name = QStringLiteral("Spot %1").arg(n);
    return lab;
  }
  QList<double> reflectances;
  for (int band = 0; band < 36; ++band) reflectances << 0.05 + 0.9 * ((n + band) % 36) / 36.0;
  auto spectral = std::make_shared<cmSpectral>(reflectances, QStringLiteral("M1"));
  spectral->name = QStringLiteral("Spot %1").arg(n);
  return spectral;
}

// A home of its own with the store started on it.
struct Home {
  Home() {
    Folders::setOverrideRoot(root.path());
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
  }
  ~Home() { SpotColorLibrary::reset(); }
  QString file(const QString& name) const { return QDir(root.path()).filePath(name); }
  QTemporaryDir root;
};

// A library file of 10,000 colours, half Lab and half spectral, each with its own identifier.
void BM_ImportReadOfALibraryFile(benchmark::State& state) {
  Home home;
  const QString picked = home.file("Picked.vexo");
  {
    SpotColorLibrary library(picked, false);
    QList<std::shared_ptr<CMColor>> colours;
    for (int n = 0; n < kColours; ++n) colours << colour(n);
    QString error;
    if (library.AddColorsToLocalCache(colours, error) != kColours) state.SkipWithError(error.toUtf8().constData());
  }
  for (auto _ : state) {
    const auto read = LibraryFilesImport::ImportableColors(picked);
    if (read.colours.size() != kColours) state.SkipWithError("not every colour was read");
    benchmark::DoNotOptimize(read.colours.data());
  }
}
BENCHMARK(BM_ImportReadOfALibraryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The copy of 10,000 Lab colours pasted into a new local library: the text read, every colour
// stored one by one.
void BM_PasteIntoALocalLibrary(benchmark::State& state) {
  Home home;
  QList<std::shared_ptr<CMColor>> copied;
  for (int n = 0; n < kColours; ++n) copied << colour(2 * n);
  const QLocale locale(QLocale::German, QLocale::Germany);
  const QString text = LibraryFilesClipboard::colourClipboardText(copied, QStringLiteral("D50"), QStringLiteral("2"), locale);
  int run = 0;
  for (auto _ : state) {
    SpotColorLibrary library(home.file(QStringLiteral("Pasted %1.vexo").arg(++run)), false);
    const auto lines = LibraryFilesClipboard::readPastedLines(text, locale);
    const auto refusal = LibraryFilesClipboard::addPastedColours(library, lines.value_or(QList<LibraryFilesClipboard::PastedLab>()));
    if (refusal || library.Colors.size() != kColours) state.SkipWithError("not every colour was stored");
  }
}
BENCHMARK(BM_PasteIntoALocalLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
