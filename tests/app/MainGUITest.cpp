#include <algorithm>

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <QDesktopServices>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "PortalStandIn.h"
#include "app/WorkbookReading.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/AwareContainer.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "colour_views/MeasurementButton.h"
#include "edition/OEMControl.h"
#include "controls/PagePanel.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "history/HistoryControl.h"
#include "instruments/DensitometerClient.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/ConnectionWindow.h"
#include "instrument_windows/deviceMenu.h"
#include "libraries/LibraryManager.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/AppVersion.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/QVDPortalSyncNotice.h"
#include "portal_windows/WinPortalLogin.h"
#include "qc/ColorTool.h"
#include "settings/AdminLockDialogs.h"
#include "support/InstrumentTestSupport.h"
#include "support/ModalDialogs.h"
#include "support/ZipFixture.h"

using Window = Shell::MainGUI;
using Cause = T7NDevice::Notifier::DisconnectionCauses;

namespace {

// The set holds no spectra, because the routing tests depend on the flag alone: true for readings
// that come as a scan, false for one that no panel asked for.
cmSpectralSet reading(bool hardwareDriven) {
  cmSpectralSet set(QList<std::shared_ptr<cmSpectral>>{});
  set.HardwareDriven = hardwareDriven;
  return set;
}

// Relationship is "owner", so the account menu shows the bare name. A test that wants the owner's
// address in the caption has to change Relationship and fill in OwnerEmail itself.
std::shared_ptr<QVDWorkspace> workspace(const QString& id, const QString& name, bool canModifyLibraries = true) {
  auto result = std::make_shared<QVDWorkspace>();
  result->ID = id;
  result->DisplayName = name;
  result->CanModifyLibraries = canModifyLibraries;
  result->Relationship = QStringLiteral("owner");
  return result;
}

}  // namespace

// --- Construction, layout, title -----------------------------------------------------------------

TEST_F(MainGUITest, ConstructionMakesSixPagesWithOnlyTheQCPanelOnShowAndTheTitle) {
  // Built but not opened, which is why no window is current at the end of the first block of
  // checks although the pages are already in place.
  Window& gui = make(false);
  EXPECT_FALSE(gui.settingup);
  ASSERT_EQ(gui.ToolTab->count(), 6);
  EXPECT_EQ(gui.ToolTab->currentIndex(), 0);
  ASSERT_EQ(gui.tools.size(), 6);
  const QStringList classes = {"ColorTool", "ToolsControl", "HistoryControl", "LibraryManager", "ServerControl",
                               "Configuration"};
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(gui.tools[page]->metaObject()->className(), classes[page]);
    EXPECT_EQ(gui.tools[page]->parentWidget(), gui.ToolTab->page(page));
    // The page area is the content without its header: 850 high less 54 leaves 796.
    EXPECT_EQ(gui.tools[page]->size(), QSize(1440, 796));
    EXPECT_EQ(gui.tools[page]->isShowing, page == 0);
  }
  EXPECT_EQ(gui.windowTitle(), "Vexo Orvel 2 (" + AppVersion::current().ShortVersion + ")");
  EXPECT_EQ(Window::current(), nullptr);  // until it opens

  // Setting the status alone is not what is checked here: ping() is called afterwards, and the
  // title must then carry the status after a dash.
  portalState.setContentSyncStatus(QStringLiteral("Synchronizing data..."));
  gui.ping();
  EXPECT_EQ(gui.windowTitle(), "Vexo Orvel 2 (" + AppVersion::current().ShortVersion + ") - Synchronizing data...");
}

TEST_F(MainGUITest, TheEditionsBannerStandsOutFromTheHeaderBandAndFitsItsPlaceInBothAppearances) {
  ASSERT_TRUE(OEMControl::Skin());
  Window& gui = make();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Appearance::setDarkModeOverride(dark);
    const QImage banner = OEMControl::GetBanner();
    ASSERT_FALSE(banner.isNull());
    // The width is scaled by the same factor that brings the height to 45. With Canvas1 232 wide,
    // a banner of 464 by 90 would just fit: 464 * 45 / 90 = 232.
    EXPECT_LE(banner.width() * 45.0 / banner.height(), gui.Canvas1->width());  // drawn 45 high, not cut
    const QImage header = gui.content()->grab(gui.Canvas1->geometry()).toImage();
    const int band = T7NGUI::SmartBlack()->color().lightness();
    int ink = 0;
    for (int y = 0; y < header.height() - 2; ++y)  // above the edge line under the band
      for (int x = 0; x < header.width(); ++x) ink += std::abs(header.pixelColor(x, y).lightness() - band) > 100;
    // Ink is a pixel more than 100 lightness steps away from the band. Asking for more than 200 of
    // them means that a few stray edge pixels do not pass for a readable banner.
    EXPECT_GT(ink, 200);
  }
}

TEST_F(MainGUITest, IconsFollowTheRightEdgeAndTheWindowNeverShrinksBelowItsOpeningSize) {
  Window& gui = make();
  QWidget* content = gui.content();
  EXPECT_EQ(content->size(), QSize(1440, 850));
  // QRect::right() is the last column inside the rectangle, hence the extra 1. An icon 40 wide at
  // x 1380 has right() 1419, and 1440 - 1419 - 1 gives a gap of 20.
  const auto rightGap = [&](const QWidget* icon) { return content->width() - icon->geometry().right() - 1; };
  // The opening height, whatever the test's screen holds of it.
  const int height = 850 + gui.menuBar()->height();
  for (const int wider : {0, 300}) {
    SCOPED_TRACE(wider);
    // The extra 100 in height goes to the pages: content of 950 less the header's 54 is the 896
    // expected of ToolTab below. The extra width must move the three icons but not the banner or
    // the navigation buttons, which keep their distance from the left edge.
    gui.resize(1440 + wider, height + 100);
    QApplication::processEvents();
    EXPECT_EQ(content->width(), 1440 + wider);
    EXPECT_EQ(rightGap(gui.DeviceStatus), 20);
    EXPECT_EQ(rightGap(gui.AccountIcon), 77);
    EXPECT_EQ(rightGap(gui.HelpIcon), 134);
    EXPECT_EQ(gui.Canvas1->geometry(), QRect(20, 0, 232, 50));
    EXPECT_EQ(gui.NavigationButton(5)->geometry(), QRect(917, 0, 145, 50));
    EXPECT_EQ(gui.ToolTab->size(), QSize(1440 + wider, 896));
  }
  // Smaller than the window allows in both directions, so the content must come back at its
  // opening size of 1440 by 850.
  gui.resize(800, 600);
  QApplication::processEvents();
  EXPECT_EQ(content->size(), QSize(1440, 850));
  EXPECT_EQ(gui.AccountIcon->toolTip(), "Account and workspaces");
  EXPECT_TRUE(gui.DeviceStatus->toolTip().isEmpty());
}

TEST_F(MainGUITest, TheHeaderBandFramesTheStatusIconsAndOpensTheFrameTowardsTheDeviceMenu) {
  Window& gui = make();
  const int band = T7NGUI::SmartBlack()->color().lightness();
  const int stroke = T7NGUI::SmartWhite()->color().lightness();
  QImage header;
  // The picture is a snapshot that at() reads from, so this has to run again after each change of
  // size or of the menu. Otherwise the checks would judge the previous state.
  const auto grabHeader = [&] {
    gui.content()->repaint();
    header = gui.content()->grab(QRect(0, 0, gui.content()->width(), 54)).toImage();
  };
  // Sorts a pixel by lightness: 's' within 60 of the stroke colour, 'b' within 30 of the band
  // colour, '?' for a blend between them. The stroke is tried first and gets the wider tolerance
  // because its edges are smoothed.
  const auto at = [&](int x, int y) {
    const int lightness = header.pixelColor(x, y).lightness();
    return std::abs(lightness - stroke) < 60 ? 's' : std::abs(lightness - band) < 30 ? 'b' : '?';
  };
  for (const int wider : {0, 300}) {
    SCOPED_TRACE(wider);
    gui.resize(1440 + wider, 850 + gui.menuBar()->height());  // whatever the test's screen holds of it
    QApplication::processEvents();
    grabHeader();
    // The frame begins 200 before the right edge, so at a width of 1440 it is at x 1240 and at
    // 1740 it is at 1540.
    const int frame = 1240 + wider;
    // The band's edge is one crisp row under the whole band, beside the navigation buttons too.
    for (const int x : {5, 500, 1100 + wider, frame + 100}) {
      EXPECT_EQ(at(x, 49), 'b') << x;
      EXPECT_EQ(at(x, 50), 's') << x;
    }
    // The frame: top edge over the icons, round left end, its lower left quarter curved too.
    EXPECT_EQ(at(frame + 100, 0), 's');
    // Halfway down, the round end reaches its leftmost point, so the column is touched here and
    // plain band near the top and bottom. The pixel may be a smoothed blend, so the check only
    // rules out the band colour.
    EXPECT_NE(at(frame, 25), 'b');
    EXPECT_EQ(at(frame, 2), 'b');
    EXPECT_EQ(at(frame, 45), 'b');
  }
  // With the device menu open the frame's left side runs straight down to the band's edge.
  ASSERT_TRUE(deviceMenu::OpenBelow(&gui));
  ASSERT_TRUE(eventually([] { return deviceMenu::current() != nullptr; }));  // once it is active
  grabHeader();
  // The loop left the window 300 wider, which puts the frame at 1240 + 300 = 1540. At y 45 the
  // side is now straight, while the upper left corner at y 2 stays round.
  EXPECT_EQ(at(1540, 45), 's');
  EXPECT_EQ(at(1540, 2), 'b');
  // Activating the main window is what closes the device menu, after which the frame must be drawn
  // with its lower curve again.
  gui.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&gui));
  ASSERT_EQ(deviceMenu::current(), nullptr);
  grabHeader();
  EXPECT_EQ(at(1540, 45), 'b');
}

TEST_F(MainGUITest, OpeningCaptionsTheButtonsInstallsTheWindowAndReportsTheQCScreen) {
  Window& gui = make(false);
  // Captions and their smaller type come with the opening: an unopened window has empty titles at
  // size 26, an open one the six captions at size 18.
  EXPECT_TRUE(gui.NavigationButton(0)->getTitle().isEmpty());
  EXPECT_EQ(gui.NavigationButton(0)->FontSize, 26);
  gui.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gui));
  QStringList captions;
  for (int index = 0; index < 6; ++index) {
    captions << gui.NavigationButton(index)->getTitle();
    EXPECT_EQ(gui.NavigationButton(index)->FontSize, 18);
    EXPECT_EQ(gui.NavigationButton(index)->Alignment, CanvasButton::Center);
    EXPECT_EQ(gui.NavigationButton(index)->getSelected(), index == 0);
  }
  EXPECT_EQ(captions, QStringList({"QC", "Tools", "History", "Library", "Server", "Settings"}));
  // Code may ask for the window through either class name, so both current() functions have to
  // return this same object once it is open.
  EXPECT_EQ(Window::current(), &gui);
  EXPECT_EQ(::MainGUI::current(), &gui);
  EXPECT_EQ(screenViews(), QStringList({"qc_color_bar"}));
  // The opening registers the window's notifier. Closing has to take it out again, which the
  // closing test checks.
  EXPECT_TRUE(T7NDevice::Notifier::CopyQueue().contains(gui.Notifier1));
}

TEST_F(MainGUITest, WhileOpenItPutsUpTheSyncNoticeAndClearsTheQCPanelWhenThePortalLeavesAWorkspace) {
  Window& gui = make();
  auto* qc = qobject_cast<ColorTool*>(gui.tools.value(Window::QCPage));
  ASSERT_TRUE(qc);
  // Moved off the first page so that the return to index 0 can only come from the clearing.
  qc->PagePanel1()->setCurrentIndex(1);
  // The call goes to the portal client and not to the window. It reaches the QC panel through the
  // workspaceViewClearer that the open window has left in the client's state.
  QVDPortal::ClearWorkspaceVisibleState(portalClient());
  EXPECT_EQ(qc->PagePanel1()->currentIndex(), 0);

  // Open is tested before it is called because it is empty whenever no window has supplied it, as
  // the end of this test shows.
  const QVDPortal::SyncNotice notice = portalClient().state().syncNotice;
  ASSERT_TRUE(notice.Open && notice.Open());
  // A QPointer becomes null when its object is destroyed, so the wait at the end can watch for the
  // notice's deletion without touching a dead pointer.
  const QPointer<QVDPortalSyncNotice> shown = QVDPortalSyncNotice::Current();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());

  // Both callbacks lead into the window, so they have to be withdrawn from the portal state when
  // it is destroyed. The notice itself may go a little later, hence the wait.
  window.reset();
  EXPECT_FALSE(portalClient().state().syncNotice.Open);
  EXPECT_FALSE(portalClient().state().workspaceViewClearer);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }));
}

TEST_F(MainGUITest, AnAnalyticsStartThatFailsIsOnlyLoggedAndTheWindowOpensWithoutIt) {
  GA4::setInitFails(true);
  // Static because Qt takes the message handler as a plain function pointer, so the lambda cannot
  // capture a local list. A static list keeps its content between runs, so it is emptied first.
  static QStringList log;
  log.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { log << text; });
  Window& gui = make();
  gui.NavigationButton_Tapped(gui.NavigationButton(Window::HistoryPage));
  // The handler is process-wide, so the previous one goes back before the checks begin and their
  // own output takes its usual way.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(log.contains("Failed to initialize")) << log.join('\n').toStdString();
  EXPECT_FALSE(log.contains("App.opening GA4.Init"));
  EXPECT_TRUE(screenViews().isEmpty());
  // The rest of the opening has run.
  EXPECT_EQ(Window::current(), &gui);
  EXPECT_EQ(gui.NavigationButton(Window::SettingsPage)->getTitle(), "Settings");
  EXPECT_EQ(gui.selectedPage(), Window::HistoryPage);
  EXPECT_TRUE(asked().isEmpty());
}

// --- Navigation ----------------------------------------------------------------------------------

TEST_F(MainGUITest, NavigationShowsOnePanelAndReportsEachScreenOnce) {
  Window& gui = make();
  // The library lookup, the Tools panel's first page, records its own screen as it first opens.
  const QList<QStringList> screens = {{"qc_color_bar"}, {"library_lookup", "tools"}, {"history"},
                                      {"library"},      {"server"},                   {"settings"}};
  // The order starts away from the QC page that is already on show and ends on it, so every click
  // changes the page. It also leaves page 0 showing for the repeated click after the loop.
  for (const int page : {3, 1, 2, 5, 4, 0}) {
    SCOPED_TRACE(page);
    const qsizetype reported = screenViews().size();
    QTest::mouseClick(gui.NavigationButton(page), Qt::LeftButton);
    EXPECT_EQ(gui.ToolTab->currentIndex(), page);
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(gui.tools[j]->isShowing, j == page);
      EXPECT_EQ(gui.tools[j]->isVisible(), j == page);
      EXPECT_EQ(gui.NavigationButton(j)->getSelected(), j == page);
    }
    // Only the entries added by this click are compared. The Tools page yields two because this is
    // its first showing, and each page is visited just once in the loop.
    EXPECT_EQ(screenViews().mid(reported), screens[page]);
  }
  // The page on show again: nothing changes, nothing is reported.
  const qsizetype reported = screenViews().size();
  QTest::mouseClick(gui.NavigationButton(0), Qt::LeftButton);
  EXPECT_EQ(screenViews().size(), reported);
}

TEST_F(MainGUITest, JobsForTheHistoryAndForResumingChooseTheirPage) {
  Window& gui = make();
  // Starting on Settings makes both calls below change the page, so neither can pass by finding
  // its page already there.
  QTest::mouseClick(gui.NavigationButton(5), Qt::LeftButton);
  auto job = std::make_shared<PatchSet>();
  job->addPatch(ColorBarPatchDefinition::CreateGenericReference(
                    std::make_shared<CMLab>(55, -37, -50, QStringLiteral("D50"), QStringLiteral("2")), 100),
                false);
  job->stamp = QDateTime(QDate(2026, 12, 1), QTime(9, 30));  // resumed jobs come from the history, stamped
  const Window::Jobs jobs = {job};
  ::MainGUI::LoadJobsToHistory(jobs, QStringLiteral("Cyan"));
  EXPECT_EQ(gui.ToolTab->currentIndex(), 2);
  const auto* history = static_cast<HistoryControl*>(gui.tools[2]);
  EXPECT_EQ(history->records.size(), 1);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(gui.NavigationButton(j)->getSelected(), j == 2);

  // Marks a second button by hand. Resuming a job must unselect History and select QC, but it does
  // not go through the other buttons.
  gui.NavigationButton(5)->setSelected(true);
  ::MainGUI::ContinueMeasurement(jobs);
  EXPECT_EQ(gui.ToolTab->currentIndex(), 0);
  EXPECT_TRUE(gui.tools[0]->isShowing);
  EXPECT_TRUE(gui.NavigationButton(0)->getSelected());
  EXPECT_FALSE(gui.NavigationButton(2)->getSelected());
  EXPECT_TRUE(gui.NavigationButton(5)->getSelected());  // the settings button keeps its state
  EXPECT_EQ(gui.getCurrentDisplay(), gui.screen());
}

// --- Routing -------------------------------------------------------------------------------------

// The window routes nothing: each measuring panel hears the instrument itself while it is on show
// (its rules in the views' PanelMeasurementListener), and a page that does not measure lets every
// reading through to the listeners registered before the window.
TEST_F(MainGUITest, OnlyTheMeasuringPanelOnShowTakesReadingsScansAndLabResults) {
  // Created before the window, so its listeners are registered earlier and hear only what the
  // window's panels let through. Moving it below make() would turn the test round.
  EventLog older;
  Window& gui = make();
  const QList<cmSpectralSet> scan = {reading(true), reading(true)};
  const auto lab = std::make_shared<CMLab>(50, 0, 0, "D50", "2");
  struct Case {
    int page;
    bool takesReadings, takesLab;
  };
  // The three measuring panels differ in one point: QC takes Lab results as well, whereas Tools
  // and Library take scans and readings but pass Lab results on.
  for (const Case c : {Case{Window::QCPage, true, true}, Case{Window::ToolsPage, true, false},
                       Case{Window::HistoryPage, false, false}, Case{Window::LibraryPage, true, false},
                       Case{Window::ServerPage, false, false}, Case{Window::SettingsPage, false, false}}) {
    SCOPED_TRACE(c.page);
    gui.ToolTab->setCurrentIndex(c.page);
    older.clear();
    VEXO::AnnounceScanComplete(scan);
    VEXO::AnnounceMeasurementComplete(reading(false));  // not asked for: dropped by a measuring panel
    VEXO::AnnounceMeasurementComplete(lab);
    // A count of 0 means the panel on show consumed the event, 1 that it was let through. On the
    // History page, for example, all three counts must be 1.
    EXPECT_EQ(older.count("ScanAvailable"), c.takesReadings ? 0 : 1);
    EXPECT_EQ(older.count("MeasurementAvailable"), c.takesReadings ? 0 : 1);
    EXPECT_EQ(older.count("LabMeasurementAvailable"), c.takesLab ? 0 : 1);
  }
}

TEST_F(MainGUITest, AConsumedReadingReachesNoOlderListenerAndOneLetThroughDoes) {
  EventLog older;
  Window& gui = make();
  gui.ToolTab->setCurrentIndex(Window::ToolsPage);  // the tools panel, which did not ask
  VEXO::AnnounceMeasurementComplete(reading(false));
  // A count of zero means something only when no deferred call is left, since a reading passed on
  // late would otherwise go unnoticed.
  EXPECT_TRUE(eventually([&] { return DeferredCalls::pending() == 0; }));
  EXPECT_EQ(older.count("MeasurementAvailable"), 0);
  gui.ToolTab->setCurrentIndex(Window::HistoryPage);
  VEXO::AnnounceMeasurementComplete(reading(false));
  EXPECT_TRUE(eventually([&] { return older.count("MeasurementAvailable") == 1; }));
}

// --- Header icons, device menu, connection window --------------------------------------------------

TEST_F(MainGUITest, TheIconsOpenTheDeviceMenuOnceAndTheSupportPage) {
  UrlRecorder browser;
  // The handler is process-wide and points at a local object, so it has to be unset before the
  // recorder goes out of scope.
  QDesktopServices::setUrlHandler("https", &browser, "open");
  OEMControl::setSupportURL(QStringLiteral("https://support.orvel.test/"));
  Window& gui = make();
  QTest::mouseClick(gui.HelpIcon, Qt::LeftButton);
  EXPECT_EQ(browser.opened, QStringList({"https://support.orvel.test/"}));
  QDesktopServices::unsetUrlHandler("https");

  QTest::mouseClick(gui.DeviceStatus, Qt::LeftButton);
  ASSERT_TRUE(eventually([] { return deviceMenu::current() != nullptr; }));
  deviceMenu* menu = deviceMenu::current();
  EXPECT_EQ(menu->frameGeometry().right(), gui.frameGeometry().right());
  // It hangs from the header band, below the menu bar, and leaves the three icons in sight.
  EXPECT_EQ(menu->y(), gui.content()->mapToGlobal(QPoint(0, 50)).y());
  EXPECT_GT(menu->y(), gui.DeviceStatus->mapToGlobal(QPoint(0, gui.DeviceStatus->height())).y());
  QTest::mouseClick(gui.DeviceStatus, Qt::LeftButton);  // one is open: nothing more
  int menus = 0;
  // Hidden menus are left out of the count, because a dismissed menu may still exist for a while
  // as a top-level widget.
  for (QWidget* widget : QApplication::topLevelWidgets()) menus += qobject_cast<deviceMenu*>(widget) && widget->isVisible();
  EXPECT_EQ(menus, 1);
  // Back to the main window: the menu goes.
  gui.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&gui));
  EXPECT_EQ(deviceMenu::current(), nullptr);
}

TEST_F(MainGUITest, TheConnectionWindowReplacesTheDeviceMenuAndTellsOfDisconnectionsItself) {
  Window& gui = make();
  QTest::mouseClick(gui.DeviceStatus, Qt::LeftButton);
  ASSERT_TRUE(eventually([] { return deviceMenu::current() != nullptr; }));
  gui.openConnectDialogue();
  EXPECT_TRUE(gui.ManuallySearched);
  ConnectionWindow* connection = nullptr;
  // Two things are looked for in one pass: the visible connection window, and any device menu that
  // has stayed visible although the connection window should have replaced it.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<ConnectionWindow*>(widget); found && found->isVisible()) connection = found;
    if (auto* menu = qobject_cast<deviceMenu*>(widget)) {
      EXPECT_FALSE(menu->isVisible());
    }
  }
  ASSERT_NE(connection, nullptr);
  // While the connection window is open it reports the loss itself, so the main window answers
  // false and stays silent. This avoids telling the user twice.
  EXPECT_FALSE(gui.Notifier1_DeviceDisconnected(Cause::DroppedConnection));
  EXPECT_TRUE(asked().isEmpty());
  // Once the connection window is gone the same event is the main window's business again: it
  // answers true and shows the message.
  delete connection;
  EXPECT_TRUE(gui.Notifier1_DeviceDisconnected(Cause::DroppedConnection));
  EXPECT_EQ(asked(), QStringList({"Device disconnected|Dropped connection"}));
}

TEST_F(MainGUITest, TheDiagnosticsNoticeAndTheHiddenWorkbookImport) {
  Window& gui = make();
  // A static address, emptied again after the check so that later tests do not start with it.
  Window::AppsPageAddress = QStringLiteral("https://apps.orvel.test/");
  gui.showLCalibrationMessage();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].title, "Diagnostics tile");
  EXPECT_TRUE(questions[0].text.startsWith("The Vexo Torvik L does not require routine use of its diagnostics tile."));
  Window::AppsPageAddress.clear();

  EXPECT_FALSE(gui.Button4->isVisible());
  gui.connectLastUsedDevice();  // nothing remembered: nothing happens
  questions.clear();
  // No reply has been placed for the file question, which counts as cancelling, so no reading may
  // start.
  gui.Button4_Pressed();  // cancelled
  EXPECT_FALSE(Shell::WorkbookReading::running());

  // The workbook is read on a worker while a wheel turns; then it goes on, or the user is told why not.
  writeZip(path("Colours.xlsx"), {{"xl/workbook.xml", "<workbook/>"}});
  QFile notAWorkbook(path("Notes.xlsx"));
  ASSERT_TRUE(notAWorkbook.open(QIODevice::WriteOnly));
  notAWorkbook.write("plain text");
  // Closing writes the buffered text to disk. The worker opens the file by its name and would
  // otherwise perhaps find it empty.
  notAWorkbook.close();
  const struct {
    QString file;
    QStringList told;
  } cases[] = {
      {path("Colours.xlsx"), {}},
      {notAWorkbook.fileName(),
       {"Cannot read|The workbook \"Notes.xlsx\" could not be read: the file is not a ZIP package, so it is no Office "
        "Open XML workbook. Save it from the spreadsheet program as an Excel workbook (.xlsx) without a password."}},
  };
  for (const auto& c : cases) {
    questions.clear();
    answer("open-file", c.file);
    gui.Button4_Pressed();
    EXPECT_TRUE(Shell::WorkbookReading::running());
    // Only direct children of the window are searched, so that a wheel belonging to one of the
    // panels is not mistaken for the one shown during the reading.
    EXPECT_TRUE(gui.findChild<ProgressWheel*>(QString(), Qt::FindDirectChildrenOnly)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([] { return !Shell::WorkbookReading::running(); }, 10000));
    EXPECT_EQ(gui.findChild<ProgressWheel*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    // Without a name, asked() lists just the messages shown, so the file question does not appear
    // here. It is counted by its own name in the next check.
    EXPECT_EQ(asked(), c.told);
    EXPECT_EQ(asked("open-file").size(), 1);
  }
}

TEST_F(MainGUITest, TheDensitometerServiceIsReachedOnlyWhenNoConnectionIsUnderWay) {
  // Port 0 lets the system pick a free port. The probe has to be closed before the service starts,
  // since two listeners cannot hold the same port.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  QProcess service;
  service.start(QStringLiteral(ORVEL_DENSITOMETER_SERVICE), {"--port", QString::number(port)});
  ASSERT_TRUE(service.waitForStarted());
  // A started process is not yet a listening one, so connections are tried, each for up to 100 ms,
  // until one succeeds.
  ASSERT_TRUE(eventually([&] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(100);
  }));
  // The port is a process-wide setting. It is remembered here and put back at the end, and the new
  // value is in place before the window is made.
  const quint16 previousPort = SD::ServicePort();
  SD::setServicePort(port);
  Window& gui = make(false);
  // Waits the full time before looking, so a false result says that the socket was still
  // unconnected after that wait, not merely at the moment of the call.
  const auto startedWithin = [&](int milliseconds) {
    QTest::qWait(milliseconds);
    return gui.SD1->state() != QAbstractSocket::UnconnectedState;
  };

  gui.SD1->Available = true;  // answered on a connection that is going
  gui.tryConnectSpectroDens();
  EXPECT_FALSE(startedWithin(300));
  gui.SD1->Available = false;
  // An attempt begun 10 seconds ago still counts as under way and blocks a new one, while the one
  // 60 seconds old further down no longer does.
  gui.SD1->connectionStarted = QDateTime::currentDateTime().addSecs(-10);  // recent
  gui.tryConnectSpectroDens();
  EXPECT_FALSE(startedWithin(300));
  gui.SD1->connectionStarted = QDateTime::currentDateTime().addSecs(-60);
  gui.tryConnectSpectroDens();
  gui.SD1->Online();  // the service came online meanwhile: the pending start is dropped
  EXPECT_FALSE(startedWithin(300));
  gui.tryConnectSpectroDens();
  // The accepted attempt clears the old start time and only schedules the connection. After 50 ms
  // the socket must still be idle, since the start is due after 100 ms, and then the service must
  // become available.
  EXPECT_FALSE(gui.SD1->connectionStarted.isValid());
  EXPECT_FALSE(startedWithin(50));  // 100 ms later
  EXPECT_TRUE(eventually([&] { return gui.SD1->Available; }));

  // The window and its socket go first, then the port is restored and the service ended, so that
  // no live client is left when the process is killed.
  window.reset();
  SD::setServicePort(previousPort);
  service.kill();
  service.waitForFinished();
}

// --- Connections and disconnections --------------------------------------------------------------

TEST_F(MainGUITest, DisconnectionsAreToldOnceByCause) {
  Window& gui = make();
  struct Case {
    Cause cause;
    bool answer;
    QString message;
  };
  // A disconnection without a cause is neither shown nor reported as handled. A cause without a
  // text of its own, here 99, still brings up the message, with nothing after the title.
  for (const Case& c : {Case{Cause::None, false, {}}, Case{Cause::TimedOut, true, "Device disconnected|Timed out"},
                        Case{Cause::Unauthorized, true, "Device disconnected|Device unauthorized"},
                        Case{Cause(99), true, "Device disconnected|"}}) {
    SCOPED_TRACE(qint64(c.cause));
    questions.clear();
    EXPECT_EQ(gui.Notifier1_DeviceDisconnected(c.cause), c.answer);
    EXPECT_EQ(asked(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
  }
}

TEST_F(MainGUITest, TheConnectedInstrumentIsRememberedAndRestoredAtTheNextOpening) {
  Window& gui = make();
  auto device = std::make_shared<VEXO::Device>();
  device->id = QStringLiteral("VX-42");
  device->name = QStringLiteral("Torvik");
  device->setDeviceType(VEXO::DeviceType::VexoTorvik2);
  // A missing device is accepted without a crash and must leave no entry, so that the next opening
  // has nothing to restore.
  EXPECT_FALSE(gui.Notifier1_DeviceConnected(nullptr));  // no JSON form: nothing remembered
  EXPECT_FALSE(preferences->contains(Window::kLastConnectedDeviceKey));
  EXPECT_FALSE(gui.Notifier1_DeviceConnected(device));
  EXPECT_EQ(gui.lastConnectedDevice, device);
  // Saved at once, so that it survives a program that ends without closing.
  const T7NDictionary onDisk(preferences->location(), QString());
  // The entry is a string that itself contains JSON, so it is taken out as text first and parsed
  // in a second step.
  const QJsonObject saved =
      QJsonDocument::fromJson(onDisk.value(Window::kLastConnectedDeviceKey).toString().toUtf8()).object();
  EXPECT_EQ(saved.value("id").toString(), "VX-42");

  // The first window is destroyed before the second is made, so the instrument found afterwards
  // can only have come from the preferences.
  window.reset();
  Window& reopened = make();
  ASSERT_TRUE(reopened.lastConnectedDevice);
  EXPECT_EQ(reopened.lastConnectedDevice->id, "VX-42");
  EXPECT_EQ(reopened.lastConnectedDevice->deviceType(), VEXO::DeviceType::VexoTorvik2);
}

TEST_F(MainGUITest, ARememberedInstrumentThatIsNotJsonIsForgottenAndTheOpeningGoesOn) {
  for (const QString& stored : {QStringLiteral("{not json"), QStringLiteral("   ")}) {
    SCOPED_TRACE(stored.toStdString());
    preferences->insert(Window::kLastConnectedDeviceKey, stored);
    Window& gui = make();
    EXPECT_FALSE(gui.lastConnectedDevice);
    EXPECT_EQ(gui.NavigationButton(1)->getTitle(), "Tools");
    EXPECT_EQ(Window::current(), &gui);
    // Unreadable text is removed from the preferences, blank text is left alone. For "{not json"
    // the entry must be gone, for three spaces it must still be there, and in both cases no
    // instrument is restored.
    EXPECT_EQ(preferences->contains(Window::kLastConnectedDeviceKey), stored.trimmed().isEmpty());
    // The entry is read while a window opens, so the next stored text needs a new window.
    window.reset();
  }
}

// --- Status icon ---------------------------------------------------------------------------------

TEST_F(MainGUITest, TheSpinnerTurnsTenDegreesATickAndRunsOnlyWhileTheInstrumentIsBusy) {
  Window& gui = make();
  // Calls the paint handler on an image of the icon's size, so pictures can be compared exactly. A
  // new QImage has undefined content, which is why it is filled before painting.
  const auto paint = [&] {
    QImage image(gui.DeviceStatus->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    gui.DeviceStatus_Paint(painter);
    return image;
  };
  EXPECT_EQ(gui.lastSpin, 0);
  // Each tick takes ten degrees off, and a result of zero or less starts again at 360. So 0
  // becomes 360, 360 becomes 350, and 10 becomes 360.
  gui.Timer1_Action();
  EXPECT_EQ(gui.lastSpin, 360);
  gui.Timer1_Action();
  EXPECT_EQ(gui.lastSpin, 350);
  gui.lastSpin = 10;
  gui.Timer1_Action();
  EXPECT_EQ(gui.lastSpin, 360);

  const QImage idle = paint();
  EXPECT_FALSE(gui.Timer1->isActive());
  driver().isConnecting = true;
  // The angle is fixed so that the later picture at 90 degrees differs from this one by the
  // rotation alone.
  gui.lastSpin = 360;
  const QImage busy = paint();
  // Nothing but a paint lies between the two timer checks: painting the busy icon starts the
  // timer, and painting an icon that is not busy stops it again.
  EXPECT_TRUE(gui.Timer1->isActive());
  EXPECT_NE(busy, idle);
  // The spinner shows on its near-black circle: light strokes, not black on black.
  int light = 0;
  for (int y = 0; y < busy.height(); ++y)
    for (int x = 0; x < busy.width(); ++x) light += QColor(busy.pixel(x, y)).lightness() > 160;
  EXPECT_GT(light, 10);
  gui.lastSpin = 90;
  EXPECT_NE(paint(), busy);  // turned
  // The timer fires only while events are processed, so the test has to wait in the event loop and
  // cannot simply sleep.
  EXPECT_TRUE(QTest::qWaitFor([&] { return gui.lastSpin != 90; }, 1000));  // the timer ticks
  driver().isConnecting = false;
  driver().isConnected = true;
  const QImage connected = paint();
  EXPECT_FALSE(gui.Timer1->isActive());
  EXPECT_NE(connected, idle);
  EXPECT_NE(connected, busy);
  driver().isConnected = false;

  // Dark: the not-connected picture changes colour.
  Appearance::setDarkModeOverride(true);
  // The connected flag is off again by now, so both pictures show the not-connected state and the
  // appearance is the only difference.
  EXPECT_NE(paint(), idle);
}

// --- Calibration tile, update notice ---------------------------------------------------------------

TEST_F(MainGUITest, ACodeReadWithoutAnInstrumentIsDroppedAndAnInvalidOneSaysSo) {
  Window& gui = make();
  // No current instrument has been set, so the code is dropped without even the message about an
  // invalid one.
  gui.Barcode1_ScanCompleted(QStringLiteral("VXT:1:2"));
  EXPECT_TRUE(questions.isEmpty());

  // Without the maker's library no code is valid.
  for (const VEXO::DeviceType model : {VEXO::DeviceType::VexoTorvikL, VEXO::DeviceType::VexoTorvik2}) {
    SCOPED_TRACE(int(model));
    questions.clear();
    auto device = std::make_shared<VEXO::Device>();
    device->setDeviceType(model);
    driver().setCurrentDevice(device);
    gui.Barcode1_ScanCompleted(QStringLiteral("VXT:1:2"));
    // asked() joins title and text with a bar. Nothing before the bar means that the message has
    // no title.
    EXPECT_EQ(asked(), QStringList({"|Invalid calibration tile QR code."}));
    CalibrationWindow* typed = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<CalibrationWindow*>(widget); found && found->isVisible()) typed = found;
    // After an invalid code the Torvik 2 also gets the CalibrationWindow, whereas for the L the
    // message is all there is.
    EXPECT_EQ(typed != nullptr, model != VEXO::DeviceType::VexoTorvikL);
    // Deleted so that the search in the next pass cannot find this window. For the L the pointer
    // is null, and deleting null does nothing.
    delete typed;
  }
  // An invalid code must not be kept as the calibration text, whichever model was set.
  EXPECT_TRUE(CalibrationWindow::theText().isEmpty());
  questions.clear();
  gui.Barcode1_ScanFailed();
  EXPECT_EQ(asked(), QStringList({"|Unable to scan"}));
}

TEST_F(MainGUITest, OnlyANewerVersionIsAnnounced) {
  Window& gui = make();
  // The flag passed with the version decides, not the text: false stays silent, and true brings
  // one announcement that quotes the version.
  gui.VersionChecker1_CurrentVersion(QStringLiteral("2026.11.13 (235)"), false);
  EXPECT_TRUE(asked("DownloadAvailable").isEmpty());
  gui.VersionChecker1_CurrentVersion(QStringLiteral("2026.11.20 (241)"), true);
  ASSERT_EQ(asked("DownloadAvailable").size(), 1);
  EXPECT_TRUE(asked("DownloadAvailable")[0].contains("2026.11.20 (241)"));
}

// --- Menus and hot key ---------------------------------------------------------------------------

TEST_F(MainGUITest, MenuItemsAreEnabledByThePageOnShow) {
  Window& gui = make();
  const QStringList qcOnly = {"FilekImportCGATs", "FileSave", "FileImportresultsfromfile", "EditUpdatereferences",
                              "EditApplySCCA", "FileDirectPrint"};
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    gui.ToolTab->setCurrentIndex(page);
    // Everything is enabled except two items that should always be available. The handler
    // therefore has to switch items off as well as on, and cannot pass by leaving them as they
    // were.
    for (QAction* item : MenuItems::applicationMenuBar()->findChildren<QAction*>()) item->setEnabled(true);
    MenuItems::find("FileExport")->setEnabled(false);
    MenuItems::find("FilePageSetup")->setEnabled(false);
    gui.Event_MenuBarSelected();
    for (const QString& name : qcOnly) EXPECT_EQ(MenuItems::find(name)->isEnabled(), page == 0) << name.toStdString();
    EXPECT_EQ(MenuItems::find("FileResumemeasurements")->isEnabled(), page == 2);
    // Printing is the one item here that two pages share: it is available on QC and on History.
    EXPECT_EQ(MenuItems::find("FilePrint")->isEnabled(), page == 0 || page == 2);
    EXPECT_TRUE(MenuItems::find("FileExport")->isEnabled());
    EXPECT_TRUE(MenuItems::find("FilePageSetup")->isEnabled());
    EXPECT_TRUE(MenuItems::find("FileSaveColorBar")->isEnabled());  // left to the panels
  }
}

TEST_F(MainGUITest, TheWindowsMenuItemsReachTheirHandlersByName) {
  make();
  answer("WinSetPassword", QStringLiteral("secret1"));
  // Called before each trigger, as it would be when a person opens a menu, because a disabled
  // QAction ignores trigger().
  application->Event_MenuBarSelected();
  MenuItems::find("menuSetAdminLockPassword")->trigger();
  EXPECT_TRUE(AdminLock::GetHasPassword());
  application->Event_MenuBarSelected();
  MenuItems::find("MenuEnableAdminLock")->trigger();
  EXPECT_TRUE(AdminLock::GetIsLocked());
}

// --- Menu actions --------------------------------------------------------------------------------

TEST_F(MainGUITest, AdministratorLockActions) {
  Window& gui = make();
  // The expected message has an empty title, hence the bar at the front.
  const QString wrong = "|" + AdminLock::kIncorrectAdminLockPassword();

  // No password: enabling does nothing, setting asks only for the new one.
  gui._MenuEnableAdminLock_Action();
  EXPECT_FALSE(AdminLock::GetIsLocked());
  EXPECT_TRUE(gui._MenuRemoveAdminLockPassword_Action());
  EXPECT_TRUE(questions.isEmpty());
  answer("WinSetPassword", QStringLiteral("first1"));
  gui._MenuSetAdminLockPassword_Action();
  EXPECT_TRUE(asked("WinAdminLockChallenge").isEmpty());
  EXPECT_TRUE(AdminLock::ValidPassword("first1"));

  // With a password the current one is asked first.
  answer("WinAdminLockChallenge", QStringLiteral("nope"));
  answer("WinSetPassword", QStringLiteral("second2"));
  // The wrong current password must stop the change before the new one is stored, so "first1"
  // still works although a reply for the new password is ready.
  gui._MenuSetAdminLockPassword_Action();
  EXPECT_EQ(asked(), QStringList({wrong}));
  EXPECT_TRUE(AdminLock::ValidPassword("first1"));
  // Only the challenge gets a new reply. The "second2" placed earlier for the new password is
  // still there and is used this time.
  answer("WinAdminLockChallenge", QStringLiteral("first1"));
  gui._MenuSetAdminLockPassword_Action();
  EXPECT_TRUE(AdminLock::ValidPassword("second2"));

  gui._MenuEnableAdminLock_Action();
  EXPECT_TRUE(AdminLock::GetIsLocked());
  questions.clear();
  answer("WinAdminLockChallenge", QStringLiteral("wrong"));
  gui._MenuDisableAdminLock_Action();
  EXPECT_EQ(asked(), QStringList({wrong}));
  EXPECT_TRUE(AdminLock::GetIsLocked());
  // An empty QVariant stands for a cancelled dialog. Unlike a wrong password, cancelling must not
  // produce a message.
  answer("WinAdminLockChallenge", QVariant());  // cancelled
  questions.clear();
  gui._MenuRemoveAdminLockPassword_Action();
  EXPECT_TRUE(asked().isEmpty());
  answer("WinAdminLockChallenge", QStringLiteral("second2"));
  // Removing the password also lifts the lock, which was still on at this point.
  gui._MenuRemoveAdminLockPassword_Action();
  EXPECT_FALSE(AdminLock::GetHasPassword());
  EXPECT_FALSE(AdminLock::GetIsLocked());
}

TEST_F(MainGUITest, ADamagedLockFileStaysLockedUntilANewPasswordIsSetFromTheToolsMenu) {
  // The file is written before the window is made, so the window starts out with a lock it cannot
  // read.
  QFile damaged(QDir(T7NCM::systemFolder()).filePath(AdminLock::kFileName));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a lock file");
  damaged.close();
  Window& gui = make();
  EXPECT_TRUE(AdminLock::GetIsLocked());
  // With no readable password to compare against, neither an empty entry nor a guess may open the
  // lock.
  for (const QString& typed : {QString(), QStringLiteral("admin")}) {
    answer("WinAdminLockChallenge", typed);
    gui._MenuDisableAdminLock_Action();
    EXPECT_TRUE(AdminLock::GetIsLocked());
  }
  answer("WinSetPassword", QStringLiteral("Recover1"));
  gui._MenuSetAdminLockPassword_Action();
  // The password was set as "Recover1" and is typed here in capitals. It must be accepted, so the
  // comparison ignores case.
  answer("WinAdminLockChallenge", QStringLiteral("RECOVER1"));
  gui._MenuDisableAdminLock_Action();
  EXPECT_FALSE(AdminLock::GetIsLocked());
}

TEST_F(MainGUITest, MigrationIsRefusedWithAMessageForEachReason) {
  Window& gui = make();
  // Each call meets the next obstacle in turn: no workspace chosen, then one whose libraries may
  // not be changed, then a suitable one with nothing on the computer to migrate. The action
  // returns true every time, so the reason shows only in the messages.
  EXPECT_TRUE(gui._FileMigrateQVD1_Action());
  portalState.setWorkspaces({workspace("w1", "Press room", false), workspace("w2", "Studio")});
  portalState.setSelectedWorkspaceID("w1");
  EXPECT_TRUE(gui._FileMigrateQVD1_Action());
  portalState.setSelectedWorkspaceID("w2");
  EXPECT_TRUE(gui._FileMigrateQVD1_Action());
  // The list of questions is not cleared between the calls, so the three messages must stand here
  // in the order they were shown.
  EXPECT_EQ(asked(), QStringList({"Workspace required|Choose a workspace before migrating libraries and color bars.",
                                  "Migration unavailable|You do not have permission to change libraries in Press room. "
                                  "Choose a workspace you own or one where you can manage libraries.",
                                  "Nothing to migrate|No custom libraries or color bars were found on this computer."}));
  EXPECT_TRUE(asked("QVDMigrationPicker").isEmpty());
}

TEST_F(MainGUITest, PageSetupReplacesTheSavedOneOnlyWhenConfirmed) {
  Window& gui = make();
  const QPageLayout saved(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
  // SavedPrinterSetup() hands out a reference, so the layout can be set by assigning to the call.
  application->SavedPrinterSetup() = saved;
  // Without a placed reply the dialog counts as cancelled, so the action returns false and the
  // saved layout stays.
  EXPECT_FALSE(gui._FilePageSetup_Action());
  EXPECT_EQ(application->SavedPrinterSetup(), saved);
  const QPageLayout chosen(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5));
  answer("QPageSetupDialog", QVariant::fromValue(chosen));
  EXPECT_TRUE(gui._FilePageSetup_Action());
  EXPECT_EQ(application->SavedPrinterSetup(), chosen);
}

// --- Closing -------------------------------------------------------------------------------------

TEST_F(MainGUITest, ClosingReleasesTheListenerAndQuitsEvenWhenTheInstrumentCannotBeReleased) {
  Window& gui = make();
  // An empty place for the maker's library makes the disconnection fail, and the window must still
  // leave the notifier queue and end with code 0.
  ThirdPartyLibraries::setFolder(path("no-libraries"));
  driver().isConnected = true;  // without the maker's library the disconnection fails
  gui.close();
  EXPECT_FALSE(T7NDevice::Notifier::CopyQueue().contains(gui.Notifier1));
  EXPECT_EQ(exitCodes, QList<int>({0}));
  // The driver's state is not the window's own, so the flag is put back before the window is
  // destroyed and does not carry over.
  driver().isConnected = false;
  window.reset();
}

// --- Account menu --------------------------------------------------------------------------------

class AccountMenuTest : public MainGUITest {
protected:
  // One menu entry as the tests compare it. The caption is what the user sees, the tag is the
  // action's data by which a choice is made.
  struct Item {
    QString caption, tag;
    bool enabled, checked;
    bool operator==(const Item&) const = default;
    // GoogleTest finds this function by the argument's type and uses it to print an item readably
    // when a comparison fails.
    friend void PrintTo(const Item& item, std::ostream* out) {
      *out << item.caption.toStdString() << " [" << item.tag.toStdString() << "] enabled " << item.enabled
           << " checked " << item.checked;
    }
  };

  // Opens the menu, writes down its items and chooses the item with the tag (empty: dismissed).
  QList<Item> choose(const QString& tag) {
    QList<Item> items;
    // Runs while the menu is being asked for, when its actions exist. Separators are left out, so
    // the indices in the tests count real entries only.
    answers["AccountMenu"] = [this, tag, &items](const ModalQuestions::Question&) {
      for (QAction* action : window->accountMenu()->actions())
        if (!action->isSeparator())
          items.append({action->text(), action->data().toString(), action->isEnabled(), action->isChecked()});
      // The returned tag stands for the user's click, and an invalid QVariant for closing the menu
      // without a choice.
      return tag.isEmpty() ? QVariant() : QVariant(tag);
    };
    // Returns only after the reply above has run, so the list is complete when it is handed back.
    window->ShowAccountMenu();
    return items;
  }
};

TEST_F(AccountMenuTest, EmptyAndFullListsAndTheCheckMarkOfTheActiveWorkspace) {
  make();
  EXPECT_EQ(choose({}), QList<Item>({{"Signed in", "account", false, false},
                                     {"Workspaces", "workspaces", false, false},
                                     {"No workspaces available", "no-workspaces", false, false},
                                     {"Manage account", "manage", true, false},
                                     {"Refresh access", "refresh", true, false},
                                     {"Sign out...", "signout", true, false}}));

  // The blanks around the address are deliberate: the menu must show it trimmed.
  portalState.setSignedInUser("u1", "  ada@orvel.test ");
  auto shared = workspace("w2", "Studio");
  // For a workspace that is not the user's own, the caption adds the owner's address after a dash,
  // which tells apart shared workspaces of the same name.
  shared->Relationship = "member";
  shared->OwnerEmail = "bo@orvel.test";
  portalState.setWorkspaces({workspace("w1", "Press room"), shared});
  portalState.setSelectedWorkspaceID("w2");
  const QList<Item> items = choose({});
  // Seven entries: the account, the heading, two workspaces and the three commands. The line about
  // no workspaces must have gone.
  ASSERT_EQ(items.size(), 7);
  EXPECT_EQ(items[0], (Item{"ada@orvel.test", "account", false, false}));
  EXPECT_EQ(items[2], (Item{"Press room", "workspace:w1", true, false}));
  EXPECT_EQ(items[3], (Item{"Studio — bo@orvel.test", "workspace:w2", true, true}));
  EXPECT_TRUE(asked().isEmpty());
}

// The menu lists what the portal state the window was given holds, not what one made after it
// holds: the window reads its own state, not the one in use.
TEST_F(AccountMenuTest, TheMenuListsThePortalStateTheWindowWasGiven) {
  make();
  portalState.setSignedInUser("u1", "ada@orvel.test");
  portalState.setWorkspaces({workspace("w1", "Press room")});
  portalState.setSelectedWorkspaceID("w1");
  // Created last and filled differently, so a window that looked up the latest state instead of
  // its own would list "Studio" and the wrong account.
  QVDPortal::PortalState later;
  later.setSignedInUser("u2", "bo@orvel.test");
  later.setWorkspaces({workspace("w2", "Studio")});
  later.setSelectedWorkspaceID("w2");
  const QList<Item> items = choose({});
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0], (Item{"ada@orvel.test", "account", false, false}));
  EXPECT_EQ(items[2], (Item{"Press room", "workspace:w1", true, true}));
}

TEST_F(AccountMenuTest, ManageAccountOpensThePortalsWebSite) {
  make();
  UrlRecorder browser;
  QDesktopServices::setUrlHandler("https", &browser, "open");
  // The connection settings are shared by the whole program, so the previous ones are kept and put
  // back at the end.
  const QVDPortal::ConnectionSettings previous = QVDPortal::Settings();
  QVDPortal::ConnectionSettings settings = previous;
  settings.webAddress = QStringLiteral("https://portal.orvel.test/account");
  QVDPortal::setSettings(settings);
  // The entry's tag is "manage". Sending it in capitals shows that tags are matched without regard
  // to case.
  choose("MANAGE");
  choose({});  // dismissed: nothing
  EXPECT_EQ(browser.opened, QStringList({"https://portal.orvel.test/account"}));
  // From here on the address goes to the real desktop services instead of the recorder, which
  // leads to the failure the rest of the test needs.
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_TRUE(asked("T7NMessageBoxConfirm").isEmpty());

  // No browser to start (the offscreen platform starts none): the address is shown, to copy.
  choose("MANAGE");
  ASSERT_EQ(asked("T7NMessageBoxConfirm").size(), 1);
  EXPECT_TRUE(asked("T7NMessageBoxConfirm")[0].contains("No web browser could be started to show the account page"));
  EXPECT_TRUE(asked("T7NMessageBoxConfirm")[0].contains("\n\nhttps://portal.orvel.test/account\n\n"));
  QVDPortal::setSettings(previous);
}

TEST_F(AccountMenuTest, SwitchingWorkspaces) {
  Window& gui = make();
  portalState.setWorkspaces({workspace("w1", "Press room"), workspace("w2", "Studio")});
  portalState.setSelectedWorkspaceID("w1");
  const QString title = gui.windowTitle();
  QStringList notice;
  QVDPortal::setSyncNotice(portalClient(), 
      {.Open = [] { return true; }, .BeginPreparation = [&] { notice << "opening"; }, .Hide = [&] { notice << "hidden"; }});

  // The ID differs from the selected "w1" only in case and must still count as the active
  // workspace, so neither a sync nor the notice may start.
  choose("workspace:W1");  // the active one: nothing at all
  // The one question is the account menu itself. asked() is empty because no message followed it.
  EXPECT_TRUE(questions.size() == 1 && asked().isEmpty());
  EXPECT_EQ(portalState.ContentSyncRequestCount(), 0);
  EXPECT_TRUE(notice.isEmpty());

  choose("workspace:gone");
  EXPECT_EQ(asked(), QStringList({"|That workspace is no longer available."}));
  // The notice goes up before the workspace is looked for, so the failure has to take it down
  // again or it would stay on the screen.
  EXPECT_EQ(notice, QStringList({"opening", "hidden"}));
  // The callbacks hold a reference to the local list, so they are removed before the test ends.
  QVDPortal::setSyncNotice(portalClient(), {});
  EXPECT_EQ(portalState.SelectedWorkspace()->ID, "w1");
  EXPECT_EQ(gui.windowTitle(), title);
}

TEST_F(AccountMenuTest, SigningOutAndAbandoningTheSignInQuits) {
  make();
  portalState.setSignedInUser("u1", "ada@orvel.test");
  portalState.setWorkspaces({workspace("w1", "Press room")});
  portalState.setSelectedWorkspaceID("w1");
  int signIns = 0;
  // Replaces the sign-in window: it counts the call and returns false, as if the user had given
  // up. The comma operator discards the count and yields false.
  WinPortalLogin::setSignInWindow([&](QVDPortal::PortalClient&, const QString&, QWidget*) { return ++signIns, false; });

  // The program's own box, the question whole inside it, answered with its buttons; Return
  // leaves the account signed in.
  const auto pressing = [](bool signOut) {
    return [signOut](const ModalQuestions::Question& question) {
      // Has to be set up before showModal(), which does not return until the box has been
      // answered.
      duringNextModal<T7NMessageBoxConfirm>([signOut](T7NMessageBoxConfirm& box) {
        EXPECT_EQ(box.TheTitle ? box.TheTitle->text() : QString(), "Sign out of Vexo Orvel?");
        EXPECT_EQ(box.theMessage->text(), "Your saved sign-in will be removed from this computer.");
        // The button that signs out is the one called SelectedButton, yet Return must not press
        // it. That is why the refusing case uses the key and the other one a real click.
        EXPECT_EQ(box.SelectedButton->caption(), "Sign out");
        if (signOut)
          QTest::mouseClick(box.SelectedButton, Qt::LeftButton, {}, box.SelectedButton->rect().center());
        else
          QTest::keyClick(&box, Qt::Key_Return);
      });
      return question.showModal();
    };
  };
  answers["SignOut"] = pressing(false);
  choose("signout");
  EXPECT_EQ(portalState.RememberedEmail(), "ada@orvel.test");
  EXPECT_EQ(signIns, 0);

  answers["SignOut"] = pressing(true);
  choose("signout");
  // Confirming clears the workspaces and asks for a new sign-in once. Since that is given up, the
  // program ends with code 0.
  EXPECT_TRUE(portalState.Workspaces().isEmpty());
  EXPECT_EQ(signIns, 1);
  EXPECT_EQ(exitCodes, QList<int>({0}));
  // Puts the usual sign-in window back, as the replacement refers to a local counter.
  WinPortalLogin::setSignInWindow({});
  window.reset();
}

// The account menu against the stand-in portal.
using PortalAccountMenuTest = WithStandInPortal<AccountMenuTest>;

TEST_F(PortalAccountMenuTest, ChoosingAnotherWorkspaceSwitchesToItAndSyncsItsContent) {
  // Added before signing in, so that the workspace is already in the list the account receives.
  const QString second = portal->addWorkspace("Second", demo.accountID);
  signInAndOpen();
  QStringList notice;
  QVDPortal::setSyncNotice(portalClient(), 
      {.Open = [] { return true; }, .BeginPreparation = [&] { notice << "opening"; }, .Hide = [&] { notice << "hidden"; }});
  // Signing in may already have asked for syncs, so the number is taken as a starting point and
  // the switch must add exactly one.
  const qint64 syncs = portalState.ContentSyncRequestCount();
  // A false title and an empty request list make sure that what is checked below was caused by the
  // switch and not by the opening.
  window->setWindowTitle("stale");
  portal->clearRequests();

  const QList<Item> items = choose("workspace:" + second);
  QVDPortal::setSyncNotice(portalClient(), {});
  ASSERT_EQ(items.size(), 7);
  // Exactly one of the two workspaces carries the check mark. The test leaves open which place it
  // has, since the order comes from the portal.
  EXPECT_TRUE(items[2].checked != items[3].checked);  // the demo workspace, whichever place it has
  EXPECT_TRUE(asked().isEmpty()) << asked().join('\n').toStdString();
  ASSERT_TRUE(portalState.SelectedWorkspace());
  EXPECT_EQ(portalState.SelectedWorkspace()->ID, second);
  EXPECT_TRUE(portalState.WorkspaceContentIsBoundTo(second));
  EXPECT_TRUE(portalWasAskedFor(second));
  // value(0) gives an empty string when nothing was recorded, so a missing notice fails the check
  // instead of reading past the end of the list.
  EXPECT_EQ(notice.value(0), "opening");
  EXPECT_EQ(portalState.ContentSyncRequestCount(), syncs + 1);
  EXPECT_EQ(window->windowTitle(), App::MainWindowTitle(portalClient()));
}

TEST_F(PortalAccountMenuTest, RefreshingAccessAsksThePortalAgainInTheBackground) {
  signInAndOpen();
  portal->clearRequests();
  choose("refresh");
  EXPECT_EQ(portalState.ContentSyncStatus(), "Checking for updates...");
  // The status is set at once but the work runs on in the background, so the requests can be
  // checked only after the worker has gone.
  EXPECT_TRUE(eventually([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 15000));
  EXPECT_TRUE(portalWasAskedFor(demo.workspaceID));
  EXPECT_TRUE(asked().isEmpty());
}

TEST_F(PortalAccountMenuTest, AfterSigningOutTheSignInWindowOpensAgainAndSigningInThereResumes) {
  signInAndOpen();
  answer("SignOut", 0);  // Sign out
  answers["WinPortalLogin"] = [](const ModalQuestions::Question& question) {
    // The action runs inside the sign-in window opened by showModal(). It types nothing and only
    // waits until the window has closed by itself after signing in.
    duringNextModal<WinPortalLogin::Window>([](WinPortalLogin::Window& signIn) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn.isVisible(); }, 15000));
    });
    return question.showModal();
  };
  const qint64 syncs = portalState.ContentSyncRequestCount();
  window->setWindowTitle("stale");

  choose("signout");
  EXPECT_EQ(asked("WinPortalLogin").size(), 1);
  EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
  ASSERT_TRUE(portalState.SelectedWorkspace());
  EXPECT_EQ(portalState.SelectedWorkspace()->ID, demo.workspaceID);
  EXPECT_EQ(portalState.ContentSyncRequestCount(), syncs + 1);
  EXPECT_EQ(window->windowTitle(), App::MainWindowTitle(portalClient()));
  // Unlike a sign-in that is given up, a completed one keeps the program running with the same
  // window.
  EXPECT_TRUE(exitCodes.isEmpty());
  EXPECT_EQ(Window::current(), window.get());
}

// --- Command interface ---------------------------------------------------------------------------

TEST_F(MainGUITest, CommandInterfaceReplies) {
  // PushAPICall() writes its answer into the packet it is given, so the packet is returned
  // afterwards with its status, error message and response filled in.
  const auto run = [](const QByteArray& json) {
    Shell::SocketCommandPacket packet(QJsonDocument::fromJson(json).object());
    Window::PushAPICall(packet);
    return packet;
  };
  // Sent before any window exists, so even a known command has to be refused as not ready.
  Shell::SocketCommandPacket early = run(R"({"command": "set"})");
  EXPECT_EQ(early.status, 400);
  EXPECT_EQ(early.errormessage, "Not ready");

  Window& gui = make();
  struct Case {
    QByteArray command;
    int status;
    QString error;
    bool ok;
  };
  // The rows show the rules for "set": data must be a non-empty array of objects with a type, an
  // empty type is passed over, and case does not matter. The first type that is not empty decides,
  // so "cmyk" before "lab" gives "No data".
  const Case cases[] = {
      {R"({"command": "set", "data": [{"type": ""}, {"type": "LAB", "l": 50}]})", 200, "", true},
      {R"({"command": "set", "data": [{"type": "lab", "l": 1}, {"type": "lab", "l": 2}]})", 200, "", true},
      {R"({"command": "set", "data": [{"type": "cmyk"}, {"type": "lab"}]})", 400, "No data", false},
      {R"({"command": "set"})", 400, "invalid", false},
      {R"({"command": "set", "data": []})", 400, "invalid", false},
      {R"({"command": "set", "data": [{"l": 1}]})", 400, "invalid", false},
      {R"({"command": "showlive", "data": [3]})", 400, "invalid", false},
      {R"({"command": "set", "data": {"type": "lab"}})", 400, "invalid", false},
      {R"({"command": "measure"})", 400, "invalid", false},
      {R"({})", 400, "invalid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    const Shell::SocketCommandPacket packet = run(c.command);
    EXPECT_EQ(packet.status, c.status);
    EXPECT_EQ(packet.errormessage, c.error);
    // A refused command must carry no response at all, only the status and the error.
    EXPECT_EQ(packet.Response, c.ok ? QJsonObject({{"result", "OK"}}) : QJsonObject());
  }
  // Another page on show: still OK, the value is not applied.
  gui.ToolTab->setCurrentIndex(Window::HistoryPage);
  EXPECT_EQ(run(R"({"command": "set", "data": [{"type": "lab"}]})").status, 200);
  // The live job, as its own record. A fresh QC panel's empty job takes the default tolerances;
  // without them it cannot be written, which is refused as any failure is.
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = T7NCM::defaultTolerance();
  // The default is shared by the whole program, so it is taken away for a single command and put
  // back before the result is checked. The local pointer keeps it alive meanwhile.
  T7NCM::setDefaultTolerance(nullptr);
  const Shell::SocketCommandPacket unwritable = run(R"({"command": "showlive"})");
  T7NCM::setDefaultTolerance(tolerances);
  EXPECT_EQ(unwritable.status, 400);
  EXPECT_EQ(unwritable.errormessage, "invalid");
  EXPECT_TRUE(unwritable.Response.isEmpty());
  auto job = std::make_shared<PatchSet>();
  job->addPatch(ColorBarPatchDefinition::CreateGenericReference(
                    std::make_shared<CMLab>(55, -37, -50, QStringLiteral("D50"), QStringLiteral("2")), 100),
                false);
  job->stamp = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
  // Puts a real job on the QC panel, so that there is something with a patch in it to report.
  gui.ContinueMeasurement({job});
  const std::shared_ptr<PatchSet> live = static_cast<ColorTool*>(gui.tools[Window::QCPage])->getLive();
  ASSERT_TRUE(live);
  const Shell::SocketCommandPacket shown = run(R"({"command": "SHOWLIVE"})");
  EXPECT_EQ(shown.status, 200);
  EXPECT_TRUE(shown.errormessage.isEmpty());
  // The reply is compared with the job written directly using the same four flags. If the
  // command's choice of flags changes, this call has to change with it.
  EXPECT_EQ(shown.Response, live->toJSON(true, false, true, true));
  EXPECT_EQ(shown.Response.value("id").toString(), live->ID);  // its own identifier
  EXPECT_TRUE(shown.Response.contains("patch_0"));
}

// --- With a simulated instrument of the maker ------------------------------------------------------

namespace {

// The maker's simulated library, driven as the instrument tests drive it.
class SimulatedInstrument : public SimulatedVexoTest {
public:
  // The base class is a test fixture, but here it is used as a plain member. GoogleTest therefore
  // does not call its SetUp() and TearDown(), so the constructor and destructor do.
  SimulatedInstrument() { SetUp(); }
  ~SimulatedInstrument() override { TearDown(); }
  // testing::Test declares this as pure virtual, so an empty body is needed before an object can
  // be made.
  void TestBody() override {}
  using SimulatedVexoTest::called;
  using SimulatedVexoTest::connectInstrument;
  using SimulatedVexoTest::setCalibrationDue;
};

}  // namespace

class ConnectedMainGUITest : public MainGUITest {
protected:
  // The window is opened first and the instrument connected afterwards, so the window hears the
  // connection and remembers the device.
  void SetUp() override {
    MainGUITest::SetUp();
    make();
    device = simulated.connectInstrument(log);  // the Bluetooth instrument, a Torvik 2 with tile "K7Q2M"
    ASSERT_TRUE(VEXO::isConnected());
  }
  // The window is destroyed before the base fixture is taken down and while the simulated
  // instrument, a member, still exists.
  void TearDown() override {
    window.reset();
    MainGUITest::TearDown();
  }

  // Declared first and so destroyed last of the three: the log and the device are gone before the
  // simulated library is shut down.
  SimulatedInstrument simulated;
  EventLog log;
  std::shared_ptr<VEXO::Device> device;
};

TEST_F(ConnectedMainGUITest, TheConnectionIsRememberedAndTheStatusShowsTheInstrument) {
  EXPECT_EQ(window->lastConnectedDevice->id, device->id);
  EXPECT_TRUE(preferences->value(Window::kLastConnectedDeviceKey).toString().contains(device->id));
  // The icon as the window shows it: the pixels inside its circle that stand out from the circle,
  // and the orange ones of the calibration mark.
  struct Look {
    int contrasting = 0, orange = 0;
  };
  const auto look = [&] {
    window->DeviceStatus->repaint();
    const QImage image = window->DeviceStatus->grab().toImage();
    const QColor circle = T7NGUI::SmartBlack()->color();
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    Look seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Measures from the centre of each pixel, hence the added half, and skips the outer two
        // pixels so that the circle's smoothed rim is not counted as contrast.
        if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > image.width() / 2.0 - 2) continue;
        const QColor pixel = image.pixelColor(x, y);
        seen.contrasting += std::abs(pixel.lightness() - circle.lightness()) > 100;
        // A hue of 15 to 50 degrees is orange. The demand for saturation keeps out pale pixels,
        // and greys have no hue at all in QColor and give -1.
        seen.orange += pixel.hsvSaturation() > 150 && pixel.hsvHue() >= 15 && pixel.hsvHue() <= 50;
      }
    return seen;
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Appearance::setDarkModeOverride(dark);
    simulated.setCalibrationDue(false);
    const Look connected = look();
    simulated.setCalibrationDue(true);
    // The mark may cover part of the instrument, so a third of the former contrast is enough: with
    // 90 contrasting pixels before, more than 30 must remain.
    const Look due = look();
    EXPECT_GT(connected.contrasting, 40);
    EXPECT_EQ(connected.orange, 0);
    // The instrument stays visible on its circle, with the orange mark of the due calibration.
    EXPECT_GT(due.contrasting, connected.contrasting / 3) << due.contrasting << " of " << connected.contrasting;
    EXPECT_GT(due.orange, 5);
  }
}

TEST_F(ConnectedMainGUITest, TheHotKeyPressesTheMeasureButtonOfTheLibraryManagerOnlyWhenTheInstrumentIsIdle) {
  auto* libraries = static_cast<LibraryManager*>(window->tools[Window::LibraryPage]);
  // A press with the calibration due would open the calibration window, which no case here closes.
  simulated.setCalibrationDue(false);
  struct Case {
    QString shortcut, key;
    int page;
    bool connecting, measuring;
    bool pressed;
  };
  // One press is expected to work, with "m" against "M". The others fail for one reason each: no
  // shortcut set, another key, an instrument that is connecting or measuring, or a page other than
  // the library.
  for (const Case& c : {Case{"m", "M", 3, false, false, true}, Case{"", "", 3, false, false, false},
                        Case{"m", "n", 3, false, false, false}, Case{"m", "m", 3, true, false, false},
                        Case{"m", "m", 3, false, true, false}, Case{"m", "m", 1, false, false, false},
                        Case{"m", "m", 2, false, false, false}}) {
    SCOPED_TRACE((c.shortcut + "/" + c.key + " page " + QString::number(c.page)).toStdString());
    T7NApp::setShortcut(c.shortcut);
    window->ToolTab->setCurrentIndex(c.page);
    driver().isConnecting = c.connecting;
    driver().isMeasuring = c.measuring;
    // A static pointer to the last button pressed, cleared each time so that an earlier press
    // cannot count for this case.
    MeasurementButton::wasPressed = nullptr;
    EXPECT_FALSE(window->Event_KeyDown(c.key));  // never reported as handled
    EXPECT_EQ(MeasurementButton::wasPressed == libraries->measureBtn(), c.pressed);
    driver().isConnecting = false;
    driver().isMeasuring = false;
  }
  // A real key press reaches the window.
  window->ToolTab->setCurrentIndex(Window::LibraryPage);
  MeasurementButton::wasPressed = nullptr;
  // Relies on the last row of the loop having left "m" as the shortcut, and on the busy flags
  // being off again.
  QTest::keyClick(window.get(), Qt::Key_M);
  EXPECT_EQ(MeasurementButton::wasPressed, libraries->measureBtn());
}

TEST_F(ConnectedMainGUITest, AValidTileCodeIsKeptAndStartsTheCalibrationWindowOfTheModel) {
  // Looks a window up by class name with inherits(), which also accepts derived classes. This lets
  // one search for "CalibrationWindowBase" rule out every calibration window.
  const auto openWindow = [](const char* className) {
    QWidget* opened = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->inherits(className) && widget->isVisible()) opened = widget;
    return opened;
  };
  struct Case {
    VEXO::DeviceType model;
    const char* window;  // none: the code is only kept
  };
  for (const Case& c : {Case{VEXO::DeviceType::VexoTorvik2, "CalibrationWindow"},
                        Case{VEXO::DeviceType::VexoTorvikL, "CalibrateLWindow"},
                        Case{VEXO::DeviceType::VexoOmbra3, nullptr}}) {
    SCOPED_TRACE(int(c.model));
    // The kept code is static, so the text from the previous pass has to go or the check below
    // would pass without a new one.
    CalibrationWindow::setTheText({});
    VEXO::GetCurrentDevice()->setDeviceType(c.model);
    window->Barcode1_ScanCompleted(QStringLiteral("K7Q2M"));
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(CalibrationWindow::theText(), "K7Q2M");
    if (!c.window) {
      // The calibration window opens with a delay, so time has to pass before its absence proves
      // anything.
      QTest::qWait(100);
      EXPECT_FALSE(openWindow("CalibrationWindowBase"));
      continue;
    }
    QWidget* opened = nullptr;
    EXPECT_TRUE(eventually([&] { return (opened = openWindow(c.window)) != nullptr; }));
    // Removed before the next model is tried, since a window left open would be found by the
    // following search.
    delete opened;
  }
  CalibrationWindow::setTheText({});
}

TEST_F(ConnectedMainGUITest, AClickOnAConnectedInstrumentAsksOnlyWhenACalibrationIsDue) {
  simulated.setCalibrationDue(true);
  // With a calibration due, the click first asks what to do. No reply is placed, so the question
  // is cancelled and the connection must stay.
  window->doDeviceClick();  // cancelled
  EXPECT_EQ(asked("T7NMessageBoxThreeWay"), QStringList({"Device action|"}));
  EXPECT_TRUE(VEXO::isConnected());
  simulated.setCalibrationDue(false);
  questions.clear();
  window->doDeviceClick();
  EXPECT_TRUE(questions.isEmpty());
  // The disconnection is announced through the event loop, so the test waits for the event before
  // it looks at the connection.
  EXPECT_TRUE(eventually([&] { return log.count("DeviceDisconnected") == 1; }));
  EXPECT_FALSE(VEXO::isConnected());
}

TEST_F(ConnectedMainGUITest, AConnectionOrAConnectingInstrumentEndsASearchThatStillRuns) {
  for (const bool connecting : {false, true}) {
    SCOPED_TRACE(connecting);
    driver().isScanning = true;
    // Either event must end the search, and both handlers return false, so the event is not
    // reported as consumed.
    EXPECT_FALSE(connecting ? window->Notifier1_DeviceConnecting() : window->Notifier1_DeviceConnected(device));
    EXPECT_FALSE(VEXO::isScanning());
  }
}

TEST_F(ConnectedMainGUITest, ClosingDisconnectsTheInstrumentAndStopsASearchBeforeQuitting) {
  driver().isScanning = true;
  window->close();
  // Checks the call that reached the simulated library, so the instrument really was released and
  // the flag was not merely cleared.
  EXPECT_TRUE(simulated.called("Device_Disconnect"));
  EXPECT_FALSE(VEXO::isScanning());
  EXPECT_EQ(exitCodes, QList<int>({0}));
}
