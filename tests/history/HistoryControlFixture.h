#pragma once

#include <QDir>
#include <QTest>
#include <memory>

#include "controls/PagePanel.h"
#include "history/HistoryControl.h"
#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalWorker.h"
#include "portal_state/QVDPortal.h"
#include "storage/StorageSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"
#include "support/TestWorkPool.h"

// A history browser at its design size, shown offscreen, in a fresh home: every user folder
// under a temporary root, preferences and a history database of their own, colour science
// running, the light theme loaded and nobody signed in to the portal. Modal questions are
// recorded and answered with `answer`; analytics events are recorded. Jobs saved as colour bars
// go to a list of the test's own.
class HistoryTest : public GraphsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mHome.enter());
    GraphsTest::SetUp();
    preferences = std::make_unique<T7NDictionary>(path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    // The store made with the browser's state holds the history the browser reads.
    jobStore.setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                        T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore.history());
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return answer;
    });
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& parameters) {
      events.append({name, parameters});
    });
    history = std::make_unique<HistoryControl>(portalClient, historyValues, colorBars);
    history->resize(1440, 801);
    history->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history.get()));
  }

  void TearDown() override {
    // First the portal's workers: a search or a collection the test started may still read the
    // preferences and the history that go below.
    QVDPortalWorker::StopAll();
    history.reset();
    jobStore.setHistory(nullptr);  // closed while its home is there
    preferences.reset();
    GraphsTest::TearDown();
    mHome.leave();
  }

  QString path(const QString& relative) const { return mHome.path(relative); }

  // The control's frame in the panel's coordinates.
  QRect frameOf(const QWidget* control) const {
    return QRect(control->parentWidget()->mapTo(history.get(), control->pos()), control->size());
  }
  // A control by its name, the private ones included.
  QWidget* control(const QString& name) const { return history->findChild<QWidget*>(name); }
  void showSearchPage() {
    history->PagePanel2()->setCurrentIndex(1);
    QApplication::processEvents();
  }

  // The browser's portal state, the filter values' session of it, the job store and the colour
  // bars made with it, and its client, made before and let go after it; the client last, so that
  // its workers stop before what they read goes.
  QVDPortal::PortalState portal;
  QVDPortal::HistoryValuesSession historyValues{portal, &testWorkPool()};
  T7NApp::JobStore jobStore{portal, &testWorkPool()};
  T7NApp::ColorBarRegistry colorBars{portal};
  QVDPortal::PortalClient portalClient{portal};
  std::unique_ptr<HistoryControl> history;
  std::unique_ptr<T7NDictionary> preferences;
  QList<ModalQuestions::Question> questions;
  QVariant answer;
  QList<std::pair<QString, GA4::Parameters>> events;

 private:
  FreshHome mHome;
};
