/*
 * Checks what one deviceStatus card shows and asks for in each state of the instruments. A test
 * brings the simulated libraries or the driver into a state, calls ping() so that the card reads
 * it, and compares labels, captions and button states. Clicks come back in two ways: as signals,
 * which the fixture notes in a list, or as message boxes, which are compared as "title|text".
 * Nicknames pass through the preferences: ping() brings a stored one into the field and Closing()
 * writes it back.
 */
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/SimpleButton.h"
#include "instrument_windows/ConnectionTestSupport.h"
#include "instruments/VEXODriverState.h"
#include "instrument_windows/deviceStatus.h"
#include "texts/Translations.h"

namespace {

// The simulated maker's instruments with one of them given a serial number of its own.
QByteArray instrumentWithSerial(const QString& serial, int interface = 1) {
  // The serial number is pasted into the JSON as it is, so it must hold no quote or backslash. It
  // must not contain "%2" either, since the second arg() would replace that as well. The interface
  // number 1 goes with a search over Bluetooth, 2 with one over USB.
  return QString(R"({"delays": {"search": 20, "usb": 10, "connect": 20, "disconnect": 10},
    "instruments": [{"id": "BLE-1", "name": "Vexo Torvik 2 0001", "serial": "%1", "firmware": "F2.4.1",
                     "hardware": "H3", "interfaceType": %2, "type": 5, "rssi": -50, "battery": 80}]})")
      .arg(serial)
      .arg(interface)
      .toUtf8();
}

}  // namespace

// One card, shown, over the simulated libraries; the signals it raises are written down.
class DeviceStatusTest : public InstrumentWindowTest {
protected:
  // The card is built after the base fixture is ready and is listened to before it is shown, so
  // that no early signal is missed.
  void SetUp() override {
    InstrumentWindowTest::SetUp();
    card = std::make_unique<deviceStatus>();
    for (const char* name : {"CallCalibrate", "callCalibrateMYIRO", "CallConnect", "CallDisconnect"}) {
      const QString event = name;
      connect(event);
    }
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
  }
  // The card goes before the base fixture is torn down. Its connections write to this object's
  // list, and they end with the card.
  void TearDown() override {
    card.reset();
    InstrumentWindowTest::TearDown();
  }

  // Signals are told apart by name because each has its own member pointer. A name without a
  // branch here connects nothing and reports nothing, so a new signal needs both an entry in SetUp
  // and a branch.
  void connect(const QString& event) {
    // Captures the name by value, since the connection lives longer than this call.
    const auto note = [this, event] { raised << event; };
    if (event == "CallCalibrate") QObject::connect(card.get(), &deviceStatus::CallCalibrate, note);
    if (event == "callCalibrateMYIRO") QObject::connect(card.get(), &deviceStatus::callCalibrateMYIRO, note);
    if (event == "CallConnect") QObject::connect(card.get(), &deviceStatus::CallConnect, note);
    if (event == "CallDisconnect") QObject::connect(card.get(), &deviceStatus::CallDisconnect, note);
  }

  // Connects an instrument and pings once, so the card already shows it on return. Later changes
  // of battery or calibration need another ping().
  std::shared_ptr<VEXO::Device> connectMakers(VEXO::InterfaceType interface = VEXO::InterfaceType::Bluetooth) {
    EventLog log;
    const auto device = connectInstrument(log, interface);
    card->ping();
    return device;
  }

  std::unique_ptr<deviceStatus> card;
  // Names of the raised signals in the order they came; it is cleared only where a test does so.
  QStringList raised;
};

TEST_F(DeviceStatusTest, ShowsTheEmptyViewWithoutAnInstrument) {
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "No device connected");
  for (QLabel* fact : {card->theSN, card->theHardware, card->theFirmware}) EXPECT_EQ(fact->text(), "N/A");
  EXPECT_EQ(card->ConnectDisconnectButton->caption(), "Connect");
  EXPECT_TRUE(card->ConnectDisconnectButton->isEnabled());
  EXPECT_FALSE(card->CalibrationButton->isEnabled());
  EXPECT_FALSE(card->CalibrationButton->isReversed);
  EXPECT_TRUE(card->nickname->isHidden() && card->lblNicName->isHidden());
  EXPECT_TRUE(card->nickname->text().isEmpty());
  EXPECT_TRUE(card->BatteryLevel->isHidden());

  click(card->ConnectDisconnectButton);
  // The button is disabled, so this click must add nothing to the list.
  click(card->CalibrationButton);
  EXPECT_EQ(raised, QStringList({"CallConnect"}));
  QTest::mouseClick(card->theSN, Qt::LeftButton);
  EXPECT_TRUE(messages.isEmpty()) << "nothing to copy";
}

TEST_F(DeviceStatusTest, ShowsTheMakersConnectedInstrument) {
  // With two arguments StringValue stores, with one it reads. The nickname is in place before the
  // instrument connects, because the ping in connectMakers brings it into the field.
  preferences->StringValue("nickname_VT2-100042", "Press 4");
  connectMakers();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "Vexo Torvik 2 0042 Connected");
  EXPECT_EQ(card->theHardware->text(), "H3");
  EXPECT_EQ(card->theSN->text(), "VT2-100042");
  EXPECT_EQ(card->theFirmware->text(), "F2.4.1");
  EXPECT_EQ(card->nickname->text(), "Press 4");
  EXPECT_TRUE(!card->nickname->isHidden() && card->nickname->isEnabled());
  EXPECT_EQ(card->BatteryLevel->text(), "80%");
  EXPECT_EQ(card->ConnectDisconnectButton->caption(), "Disconnect");
  EXPECT_TRUE(card->CalibrationButton->isEnabled() && card->CalibrationButton->isReversed) << "due: the warning look";

  // The same instrument, no longer due: the button stays enabled and loses only the reversed look.
  setCalibrationDue(false);
  card->ping();
  EXPECT_TRUE(card->CalibrationButton->isEnabled());
  EXPECT_FALSE(card->CalibrationButton->isReversed);

  const struct {
    qint64 level;
    // Levels are padded to two digits, so 7 reads "07%", while 100 keeps its three.
    QString shown;
  } batteries[] = {{7, "07%"}, {100, "100%"}};
  for (const auto& battery : batteries) {
    setBatteryLevel(battery.level);
    card->ping();
    EXPECT_EQ(card->BatteryLevel->text(), battery.shown);
  }

  click(card->CalibrationButton);
  click(card->ConnectDisconnectButton);
  EXPECT_EQ(raised, QStringList({"CallCalibrate", "CallDisconnect"}));

  // A click on the serial number does two things: it fills the clipboard and tells the user so.
  QTest::mouseClick(card->theSN, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "VT2-100042");
  EXPECT_EQ(messages, QStringList({"Serial number|The serial number of this device has been copied to the clipboard"}));
}

TEST_F(DeviceStatusTest, AnInstrumentOnItsCableIsCharging) {
  script(instrumentWithSerial("VT2-7", 2).constData());
  connectMakers(VEXO::InterfaceType::USB);
  // The script gives a battery of 80, yet over USB the card shows the word instead of "80%".
  EXPECT_EQ(card->BatteryLevel->text(), "Charging");
}

TEST_F(DeviceStatusTest, CutsALongSerialNumberIntoLinesOfTwenty) {
  // A break comes only between full lines: 20 characters stay one line with no break at the end,
  // 21 become 20 and 1, and 45 become 20, 20 and 5.
  const QString twenty(20, 'S'), long45 = QString(45, 'L');
  const struct {
    QString serial, shown;
  } cases[] = {{twenty, twenty},
               {twenty + "X", twenty + "\nX"},
               {long45, QString(20, 'L') + "\n" + QString(20, 'L') + "\n" + QString(5, 'L')}};
  for (const auto& each : cases) {
    // A round ends with its instrument still connected; the next one begins by selecting the
    // library folder again, before it scripts its own serial number.
    useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
    script(instrumentWithSerial(each.serial).constData());
    connectMakers();
    EXPECT_EQ(card->theSN->text(), each.shown);
  }
}

TEST_F(DeviceStatusTest, SearchingAndConnectingWinOverTheInstrumentsFacts) {
  VEXO::BeginScan();
  // The scan does not count as running until the driver says so; a ping before that could still
  // show the empty view.
  ASSERT_TRUE(eventually([] { return VEXO::isScanning(); }));
  card->ping();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "Searching...");
  EXPECT_EQ(card->ConnectDisconnectButton->caption(), "Connect...");
  EXPECT_TRUE(card->ConnectDisconnectButton->isEnabled());
  // Ends the scan, so that what follows is judged by the connecting state alone.
  VEXO::StopScanner();

  // 300 ms leaves time to read the card while it connects and is still short enough to wait for
  // the end of the attempt below.
  script(R"({"delays": {"search": 20, "usb": 10, "connect": 300}})");
  EventLog log;
  const auto found = findInstruments(log, {VEXO::InterfaceType::Bluetooth});
  VEXO::Connect(found.first());
  card->ping();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "Connecting...");
  EXPECT_EQ(card->ConnectDisconnectButton->caption(), "Cancel");
  EXPECT_TRUE(card->nickname->isHidden() && card->nickname->isReadOnly());
  // The card only raises the signal. Nobody in this test acts on it, so the attempt runs on and
  // completes, which the next step relies on.
  click(card->ConnectDisconnectButton);
  EXPECT_EQ(raised, QStringList({"CallDisconnect"})) << "a connecting instrument is asked to stop";

  ASSERT_TRUE(eventually([&] { return log.count("DeviceConnected") == 1; }));
  card->ping();
  // The field became read-only while connecting and is not released by the finished connection.
  EXPECT_TRUE(card->nickname->isReadOnly()) << "as long as the card lives";
}

TEST_F(DeviceStatusTest, StoresANicknameOnlyWhenItDiffersFromTheSerialNumber) {
  connectMakers();
  // What is typed is compared with the serial number without regard to case or blanks around it:
  // "vt2-100042" and "  VT2-100042 " count as the serial number and are not stored. "  Press 4  "
  // is stored trimmed. An emptied field is stored too, as an empty nickname.
  const struct {
    QString typed;
    bool stored;
    QString value;
  } cases[] = {{"vt2-100042", false, {}}, {"  VT2-100042 ", false, {}}, {"  Press 4  ", true, "Press 4"}, {"", true, ""}};
  for (const auto& each : cases) {
    // Both keys are cleared in each round, or a value from the round before would make contains()
    // true.
    preferences->remove("nickname_VT2-100042");
    preferences->remove("nickname_BLE-5A1C-0042");
    card->nickname->setText(each.typed);
    card->Closing();
    EXPECT_EQ(preferences->contains("nickname_VT2-100042"), each.stored) << each.typed.toStdString();
    if (!each.stored) continue;
    EXPECT_EQ(preferencesOnDisk().StringValue("nickname_VT2-100042"), each.value);
    // A nickname is kept under two keys, the serial number and the instrument's id, with the same
    // value.
    EXPECT_EQ(preferencesOnDisk().StringValue("nickname_BLE-5A1C-0042"), each.value);
  }

  // A field hidden by a search is no nickname. (The driver searches only while nothing is
  // connected, but a search report may still be on its way when a connection completes.)
  preferences->StringValue("nickname_VT2-100042", "Press 4");
  // Set directly in the driver's state, because scanning and being connected have to hold at the
  // same time here.
  VEXO::detail::state().isScanning = true;
  card->ping();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "Searching...");
  EXPECT_TRUE(card->nickname->isHidden() && card->nickname->text().isEmpty());
  // The field is empty now, and an empty visible field would be stored, as the last case above
  // shows. Being hidden is what protects the stored nickname.
  card->Closing();
  EXPECT_EQ(preferences->StringValue("nickname_VT2-100042"), "Press 4");
}

TEST_F(DeviceStatusTest, AMakersInstrumentWithoutSpectraCannotBeCalibrated) {
  // "spectral" is false in this script, and that alone sets the calibration button apart from the
  // one of the default instrument, which is enabled.
  script(R"({"instruments": [{"id": "BLE-9", "name": "Vexo Fenna", "serial": "VF-1", "interfaceType": 1,
             "type": 5, "rssi": -50, "battery": 60, "spectral": false}]})");
  connectMakers();
  EXPECT_FALSE(card->CalibrationButton->isEnabled());
  EXPECT_FALSE(card->CalibrationButton->isReversed);
}

// Goes through three kinds of instrument in turn. Each is disconnected with the card's own button
// before the next is connected, so the card never has two to choose from.
TEST_F(DeviceStatusTest, ShowsAndDisconnectsTheOtherMakersInstruments) {
  ASSERT_TRUE(eXact::ConnectAnExact());
  card->ping();
  // Kept in a variable because the instrument is gone after the disconnect, and the nickname key
  // is built from it.
  const QString exactSerial = eXact::currentExact()->GetSN();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "eXact Connected");
  EXPECT_EQ(card->theSN->text(), exactSerial);
  EXPECT_EQ(card->theHardware->text(), eXact::currentExact()->Model());
  EXPECT_FALSE(card->CalibrationButton->isEnabled());
  EXPECT_TRUE(card->nickname->isHidden() && card->lblNicName->isHidden());
  EXPECT_EQ(card->ConnectDisconnectButton->caption(), "Disconnect");
  card->Closing();
  EXPECT_FALSE(preferences->contains("nickname_" + exactSerial));
  // Enabled by hand, since a disabled button would swallow the click and the answer for this
  // instrument would stay untested.
  card->CalibrationButton->setEnabled(true);
  click(card->CalibrationButton);
  EXPECT_EQ(messages, QStringList({"|Calibrate your eXact on the device itself."}));
  // For these instruments the card disconnects by itself: no handler is attached that would do it,
  // and the instrument is gone right after the click. The card also shows the new state without a
  // ping().
  click(card->ConnectDisconnectButton);
  EXPECT_FALSE(eXact::currentExact());
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "No device connected") << "the card follows at once";

  attachI1Pro();
  ASSERT_EQ(i1Pro::ConnectAni1Pro(), i1Pro::ConnectCodes::ConnectedI1Pro3);
  card->ping();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "i1Pro3 Connected");
  EXPECT_EQ(card->theHardware->text(), "i1Pro 3");
  EXPECT_EQ(card->theSN->text(), "1000123");
  EXPECT_EQ(card->theFirmware->text(), "na");
  EXPECT_TRUE(card->CalibrationButton->isEnabled() && card->CalibrationButton->isReversed) << "not calibrated";
  click(card->ConnectDisconnectButton);
  EXPECT_FALSE(i1Pro::i1());

  connectMyiro();
  card->ping();
  EXPECT_EQ(card->DeviceConnectionStatusMessage->text(), "MIRO-1 Connected");
  EXPECT_EQ(card->theHardware->text(), "MYIRO-1");
  EXPECT_EQ(card->theSN->text(), "2100123");
  EXPECT_EQ(card->theFirmware->text(), "1.10.0");
  EXPECT_TRUE(card->CalibrationButton->isEnabled() && card->CalibrationButton->isReversed);
  // Drops the signals noted so far, so that the comparison sees just the one for this instrument.
  raised.clear();
  click(card->CalibrationButton);
  EXPECT_EQ(raised, QStringList({"callCalibrateMYIRO"}));
  click(card->ConnectDisconnectButton);
  EXPECT_FALSE(MYIRO::IsMYIROConnected());
}
