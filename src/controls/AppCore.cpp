#include "controls/AppCore.h"

#include <QDebug>
#include <cstdlib>
#include <execinfo.h>

namespace {

AppCore* theApp = nullptr;

// The call stack where the error was caught, one entry per frame.
QStringList callStack() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  QStringList stack;
  for (int i = 0; symbols && i < count; ++i) stack.append(QString::fromLocal8Bit(symbols[i]));
  free(symbols);
  return stack;
}

}  // namespace

// The first one made is the application object; the shell refuses a second.
AppCore::AppCore() {
  if (!theApp) theApp = this;
}

AppCore::~AppCore() {
  if (theApp == this) theApp = nullptr;
}

AppCore* AppCore::current() { return theApp; }

bool AppCore::Event_UnhandledException(const QString& message, const QStringList& stack) {
  qWarning().noquote() << QStringLiteral("app.unhandledexception: ") + message;
  qWarning().noquote() << stack.join(u'\n');
  return true;
}

bool AppCore::Event_UnhandledException(const std::exception& error) {
  return Event_UnhandledException(QString::fromUtf8(error.what()), callStack());
}
