#pragma once

#include <QApplication>
#include <memory>

#include "cloud_libraries/TintoryCatalogue.h"
#include "history_values/HistoryValuesSession.h"
#include "platform/WorkPool.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/PortalClient.h"
#include "portal_state/QVDPortalState.h"
#include "storage/T7NApp.h"

class App;

// The program's Qt application: early start-up, and the last stop of every error that escaped
// an event handler, which goes to App::Event_UnhandledException instead of ending the program.
class OrvelApplication : public QApplication {
  Q_OBJECT
public:
  OrvelApplication(int& argc, char** argv);
  ~OrvelApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs the event loop; start-up begins on its first turn. The exit code of the quit.
  int run();

private:
  // The program's state that lives as long as it runs, made before and let go after everything
  // that reads it. The pool that work which pays to split runs on comes first and goes last: it is
  // handed to the history values session, the job store, the portal cache and the report's
  // painters as they are made.
  WorkPool mWork;
  QVDPortal::PortalState mPortalState;
  QVDPortal::HistoryValuesSession mHistoryValues{mPortalState, &mWork};
  T7NApp::JobStore mJobs{mPortalState, &mWork};
  T7NApp::ColorBarRegistry mColorBars{mPortalState};
  // The portal client, made with the state; its workers, the values collection and the uploads
  // that read the store's history among them, stop before the store, the session and the state go.
  QVDPortal::PortalClient mPortalClient{mPortalState};
  QVDPortal::RegisteredColorBars mPortalColorBars{mColorBars};
  Tintory::Catalogue mCloudCatalogue;
  std::unique_ptr<App> mApp;
  std::unique_ptr<QWidget> mMainWindow;
};

// Early start-up, before the event loop: appearance support, file types, the application
// object, the menu bar and the hooks the lower layers call (message window, beep, errors of
// deferred calls). Returns the application object, owned by the caller; `work`, the pool the
// report's picture painters are handed, outlives it, as do the others, `jobs` made with the
// client's state.
std::unique_ptr<App> EarlyStartup(QVDPortal::PortalClient& client, T7NApp::JobStore& jobs,
                                  T7NApp::ColorBarRegistry& colorBars, QVDPortal::RegisteredColorBars& portalColorBars,
                                  WorkPool& work);
