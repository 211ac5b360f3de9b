// Start-up to the first window, and the two keyed database opens one after another against both
// at once, as start-up runs them. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>

#include "BenchWorstRun.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/OrvelApplication.h"
#include "colour/T7NCMProfiles.h"
#include "controls/MenuItems.h"
#include "edition/OEMControl.h"
#include "platform/Folders.h"
#include "platform/FreedMemory.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalClient.h"
#include "library_store/SpotColorLibrary.h"
#include "settings/AdminLock.h"
#include "storage/T7NApp.h"

namespace {

// A folder holding both databases, made once.
QString databaseFolder() {
  static QTemporaryDir folder;
  static const bool made = [] {
    T7NApp::OpenColorBarDatabase(folder.path());
    T7NApp::OpenHistoryDatabase(folder.path());
    return true;
  }();
  (void)made;
  return folder.path();
}

void BM_KeyedOpensSerial(benchmark::State& state) {
  const QString folder = databaseFolder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(T7NApp::OpenColorBarDatabase(folder));
    benchmark::DoNotOptimize(T7NApp::OpenHistoryDatabase(folder));
  }
}
BENCHMARK(BM_KeyedOpensSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeyedOpensParallel(benchmark::State& state) {
  const QString folder = databaseFolder();
  for (auto _ : state) {
    auto bars = QtConcurrent::run([folder] { return T7NApp::OpenColorBarDatabase(folder); });
    auto history = QtConcurrent::run([folder] { return T7NApp::OpenHistoryDatabase(folder); });
    benchmark::DoNotOptimize(bars.result());
    benchmark::DoNotOptimize(history.result());
  }
}
BENCHMARK(BM_KeyedOpensParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the event loop's first turn to the first window shown, on a fresh home with a remembered
// sign-in that passes at once (the portal's sign-in window is not part of the figure). The goal
// holds for the slowest start (`worst_ms`), the program's first among them.
void BM_StartUpToFirstWindow(benchmark::State& state) {
  ModalQuestions::setAnswerer([](const ModalQuestions::Question&) { return QVariant(0); });
  WorstPass worst(state);
  for (auto _ : state) {
    QTemporaryDir home;
    Folders::setOverrideRoot(home.path());
    // Each start's own portal state, job store and client, as the shell owns them; the stores read
    // the state before and after the application object, which hands them the same while it lives.
    QVDPortal::PortalState portal;
    T7NApp::JobStore jobs(portal);
    QVDPortal::PortalClient client(portal);
    SpotColorLibrary::setPortalState(&portal);
    portal.setSignedInUser("user-1", "user@example.com");
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = "ws-1";
    portal.setWorkspaces({workspace});
    portal.setSelectedWorkspaceID("ws-1");
    WinPortalLogin::setSignInWindow([](QVDPortal::PortalClient&, const QString&, QWidget*) { return true; });
    std::unique_ptr<QWidget> window;
    {
      WorkPool work;
      T7NApp::ColorBarRegistry colorBars(portal);
      QVDPortal::RegisteredColorBars portalColorBars(colorBars);
      std::unique_ptr<App> app;
      worst.time([&] {
        app = EarlyStartup(client, jobs, colorBars, portalColorBars, work);
        // Waited for in an event loop that sleeps until something happens, as the program's does:
        // turning it without pause took a core from the start-up's own threads on a busy machine.
        QEventLoop waiting;
        app->MakeMainWindow = [&] {
          window = std::make_unique<QWidget>();
          window->show();
          waiting.quit();
          return window.get();
        };
        app->Event_Opening();
        QTimer::singleShot(30000, &waiting, &QEventLoop::quit);
        if (!window) waiting.exec();
      });
      state.PauseTiming();
      app->quit(0);
    }
    MenuItems::setApplicationMenuBar(nullptr);
    MainMenuBar::destroy();
    T7NApp::reset();
    jobs.setHistory(nullptr);
    T7NCM::resetColourManagement();
    AdminLock::reset();
    OEMControl::reset();
    SpotColorLibrary::setPortalState(nullptr);
    state.ResumeTiming();
  }
  Folders::setOverrideRoot({});
}
BENCHMARK(BM_StartUpToFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The allocator kept to the program's few pools, as its start keeps it.
  FreedMemory::keepFewPools();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
