#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <atomic>
#include <memory>

#include "controls/AppCore.h"
#include "job_history/HistorySalvage.h"
#include "platform/AppVersion.h"

class QWidget;
class T7NDictionary;
namespace Sqlite {
class Connection;
}
namespace T7NApp {
class ColorBarRegistry;
class JobStore;
struct HistoryRecovery;
}
namespace QVDPortal {
class PortalClient;
class PortalState;
class RegisteredColorBars;
}

// The one application object: the preferences, the saved page setup (AppCore) and the version, and the
// application's start-up, shut-down, menu enabling and handling of errors nothing caught.
//
// Start-up (Event_Opening) runs on the event loop's first turn. The two keyed databases open on
// worker threads while the later steps go on; they are handed to storage on the user-interface
// thread before the main window is made, and the event loop never waits for them. Every way out
// goes through quit(): the main window settles the QC panel's unsaved measurements, the portal
// client shuts down, the preferences are saved with the page setup, the other makers'
// instruments are released, then exitRequested asks the event loop to end with the exit code.
class App : public AppCore {
  Q_OBJECT
public:
  // The portal client, with the portal state it reads and fills, the job store made with that
  // state, into which start-up opens the history, the saved colour bars that start-up lists, and
  // the portal's colour bars in them, which the portal's sign-in and sync keep from the
  // application's making to its end; all outlive it. A store made with another state than the
  // client's: UnsupportedOperationException.
  App(QVDPortal::PortalClient& client, T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars,
      QVDPortal::RegisteredColorBars& portalColorBars);
  ~App() override;

  // The application object; NilObjectException before early start-up made it.
  static App& instance();
  static bool exists();

  const AppVersion& version() const { return AppVersion::current(); }
  // nullptr until start-up opened them.
  T7NDictionary* Preferences() const { return mPreferences.get(); }

  // Makes and shows the main window; the program sets it. Unset, the start-up ends where the
  // window would be made and the application quits with 0. The window it answers is titled with
  // MainWindowTitle, and retitled whenever the portal's sync status changes.
  std::function<QWidget*()> MakeMainWindow;
  // "Vexo Orvel 2 (2026.11.13)", followed by " - " and the portal's sync status when there is one.
  static QString MainWindowTitle(QVDPortal::PortalClient& client);

  // The start-up sequence.
  void Event_Opening();
  // The quit request: shuts the portal client down; never cancels the quit.
  bool Event_CancelClosing();
  // Stores the page setup, saves the preferences and releases the other makers' instruments.
  void Event_Closing();
  // Enables the administrator-lock items by the lock's state; the main window also calls it
  // when its page changes.
  void Event_MenuBarSelected();

  // The one way out: the unsaved measurements are settled, the quit request and closing run
  // once, then exitRequested(exitCode).
  void quit(int exitCode = 0);
  bool isQuitting() const { return mQuitting; }
  // The session ends (the system's termination signal, a logout): the same quit with exit code
  // 0, but no box can be shown any more, so unsaved measurements are kept without a question. A
  // box open meanwhile (the quit's own question among them) closes as if dismissed, which keeps
  // what it asked about, and the quit it held up goes on.
  void endSession();
  bool isSessionEnding() const { return mSessionEnding; }
  // A damaged history's jobs are still being copied into the new one, behind the main window.
  bool isRepairingHistory() const { return mHistoryRepairs > 0; }

signals:
  // Start-up reached the main window (or where it would be made).
  void started();
  void exitRequested(int exitCode);

private:
  class DatabaseOpening;

  QVDPortal::PortalClient& mClient;
  QVDPortal::PortalState& mPortal;  // the client's
  T7NApp::JobStore& mJobs;
  T7NApp::ColorBarRegistry& mColorBars;

  bool runStep(const QString& what, const std::function<void()>& step);
  bool openBranding();
  void openPreferences();
  void makeFolders();
  void initializeColourScience();
  void checkAdministratorLock();
  void initializeInstrumentDriver();
  void restorePageSetup();
  void loadServerBookmarks();
  bool passSignInGate();
  void finishWhenDatabasesAreOpen();
  // The history that opened without the check of its pages is checked behind the window; damage
  // found then is handled as at the open.
  // While it runs, and for a while once it found the history sound, the main window's status
  // line says so.
  void checkHistoryBehindWindow(std::shared_ptr<std::atomic<bool>> checkedSound, HistorySalvage::CheckExtent extent);
  void tellHistoryCheck();
  void recoverDamagedHistory();
  // A damaged history kept aside: the new history `newHistory` gives (made on the worker, or the
  // one already open) takes saves at once, while the jobs that still read in the damaged file
  // come over on the worker, told in the repair window, a window of its own, and on the History
  // page; the end is told with how many came back.
  void repairHistory(std::shared_ptr<T7NApp::HistoryRecovery> recovery,
                     std::function<std::shared_ptr<Sqlite::Connection>()> newHistory, bool alreadyInUse);
  void showMainWindow();
  void signInAgain(const QString& message);
  void listCachedPortalLibraries();
  void titleMainWindow(QWidget* window);
  void fail(const QString& what, const QString& reason);

  std::unique_ptr<T7NDictionary> mPreferences;
  std::unique_ptr<DatabaseOpening> mDatabases;
  QThreadPool mWorkers;
  bool mQuitting = false;
  // The check of a history left open by a killed run, behind the window; given up at a quit.
  HistorySalvage::CheckBehindWindow mHistoryCheck;
  enum class HistoryCheckState { None, Running, FoundSound } mHistoryCheckState = HistoryCheckState::None;
  bool mSessionEnding = false;
  int mHistoryRepairs = 0;  // under way
  QList<QPointer<QWidget>> mRepairWindows;  // top-level windows of the repairs, closed at their end
  bool mStarted = false;
  bool mPortalStartsBehindWindow = false;  // started from the offline snapshot, the portal to follow
};
