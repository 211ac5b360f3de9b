#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "instruments/ThirdPartyLibraries.h"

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
