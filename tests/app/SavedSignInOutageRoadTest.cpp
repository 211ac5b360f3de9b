// The saved sign-in across a portal that stops for real (SIGSTOP): the portal, and each start of
// the program, run in child processes of their own on one home, so that the portal can be
// stopped with requests waiting in it, and a start quit meanwhile, as an operator's would be.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <memory>

#include "PortalStandIn.h"
#include "app/App.h"
#include "app/OrvelApplication.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalSettings.h"
#include "portal_state/QVDPortal.h"
#include "portal_windows/WinPortalLogin.h"
#include "support/ChildProgram.h"
#include "support/TempFolder.h"
#include "ShellObjects.h"

namespace {

// The main window of a child: says each change of the portal's sync status as "status: ".
class SyncStatusReporter : public QWidget {
public:
  explicit SyncStatusReporter(QVDPortal::PortalState& portal) : mPortal(portal) {}

protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowTitleChange) childSays(QStringLiteral("status: ") + mPortal.ContentSyncStatus());
    return QWidget::event(event);
  }

private:
  QVDPortal::PortalState& mPortal;
};

}  // namespace

// The stand-in portal on its data file and port (the arguments); says "listening" once it is.
ORVEL_CHILD_PROGRAM(StoppablePortal) {
  const QStringList arguments = childArguments();
  PortalStandIn portal(arguments.value(0));
  if (!portal.start(quint16(arguments.value(1).toUInt()))) return 1;
  childSays(QStringLiteral("listening"));
  return QCoreApplication::exec();
}

// One start of the program against the portal at the first argument, its requests giving up
// after the second (milliseconds). With "password" as the third, the demo account's password is
// typed in should the sign-in window open; without it that window waits for a user who never
// comes, so a start that gets on without it was signed in by its saved sign-in. It says
// "started" once the main window is up and quits as the user does when told "quit".
ORVEL_CHILD_PROGRAM(SavedSignInStart) {
  const QStringList arguments = childArguments();
  QVDPortal::ConnectionSettings settings;
  settings.baseURL = arguments.value(0);
  settings.publishableKey = QString::fromLatin1(PortalStandIn::kDefaultPublishableKey);
  settings.requestTimeoutMs = arguments.value(1).toInt();
  settings.reachabilityProbeMs = 200;
  settings.quitWaitMs = 2000;
  if (arguments.value(2) == QLatin1String("password")) {
    settings.runEmail = PortalStandIn::kDemoEmail;
    settings.runPassword = PortalStandIn::kDemoPassword;
  }
  QVDPortal::setSettings(settings);
  Credentials::setSystemStoreReachable(false);  // the saved sign-in in the program's own file
  // The shell's portal state, what it makes with it and its client, made before anything reads
  // them and let go after the start.
  QVDPortal::PortalState portal;
  ShellObjects shell{portal};
  // After the store its workers read, so that they stop first.
  QVDPortal::PortalClient portalClient(portal);
  handStoresThePortalState(&portal);
  const auto takeBack = qScopeGuard([] { handStoresThePortalState(nullptr); });
  const std::unique_ptr<App> app = EarlyStartup(portalClient, shell.jobs, shell.colorBars, shell.portalColorBars, shell.work);
  WinPortalLogin::Window::install();
  SyncStatusReporter window(portal);
  app->MakeMainWindow = [&window] { return &window; };
  int exitCode = -1;
  QObject::connect(app.get(), &App::exitRequested, [&exitCode](int code) { exitCode = code; });
  QObject::connect(app.get(), &App::started, [] { childSays(QStringLiteral("started")); });
  onParentCommand([&](const QString& command) {
    if (command == QLatin1String("quit")) app->quit(0);
  });
  app->Event_Opening();
  while (exitCode < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  return exitCode;
}

namespace {

class SavedSignInOutageRoadTest : public TempFolderTest {
protected:
  std::unique_ptr<ChildProgramRun> startProgram(const QString& password = {}) {
    return std::make_unique<ChildProgramRun>(
        "SavedSignInStart", path("home"),
        QStringList{QStringLiteral("http://127.0.0.1:%1").arg(port), QString::number(kTimeoutMs), password});
  }
  // Quits the start as the user would, and waits for its end.
  static void quit(ChildProgramRun& program) {
    program.tell("quit");
    EXPECT_EQ(program.exitCode(30000), 0) << program.output().toStdString();
  }

  static constexpr int kTimeoutMs = 20000;  // longer than the portal stays stopped
  quint16 port = 0;
};

// A start quit while the portal it asks is stopped, then the portal resumed: whatever the portal
// does with what waited in it, the next start is signed in by the saved sign-in, not the password.
TEST_F(SavedSignInOutageRoadTest, AStartQuitWhileThePortalIsStoppedLeavesTheSavedSignInGood) {
  ASSERT_TRUE(QDir().mkpath(path("home")));
  const QString data = path("portal-standin.db");
  {
    PortalStandIn seeding(data);
    ASSERT_TRUE(seeding.start());
    seeding.seedDemo();
    port = seeding.port();
  }
  ChildProgramRun portal("StoppablePortal", path("home"), {data, QString::number(port)});
  ASSERT_TRUE(portal.waitFor("listening")) << portal.output().toStdString();
  {
    const auto first = startProgram("password");
    ASSERT_TRUE(first->waitFor("status: Data synchronized")) << first->output().toStdString();
    quit(*first);
  }
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    portal.stop();
    {
      const auto stopped = startProgram();
      ASSERT_TRUE(stopped->waitFor("started")) << stopped->output().toStdString();
      QTest::qWait(1000);  // the start-up's renewal under way, waiting in the stopped portal
      quit(*stopped);
    }
    portal.resume();
    const auto next = startProgram();
    EXPECT_TRUE(next->waitFor("status: Data synchronized", 30000)) << next->output().toStdString();
    quit(*next);
  }
}

}  // namespace
