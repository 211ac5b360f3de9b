// Quitting, closing, menu enabling and errors nothing caught.
#include <QAction>
#include <QPageSize>

#include "AppFixture.h"
#include "app/PageSetup.h"
#include "platform/Errors.h"
#include "portal/QVDPortalSync.h"

// Drives the application object through quitting, menu updates, failing deferred calls and refused
// constructions, and checks what each leaves behind. Saved values are read back through a new
// T7NDictionary on the preferences file, so they count only once the quit has written them to
// disk. The recorded exit codes stand in for the end of the process, which lets a test go on after
// quit(). The application object comes into being at the first app() call, so what a test does
// before that call decides what the object finds.
TEST_F(AppTest, PageSetupRoundTripsThroughThePreferences) {
  rememberSignIn();
  start();
  QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 15, 10, 20),
                     QPageLayout::Millimeter);
  app().SavedPrinterSetup() = layout;
  app().quit(0);

  const T7NDictionary stored(preferencesFile(), AppSettings::preferencesPassword());
  const QString text = stored.value(PageSetup::kPreferenceKey).toString();
  ASSERT_FALSE(text.isEmpty());
  for (const QString& line : text.split('\n')) EXPECT_LE(line.size(), 76);
  const auto restored = PageSetup::fromPreference(text);
  ASSERT_TRUE(restored.has_value());
  // Equivalence compares the sizes and ignores the page's name, so a restored size that is named
  // differently still passes.
  EXPECT_TRUE(restored->pageSize().isEquivalentTo(layout.pageSize()));
  EXPECT_EQ(restored->orientation(), QPageLayout::Landscape);
  EXPECT_EQ(restored->margins(), layout.margins());
  EXPECT_EQ(restored->units(), QPageLayout::Millimeter);
}

TEST_F(AppTest, UnusablePageSetupsRestoreNothingAndClosingRemovesThem) {
  for (const QString& value : {QString("   \n "), QString("not base64 !"), QString("e30=")}) {
    SCOPED_TRACE(value.toStdString());
    rememberSignIn();
    writePreferences({{PageSetup::kPreferenceKey, value}});
    start();
    EXPECT_FALSE(app().SavedPrinterSetup().has_value());
    app().quit(0);
    EXPECT_FALSE(T7NDictionary(preferencesFile(), AppSettings::preferencesPassword()).contains(PageSetup::kPreferenceKey));
    // Renewing the fixture by hand gives each value a fresh application object; the closing
    // SetUp() also leaves something for the framework's own TearDown().
    TearDown();
    SetUp();
  }
}

TEST_F(AppTest, QuitShutsThePortalDownSavesThePreferencesAndExitsOnce) {
  rememberSignIn();
  start();
  app().Preferences()->insert("shortcut", "F5");
  app().quit(3);
  // The second call has another code on purpose: the list stays {3}, so the first quit decides.
  app().quit(0);
  EXPECT_EQ(exitCodes, QList<int>{3});
  EXPECT_TRUE(portalState.ShuttingDown());
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(portalState.ContentSyncRequestCount(), 1) << "no content sync starts after the shut-down";
  EXPECT_EQ(T7NDictionary(preferencesFile(), AppSettings::preferencesPassword()).value("shortcut"), "F5");
}

TEST_F(AppTest, AdministratorLockItemsFollowTheLockState) {
  rememberSignIn();
  start();
  struct Row {
    const char* state;
    std::function<void()> arrange;
    bool set, remove, enable, disable;
  };
  // The rows build on each other and must keep their order: the third locks with the password the
  // second has set.
  const QList<Row> rows = {
      {"no password", [] {}, true, false, false, false},
      {"password, unlocked", [] { AdminLock::SetAdminPassword("", "Secret5"); }, true, true, true, false},
      {"password, locked", [] { AdminLock::SetLocked("", true); }, true, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // Cleared in each pass, so that an item found enabled cannot be a leftover of the row before.
    for (QAction* item : {MenuEnableAdminLock(), MenuDisableAdminLock()}) item->setEnabled(false);
    row.arrange();
    app().Event_MenuBarSelected();
    EXPECT_EQ(menuSetAdminLockPassword()->isEnabled(), row.set);
    EXPECT_EQ(menuRemoveAdminLockPassword()->isEnabled(), row.remove);
    EXPECT_EQ(MenuEnableAdminLock()->isEnabled(), row.enable);
    EXPECT_EQ(MenuDisableAdminLock()->isEnabled(), row.disable);
  }
}

namespace {
// Qt takes a plain function as message handler, which can capture nothing, so the test's list is
// reached through this pointer; while it is null, messages are dropped.
QStringList* capturedLog = nullptr;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedLog) capturedLog->append(message);
}
}  // namespace

TEST_F(AppTest, ErrorOfADeferredCallLogsTwoEntriesAndTheProgramGoesOn) {
  // Made before the handler is installed, so that messages from its construction stay out of the
  // count.
  app();
  QStringList log;
  capturedLog = &log;
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  bool laterCallRan = false;
  DeferredCalls::post(0, [] { throw JSONException("broken reading"); });
  // Posted behind the throwing call, it shows that the queue outlived the exception, and it ends
  // the wait below.
  DeferredCalls::post(0, [&] { laterCallRan = true; });
  const QDeadlineTimer deadline(5000);
  while (!laterCallRan && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Undone before the checks, since a failed ASSERT returns at once and would leave the handler
  // pointing at a dead local list.
  qInstallMessageHandler(previous);
  capturedLog = nullptr;
  EXPECT_TRUE(laterCallRan);
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], "app.unhandledexception: broken reading");
  EXPECT_FALSE(log[1].isEmpty());
  EXPECT_TRUE(exitCodes.isEmpty());
}

// The windows below the shell reach the application object, and its page setup, through AppCore.
TEST_F(AppTest, TheApplicationObjectIsTheOneTheWindowsBelowReach) {
  EXPECT_EQ(AppCore::current(), nullptr);
  App& application = app();
  EXPECT_EQ(AppCore::current(), &application);
  EXPECT_THROW(App(portalClient(), shell.jobs, shell.colorBars, shell.portalColorBars),
               UnsupportedOperationException);
  EXPECT_EQ(AppCore::current(), &application);  // a refused second object leaves the first in place
  // A default layout is not a valid one, yet it counts as a saved value: only the optional's being
  // filled is checked.
  AppCore::current()->SavedPrinterSetup() = QPageLayout();
  EXPECT_TRUE(application.SavedPrinterSetup().has_value());
}

// The history start-up opens into the store is read through the client's state: a store made
// with another state would have the browser and the uploads read a history the saves never reach.
TEST_F(AppTest, AJobStoreOfAnotherStateIsRefused) {
  QVDPortal::PortalState otherState;
  T7NApp::JobStore otherJobs(otherState);
  // No app() call comes before this, so the refusal cannot be the one for a second object, which
  // throws the same type.
  EXPECT_THROW(App(portalClient(), otherJobs, shell.colorBars, shell.portalColorBars),
               UnsupportedOperationException);
  EXPECT_EQ(AppCore::current(), nullptr);
}

