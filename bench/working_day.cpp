// A press operator's working day without a restart: the real main window offscreen, the
// simulated instrument and the stand-in portal, and cycle after cycle of measuring five patches
// on the QC panel, saving the sheet and letting the sync take it up. Prints the resident memory
// and the time of a cycle (measure, judge, save, upload) at cycles 1, 10, 50, 100, 200 and 500.
//
//   QT_QPA_PLATFORM=offscreen bench_working_day [--cycles=N]
//
// It is a driver, not a test: it reuses the road tests' fixtures so that the cycle is the one
// those tests check, and is built by CI but run by hand.
#include <QFile>
#include <QProcess>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <numeric>

#include "app/MainGUIFixture.h"
#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorker.h"
#include "portal_windows/WinPortalLogin.h"
#include "app/QCPanelOperator.h"
#include "controls/SimpleButton.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "preferences/StorageSettings.h"
#include "support/SimulatedInstruments.h"
#include "support/TestWorkPool.h"

namespace {

int gCycles = 500;

// Resident memory now, from the kernel's own count.
double residentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// The stand-in portal runs in a process of its own, as under the run command, so that the
// resident memory printed is the program's alone.
class WorkingDay : public MainGUITest, protected SimulatedInstruments, protected QCPanelOperator {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    startPortal();
    shell.jobs.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(shell.jobs.history());
    resetInstruments();
    signIn();
    make();
    ASSERT_TRUE(syncSettles());
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    clickMode(ColorTool::AdvanceMode::Manual);
  }
  void TearDown() override {
    syncSettles();
    window.reset();
    releaseInstruments();
    WinPortalLogin::setSignInWindow({});
    QVDPortalWorker::StopAll();  // the client's workers, before the stand-in they ask goes
    QVDPortal::setSettings({});
    Credentials::setStore(nullptr);
    mPortal.kill();
    mPortal.waitForFinished();
    MainGUITest::TearDown();
  }

  // The stand-in prints its address, its key and its certificate file, a line each.
  void startPortal() {
    mPortal.setProgram(QStringLiteral(ORVEL_PORTAL_STANDIN));
    mPortal.setArguments({"--port", "0", "--data", path("portal-standin.db"), "--ca-file", path("portal-ca.pem")});
    mPortal.start();
    QStringList lines;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      while (mPortal.canReadLine()) lines << QString::fromUtf8(mPortal.readLine()).trimmed();
      return lines.size() >= 3;
    }, 20000));
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = lines[0];
    settings.publishableKey = lines[1];
    settings.caFile = lines[2];
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    WinPortalLogin::Window::install();
  }
  void signIn() {
    std::optional<QJsonObject> signInReply, workspacesReply;
    QString message;
    ASSERT_TRUE(QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                         workspacesReply, message)) << message.toStdString();
    ASSERT_TRUE(QVDPortal::CompleteSignIn(portalClient(), PortalStandIn::kDemoEmail, signInReply, workspacesReply, message))
        << message.toStdString();
    ASSERT_FALSE(portalState.Workspaces().isEmpty());
    ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), portalState.Workspaces().first()->ID, message)) << message.toStdString();
  }

  bool syncSettles() {
    return QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::ContentSyncPending(portalClient()); }, 60000);
  }

  // The sheet's bar: paper and the four process inks, measured one after another.
  std::shared_ptr<PatchSet> sheetBar() {
    auto bar = std::make_shared<PatchSet>();
    for (const Patch& patch : {substratePatch(), processPatch(0), processPatch(1), processPatch(2), processPatch(3)})
      bar->addPatch(patch, false);
    return bar;
  }
  static QList<QMap<QString, Bands>> sheetReadings() {
    Bands black = paperBands();
    for (double& band : black) band *= 0.025;
    return {{{"M0", nearly(paperBands())}},    {{"M0", nearly(inkBands(620, 1))}}, {{"M0", nearly(inkBands(530, 1))}},
            {{"M0", nearly(inkBands(440, 1))}}, {{"M0", nearly(black)}}};
  }

  // One cycle: the bar shown, five patches measured, the sheet saved and taken up.
  void cycle(int number) {
    const auto bar = sheetBar();
    qc->TheColorBar()->setPatchSet(bar);
    qc->ColorMeasurementDashboard1()->setJobName(QStringLiteral("Sheet %1").arg(number));
    scriptReadings(sheetReadings());
    const PatchSet::PatchList patches = bar->getAllPatches();
    for (int row = 0; row < patches.size(); ++row) measureRow(patches, row);
    ASSERT_TRUE(qc->PrimarySaveButton()->isEnabled());
    QTest::mouseClick(qc->PrimarySaveButton(), Qt::LeftButton);
    // The save starts the sync, which takes the job up.
    ASSERT_TRUE(syncSettles());
    ASSERT_EQ(portalState.ContentSyncStatus(), QStringLiteral("Data synchronized")) << number;
  }

  EventLog log;
  QProcess mPortal;
};

TEST_F(WorkingDay, MeasureAndSaveAllDay) {
  // On the cable: a Bluetooth instrument's simulated battery runs down within a few hundred sheets.
  script(R"({"instruments": [{"id": "U1", "name": "Torvik", "interfaceType": 2, "type": 5}]})");
  VEXO::BeginScan();
  ASSERT_TRUE(eventually([&] { return !log.found.isEmpty() && !log.found.last().isEmpty(); }));
  VEXO::Connect(log.found.last().first());
  ASSERT_TRUE(eventually([] { return VEXO::isConnected(); }));
  const QList<int> reported = {1, 10, 50, 100, 200, 500, 1000, 2000};
  // A cycle's time is the mean of the last ten, which evens out the sync's own timers.
  QList<double> last;
  std::printf("%8s %12s %22s\n", "cycle", "resident MiB", "cycle ms (last 10)");
  for (int number = 1; number <= gCycles; ++number) {
    const auto start = std::chrono::steady_clock::now();
    cycle(number);
    if (HasFatalFailure()) return;
    last << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (last.size() > 10) last.removeFirst();
    if (reported.contains(number) || number == gCycles) {
      std::printf("%8d %12.1f %22.1f\n", number, residentMiB(), std::accumulate(last.begin(), last.end(), 0.0) / last.size());
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("TZ", "Europe/Berlin");
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexo Orvel 2 Working Day"));
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument.startsWith("--cycles=")) gCycles = qMax(1, argument.mid(9).toInt());
  }
  QTemporaryDir root;
  Folders::setOverrideRoot(root.path());
  // The pool the tests' fixtures hand down, as the tests' own main makes it.
  WorkPool work;
  setTestWorkPool(&work);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  setTestWorkPool(nullptr);
  return result;
}
