#pragma once

#include <QDir>
#include <QTest>
#include <memory>

#include "controls/MainGUI.h"
#include "colour_views/MeasurementButton.h"
#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"
#include "qc/ColorTool.h"
#include "storage/StorageSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"

// A QC panel at its design size, shown offscreen, in a fresh home: every user folder under a
// temporary root whose desktop holds the hot folder "Vexo Orvel Output", preferences and a
// history database of their own, colour science running and the light theme loaded. Modal
// questions are recorded and answered with `answer`; analytics events and screens are recorded.
class ColorToolTest : public GraphsTest {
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
    T7NApp::setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                       T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(T7NApp::history());
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions.append(question);
      return answer;
    });
    GA4::setEventRecorder(
        [this](const QString& name, const GA4::Parameters& parameters) { events.append({name, parameters}); });
    GA4::setScreenRecorder([this](const QString& title, const QString& className, QWidget*, const GA4::Parameters&) {
      screens.append({title, className});
    });
    tool = std::make_unique<ColorTool>();
    tool->resize(1440, 801);
    tool->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
  }

  void TearDown() override {
    tool.reset();
    ProcessState::resetAll();
    preferences.reset();
    GraphsTest::TearDown();
    mHome.leave();
  }

  QString path(const QString& relative) const { return mHome.path(relative); }
  static QString hotFolder() { return QDir(Folders::desktop()).filePath(QStringLiteral("Vexo Orvel Output")); }

  // The control's frame in the panel's coordinates.
  QRect frameOf(const QWidget* control) const {
    return QRect(control->parentWidget()->mapTo(tool.get(), control->pos()), control->size());
  }

  std::unique_ptr<ColorTool> tool;
  std::unique_ptr<T7NDictionary> preferences;
  QList<ModalQuestions::Question> questions;
  QVariant answer;
  QList<std::pair<QString, GA4::Parameters>> events;
  QList<Screen> screens;

private:
  FreshHome mHome;
};
