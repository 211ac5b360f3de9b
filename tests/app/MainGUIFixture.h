#pragma once

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTest>
#include <functional>
#include <memory>

#include "app/App.h"
#include "app/MainGUI.h"
#include "app/MainMenuBar.h"
#include "app/OrvelApplication.h"
#include "colour/T7NCMProfiles.h"
#include "controls/FileTypes.h"
#include "controls/MainGUIHook.h"
#include "controls/MenuItems.h"
#include "instruments/DeferredCalls.h"
#include "instruments/ThirdPartyLibraries.h"
#include "instruments/VEXODriver.h"
#include "instruments/VEXODriverState.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "platform/ProcessState.h"
#include "portal/PortalClient.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalConnection.h"
#include "portal_state/QVDPortal.h"
#include "analytics/GA4Client.h"
#include "settings/AdminLock.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"
#include "ShellObjects.h"
#include "support/TestWorkPool.h"

// A main window in a fresh home: every user folder under a temporary root, preferences of their
// own, the application object and menu bar as early start-up makes them, colour science and the
// light theme. Every modal question is
// written down and answered by the answer set for its kind (none: cancelled). The maker's driver
// state is set by hand through `driver()`.
class MainGUITest : public GraphsTest {
protected:
  // The program's portal state as the shell owns it, and the filter values' session of it: made
  // before and let go after the window.
  QVDPortal::PortalState portalState;
  QVDPortal::HistoryValuesSession historyValues{portalState, &testWorkPool()};
  // The client of one start, made afresh with each, as each start of the program makes its own.
  QVDPortal::PortalClient& portalClient() const { return *mClient; }
  std::unique_ptr<QVDPortal::PortalClient> mClient;

  void SetUp() override {
    ASSERT_TRUE(mHome.enter());
    GraphsTest::SetUp();
    handStoresThePortalState(&portalState);
    mClient = std::make_unique<QVDPortal::PortalClient>(portalState);
    AdminLock::setPasswordIterations(1000);  // the real count only makes every check slow
    ASSERT_TRUE(QDir().mkpath(path("data")));
    T7NCM::setSystemFolder(path("data"));
    application = EarlyStartup(portalClient(), shell.jobs, shell.colorBars, shell.portalColorBars, shell.work);
    QObject::connect(application.get(), &App::exitRequested, [this](int code) { exitCodes << code; });
    // The simulated library of the maker's instruments answers the driver's questions.
    ThirdPartyLibraries::setFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
    preferences = std::make_unique<T7NDictionary>(path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      const auto answer = answers.value(question.kind);
      return answer ? answer(question) : QVariant();
    });
  }

  void TearDown() override {
    window.reset();
    application.reset();
    // The work still going on stops while the preferences and the home it writes to are there.
    ProcessState::resetAll();
    mClient.reset();
    handStoresThePortalState(nullptr);
    preferences.reset();
    GraphsTest::TearDown();
    mHome.leave();
  }

  // Makes the window; `open` also shows it, which runs its opening, and makes it the active one.
  Shell::MainGUI& make(bool open = true) {
    window = std::make_unique<Shell::MainGUI>(portalClient(), historyValues, shell.jobs, shell.colorBars, shell.catalogue);
    if (open) {
      window->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    return *window;
  }

  static VEXO::detail::DriverState& driver() { return VEXO::detail::state(); }

  // Answers every question of that kind with the value.
  void answer(const QString& kind, const QVariant& value) {
    answers[kind] = [value](const ModalQuestions::Question&) { return value; };
  }
  QStringList asked(const QString& kind = QStringLiteral("message")) const {
    QStringList texts;
    for (const auto& question : questions)
      if (question.kind == kind) texts << question.title + "|" + question.text;
    return texts;
  }
  QStringList screenViews() const {
    QStringList screens;
    for (const auto& event : GA4::recordedEvents())
      if (event.name == "screen_view") screens << event.parameters.value(0).second.toString();
    return screens;
  }

  QString path(const QString& relative) const { return mHome.path(relative); }

  ShellObjects shell{portalState};
  std::unique_ptr<App> application;  // the application object as early start-up makes it
  QList<int> exitCodes;
  std::unique_ptr<T7NDictionary> preferences;
  std::unique_ptr<Shell::MainGUI> window;
  QList<ModalQuestions::Question> questions;
  QHash<QString, std::function<QVariant(const ModalQuestions::Question&)>> answers;

private:
  FreshHome mHome;
};
