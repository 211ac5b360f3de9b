// The main window's own events: opening, activation, painting of the header band, closing, the
// window's menu items and enabling rules, and the hot key.

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "app/App.h"
#include "app/MainGUI.h"
#include "app/VersionChecker.h"
#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/CanvasButton.h"
#include "controls/MainGUIHook.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/deviceMenu.h"
#include "libraries/LibraryManager.h"
#include "platform/Errors.h"
#include "portal/QVDPortalSync.h"
#include "qc/ColorTool.h"
#include "analytics/GA4Client.h"
#include "analytics/GA4Settings.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace Shell {

namespace {

constexpr int kUpdateCheckDelayMs = 2000;
constexpr int kOpeningSettlesMs = 1500;
constexpr int kStatusFrameFromRight = 200;
constexpr int kNavigationFontSize = 18;

QAction* menuItem(const char* name) {
  QAction* item = MenuItems::find(QLatin1String(name));
  if (!item) throw NilObjectException(QStringLiteral("The menu bar has no item \"%1\".").arg(QLatin1String(name)));
  return item;
}

}  // namespace

// --- Opening -------------------------------------------------------------------------------------

void MainGUI::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (hasShown) return;
  hasShown = true;
  // The window manager's frame is known once the window is up: with it, the window is placed
  // again, centred within the screen. Until the opening settles (the window is first activated, as
  // the window manager maps, frames and places it before that), a frame or a remembered size and
  // place it gives the window later is kept inside the screen too.
  mOpeningSettles = true;
  QTimer::singleShot(0, this, [this] {
    if (const QScreen* display = screen()) placeWithin(display->availableGeometry());
  });
  QTimer::singleShot(kOpeningSettlesMs, this, &MainGUI::endOpeningSettling);
  Event_Opening();
}

bool MainGUI::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Resize) placeStatusLine();
  // Checked once the change has landed, and only if the opening has not settled by then.
  if (mOpeningSettles && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    QTimer::singleShot(0, this, [this] {
      if (mOpeningSettles) keepWithinScreen();
    });
  return handled;
}

void MainGUI::Event_Opening() {
  Notifier1->Register();
  ::MainGUI::setCurrent(this);
  installHistoryListener();
  ::MainGUI::setActions({[this] { ping(); }, [this] { openConnectDialogue(); },
                         [this](const Jobs& jobs, const QString& patchName) { LoadJobsToHistory(jobs, patchName); },
                         [this](const Jobs& jobs) { ContinueMeasurement(jobs); }, [this] { BeginScan(); }});
  mContent->update();
  restoreLastConnectedDevice();
  themeNavigationButtons();
  QTimer::singleShot(kUpdateCheckDelayMs, VersionChecker1, &VersionChecker::check);
  ping();
  const GA4::PropertySettings analytics = GA4::Settings();
  if (!GA4::Init(QStringLiteral("Vexo Orvel"), analytics.measurementID, analytics.apiSecret)) {
    qDebug() << "Failed to initialize";
    return;
  }
  qDebug() << "App.opening GA4.Init";
  GA4SCreenHit();
}

void MainGUI::restoreLastConnectedDevice() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  const QString key = QString::fromLatin1(kLastConnectedDeviceKey);
  const QString text = preferences->value(key).toString().trimmed();
  if (text.isEmpty()) return;
  const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
  if (!json.isObject()) {
    // Unreadable: it could never name an instrument again, so it goes; the opening goes on.
    qWarning().noquote() << "The remembered instrument could not be read and is forgotten:" << text;
    preferences->remove(key);
    return;
  }
  const QJsonObject device = json.object();
  lastConnectedDevice = std::make_shared<VEXO::Device>(&device);
}

void MainGUI::themeNavigationButtons() {
  const QStringList captions = {QStringLiteral("QC"),     Translations::kTools(),  Translations::kHistory(),
                                Translations::kLibrary(), Translations::kServer(), Translations::kSettings()};
  for (int index = 0; index < mNavigationButtons.size(); ++index) {
    mNavigationButtons[index]->setTitle(captions.value(index));
    mNavigationButtons[index]->Alignment = CanvasButton::Center;
  }
  mNavigationButtons[QCPage]->setSelected(true);
  for (CanvasButton* button : mNavigationButtons) {
    button->TextColor = T7NGUI::SmartWhite();
    button->ButtonFillColor = T7NGUI::SmartBlack();
    button->selectedBackgroundColor = T7NGUI::SmartButtonSelected();
    button->SelectedColor = T7NGUI::SmartWhite();
    button->FontSize = kNavigationFontSize;
    button->update();
  }
}

// --- Activation and painting ---------------------------------------------------------------------

void MainGUI::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    endOpeningSettling();
    Event_Activated();
  }
}

void MainGUI::endOpeningSettling() {
  if (!mOpeningSettles) return;
  keepWithinScreen();
  mOpeningSettles = false;
}

void MainGUI::Event_Activated() {
  try {
    deviceMenu::Dismiss();
    mContent->update();
    Canvas1->update();
  } catch (const std::exception& error) {
    qWarning().noquote() << "Activating the main window:" << error.what();
  }
}

void MainGUI::showStatus(const QString& text, int shownMs) {
  if (!mStatusLine) {
    // Over the panels rather than beside them: the panels keep the size they were laid out for.
    mStatusLine = new QLabel(this);
    mStatusLine->setObjectName(QStringLiteral("statusLine"));
    mStatusLine->setAutoFillBackground(true);
    mStatusLine->setContentsMargins(8, 3, 8, 3);
    mStatusLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    mStatusShown = new QTimer(this);
    mStatusShown->setSingleShot(true);
    connect(mStatusShown, &QTimer::timeout, this, [this] { showStatus({}); });
  }
  mStatusShown->stop();
  mStatusLine->setText(text);
  mStatusLine->setToolTip(text);
  mStatusLine->setVisible(!text.isEmpty());
  placeStatusLine();
  mStatusLine->raise();
  if (shownMs > 0 && !text.isEmpty()) mStatusShown->start(shownMs);
}

QString MainGUI::statusText() const { return mStatusLine && !mStatusLine->isHidden() ? mStatusLine->text() : QString(); }

void MainGUI::placeStatusLine() {
  if (!mStatusLine) return;
  const int height = mStatusLine->sizeHint().height();
  mStatusLine->setGeometry(0, this->height() - height, width(), height);
}

bool MainGUI::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mContent && event->type() == QEvent::Paint) {
    QPainter g(mContent);
    paintBand(g);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainGUI::paintBand(QPainter& g) {
  const double width = mContent->width();
  const double h = mNavigationButtons[0]->height();
  const double x = width - kStatusFrameFromRight;
  const QColor black = T7NGUI::SmartBlack()->color();
  const QColor white = T7NGUI::SmartWhite()->color();
  g.fillRect(mContent->rect(), white);
  g.fillRect(QRectF(0, 0, width, h), black);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(white, 1));
  // The straight strokes run along pixel centres: one crisp row or column each. On a pixel edge
  // they would blur over two, and where the navigation buttons cover the upper one the edge line
  // would change its look.
  constexpr double centre = 0.5;
  g.drawLine(QPointF(0, h + centre), QPointF(width, h + centre));
  // The frame of the three status icons runs past the right edge, so only its left end is round;
  // its lower side is the band's edge line.
  g.setBrush(Qt::NoBrush);
  g.drawRoundedRect(QRectF(x + centre, centre, width - x + h, h), h / 2, h / 2);
  if (deviceMenu::current()) {
    // Open towards the device menu hanging beneath it.
    g.fillRect(QRectF(x, h / 2, width - x + h, h / 2), black);
    g.drawLine(QPointF(x + centre, h / 2), QPointF(x + centre, h + centre));
  }
}

// --- Closing -------------------------------------------------------------------------------------

void MainGUI::closeEvent(QCloseEvent* event) {
  // The window's close button: the question comes while the instrument is still connected.
  settleUnsavedMeasurements(!App::exists() || !App::instance().isSessionEnding());
  Event_Closing();
  event->accept();
}

void MainGUI::Event_Closing() {
  try {
    Notifier1->Deregister();
    if (VEXO::isConnected()) VEXO::Disconnect();
    if (VEXO::isScanning()) VEXO::StopScanner();
  } catch (const std::exception& error) {
    qWarning().noquote() << "Releasing the instrument on closing failed:" << error.what();
  }
  // Closing the main window ends the program whatever failed before.
  quitApplication();
}

void MainGUI::settleUnsavedMeasurements(bool mayAsk) {
  if (std::exchange(mSettled, true)) return;
  if (auto* qc = qobject_cast<ColorTool*>(tools.value(QCPage))) qc->settleBeforeQuit(mayAsk);
}

void MainGUI::restoreUnsavedMeasurements() {
  if (auto* qc = qobject_cast<ColorTool*>(tools.value(QCPage))) qc->restoreUnsavedMeasurements();
}

bool MainGUI::settleUnsavedMeasurementsBeforeLeaving() {
  auto* qc = qobject_cast<ColorTool*>(tools.value(QCPage));
  return !qc || qc->settleBeforeReplacing();
}

QStringList MainGUI::whatEndingLeaves() const {
  if (App::exists() && App::instance().isSessionEnding()) return {};
  QStringList left;
  if (const auto* qc = qobject_cast<const ColorTool*>(tools.value(QCPage))) {
    if (const qsizetype kept = qc->keptSheetsWaiting(); kept > 0)
      left << Translations::fill(kept == 1 ? Translations::kOneKeptSheetWaits() : Translations::kKeptSheetsWait(), kept,
                                 QDir::toNativeSeparators(qc->keptSheetsFolder()));
  }
  if (QVDPortal::ContentSyncPending(mClient)) left << Translations::kPortalSyncStops();
  return left;
}

void MainGUI::keepUnsavedMeasurements() {
  if (auto* qc = qobject_cast<ColorTool*>(tools.value(QCPage))) qc->keepUnsavedMeasurements();
}

void MainGUI::quitApplication() {
  if (App::exists())
    App::instance().quit(0);
  else
    QCoreApplication::exit(0);
}

// --- Menus and keys ------------------------------------------------------------------------------

void MainGUI::AddMenuHandlers() {
  const auto bind = [this](const char* name, bool (MainGUI::*handler)()) {
    connect(menuItem(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind("FileMigrateQVD1", &MainGUI::_FileMigrateQVD1_Action);
  bind("FilePageSetup", &MainGUI::_FilePageSetup_Action);
  bind("MenuDisableAdminLock", &MainGUI::_MenuDisableAdminLock_Action);
  bind("MenuEnableAdminLock", &MainGUI::_MenuEnableAdminLock_Action);
  bind("MenuRemoveAdminLockPassword", &MainGUI::_MenuRemoveAdminLockPassword_Action);
  bind("MenuSetAdminLockPassword", &MainGUI::_MenuSetAdminLockPassword_Action);
  // After the panels, so that on another page the window's disabling has the last word.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, &MainGUI::Event_MenuBarSelected);
}

void MainGUI::Event_MenuBarSelected() {
  const int page = selectedPage();
  if (page != QCPage)
    for (const char* name : {"FilekImportCGATs", "FileSave", "FileImportresultsfromfile", "EditUpdatereferences",
                             "EditApplySCCA", "FileDirectPrint"})
      menuItem(name)->setEnabled(false);
  // Resuming belongs to the history browser; printing to the QC panel and the history browser.
  if (page != HistoryPage) menuItem("FileResumemeasurements")->setEnabled(false);
  if (page != QCPage && page != HistoryPage) menuItem("FilePrint")->setEnabled(false);
  menuItem("FileExport")->setEnabled(true);
  menuItem("FilePageSetup")->setEnabled(true);
  if (mMigrationRunning) menuItem("FileMigrateQVD1")->setEnabled(false);
}

void MainGUI::keyPressEvent(QKeyEvent* event) {
  // The hot key is the plain key: with Ctrl, Alt or Meta it is another command's shortcut.
  constexpr Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!(event->modifiers() & commands)) Event_KeyDown(event->text());
  QMainWindow::keyPressEvent(event);
}

bool MainGUI::Event_KeyDown(const QString& key) {
  const QString shortcut = T7NApp::Shortcut();
  if (shortcut.isEmpty() || key.compare(shortcut, Qt::CaseInsensitive) != 0) return false;
  if (!VEXO::isConnected() || VEXO::isConnecting() || VEXO::isMeasuring()) return false;
  AwareContainer* panel = tools.value(selectedPage());
  if (auto* qc = qobject_cast<ColorTool*>(panel))
    qc->remoteMeasurementCalled();
  else if (auto* libraries = qobject_cast<LibraryManager*>(panel))
    libraries->remoteMeasurementCalled();
  return false;
}

}  // namespace Shell
