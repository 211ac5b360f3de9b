// The program against a portal that goes away, stalls or fails, each start in a child process of
// its own on one home, so that a start can be killed and the next one finds what it left; the
// stand-in portal lives on in this process between the starts.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QScopeGuard>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "PortalStandIn.h"
#include "TestCertificate.h"
#include "app/App.h"
#include "app/OrvelApplication.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/CredentialStore.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal_state/QVDPortal.h"
#include "portal_windows/WinPortalLogin.h"
#include "support/ChildProgram.h"
#include "support/MeasuredJob.h"
#include "storage/T7NApp.h"
#include "support/TempFolder.h"
#include "ShellObjects.h"

namespace {

// The main window of a child: says each change of its title as "status: " and the portal's
// status, the part of the title that tells how the portal is.
class TitleReporter : public QWidget {
public:
  explicit TitleReporter(QVDPortal::PortalState& portal) : mPortal(portal) {}

protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowTitleChange) childSays(QStringLiteral("status: ") + mPortal.ContentSyncStatus());
    return QWidget::event(event);
  }

private:
  QVDPortal::PortalState& mPortal;
};

// Says the status once no portal work runs or waits, so that it is the last word of the work.
void sayOnceSettled(QVDPortal::PortalClient& client) {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &client] {
    if (QVDPortal::GeneralWorker(client) || QVDPortal::ContentSyncPending(client) ||
        QVDPortal::ManagedVariantPrefetchPending(client))
      return;
    childSays(QStringLiteral("settled: ") + client.portal().ContentSyncStatus());
    poll->deleteLater();
  });
  poll->start(50);
}

}  // namespace

// One start of the program: the portal's address, key, request time-out and the certificate file of
// its downloads as its arguments, the
// run-only sign-in of the demo account for a first start, secrets in the program's own file. It
// says "started" once the main window is up, then does what the parent tells it: "save NAME" a
// measured job ("saved: NAME", "not saved: NAME"), "cmc" to choose Delta E CMC 1:1 as the settings window
// does ("changed"), "delta-e" to say the Delta E method in force, "refresh" as Refresh access
// does, "settle" to say the status once the portal's worker has nothing more to do ("settled: ").
// It says "history changed" each time the history is told to reload.
ORVEL_CHILD_PROGRAM(PortalOutageStart) {
  const QStringList arguments = childArguments();
  QVDPortal::ConnectionSettings settings;
  settings.baseURL = arguments.value(0);
  settings.publishableKey = arguments.value(1);
  settings.requestTimeoutMs = arguments.value(2).toInt();
  settings.caFile = arguments.value(3);
  settings.reachabilityProbeMs = 200;
  settings.runEmail = PortalStandIn::kDemoEmail;
  settings.runPassword = PortalStandIn::kDemoPassword;
  QVDPortal::setSettings(settings);
  Credentials::setSystemStoreReachable(false);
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
  TitleReporter window(portal);
  app->MakeMainWindow = [&window] { return &window; };
  int exitCode = -1;
  QObject::connect(app.get(), &App::exitRequested, [&exitCode](int code) { exitCode = code; });
  QObject::connect(app.get(), &App::started, [] { childSays(QStringLiteral("started")); });
  // A message the program tells is said, not left waiting for a click.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question& question) {
    if (question.kind != QLatin1String("message")) return question.showModal();
    childSays(QStringLiteral("told: ") + QString(question.text).replace('\n', ' '));
    return QVariant(0);
  });
  QVDPortal::setHistoryListener(portalClient, {.Changed = [] { childSays(QStringLiteral("history changed")); }});
  onParentCommand([&](const QString& command) {
    if (command.startsWith(QLatin1String("save "))) {
      const QString name = command.mid(5);
      childSays((MeasuredJob::saved(shell.jobs, name) ? QStringLiteral("saved: ") : QStringLiteral("not saved: ")) +
                name);
    } else if (command == QLatin1String("cmc")) {
      T7NCM::defaultTolerance()->DeltaEType = T7NCM::DeltaETypes::CMC;
      T7NApp::save();
      QVDPortal::QueueWorkspaceSettingsSave(portalClient);
      childSays(QStringLiteral("changed"));
    } else if (command == QLatin1String("delta-e")) {
      childSays(QStringLiteral("delta-e: %1").arg(qint64(T7NCM::defaultTolerance()->DeltaEType)));
    } else if (command == QLatin1String("refresh")) {
      portal.BeginBackgroundRefresh();
    } else if (command == QLatin1String("settle")) {
      sayOnceSettled(portalClient);
    }
  });
  app->Event_Opening();
  while (exitCode < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  return exitCode;
}

namespace {

class PortalOutageRoadTest : public TempFolderTest {
protected:
  // A new home with a new stand-in portal holding the demo account, and with `libraries` the
  // demo's libraries, served over HTTPS as the run build's stand-in serves them.
  void freshHome(const QString& name, bool libraries = false) {
    home = path(name);
    ASSERT_TRUE(QDir().mkpath(home));
    portal = std::make_unique<PortalStandIn>(QDir(home).filePath("portal-standin.db"));
    ASSERT_TRUE(portal->start());
    demo = portal->seedDemo();
    port = portal->port();
    caFile.clear();
    if (!libraries) return;
    portal->seedDemoLibraries(demo.workspaceID);
    const TestCertificate certificate = TestCertificate::make();
    ASSERT_TRUE(portal->startDownloads(certificate.certificate, certificate.key));
    caFile = QDir(home).filePath("portal-downloads-ca.pem");
    QFile trusted(caFile);
    ASSERT_TRUE(trusted.open(QIODevice::WriteOnly) && trusted.write(certificate.certificate.toPem()) > 0);
  }
  // The stand-in again, on its port and with its data, after it was stopped.
  void restartPortal() {
    portal = std::make_unique<PortalStandIn>(QDir(home).filePath("portal-standin.db"));
    ASSERT_TRUE(portal->start(port));
  }

  // A start whose requests give up after `timeoutMs` without an answer.
  std::unique_ptr<ChildProgramRun> startProgram(int timeoutMs = 5000) {
    return std::make_unique<ChildProgramRun>("PortalOutageStart", home,
                                             QStringList{QStringLiteral("http://127.0.0.1:%1").arg(port),
                                                         QString::fromLatin1(PortalStandIn::kDefaultPublishableKey),
                                                         QString::number(timeoutMs), caFile});
  }

  // A first start signs in and syncs, which leaves the saved sign-in and the offline snapshot.
  void signInOnce() {
    const auto first = startProgram();
    ASSERT_TRUE(first->waitFor("status: Data synchronized")) << first->output().toStdString();
    first->kill();
  }

  qsizetype requestsOf(const QByteArray& method, const QString& path) const {
    const auto requests = portal->requests();
    return std::count_if(requests.begin(), requests.end(), [&](const PortalStandIn::Request& request) {
      return request.method == method && request.path.contains(path);
    });
  }
  qsizetype uploads() const { return requestsOf("POST", "/qc-jobs"); }
  // The reachability probes: the workspace list asked without a sign-in.
  qsizetype probes() const {
    const auto requests = portal->requests();
    return std::count_if(requests.begin(), requests.end(), [](const PortalStandIn::Request& request) {
      return request.method == "GET" && request.path.contains("/v1/workspaces") &&
             !request.headers.contains("authorization");
    });
  }

  QString home;
  QString caFile;
  PortalStandIn::Demo demo;
  std::unique_ptr<PortalStandIn> portal;
  quint16 port = 0;
};

// A job measured while the portal is away or failing is kept with the workspace and creator last
// known, and reaches the portal once, when it answers again: at Refresh access in the same run,
// or at the next start.
TEST_F(PortalOutageRoadTest, AJobSavedOfflineReachesThePortalOnceWhenItAnswersAgain) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::function<void()> mend;
    bool refreshInTheSameRun;
  };
  const auto stop = [this] { portal.reset(); };
  const auto restart = [this] { restartPortal(); };
  const auto answer500 = [this] { portal->setFault(PortalStandIn::kRefreshToken, PortalStandIn::Fault()); };
  const auto answerAgain = [this] { portal->clearFaults(); };
  const QList<Case> cases = {
      {"portal stopped, next start", stop, restart, false},
      {"portal answering 500, next start", answer500, answerAgain, false},
      {"portal stopped, Refresh access", stop, restart, true},
      {"portal answering 500, Refresh access", answer500, answerAgain, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHome(c.name);
    signInOnce();
    ASSERT_EQ(uploads(), 0);

    c.fail();
    auto offline = startProgram();
    ASSERT_TRUE(offline->waitFor("started")) << offline->output().toStdString();
    ASSERT_TRUE(offline->waitFor("status: Working offline")) << offline->output().toStdString();
    offline->tell("save Measured offline");
    ASSERT_TRUE(offline->waitFor("saved: Measured offline")) << offline->output().toStdString();

    c.mend();
    portal->clearRequests();
    if (c.refreshInTheSameRun) {
      offline->forgetSaid();
      offline->tell("refresh");
      EXPECT_TRUE(offline->waitFor("status: Data synchronized")) << offline->output().toStdString();
      offline->kill();
    } else {
      offline->kill();
      const auto online = startProgram();
      EXPECT_TRUE(online->waitFor("status: Data synchronized")) << online->output().toStdString();
      online->kill();
    }
    EXPECT_EQ(uploads(), 1);

    // Once: a further start finds the job on the portal and sends nothing.
    const auto later = startProgram();
    EXPECT_TRUE(later->waitFor("status: Data synchronized")) << later->output().toStdString();
    later->kill();
    EXPECT_EQ(uploads(), 1);
  }
}

// With a saved sign-in the main window opens at once, whichever step of the portal's start-up
// stalls; the start-up goes on behind it, its status in the title, and ends when the portal
// answers. The requests here wait longer for their answer than the test waits for the window.
TEST_F(PortalOutageRoadTest, TheMainWindowOpensAtOnceWhileThePortalStalls) {
  for (const char* route : {PortalStandIn::kRefreshToken, PortalStandIn::kWorkspaces, PortalStandIn::kSettings}) {
    SCOPED_TRACE(route);
    freshHome(route);
    signInOnce();

    portal->setFault(route, PortalStandIn::Fault(PortalStandIn::Fault::Kind::Stall));
    const auto program = startProgram(600000);
    ASSERT_TRUE(program->waitFor("started")) << program->output().toStdString();
    EXPECT_TRUE(program->waitFor("status: Checking for updates...")) << program->output().toStdString();
    EXPECT_FALSE(program->output().contains("status: Data synchronized"));

    portal->answerStalled();
    EXPECT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
    program->kill();
  }
}

// Working from the snapshot, or offline without it when it no longer reads, the program notices
// by itself that the portal answers again and goes online, without Refresh access.
TEST_F(PortalOutageRoadTest, WorkingOfflineTheProgramGoesOnlineOnceThePortalAnswers) {
  const QList<std::pair<const char*, bool>> cases = {{"snapshot whole", false}, {"snapshot cut to half", true}};
  for (const auto& [name, damaged] : cases) {
    SCOPED_TRACE(name);
    freshHome(name);
    signInOnce();
    if (damaged) {
      // The children's home, not this process's.
      QDirIterator found(home, {"workspace-access.cache"}, QDir::Files, QDirIterator::Subdirectories);
      ASSERT_TRUE(found.hasNext());
      QFile snapshot(found.next());
      ASSERT_TRUE(snapshot.open(QIODevice::ReadWrite) && snapshot.resize(snapshot.size() / 2));
    }

    portal.reset();
    const auto program = startProgram();
    ASSERT_TRUE(program->waitFor("started")) << program->output().toStdString();
    ASSERT_TRUE(program->waitFor("status: Working offline")) << program->output().toStdString();
    EXPECT_EQ(program->output().count("told: The offline copy of the workspace"), damaged ? 1 : 0)
        << program->output().toStdString();

    restartPortal();
    EXPECT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
    program->kill();
  }
}

// Working from the snapshot while the portal answers the probe but fails every sign-in renewal
// with 500, the program asks for the renewal less and less often and, as nothing changed, does
// not apply the snapshot again nor reload the history; once the portal mends, a refresh brings
// the session online by itself.
TEST_F(PortalOutageRoadTest, WhileThePortalFailsTheRenewalTheProbesRedoNothing) {
  freshHome("renewal failing");
  signInOnce();
  portal->setFault(PortalStandIn::kRefreshToken, PortalStandIn::Fault());
  const auto program = startProgram();
  ASSERT_TRUE(program->waitFor("started")) << program->output().toStdString();
  ASSERT_TRUE(program->waitFor("status: Working offline")) << program->output().toStdString();
  const auto reloads = [&] { return program->output().count("history changed"); };
  const qsizetype reloadsAtStart = reloads();

  portal->clearRequests();
  const auto renewals = [&] { return requestsOf("POST", "grant_type=refresh_token"); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return probes() >= 16 || renewals() > 6; }, 60000))
      << probes() << " probes, " << renewals() << " renewals; " << program->output().toStdString();
  EXPECT_LE(renewals(), 6) << probes() << " probes";
  EXPECT_EQ(reloads(), reloadsAtStart) << program->output().toStdString();
  EXPECT_FALSE(program->output().contains("status: Data synchronized"));

  portal->clearFaults();
  EXPECT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
  program->kill();
}

// A saved sign-in that the portal refuses while the start goes on behind the main window leaves
// the snapshot: the sign-in window asks again (here the run-only sign-in answers it).
TEST_F(PortalOutageRoadTest, ASavedSignInRefusedBehindTheWindowAsksForTheSignInAgain) {
  freshHome("refused");
  signInOnce();
  portal->clearRequests();
  portal->setFault(PortalStandIn::kRefreshToken,
                   PortalStandIn::Fault(PortalStandIn::Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1));
  const auto program = startProgram();
  ASSERT_TRUE(program->waitFor("started")) << program->output().toStdString();
  EXPECT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
  EXPECT_EQ(requestsOf("POST", "grant_type=password"), 1);
  program->kill();
}

// A settings change the portal has not answered when the program ends stays in force at the next
// start, over the portal's older value, and is sent again.
TEST_F(PortalOutageRoadTest, ASettingsChangeStandsUntilThePortalAnswersIt) {
  const QList<std::pair<const char*, PortalStandIn::Fault>> cases = {
      {"stalled, then killed", PortalStandIn::Fault(PortalStandIn::Fault::Kind::Stall)},
      {"answered 500, then killed", PortalStandIn::Fault()},
  };
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    freshHome(name);
    signInOnce();
    const QJsonValue before = portal->store().settings(demo.workspaceID).value("delta_e_method");

    portal->setFault(PortalStandIn::kSettingsPatch, fault);
    auto changing = startProgram();
    ASSERT_TRUE(changing->waitFor("status: Data synchronized")) << changing->output().toStdString();
    changing->tell("cmc");
    ASSERT_TRUE(changing->waitFor("changed")) << changing->output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsOf("PATCH", "/settings") > 0; }, 30000));
    changing->kill();
    EXPECT_EQ(portal->store().settings(demo.workspaceID).value("delta_e_method"), before);

    portal->clearFaults();
    const auto next = startProgram();
    ASSERT_TRUE(next->waitFor("status: Data synchronized")) << next->output().toStdString();
    next->tell("delta-e");
    EXPECT_TRUE(next->waitFor("delta-e: 1")) << next->output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return portal->store().settings(demo.workspaceID).value("delta_e_method").toInteger() == 1; }, 30000));
    next->kill();
  }
}

// Uploads the portal fails with 500 leave the title saying that the sync stopped, not that the
// data is synchronized, and each goes up once when the portal takes them.
TEST_F(PortalOutageRoadTest, UploadsThePortalFailsAreToldAndGoLater) {
  freshHome("uploads", true);
  const auto program = startProgram();
  ASSERT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
  portal->setFault(PortalStandIn::kQcJobsPost, PortalStandIn::Fault());
  for (const QString name : {"Job 1", "Job 2", "Job 3"}) {
    program->tell("save " + name);
    ASSERT_TRUE(program->waitFor("saved: " + name)) << program->output().toStdString();
  }
  program->tell("settle");
  EXPECT_TRUE(program->waitFor("settled: Data sync paused")) << program->output().toStdString();

  portal->clearFaults();
  portal->clearRequests();
  program->forgetSaid();
  program->tell("refresh");
  EXPECT_TRUE(program->waitFor("status: Data synchronized")) << program->output().toStdString();
  program->tell("settle");
  EXPECT_TRUE(program->waitFor("settled: Data synchronized")) << program->output().toStdString();
  EXPECT_EQ(uploads(), 3);
  program->kill();
}

}  // namespace
