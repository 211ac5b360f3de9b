// The library lookup, shown at the tools panel's size, on a local library of 10,000 colours (Lab
// or spectral): one reading until its colours stand nearest first in the list, and one keystroke
// in the colour search, by CIE2000 and by CMC; each timed until what it changed is drawn. The
// analytics of a reading run after that, outside the time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryLookupControl.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"
#include "portal_state/QVDPortal.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"

namespace {

constexpr int kLibraryColours = 10000;

enum class Kind { Lab, Spectral };

// Colours spread over the gamut; spectra as smooth curves of varying height and slope.
std::shared_ptr<CMColor> colour(int i, Kind kind) {
  const QString name = QStringLiteral("Colour %1").arg(i);
  if (kind == Kind::Lab) {
    auto lab = std::make_shared<CMLab>(20 + (i % 70), std::sin(i) * 60, std::cos(i * 0.7) * 60, QStringLiteral("D50"),
                                       QStringLiteral("2"));
    lab->name = name;
    return lab;
  }
  QList<double> bands;
  for (int band = 0; band < 36; ++band)
    bands << 0.05 + 0.8 * (0.5 + 0.5 * std::sin(i * 0.37 + band * (0.05 + (i % 13) * 0.01)));
  auto spectrum = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  spectrum->name = name;
  return spectrum;
}

// The lookup in a home of its own whose one library holds the 10,000 colours, chosen.
class ShownLookup {
public:
  ShownLookup(Kind kind, T7NCM::DeltaETypes formula)
      : mPreferences(QDir(mHome.path()).filePath(QStringLiteral("Orvel.prefs")), QString()) {
    T7NGUI::loadColors();
    T7NApp::setPreferences(&mPreferences);
    mPreviousFormula = T7NCM::defaultTolerance()->DeltaEType;
    T7NCM::defaultTolerance()->DeltaEType = formula;
    Folders::setOverrideRoot(mHome.path());
    SpotColorLibrary::Init();
    auto library = SpotColorLibrary::createLibrary(QStringLiteral("Large"));
    QList<std::shared_ptr<CMColor>> colours;
    for (int i = 0; i < kLibraryColours; ++i) colours << colour(i, kind);
    QString error;
    if (!library || library->AddColorsToLocalCache(colours, error) != kLibraryColours)
      qFatal("The library could not be filled: %s", qPrintable(error));
    mLookup = std::make_unique<LibraryLookupControl>(mPortal);
    mLookup->resize(1420, 647);
    mLookup->show();
    mLookup->libraryList->listLIbraries(QStringLiteral("Large"));
    while (!mLookup->CurrentLibrary()) QApplication::processEvents();
    QApplication::processEvents();
  }
  ~ShownLookup() {
    mLookup.reset();
    SpotColorLibrary::reset();
    T7NCM::defaultTolerance()->DeltaEType = mPreviousFormula;
    Folders::setOverrideRoot(mPreviousRoot);
    T7NApp::setPreferences(nullptr);
  }

  LibraryLookupControl& lookup() const { return *mLookup; }
  int listed() const { return mLookup->ColorList->RowCount(); }
  // Draws what the step left dirty, as the next pass of the event loop would.
  void draw() const { QCoreApplication::sendPostedEvents(mLookup.get(), QEvent::UpdateRequest); }
  // Lets the work the lookup leaves for later (the analytics of a reading) run outside the time.
  static void settle(benchmark::State& state) {
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }

private:
  QString mPreviousRoot = Folders::overrideRoot();
  QTemporaryDir mHome;
  T7NDictionary mPreferences;
  QVDPortal::PortalState mPortal;  // nobody signed in
  T7NCM::DeltaETypes mPreviousFormula = T7NCM::DeltaETypes::CIE2000;
  std::unique_ptr<LibraryLookupControl> mLookup;
};

cmSpectralSet reading(int i) {
  return cmSpectralSet(QList<std::shared_ptr<cmSpectral>>{std::static_pointer_cast<cmSpectral>(colour(i, Kind::Spectral))});
}

void BM_ReadingToNearestFirstList(benchmark::State& state) {
  ShownLookup shown(Kind(state.range(0)), T7NCM::DeltaETypes(state.range(1)));
  int i = 0;
  for (auto _ : state) {
    shown.lookup().SetMeasurement(reading(++i));
    shown.draw();
    ShownLookup::settle(state);
  }
  state.counters["listed"] = shown.listed();
}

// Each keystroke alternates between narrowing the list to the colours whose name holds a "7"
// and widening it to all of them again, against a reading.
void BM_ColourSearchKeystroke(benchmark::State& state) {
  ShownLookup shown(Kind(state.range(0)), T7NCM::DeltaETypes(state.range(1)));
  shown.lookup().SetMeasurement(reading(1));
  bool narrow = false;
  for (auto _ : state) {
    narrow = !narrow;
    shown.lookup().searchColor->setText(narrow ? QStringLiteral("7") : QString());
    shown.draw();
    ShownLookup::settle(state);
  }
  state.counters["listed"] = shown.listed();
}

// Arguments: colour kind (0 Lab, 1 spectral), formula (0 CIE2000, 1 CMC).
void formulasAndKinds(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"spectral", "formula"});
  for (int kind : {0, 1})
    for (int formula : {0, 1}) benchmark->Args({kind, formula});
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadingToNearestFirstList)->Apply(formulasAndKinds);
BENCHMARK(BM_ColourSearchKeystroke)->Apply(formulasAndKinds);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
