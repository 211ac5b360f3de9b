#pragma once

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "colour/T7NCMToleranceSet.h"
#include "controls/CanvasButton.h"
#include "controls/FileTypes.h"
#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalConnection.h"
#include "portal_state/QVDPortal.h"
#include "settings/AdminLock.h"
#include "settings/Configuration.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "support/ColourManagementFixture.h"
#include "support/ControlsTestSupport.h"

// The settings window counting what leaves it: local saves and queued workspace saves.
class CountingConfiguration : public Configuration {
public:
  explicit CountingConfiguration(QVDPortal::PortalClient& client) : Configuration(client) {}

  int saves = 0;
  int queued = 0;

protected:
  void saveSettings() override {
    ++saves;
    Configuration::saveSettings();
  }
  void queueWorkspaceSave() override {
    ++queued;
    Configuration::queueWorkspaceSave();
  }
};

// Two shipped profiles (one a CGATS.21 registry profile) and one the user added, a current
// tolerance set saved in "tolerance.json", fresh preferences and the lock store, and every modal
// question answered here: messages recorded, files chosen from `chosenFile`, lock prompts with
// `typedPassword` (null: cancelled), confirmations with `confirm`. The window reads the portal
// state the test owns.
class ConfigurationTest : public ColourManagementTest {
protected:
  QVDPortal::PortalState portalState;
  // The window queues the workspace's settings through this client (nobody signed in), as the
  // program's window does through the shell's.
  std::unique_ptr<QVDPortal::PortalClient> portalClient = std::make_unique<QVDPortal::PortalClient>(portalState);

  void SetUp() override {
    ColourManagementTest::SetUp();
    ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
    ship("CGATS21_CRPC6.icc", "CGATS21_CRPC6.icc");
    add("Mine.icc", "My press");
    T7NCM::Initialize();
    FileTypes::_Initialize();
    tolerances()->file = toleranceFile();
    mPreferences = std::make_unique<T7NDictionary>(path("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) -> QVariant {
      asked.append(question.kind + ": " + question.title + " / " + question.text);
      if (question.kind == "open-file") return chosenFile;
      if (question.kind.startsWith("Win")) return typedPassword;
      if (question.choices.size() > 1) return confirm ? question.choices.size() - 1 : 0;
      return 0;
    });
  }
  void TearDown() override {
    window.reset();
    // The client's workers stop with it, before the test's home goes.
    portalClient.reset();
    QLocale::setDefault(QLocale::c());
    ColourManagementTest::TearDown();
  }

  // A new start of the client over the same state: the window that held the old one goes first.
  void restartClient() {
    window.reset();
    portalClient.reset();
    portalClient = std::make_unique<QVDPortal::PortalClient>(portalState);
  }

  static std::shared_ptr<T7NCM::ToleranceSet> tolerances() { return T7NCM::defaultTolerance(); }

  CountingConfiguration& open() {
    window = std::make_unique<CountingConfiguration>(*portalClient);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }

  QJsonObject toleranceJson() const {
    QFile file(toleranceFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  // Every control of that class (ThemeLabel has no meta-object of its own).
  template <class Control>
  static QList<Control*> controlsOf(const QWidget& window) {
    QList<Control*> found;
    for (QWidget* widget : window.findChildren<QWidget*>())
      if (auto* control = dynamic_cast<Control*>(widget)) found.append(control);
    return found;
  }

  // A click in the middle of a control, as the user makes it.
  static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

  std::unique_ptr<CountingConfiguration> window;
  std::unique_ptr<T7NDictionary> mPreferences;
  QStringList asked;
  QString chosenFile;
  QVariant typedPassword;
  bool confirm = true;
};
