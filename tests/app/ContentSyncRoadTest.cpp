// The content sync end to end through the shell's start-up and the real main window against the
// seeded stand-in portal: the first sync with its progress window, the portal's libraries in the
// library lists and the title; a shared setting sent once; a workspace switch prepared in the
// window; a quiet second start; an offline start from what was cached.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include "PortalAppFixture.h"
#include "colour_views/ColorBar.h"
#include "controls/CanvasButton.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "colour/T7NCMProfiles.h"
#include "qc/ColorTool.h"
#include "qc/UnsavedBarRecovery.h"
#include "settings/Configuration.h"
#include "settings/ProfileList.h"
#include "support/MeasuredJob.h"

namespace {

class ContentSyncRoadTest : public PortalAppTest {
protected:
  // Ends this run of the program and begins the next in the home of that name, a folder of this
  // test's own with a credential store of its own, as another computer has.
  void startIn(const QString& home) {
    TearDown();
    notices.shown.clear();
    SetUp();
    Folders::setOverrideRoot(path(home));
    auto& credentials = mHomeCredentials[home];
    if (!credentials) credentials = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(credentials);
    start();
  }

  // The settings page with the shared settings' controls, once the portal's work has ended with
  // the title's status.
  Configuration& settingsPage(const QString& status = QStringLiteral("Data synchronized")) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->windowTitle().endsWith(" - " + status) && !QVDPortal::GeneralWorker(portalClient()); }, 60000))
        << window->windowTitle().toStdString();
    window->ToolTab->setCurrentIndex(Shell::MainGUI::SettingsPage);
    auto* settings = static_cast<Configuration*>(window->tools[Shell::MainGUI::SettingsPage]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->Difference(1)->isVisible(); }));
    return *settings;
  }
  static QList<QWidget*> sharedControls(const Configuration& settings) {
    QList<QWidget*> shared = {settings.Profiles, settings.TheToleranceSpot, settings.DefaultButton};
    using Group = Configuration::Group;
    for (Group group : {Group::Difference, Group::DensityStatus, Group::Mcondition, Group::Illuminant, Group::Observer})
      for (int i = 0; i < settings.memberCount(group); ++i) shared << settings.member(group, i);
    return shared;
  }

  QHash<QString, std::shared_ptr<InMemoryCredentialStore>> mHomeCredentials;
};

TEST_F(ContentSyncRoadTest, AFirstSyncShowsItsProgressAndFillsTheListsWhichStayForAQuietSecondAndAnOfflineStart) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  ASSERT_EQ(notices.shown.size(), 1);
  const QList<int> bar = notices.shown[0];
  EXPECT_TRUE(bar.contains(8)) << "synchronization begins";
  EXPECT_EQ(bar.last(), 100) << "finished";
  for (qsizetype step = 0; step + 1 < bar.size(); ++step) EXPECT_TRUE(bar[step] >= 5 && bar[step] <= 92) << bar[step];
  EXPECT_EQ(QVDPortalSyncNotice::Current(), nullptr);
  const QStringList libraries = listedLibraries();
  EXPECT_TRUE(holdsThePortalsLibraries(libraries)) << libraries.join(", ").toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

  // The observer chosen in the settings window reaches the workspace once.
  mPortal->clearRequests();
  window->ToolTab->setCurrentIndex(Shell::MainGUI::SettingsPage);
  auto* settings = static_cast<Configuration*>(window->tools[Shell::MainGUI::SettingsPage]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->Observer(1)->isVisible() && settings->Observer(1)->isEnabled(); }));
  QTest::mouseClick(settings->Observer(1), Qt::LeftButton, {}, settings->Observer(1)->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !settingsPatches().isEmpty() && !QVDPortal::GeneralWorker(portalClient()); }, 15000));
  ASSERT_EQ(settingsPatches().size(), 1);
  EXPECT_EQ(settingsPatches()[0]["observer"].toString(), "10");

  startAgain();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  EXPECT_TRUE(notices.shown.isEmpty());
  EXPECT_EQ(listedLibraries(), libraries);

  mPortal.reset();  // nothing answers on its port any more
  startAgain();
  ASSERT_TRUE(window);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().endsWith(" - Working offline"); }))
      << window->windowTitle().toStdString();
  EXPECT_TRUE(notices.shown.isEmpty());
  EXPECT_EQ(listedLibraries(), libraries);
}

TEST_F(ContentSyncRoadTest, AWorkspaceChosenForTheFirstTimeIsPreparedInTheWindowThenSynchronized) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  QString message;
  ASSERT_TRUE(QVDPortal::LoadWorkspaces(portalClient(), message)) << message.toStdString();
  notices.shown.clear();

  accountChoice = "workspace:" + second;
  window->ShowAccountMenu();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  // Prepared in a window that the workspace's selection takes down again; the sync then shows
  // its own.
  ASSERT_FALSE(notices.shown.isEmpty());
  EXPECT_EQ(notices.shown.first().first(), 5) << "prepared";
  EXPECT_TRUE(notices.shown.last().contains(8)) << "synchronized";
  EXPECT_EQ(notices.shown.last().last(), 100) << "finished";
  EXPECT_EQ(QVDPortalSyncNotice::Current(), nullptr);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A workspace change empties the QC panel: half a sheet on it is asked about first. Cancelled,
// the workspace and the sheet stay; kept, the workspace changes and the sheet waits in its file.
TEST_F(ContentSyncRoadTest, AWorkspaceChangeAsksAboutUnsavedMeasurementsFirst) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  const QString first = portalState.SelectedWorkspace()->ID.trimmed();
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  QString message;
  ASSERT_TRUE(QVDPortal::LoadWorkspaces(portalClient(), message)) << message.toStdString();
  const auto qc = [this] { return static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]); };
  const auto sheet = MeasuredJob::make("Sheet 12", 4);
  sheet->getPatchAtIdx(3)->setSampleValue(nullptr);
  qc()->TheColorBar()->setPatchSet(sheet);
  accountChoice = "workspace:" + second;

  answers["T7NMessageBoxThreeWay"] = QVariant();  // the box closed: cancelled
  window->ShowAccountMenu();
  EXPECT_EQ(portalState.SelectedWorkspace()->ID.trimmed(), first);
  EXPECT_EQ(qc()->TheColorBar()->patches, sheet);

  answers["T7NMessageBoxThreeWay"] = int(T7NMessageBoxThreeWay::Alternate);  // Keep
  window->ShowAccountMenu();
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  EXPECT_EQ(portalState.SelectedWorkspace()->ID.trimmed(), second);
  EXPECT_NE(qc()->TheColorBar()->patches, sheet);

  // Its file waits for the next start, with the three samples.
  QTest::qWait(50);
  QList<int> kept;
  const QDir folder(T7NCM::systemFolder());
  for (const QString& name : folder.entryList({"unsaved-measurements*.json"}, QDir::Files)) {
    QFile file(folder.filePath(name));
    const auto held = file.open(QIODevice::ReadOnly) ? UnsavedBarRecovery::read(file.readAll()) : std::nullopt;
    if (!held) continue;
    int samples = 0;
    for (const auto& patch : held->bar->getAllPatches()) samples += patch->SampleValue() ? 1 : 0;
    kept << samples;
  }
  EXPECT_EQ(kept, QList<int>{3});
  answers.clear();
}

TEST_F(ContentSyncRoadTest, RefreshAccessIsSeenInTheTitleUntilItsRunHasEnded) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  QStringList titles;
  QElapsedTimer sinceRefresh;
  qint64 settledAfterMs = -1;
  const QObject listening;  // goes with the locals the listener writes to
  QObject::connect(window.get(), &QWidget::windowTitleChanged, &listening, [&](const QString& title) {
    titles << title.section(QStringLiteral(" - "), 1);
    if (title.endsWith(" - Data synchronized") && settledAfterMs < 0) settledAfterMs = sinceRefresh.elapsed();
  });
  mPortal->clearRequests();

  accountChoice = "refresh";
  sinceRefresh.start();
  window->ShowAccountMenu();
  EXPECT_TRUE(window->windowTitle().endsWith(" - Checking for updates...")) << window->windowTitle().toStdString();
  ASSERT_TRUE(synchronized()) << titles.join(" | ").toStdString();
  EXPECT_FALSE(mPortal->requests().isEmpty()) << "the portal was asked again";
  // The run's working state stayed long enough to be seen, though the stand-in answers at once,
  // and the title came back to the run's end.
  EXPECT_GE(settledAfterMs, QVDPortal::Settings().workingStatusShownMs);
  ASSERT_GE(titles.size(), 2);
  EXPECT_EQ(titles.first(), "Checking for updates...");
  EXPECT_EQ(titles.last(), "Data synchronized");
  for (const QString& between : titles.mid(1, titles.size() - 2)) EXPECT_TRUE(between.endsWith("...")) << between.toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// However the window opened (from the sign-in, from the offline snapshot with the portal's
// start-up behind it, or from a snapshot whose settings another copy has changed since), once the
// portal has answered the shared settings show the portal's values and follow the account's right
// to manage them: the owner's can be changed, a member's cannot. So too when the start-up behind
// the window gets the workspace but not its settings (it goes on from the snapshot's), and when
// the portal refuses the saved sign-in there and the user signs in again.
TEST_F(ContentSyncRoadTest, TheSharedSettingsFollowTheRightToManageOnceThePortalHasAnswered) {
  enum class Start { First, Later, ChangedByAnotherCopy, SettingsUnanswered, SignInRefused };
  const struct {
    const char* name;
    Start start;
    const char* role;
    bool enabled;
  } cases[] = {{"first start, owner", Start::First, "owner", true},
               {"later start, owner", Start::Later, "owner", true},
               {"changed by another copy, owner", Start::ChangedByAnotherCopy, "owner", true},
               {"settings unanswered behind the window, owner", Start::SettingsUnanswered, "owner", true},
               {"sign-in refused behind the window, owner", Start::SignInRefused, "owner", true},
               {"first start, member", Start::First, "member", false},
               {"later start, member", Start::Later, "member", false},
               {"changed by another copy, member", Start::ChangedByAnotherCopy, "member", false},
               {"settings unanswered behind the window, member", Start::SettingsUnanswered, "member", false},
               {"sign-in refused behind the window, member", Start::SignInRefused, "member", false}};
  int homes = 0;
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    PortalStandInStore::Member member;
    member.role = entry.role;
    member.canModifyLibraries = true;
    mPortal->store().addMember(mDemo.workspaceID, mDemo.accountID, member);
    const QString home = QStringLiteral("home-%1").arg(++homes);
    startIn(home);
    QString status = QStringLiteral("Data synchronized");
    if (entry.start != Start::First) {
      ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
      if (entry.start == Start::ChangedByAnotherCopy) {
        QJsonObject shared = mPortal->store().settings(mDemo.workspaceID);
        shared["delta_e_method"] = 3;  // CIE76
        mPortal->store().setSettings(mDemo.workspaceID, shared);
      }
      using Fault = PortalStandIn::Fault;
      if (entry.start == Start::SettingsUnanswered) {
        mPortal->setFault(PortalStandIn::kSettings, Fault(Fault::Kind::Status, 500, {}, 1));
        status = QStringLiteral("Data sync paused");
      }
      if (entry.start == Start::SignInRefused)
        mPortal->setFault(PortalStandIn::kRefreshToken, Fault(Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1));
      startIn(home);
      EXPECT_TRUE(portalState.UsingOfflineCache()) << "the window opens from the snapshot";
    }
    Configuration& settings = settingsPage(status);
    EXPECT_FALSE(portalState.UsingOfflineCache());
    const int shown = entry.start == Start::ChangedByAnotherCopy ? 3 : 0;
    for (int i = 0; i < settings.memberCount(Configuration::Group::Difference); ++i)
      EXPECT_EQ(settings.Difference(i)->getSelected(), i == shown) << i;
    for (QWidget* control : sharedControls(settings)) EXPECT_EQ(control->isEnabled(), entry.enabled);
    QTest::mouseClick(settings.Difference(1), Qt::LeftButton, {}, settings.Difference(1)->rect().center());
    EXPECT_EQ(settings.Difference(1)->getSelected(), entry.enabled) << "CMC 1:1 is taken only with the right";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 15000));
    mPortal->clearFaults();
    mPortal->store().setSettings(mDemo.workspaceID, QJsonObject());
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// An offline start whose snapshot no longer reads keeps it aside and says so once; the portal's
// libraries built in earlier runs stay listed.
TEST_F(ContentSyncRoadTest, AnOfflineStartFromADamagedSnapshotKeepsItAsideAndSaysSoOnce) {
  start();
  ASSERT_TRUE(window);
  ASSERT_TRUE(synchronized()) << window->windowTitle().toStdString();
  const QStringList libraries = listedLibraries();
  ASSERT_TRUE(holdsThePortalsLibraries(libraries)) << libraries.join(", ").toStdString();
  const QString snapshot = dataFile("Portal/workspace-access.cache");
  QFile damaged(snapshot);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite) && damaged.resize(damaged.size() / 2));
  damaged.close();

  mPortal.reset();  // nothing answers on its port any more
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "the start that finds it" : "the next start");
    messages.clear();
    startAgain();
    ASSERT_TRUE(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().endsWith(" - Working offline"); }))
        << window->windowTitle().toStdString();
    const QStringList offline = listedLibraries();
    EXPECT_TRUE(holdsThePortalsLibraries(offline)) << offline.join(", ").toStdString();
    EXPECT_EQ(offline.size(), libraries.size()) << offline.join(", ").toStdString();
    if (!first) {
      EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"%1\" could not be read. It was kept as \"%1.damaged\".").arg(snapshot)))
        << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(snapshot));
  }
}

}  // namespace
