// The main window: its controls, its panels and moving between them.

#include "app/MainGUI.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <cmath>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/VersionChecker.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/LockingLayout.h"
#include "controls/MainGUIHook.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/ScaledContentView.h"
#include "controls/SimpleButton.h"
#include "history/HistoryControl.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "instruments/DensitometerClient.h"
#include "instrument_windows/QRCodeReader.h"
#include "libraries/LibraryManager.h"
#include "libraries/ToolsControl.h"
#include "platform/GA4.h"
#include "platform/InterfaceScale.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "colour_views/SpotLibraryListBox.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "library_server/ServerControl.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal_windows/QVDPortalSyncNotice.h"
#include "portal_windows/WinPortalLogin.h"
#include "settings/Configuration.h"

namespace Shell {

namespace {

using L = LockingLayout;

constexpr QSize kContentSize(1440, 850);
constexpr QSize kLargestContent(3200, 3200);

// Screen name and class reported to usage analytics for each page.
struct Screen {
  const char* name;
  const char* className;
};
constexpr Screen kScreens[] = {{"Measure", "ColorTool"}, {"Tools", "Tools"},   {"History", "HistoryControl"},
                               {"Library", "LibraryManager"}, {"Server", "ServerControl"}, {"Settings", "Configuration"}};

Canvas* icon(QWidget* parent, const QRect& frame) {
  auto* canvas = new Canvas(parent);
  canvas->setGeometry(frame);
  L::lock(canvas, L::LockRight | L::LockTop);
  return canvas;
}

}  // namespace

MainGUI::MainGUI(QVDPortal::PortalClient& client, QVDPortal::HistoryValuesSession& historyValues,
                 T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue)
    : mClient(client), mHistoryValues(historyValues), mPortal(client.portal()), mJobs(jobs), mColorBars(colorBars),
      mCatalogue(catalogue) {
  setWindowTitle(QStringLiteral("Vexo Orvel"));
  MainMenuBar* bar = MainMenuBar::instance();
  MenuItems::setApplicationMenuBar(bar);
  setMenuBar(bar);
  mContent = new QWidget;
  mContent->setMinimumSize(kContentSize);
  mContent->setMaximumSize(kLargestContent);
  mContent->resize(kContentSize);
  mContent->installEventFilter(this);
  mScale = InterfaceScale::forScreen(QGuiApplication::primaryScreen());
  // Before any control is made: the fonts of the smallest texts grow where the scale would draw
  // them too small to read.
  InterfaceScale::drawAt(mScale);
  if (mScale < 1.0) {
    // A screen smaller than the design: the content drawn smaller, whole; scrolled only where
    // even the smallest readable scale leaves it larger than the window.
    setCentralWidget(new ScaledContentView(mContent, mScale, this));
  } else {
    // Room for the design; a window made smaller than it scrolls the content.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);  // the keyboard stays among the panel's controls
    scroller->setWidgetResizable(true);
    scroller->setWidget(mContent);
    setCentralWidget(scroller);
  }
  CreateControls();
  createPanels();
  // The settings panel follows the workspace's shared settings whenever the portal applies them.
  QVDPortal::setWorkspaceSettingsUpdated(mClient, [this] {
    for (AwareContainer* panel : tools)
      if (auto* settings = qobject_cast<Configuration*>(panel)) settings->WorkspaceSettingsUpdated();
  });
  // Nothing of the previous account or workspace stays on the QC panels or in the history
  // browser once the portal leaves it.
  QVDPortal::setWorkspaceViewClearer(mClient, [this] {
    for (AwareContainer* panel : tools) {
      if (auto* qc = qobject_cast<ColorTool*>(panel)) qc->ClearForWorkspaceChange();
      if (auto* history = qobject_cast<HistoryControl*>(panel)) history->ForgetShownHistory();
    }
    // Whichever page is on show: the next workspace's libraries are listed as they are found.
    SpotLibraryListBox::DropPortalLibraries();
    mContent->update();
  });
  // A cancel of the sign-in after a sign-out ends the program: the user hears first what stays.
  WinPortalLogin::Window::setWhatACancelLeaves([this] { return whatEndingLeaves(); });
  // A bar saved or removed anywhere is listed, or gone, at once in the QC panel's bar list.
  mColorBars.listener = [this] {
    if (auto* qc = static_cast<ColorTool*>(tools.value(QCPage)); qc && qc->ColorBarBuilder1())
      qc->ColorBarBuilder1()->ColorBarListChanged();
  };
  QVDPortalSyncNotice::Install(mClient);
  AddMenuHandlers();
  settingup = false;
  ping();
  setMaximumSize(scaled(kLargestContent) + QSize(0, menuBar()->sizeHint().height()));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) placeWithin(screen->availableGeometry());
}

QSize MainGUI::scaled(const QSize& size) const {
  return QSize(int(std::ceil(size.width() * mScale)), int(std::ceil(size.height() * mScale)));
}

QSize MainGUI::openingSize() const { return scaled(kContentSize) + QSize(0, menuBar()->sizeHint().height()); }

void MainGUI::keepWithinScreen() {
  const QScreen* display = screen();
  if (!display || isMaximized() || isFullScreen()) return;
  const QRect available = display->availableGeometry();
  if (!available.contains(frameGeometry())) placeWithin(available);
}

void MainGUI::placeWithin(const QRect& available) {
  const QRect frame = frameGeometry(), inner = geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  // The window never shrinks below the size it opens at, unless the screen cannot hold that.
  setMinimumSize(openingSize().boundedTo(available.size().shrunkBy(margins)));
  resize(minimumSize());
  // A window's position is that of its frame.
  const QSize outer = size().grownBy(margins);
  move(available.left() + (available.width() - outer.width()) / 2,
       available.top() + (available.height() - outer.height()) / 2);
}

MainGUI::~MainGUI() {
  if (::MainGUI::current() == this) {
    ::MainGUI::setCurrent(nullptr);
    ::MainGUI::setActions({});
    QVDPortal::setHistoryListener(mClient, {});
  }
  QVDPortal::setWorkspaceSettingsUpdated(mClient, {});
  QVDPortal::setWorkspaceViewClearer(mClient, {});
  WinPortalLogin::Window::setWhatACancelLeaves({});
  mColorBars.listener = {};
  QVDPortalSyncNotice::Uninstall(mClient);
  // The application's one menu bar outlives the window.
  if (QMenuBar* bar = menuBar()) bar->setParent(nullptr);
}

MainGUI* MainGUI::current() { return qobject_cast<MainGUI*>(::MainGUI::current()); }

void MainGUI::CreateControls() {
  ToolTab = new PagePanel(mContent, 2, QRect(0, 54, 1440, 796));
  L::lock(ToolTab, L::LockAll);
  connect(ToolTab, &QStackedWidget::currentChanged, this, &MainGUI::ToolTab_PanelChanged);

  Notifier1 = new T7NDevice::Notifier(this);
  ConnectNotifier();

  Canvas1 = new Canvas(mContent, [this](QPainter& g) { Canvas1_Paint(g); });
  Canvas1->setGeometry(20, 0, 232, 50);
  L::lock(Canvas1, L::LockLeft | L::LockTop);

  // Edge to edge from the banner's right, the QC button narrower than the others.
  createNavigationButton(0, 262, 75);
  for (int index = 1; index <= 5; ++index) createNavigationButton(index, 337 + (index - 1) * 145, 145);

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &MainGUI::Timer1_Action);

  DeviceStatus = icon(mContent, QRect(1390, 12, 30, 30));
  DeviceStatus->Paint = [this](QPainter& g) { DeviceStatus_Paint(g); };
  DeviceStatus->MouseDown = [] { return true; };
  DeviceStatus->MouseUp = [this] { DeviceStatus_MouseUp(); };
  AccountIcon = icon(mContent, QRect(1333, 12, 30, 30));
  AccountIcon->Paint = [this](QPainter& g) { iconPaint(g, *AccountIcon, true); };
  AccountIcon->MouseDown = [] { return true; };
  AccountIcon->MouseUp = [this] { ShowAccountMenu(); };
  AccountIcon->setToolTip(QStringLiteral("Account and workspaces"));
  HelpIcon = icon(mContent, QRect(1276, 12, 30, 30));
  HelpIcon->Paint = [this](QPainter& g) { iconPaint(g, *HelpIcon, false); };
  HelpIcon->MouseDown = [] { return true; };
  HelpIcon->MouseUp = [this] { HelpIcon_MouseUp(); };

  VersionChecker1 = new VersionChecker(this);
  connect(VersionChecker1, &VersionChecker::CurrentVersion, this, &MainGUI::VersionChecker1_CurrentVersion);

  Barcode1 = new QRCodeReader(this);
  connect(Barcode1, &QRCodeReader::ScanCompleted, this, &MainGUI::Barcode1_ScanCompleted);
  connect(Barcode1, &QRCodeReader::ScanFailed, this, &MainGUI::Barcode1_ScanFailed);

  // The densitometer service client: nothing starts it while the program runs.
  SD1 = new SD(this);
  mSpectroDensStart = new QTimer(this);
  mSpectroDensStart->setSingleShot(true);
  connect(mSpectroDensStart, &QTimer::timeout, SD1, &SD::StartDefault);
  SD1->Online = [this] { mSpectroDensStart->stop(); };

  Button4 = new SimpleButton(mContent);
  Button4->hide();
  connect(Button4, &SimpleButton::Pressed, this, &MainGUI::Button4_Pressed);
}

void MainGUI::createNavigationButton(int index, int left, int width) {
  auto* button = new CanvasButton(mContent);
  button->setObjectName(QStringLiteral("NavigationButton"));
  button->setGeometry(left, 0, width, 50);
  button->setFocusPolicy(Qt::NoFocus);
  // The QC and Tools buttons are opaque, the others draw on the band.
  button->setAttribute(Qt::WA_TranslucentBackground, index >= 2);
  const auto black = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0));
  button->selectedBackgroundColor = black;
  button->SelectedColor = black;
  button->TextColor = black;
  L::lock(button, L::LockLeft | L::LockTop);
  connect(button, &CanvasButton::Tapped, this, [this, button] { NavigationButton_Tapped(button); });
  mNavigationButtons.insert(index, button);
}

void MainGUI::createPanels() {
  tools = {new ColorTool(mJobs, mColorBars, mCatalogue), new ToolsControl,
           new HistoryControl(mClient, mHistoryValues, mColorBars), new LibraryManager(mClient), new ServerControl,
           new Configuration(mClient)};
  for (int index = 0; index < tools.size(); ++index) {
    while (ToolTab->count() < index + 1) {
      auto* page = new QWidget;
      page->setAttribute(Qt::WA_TranslucentBackground);
      ToolTab->addWidget(page);
      page->setGeometry(QRect(QPoint(0, 0), ToolTab->size()));
    }
    AwareContainer* panel = tools[index];
    panel->setParent(ToolTab->page(index));
    panel->setGeometry(0, 0, ToolTab->width(), ToolTab->height());
    L::lock(panel, L::LockAll);
    if (index == QCPage) panel->update();
    panel->isShowing = index == QCPage;
  }
}

void MainGUI::installHistoryListener() {
  const auto eachHistory = [this](const std::function<void(HistoryControl&)>& tell) {
    for (AwareContainer* panel : tools) {
      if (auto* history = qobject_cast<HistoryControl*>(panel)) tell(*history);
    }
  };
  QVDPortal::setHistoryListener(
      mClient, {[eachHistory] { eachHistory([](HistoryControl& history) { history.PortalHistoryChanged(); }); },
       [eachHistory](bool reload) {
         eachHistory([reload](HistoryControl& history) { history.PortalHistorySuggestionsChanged(reload); });
       }});
}

int MainGUI::selectedPage() const { return ToolTab->currentIndex(); }

void MainGUI::NavigationButton_Tapped(CanvasButton* button) {
  const int index = int(mNavigationButtons.indexOf(button));
  if (index == selectedPage()) return;
  for (int j = 0; j < tools.size(); ++j) mNavigationButtons[j]->setSelected(j == index);
  ToolTab->setCurrentIndex(index);
  ToolTab->update();
}

void MainGUI::ToolTab_PanelChanged() {
  if (settingup) return;
  for (int j = 0; j < ToolTab->count(); ++j) {
    AwareContainer* panel = tools.value(j);
    if (!panel) continue;
    panel->isShowing = j == selectedPage();
    panel->setVisible(panel->isShowing);
  }
  GA4SCreenHit();
}

void MainGUI::GA4SCreenHit() {
  const int page = selectedPage();
  if (page < 0 || page >= int(std::size(kScreens))) return;
  GA4::ScreenChanged(QLatin1String(kScreens[page].name), QLatin1String(kScreens[page].className), this, {});
}

QScreen* MainGUI::getCurrentDisplay() const { return screen(); }

void MainGUI::ContinueMeasurement(const Jobs& jobs) {
  ToolTab->setCurrentIndex(QCPage);
  static_cast<ColorTool*>(tools[QCPage])->ContinueHistory(jobs);
  // The settings button keeps its state, as it always has.
  for (int j = 0; j <= 4; ++j) {
    mNavigationButtons[j]->setSelected(j == QCPage);
    mNavigationButtons[j]->update();
  }
}

void MainGUI::showHistoryRepair(std::optional<std::pair<qint64, qint64>> progress) {
  static_cast<HistoryControl*>(tools[HistoryPage])->showHistoryRepair(progress);
}

void MainGUI::LoadJobsToHistory(const Jobs& jobs, const QString& patchName) {
  ToolTab->setCurrentIndex(HistoryPage);
  static_cast<HistoryControl*>(tools[HistoryPage])->LoadJobsToHistory(jobs, patchName);
  for (int j = 0; j < mNavigationButtons.size(); ++j) {
    mNavigationButtons[j]->setSelected(j == HistoryPage);
    mNavigationButtons[j]->update();
  }
}

void MainGUI::ping() {
  if (settingup) return;
  try {
    updateStatusInformation();
    DeviceStatus->update();
    Canvas1->update();
    setWindowTitle(App::MainWindowTitle(mClient));
    // The portal changes the colour-bar list and then pings: the QC panel lists the bars anew.
    if (auto* qc = static_cast<ColorTool*>(tools.value(QCPage)); qc && qc->ColorBarBuilder1())
      qc->ColorBarBuilder1()->ColorBarListChanged();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The main window's title could not be refreshed:" << error.what();
  }
}

}  // namespace Shell
