// The colour-bar builder inside a shown QC panel, on its library colour page: narrowing a
// 5,000-colour library by one keystroke in the search field, and one press that adds 5 colours at
// all 24 tints to a bar of 500 patches; each timed until what it changed is drawn.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMLab.h"
#include "colour/T7NGUI.h"
#include "controls/CheckboxLists.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "qc/ColorTool.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace {

constexpr int kLibraryColours = 5000;
constexpr int kBarPatches = 500;

std::shared_ptr<CMLab> colour(int i, const QString& name) {
  auto lab = std::make_shared<CMLab>(20 + (i % 70), std::sin(i) * 60, std::cos(i * 0.7) * 60, QStringLiteral("D50"),
                                     QStringLiteral("2"));
  lab->name = name;
  return lab;
}

std::shared_ptr<PatchSet> barOf500() {
  auto bar = std::make_shared<PatchSet>();
  for (int i = 0; i < kBarPatches; ++i)
    bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(colour(i, QStringLiteral("Bar patch %1").arg(i)), 100),
                  false);
  return bar;
}

// The panel at its design size, shown with the theme loaded and the builder on its library page,
// in a home of its own whose one library holds 5,000 colours, chosen in the library list.
class ShownBuilder {
public:
  ShownBuilder() : mPreferences(QDir(mHome.path()).filePath(QStringLiteral("Orvel.prefs")), QString()) {
    T7NGUI::loadColors();
    T7NApp::setPreferences(&mPreferences);
    Folders::setOverrideRoot(mHome.path());  // the library folder of its own
    SpotColorLibrary::Init();
    fillLibrary();
    mTool = std::make_unique<ColorTool>(mJobs, mColorBars, mCatalogue);
    mTool->resize(1440, 801);
    mTool->show();
    mTool->PagePanel1()->setCurrentIndex(1);
    builder()->AdditionType()->setCurrentRow(ColorBarBuilder::kLibraryRow);
    QApplication::processEvents();
    SpotLibraryListBox* libraries = builder()->libraryList();
    libraries->setCurrentItem(libraries->findItems(QStringLiteral("Large"), Qt::MatchExactly).value(0));
    QApplication::processEvents();
  }
  ~ShownBuilder() {
    mTool.reset();
    SpotColorLibrary::reset();
    Folders::setOverrideRoot(mPreviousRoot);
    T7NApp::setPreferences(nullptr);
  }

  ColorBarBuilder* builder() const { return mTool->ColorBarBuilder1(); }
  ColorTool& tool() const { return *mTool; }
  int listed() const { return builder()->ColorList()->RowCount(); }

private:
  static void fillLibrary() {
    const auto library = SpotColorLibrary::createLibrary(QStringLiteral("Large"));
    QList<std::shared_ptr<CMColor>> colours;
    for (int i = 0; i < kLibraryColours; ++i) colours << colour(i, QStringLiteral("Library colour %1").arg(i));
    QString error;
    if (!library || library->AddColorsToLocalCache(colours, error) != kLibraryColours)
      qFatal("The library could not be filled: %s", qPrintable(error));
  }

  QTemporaryDir mHome;
  const QString mPreviousRoot = Folders::overrideRoot();
  T7NDictionary mPreferences;
  QVDPortal::PortalState mPortal;  // nobody signed in
  T7NApp::JobStore mJobs{mPortal, HandedWorkPool::handed()};
  T7NApp::ColorBarRegistry mColorBars{mPortal};
  Tintory::Catalogue mCatalogue;
  std::unique_ptr<ColorTool> mTool;
};

// One keystroke typed and the next one taken back, in turn: "colour 12" keeps 111 colours,
// "colour 1" 1,111; timed until the list shows them.
void BM_SearchKeystrokeIn5000Colours(benchmark::State& state) {
  ShownBuilder shown;
  OrvelTextField* search = shown.builder()->searchColor();
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    search->setText(longer ? QStringLiteral("colour 12") : QStringLiteral("colour 1"));
    QApplication::processEvents();
  }
  if (shown.listed() != (longer ? 111 : 1111)) state.SkipWithError("the search kept other colours");
}
BENCHMARK(BM_SearchKeystrokeIn5000Colours)->Unit(benchmark::kMillisecond);

// Five colours at every tint (120 patches) added by one press to a bar of 500, timed until the
// panel has drawn its bar again. Each press starts from a fresh bar of 500, made untimed.
void BM_PressFiveColoursAt24TintsOnto500Patches(benchmark::State& state) {
  ShownBuilder shown;
  ColorBarBuilder* builder = shown.builder();
  builder->searchColor()->setText(QStringLiteral("colour 4"));
  LibraryColors* colours = builder->ColorList();
  for (int row = 0; row < 5; ++row)
    colours->selectionModel()->select(colours->model()->index(row, 0), QItemSelectionModel::Select);
  CheckBoxListMultiple* tints = builder->SelectedSpotTints();
  for (int row = 0; row < tints->count(); ++row) tints->item(row)->setSelected(true);
  emit tints->SelectionCountChanged();
  for (auto _ : state) {
    state.PauseTiming();
    shown.tool().TheColorBar()->setPatchSet(barOf500());
    QApplication::processEvents();
    state.ResumeTiming();
    builder->addToColorBarButton()->Press();
    QApplication::processEvents();
  }
  if (shown.tool().TheColorBar()->RowCount() != kBarPatches + 120) state.SkipWithError("the press added otherwise");
}
BENCHMARK(BM_PressFiveColoursAt24TintsOnto500Patches)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
