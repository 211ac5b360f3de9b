/*
 * Drives the two calibration windows through whole calibrations against a simulated instrument
 * library and checks what the operator sees, what the driver is asked and what is reported. A test
 * connects an instrument, opens a window and presses its controls. The fixture then answers the
 * questions at once and writes them down, while results come either from the scripted library or
 * from a direct announcement. The tile's code, the answerer, the appearance and the camera
 * override are shared beyond a single window, so they are set around the tests. Much of the work
 * happens later in the event loop, which is why many checks wait for a state and the checks for
 * absence first let some time pass.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "instrument_windows/OwnedWindows.h"
#include "instruments/AnalyticsLog.h"
#include "instruments/VexoGA4Analytics.h"
#include "instrument_windows/CalibrateLWindow.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/deviceMenu.h"
#include "instrument_windows/T7NExtensionsCamera.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "support/InstrumentTestSupport.h"
#include "support/ModalDialogs.h"
#include "texts/Translations.h"

namespace {

// The last part is the five-character ID that other tests type by hand. When the code comes from
// the QR reader, the driver is expected to get this whole string and not just that part.
constexpr const char* kTileQRCode = "VXT:VT2-100042:K7Q2M";

}  // namespace

// The calibration windows over the simulated library, their questions answered by the test:
// every question is written down and answered with the next queued answer (0, the first
// choice, when none is queued).
class CalibrationWindowTest : public SimulatedVexoTest {
protected:
  void SetUp() override {
    SimulatedVexoTest::SetUp();
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    // The answer is given inside the call that asks, so after a Press() a test can check the
    // outcome without closing a box. An entry reads "title | text"; a question without a title
    // therefore starts with " | ".
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      questions << question.title + " | " + question.text;
      return answers.isEmpty() ? QVariant(0) : answers.takeFirst();
    });
    openStandInMainWindow(mainWindow);
    MainGUI::setActions({.BeginScan = [this] { ++scansStarted; }});
    // The code is static and outlives the windows. One left over from another test would enable
    // Calibrate with an empty field and bring up the confirmation by itself.
    CalibrationWindow::setTheText({});
  }

  // The windows go first, while the answerer and the main window they may still use are in place.
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<CalibrationWindowBase*>(window)) window->close();
    QApplication::processEvents();
    // processEvents() does not deliver deferred deletions, so windows that delete themselves on
    // closing would otherwise live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ModalQuestions::setPresenter({});
    T7NExtensions::setHasCameraOverride(std::nullopt);
    CalibrationWindow::setTheText({});
    SimulatedVexoTest::TearDown();
  }

  // Starts a calibration as the panels do and waits for the window.
  CalibrationWindow* startWindow() {
    // Start() opens the window later from the event loop, so it has to be waited for. The result
    // is null when none appears, and callers assert on it before use.
    CalibrationWindow::Start();
    CalibrationWindow* window = nullptr;
    EXPECT_TRUE(eventually([&] { return (window = openWindow<CalibrationWindow>()) != nullptr; }));
    if (window) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
  }

  // The newest calibration call with its argument, or "none", so that a comparison made before any
  // call fails with a readable value.
  QString lastCalibrationCall() {
    const QStringList sent = calls().filter("Device_RunFieldCalibration");
    return sent.isEmpty() ? QString("none") : sent.last();
  }
  // Matches a whole entry, title and text together, not a part of it.
  bool asked(const QString& title, const QString& text) { return questions.contains(title + " | " + text); }

  // Grows through the whole test; tests clear it where only the questions of the next step should
  // count.
  QStringList questions;
  // Taken from the front, one for each question. An invalid QVariant stands for a box dismissed
  // without a choice.
  QList<QVariant> answers;
  int scansStarted = 0;
  QWidget mainWindow;
};

TEST_F(CalibrationWindowTest, TheWindowStandsAsLaidOut) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Calibration");
  EXPECT_EQ(window->size(), QSize(960, 377));
  // Equal minimum and maximum sizes mean that the operator can't resize the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(window->SimpleButton1->caption(), "Cancel");
  EXPECT_EQ(window->CalibrateButton->caption(), "Calibrate");
  EXPECT_EQ(window->ReadBarcode->caption(), "Click to capture QR code");
  EXPECT_EQ(window->Label6->text(), "Device Calibration");
  EXPECT_EQ(window->theTileID->maxLength(), 5);
  EXPECT_FALSE(window->ProgressWheel1->isVisible());
  // Across, this gives 220. Down, the sum is 311.5 and the whole pixel 311 is expected.
  EXPECT_EQ(window->pos(), QPoint(100 + 600 - 480, 311));  // centred over the main window: 100 + 400 - 188.5

  // The right-hand panel stays light; the rest follows the appearance.
  const QImage light = window->grab().toImage();
  // The first point lies in the right-hand panel, the second outside it. In light mode both have
  // the same colour, so only the dark picture below tells the two areas apart.
  EXPECT_EQ(light.pixelColor(530, 5), QColor(254, 254, 254));
  EXPECT_EQ(light.pixelColor(5, 300), QColor(254, 254, 254));
  window->close();
  // Switched while no calibration window is open: this shows that a new window takes up the
  // appearance, not that an open one follows a change.
  Appearance::setDarkModeOverride(true);
  window = startWindow();
  ASSERT_TRUE(window);
  const QImage dark = window->grab().toImage();
  EXPECT_EQ(dark.pixelColor(530, 5), QColor(254, 254, 254));
  EXPECT_EQ(dark.pixelColor(5, 300), QColor(1, 1, 1));
}

// A modal window hidden behind the main window would leave the main window deaf to every click:
// the calibration windows belong to it, and a message over one belongs to that window and
// leaves it in front.
TEST_F(CalibrationWindowTest, TheWindowsBelongToTheMainWindowAndStayInFrontOfItAfterAFailure) {
  EventLog log;
  connectInstrument(log);
  script(R"({"delays": {"calibrate": 100000}})");  // the result comes from the test
  // Unlike Start(), this opens its window before it returns, so the window is looked up without
  // waiting.
  CalibrateLWindow::BeginL();
  CalibrateLWindow* lWindow = openWindow<CalibrateLWindow>();
  ASSERT_TRUE(lWindow);
  EXPECT_EQ(lWindow->windowHandle()->transientParent(), mainWindow.windowHandle());
  lWindow->close();
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowHandle()->transientParent(), mainWindow.windowHandle());

  // The window reacts to an announced result even though Calibrate was never pressed, which is
  // enough to bring up its failure message.
  EXPECT_EQ(ownerOfMessageOver(*window,
                               [] { VEXO::AnnounceCalibrationChanged(qint64(VEXO::CommandStatus::WrongTile)); }),
            window->windowHandle());
  // Activation reaches the window through the event loop after the message has closed, so it can't
  // be checked at once.
  EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == window; }));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(CalibrationWindowTest, CalibrateWaitsForAFiveCharacterTileID) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->CalibrateButton->isEnabled());
  // Blanks at the ends don't count but those inside do: " K7Q2" has five characters and only four
  // once trimmed, so Calibrate stays off, while "AB CD" still has five and turns it on. Lower case
  // is accepted.
  for (const auto& [typed, enabled] : {std::pair{"K7Q2", false}, std::pair{" K7Q2", false}, std::pair{"k7q2m", true},
                                       std::pair{"", false}, std::pair{"AB CD", true}}) {
    window->theTileID->setText(typed);
    EXPECT_EQ(window->CalibrateButton->isEnabled(), enabled) << typed;
  }
}

TEST_F(CalibrationWindowTest, ATypedTileIDCalibratesAndTheWindowClosesAfterSuccess) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  // Two listeners while the window is open and one after it has closed: the window must take
  // itself off the notifier.
  ASSERT_EQ(T7NDevice::Notifier::CopyQueue().size(), 2);
  QTest::keyClicks(window->theTileID, "k7q2m");
  // No answer is queued, so the confirmation gets 0 and the calibration goes ahead within Press().
  // The busy state is checked before the event loop can bring the result.
  window->CalibrateButton->Press();
  EXPECT_TRUE(asked("Begin calibration", "Place your Vexo Torvik device on the centre of the tile. Press “Calibrate”."));
  EXPECT_TRUE(window->ProgressWheel1->isVisible());
  EXPECT_TRUE(window->ProgressWheel1->isTurning());
  EXPECT_FALSE(window->CalibrateButton->isEnabled());
  EXPECT_FALSE(window->ReadBarcode->isEnabled());
  EXPECT_EQ(lastCalibrationCall(), "Device_RunFieldCalibration k7q2m");  // as typed

  // The window may be deleted once it closes; the guarded pointer lets the wait below ask for
  // either state without touching a dead object.
  const QPointer<CalibrationWindow> watched(window);
  ASSERT_TRUE(eventually([&] { return asked("Success", "Calibration complete"); }));
  EXPECT_TRUE(log.has("CalibrationChanged 0"));  // the window lets older listeners hear it too
  EXPECT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));
  EXPECT_EQ(T7NDevice::Notifier::CopyQueue().size(), 1);
  EXPECT_FALSE(VEXO::DeviceCalibrationDue());
}

TEST_F(CalibrationWindowTest, EachFailureIsToldAndTheIDCanBeTypedAgain) {
  struct Case {
    VEXO::CommandStatus status;
    QString text;
  };
  EventLog log;
  connectInstrument(log);
  script(R"({"delays": {"calibrate": 100000}})");  // the results below come from the test
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  // The first three statuses have a text of their own. 1, 5 and Failed share the general one, so a
  // status without its own text still gets a message.
  for (const Case& c : {Case{VEXO::CommandStatus::WrongTile, Translations::kCalibrationIncorrectTileID()},
                        Case{VEXO::CommandStatus::LowBattery, Translations::kCalibrationLowBattery()},
                        Case{VEXO::CommandStatus::AmbientLight, Translations::kCalibrationAmbientLight()},
                        Case{VEXO::CommandStatus(1), "Please try again."}, Case{VEXO::CommandStatus(5), "Please try again."},
                        Case{VEXO::CommandStatus::Failed, "Please try again."}}) {
    // A line edit signals a change only when its text differs. Emptying it first makes sure that
    // "AAAAA" counts as a new entry in each round and enables Calibrate again.
    window->theTileID->clear();
    window->theTileID->setText("AAAAA");
    // Set by the test so that the check below proves that a failure makes the field editable
    // again.
    window->theTileID->setReadOnly(true);
    window->CalibrateButton->Press();
    ASSERT_TRUE(window->ProgressWheel1->isVisible());
    // Drops the confirmation that Press() has just asked, leaving only the message for the result.
    questions.clear();
    VEXO::AnnounceCalibrationChanged(qint64(c.status));
    EXPECT_EQ(questions, QStringList({"Calibration unsuccessful | " + c.text}));
    EXPECT_FALSE(window->ProgressWheel1->isVisible());
    // Calibrate stays off after a failure until the ID is entered again, as the lines after the
    // loop show.
    EXPECT_FALSE(window->CalibrateButton->isEnabled());
    EXPECT_TRUE(window->ReadBarcode->isEnabled());
    EXPECT_TRUE(window->theTileID->isEnabled());
    EXPECT_FALSE(window->theTileID->isReadOnly());
    EXPECT_TRUE(window->isVisible());
  }
  window->theTileID->setText("K7Q2N");
  EXPECT_TRUE(window->CalibrateButton->isEnabled());
}

TEST_F(CalibrationWindowTest, ACodeFromTheTilesQRCodeIsUsedInsteadOfTheField) {
  EventLog log;
  connectInstrument(log);
  // The one scripted step covers the first calibration, which fails with 6. The second one below
  // has no step and ends with 0.
  script(R"({"steps": [{"command": "calibrate", "status": 6}]})");
  // The blanks around the code must not reach the driver, yet the stored text keeps them, as the
  // last check shows.
  CalibrationWindow::setTheText(QString(" %1 ").arg(kTileQRCode));
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->CalibrateButton->isEnabled());
  EXPECT_TRUE(window->theTileID->text().isEmpty());
  // The confirmation comes by itself a second later.
  ASSERT_TRUE(eventually([&] { return called("Device_RunFieldCalibration"); }, 2500));
  EXPECT_EQ(lastCalibrationCall(), QString("Device_RunFieldCalibration ") + kTileQRCode);
  ASSERT_TRUE(eventually([&] { return log.has("CalibrationChanged 6"); }));

  // After the failure a typed ID brings Calibrate back, but the tile's code is used again.
  window->theTileID->setText("AAAAA");
  window->CalibrateButton->Press();
  ASSERT_TRUE(eventually([&] { return log.has("CalibrationChanged 0"); }));
  EXPECT_EQ(lastCalibrationCall(), QString("Device_RunFieldCalibration ") + kTileQRCode);
  EXPECT_EQ(CalibrationWindow::theText(), QString(" %1 ").arg(kTileQRCode));  // nothing empties it
}

// The window has no close button: Return in the tile's field calibrates as Calibrate does once
// the ID is whole, and Escape cancels.
TEST_F(CalibrationWindowTest, ReturnInTheFieldCalibratesAndEscapeCancels) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  QTest::keyClicks(window->theTileID, "k7q2");
  QTest::keyClick(window->theTileID, Qt::Key_Return);
  EXPECT_FALSE(window->ProgressWheel1->isVisible()) << "four characters: not yet";
  // Declining here shows that Return got as far as the confirmation, while the driver is left
  // alone and the window stays open for Escape.
  answers = {QVariant(1)};  // the confirmation cancelled
  QTest::keyClicks(window->theTileID, "m");
  QTest::keyClick(window->theTileID, Qt::Key_Return);
  EXPECT_TRUE(asked("Begin calibration", "Place your Vexo Torvik device on the centre of the tile. Press “Calibrate”."));
  const QPointer<CalibrationWindow> watched(window);
  QTest::keyClick(window->theTileID, Qt::Key_Escape);
  EXPECT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));
  EXPECT_FALSE(called("Device_RunFieldCalibration"));
}

TEST_F(CalibrationWindowTest, CancellingTheConfirmationChangesNothing) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  window->theTileID->setText("K7Q2M");
  // An invalid QVariant converts to the number 0, which is also the first choice. The window has
  // to tell a dismissed box from a confirmed one, or dismissing it would start a calibration.
  for (const QVariant& answer : {QVariant(1), QVariant()}) {  // Cancel, or the box dismissed
    answers = {answer};
    window->CalibrateButton->Press();
    EXPECT_FALSE(window->ProgressWheel1->isVisible());
    EXPECT_TRUE(window->CalibrateButton->isEnabled());
  }
  EXPECT_FALSE(called("Device_RunFieldCalibration"));
}

TEST_F(CalibrationWindowTest, WithTheInstrumentGoneTheWindowWaitsAgainWithoutAMessage) {
  // Built directly, because Start() opens nothing without a current instrument. The confirmation
  // is still asked; the window finds no instrument only afterwards and goes back to its ready
  // state.
  CalibrationWindow window;
  window.ShowModal();
  window.theTileID->setText("K7Q2M");
  window.CalibrateButton->Press();
  EXPECT_EQ(questions.size(), 1);  // the confirmation only
  EXPECT_FALSE(window.ProgressWheel1->isVisible());
  EXPECT_TRUE(window.CalibrateButton->isEnabled());
  EXPECT_TRUE(window.ReadBarcode->isEnabled());
  EXPECT_FALSE(called("Device_RunFieldCalibration"));
  // The window is a local variable, so closing it must not delete it.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(CalibrationWindowTest, NothingOpensWithoutACurrentInstrument) {
  CalibrationWindow::Start();
  // The start works through the event loop, so a check made at once would pass even if a window
  // were on its way.
  QTest::qWait(60);
  EXPECT_EQ(openWindow<CalibrationWindow>(), nullptr);
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CalibrationWindowTest, AStartPendingWhenTheMainWindowGoesOpensNothing) {
  EventLog log;
  connectInstrument(log);
  {
    // This window replaces the fixture's as the main window and is destroyed before the event loop
    // runs again. The start still pending must not outlive it.
    QWidget closingMainWindow;
    openStandInMainWindow(closingMainWindow);
    CalibrationWindow::Start();
  }
  QTest::qWait(60);
  EXPECT_EQ(openWindow<CalibrationWindow>(), nullptr);
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CalibrationWindowTest, TheLModelIsCalibratedThroughTheCamera) {
  EventLog log;
  // The script names the instrument to be found, so here it comes before connecting.
  script(R"({"instruments": [{"id": "L-1", "name": "Torvik L", "interfaceType": 1, "type": 7, "serial": "VTL-5",
                              "tile": "L0T5Q"}]})");
  connectInstrument(log);
  T7NExtensions::setHasCameraOverride(false);
  CalibrationWindow::Start();
  ASSERT_TRUE(eventually([&] { return !questions.isEmpty(); }));
  EXPECT_EQ(questions.first(), " | " + Translations::kNoCameraFoundError());
  // Gives a scan started by mistake the time to be counted.
  QTest::qWait(30);
  EXPECT_EQ(scansStarted, 0);

  questions.clear();
  T7NExtensions::setHasCameraOverride(true);
  CalibrationWindow::Start();
  ASSERT_TRUE(eventually([&] { return scansStarted == 1; }));
  // The question is answered with 0, its first choice, and that starts the reader. This model
  // never gets a CalibrationWindow.
  EXPECT_EQ(questions, QStringList({" | Click to capture QR code"}));
  EXPECT_EQ(openWindow<CalibrationWindow>(), nullptr);
}

TEST_F(CalibrationWindowTest, TheQRButtonClosesTheWindowAndStartsTheReader) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  const QPointer<CalibrationWindow> watched(window);
  window->ReadBarcode->Press();
  EXPECT_TRUE(watched.isNull() || !watched->isVisible());
  // The reader starts from the event loop, not within Press(), so the modal window is out of the
  // way before the scan begins.
  EXPECT_EQ(scansStarted, 0);
  EXPECT_TRUE(eventually([&] { return scansStarted == 1; }));
}

TEST_F(CalibrationWindowTest, ClosingClosesTheFirstDeviceMenuOnly) {
  EventLog log;
  connectInstrument(log);
  // Guarded pointers, since a closed menu may be deleted. The sum below counts the menus still
  // visible, and exactly one must remain.
  const QPointer<deviceMenu> first = new deviceMenu, second = new deviceMenu;
  first->show();
  second->show();
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  window->SimpleButton1->Press();
  EXPECT_EQ(int(first && first->isVisible()) + int(second && second->isVisible()), 1);
  deviceMenu::Dismiss();
}

TEST_F(CalibrationWindowTest, AClosedWindowHearsNoLaterResult) {
  EventLog log;
  connectInstrument(log);
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  window->SimpleButton1->Press();
  // The log still hears this result, which proves that it was sent; the closed window shows no
  // message for it.
  VEXO::AnnounceCalibrationChanged(0);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(log.has("CalibrationChanged 0"));
}

TEST_F(CalibrationWindowTest, TheLWindowCalibratesWithTheTilesCodeWhenAsked) {
  EventLog log;
  connectInstrument(log);
  script(R"({"steps": [{"command": "calibrate", "status": 3}]})");
  CalibrationWindow::setTheText(kTileQRCode);
  CalibrateLWindow::BeginL();
  CalibrateLWindow* window = openWindow<CalibrateLWindow>();
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->size(), QSize(382, 178));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->Label1->text(), Translations::kCalibrationTileInstructions());
  EXPECT_TRUE(window->CalibrateButton->isEnabled());
  // Longer than the second after which CalibrationWindow asks by itself when it has a tile's code.
  QTest::qWait(1100);
  EXPECT_FALSE(called("Device_RunFieldCalibration"));  // nothing starts by itself

  // No confirmation comes first here: the question list checked below holds the failure message
  // alone.
  window->CalibrateButton->Press();
  EXPECT_TRUE(window->ProgressWheel1->isVisible());
  EXPECT_EQ(lastCalibrationCall(), QString("Device_RunFieldCalibration ") + kTileQRCode);
  ASSERT_TRUE(eventually([&] { return !questions.isEmpty(); }));
  EXPECT_EQ(questions, QStringList({"Calibration unsuccessful | Please try again."}));  // a wrong tile too
  EXPECT_FALSE(window->CalibrateButton->isEnabled());
  EXPECT_FALSE(window->ProgressWheel1->isVisible());

  questions.clear();
  // A later result is still heard after a failure, even with Calibrate off, and success closes the
  // window.
  VEXO::AnnounceCalibrationChanged(0);
  EXPECT_EQ(questions, QStringList({"Success | Calibration complete"}));
  const QPointer<CalibrateLWindow> watched(window);
  EXPECT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));
}

TEST_F(CalibrationWindowTest, TheLWindowWithoutAnInstrumentIsReadyAgain) {
  CalibrationWindow::setTheText(kTileQRCode);
  CalibrateLWindow::BeginL();
  CalibrateLWindow* window = openWindow<CalibrateLWindow>();
  ASSERT_TRUE(window);
  // With no instrument the press ends at once and without any question, whereas CalibrationWindow
  // asks for its confirmation first.
  window->CalibrateButton->Press();
  EXPECT_TRUE(window->CalibrateButton->isEnabled());
  EXPECT_FALSE(window->ProgressWheel1->isVisible());
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CalibrationWindowTest, TheWindowsReportTheirScreenAndEachResultToTheAnalytics) {
  AnalyticsLog analytics;
  EventLog log;
  connectInstrument(log);
  GA4::Parameters described;
  // The expected parameters are built from the connected instrument by the same function, so the
  // test holds whatever the simulated instrument reports.
  VexoGA4Analytics::AddDeviceInfo(described, "calibration");
  const QStringList instrument = rendered(described);
  // Used up by the first window's calibration; the second window's ends with 0.
  script(R"({"steps": [{"command": "calibrate", "status": 6}]})");

  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  window->hide();
  window->show();  // reported once, when it opens
  window->theTileID->setText("K7Q2M");
  window->CalibrateButton->Press();
  ASSERT_TRUE(eventually([&] { return log.has("CalibrationChanged 6"); }));
  window->close();

  CalibrationWindow::setTheText(kTileQRCode);
  CalibrateLWindow::BeginL();
  CalibrateLWindow* lWindow = openWindow<CalibrateLWindow>();
  ASSERT_TRUE(lWindow);
  lWindow->CalibrateButton->Press();
  ASSERT_TRUE(eventually([&] { return log.has("CalibrationChanged 0"); }));

  EXPECT_EQ(analytics.records, QStringList({"screen Calibrate CalibrationWindow", "event calibration_changed",
                                            "screen Calibration CalibrateLWindow", "event calibration_changed"}));
  // Each event carries the instrument's parameters followed by the status, sent as a 64-bit
  // integer.
  EXPECT_EQ(analytics.parameters, QList<QStringList>({instrument, instrument + QStringList("status=6 qlonglong"),
                                                      instrument, instrument + QStringList("status=0 qlonglong")}));
  // Record 2, counted from 0, is the second window's screen.
  EXPECT_EQ(analytics.windows.value(2), lWindow);
}

TEST_F(CalibrationWindowTest, AnInstrumentThatCannotBeDescribedLeavesTheAnalyticsOutAndNothingElse) {
  AnalyticsLog analytics;
  EventLog log;
  connectInstrument(log);
  // This window opens and closes with the driver in reach and leaves the one record expected at
  // the end.
  CalibrationWindow* window = startWindow();
  ASSERT_TRUE(window);
  window->close();

  const QTemporaryDir withoutLibraries;  // the driver's questions can't be asked
  // From here on the instrument can't be described, so neither the second window's screen nor its
  // result is reported, while the operator still gets the failure message.
  ThirdPartyLibraries::setFolder(withoutLibraries.path());
  window = startWindow();
  ASSERT_TRUE(window);
  VEXO::AnnounceCalibrationChanged(qint64(VEXO::CommandStatus::LowBattery));
  // Put back before the checks, so that the teardown has the simulated library again whether they
  // pass or not.
  ThirdPartyLibraries::setFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
  EXPECT_EQ(questions, QStringList({"Calibration unsuccessful | " + Translations::kCalibrationLowBattery()}));
  EXPECT_EQ(analytics.records, QStringList({"screen Calibrate CalibrationWindow"}));
}

