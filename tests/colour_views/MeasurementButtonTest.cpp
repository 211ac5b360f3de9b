#include <QSignalSpy>

#include "controls/MainGUIHook.h"
#include "colour_views/MeasurementButton.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "support/ControlsTestSupport.h"
#include "support/InstrumentTestSupport.h"

namespace {

// A shown measure button with the main window's connection action recorded.
class MeasurementButtonTest : public SimulatedVexoTest {
protected:
  void SetUp() override {
    SimulatedVexoTest::SetUp();
    T7NGUI::loadColors();
    MainGUI::setActions({.ping = {}, .openConnectDialogue = [this] { ++connectDialogues; }});
  }

  static void show(MeasurementButton& button) {
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  }

  // Connects the simulated instrument of that model.
  void connectModel(qint64 type, bool calibrationDue = false) {
    script(QString(R"({"instruments": [{"id": "A", "name": "Torvik", "interfaceType": 1, "type": %1,
                       "calibrationDue": %2}]})")
               .arg(type)
               .arg(calibrationDue ? "true" : "false")
               .toUtf8());
    connectInstrument(log);
  }

  EventLog log;
  int connectDialogues = 0;
};

TEST_F(MeasurementButtonTest, WithoutInstrumentAPressOpensTheConnectionWindowLater) {
  QWidget mainWindow;
  MainGUI::setCurrent(&mainWindow);
  MeasurementButton button;
  show(button);
  button.ping();
  QSignalSpy pressed(&button, &MeasurementButton::Pressed);

  EXPECT_EQ(button.PressButton->caption(), "Connect a device");
  EXPECT_TRUE(button.PressButton->isEnabled());
  EXPECT_FALSE(button.Working->isVisible());

  QTest::mouseClick(button.PressButton, Qt::LeftButton);
  EXPECT_EQ(connectDialogues, 0);
  EXPECT_TRUE(eventually([&] { return connectDialogues == 1; }));
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(MeasurementButton::wasPressed, nullptr);

  // Without a main window the press goes through and the embedding window deals with it.
  MainGUI::setCurrent(nullptr);
  button.Tap();
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(MeasurementButton::wasPressed, &button);

  // A disabled container ignores every press.
  button.setEnabled(false);
  MeasurementButton::wasPressed = nullptr;
  button.Tap();
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(MeasurementButton::wasPressed, nullptr);
}

TEST_F(MeasurementButtonTest, FaceFollowsTheConnectedModel) {
  struct Case {
    qint64 type;
    bool calibrationDue;
    QString measurementCaption;
    QString caption;
    bool enabled;
    bool red;
  };
  const QList<Case> cases = {
      {5, false, "", "Click to measure", true, false},
      {7, true, "", "Click to calibrate", true, true},
      {5, true, "   ", "Click to calibrate", true, true},
      {7, true, "Click to measure a spot color into a library", "Click to measure a spot color into a library", true,
       false},
      {3, true, "", "Measure on device", false, false},
      {0, false, "", "Measure on device", false, false},
      {9, false, "", "Connect a device", true, false},  // a model the program does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    connectModel(c.type, c.calibrationDue);
    MeasurementButton button;
    button.MeasurementCaption = c.measurementCaption;
    show(button);
    button.ping();
    EXPECT_EQ(button.PressButton->caption(), c.caption);
    EXPECT_EQ(button.PressButton->isEnabled(), c.enabled);
    EXPECT_EQ(button.PressButton->overrideColor, c.red);
    EXPECT_EQ(button.PressButton->reversedColor->color(),
              c.red ? T7NGUI::ColorFail()->color() : T7NGUI::SmartBlack()->color());
    VEXO::Disconnect();
    EXPECT_TRUE(eventually([] { return !VEXO::isConnected(); }));
  }
}

TEST_F(MeasurementButtonTest, AnInstrumentDueForCalibrationShowsTheRedFaceFromTheStart) {
  connectModel(7, true);
  MeasurementButton button;
  show(button);
  EXPECT_EQ(button.PressButton->caption(), "Click to calibrate");
  EXPECT_EQ(button.PressButton->reversedColor->color(), T7NGUI::ColorFail()->color());
  VEXO::Disconnect();
  EXPECT_TRUE(eventually([] { return !VEXO::isConnected(); }));
}

TEST_F(MeasurementButtonTest, OnlyThePressedButtonFollowsItsMeasurement) {
  connectModel(5);
  MeasurementButton pressedButton, otherButton;
  show(pressedButton);
  show(otherButton);
  QSignalSpy pressed(&pressedButton, &MeasurementButton::Pressed);
  QObject::connect(&pressedButton, &MeasurementButton::Pressed, [] { VEXO::Measure(); });
  otherButton.ping();
  pressedButton.ping();

  QTest::mouseClick(pressedButton.PressButton, Qt::LeftButton);
  ASSERT_EQ(pressed.count(), 1);
  ASSERT_TRUE(eventually([&] { return pressedButton.PressButton->caption() == "Measurement in progress"; }));
  EXPECT_TRUE(pressedButton.Working->isVisible());
  EXPECT_FALSE(pressedButton.PressButton->isEnabled());
  EXPECT_EQ(otherButton.PressButton->caption(), "Click to measure");
  otherButton.Tap();  // a second press while measuring does nothing
  EXPECT_EQ(MeasurementButton::wasPressed, &pressedButton);

  ASSERT_TRUE(eventually([&] { return log.count("MeasurementAvailable") == 1; }));
  EXPECT_EQ(log.count("measurementStatusChanged"), 0);  // the pressed button handled both
  EXPECT_EQ(pressedButton.PressButton->caption(), "Click to measure");
  EXPECT_FALSE(pressedButton.Working->isVisible());

  // Closing another button leaves the record; closing the pressed one clears it.
  otherButton.close();
  EXPECT_EQ(MeasurementButton::wasPressed, &pressedButton);
  pressedButton.close();
  EXPECT_EQ(MeasurementButton::wasPressed, nullptr);
  // Nobody pressed: the status change reaches the older listeners.
  VEXO::AnnounceMeasurementStatusChanged();
  EXPECT_EQ(log.count("measurementStatusChanged"), 1);
}

// A measurement the instrument refuses ends with its status and no reading: the press that asked
// is answered with a message for a flat battery, the one status the user can act on, and with
// none for a reading or another refusal. The statuses are the instrument's own codes, scripted.
TEST_F(MeasurementButtonTest, AMeasurementRefusedForAFlatBatteryIsTold) {
  struct Case {
    const char* what;
    const char* step;  // what the instrument answers the measurement with
    bool measured;
    QStringList told;
  };
  const QString flat = "Low battery. Please recharge and try again.";
  const Case cases[] = {{"a reading", "{}", true, {}},
                        {"refused for a flat battery", R"({"command": "measure", "status": 4})", false, {flat}},
                        {"refused for another cause", R"({"command": "measure", "status": 1})", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script(QString(R"({"instruments": [{"id": "A", "name": "Torvik", "interfaceType": 1, "type": 5, "battery": 80}],
                       "steps": [%1]})")
               .arg(c.step)
               .toUtf8());
    connectInstrument(log);
    QStringList told;
    ModalQuestions::setAnswerer([&told](const ModalQuestions::Question& question) {
      told << question.text;
      return QVariant(0);
    });
    MeasurementButton button;
    show(button);
    QObject::connect(&button, &MeasurementButton::Pressed, [] { VEXO::Measure(); });
    const int readings = log.count("MeasurementAvailable");
    button.ping();
    QTest::mouseClick(button.PressButton, Qt::LeftButton);
    // The button takes the measurement's end as the instrument tells it, and asks then.
    ASSERT_TRUE(eventually([&] {
      return !VEXO::isMeasuring() && button.PressButton->caption() == "Click to measure" &&
             (!c.measured || log.count("MeasurementAvailable") > readings);
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("MeasurementAvailable") > readings, c.measured);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(button.PressButton->caption(), "Click to measure");
    ModalQuestions::setAnswerer({});
    button.close();
    VEXO::Disconnect();
    ASSERT_TRUE(eventually([] { return !VEXO::isConnected(); }));
  }
}

TEST_F(MeasurementButtonTest, WheelStaysCentredAfterResizing) {
  MeasurementButton button;
  show(button);
  for (int height : {60, 101, 30}) {
    button.resize(400, height);
    EXPECT_EQ(button.Working->y(), height / 2 - 8) << height;
    EXPECT_EQ(button.PressButton->size(), button.size());
  }
}

}  // namespace
