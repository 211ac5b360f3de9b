/*
 * The tests drive a real connection window over simulated instrument libraries and check what the
 * user sees, what reaches the library and what is recorded. Found instruments, search status,
 * command completions and disconnections enter through the window's notifier, either announced
 * directly by a test or sent by the simulated library during a search. Results come back
 * asynchronously, so tests poll with eventually before they read them. A window that closes is
 * deleted, which turns the fixture's QPointer null; that is how the tests tell that it has closed.
 * The page last shown is kept in a static member, so it carries over from one window to the next
 * unless it is set again.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "colour_views/MeasurementButton.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "instrument_windows/ConnectionTestSupport.h"
#include "instrument_windows/OwnedWindows.h"
#include "instrument_windows/ConnectionWindow.h"
#include "instrument_windows/deviceStatus.h"
#include "texts/Translations.h"

namespace {

using Cause = T7NDevice::Notifier::DisconnectionCauses;

// The name is built from the id, so id "B" is listed as "Torvik B", followed by its nickname or id
// in brackets.
std::shared_ptr<VEXO::Device> device(const QString& id, qint64 rssi, VEXO::InterfaceType interface) {
  auto made = std::make_shared<VEXO::Device>();
  made->id = id;
  made->name = "Torvik " + id;
  made->RSSI = rssi;
  made->interfaceType = interface;
  return made;
}

// Every row must hold an item in this column, as item() returns null for an empty cell.
QStringList rowTexts(const QTableWidget& list, int column) {
  QStringList texts;
  for (int row = 0; row < list.rowCount(); ++row) texts << list.item(row, column)->text();
  return texts;
}

}  // namespace

// One connection window, opened as the main window would open it, over the simulated libraries.
class ConnectionWindowTest : public InstrumentWindowTest {
protected:
  void SetUp() override {
    InstrumentWindowTest::SetUp();
    // Set before the window is made, since its constructor or opening picks the page from it; a
    // test that ended on another page would otherwise change where this one starts.
    ConnectionWindow::lastSelected = ConnectionWindow::VexoPage;
    window = open();
  }

  // Returns a guarded pointer because the window deletes itself after closing; a plain pointer
  // would dangle as soon as a test cancels or connects.
  QPointer<ConnectionWindow> open() {
    auto* made = new ConnectionWindow;
    made->ShowModal();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(made));
    return made;
  }

  void selectPage(int page) {
    window->PagePanel1->setCurrentIndex(page);
    QApplication::processEvents();
  }

  // True means that the window kept the report to itself, false that it is passed on to the other
  // notifiers.
  bool announceFound(const QList<std::shared_ptr<VEXO::Device>>& devices) {
    return window->Notifier1->AnnounceFoundDevices(devices);
  }

  // The picture of one cell of the maker's list.
  QImage cell(int row, int column) {
    QApplication::processEvents();
    // visualRect is in the coordinates of the viewport, so the viewport is grabbed and not the
    // table around it.
    const QRect where = window->DeviceLIst->visualRect(window->DeviceLIst->model()->index(row, column));
    return window->DeviceLIst->viewport()->grab(where).toImage();
  }

  // Searches with the window's own button until an instrument of that interface is listed,
  // and selects it; the search still runs.
  void searchAndSelect(VEXO::InterfaceType interface) {
    click(window->RescanButton);
    int row = -1;
    // Waits for the row and for busy together, because the caption and the wheel checked below
    // only hold while the search runs. With several matches the last row wins. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    ASSERT_TRUE(eventually([&] {
      for (int each = 0; each < window->DeviceLIst->rowCount(); ++each)
        if (window->DeviceLIst_RowTag(each)->interfaceType == interface) row = each;
      return row >= 0 && window->busy;
    }));
    EXPECT_EQ(window->RescanButton->caption(), Translations::kStopSearching());
    EXPECT_FALSE(window->Working->isHidden());
    window->DeviceLIst->selectRow(row);
  }

  QPointer<ConnectionWindow> window;
};

TEST_F(ConnectionWindowTest, OpensOnTheMakersPageWithNothingToConnectYet) {
  EXPECT_EQ(window->windowTitle(), Translations::kDeviceConnect());
  EXPECT_EQ(window->size(), QSize(608, 526));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->PagePanel1->currentIndex(), ConnectionWindow::VexoPage);
  EXPECT_EQ(window->txtConnectLabel->text(), "Connect your Vexo device");
  EXPECT_FALSE(window->ConnectButton->isEnabled());
  EXPECT_TRUE(window->BluetoothMessage->isHidden());
  EXPECT_TRUE(window->Working->isHidden());
  EXPECT_TRUE(window->Working1->isHidden());
  EXPECT_TRUE(window->Label1->isHidden()) << "the note for another kind of computer never shows";
  EXPECT_TRUE(window->DeviceLIst->horizontalHeader()->isHidden());
  EXPECT_FALSE(window->listboxMYIRO->horizontalHeader()->isHidden());
  EXPECT_EQ(window->listboxMYIRO->horizontalHeaderItem(2)->text(), Translations::kSerialNumber());
  // Opening records one screen event and nothing else, and the event carries the window itself.
  EXPECT_EQ(analytics->records, QStringList({"screen Device Connect ConnectionWindow"}));
  EXPECT_EQ(analytics->windows.value(0), window.data());

  // Its place in the window is that of the layout, also for controls on a page.
  EXPECT_EQ(window->DeviceLIst->mapTo(window, QPoint(0, 0)), QPoint(19, 275));
  EXPECT_EQ(window->RescanButton->mapTo(window, QPoint(0, 0)), QPoint(20, 223));
  EXPECT_EQ(window->ConnectButton->geometry(), QRect(446, 466, 142, 40));
}

TEST_F(ConnectionWindowTest, ListsFoundInstrumentsStrongestFirstUnderTheirNicknames) {
  preferences->StringValue("nickname_B", "Press 4");
  // A nickname of nothing but spaces counts as none, so C is listed with its id in the brackets.
  preferences->StringValue("nickname_C", "   ");
  // The signals -70, -40 and -90 give the order B, A, C. The null entry is left out without a row
  // of its own.
  EXPECT_TRUE(announceFound({device("A", -70, VEXO::InterfaceType::Bluetooth), device("B", -40, VEXO::InterfaceType::Bluetooth),
                             nullptr, device("C", -90, VEXO::InterfaceType::Bluetooth)}))
      << "the window keeps found-instrument updates to itself";
  EXPECT_EQ(rowTexts(*window->DeviceLIst, 1), QStringList({"Torvik B [Press 4]", "Torvik A [A]", "Torvik C [C]"}));
  EXPECT_EQ(rowTexts(*window->DeviceLIst, 0), QStringList({" ", " ", " "}));

  // An empty report clears the list, and selectedRow answers -1 when nothing is selected.
  EXPECT_TRUE(announceFound({}));
  EXPECT_EQ(window->DeviceLIst->rowCount(), 0);
  EXPECT_EQ(ConnectionWindow::selectedRow(window->DeviceLIst), -1);
}

TEST_F(ConnectionWindowTest, KeepsTheSelectedInstrumentSelectedWhileItIsStillFound) {
  announceFound({device("A", -50, VEXO::InterfaceType::Bluetooth), device("B", -60, VEXO::InterfaceType::USB)});
  window->DeviceLIst->selectRow(1);
  EXPECT_TRUE(window->ConnectButton->isEnabled());

  // B moves to the top; then it is found twice: the first of the two in the list is selected.
  announceFound({device("A", -80, VEXO::InterfaceType::Bluetooth), device("B", -30, VEXO::InterfaceType::USB)});
  // The selection follows the instrument and not the row number: B rises from row 1 to row 0 as
  // its signal goes from -60 to -30.
  EXPECT_EQ(ConnectionWindow::selectedRow(window->DeviceLIst), 0);
  announceFound({device("A", -20, VEXO::InterfaceType::Bluetooth), device("B", -50, VEXO::InterfaceType::USB),
                 device("B", -40, VEXO::InterfaceType::USB)});
  EXPECT_EQ(window->DeviceLIst->rowCount(), 3);
  EXPECT_EQ(ConnectionWindow::selectedRow(window->DeviceLIst), 1);
  // A at -20 takes row 0, and the two entries for B follow at -40 and -50, so the selected one is
  // the stronger.
  EXPECT_EQ(window->DeviceLIst_RowTag(1)->RSSI, -40);

  // The report names both interfaces, so the USB entries for B are replaced by C. With B gone the
  // selection is dropped, not moved to a neighbour, and Connect is disabled again.
  announceFound({device("A", -20, VEXO::InterfaceType::Bluetooth), device("C", -50, VEXO::InterfaceType::USB)});
  EXPECT_EQ(ConnectionWindow::selectedRow(window->DeviceLIst), -1);
  EXPECT_FALSE(window->ConnectButton->isEnabled());
}

// The library reports its USB instruments once and those in Bluetooth range again and again:
// each report replaces only the instruments of the interfaces it names.
TEST_F(ConnectionWindowTest, AReportReplacesOnlyTheInstrumentsOfItsInterfaces) {
  // Its signal of 0 puts the cabled instrument above every Bluetooth one, which is why it stays in
  // row 0 throughout.
  announceFound({device("cable", 0, VEXO::InterfaceType::USB)});
  announceFound({device("A", -50, VEXO::InterfaceType::Bluetooth), device("B", -60, VEXO::InterfaceType::Bluetooth)});
  window->DeviceLIst->selectRow(0);
  EXPECT_EQ(rowTexts(*window->DeviceLIst, 1), QStringList({"Torvik cable [cable]", "Torvik A [A]", "Torvik B [B]"}));
  // Only Bluetooth is named here: A is dropped and B stays with its new signal, while the USB row
  // is untouched.
  announceFound({device("B", -40, VEXO::InterfaceType::Bluetooth)});
  EXPECT_EQ(rowTexts(*window->DeviceLIst, 1), QStringList({"Torvik cable [cable]", "Torvik B [B]"}));
  EXPECT_EQ(ConnectionWindow::selectedRow(window->DeviceLIst), 0) << "the cabled instrument is still chosen";
  announceFound({});  // a new search
  EXPECT_EQ(window->DeviceLIst->rowCount(), 0);
}

TEST_F(ConnectionWindowTest, DrawsInterfaceAndSignalBarsInTheRowsEnds) {
  announceFound({device("strong", -40, VEXO::InterfaceType::Bluetooth), device("middle", -70, VEXO::InterfaceType::Bluetooth),
                 device("weak", -90, VEXO::InterfaceType::Bluetooth), device("cable", -10, VEXO::InterfaceType::USB),
                 device("odd", -50, VEXO::NoInterface)});
  // Bar i of four (40 x 32 cell, margin 5) is 6 wide, starts at 5 + 6i and rises 4.4i from 25.
  const auto litBars = [](const QImage& picture) {
    int lit = 0;
    // Samples the middle of each bar, at x = 14, 20, 26 and 32. Row 24 lies just above the base at
    // 25, so even the shortest bar, 4.4 high, covers it. A value under 60 is the dark colour of a
    // lit bar.
    for (int i = 1; i <= 4; ++i) lit += picture.pixelColor(5 + 6 * i + 3, 24).value() < 60;
    return lit;
  };
  const QList<int> expected = {4, 2, 1};
  const QStringList ids = {"strong", "middle", "weak"};
  for (int row = 0; row < window->DeviceLIst->rowCount(); ++row) {
    // The rows for "cable" and "odd" are not in ids, so indexOf gives -1 and they are passed over
    // here; they are checked on their own below.
    const qsizetype at = ids.indexOf(window->DeviceLIst_RowTag(row)->id);
    if (at >= 0) {
      EXPECT_EQ(litBars(cell(row, 2)), expected[at]) << ids[at].toStdString();
    }
  }
  const int cable = 1, odd = 2;  // sorted: cable -10, strong -40, odd -50, ...
  ASSERT_EQ(window->DeviceLIst_RowTag(cable - 1)->id, "cable");
  ASSERT_EQ(window->DeviceLIst_RowTag(odd)->id, "odd");
  // All three pictures are taken before a row is selected, as the selection outline would change
  // their pixels.
  const QImage plug = cell(0, 2), usb = cell(0, 0), nothing = cell(odd, 0);
  EXPECT_EQ(litBars(plug), 0) << "a cabled instrument shows the plug, never bars";
  // Row 1 is "strong", whose last cell shows four lit bars, so this sets the plug apart from the
  // bars.
  EXPECT_NE(plug, cell(1, 2));
  // The point (20, 16) is the centre of a 40 x 32 cell. The instrument without an interface has no
  // icon there and serves as the blank to compare with.
  EXPECT_NE(usb.pixelColor(20, 16), nothing.pixelColor(20, 16)) << "the USB mark sits in the first cell";
  const QColor empty = nothing.pixelColor(20, 16);
  window->DeviceLIst->selectRow(odd);
  // x = 3 lies close to the left edge, where a piece of outline would show. It must still have the
  // colour taken from the cell before the selection.
  EXPECT_EQ(cell(odd, 0).pixelColor(3, 16), empty) << "no piece of the outline where no icon is drawn";
  EXPECT_LT(cell(odd, 1).pixelColor(10, 2).value(), 60) << "the middle cell carries the outline";
}

TEST_F(ConnectionWindowTest, ConnectIsOfferedOnTheXRitePageWithoutASelectionOnTheOthersWithOne) {
  selectPage(ConnectionWindow::XRitePage);
  // This page offers a choice of models instead of a list of found instruments, so Connect needs
  // no selected row.
  EXPECT_TRUE(window->ConnectButton->isEnabled());
  EXPECT_EQ(window->txtConnectLabel->text(), "Connect your X-Rite device");
  selectPage(ConnectionWindow::MinoltaPage);
  EXPECT_FALSE(window->ConnectButton->isEnabled()) << "no port chosen yet";
  EXPECT_EQ(window->txtConnectLabel->text(), "Connect your Konica Minolta device");
  selectPage(ConnectionWindow::VexoPage);
  EXPECT_FALSE(window->ConnectButton->isEnabled());

  // The brand icons choose the page, except while a search runs.
  click(window->iconMinolta);
  EXPECT_EQ(window->PagePanel1->currentIndex(), ConnectionWindow::MinoltaPage);
  // Announcing the status makes the window behave as in a search without starting one. The click
  // on the X-Rite tile then has to leave the page as it is.
  window->Notifier1->AnnounceScanningStatus(true);
  click(window->iconXRite);
  EXPECT_EQ(window->PagePanel1->currentIndex(), ConnectionWindow::MinoltaPage);
  window->Notifier1->AnnounceScanningStatus(false);
  click(window->iconXRite);
  EXPECT_EQ(window->PagePanel1->currentIndex(), ConnectionWindow::XRitePage);
}

// Each tile's mark is tall enough to read in both appearances (the tiles stay white), washed out
// on the tiles of the other pages, and the tile names its brand.
TEST_F(ConnectionWindowTest, BrandTilesShowMarksWithLettersTenPointsHighAndNameTheirBrand) {
  const struct {
    Canvas* tile;
    int page;
    const char* brand;
  } tiles[] = {{window->iconVexo, ConnectionWindow::VexoPage, "Vexo"},
               {window->iconXRite, ConnectionWindow::XRitePage, "X-Rite"},
               {window->iconMinolta, ConnectionWindow::MinoltaPage, "Konica Minolta"}};
  // The rows of the tile's inside, within its rounded outline, that hold ink darker than `below`.
  const auto inkHeight = [](const QImage& tile, int below) {
    // The start values lie outside the picture on opposite sides, so the first dark pixel sets
    // both. If there is none, bottom stays -1 and the height is 0. With ink in rows 12 to 23 the
    // result is 12.
    int top = tile.height(), bottom = -1;
    for (int y = 4; y < tile.height() - 4; ++y)
      for (int x = 8; x < tile.width() - 8; ++x)
        if (qGray(tile.pixel(x, y)) < below) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom < 0 ? 0 : bottom - top + 1;
  };
  // The override is still dark when the loop ends; the next SetUp turns it off again.
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    for (const auto& shown : tiles) {
      selectPage(shown.page);
      for (const auto& each : tiles) {
        const QImage tile = each.tile->grab().toImage();
        // Only the tile of the open page has its full mark. Its ink is counted below grey 128,
        // that of the others below 235.
        const bool washed = each.page != shown.page;
        EXPECT_GE(inkHeight(tile, washed ? 235 : 128), 10) << each.brand << (dark ? " dark" : " light")
                                                            << (washed ? " washed out" : "");
        // Without this check a full-strength mark on the tile of another page would pass as well,
        // since its dark pixels are also below 235.
        if (washed) EXPECT_EQ(inkHeight(tile, 128), 0) << each.brand << " is washed out";
      }
    }
  }
  for (const auto& each : tiles) EXPECT_EQ(each.tile->toolTip(), each.brand);
}

TEST_F(ConnectionWindowTest, TheNextWindowOpensOnThePageTheLastOneClosedOn) {
  selectPage(ConnectionWindow::MinoltaPage);
  click(window->SimpleButton3);
  // Waits until the first window is deleted, so that lastSelected has been written before the next
  // window reads it.
  EXPECT_TRUE(eventually([&] { return window.isNull(); }));
  window = open();
  EXPECT_EQ(window->PagePanel1->currentIndex(), ConnectionWindow::MinoltaPage);
}

TEST_F(ConnectionWindowTest, TellsWhyBluetoothCannotSearch) {
  // All cases run in one window, so status 0 right after 6 also shows that a message already on
  // view is hidden again. Values such as -1 and 255 must hide it too.
  const struct {
    qint64 status;
    QString message;  // empty: hidden
  } cases[] = {{2, "Bluetooth is disabled."},     {3, "Bluetooth is disabled."},
               {4, "Bluetooth is not available"}, {6, "Bluetooth is not available"},
               {0, {}}, {1, {}}, {-1, {}}, {255, {}}};
  for (const auto& each : cases) {
    reportBluetoothStatus(each.status);
    window->checkBluetooth();
    EXPECT_EQ(!window->BluetoothMessage->isHidden(), !each.message.isEmpty()) << each.status;
    if (!each.message.isEmpty()) {
      EXPECT_EQ(window->BluetoothMessage->text(), each.message) << each.status;
    }
  }
  reportBluetoothStatus(2);
  window->checkBluetooth();
  // A click on either message dismisses it. The Bluetooth one is told again first, because the
  // last case left it hidden.
  click(window->BluetoothMessage);
  EXPECT_TRUE(window->BluetoothMessage->isHidden());
  click(window->selectBrandMessage);
  EXPECT_TRUE(window->selectBrandMessage->isHidden());
}

// A search lists every instrument the stand-in library offers, the one on USB as well, and the
// Bluetooth message agrees with what is listed.
TEST_F(ConnectionWindowTest, ASearchListsEveryInstrumentFoundAndTellsTheBluetoothStateThatGoesWithThem) {
  // With Bluetooth at 3 or 4 the search still runs and lists the cabled instrument; only the
  // Bluetooth one is absent.
  const struct {
    const char* script;
    QStringList listed;  // ids, strongest first
    QString message;     // empty: hidden
  } cases[] = {{"{}", {"USB-0001", "BLE-5A1C-0042"}, {}},
               {R"({"bluetooth": 4})", {"USB-0001"}, "Bluetooth is not available"},
               {R"({"bluetooth": 3})", {"USB-0001"}, "Bluetooth is disabled."}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.script);
    // The folder and the script are set anew for every case, before the click, so that the search
    // meets the Bluetooth state of its own case.
    useLibraryFolder(QStringLiteral(ORVEL_INSTRUMENT_LIBRARY_DIR));
    script(each.script);
    click(window->RescanButton);
    const auto listed = [&] {
      QStringList ids;
      for (int row = 0; row < window->DeviceLIst->rowCount(); ++row) ids << window->DeviceLIst_RowTag(row)->id;
      return ids;
    };
    const auto told = [&] { return window->BluetoothMessage->isHidden() ? QString() : window->BluetoothMessage->text(); };
    // Compares the list, the message and busy in one condition, so a moment at which only one of
    // them is up to date does not pass.
    EXPECT_TRUE(eventually([&] { return listed() == each.listed && told() == each.message && window->busy; }))
        << listed().join(", ").toStdString() << " / " << told().toStdString();
    // Repeated reports must neither add a second row for the same instrument nor drop the cabled
    // one.
    QTest::qWait(300);  // more reports of the instruments in Bluetooth range
    EXPECT_EQ(listed(), each.listed);
    click(window->RescanButton);  // stops the search
  }
}

// From the list, where the keyboard is, Return connects as Connect does once an instrument is
// chosen, and Escape leaves as Cancel does: the window has no close button of its own.
TEST_F(ConnectionWindowTest, ReturnConnectsTheChosenInstrumentAndEscapeCancels) {
  window->DeviceLIst->setFocus();
  QTest::keyClick(window->DeviceLIst, Qt::Key_Return);
  // Return goes through the same rule as the button: without a selected row no attempt is started.
  EXPECT_FALSE(VEXO::isConnecting()) << "nothing chosen yet";
  searchAndSelect(VEXO::InterfaceType::Bluetooth);
  QTest::keyClick(window->DeviceLIst, Qt::Key_Return);
  EXPECT_TRUE(VEXO::isConnecting());
  QTest::keyClick(window->DeviceLIst, Qt::Key_Escape);
  // Both states count as left, since a closed window may be hidden a moment before it is deleted.
  // The attempt begun by Return must be over as well.
  ASSERT_TRUE(eventually([&] { return window.isNull() || !window->isVisible(); }));
  EXPECT_FALSE(VEXO::isConnecting());
}

TEST_F(ConnectionWindowTest, SearchesConnectsSetsTheFeedbackUpAndCloses) {
  EventLog older;
  // The log was made after the window, so the window's notifier is registered again to come ahead
  // of it. That lets the window hold back completions before the log sees them.
  window->Notifier1->Register();
  searchAndSelect(VEXO::InterfaceType::Bluetooth);
  messages.clear();

  click(window->ConnectButton);
  // Connect ends the running search before the attempt starts, and both are visible at once,
  // without waiting.
  EXPECT_FALSE(VEXO::isScanning());
  EXPECT_TRUE(VEXO::isConnecting());
  EXPECT_FALSE(window->ConnectButton->isEnabled());
  EXPECT_FALSE(window->RescanButton->isEnabled());
  click(window->ConnectButton);  // a second press while connecting changes nothing
  EXPECT_EQ(calls().filter("Device_Connect").size(), 1);

  ASSERT_TRUE(eventually([&] { return window.isNull(); }));
  EXPECT_TRUE(VEXO::isConnected());
  // After the connection the window switches light and vibration feedback on, and tells of the
  // success only when that set-up is through.
  EXPECT_TRUE(called("Device_SetRgbFeedbackEnabled 1"));
  EXPECT_TRUE(called("Device_SetHapticFeedbackEnabled 1"));
  EXPECT_EQ(messages, QStringList({"Connected|Vexo Torvik 2 0042 is connected"}));
  // Connecting this maker's instrument leaves two such records, where the X-Rite and Konica
  // Minolta tests expect one.
  EXPECT_EQ(analytics->records.filter("device_connected").size(), 2);
  EXPECT_EQ(older.count("CommandCompleteStatus"), 0) << "the set-up's completions are the window's";
  // The connection itself is passed on to other listeners, unlike the completions above.
  EXPECT_EQ(older.count("DeviceConnected"), 1);
}

// Each instrument that a search of the stand-in library lists, on its cable as well as in
// Bluetooth range, connects as one the program drives: the device card tells its facts and the
// measure button offers to measure or to calibrate it.
TEST_F(ConnectionWindowTest, EveryInstrumentASearchListsConnectsForTheProgramToMeasure) {
  const struct {
    VEXO::InterfaceType interface;
    QString battery, measure;
  } cases[] = {{VEXO::InterfaceType::Bluetooth, "80%", "Click to calibrate"},  // it is due
               {VEXO::InterfaceType::USB, "Charging", "Click to measure"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(int(each.interface));
    // The window of the first round was deleted when it connected, so the second round needs one
    // of its own.
    if (!window) window = open();
    searchAndSelect(each.interface);
    // Read before the click, because the window and its list are gone once the instrument is
    // connected.
    const QString name = window->DeviceLIst_RowTag(ConnectionWindow::selectedRow(window->DeviceLIst))->name;
    messages.clear();
    click(window->ConnectButton);
    ASSERT_TRUE(eventually([&] { return window.isNull(); }));
    EXPECT_EQ(messages, QStringList({"Connected|" + name + " is connected"}));

    deviceStatus card;  // as a device menu opened now shows it
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.DeviceConnectionStatusMessage->text(), name + " Connected");
    // Makes sure that the next comparison is not between two empty texts.
    EXPECT_FALSE(VEXO::getSerialNumber().isEmpty());
    EXPECT_EQ(card.theSN->text(), VEXO::getSerialNumber());
    EXPECT_EQ(card.BatteryLevel->text(), each.battery);
    EXPECT_TRUE(card.CalibrationButton->isEnabled());
    EXPECT_EQ(card.ConnectDisconnectButton->caption(), "Disconnect");

    MeasurementButton measure;
    measure.ping();
    EXPECT_EQ(measure.PressButton->caption(), each.measure);
    EXPECT_TRUE(measure.PressButton->isEnabled());

    // The second round has to start without a connection, and disconnecting is not finished when
    // the call returns.
    VEXO::Disconnect();
    ASSERT_TRUE(eventually([] { return !VEXO::isConnected(); }));
  }
}

// The window belongs to the main window, and the box that tells of a failed connection belongs to
// the window: when the box closes the window is in front, not hidden behind the main window.
TEST_F(ConnectionWindowTest, BelongsToTheMainWindowAndIsInFrontAgainAfterItsErrorBox) {
  QWidget mainWindow;
  openStandInMainWindow(mainWindow);
  // The window from SetUp opened before there was a main window and so has no owner. It is
  // replaced by one that opens with the main window in place.
  window->close();
  window = open();
  EXPECT_EQ(window->windowHandle()->transientParent(), mainWindow.windowHandle());
  // The window is centred: half of its 608 x 526 is 304 x 263, taken from the main window's centre
  // at (700, 500), which gives (396, 237).
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(100 + 600 - 304, 100 + 400 - 263));

  selectPage(ConnectionWindow::XRitePage);
  // An unplugged instrument makes the connection fail, and that raises the box whose owner is
  // checked next.
  exactLibrary.call<void (*)(quint8)>("SimExact_SetPlugged")(false);
  EXPECT_EQ(ownerOfMessageOver(*window, [&] { click(window->ConnectButton); }), window->windowHandle());
  EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == window; }));
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ConnectionWindowTest, ACommandCompletionOutsideTheSetUpIsPassedOn) {
  // No set-up is under way, so the completion belongs to someone else and the window lets it
  // through.
  EXPECT_FALSE(window->Notifier1->AnnounceCommandCompleteStatus(VEXO::CommandStatus::Success));
  window->CurrentInitStep = ConnectionWindow::InitStep::LEDFeedback;
  EXPECT_TRUE(window->Notifier1->AnnounceCommandCompleteStatus(VEXO::CommandStatus::Success));
  // The completion is kept to itself even so; only the step to the next feedback command waits for
  // a connection.
  EXPECT_EQ(window->CurrentInitStep, ConnectionWindow::InitStep::LEDFeedback) << "waits while nothing is connected";
  // This is the last step of the set-up, so its completion leads back to Idle whether or not an
  // instrument is connected.
  window->CurrentInitStep = ConnectionWindow::InitStep::HapticFeedback;
  EXPECT_TRUE(window->Notifier1->AnnounceCommandCompleteStatus(VEXO::CommandStatus::Success));
  EXPECT_EQ(window->CurrentInitStep, ConnectionWindow::InitStep::Idle);
  EXPECT_TRUE(messages.isEmpty()) << "no \"Connected\" without a connection";
}

TEST_F(ConnectionWindowTest, ADisconnectionIsToldWithItsCause) {
  // Cause None is told to nobody and leaves the search button disabled. A cause without a text of
  // its own, such as 255, still gives the message, with an empty text after the title.
  const struct {
    Cause cause;
    QStringList messages;
    bool searchUsable;
  } cases[] = {{Cause::None, {}, false},
               {Cause::TimedOut, {"Device disconnected|Timed out"}, true},
               {Cause(255), {"Device disconnected|"}, true}};
  for (const auto& each : cases) {
    messages.clear();
    // Both are set against the expected outcome beforehand, so the checks below show what the
    // announcement changed.
    window->RescanButton->setEnabled(false);
    window->busy = true;
    window->Notifier1->AnnounceDeviceDisonnected(each.cause);
    EXPECT_EQ(messages, each.messages) << qint64(each.cause);
    EXPECT_EQ(window->RescanButton->isEnabled(), each.searchUsable) << qint64(each.cause);
    EXPECT_FALSE(window->busy);
  }
}

TEST_F(ConnectionWindowTest, CancelEndsAConnectionAttemptAndCloses) {
  // The attempt takes 5000 ms, long enough for Cancel to arrive while it is pending; the short
  // search delay keeps the test quick.
  script(R"({"delays": {"search": 20, "connect": 5000}})");
  searchAndSelect(VEXO::InterfaceType::Bluetooth);
  click(window->ConnectButton);
  ASSERT_TRUE(VEXO::isConnecting());
  click(window->SimpleButton3);
  // Checked without waiting: Cancel ends the attempt in the click itself, while the window is
  // deleted later.
  EXPECT_FALSE(VEXO::isConnecting());
  EXPECT_TRUE(called("Device_Disconnect"));
  EXPECT_TRUE(eventually([&] { return window.isNull(); }));
}

TEST_F(ConnectionWindowTest, OpeningStopsARunningSearch) {
  EventLog log;
  // This search is started past the window, so only the opening of the second window can have
  // stopped it.
  VEXO::BeginScan();
  ASSERT_TRUE(eventually([&] { return VEXO::isScanning(); }));
  const QPointer<ConnectionWindow> second = open();
  EXPECT_FALSE(VEXO::isScanning());
  second->close();
}

// ---- X-Rite.

TEST_F(ConnectionWindowTest, RemembersTheChosenXRiteModel) {
  selectPage(ConnectionWindow::XRitePage);
  EXPECT_TRUE(window->eXactModel[0]->getSelected()) << "eXact without a stored choice";
  EXPECT_TRUE(window->eXactModel[0]->topline());
  EXPECT_EQ(window->eXactModel[2]->getTitle(), "i1Pro3");
  click(window->eXactModel[2]);
  EXPECT_FALSE(window->eXactModel[0]->getSelected());
  EXPECT_TRUE(window->eXactModel[2]->getSelected());
  // Reads the file afresh, so a choice held only in memory would not pass.
  EXPECT_EQ(preferencesOnDisk().integerValue("exactmodel"), 2) << "written at once";

  // 5 belongs to none of the offered models. The new window selects none then, and does not fall
  // back to the first as it does without a stored choice.
  preferences->IntegerValue("exactmodel", 5);
  click(window->SimpleButton3);
  window = open();
  for (CanvasButton* model : window->eXactModel) EXPECT_FALSE(model->getSelected());
  click(window->ConnectButton);
  EXPECT_TRUE(messages.isEmpty()) << "no model chosen: nothing to connect";
  EXPECT_FALSE(window.isNull());
}

TEST_F(ConnectionWindowTest, ConnectsAnXRiteInstrumentOrSaysItCouldNot) {
  selectPage(ConnectionWindow::XRitePage);
  exactLibrary.call<void (*)(quint8)>("SimExact_SetPlugged")(false);
  click(window->ConnectButton);
  // The message has no title, hence the leading bar. A failed attempt records no connection and
  // leaves the window open for another try.
  EXPECT_EQ(messages, QStringList({"|There was a problem connecting to this device"}));
  EXPECT_TRUE(analytics->records.filter("device_connected").isEmpty());
  ASSERT_FALSE(window.isNull());

  messages.clear();
  exactLibrary.call<void (*)(quint8)>("SimExact_SetPlugged")(true);
  // Replaces the fixture's answerer to note whether the connection had been recorded when the
  // question came up. The next SetUp puts the usual one back.
  ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
    messages << question.text + (analytics->records.filter("device_connected").isEmpty() ? " before" : " after");
    return QVariant(0);
  });
  click(window->ConnectButton);
  EXPECT_EQ(messages, QStringList({"Connected after"})) << "the event goes before the message";
  EXPECT_TRUE(eXact::currentExact());
  EXPECT_TRUE(eventually([&] { return window.isNull(); }));
}

TEST_F(ConnectionWindowTest, ConnectsAnI1ProInItsSpotModeAndReportsItAfterClosing) {
  selectPage(ConnectionWindow::XRitePage);
  click(window->eXactModel[2]);
  click(window->ConnectButton);
  EXPECT_EQ(messages, QStringList({"|There was a problem connecting to this device"})) << "none attached";

  messages.clear();
  attachI1Pro();
  // Here the order is the reverse of the eXact's: the message comes first, and the connection is
  // recorded after it.
  ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
    messages << question.text + (analytics->records.filter("device_connected").isEmpty() ? " before" : " after");
    return QVariant(0);
  });
  click(window->ConnectButton);
  EXPECT_EQ(messages, QStringList({"Connected before"}));
  ASSERT_TRUE(i1Pro::i1());
  // The attached instrument offers ReflectanceSpot and ReflectanceScan, and connecting leaves it
  // in the first.
  EXPECT_EQ(i1Pro::i1()->GetMode(), "ReflectanceSpot");
  EXPECT_EQ(analytics->records.filter("device_connected").size(), 1);
  EXPECT_TRUE(eventually([&] { return window.isNull(); }));
}

// ---- Konica Minolta.

TEST_F(ConnectionWindowTest, SearchesKonicaMinoltaPortsAndConnectsTheSelectedOne) {
  selectPage(ConnectionWindow::MinoltaPage);
  myiroLibrary.call<void (*)(qint32, const char*, qint32)>("SimMyiro_AddPort")(0, "MYIRO-1 WLAN", 2100456);
  EXPECT_FALSE(window->ConnectButton->isEnabled());
  // Emitting the signal gets past the disabled button, so the handler itself must cope with having
  // no port selected.
  emit window->ConnectButton->Pressed();  // a press however it comes
  EXPECT_TRUE(messages.isEmpty()) << "no port chosen: nothing to connect, nothing went wrong";
  EXPECT_FALSE(window.isNull());

  click(window->rescanButtonMYIRO);
  // Busy is set within the click, while the listing runs on a thread of its own; the end of the
  // search therefore has to be waited for.
  EXPECT_TRUE(window->busy);
  EXPECT_EQ(window->rescanButtonMYIRO->caption(), Translations::kStopSearching());
  EXPECT_FALSE(window->Working1->isHidden());
  ASSERT_TRUE(eventually([&] { return !window->busy; }));
  // The first row is the port the simulation has after its reset, the second the one added above.
  // The texts are compared exactly as the window spells them.
  EXPECT_EQ(rowTexts(*window->listboxMYIRO, 0), QStringList({"USB", "WiFI"}));
  EXPECT_EQ(rowTexts(*window->listboxMYIRO, 2), QStringList({"2100123", "2100456"}));
  EXPECT_EQ(window->rescanButtonMYIRO->caption(), Translations::kSearchForAMYIRO());
  EXPECT_TRUE(window->Working1->isHidden());

  messages.clear();
  window->listboxMYIRO->selectRow(0);
  EXPECT_TRUE(window->ConnectButton->isEnabled());
  click(window->ConnectButton);
  // The bar comes first here because this message has a text but no title, unlike the one for a
  // Vexo instrument.
  EXPECT_EQ(messages, QStringList({"|Connected"}));
  EXPECT_TRUE(MYIRO::IsMYIROConnected());
  EXPECT_EQ(analytics->records.filter("device_connected").size(), 1);
  EXPECT_TRUE(eventually([&] { return window.isNull(); }));
}

TEST_F(ConnectionWindowTest, ASearchThatFindsNoPortOrCannotListThemReturnsToIdle) {
  selectPage(ConnectionWindow::MinoltaPage);
  myiroLibrary.call<void (*)()>("SimMyiro_ClearPorts")();
  click(window->rescanButtonMYIRO);
  ASSERT_TRUE(eventually([&] { return !window->busy; }));
  EXPECT_EQ(window->listboxMYIRO->rowCount(), 0);
  EXPECT_EQ(window->rescanButtonMYIRO->caption(), Translations::kSearchForAMYIRO());

  QTemporaryDir withoutLibraries;
  // Points the program to an empty folder, so the ports cannot be listed at all. The search must
  // still end and hide its wheel, or the window would stay busy.
  ThirdPartyLibraries::setFolder(withoutLibraries.path());
  click(window->rescanButtonMYIRO);
  EXPECT_TRUE(eventually([&] { return !window->busy; }));
  EXPECT_TRUE(window->Working1->isHidden());
  EXPECT_FALSE(window->MYIROSearching());
}

TEST_F(ConnectionWindowTest, AStoppedSearchListsNothingWhenItsResultComesLate) {
  selectPage(ConnectionWindow::MinoltaPage);
  // Holding the listing keeps the search from finishing before the second click, so the stop does
  // not depend on timing.
  holdPortListing(true);
  click(window->rescanButtonMYIRO);
  ASSERT_TRUE(window->MYIROSearching());
  // The same button stops a running search. The window is idle at once, though the held listing
  // has not returned yet.
  click(window->rescanButtonMYIRO);
  EXPECT_FALSE(window->busy);
  EXPECT_TRUE(window->Working1->isHidden());
  EXPECT_EQ(window->rescanButtonMYIRO->caption(), Translations::kSearchForAMYIRO());
  EXPECT_FALSE(window->MYIROSearching());
  holdPortListing(false);
  // Gives the released listing time to deliver its result; checking at once would pass even if the
  // ports were added a moment later.
  QTest::qWait(100);
  EXPECT_EQ(window->listboxMYIRO->rowCount(), 0) << "the stopped search's ports are dropped";
}

TEST_F(ConnectionWindowTest, ClosingMidSearchLeavesTheSearchToEndOnItsOwn) {
  selectPage(ConnectionWindow::MinoltaPage);
  holdPortListing(true);
  click(window->rescanButtonMYIRO);
  // Taken while the window still exists, as its member cannot be read afterwards. The guarded
  // pointer turns null when the thread object is deleted.
  const QPointer<QThread> search = window->MYIROThread.data();
  ASSERT_TRUE(search);
  click(window->SimpleButton3);
  ASSERT_TRUE(eventually([&] { return window.isNull(); }));
  // The listing is still held, so the window was deleted without waiting for its thread, and the
  // thread outlives it.
  EXPECT_TRUE(search->isRunning());
  // Without the release the thread would stay in the listing and the wait below would fail.
  holdPortListing(false);
  EXPECT_TRUE(eventually([&] { return search.isNull(); })) << "the search ends, and goes, on its own";
  EXPECT_EQ(ConnectionWindow::lastSelected, ConnectionWindow::MinoltaPage);
}
