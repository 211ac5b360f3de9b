// The application object: quitting, closing, menu enabling and errors nothing caught.

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>

#include "app/App.h"
#include "app/MainGUI.h"
#include "app/PageSetup.h"
#include "colour/T7NCMProfiles.h"
#include "controls/MenuItems.h"
#include "instruments/ExactFamily.h"
#include "instruments/i1Pro.h"
#include "platform/PendingFiles.h"
#include "portal/QVDPortalClient.h"
#include "settings/AdminLock.h"
#include "preferences/T7NDictionary.h"

namespace {

// Runs a release step of an instrument; its failure must not keep the others from running.
template <class Step>
void ignoringErrors(Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    qWarning().noquote() << "Releasing an instrument failed:" << error.what();
  }
}

// Nobody may be left to answer a box now: each open one is dismissed, from the one in front.
void closeOpenBoxes() {
  QWidget* last = nullptr;
  while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    if (box == last) break;  // one that will not close must not hold the quit
    last = box;
    box->reject();
  }
}

}  // namespace

void App::endSession() {
  mSessionEnding = true;
  closeOpenBoxes();
  quit(0);
}

void App::quit(int exitCode) {
  if (mQuitting) return;
  mQuitting = true;
  mHistoryCheck.stop();
  // A quit is never cancelled, so the work nobody saved is settled first, while everything that
  // saving reaches (the history, the portal's sync) still runs.
  try {
    if (Shell::MainGUI* window = Shell::MainGUI::current()) window->settleUnsavedMeasurements(!mSessionEnding);
  } catch (const std::exception& error) {
    Event_UnhandledException(error);
  }
  try {
    Event_CancelClosing();
  } catch (const std::exception& error) {
    Event_UnhandledException(error);
  }
  try {
    Event_Closing();
  } catch (const std::exception& error) {
    Event_UnhandledException(error);
  }
  emit exitRequested(exitCode);
}

bool App::Event_CancelClosing() {
  QVDPortal::Shutdown(mClient);
  return false;
}

void App::Event_Closing() {
  // Closing always saves the preferences: the main window's last settings rely on it.
  if (mPreferences) {
    const QString key = QLatin1String(PageSetup::kPreferenceKey);
    if (mSavedPrinterSetup)
      mPreferences->insert(key, PageSetup::toPreference(*mSavedPrinterSetup));
    else
      mPreferences->remove(key);
    if (!mPreferences->save()) qWarning().noquote() << "The preferences could not be saved to" << mPreferences->location();
  }
  // The settings a full disk kept back are written now, should it have room again.
  if (!PendingFiles::writeAll())
    qWarning().noquote() << "These settings files could not be written:" << PendingFiles::pending().join(", ");
  if (eXact::currentExact()) ignoringErrors([] { eXact::currentExact()->DisconnectExact(); });
  if (const auto i1 = i1Pro::i1()) {
    ignoringErrors([&] { i1->Disconnect(); });
    ignoringErrors([] { i1Pro::ResetALL(); });
  }
  if (eXact2::currentExact()) ignoringErrors([] { eXact2::currentExact()->DisconnectExact(); });
}

void App::Event_MenuBarSelected() {
  // Before start-up has fixed the application data folder there is no lock to ask.
  if (!MenuItems::applicationMenuBar() || T7NCM::systemFolder().isEmpty()) return;
  const bool hasPassword = AdminLock::GetHasPassword();
  const bool locked = AdminLock::GetIsLocked();
  menuSetAdminLockPassword()->setEnabled(true);
  menuRemoveAdminLockPassword()->setEnabled(hasPassword);
  // Each menu opening starts from disabled items, so the item that does not apply is off.
  MenuEnableAdminLock()->setEnabled(hasPassword && !locked);
  MenuDisableAdminLock()->setEnabled(hasPassword && locked);
}

