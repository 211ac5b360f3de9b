// The owner-drawn lists: filling the library colour list from a large library, with and
// without a reference to order by, filling the colour-bar list, and painting one screen of rows.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

#include "BenchColourScience.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NGUI.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"

namespace {

// Entry i depends on i alone, so every run fills from the same colours. Lightness cycles through
// 20 to 89, while a and b swing within plus or minus 60 at unrelated rates: entries 0 and 70 share
// lightness 20 but differ in a and b.
QList<LibraryColors::Colour> library(int count) {
  QList<LibraryColors::Colour> colours;
  for (int i = 0; i < count; ++i) {
    auto colour = std::make_shared<CMLab>(20 + (i % 70), std::sin(i) * 60, std::cos(i * 0.7) * 60,
                                          QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = QStringLiteral("Library colour %1").arg(i);
    colours << colour;
  }
  return colours;
}

// The set is built without random input: patch 85 gets lightness 30 + 25 = 55 and a = 40 - 5 = 35.
// Each sample lies one unit above its reference in lightness and one below in b, so every patch
// has a small, nonzero difference.
std::shared_ptr<PatchSet> bar(int count) {
  auto set = std::make_shared<PatchSet>();
  for (int i = 0; i < count; ++i) {
    auto lab = std::make_shared<CMLab>(30 + (i % 60), 40 - (i % 80), 20, QStringLiteral("D50"), QStringLiteral("2"));
    auto patch = ColorBarPatchDefinition::CreateGenericReference(lab, 100);
    patch->Title = QStringLiteral("Patch %1").arg(i);
    patch->simpleSample = std::make_shared<CMLab>(lab->L() + 1, lab->a(), lab->b() - 1, lab->Illuminant(), lab->Observer());
    patch->ping();
    set->addPatch(patch, false);
  }
  set->Rows = 4;
  return set;
}

// The colours, the reference and the list are made once, before the timed loop, so whatever they
// keep from one fill is there for the next.
void AddWIthFiltersAgainstReference(benchmark::State& state) {
  const auto colours = library(10000);
  const auto reference = std::make_shared<CMLab>(50, 10, 10, QStringLiteral("D50"), QStringLiteral("2"));
  LibraryColors list;
  list.pauseUpdates = true;
  for (auto _ : state) list.AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  state.counters["rows"] = list.RowCount();
}
BENCHMARK(AddWIthFiltersAgainstReference)->Unit(benchmark::kMillisecond);

// A new reading at every fill, as the library lookup's: the colours' Lab values are kept, their
// differences are not.
void AddWIthFiltersAgainstEachNewReading(benchmark::State& state) {
  const auto colours = library(10000);
  LibraryColors list;
  list.pauseUpdates = true;
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Making the reading is part of the timed work. Because i is raised first, the first reading
    // is about (21, 17.7, 37.3).
    const auto reading = std::make_shared<CMLab>(20 + (i % 70), std::sin(i * 0.3) * 60, std::cos(i * 0.9) * 60,
                                                 QStringLiteral("D50"), QStringLiteral("2"));
    list.AddWIthFilters({}, reading, colours, T7NCM::DeltaETypes(state.range(0)));
  }
  state.counters["rows"] = list.RowCount();
}
// The argument is cast to the difference formula, so values 0 and 1 are timed as separate cases.
BENCHMARK(AddWIthFiltersAgainstEachNewReading)->ArgName("formula")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void AddWIthFiltersSearchTextOnly(benchmark::State& state) {
  const auto colours = library(10000);
  LibraryColors list;
  list.pauseUpdates = true;
  // The null reference leaves only the text to select by. Of the 10,000 names, 1,111 contain
  // "colour 1": numbers 1, 10 to 19, 100 to 199 and 1000 to 1999.
  for (auto _ : state) list.AddWIthFilters(QStringLiteral("colour 1"), nullptr, colours, T7NCM::DeltaETypes::CIE2000);
  state.counters["rows"] = list.RowCount();
}
BENCHMARK(AddWIthFiltersSearchTextOnly)->Unit(benchmark::kMillisecond);

void SetPatchSet500(benchmark::State& state) {
  const auto set = bar(500);
  ColorBar list;
  // The same set is handed over each time, so from the second pass on the list already holds it.
  for (auto _ : state) list.setPatchSet(set);
}
BENCHMARK(SetPatchSet500)->Unit(benchmark::kMillisecond);

// One screen of full-size rows, 420 by 752 pixels (eight rows of 94).
void PaintViewportOfRows(benchmark::State& state) {
  ColorBar list;
  list.resize(420, 752);
  list.setDefaultRowHeight(94);
  list.setPatchSet(bar(500));
  QImage screen(420, 752, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&screen);
    for (int row = 0; row < 8; ++row) {
      // Saving and restoring keeps the offsets from adding up: without them row 2 would land at 94
      // + 188 = 282 instead of 188.
      painter.save();
      painter.translate(0, row * 94);
      list.paintRow(painter, QSize(420, 94), row);
      painter.restore();
    }
  }
}
BENCHMARK(PaintViewportOfRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QApplication>(argc, argv); }
