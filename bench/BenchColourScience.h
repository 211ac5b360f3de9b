#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchWorkPool.h"
#include "colour/T7NCMProfiles.h"
#include "platform/FreedMemory.h"
#include "platform/Folders.h"

// Colour management as the program starts it, with every folder under `root`: the shipped
// profiles are copied into the data folder's "cmyk" and loaded.
inline void startColourScience(const QString& root) {
  Folders::setOverrideRoot(root);
  const QString data = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
  const QString cmyk = QDir(data).filePath(QStringLiteral("cmyk"));
  QDir().mkpath(cmyk);
  T7NCM::setSystemFolder(data);
  T7NCM::setCmykFolder(cmyk);
  T7NCM::Initialize();
}

// Runs the benchmarks of a program on the offscreen platform, with colour management started
// under a scratch folder that goes when they end. The allocator is kept to the program's few pools,
// as its start keeps it: work spread over threads waits on them as it does in the program, on the
// program's pool.
template <class Application>
int runBenchmarksWithColourScience(int argc, char** argv) {
  FreedMemory::keepFewPools();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
  const HandedWorkPool work;
  QTemporaryDir root;
  startColourScience(root.path());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
