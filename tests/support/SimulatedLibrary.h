#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "instruments/ThirdPartyLibraries.h"

// How long each step of a simulated instrument's work takes in tests: short, yet the work still
// happens on the library's own thread.
constexpr int kQuickStepMilliseconds = 5;

// Points the drivers at the stand-ins of the instrument libraries, where the build puts them,
// for as long as it lives.
class StandInLibraryFolder {
public:
  StandInLibraryFolder() : mPrevious(ThirdPartyLibraries::folder()) {
    ThirdPartyLibraries::setFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
  }
  ~StandInLibraryFolder() { ThirdPartyLibraries::setFolder(mPrevious); }
  StandInLibraryFolder(const StandInLibraryFolder&) = delete;
  StandInLibraryFolder& operator=(const StandInLibraryFolder&) = delete;

private:
  QString mPrevious;
};

// One stand-in library, loaded from the folder the drivers use, reached through its test-only
// exports. It is the very library the driver binds, so the two share its state.
class SimulatedLibrary {
public:
  explicit SimulatedLibrary(const char* libraryName)
      : mLibrary(ThirdPartyLibraries::filePath(QLatin1String(libraryName))) {
    EXPECT_TRUE(mLibrary.load()) << mLibrary.errorString().toStdString();
  }

  // Starts the stand-in afresh with an instrument that works quickly, through its test-only
  // exports <prefix>Reset and <prefix>SetDelay.
  void resetQuickly(const char* prefix) {
    call<void (*)()>((QByteArray(prefix) + "Reset").constData())();
    const QByteArray setDelay = QByteArray(prefix) + "SetDelay";
    EXPECT_TRUE(call<bool (*)(const char*, qint32)>(setDelay.constData())("all", kQuickStepMilliseconds));
  }

  template <class Function>
  Function call(const char* name) {
    auto function = reinterpret_cast<Function>(mLibrary.resolve(name));
    EXPECT_TRUE(function) << name;
    return function;
  }

  // The calls the library wrote down, through an export that copies them, one a line, into a
  // buffer: qint64 (char* buffer, qint64 size).
  QStringList calls(const char* exportName) {
    QByteArray buffer(256 * 1024, '\0');
    call<qint64 (*)(char*, qint64)>(exportName)(buffer.data(), buffer.size());
    return QString::fromUtf8(buffer.constData()).split('\n', Qt::SkipEmptyParts);
  }

private:
  QLibrary mLibrary;
};
