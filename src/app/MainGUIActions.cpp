// The main window's menu actions: migrating the previous version's content, the page setup,
// the administrator lock; and the account and workspace menu of the account icon.

#include <QDebug>
#include <QFontInfo>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>

#include "app/MainGUI.h"
#include "controls/AppCore.h"
#include "controls/MenuItems.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "controls/T7NExtensionsWindows.h"
#include "controls/TextContrast.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalSync.h"
#include "portal_windows/QVDMigrationPicker.h"
#include "settings/AdminLock.h"
#include "settings/AdminLockDialogs.h"
#include "preferences/Preferences.h"

namespace Shell {

namespace {

const QString kWorkspaceTag = QStringLiteral("workspace:");

// A caption the menu cannot choose, but which is read as any text is: its "caption" property
// says so to whoever checks that it reads.
QAction* heading(QMenu& menu, const QString& caption, const QString& tag) {
  QAction* item = menu.addAction(caption);
  item->setData(tag);
  item->setEnabled(false);
  item->setProperty("caption", true);
  return item;
}

QAction* entry(QMenu& menu, const QString& caption, const QString& tag) {
  QAction* item = menu.addAction(caption);
  item->setData(tag);
  return item;
}

}  // namespace

// --- Migration -----------------------------------------------------------------------------------

bool MainGUI::_FileMigrateQVD1_Action() {
  if (mMigrationRunning) return true;
  const std::shared_ptr<QVDWorkspace> workspace = mPortal.SelectedWorkspace();
  if (!workspace) {
    T7NApp::T7NMessageBox(QStringLiteral("Workspace required"),
                          QStringLiteral("Choose a workspace before migrating libraries and color bars."));
    return true;
  }
  if (!workspace->CanModifyLibraries) {
    T7NApp::T7NMessageBox(QStringLiteral("Migration unavailable"),
                          QStringLiteral("You do not have permission to change libraries in %1. Choose a workspace you "
                                         "own or one where you can manage libraries.")
                              .arg(workspace->DisplayName));
    return true;
  }
  const std::shared_ptr<QVDMigrationInventory> inventory = QVDPortal::MigrationInventory(mClient, mColorBars);
  if (inventory->TotalItemCount() == 0) {
    T7NApp::T7NMessageBox(QStringLiteral("Nothing to migrate"),
                          QStringLiteral("No custom libraries or color bars were found on this computer."));
    return true;
  }
  const QList<QVDMigrationItemPtr> chosen = QVDMigrationPicker::Choose(inventory, this);
  if (chosen.isEmpty()) return true;
  QString summary, reason;
  // The portal requests of a run wait in local event loops, where the menu still answers: the
  // command stays off until the run ends, so that a second run cannot start inside the first.
  QAction* command = MenuItems::find(QStringLiteral("FileMigrateQVD1"));
  mMigrationRunning = true;
  if (command) command->setEnabled(false);
  const bool migrated = inventory->Migrate(mColorBars, chosen, summary, reason);
  mMigrationRunning = false;
  if (command) command->setEnabled(true);
  if (migrated) {
    T7NApp::T7NMessageBox(QStringLiteral("Migration complete"), summary);
    mPortal.BeginBackgroundRefresh();
    ping();
  } else {
    T7NApp::T7NMessageBox(QStringLiteral("Migration stopped"), reason.trimmed().isEmpty()
                                                                   ? QStringLiteral("The migration could not be completed.")
                                                                   : reason);
  }
  return true;
}

// --- Page setup ----------------------------------------------------------------------------------

bool MainGUI::_FilePageSetup_Action() {
  ModalQuestions::Question question{QStringLiteral("QPageSetupDialog"), QStringLiteral("Page Setup"), {}, {}, {}};
  // A fresh setup with the platform's defaults, not the saved one. The stored layout carries no
  // resolution limit, so printing uses the printer's own best resolution.
  question.showModal = [this] {
    QPrinter printer(QPrinter::HighResolution);
    QPageSetupDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted ? QVariant::fromValue(printer.pageLayout()) : QVariant();
  };
  const QVariant answer = ModalQuestions::ask(question);
  if (!answer.canConvert<QPageLayout>() || answer.isNull() || !AppCore::current()) return false;
  AppCore::current()->SavedPrinterSetup() = answer.value<QPageLayout>();
  return true;
}

// --- Administrator lock --------------------------------------------------------------------------

bool MainGUI::_MenuEnableAdminLock_Action() {
  // Switching the lock on needs no password, but a lock without one could never be opened.
  if (!AdminLock::GetIsLocked() && AdminLock::GetHasPassword()) AdminLock::SetLocked(QString(), true);
  return true;
}

bool MainGUI::_MenuDisableAdminLock_Action() {
  QString password;
  if (!WinAdminLockChallenge::Challenge(password, this)) return true;
  const bool unlocked = AdminLock::SetLocked(password, false);
  forgetPassword(password);
  if (!unlocked) plainMessage(AdminLock::kIncorrectAdminLockPassword());
  return true;
}

bool MainGUI::_MenuSetAdminLockPassword_Action() {
  QString current;
  if (AdminLock::GetHasPassword()) {
    if (!WinAdminLockChallenge::Challenge(current, this)) return true;
    if (!AdminLock::ValidPassword(current)) {
      forgetPassword(current);
      plainMessage(AdminLock::kIncorrectAdminLockPassword());
      return true;
    }
  }
  QString password;
  if (!WinSetPassword::ChangePassword(password, this)) {
    forgetPassword(current);
    return true;
  }
  const bool changed = AdminLock::SetAdminPassword(current, password);
  forgetPassword(current);
  forgetPassword(password);
  if (!changed) plainMessage(AdminLock::kCannotChangePassword());
  return true;
}

bool MainGUI::_MenuRemoveAdminLockPassword_Action() {
  if (!AdminLock::GetHasPassword()) return true;
  QString password;
  if (!WinAdminLockChallenge::Challenge(password, this)) return true;
  const bool removed = AdminLock::RemoveAdminLockPassword(password);
  forgetPassword(password);
  if (!removed) plainMessage(AdminLock::kIncorrectAdminLockPassword());
  return true;
}

// --- Account and workspace menu ------------------------------------------------------------------

void MainGUI::ShowAccountMenu() {
  try {
    const std::shared_ptr<QVDWorkspace> selected = mPortal.SelectedWorkspace();
    const QList<std::shared_ptr<QVDWorkspace>> workspaces = mPortal.Workspaces();
    const QString email = mPortal.RememberedEmail().trimmed();

    QMenu menu(QStringLiteral("Account"), this);
    mAccountMenu = &menu;
    // The account and the "Workspaces" heading are disabled entries, read as captions: as well
    // as any text, since the account's e-mail is what they tell.
    QPalette colours = menu.palette();
    TextContrast::readableDisabledText(colours, TextContrast::needed(true, QFontInfo(menu.font()).pixelSize()));
    menu.setPalette(colours);
    heading(menu, email.isEmpty() ? QStringLiteral("Signed in") : email, QStringLiteral("account"));
    menu.addSeparator();
    heading(menu, QStringLiteral("Workspaces"), QStringLiteral("workspaces"));
    if (workspaces.isEmpty()) heading(menu, QStringLiteral("No workspaces available"), QStringLiteral("no-workspaces"));
    for (const std::shared_ptr<QVDWorkspace>& workspace : workspaces) {
      QAction* item = entry(menu, workspace->SelectionLabel(), kWorkspaceTag + workspace->ID.trimmed());
      item->setCheckable(true);
      item->setChecked(selected && workspace->ID.trimmed().compare(selected->ID.trimmed(), Qt::CaseInsensitive) == 0);
    }
    menu.addSeparator();
    entry(menu, QStringLiteral("Manage account"), QStringLiteral("manage"));
    entry(menu, QStringLiteral("Refresh access"), QStringLiteral("refresh"));
    entry(menu, QStringLiteral("Sign out..."), QStringLiteral("signout"));

    // The answer is the chosen item's tag; none when the menu is dismissed.
    ModalQuestions::Question question{QStringLiteral("AccountMenu"), QStringLiteral("Account"), {}, {}, {}};
    for (QAction* item : menu.actions())
      if (!item->isSeparator()) question.choices << item->text();
    question.showModal = [&menu] {
      const QAction* chosen = menu.exec(QCursor::pos());
      return chosen ? chosen->data() : QVariant();
    };
    const QString tag = ModalQuestions::ask(question).toString();
    mAccountMenu = nullptr;

    if (tag.compare(QStringLiteral("manage"), Qt::CaseInsensitive) == 0) {
      DialogFrame::openEditionPage(QVDPortal::Settings().webAddress, QStringLiteral("The account page"));
    } else if (tag.compare(QStringLiteral("refresh"), Qt::CaseInsensitive) == 0) {
      mPortal.BeginBackgroundRefresh();
    } else if (tag.compare(QStringLiteral("signout"), Qt::CaseInsensitive) == 0) {
      signOut();
    } else if (tag.startsWith(kWorkspaceTag, Qt::CaseInsensitive)) {
      const QString id = tag.mid(kWorkspaceTag.size());
      // The active workspace is the one of the menu as it was built.
      if (selected && selected->ID.trimmed().compare(id, Qt::CaseInsensitive) == 0) return;
      switchWorkspace(id);
    }
  } catch (const std::exception& error) {
    mAccountMenu = nullptr;
    qDebug().noquote() << "MainGUI.ShowAccountMenu: " + QString::fromUtf8(error.what());
    plainMessage(QStringLiteral("The account menu could not be opened."));
  }
}

void MainGUI::signOut() {
  ModalQuestions::Question question{QStringLiteral("SignOut"),
                                    QStringLiteral("Sign out of Vexo Orvel?"),
                                    QStringLiteral("Your saved sign-in will be removed from this computer."),
                                    {QStringLiteral("Sign out"), QStringLiteral("Cancel")},
                                    {}};
  question.showModal = [question] {
    // The program's own box, as every other question is asked; the question is drawn in it,
    // whole, where a title bar would cut it short.
    T7NMessageBoxConfirm box(question.title, question.text, question.choices[0], question.choices[1], true);
    box.exec();
    return box.confirmed() ? QVariant(0) : QVariant(1);
  };
  const QVariant answer = ModalQuestions::ask(question);
  if (answer.isNull() || answer.toInt() != 0) return;
  if (!settleUnsavedMeasurementsBeforeLeaving()) return;
  QVDPortal::SignOut(mClient);
  if (!WinPortalLogin::AuthenticatePortal(mClient, QString(), this)) {
    quitApplication();
    return;
  }
  QVDPortal::BeginContentSync(mClient);
  ping();
}

void MainGUI::switchWorkspace(const QString& workspaceID) {
  if (!settleUnsavedMeasurementsBeforeLeaving()) return;
  QVDPortal::BeginWorkspacePreparation(mClient, workspaceID);
  QString message;
  if (QVDPortal::SelectWorkspace(mClient, workspaceID, message)) {
    QVDPortal::BeginContentSync(mClient);
    ping();
    return;
  }
  QVDPortal::CancelWorkspacePreparation(mClient);
  plainMessage(message.trimmed().isEmpty() ? QStringLiteral("That workspace could not be selected.") : message);
}

}  // namespace Shell
