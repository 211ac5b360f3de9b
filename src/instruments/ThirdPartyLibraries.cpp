/*
 * Turns a library's Windows name into an absolute path under one folder, loads the library from
 * there and hands back the address of an export. The folder is a single setting behind a mutex,
 * read afresh for each path, so a change reaches later lookups only. A missing file and a missing
 * export end in the same exception. A separate pair of functions reads the number that opens a
 * text reply.
 */
#include "instruments/ThirdPartyLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/ProcessState.h"

namespace {
// Library callbacks read the folder on the libraries' own threads.
QMutex folderLock;
QString folderSetting;

double leadingNumber(const QString& reply) {
  // The exponent counts only when digits follow it: "12e3 x" reads as 12000, "12ex" as 12.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch match = number.match(reply);
  return match.hasMatch() ? match.captured().trimmed().toDouble() : 0;
}
}  // namespace

namespace ThirdPartyLibraries {

QString folder() {
  {
    QMutexLocker locked(&folderLock);
    if (!folderSetting.isEmpty()) return folderSetting;
  }
  return QCoreApplication::applicationDirPath();
}

void setFolder(const QString& folder) {
  QMutexLocker locked(&folderLock);
  folderSetting = folder;
}
const ProcessState::OnReset kResetWithTheProcess([] { setFolder({}); });

QString filePath(const QString& libraryName) {
  // Outside Windows a backslash is an ordinary file name character, so QFileInfo would not split
  // off "exact1" without this.
  const QString relative = QString(libraryName).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(relative);
  QString fileName = info.fileName();
#if defined(Q_OS_WIN)
#elif defined(Q_OS_MACOS)
  fileName = QStringLiteral("lib%1.dylib").arg(info.completeBaseName());
#else
  // completeBaseName drops the last suffix only: "VexoUniversalSDK.Wrapper.dll" becomes
  // "libVexoUniversalSDK.Wrapper.so".
  fileName = QStringLiteral("lib%1.so").arg(info.completeBaseName());
#endif
  const QString subFolder = info.path() == QLatin1String(".") ? QString() : info.path();
  return QDir::cleanPath(QDir(folder()).absoluteFilePath(QDir(subFolder).filePath(fileName)));
}

QFunctionPointer resolve(const QString& libraryName, const char* exportName) {
  // QLibrary keeps a loaded library loaded when the object goes, so binding again is cheap.
  QLibrary library(filePath(libraryName));
  QFunctionPointer function = library.load() ? library.resolve(exportName) : nullptr;
  if (!function) {
    throw FunctionNotFoundException(QStringLiteral("The function \"%1\" was not found in the library \"%2\".")
                                        .arg(QLatin1String(exportName), libraryName));
  }
  return function;
}

qint64 leadingWholeNumber(const QString& reply) {
  // Converting a double outside the range of qint64 is undefined.
  const double whole = std::trunc(leadingNumber(reply));
  // 2^63 is exact as a double while the largest qint64 is not, hence >= here; -2^63 itself still
  // fits and is converted.
  const double limit = std::ldexp(1.0, 63);
  if (whole >= limit) return std::numeric_limits<qint64>::max();
  if (whole < -limit) return std::numeric_limits<qint64>::min();
  return qint64(whole);
}

}  // namespace ThirdPartyLibraries
