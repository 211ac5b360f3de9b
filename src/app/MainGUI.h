#pragma once

#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "history_values/HistoryValuesSession.h"
#include "instruments/T7NDeviceNotifier.h"
#include "portal/PortalClient.h"
#include "portal_state/QVDPortal.h"

class AwareContainer;
class CMLab;
class Canvas;
class CanvasButton;
class PagePanel;
class PatchSet;
class QLabel;
class QPainter;
class QRCodeReader;
class QScreen;
class QTimer;
class SD;
class SimpleButton;
class VersionChecker;
namespace T7NApp {
class ColorBarRegistry;
class JobStore;
}
namespace Tintory {
class Catalogue;
}

// The main window lives in the shell's namespace: below the shell, `MainGUI` is the hook through
// which the lower windows reach it (controls/MainGUI.h), and this window installs itself there
// when it opens.
namespace Shell {

// One command of an automation client and the reply written into it.
struct SocketCommandPacket {
  explicit SocketCommandPacket(const QJsonObject& command = {}) : CommandPackage(command) {}
  void setOK() {
    Response = QJsonObject{{QStringLiteral("result"), QStringLiteral("OK")}};
    status = 200;
  }

  QJsonObject CommandPackage;
  QString errormessage;
  QJsonObject Response;
  int status = 200;
};

// The program's one main window: a header band with the banner, six navigation buttons and the
// instrument, account and help icons, over a page panel that shows one of the six panels. It
// follows the instrument's connection in its header (the measuring panels hear the readings
// themselves while on show), carries the window's menu items and hot key, and ends the program
// when it closes.
//
// Its work is spread over files by area: layout and navigation (MainGUI.cpp), the header band's
// drawing and icons (MainGUIHeader.cpp), instrument events and actions (MainGUIInstruments.cpp),
// opening, closing, menus and keys (MainGUIWindow.cpp), the menu actions and the account menu
// (MainGUIActions.cpp) and the command interface (MainGUICommands.cpp).
class MainGUI : public QMainWindow {
  Q_OBJECT
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;

  // The six panels in page order.
  enum Pages { QCPage = 0, ToolsPage = 1, HistoryPage = 2, LibraryPage = 3, ServerPage = 4, SettingsPage = 5 };

  // The portal client and the filter values' session are the program's, with the portal state
  // they belong to, handed to the panels that read them; the job store, made with that state,
  // that the QC panel saves into; the saved colour bars its panels list and store into, and the
  // cloud catalogue the colour-bar builder loads. All are made by the shell before the window
  // and let go after it.
  MainGUI(QVDPortal::PortalClient& client, QVDPortal::HistoryValuesSession& historyValues, T7NApp::JobStore& jobs,
          T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue);
  ~MainGUI() override;

  // The main window once it has opened; nullptr before.
  static MainGUI* current();

  // --- Construction and navigation (MainGUI.cpp) ------------------------------------------------

  void ping();
  void updateStatusInformation();
  void GA4SCreenHit();
  // The display that holds the window's centre; nullptr when none does.
  QScreen* getCurrentDisplay() const;
  void ContinueMeasurement(const Jobs& jobs);
  void LoadJobsToHistory(const Jobs& jobs, const QString& patchName);
  // How far the repair of a damaged history is, told on the History page; none once it ended
  // (HistoryControl::showHistoryRepair).
  void showHistoryRepair(std::optional<std::pair<qint64, qint64>> progress);
  int selectedPage() const;

  // --- Instrument actions (MainGUIInstruments.cpp) ----------------------------------------------

  void openConnectDialogue();
  void connectLastUsedDevice();
  void doDeviceClick();
  void BeginScan();
  bool setLabMeasurement(const std::shared_ptr<CMLab>& lab);
  void showLCalibrationMessage();
  void tryConnectSpectroDens();

  // --- Command interface (MainGUICommands.cpp) -------------------------------------------------

  // Hands the packet to the current main window; "Not ready" before one has opened.
  static void PushAPICall(SocketCommandPacket& packet);
  void GotAPICall(SocketCommandPacket& packet);

  // --- Properties ------------------------------------------------------------------------------

  bool settingup = true;
  QList<AwareContainer*> tools;
  std::shared_ptr<VEXO::Device> lastConnectedDevice;
  double lastSpin = 0;
  bool hasShown = false;          // the opening has run
  bool ManuallySearched = false;  // the user asked for a search through the connection window

  // The preference that remembers the maker's instrument connected last (spelled so).
  static constexpr const char* kLastConnectedDeviceKey = "lastconnecteddeivce";
  // The link of the diagnostics-tile notice, the maker's page of its apps: a setting of the
  // edition, none unless set.
  static inline QString AppsPageAddress;

  // --- Controls, in creation order -------------------------------------------------------------

  PagePanel* ToolTab = nullptr;
  T7NDevice::Notifier* Notifier1 = nullptr;
  Canvas* Canvas1 = nullptr;
  QTimer* Timer1 = nullptr;
  Canvas* DeviceStatus = nullptr;
  Canvas* AccountIcon = nullptr;
  Canvas* HelpIcon = nullptr;
  VersionChecker* VersionChecker1 = nullptr;
  QRCodeReader* Barcode1 = nullptr;
  SD* SD1 = nullptr;
  SimpleButton* Button4 = nullptr;  // developer import of a workbook; created hidden
  CanvasButton* NavigationButton(int index) const { return mNavigationButtons.value(index); }

  // Shows the text in the window's status line, a line along the window's foot over the panels
  // that is there only while it has something to say: for `shownMs` milliseconds, or with 0 until
  // the next text. An empty text takes the line away.
  void showStatus(const QString& text, int shownMs = 0);
  // The status line's text now; empty while the line is away.
  QString statusText() const;

  // The window's content: every control above sits on it.
  QWidget* content() const { return mContent; }

  // --- Handlers, public so that the window's events can be driven as they arrive ---------------

  // Instrument listener (MainGUIInstruments.cpp).
  bool Notifier1_DeviceConnected(const std::shared_ptr<VEXO::Device>& device);
  bool Notifier1_DeviceConnecting();
  bool Notifier1_DeviceDisconnected(T7NDevice::Notifier::DisconnectionCauses cause);
  bool Notifier1_ThirdPartyStatusChanged();
  // Update check and QR-code reader (MainGUIInstruments.cpp).
  void VersionChecker1_CurrentVersion(const QString& version, bool newer);
  void Barcode1_ScanCompleted(const QString& text);
  void Barcode1_ScanFailed();
  void Button4_Pressed();

  // Navigation and header (MainGUI.cpp, MainGUIHeader.cpp).
  void NavigationButton_Tapped(CanvasButton* button);
  void ToolTab_PanelChanged();
  void Timer1_Action();
  void DeviceStatus_MouseUp();
  void HelpIcon_MouseUp();
  // The pictures of the header, as painted now (tests).
  void DeviceStatus_Paint(QPainter& g);

  // Menus and keys (MainGUIWindow.cpp, MainGUIActions.cpp).
  void Event_MenuBarSelected();
  bool Event_KeyDown(const QString& key);
  bool _FileMigrateQVD1_Action();
  // Set while a migration run waits for the portal; the command stays off meanwhile.
  bool MigrationRunning() const { return mMigrationRunning; }
  bool _FilePageSetup_Action();
  bool _MenuEnableAdminLock_Action();
  bool _MenuDisableAdminLock_Action();
  bool _MenuSetAdminLockPassword_Action();
  bool _MenuRemoveAdminLockPassword_Action();
  void ShowAccountMenu();
  // The account menu while it is up; nullptr otherwise.
  QMenu* accountMenu() const { return mAccountMenu; }

  // Closing (MainGUIWindow.cpp). Before anything is let go of, however the quit came (the window
  // closed, File > Exit, the session ending), the QC panel's unsaved measurements are settled
  // once: saved, kept for the next start or discarded as the user answers, or kept without a
  // question when none may be asked.
  void settleUnsavedMeasurements(bool mayAsk);
  // Brings the QC panel's file of unsaved measurements up to date, without a question.
  void keepUnsavedMeasurements();
  // Start-up, once the panels have been emptied for the workspace: the QC panel takes back what
  // an earlier run left unsaved.
  void restoreUnsavedMeasurements();
  // Before the workspace is left (another chosen, a sign-out): the QC panel's unsaved
  // measurements are saved, kept for the next start or discarded as the user answers; false when
  // the user cancelled, or they could not be saved or kept.
  bool settleUnsavedMeasurementsBeforeLeaving();
  // What ending the program now would leave behind, one sentence each: the sheets kept for a
  // later start and where they wait, a sync that stops. Nothing while the session ends.
  QStringList whatEndingLeaves() const;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

private:
  QVDPortal::PortalClient& mClient;
  QVDPortal::HistoryValuesSession& mHistoryValues;
  QVDPortal::PortalState& mPortal;  // the client's, and the session's
  T7NApp::JobStore& mJobs;
  T7NApp::ColorBarRegistry& mColorBars;
  Tintory::Catalogue& mCatalogue;
  bool mMigrationRunning = false;
  // While the opening settles, a window manager may still frame the window or give it back a size
  // and place it remembered; each such change is brought back inside the screen.
  bool mOpeningSettles = false;
  // Layout (MainGUI.cpp).
  // The size the window opens at where the screen holds it: the content's at the interface's
  // scale, and the menu bar's.
  QSize openingSize() const;
  QSize scaled(const QSize& size) const;
  // Fits the window, frame included, into a screen's available area, centred: at its opening
  // size, or where the area is smaller at the area's size, its content scrolling then.
  void placeWithin(const QRect& available);
  // Places the window again when its frame reaches outside its screen's available area.
  void keepWithinScreen();
  void endOpeningSettling();
  void CreateControls();
  void createNavigationButton(int index, int left, int width);
  void createPanels();
  // The portal tells the history browsers among the panels of changes of the portal history
  // and its values, through this window while it is open; each browser hears its own searches'
  // ends itself.
  void installHistoryListener();
  void ConnectNotifier();
  void AddMenuHandlers();

  // The window's own events (MainGUIWindow.cpp).
  void Event_Opening();
  void restoreLastConnectedDevice();
  void themeNavigationButtons();
  void Event_Activated();
  void Event_Closing();
  bool mSettled = false;  // the unsaved measurements were settled for the quit
  void placeStatusLine();
  QLabel* mStatusLine = nullptr;
  QTimer* mStatusShown = nullptr;
  void paintBand(QPainter& g);

  // Header drawing (MainGUIHeader.cpp).
  void Canvas1_Paint(QPainter& g);
  void iconPaint(QPainter& g, const QWidget& canvas, bool account);

  // A message of the platform's plain kind: one text and OK (MainGUIInstruments.cpp).
  static void plainMessage(const QString& text);
  // Ends the program through the application object when there is one.
  static void quitApplication();

  // Carries out a command of the automation client (MainGUICommands.cpp).
  void carryOut(SocketCommandPacket& packet);

  // Account menu actions (MainGUIActions.cpp).
  void signOut();
  void switchWorkspace(const QString& workspaceID);

  QWidget* mContent = nullptr;
  double mScale = 1.0;  // the content's drawing at the size of a screen smaller than its design
  QPointer<QMenu> mAccountMenu;
  QTimer* mSpectroDensStart = nullptr;  // the pending start of the densitometer service connection
  QList<CanvasButton*> mNavigationButtons;
};

}  // namespace Shell
