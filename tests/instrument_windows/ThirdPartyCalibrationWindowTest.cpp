/*
 * Drives the calibration windows for MYIRO and i1Pro instruments from opening to closing. A test
 * connects a simulated instrument, opens the window through its static function or builds it
 * directly, and presses a button or key. The outcome is read in four places: the calls the
 * simulated library noted, the instrument's own state, the texts of the message boxes and the
 * number of ThirdPartyStatusChanged announcements. Windows opened through the static functions
 * delete themselves after closing, so tests hold them in a QPointer and wait for it to turn null.
 */
#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "colour/T7NGUI.h"
#include "controls/SimpleButton.h"
#include "instrument_windows/OwnedWindows.h"
#include "instruments/i1Pro.h"
#include "instruments/MYIRO.h"
#include "instrument_windows/CalibrationWindowI1Pro.h"
#include "instrument_windows/CalibrationWindowMYIRO.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "support/InstrumentTestSupport.h"
#include "support/SimulatedLibrary.h"
#include "texts/Translations.h"

// The two calibration windows over the simulated libraries. Message boxes are answered at once
// and written down; a listener counts the status announcements.
class ThirdPartyCalibrationWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    T7NGUI::loadColors();
    // Every question is answered with 0 as soon as it is asked, so no box blocks the test; its
    // text is kept for comparison.
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.text;
      return QVariant(0);
    });
    // The simulated libraries and the i1Pro class are put back to their start, so that a test does
    // not depend on what ran before it.
    call<void (*)()>(mMyiro, "SimMyiro_Reset")();
    mI1Pro.resetQuickly("SimI1Pro_");
    i1Pro::reset();
  }

  // Windows go first, while the instruments they work with are still connected; then the
  // instruments, and the simulated libraries last.
  void TearDown() override {
    // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the loop.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<ThirdPartyCalibrationWindow*>(widget)) delete widget;
    }
    if (const auto current = MYIRO::CurrentMYIRO()) current->Disconnect();
    if (const auto current = i1Pro::i1()) current->Disconnect();
    i1Pro::reset();
    call<void (*)()>(mMyiro, "SimMyiro_Reset")();
    call<void (*)()>(mI1Pro, "SimI1Pro_Reset")();
  }

  // The function type cannot be deduced from a name, so the caller spells it out, and it has to
  // agree with the function of that name in the library.
  template <class Function>
  Function call(SimulatedLibrary& library, const char* name) {
    return library.call<Function>(name);
  }

  std::shared_ptr<MYIRO> connectMyiro() {
    auto instrument = std::make_shared<MYIRO>();
    // With an empty port list value() falls back to an empty port description, so the failure
    // shows up in Connect instead of as an index out of range.
    EXPECT_TRUE(instrument->Connect(MYIRO::GetDevicePortList(true).value(0, MYIROPortInfo({})), 10));
    // Connecting may announce things too; the log is emptied so that a test counts only what its
    // window causes.
    log.clear();
    return instrument;
  }

  // Attaches an i1Pro3 with the given measuring modes, separated by semicolons. It is left in
  // ReflectanceSpot, which the tests expect to find again after a calibration.
  std::shared_ptr<i1Pro> connectI1Pro(const char* modes) {
    call<qint32 (*)(const char*, const char*, const char*)>(mI1Pro, "SimI1Pro_Attach")("i1Pro3", "77", modes);
    const auto instrument = std::make_shared<i1Pro>();
    EXPECT_TRUE(instrument->Connect());
    instrument->SetMode("ReflectanceSpot");
    // Forgets the calls made by connecting and by setting the mode, so that the list holds only
    // what the window does.
    call<void (*)()>(mI1Pro, "SimI1Pro_ClearCalls")();
    log.clear();
    return instrument;
  }

  QStringList i1ProCalls() { return mI1Pro.calls("SimI1Pro_Calls"); }
  // Just the calibrations, each with the mode it was made in, in the order of the calls.
  QStringList calibrations() { return i1ProCalls().filter("I1PRO3_Calibrate"); }

  // Declared before the two libraries, so it is constructed before they are and destroyed after
  // them.
  StandInLibraryFolder mFolder;
  SimulatedLibrary mMyiro{MYIRO::kLibrary};
  SimulatedLibrary mI1Pro{i1Pro::kLibrary};
  EventLog log;
  QStringList messages;
};

// Each window is centred over the main window and belongs to it, so that the window manager
// keeps it in front of the main window, not behind it nor in front of other programs.
TEST_F(ThirdPartyCalibrationWindowTest, TheWindowsOpenCentredOverTheMainWindowAndBelongToIt) {
  QWidget mainWindow;
  openStandInMainWindow(mainWindow);
  connectMyiro();
  connectI1Pro("ReflectanceSpot");
  // Both windows go through the same checks; each is closed before the next one opens.
  for (const auto& open : {std::function<void()>(&CalibrationWindowMYIRO::calibrate),
                           std::function<void()>(&CalibrationWindowI1Pro::doCalibration)}) {
    open();
    const QPointer<ThirdPartyCalibrationWindow> window = openWindow<ThirdPartyCalibrationWindow>();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->windowHandle()->transientParent(), mainWindow.windowHandle());
    // The main window's centre is 100 + 600 and 100 + 400, that is 700, 500. Half the window's
    // size of 320 x 196 is taken off, which gives 540, 402.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(100 + 600 - 160, 100 + 400 - 98));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->close();
  }
  // The main window is a local variable, so it must not stay registered once the test returns.
  MainGUI::setCurrent(nullptr);
}

TEST_F(ThirdPartyCalibrationWindowTest, MyiroWindowStandsAsLaidOut) {
  CalibrationWindowMYIRO window;
  window.show();
  EXPECT_EQ(window.windowTitle(), Translations::kCalibrateMYIRO());
  EXPECT_EQ(window.size(), QSize(320, 196));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  // The layout adds up with margins and a gap of 20: across, 20 + 130 + 20 + 130 + 20 is 320, and
  // down, 136 + 40 + 20 is 196.
  EXPECT_EQ(window.Label2->geometry(), QRect(20, 20, 280, 92));
  EXPECT_EQ(window.Label2->text(), Translations::kMyiroCalibrationMessage());
  EXPECT_EQ(window.cancelCalibration->geometry(), QRect(20, 136, 130, 40));
  EXPECT_EQ(window.cancelCalibration->caption(), Translations::kCancel());
  EXPECT_FALSE(window.cancelCalibration->isReversed);
  EXPECT_EQ(window.CalibrateButton->geometry(), QRect(170, 136, 130, 40));
  EXPECT_EQ(window.CalibrateButton->caption(), Translations::kCalibrate());
  EXPECT_TRUE(window.CalibrateButton->isReversed && window.CalibrateButton->square());
  const QImage picture = window.grab().toImage();
  // Point 5, 5 lies in the margin and shows the background. Point 200, 156 lies within the
  // Calibrate button, at half its height and left of its middle.
  EXPECT_EQ(picture.pixelColor(5, 5), T7NGUI::SmartWhite()->color());
  EXPECT_EQ(picture.pixelColor(200, 156), T7NGUI::SmartBlack()->color()) << "the emphasised button's face";
}

TEST_F(ThirdPartyCalibrationWindowTest, MyiroWindowReportsItsScreenToTheAnalyticsWhenItOpens) {
  QStringList screens;
  GA4::setScreenRecorder([&](const QString& title, const QString& className, QWidget* window,
                             const GA4::Parameters& parameters) {
    // Asked during the report itself, so it also proves that the window can already be found when
    // its screen is reported.
    const bool shown = window == openWindow<CalibrationWindowMYIRO>();
    screens << QString("%1 %2 %3 %4").arg(title, className).arg(shown).arg(parameters.size());
  });
  connectMyiro();
  CalibrationWindowMYIRO::calibrate();
  const QPointer<CalibrationWindowMYIRO> window = openWindow<CalibrationWindowMYIRO>();
  ASSERT_TRUE(window);
  // Showing the window a second time must not report the screen again: one entry is expected, with
  // the window found (1) and no parameters (0).
  window->hide();
  window->show();
  GA4::setScreenRecorder({});
  EXPECT_EQ(screens, QStringList("Calibrate MYIRO CalibrationWindowMYIRO 1 0"));
}

TEST_F(ThirdPartyCalibrationWindowTest, MyiroCancelCalibratesNothingAndStillAnnounces) {
  connectMyiro();
  // Connecting leaves calls in the library's list; once they are cleared, an empty list at the end
  // means that Cancel sent nothing to the instrument.
  call<void (*)()>(mMyiro, "SimMyiro_ClearCalls")();
  CalibrationWindowMYIRO::calibrate();
  const QPointer<CalibrationWindowMYIRO> window = openWindow<CalibrationWindowMYIRO>();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isModal());
  window->cancelCalibration->Press();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000)) << "the window is deleted once closed";
  // The announcement means that the window is done, not that a calibration succeeded, so it comes
  // after Cancel as well.
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
  EXPECT_FALSE(MYIRO::CurrentMYIRO()->Calibrated);
  EXPECT_TRUE(mMyiro.calls("SimMyiro_Calls").isEmpty());
}

// The window has no close button: Return calibrates as Calibrate does, Escape cancels.
TEST_F(ThirdPartyCalibrationWindowTest, ReturnCalibratesAndEscapeCancels) {
  const auto instrument = connectMyiro();
  CalibrationWindowMYIRO::calibrate();
  QPointer<CalibrationWindowMYIRO> window = openWindow<CalibrationWindowMYIRO>();
  ASSERT_TRUE(window);
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(instrument->Calibrated);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));

  // Put back by hand, or the result of the first round would still stand and hide what Escape
  // does.
  instrument->Calibrated = false;
  CalibrationWindowMYIRO::calibrate();
  window = openWindow<CalibrationWindowMYIRO>();
  ASSERT_TRUE(window);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));
  EXPECT_FALSE(instrument->Calibrated);
}

TEST_F(ThirdPartyCalibrationWindowTest, MyiroFailedAttemptThenSuccess) {
  const auto instrument = connectMyiro();
  // Without the cap the simulated calibration fails. The window then stays open with its
  // instructions back in place and announces nothing, so the user can try again.
  call<void (*)(bool)>(mMyiro, "SimMyiro_SetCapAttached")(false);
  CalibrationWindowMYIRO::calibrate();
  const QPointer<CalibrationWindowMYIRO> window = openWindow<CalibrationWindowMYIRO>();
  ASSERT_TRUE(window);
  window->CalibrateButton->Press();
  EXPECT_EQ(messages, QStringList(Translations::kMyiroCalibrationFailed()));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Label2->text(), Translations::kMyiroCalibrationMessage());
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 0);

  call<void (*)(bool)>(mMyiro, "SimMyiro_SetCapAttached")(true);
  window->CalibrateButton->Press();
  // Still the one message of the failed attempt; success closes the window without a word.
  EXPECT_EQ(messages.size(), 1);
  EXPECT_TRUE(instrument->Calibrated);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
}

TEST_F(ThirdPartyCalibrationWindowTest, I1ProCalibratesScanThenSpotAndRestoresTheMode) {
  const auto instrument = connectI1Pro("ReflectanceSpot;ReflectanceScan");
  CalibrationWindowI1Pro::doCalibration();
  const QPointer<CalibrationWindowI1Pro> window = openWindow<CalibrationWindowI1Pro>();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->Label2->geometry(), QRect(20, 20, 285, 104));
  EXPECT_FALSE(window->cancelCalibration1->bold());
  EXPECT_EQ(window->cancelCalibration1->fontSize(), 16);
  window->CalibrateButton->Press();
  // An instrument that offers both modes is calibrated in each, scan first and spot second, with a
  // single press.
  EXPECT_EQ(calibrations(), QStringList({"I1PRO3_Calibrate ReflectanceScan", "I1PRO3_Calibrate ReflectanceSpot"}));
  EXPECT_EQ(instrument->GetMode(), "ReflectanceSpot");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
}

TEST_F(ThirdPartyCalibrationWindowTest, I1ProSpotOnlyInstrumentIsCalibratedOnce) {
  // The emission mode is offered too but is not calibrated; only the reflectance modes the
  // instrument has are.
  connectI1Pro("ReflectanceSpot;EmissionSpot");
  // Built on the stack and not through doCalibration, so it can still be examined after it has
  // closed.
  CalibrationWindowI1Pro window;
  window.show();
  window.CalibrateButton->Press();
  EXPECT_EQ(calibrations(), QStringList("I1PRO3_Calibrate ReflectanceSpot"));
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ThirdPartyCalibrationWindowTest, I1ProFailureInTheScanModeStopsThereAndKeepsTheWindow) {
  const auto instrument = connectI1Pro("ReflectanceSpot;ReflectanceScan");
  // The scan calibration is the first to be asked for and fails, so the one for spot must not
  // appear in the list of calls.
  call<void (*)(qint32, qint32)>(mI1Pro, "SimI1Pro_FailCalibration")(0, 54);
  CalibrationWindowI1Pro window;
  window.show();
  window.CalibrateButton->Press();
  EXPECT_EQ(calibrations(), QStringList("I1PRO3_Calibrate ReflectanceScan"));
  // The attempt ended in the scan mode, so this shows that the earlier mode comes back after a
  // failure too.
  EXPECT_EQ(instrument->GetMode(), "ReflectanceSpot");
  EXPECT_EQ(window.Label2->text(), Translations::ki1ProCalibrationInstructions());
  EXPECT_EQ(messages, QStringList(Translations::ki1ProCalibrationFailed()));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 0);
}

TEST_F(ThirdPartyCalibrationWindowTest, I1ProWindowWithoutAnInstrumentClosesAtOnce) {
  CalibrationWindowI1Pro::doCalibration();
  // Waits for both the closing and the announcement, since either may need a turn of the event
  // loop; the exact count is checked afterwards.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !openWindow<CalibrationWindowI1Pro>() && log.count("ThirdPartyStatusChanged"); }, 3000));
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
}

TEST_F(ThirdPartyCalibrationWindowTest, I1ProCancelTouchesNothing) {
  connectI1Pro("ReflectanceSpot;ReflectanceScan");
  CalibrationWindowI1Pro::doCalibration();
  const QPointer<CalibrationWindowI1Pro> window = openWindow<CalibrationWindowI1Pro>();
  ASSERT_TRUE(window);
  window->cancelCalibration1->Press();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));
  // The list was cleared after connecting, so being empty means that not even a change of mode
  // reached the library.
  EXPECT_TRUE(i1ProCalls().isEmpty());
  EXPECT_EQ(log.count("ThirdPartyStatusChanged"), 1);
}
