#pragma once

// One reader of outside data driven with arbitrary bytes. A target is written once:
//
//   ORVEL_FUZZ_TARGET(Name) { ...use data and size... }
//
// In the clang fuzzing build (ORVEL_FUZZ_ENGINE) it becomes the libFuzzer entry point, with an
// offscreen application and a scratch folder root created once. In the test build it becomes
// the GoogleTest FuzzCorpus.Name, which feeds every file of fuzz/corpus/Name once under the
// sanitizers, so the committed seeds and every input that once crashed stay covered.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/Folders.h"

namespace FuzzInput {

inline QByteArray bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as the whole content of `name` in the scratch folder root, for readers that take a
// file; the path of that file.
inline QString asFile(const uint8_t* data, size_t size, const QString& name) {
  const QString path = QDir(Folders::overrideRoot()).filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(reinterpret_cast<const char*>(data), qint64(size));
  return path;
}

}  // namespace FuzzInput

#ifdef ORVEL_FUZZ_ENGINE

#include <QGuiApplication>
#include <QTemporaryDir>

#define ORVEL_FUZZ_TARGET(name)                                                           \
  static void name##_OneInput(const uint8_t* data, size_t size);                         \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                         \
    qputenv("QT_QPA_PLATFORM", "offscreen");                                             \
    static QGuiApplication application(*argc, *argv);                                    \
    static QTemporaryDir root;                                                           \
    Folders::setOverrideRoot(root.path());                                               \
    return 0;                                                                            \
  }                                                                                      \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {              \
    name##_OneInput(data, size);                                                         \
    return 0;                                                                            \
  }                                                                                      \
  static void name##_OneInput(const uint8_t* data, size_t size)

#else

#include <QDirIterator>
#include <gtest/gtest.h>

namespace FuzzInput {

// Feeds every file of the target's corpus to it once; a crash or sanitizer report fails the run.
inline void replayCorpus(const char* target, void (*oneInput)(const uint8_t*, size_t)) {
  QDirIterator seeds(QStringLiteral(ORVEL_FUZZ_CORPUS_DIR "/") + QLatin1String(target), QDir::Files);
  int count = 0;
  while (seeds.hasNext()) {
    QFile seed(seeds.next());
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly)) << seed.fileName().toStdString();
    const QByteArray content = seed.readAll();
    SCOPED_TRACE(seed.fileName().toStdString());
    oneInput(reinterpret_cast<const uint8_t*>(content.constData()), size_t(content.size()));
    ++count;
  }
  EXPECT_GT(count, 0) << "no seeds for " << target;
}

}  // namespace FuzzInput

#define ORVEL_FUZZ_TARGET(name)                                                  \
  static void name##_OneInput(const uint8_t* data, size_t size);                \
  TEST(FuzzCorpus, name) { FuzzInput::replayCorpus(#name, &name##_OneInput); }   \
  static void name##_OneInput(const uint8_t* data, size_t size)

#endif
