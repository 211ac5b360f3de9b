/*
 * The fixture gives each test a clean set of simulated instruments, a preferences file in a
 * temporary folder and recorders for analytics and modal questions. SetUp puts these in place
 * before a test makes any window, and TearDown removes windows first, then connections, then
 * library state. Tests steer the simulations through exported Sim functions, looked up by name and
 * cast to the signature given at the call.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "instruments/AnalyticsLog.h"
#include "instruments/ExactFamily.h"
#include "instruments/i1Pro.h"
#include "instruments/MYIRO.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"

// The windows of instrument connection and status over every simulated instrument library,
// with preferences of their own on a temporary file, usage analytics written down and every
// modal question answered at once and written down as "<title>|<text>".
class InstrumentWindowTest : public SimulatedVexoTest {
protected:
  void SetUp() override {
    SimulatedVexoTest::SetUp();
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    ASSERT_TRUE(mPreferencesFolder.isValid());
    preferences = std::make_unique<T7NDictionary>(mPreferencesFolder.filePath("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    // Answering at once keeps a modal question from blocking the test. A question without a title
    // is written down as "|text".
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.title + "|" + question.text;
      return QVariant(0);
    });
    resetOtherMakers();
    analytics = std::make_unique<AnalyticsLog>();
  }

  void TearDown() override {
    // The classes are matched by name, so this header needs no include of either window. They go
    // first, before the instruments they show are disconnected.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->inherits("ConnectionWindow") || window->inherits("deviceMenu")) delete window;
    if (const auto current = eXact::currentExact()) current->DisconnectExact();
    if (const auto current = eXact2::currentExact()) current->DisconnectExact();
    if (const auto current = MYIRO::CurrentMYIRO()) current->Disconnect();
    if (const auto current = i1Pro::i1()) current->Disconnect();
    resetOtherMakers();
    analytics.reset();
    SimulatedVexoTest::TearDown();
  }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

  // The preferences as written to their file.
  T7NDictionary preferencesOnDisk() const { return T7NDictionary(preferences->location(), QString()); }

  // The Bluetooth state as the maker's library reports it when it creates its scanner.
  static void reportBluetoothStatus(qint64 status) { VEXO::DelegateIntegerValue("scannercreated", status); }

  void attachI1Pro() {
    i1ProLibrary.call<qint32 (*)(const char*, const char*, const char*)>("SimI1Pro_Attach")(
        "i1Pro3", "1000123", "ReflectanceSpot;ReflectanceScan");
  }
  std::shared_ptr<MYIRO> connectMyiro() {
    auto instrument = std::make_shared<MYIRO>();
    // With no port listed, value(0, ...) yields an empty port record, so the failure shows in the
    // expectation and not as an index out of range.
    EXPECT_TRUE(instrument->Connect(MYIRO::GetDevicePortList(true).value(0, MYIROPortInfo({})), 10));
    return instrument;
  }
  void holdPortListing(bool hold) { myiroLibrary.call<void (*)(bool)>("SimMyiro_HoldPortListing")(hold); }

  // Members are constructed in the order of declaration, so the folder exists before the four
  // libraries and is destroyed after them.
  StandInLibraryFolder libraryFolder;
  SimulatedLibrary exactLibrary{eXact::kLibrary};
  SimulatedLibrary exact2Library{eXact2::kLibrary};
  SimulatedLibrary myiroLibrary{MYIRO::kLibrary};
  SimulatedLibrary i1ProLibrary{i1Pro::kLibrary};
  std::unique_ptr<T7NDictionary> preferences;
  std::unique_ptr<AnalyticsLog> analytics;
  QStringList messages;

private:
  void resetOtherMakers() {
    // Releases a listing that a test still holds before the simulation is reset. As this runs in
    // SetUp and TearDown, no hold passes from one test to the next.
    holdPortListing(false);
    exactLibrary.call<void (*)()>("SimExact_Reset")();
    exact2Library.call<void (*)()>("SimExact_Reset")();
    myiroLibrary.call<void (*)()>("SimMyiro_Reset")();
    i1ProLibrary.call<void (*)()>("SimI1Pro_Reset")();
    i1Pro::reset();
  }

  QTemporaryDir mPreferencesFolder;
};
