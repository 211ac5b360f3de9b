// The library manager page as a whole: building it, its opening, the administrator lock's
// cover, placing the centred parts when the page is resized, the first states its controls open
// with, and its items of the application's menu bar.
#include "portal/PortalClient.h"
#include "libraries/LibraryManager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

#include "controls/AppCore.h"
#include "colour_views/LibraryColors.h"
#include "controls/MenuItems.h"
#include "colour_views/MeasurementButton.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "dialogs/T7NMessageBox.h"
#include "graphs/SpectralCurveWidget.h"
#include "portal_state/QVDPortal.h"
#include "settings/AdminLockDialogs.h"
#include "texts/Translations.h"

namespace {

void enable(QAction* item, bool enabled) {
  if (item) item->setEnabled(enabled);
}

}  // namespace

LibraryManager::LibraryManager(QVDPortal::PortalClient& client, QWidget* parent)
    : AwareContainer(parent), mClient(client), mPortal(client.portal()) {
  resize(1408, 792);
  setFocusPolicy(Qt::NoFocus);
  // Transparent: what lies behind the page shows between its controls.
  setAutoFillBackground(false);
  CreateControls();
  bindEvents();
  bindOpenings();
  AddMenuHandlers();
  bindFileCommands();
}

LibraryManager::~LibraryManager() = default;

void LibraryManager::showEvent(QShowEvent* event) {
  AwareContainer::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  Event_Opening();
}

void LibraryManager::Event_Opening() {
  ImportColors_Opening();
  NewLibraryButton_Opening();
  try {
    AdninLockedStatusChanged(AdminLock::Register(this));
  } catch (const std::exception& error) {
    AppCore::Event_UnhandledException(error);
  }
}

// Qt reports a resize once it has ended, so one handler does what the framework split between
// resizing and resized. The resize a page gets when it is first shown is not the user's: until
// the first real one, the layout's places stand.
void LibraryManager::resizeEvent(QResizeEvent* event) {
  AwareContainer::resizeEvent(event);
  if (!event->oldSize().isValid()) return;
  centerRightSide();
  doPositionButtonUnlock();
}

// --- The administrator lock ------------------------------------------------------------------------

void LibraryManager::AdninLockedStatusChanged(bool locked) { mPagePanel2->setCurrentIndex(locked ? 1 : 0); }

void LibraryManager::PagePanel2_PanelChanged() {
  if (mPagePanel2->currentIndex() == 1) mButtonLock->update();
}

void LibraryManager::ButtonLock_Pressed() {
  QString password;
  if (!WinAdminLockChallenge::Challenge(password, this)) return;
  // On success the lock tells its observers, this page among them.
  if (!AdminLock::SetLocked(password, false)) T7NMessageBox::ShowPlain(AdminLock::kIncorrectAdminLockPassword());
}

// --- Placing ---------------------------------------------------------------------------------------

void LibraryManager::centerRightSide() {
  const int right = mColorList->x() + mColorList->width();
  const double freeHalf = (width() - right - 20) / 2.0;
  mPagePanel1->move(int(right + 20 + freeHalf - mPagePanel1->width() / 2.0), mPagePanel1->y());
  mLibraryListTitle2->move(mTheColorname->mapTo(this, QPoint()).x(), mLibraryListTitle2->y());
}

void LibraryManager::doPositionButtonUnlock() {
  const double middleX = mPagePanel2->width() / 2.0, middleY = mPagePanel2->height() / 2.0;
  mButtonLock->move(int(middleX - mButtonLock->width() / 2.0), int(middleY - mButtonLock->height() / 2.0));
  madminLockText->move(int(middleX - madminLockText->width() / 2.0),
                       mButtonLock->y() - madminLockText->height() - 10);
}

void LibraryManager::setRow(const QVariant& row) {
  bool isNumber = false;
  const int index = row.toInt(&isNumber);
  if (isNumber && index >= 0 && index < mlibraryList->count()) mlibraryList->setRow(index);
}

// --- Libraries and rights --------------------------------------------------------------------------

std::shared_ptr<SpotColorLibrary> LibraryManager::CurrentLibrary() const { return mlibraryList->CurrentLibrary; }

bool LibraryManager::selectedWorkspaceModifiable() const {
  const std::shared_ptr<QVDWorkspace> workspace = mPortal.SelectedWorkspace();
  return workspace && mPortal.CanModifyWorkspaceLibraries(workspace->ID);
}

bool LibraryManager::CanImportLibraryToSelectedWorkspace() const {
  const std::shared_ptr<QVDWorkspace> workspace = mPortal.SelectedWorkspace();
  return workspace && workspace->CanModifyLibraries && mPortal.CanModifyWorkspaceLibraries(workspace->ID);
}

// --- Openings of the controls ----------------------------------------------------------------------

void LibraryManager::Rectangle1_Opening(RoundRectangle* rectangle) {
  rectangle->FillColor = T7NGUI::BackgroundColor();
  rectangle->BorderColor = T7NGUI::BorderColor();
  rectangle->CornerSize = 10;
  rectangle->update();
}

void LibraryManager::SpotSpectralCurve_Opening() {
  mSpotSpectralCurve->Setup(nullptr);
  mSpotSpectralCurve->setIsReferenceOnly(true);
}

void LibraryManager::Label1_Opening(ThemeLabel* label) {
  label->setTextColor(T7NGUI::smartGray());
  // The gray of a placeholder, darkened where the panel's background would swallow it.
  label->setBackdrop(T7NGUI::BackgroundColor(), false);
}

void LibraryManager::SaveColorButton_Opening() {
  mSaveColorButton->setCaption(Translations::kSave());
  mSaveColorButton->setAlignment(SimpleButton::Center);
}

void LibraryManager::ImportColors_Opening() { mImportColors->setEnabled(CanImportLibraryToSelectedWorkspace()); }

void LibraryManager::NewLibraryButton_Opening() { mNewLibraryButton->setEnabled(selectedWorkspaceModifiable()); }

// --- Menu bar --------------------------------------------------------------------------------------

void LibraryManager::AddMenuHandlers() {
  // A page made without the application's menu bar (tests, tools) has nothing to bind.
  QMenuBar* bar = MenuItems::applicationMenuBar();
  if (!bar) return;
  for (QAction* menu : bar->actions())
    if (menu->menu()) connect(menu->menu(), &QMenu::aboutToShow, this, &LibraryManager::Event_MenuBarSelected);
}

void LibraryManager::Event_MenuBarSelected() {
  if (!isShowing || !MenuItems::applicationMenuBar()) return;
  // The colours listed after the search, not those of the library.
  const bool listed = mColorList->RowCount() > 0;
  for (QAction* item : {ExportExportQCResults(), ExportExportColorBarTemplate(), ExportSaveMSExcel(), ExportSaveCSV(),
                        ExportkSaveTabDelim()})
    enable(item, false);
  for (QAction* item : {ExportSaveToCXF(), ExportLibrary(), ExportASE()}) enable(item, listed);
  enable(EditPaste(), CurrentLibrary() && !AdminLock::GetIsLocked());
}
