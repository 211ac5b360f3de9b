#include "app/OrvelApplication.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "app/App.h"
#include "app/MainGUI.h"
#include "app/MainMenuBar.h"
#include "app/TerminationSignals.h"
#include "controls/BoundaryStyle.h"
#include "controls/FileTypes.h"
#include "controls/MenuItems.h"
#include "graphs/ReportPictures.h"
#include "instruments/DeferredCalls.h"
#include "platform/SystemBeep.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/WinPortalLogin.h"
#include "qc/MessageBoxWindow.h"
#include "analytics/GA4Settings.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintoryThread.h"

std::unique_ptr<App> EarlyStartup(QVDPortal::PortalClient& client, T7NApp::JobStore& jobs,
                                  T7NApp::ColorBarRegistry& colorBars, QVDPortal::RegisteredColorBars& portalColorBars,
                                  WorkPool& work) {
  FileTypes::_Initialize();
  GA4::setSettings(GA4::SettingsFromEnvironment());
  Tintory::setSettings(Tintory::SettingsFromEnvironment());
  auto app = std::make_unique<App>(client, jobs, colorBars, portalColorBars);
  MainMenuBar* bar = MainMenuBar::instance();
  MenuItems::setApplicationMenuBar(bar);
  App* application = app.get();
  QObject::connect(MenuItems::find(QStringLiteral("FileQuit")), &QAction::triggered, application,
                   [application] { application->quit(0); });
  // Owned by the application object: the default handling returns when it goes.
  QObject::connect(new TerminationSignals(application), &TerminationSignals::received, application,
                   &App::endSession);
  for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    QObject::connect(menu, &QMenu::aboutToShow, application, &App::Event_MenuBarSelected);
  MenuItems::enableBeforeShortcuts();
  MessageBoxWindow::install();
  ReportPictures::install(&work);
  SystemBeep::setSounder(&QApplication::beep);
  DeferredCalls::setUnhandledErrorHandler(
      [application](const std::exception& error) { application->Event_UnhandledException(error); });
  return app;
}

OrvelApplication::OrvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Vexo Orvel 2"));
  setApplicationVersion(AppVersion::current().ShortVersion);
  // Every way out goes through the application object's quit; the sign-in window closing before
  // the main window opens is not one.
  setQuitOnLastWindowClosed(false);
  // The platform's own controls with outlines that can be found in either appearance.
  BoundaryStyle::install();
  QVDPortal::setSettings(QVDPortal::SettingsFromEnvironment());
  // The run-only password lives in the settings alone, not in programs this one starts.
  qunsetenv("ORVEL_PORTAL_PASSWORD");
  // The portal cache, made beside the state with the pool its large documents are read on.
  mPortalState.setCache(std::make_shared<QVDCache>(&mWork));
  mApp = EarlyStartup(mPortalClient, mJobs, mColorBars, mPortalColorBars, mWork);
  // The program's own sign-in window; tests of the start-up install theirs over EarlyStartup.
  WinPortalLogin::Window::install();
  mApp->MakeMainWindow = [this] {
    mMainWindow = std::make_unique<Shell::MainGUI>(mPortalClient, mHistoryValues, mJobs, mColorBars, mCloudCatalogue);
    // A quit from the menu closes the window too, so that it lets go of the instrument.
    connect(mApp.get(), &App::exitRequested, mMainWindow.get(), &QWidget::close);
    mMainWindow->show();
    return mMainWindow.get();
  };
  connect(mApp.get(), &App::exitRequested, this, &QCoreApplication::exit, Qt::QueuedConnection);
  // A quit that does not come through the application object (the session manager ending the
  // session) still closes it, with no box shown any more.
  connect(this, &QCoreApplication::aboutToQuit, mApp.get(), [this] { mApp->endSession(); });
  // Asked to save before a logout, which may still be cancelled: unsaved measurements are kept.
  connect(this, &QGuiApplication::commitDataRequest, mApp.get(), [] {
    if (Shell::MainGUI* window = Shell::MainGUI::current()) window->keepUnsavedMeasurements();
  });
}

OrvelApplication::~OrvelApplication() {
  mMainWindow.reset();
  DeferredCalls::setUnhandledErrorHandler({});
  MenuItems::setApplicationMenuBar(nullptr);
  MainMenuBar::destroy();
  mApp.reset();
  // The loader would otherwise stop only after the catalogue it fills has gone.
  TintoryThread::Shutdown();
}

bool OrvelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    if (App::exists()) App::instance().Event_UnhandledException(error);
    return true;
  }
}

int OrvelApplication::run() {
  QTimer::singleShot(0, mApp.get(), &App::Event_Opening);
  return exec();
}
