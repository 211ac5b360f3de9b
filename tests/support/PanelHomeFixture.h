#pragma once

#include <QDir>
#include <QTest>
#include <memory>

#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"
#include "storage/StorageSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"
#include "support/TestWorkPool.h"

// A fresh home for a panel: every user folder under a temporary root whose desktop holds the hot
// folder "Vexo Orvel Output", preferences and a history database of their own, colour science
// running and the light theme loaded. Modal questions are recorded and answered with `answer`;
// analytics events and screens are recorded.
class PanelHomeTest : public GraphsTest {
protected:
  struct Screen {
    QString title;
    QString className;
  };

  void SetUp() override {
    ASSERT_TRUE(mHome.enter());
    GraphsTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(hotFolder()));
    preferences = std::make_unique<T7NDictionary>(path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    // The store reads who is signed in (nobody) from the state the test owns, as from the shell's.
    jobStore.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                        T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore.history());
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return answer;
    });
    GA4::setEventRecorder(
        [this](const QString& name, const GA4::Parameters& parameters) { events.append({name, parameters}); });
    GA4::setScreenRecorder([this](const QString& title, const QString& className, QWidget*, const GA4::Parameters&) {
      screens.append({title, className});
    });
  }

  void TearDown() override {
    ProcessState::resetAll();
    jobStore.setHistory(nullptr);  // closed while its home is there
    preferences.reset();
    GraphsTest::TearDown();
    mHome.leave();
  }

  QString path(const QString& relative) const { return mHome.path(relative); }
  static QString hotFolder() { return QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")); }

  QVDPortal::PortalState portalState;
  // The job store made with it, which the panels save into.
  T7NApp::JobStore jobStore{portalState, &testWorkPool()};
  std::unique_ptr<T7NDictionary> preferences;
  QList<ModalQuestions::Question> questions;
  QVariant answer;
  QList<std::pair<QString, GA4::Parameters>> events;
  QList<Screen> screens;

private:
  FreshHome mHome;
};
