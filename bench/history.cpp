// Speed of the job history at 100,000 small saved jobs (BenchHistory.h): saving one job,
// and searching by name, colour and metadata (the criterion query alone and the whole search),
// also while the portal's page of jobs is held: searched again with the same page, and the first
// search after a page arrives.
#include "BenchHistory.h"

namespace {

using namespace BenchHistory;

void SaveJob(benchmark::State& state) {
  const T7NApp::PatchSetPtr job = measuredJob(kJobs + 1);
  QStringList added;
  for (auto _ : state) {
    const T7NApp::PatchSetPtr stored = benchJobs().saveMeasuredJob(job);
    if (!stored)
      state.SkipWithError("saving failed");
    else
      added << stored->ID;
  }
  removeSavedJobs(added);
}

using Pairs = QList<T7NApp::JobHistory::MetadataPair>;

// The whole search beside the portal's page (none: without one); `unmeasured` runs before each
// one, outside the timing.
void Search(benchmark::State& state, const QString& name, const QStringList& colours, const Pairs& metadata,
            const std::function<void()>& unmeasured = {}, const T7NApp::PortalPage& page = std::nullopt) {
  qsizetype found = 0;
  for (auto _ : state) {
    if (unmeasured) {
      state.PauseTiming();
      unmeasured();
      state.ResumeTiming();
    }
    found = T7NApp::JobHistory::Search(benchPortal(),
                                       {{.name = name, .colorNames = colours, .metadata = metadata}}, page)
                .size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["jobs found"] = double(found);
}

template <typename Query>
void Criterion(benchmark::State& state, Query query) {
  qsizetype found = 0;
  for (auto _ : state) {
    found = query().size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["jobs found"] = double(found);
}

// The search while the portal's page of the same search is held, as the history browser runs it:
// with one page throughout (whose jobs the first search after its arrival decoded), or with the
// page arriving anew (its records filed again) before each.
void SearchWithPortalPage(benchmark::State& state, const QString& name, bool newPage) {
  T7NApp::PortalPage page = holdPortalPage();
  if (!newPage) benchPortal().RemoteHistoryJobs(page);
  const auto arrives = [&page] { page = holdPortalPage(); };
  Search(state, name, {}, {}, newPage ? std::function<void()>(arrives) : std::function<void()>(), page);
}
// What the check of each page's cells as it is read costs the whole search: arg 0 switches it off
// on the one connection, arg 1 leaves it on as every connection runs. The cold variants drop the
// cached pages before each search, so that every page is read and checked again.
void SearchWithCellCheck(benchmark::State& state, const QString& name, bool cold) {
  Sqlite::Connection& history = *benchJobs().history();
  history.exec(state.range(0) ? QStringLiteral("PRAGMA cell_size_check=ON") : QStringLiteral("PRAGMA cell_size_check=OFF"));
  history.releaseCachedPages();
  Search(state, name, {}, {}, cold ? std::function<void()>([&history] { history.releaseCachedPages(); }) : std::function<void()>());
  history.exec(QStringLiteral("PRAGMA cell_size_check=ON"));
}
const QStringList kColours{QStringLiteral("pantone 1234 c")};
const Pairs kMetadata{{QStringLiteral("operator"), QStringLiteral("operator 17")}};

}  // namespace

BENCHMARK(SaveJob)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Name, kName, QStringList(), Pairs())->Unit(benchmark::kMillisecond);
// No criterion: what the history browser lists before the user filters.
BENCHMARK_CAPTURE(Search, All, QString(), QStringList(), Pairs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Colour, QString(), kColours, Pairs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Metadata, QString(), QStringList(), kMetadata)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithCellCheck, Name, kName, false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithCellCheck, All, QString(), false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithCellCheck, NameCold, kName, true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithCellCheck, AllCold, QString(), true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithPortalPage, Name, kName, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithPortalPage, All, QString(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchWithPortalPage, NameNewPage, kName, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Criterion, ListWithName, [] {
  return T7NApp::JobHistory::ListWithName(benchPortal(), kName);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Criterion, ListWithColors, [] {
  return T7NApp::JobHistory::ListWithColors(benchPortal(), kColours, false);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Criterion, ListWithMetadata, [] {
  return T7NApp::JobHistory::ListWithMetadata(benchPortal(), kMetadata);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Criterion, ListWithComments, [] {
  return T7NApp::JobHistory::ListWithComments(benchPortal(), QStringLiteral("épreuve"));
})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return runHistoryBenchmarks<QGuiApplication>(argc, argv);
}
