#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// The part of the application object that the windows below the shell use: the saved page
// setup and the handler of failures that no handler caught. The shell's `App` derives from it
// and is its one instance, so the program still has one application object; current() reaches
// it from here.
class AppCore : public QObject {
  Q_OBJECT
public:
  AppCore();
  ~AppCore() override;

  // The application object; nullptr before the shell made it (and in tests of lower libraries).
  static AppCore* current();

  // None until a page setup was made or restored.
  std::optional<QPageLayout>& SavedPrinterSetup() { return mSavedPrinterSetup; }

  // Writes "app.unhandledexception: <message>" and then the stack to the debug log and answers
  // true: the program goes on. Needs no application object, so a handler below the shell can
  // hand it a failure at any time.
  static bool Event_UnhandledException(const QString& message, const QStringList& stack);
  static bool Event_UnhandledException(const std::exception& error);

protected:
  std::optional<QPageLayout> mSavedPrinterSetup;
};
