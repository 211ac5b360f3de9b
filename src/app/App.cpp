// The application object: its start-up sequence.

#include "app/App.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <lcms2.h>
#include <optional>

#include "app/AppSettings.h"
#include "app/HistoryPreparationWindow.h"
#include "app/MainGUI.h"
#include "app/PageSetup.h"
#include "colour/SpectralBands.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "instruments/VEXODriver.h"
#include "job_history/HistorySalvage.h"
#include "library_server/ServerBookmark.h"
#include "library_server/T7NServerSocket.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/EnvironmentSettings.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "edition/OEMControl.h"
#include "platform/SafeFile.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"
#include "portal/QVDPortalWorker.h"
#include "settings/AdminLock.h"
#include "platform/UserActivity.h"
#include "storage/StorageSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

App* theApp = nullptr;

QString keptMessage(const QString& what, const QString& file, const QString& aside, const QString& consequence) {
  const QString kept = aside.isEmpty() ? QStringLiteral("It was left where it is.")
                                       : QStringLiteral("It was kept as \"%1\".").arg(aside);
  return QStringLiteral("%1 \"%2\" could not be read. %3 %4").arg(what, file, kept, consequence);
}

void tell(const QString& message) { T7NApp::T7NMessageBox(OEMControl::GetAppTitle(), message); }

// The jobs whose rows the salvage could not read: how many, and what the file still told of
// their copies on the portal.
QString jobsLeftBehind(const T7NApp::HistoryRecovery& recovery) {
  const int lost = recovery.lostJobs;
  const int onPortal = recovery.lostJobsOnPortal;
  const int untold = recovery.lostJobsUntold;
  const int notOnPortal = lost - onPortal - untold;
  QString text;
  if (lost == 1) {
    text = QStringLiteral("1 job could not be read") +
           (onPortal == 1 ? QStringLiteral("; it is on the portal, where the history search still finds it.")
            : untold == 1 ? QStringLiteral("; whether it is on the portal is not known: the history search finds it there "
                                           "if it is.")
                          : QStringLiteral(", and it is not on the portal."));
  } else if (lost > 1) {
    QStringList parts;
    if (onPortal > 0)
      parts << (onPortal == 1 ? QStringLiteral("1 of them is on the portal, where the history search still finds it")
                              : QStringLiteral("%1 of them are on the portal, where the history search still finds them")
                                    .arg(onPortal));
    if (notOnPortal > 0 && (onPortal > 0 || untold > 0))
      parts << (notOnPortal == 1 ? QStringLiteral("1 is not on the portal")
                                 : QStringLiteral("%1 are not on the portal").arg(notOnPortal));
    if (untold > 0)
      parts << (untold == lost ? QStringLiteral("whether they are on the portal is not known: the history search finds "
                                                "those that are")
                               : QStringLiteral("of %1 it is not known whether they are on the portal: the history search "
                                                "finds those that are")
                                     .arg(untold));
    text = QStringLiteral("%1 jobs could not be read").arg(lost) +
           (parts.isEmpty() ? QStringLiteral(", and none of them is on the portal.")
                            : QStringLiteral("; ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.'));
  }
  if (!recovery.jobCountRead) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QStringLiteral("Other jobs may have been lost too: the part of the file that counted its jobs could not be "
                           "read. Jobs saved to the portal are found there by the history search.");
  }
  return text;
}

// A history whose file was damaged: where it was kept and what the new one holds.
void tellHistoryRecovery(const T7NApp::HistoryRecovery& recovery, bool historyOpen) {
  if (recovery.damagedFile.isEmpty()) return;
  const QString file = QDir(T7NCM::systemFolder()).filePath(QLatin1String(T7NApp::kHistoryFileName));
  QString consequence =
      historyOpen
          ? (recovery.recoveredJobs == 1
                 ? QStringLiteral("A new history was started with the 1 job that could still be read from it.")
                 : QStringLiteral("A new history was started with the %1 jobs that could still be read from it.")
                       .arg(recovery.recoveredJobs))
          : QStringLiteral("No new history could be started; check that the disk has room.");
  if (const QString lost = jobsLeftBehind(recovery); historyOpen && !lost.isEmpty())
    consequence += QLatin1Char(' ') + lost;
  tell(keptMessage(QStringLiteral("The history database"), file, recovery.damagedFile, consequence));
}

// A colour-bar file whose pages no longer read: where it was kept and what the new one holds.
void tellColorBarRecovery(const T7NApp::ColorBarRecovery& recovery) {
  if (recovery.damagedFile.isEmpty()) return;
  const QString file = QDir(T7NCM::systemFolder()).filePath(QLatin1String(T7NApp::kColorBarFileName));
  const QString consequence =
      T7NApp::ColorBars()
          ? QStringLiteral("A new one was started with the %1 colour bars that could still be read from it; build any "
                           "that are missing again in the colour-bar builder.")
                .arg(recovery.recoveredBars)
          : QStringLiteral("No new one could be started, so colour bars cannot be saved; check that the disk has room "
                           "and start the program again.");
  tell(keptMessage(QStringLiteral("The colour-bar database"), file, recovery.damagedFile, consequence));
}

// Library files found damaged at start-up and kept aside: which ones, and how to get them back.
void tellDamagedLibraries(const QList<SpotColorLibrary::DamagedLibrary>& damaged) {
  if (damaged.isEmpty()) return;
  QStringList lines;
  for (const SpotColorLibrary::DamagedLibrary& library : damaged)
    lines << QStringLiteral("The library \"%1\" could not be read: its file \"%2\" is damaged. %3 It is left out of "
                            "the library lists.")
                 .arg(library.name, library.file,
                      library.keptAs.isEmpty() ? QStringLiteral("It was left where it is.")
                                               : QStringLiteral("It was kept as \"%1\".").arg(library.keptAs));
  lines << (damaged.size() == 1
                ? QStringLiteral("To use it again, download it again from the colour-library server or the portal it "
                                 "came from, or import it again from its source.")
                : QStringLiteral("To use them again, download them again from the colour-library server or the portal "
                                 "they came from, or import them again from their source."));
  tell(lines.join(QStringLiteral("\n\n")));
}

// The run-only bookmark of the stand-in colour-library server that scripts/dev starts: given by
// ORVEL_DEMO_SERVER_URL, _USER and _PASSWORD, honoured for a server on this computer only.
std::shared_ptr<ServerBookmark> demoServerBookmark() {
  const QString address = EnvironmentSettings::value("ORVEL_DEMO_SERVER_URL", {}).trimmed();
  const QString host = T7NServerSocket::RequestURL(address).host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 && !QHostAddress(host).isLoopback())
    return nullptr;
  auto bookmark = std::make_shared<ServerBookmark>(QStringLiteral("Demo server"), address,
                                                   EnvironmentSettings::value("ORVEL_DEMO_SERVER_USER", {}),
                                                   EnvironmentSettings::value("ORVEL_DEMO_SERVER_PASSWORD", {}));
  return bookmark->Valid() ? bookmark : nullptr;
}

}  // namespace

// The two keyed databases, opening on worker threads, and the window shown when the history
// keeps the start-up waiting.
class App::DatabaseOpening {
public:
  QFutureWatcher<std::shared_ptr<Sqlite::Connection>> colorBars, history;
  T7NApp::HistoryRecovery historyRecovery;  // written by the history's worker until it finishes
  T7NApp::ColorBarRecovery colorBarRecovery;  // written by the colour bars' worker until it finishes
  bool waitingForThem = false;  // the rest of start-up is done

  DatabaseOpening() {
    slowHistory.setSingleShot(true);
    QObject::connect(&slowHistory, &QTimer::timeout, &history, [this] { showPreparation(); });
    QObject::connect(&history, &QFutureWatcherBase::finished, &history, [this] {
      slowHistory.stop();
      preparation.reset();
    });
  }

  bool finished() const { return colorBars.isFinished() && history.isFinished(); }

  // From the worker: the window comes up at once once the rest of start-up waits for the step.
  void tellProgress(int done, int total) {
    progress = {done, total};
    if (preparation) preparation->tell(done, total);
    else if (waitingForThem) showPreparation();
  }
  // The rest of start-up is done: a history still opening gets the window after a moment, the
  // usual open (a key derivation) being over by then.
  void beginWaiting() {
    waitingForThem = true;
    if (!history.isFinished()) slowHistory.start(progress ? 0 : kQuietOpenMs);
  }

private:
  static constexpr int kQuietOpenMs = 1000;

  void showPreparation() {
    if (preparation || history.isFinished()) return;
    preparation = std::make_unique<HistoryPreparationWindow>();
    if (progress) preparation->tell(progress->first, progress->second);
    preparation->show();
  }

  QTimer slowHistory;
  std::optional<std::pair<int, int>> progress;
  std::unique_ptr<HistoryPreparationWindow> preparation;
};

App::App(QVDPortal::PortalClient& client, T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars,
         QVDPortal::RegisteredColorBars& portalColorBars)
    : mClient(client), mPortal(client.portal()), mJobs(jobs), mColorBars(colorBars) {
  if (theApp) throw UnsupportedOperationException(QStringLiteral("There is one application object."));
  // The history opened into the store is read through the state the store was made with.
  if (&jobs.portal() != &mPortal)
    throw UnsupportedOperationException(QStringLiteral("The job store was made with another portal state."));
  theApp = this;
  mWorkers.setMaxThreadCount(2);
  // Before the client initialises or starts a worker, all of which read and fill this state.
  // The library store's portal libraries follow this state and are changed through it.
  QVDPortal::setServicesPortalState(&mPortal);
  QVDPortal::setColorBarList(mClient, &portalColorBars);
}

App::~App() {
  mHistoryCheck.stop();
  mWorkers.waitForDone();
  // Without a parent to take them; a repair ended with its window closed already.
  for (const QPointer<QWidget>& window : std::as_const(mRepairWindows)) delete window.data();
  QVDPortal::setColorBarList(mClient, nullptr);
  // The client's workers read the portal state until they end (a quit stopped them already): they
  // stop before it is taken back, since its owner may let it go after this.
  QVDPortalWorker::StopAllOf(mClient);
  QVDPortal::setServicesPortalState(nullptr);
  T7NApp::setPreferences(nullptr);
  theApp = nullptr;
}

App& App::instance() {
  if (!theApp) throw NilObjectException(QStringLiteral("The application object has not been made."));
  return *theApp;
}

bool App::exists() { return theApp != nullptr; }

void App::Event_Opening() {
  if (mStarted) return;
  mStarted = true;
  // Work behind the window that reads for minutes (the check after an unclean end) waits while
  // the user acts.
  UserActivity::watch(*QCoreApplication::instance());
  OEMControl::LoadCustomBanner();
  if (!openBranding()) return;
  T7NGUI::loadColors();

  const bool ready = runStep(QStringLiteral("Opening the preferences"), [this] { openPreferences(); }) &&
                     runStep(QStringLiteral("Making the application data folder"), [this] { makeFolders(); }) &&
                     runStep(QStringLiteral("Starting colour management"), [this] { initializeColourScience(); }) &&
                     runStep(QStringLiteral("Starting the storage"), [this] {
                       T7NApp::loadShortcut();
                       mDatabases = std::make_unique<DatabaseOpening>();
                       const QString folder = T7NCM::systemFolder();
                       connect(&mDatabases->colorBars, &QFutureWatcherBase::finished, this,
                               &App::finishWhenDatabasesAreOpen);
                       connect(&mDatabases->history, &QFutureWatcherBase::finished, this,
                               &App::finishWhenDatabasesAreOpen);
                       mDatabases->colorBars.setFuture(QtConcurrent::run(
                           &mWorkers, [folder, recovery = &mDatabases->colorBarRecovery] {
                             return T7NApp::OpenColorBarDatabase(folder, recovery);
                           }));
                       const T7NApp::HistoryProgress progress = [this](int done, int total) {
                         QMetaObject::invokeMethod(
                             this, [this, done, total] {
                               if (mDatabases) mDatabases->tellProgress(done, total);
                             },
                             Qt::QueuedConnection);
                       };
                       // A history left open by a killed run is checked behind the window, not
                       // before it: the check reads every page, minutes for a large history.
                       // A damaged history's jobs come over behind the window too (repairHistory).
                       mDatabases->historyRecovery.salvageLater = true;
                       mDatabases->history.setFuture(QtConcurrent::run(&mWorkers, T7NApp::OpenHistoryDatabase, folder,
                                                                       progress, &mDatabases->historyRecovery,
                                                                       T7NApp::HistoryCheck::Behind));
                     }) &&
                     runStep(QStringLiteral("Opening the administrator lock"), [this] { checkAdministratorLock(); }) &&
                     runStep(QStringLiteral("Starting the portal client"), [this] { QVDPortal::Initialize(mClient); }) &&
                     runStep(QStringLiteral("Opening the colour libraries"),
                             [] {
                               SpotColorLibrary::Init();
                               tellDamagedLibraries(SpotColorLibrary::TakeDamagedLibraries());
                             }) &&
                     runStep(QStringLiteral("Preparing the spectral bands"), [] { T7NCM::initSpectralBands(); }) &&
                     runStep(QStringLiteral("Starting the instrument driver"), [this] { initializeInstrumentDriver(); }) &&
                     runStep(QStringLiteral("Restoring the page setup"), [this] { restorePageSetup(); }) &&
                     runStep(QStringLiteral("Loading the server bookmarks"), [this] { loadServerBookmarks(); });
  if (!ready || !passSignInGate()) return;
  if (!runStep(QStringLiteral("Taking stock of the earlier version's data"),
               [this] { QVDPortal::BeginMigrationScan(mClient, mWorkers); }))
    return;
  mDatabases->beginWaiting();
  finishWhenDatabasesAreOpen();
}

bool App::runStep(const QString& what, const std::function<void()>& step) {
  if (mQuitting) return false;
  try {
    step();
    return true;
  } catch (const DiskFullException& error) {
    // Nothing is wrong with the program: it starts once the disk has room.
    tell(QStringLiteral("%1 could not start: the disk is full. %2 failed: %3\n\nMake room on the disk, then start "
                        "the program again.")
             .arg(OEMControl::GetAppTitle(), what, error.message()));
    quit(1);
    return false;
  } catch (const std::exception& error) {
    fail(what, QString::fromUtf8(error.what()));
    return false;
  }
}

void App::fail(const QString& what, const QString& reason) {
  tell(QStringLiteral("%1 could not start. %2 failed: %3\n\nQuit and start it again; if this happens again, "
                      "reinstall the program.")
           .arg(OEMControl::GetAppTitle(), what, reason));
  quit(1);
}

bool App::openBranding() {
  if (OEMControl::Skin()) return true;
  // A plain system box: the application's own message window needs the branding it lacks.
  ModalQuestions::Question question;
  question.kind = QStringLiteral("message");
  question.title = OEMControl::GetAppTitle();
  question.text = Translations::kCorrupt();
  question.choices = {Translations::kOK()};
  question.showModal = [text = question.text, title = question.title] {
    QMessageBox::critical(nullptr, title, text);
    return QVariant(0);
  };
  ModalQuestions::ask(question);
  quit(0);
  return false;
}

void App::openPreferences() {
  QDir().mkpath(Folders::preferences());
  const QString file = QDir(Folders::preferences()).filePath(OEMControl::GetAppTitle() + QStringLiteral(".prefs"));
  mPreferences = std::make_unique<T7NDictionary>(file, AppSettings::preferencesPassword());
  T7NApp::setPreferences(mPreferences.get());
  // The secrets file a full disk keeps back is told as the other settings files are.
  Credentials::setSaveListener([](const QString& secrets, bool saved) {
    T7NApp::TellUnsavedSettings(QStringLiteral("The saved sign-in and passwords"), secrets, saved);
  });
  AppSettings::apply(*mPreferences);
  if (mPreferences->wasDamaged()) {
    qWarning().noquote() << "Preferences damaged:" << mPreferences->damageReason();
    tell(keptMessage(QStringLiteral("The preferences file"), file, mPreferences->damagedFile(),
                     QStringLiteral("The program starts with its default settings.")));
  } else if (mPreferences->wasBlank()) {
    // The program never writes an empty file: a full disk or a crash emptied it, and every
    // setting is lost as surely as from a damaged one.
    tell(QStringLiteral("The preferences file \"%1\" was found empty. The program starts with its default settings.")
             .arg(file));
  }
}

void App::makeFolders() {
  const QString data = QDir(Folders::applicationData()).filePath(OEMControl::GetAppTitle());
  const QString cmyk = QDir(data).filePath(QStringLiteral("cmyk"));
  if (!QDir().mkpath(cmyk))
    throw IOException(QStringLiteral("The folder \"%1\" could not be made; check that the disk has room and that you "
                                     "may write there.")
                          .arg(cmyk));
  T7NCM::setSystemFolder(data);
  T7NCM::setCmykFolder(cmyk);
}

void App::initializeColourScience() {
  // Little CMS reports its errors to a handler; the program neither logs nor shows them.
  cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
  try {
    T7NCM::Initialize();
  } catch (const JSONException& error) {
    // A damaged tolerance set: keep it aside and start with the default one.
    const QString file = QDir(T7NCM::systemFolder()).filePath(QLatin1String(T7NCM::kToleranceFileName));
    if (!QFileInfo::exists(file)) throw;
    qWarning().noquote() << "Tolerance set damaged:" << error.what();
    const QString aside = SafeFile::keepAside(file);
    if (aside.isEmpty()) throw;  // it would be read again, or written over at the next save
    T7NCM::Initialize();
    tell(keptMessage(QStringLiteral("The tolerance set"), file, aside,
                     QStringLiteral("The default tolerances are used; check them in the settings.")));
  }
}

void App::checkAdministratorLock() {
  if (!AdminLock::WasDamaged()) return;
  tell(QStringLiteral("The administrator lock file \"%1\" could not be read and was kept aside. The lock stays on: "
                      "set a new password with Tools > %2, then unlock it with Tools > %3.")
           .arg(QDir(T7NCM::systemFolder()).filePath(QLatin1String(AdminLock::kFileName)),
                AdminLock::kSetAdminLockPassword(), AdminLock::kDisableAdminLock()));
}

void App::initializeInstrumentDriver() {
  try {
    VEXO::Initialize();
  } catch (const FunctionNotFoundException& error) {
    // Without the maker's library its instruments cannot connect; every other family can.
    qWarning().noquote() << "The maker's instrument library is not available:" << error.what();
  }
}

void App::restorePageSetup() {
  mSavedPrinterSetup = PageSetup::fromPreference(mPreferences->value(QLatin1String(PageSetup::kPreferenceKey)).toString());
}

bool App::passSignInGate() {
  return runStep(QStringLiteral("Starting the portal session"), [this] {
    QVDPortal::RemoveLeftoversOfEndedRuns(mClient);
    // A slow or stalled portal must not keep the main window from opening: with a saved sign-in
    // and its snapshot the program starts from that, and the portal's start-up runs behind it.
    mPortalStartsBehindWindow = QVDPortal::PrepareStartupFromSnapshot(mClient);
    if (mPortalStartsBehindWindow) return;
    QString message;
    const bool remembered = QVDPortal::PrepareStartup(mClient, message);
    if (const auto lost = QVDPortal::TakeUnreadableSnapshot(mClient))
      tell(keptMessage(QStringLiteral("The offline copy of the workspace"), lost->file, lost->keptAs,
                       QStringLiteral("The program works offline with the jobs and libraries kept on this computer; "
                                      "the workspace is back once the portal answers.")));
    const bool signInNeeded = !remembered || QVDPortal::WorkspaceSelectionRequired(mClient);
    if (signInNeeded && !WinPortalLogin::AuthenticatePortal(mClient, message, nullptr)) quit(0);
  }) && !mQuitting;
}

void App::loadServerBookmarks() {
  const bool fresh = !QFileInfo::exists(ServerBookmark::GetServerBookmarkFile());
  ServerBookmark::Load();
  if (const auto demo = fresh ? demoServerBookmark() : nullptr) {
    ServerBookmark::bookmarks().append(demo);
    ServerBookmark::Sync();
  }
  if (!ServerBookmark::WasDamaged()) return;
  const qsizetype kept = ServerBookmark::BookmarksReadFromDamagedFile();
  tell(keptMessage(QStringLiteral("The server bookmarks file"), ServerBookmark::GetServerBookmarkFile(),
                   ServerBookmark::DamagedFile(),
                   kept > 0 ? QStringLiteral("The server bookmarks that could be read are kept (%1 of them); add any "
                                             "that are missing again with Edit in a server list.")
                                  .arg(kept)
                            : QStringLiteral("The program starts without server bookmarks; add them again with Edit in a "
                                             "server list.")));
}

void App::finishWhenDatabasesAreOpen() {
  if (mQuitting || !mDatabases || !mDatabases->waitingForThem || !mDatabases->finished()) return;
  mDatabases->waitingForThem = false;
  // A damaged history or colour-bar file kept aside is told once, by tellHistoryRecovery or
  // tellColorBarRecovery.
  const auto opened = [](QFutureWatcher<std::shared_ptr<Sqlite::Connection>>& watcher, const char* file,
                         bool toldElsewhere = false) {
    std::shared_ptr<Sqlite::Connection> database;
    try {
      database = watcher.result();
    } catch (const std::exception& error) {
      qWarning().noquote() << file << "could not be opened:" << error.what();
    }
    if (!database && !toldElsewhere)
      tell(QStringLiteral("The database \"%1\" in \"%2\" could not be opened; the file was left as it is. The "
                          "program goes on without it.")
               .arg(QLatin1String(file), T7NCM::systemFolder()));
    return database;
  };
  T7NApp::setColorBars(
      opened(mDatabases->colorBars, T7NApp::kColorBarFileName, !mDatabases->colorBarRecovery.damagedFile.isEmpty()));
  tellColorBarRecovery(mDatabases->colorBarRecovery);
  T7NApp::LoadColorBars(mColorBars);
  mJobs.setHistory(
      opened(mDatabases->history, T7NApp::kHistoryFileName, !mDatabases->historyRecovery.damagedFile.isEmpty()));
  // Started before the main window, whose question about unsaved measurements would hold them up
  // for as long as it stands.
  if (const auto history = mJobs.history(); history && !mDatabases->historyRecovery.damagedFile.isEmpty()) {
    repairHistory(std::make_shared<T7NApp::HistoryRecovery>(mDatabases->historyRecovery),
                  [history] { return history; }, true);
  } else {
    tellHistoryRecovery(mDatabases->historyRecovery, mJobs.history() != nullptr);
  }
  if (mJobs.history() && mDatabases->historyRecovery.pendingCheck)
    checkHistoryBehindWindow(mDatabases->historyRecovery.pendingCheck, mDatabases->historyRecovery.pendingCheckExtent);
  runStep(QStringLiteral("Opening the main window"), [this] {
    showMainWindow();
    tellHistoryCheck();
  });
}

void App::checkHistoryBehindWindow(std::shared_ptr<std::atomic<bool>> checkedSound, HistorySalvage::CheckExtent extent) {
  const QString file = T7NApp::HistoryFileIn(T7NCM::systemFolder());
  const QString key = StorageSettings::historyDatabaseKey();
  auto* check = new QFutureWatcher<bool>(this);
  connect(check, &QFutureWatcherBase::finished, this, [this, check, checkedSound] {
    check->deleteLater();
    if (mQuitting) return;  // given up: the close stays unnoted, and the next start checks
    const bool damaged = check->result();
    // Damage found is told by the repair's own window and message.
    mHistoryCheckState = damaged ? HistoryCheckState::None : HistoryCheckState::FoundSound;
    tellHistoryCheck();
    if (!damaged) {
      *checkedSound = true;
      return;
    }
    runStep(QStringLiteral("Starting a new history"), [this] { recoverDamagedHistory(); });
  });
  mHistoryCheckState = HistoryCheckState::Running;
  check->setFuture(mHistoryCheck.start(file, key, extent));
}

void App::tellHistoryCheck() {
  // Long enough to be read by someone who looks up from the press, short enough not to linger.
  constexpr int kSoundToldMs = 20000;
  Shell::MainGUI* window = Shell::MainGUI::current();
  if (!window) return;  // the window tells it once it opens
  const HistoryCheckState state = mHistoryCheckState;
  if (state == HistoryCheckState::FoundSound) mHistoryCheckState = HistoryCheckState::None;  // told once
  switch (state) {
    case HistoryCheckState::Running: window->showStatus(Translations::kCheckingTheHistory()); break;
    case HistoryCheckState::FoundSound: window->showStatus(Translations::kHistoryCheckedSound(), kSoundToldMs); break;
    case HistoryCheckState::None:
      if (window->statusText() == Translations::kCheckingTheHistory()) window->showStatus({});
      break;
  }
}

void App::recoverDamagedHistory() {
  // Jobs saved into the damaged file would be lost with it: none goes there from now on, and the
  // new history takes them as soon as it is made, a moment from now.
  mJobs.setHistory(nullptr);
  const QString folder = T7NCM::systemFolder();
  auto recovery = std::make_shared<T7NApp::HistoryRecovery>();
  repairHistory(
      recovery, [folder, recovery] { return T7NApp::StartNewHistory(folder, *recovery); }, false);
}

void App::repairHistory(std::shared_ptr<T7NApp::HistoryRecovery> recovery,
                        std::function<std::shared_ptr<Sqlite::Connection>()> newHistory, bool alreadyInUse) {
  auto window = std::make_shared<QPointer<HistoryPreparationWindow>>();
  auto ended = std::make_shared<bool>(false);
  auto* repair = new QFutureWatcher<void>(this);
  ++mHistoryRepairs;
  connect(repair, &QFutureWatcherBase::finished, this, [this, repair, recovery, window, ended] {
    repair->deleteLater();
    --mHistoryRepairs;
    *ended = true;
    delete window->data();
    if (Shell::MainGUI* main = Shell::MainGUI::current()) main->showHistoryRepair(std::nullopt);
    if (mQuitting) return;
    if (!mJobs.history() && recovery->damagedFile.isEmpty()) {
      tell(QStringLiteral("The job history \"%1\" was found damaged, but it could not be moved aside to start a new "
                          "one, so no job can be saved. Check that the disk has room and that you may write in "
                          "\"%2\", then start the program again.")
               .arg(T7NApp::HistoryFileIn(T7NCM::systemFolder()), T7NCM::systemFolder()));
      return;
    }
    tellHistoryRecovery(*recovery, mJobs.history() != nullptr);
  });
  // Told on the worker, shown in the repair window and on the History page, where the list stays
  // short of the jobs until they are back.
  const HistorySalvage::SalvageProgress progress = [this, window, ended](qint64 done, qint64 total) {
    QMetaObject::invokeMethod(
        this,
        [window, ended, done, total] {
          if (*ended) return;
          if (*window) (*window)->tell(done, total);
          if (Shell::MainGUI* main = Shell::MainGUI::current()) main->showHistoryRepair(std::pair(done, total));
        },
        Qt::QueuedConnection);
  };
  // One task from the new history to the last job copied: a quit meanwhile waits for the workers,
  // so the jobs of the damaged file are never left behind in it.
  repair->setFuture(QtConcurrent::run(&mWorkers, [this, recovery, newHistory, window, alreadyInUse, progress] {
    std::shared_ptr<Sqlite::Connection> history;
    try {
      history = newHistory();
    } catch (const std::exception& error) {
      qWarning().noquote() << T7NApp::kHistoryFileName << "could not be started again:" << error.what();
    }
    QMetaObject::invokeMethod(
        this,
        [this, history, window, alreadyInUse] {
          if (!alreadyInUse) mJobs.setHistory(history);
          if (!history || mQuitting) return;
          // Queued, so that the main window stands by now. A window of its own, not one over the
          // main window: the user goes on working while the jobs come back, and may bring the main
          // window in front of it.
          *window = new HistoryPreparationWindow(HistoryPreparationWindow::Purpose::Repairing);
          mRepairWindows << QPointer<QWidget>(*window);
          if (Shell::MainGUI* main = Shell::MainGUI::current()) {
            (*window)->move(main->frameGeometry().center() - (*window)->rect().center());
            main->showHistoryRepair(std::pair(qint64(0), qint64(0)));
          }
          (*window)->show();
        },
        Qt::QueuedConnection);
    if (history) T7NApp::RecoverDamagedJobs(*history, *recovery, progress);
  }));
}

void App::showMainWindow() {
  const bool hasMainWindow = bool(MakeMainWindow);
  if (hasMainWindow) titleMainWindow(MakeMainWindow());
  QVDPortal::ApplyWorkspaceSettingsToApplication(mClient);
  QVDPortal::PrepareWorkspaceVisibleState(mClient);
  // After the panels were emptied for the workspace, which would empty what comes back.
  if (Shell::MainGUI* window = Shell::MainGUI::current()) window->restoreUnsavedMeasurements();
  listCachedPortalLibraries();
  // Once the refresh that found the refusal has ended, not inside its end; the portal's state may
  // outlive this object.
  QVDPortal::setOfflineSignInRefusedHandler(mClient, [](const QString& message) {
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
      if (exists()) instance().signInAgain(message);
    });
  });
  if (mPortalStartsBehindWindow) {
    QVDPortal::BeginStartupBehindWindow(mClient);
  } else {
    QVDPortal::BeginContentSync(mClient);
  }
  Event_MenuBarSelected();
  emit started();
  if (!hasMainWindow) {
    std::fprintf(stderr, "%s started; this build has no main window yet, so it quits.\n",
                 qPrintable(OEMControl::GetAppTitle()));
    quit(0);
  }
}

// The portal refused the saved sign-in that the program worked offline from: the user signs in
// again, as a start would have asked, or the program ends.
void App::signInAgain(const QString& message) {
  QVDPortal::SignOut(mClient);
  Shell::MainGUI* window = Shell::MainGUI::current();
  if (!WinPortalLogin::AuthenticatePortal(mClient, message, window)) {
    quit(0);
    return;
  }
  // The new session's settings and rights reach the settings window, as at a start.
  QVDPortal::ApplyWorkspaceSettingsToApplication(mClient);
  QVDPortal::BeginContentSync(mClient);
  if (window) window->ping();
}

// The portal libraries built in earlier runs are listed from the start: working offline no sync
// run comes to list them, and one that fails would leave the lists without them all session.
// The run brings them up to date when it ends.
void App::listCachedPortalLibraries() {
  try {
    QVDPortal::ReconcilePortalLibraries(mClient);
  } catch (const std::exception& error) {
    qWarning().noquote() << "The portal libraries kept on this computer could not be listed:" << error.what();
  }
}

QString App::MainWindowTitle(QVDPortal::PortalClient& client) {
  return QVDPortal::WindowTitle(client, OEMControl::GetAppTitle() + QStringLiteral(" (") +
                                AppVersion::current().ShortVersion.trimmed() + QStringLiteral(")"));
}

void App::titleMainWindow(QWidget* window) {
  if (!window) return;
  const QPointer<QWidget> titled(window);
  const auto retitle = [client = &mClient, titled] {
    if (titled) titled->setWindowTitle(MainWindowTitle(*client));
  };
  retitle();
  mPortal.setContentSyncStatusListener(retitle);
}
