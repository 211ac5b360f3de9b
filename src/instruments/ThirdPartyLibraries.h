#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/Errors.h"

// A library function that could not be bound: the library file or the export is missing.
// The message names both.
class FunctionNotFoundException : public RuntimeException {
  using RuntimeException::RuntimeException;
};

// Binding of the X-Rite and Konica Minolta instrument libraries. Each function is looked up by
// its export name at the moment it is needed; no handle is kept between calls, so a missing
// library costs nothing until an operation of its family runs.
namespace ThirdPartyLibraries {

// The folder the libraries are loaded from: the program's folder unless a folder was set.
QString folder();
// An empty folder goes back to the program's folder.
void setFolder(const QString& folder);

// The absolute path of a library given by its Windows name ("eXact2.dll", "exact1\eXact.dll"):
// on Linux "<folder>/libeXact2.so" and "<folder>/exact1/libeXact.so". Libraries are only ever
// loaded from this path, never through the system's search path.
QString filePath(const QString& libraryName);

// The address of the export, or FunctionNotFoundException naming the export and the library.
QFunctionPointer resolve(const QString& libraryName, const char* exportName);

template <class Function>
Function bind(const QString& libraryName, const char* exportName) {
  return reinterpret_cast<Function>(resolve(libraryName, exportName));
}

// The whole part of the number at the start of a library's reply, after leading blanks ("1.9 mm"
// gives 1), truncated toward zero; 0 when the reply does not start with a number. A number
// beyond the range of qint64 gives the nearest end of that range.
qint64 leadingWholeNumber(const QString& reply);

}  // namespace ThirdPartyLibraries
