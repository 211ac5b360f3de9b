// The server administration panel's sign-in form, signing in and out, the answers that end a
// session, and the one rule of which administration controls are enabled.

#include <QDebug>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "colour_views/PanelMessage.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerControl.h"
#include "preferences/RememberedPasswords.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

constexpr int kSignInPage = 0;
constexpr int kLibraryPage = 1;
const QString kAddressKey = QStringLiteral("colorservermanager");
const QString kUserKey = QStringLiteral("serveradminuser");
// Where earlier versions kept the password in the clear; only ever read, to move it away.
const QString kFormerPasswordKey = QStringLiteral("serveradminpassword");

QString preference(const QString& key) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  return preferences ? preferences->StringValue(key) : QString();
}

}  // namespace

QString ServerControl::PasswordEntry() { return QStringLiteral("Server administration sign-in"); }

std::shared_ptr<SpotColorLibrary> ServerControl::CurrentSpotColorLibrary() const { return mLibraryList->CurrentLibrary; }

// --- The sign-in form ----------------------------------------------------------------------------

void ServerControl::SelectedServerAddress_Opening() { mSelectedServerAddress->setText(preference(kAddressKey)); }

void ServerControl::theUserName_Opening() { mTheUserName->setText(preference(kUserKey)); }

void ServerControl::thePassword_Opening() {
  mThePassword->SetPassword(true);
  mThePassword->setText(storedPassword());
}

QString ServerControl::storedPassword() { return RememberedPasswords::read(PasswordEntry(), kFormerPasswordKey); }

void ServerControl::theUserName_TextChanged() {
  mLoginButton->setEnabled(!mTheUserName->getText().trimmed().isEmpty() &&
                           !mThePassword->getText().trimmed().isEmpty());
}

void ServerControl::PagePanel1_PanelChanged(int page) {
  if (page != kSignInPage) return;
  mLoginButton->setCaption(Translations::kConnect());
  theUserName_TextChanged();
}

void ServerControl::Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark) {
  if (!bookmark) return;
  mSelectedServerAddress->setText(bookmark->URL);
  mTheUserName->setText(bookmark->UserName);
  mThePassword->setText(bookmark->Password);
  // A bookmark whose password the credential store did not have asks for it here.
  if (bookmark->Password.trimmed().isEmpty()) {
    mThePassword->setHintText(Translations::kPassword());
    mThePassword->theText->setFocus();
  }
}

// --- Signing in and out --------------------------------------------------------------------------

// While a request is under way the button stops it: a server that accepted the connection may
// never answer.
void ServerControl::LoginButton_Pressed() {
  if (!mLiveSocket->busy) {
    doTryConnect();
    return;
  }
  mLiveSocket->Disconnect();
  mLiveSocket->busy = false;
  doLogout();
  UpdateControls();
}

// What was typed is kept for the next time before anything is sent, also when the server then
// refuses or the client is busy: the password in the credential store, never in the preferences.
void ServerControl::doTryConnect() {
  const QString address = mSelectedServerAddress->getText().trimmed();
  const QString user = mTheUserName->getText().trimmed();
  const QString password = mThePassword->getText().trimmed();
  RememberedPasswords::write(PasswordEntry(), password);
  if (T7NDictionary* preferences = T7NApp::Preferences()) {
    preferences->StringValue(kUserKey, user);
    preferences->StringValue(kAddressKey, address);
  }
  try {
    T7NApp::save();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The server address and user name could not be saved:" << error.what();
  }
  currentServer = address;
  mLiveSocket->myAddress = currentServer;
  mLiveSocket->Login(user, password);
}

void ServerControl::doLogout() {
  currentServer.clear();
  CurrentLibrary.clear();
  mPagePanel1->setCurrentIndex(kSignInPage);
  mLiveSocket->myAddress.clear();
  mLiveSocket->usr.clear();
  mLiveSocket->pwd.clear();
  // The session ends here for the server too: nothing later may ride on its token.
  mLiveSocket->token.clear();
}

void ServerControl::LoginButton1_Pressed() {
  mLiveSocket->Disconnect();
  mLiveSocket->busy = false;
  doLogout();
  UpdateControls();
}

void ServerControl::getLibraryLIst() {
  // Asked for a moment after the sign-in: a panel signed out meanwhile asks nothing.
  if (currentServer.isEmpty()) return;
  mLiveSocket->ListLibraries(mSelectedServerAddress->getText().trimmed());
}

// --- The client's answers about the session ------------------------------------------------------

void ServerControl::LiveSocket_LoginResult(bool accepted, bool admin) {
  if (!accepted) {
    mPagePanel1->setCurrentIndex(kSignInPage);
    UpdateControls();
    ShowPanelMessage(this, Translations::kLoginFailed(),
                     QStringLiteral("The server did not accept the user name and password. Check them and sign in "
                                    "again."));
  } else if (admin) {
    mPagePanel1->setCurrentIndex(kLibraryPage);
    QTimer::singleShot(100, this, &ServerControl::getLibraryLIst);
    UpdateControls();
  } else {
    // The panel administers or does nothing: a session that may not administer is not kept.
    mLiveSocket->token.clear();
    T7NApp::T7NMessageBox(Translations::kAdminRequired(), Translations::kLoginAdminRequired());
  }
}

void ServerControl::LiveSocket_CannotReachServer() {
  mPagePanel1->setCurrentIndex(kSignInPage);
  // An upload cut off by the failure will not finish: its progress must not stay on show.
  mProgressBar1->setValue(0);
  mProgressBar1->hide();
  UpdateControls();
  ShowPanelMessage(this, Translations::kServerNotAccessible(), Translations::kServerNotAvaialableMessage());
}

void ServerControl::LiveSocket_AboutToGetBusy() { UpdateControls(); }

void ServerControl::LiveSocket_PermissionError() {
  doLogout();
  T7NApp::T7NMessageBox(Translations::kNoPermission(), Translations::KNoPermissionForAction());
}

void ServerControl::LiveSocket_Denied() {
  doLogout();
  T7NApp::T7NMessageBox(Translations::kAccessDenied(), Translations::kNoAccessToServer());
}

// --- Which controls are enabled ------------------------------------------------------------------

void ServerControl::UpdateControls() {
  const bool idle = !mLiveSocket->busy;
  const bool remoteRow = !mRemoteLibraryList->selectedItems().isEmpty();
  const std::shared_ptr<SpotColorLibrary> local = CurrentSpotColorLibrary();
  const bool readOnly = local && !local->CanModify();
  const qsizetype serverColoursSelected = mServerColorLIst->getSelectedColors().size();

  mUploadSelectionButton->setEnabled(!mColorList->getSelectedColors().isEmpty() && idle && !readOnly);
  mServerColorLIst->setEnabled(idle && remoteRow);
  mReloadRemoteLibraries->setEnabled(idle);
  mRemoteLibraryList->setEnabled(idle);
  mNewLibraryButton->setEnabled(idle);
  mRenameLibraryButton->setEnabled(remoteRow && idle);
  mDeleteLibraryButton->setEnabled(idle && remoteRow);
  mServerSearchcolor->setEnabled(remoteRow && idle);
  mDeleteSelectionButton->setEnabled(idle && serverColoursSelected > 0);
  mDownloadLibraryButton->setEnabled(idle && serverColoursSelected == 1);
  mUploadLibraryButton->setEnabled(local && idle && !readOnly);
  showRequestUnderWay(!idle);
}

void ServerControl::showRequestUnderWay(bool underWay) {
  const bool signingIn = mPagePanel1->currentIndex() == kSignInPage;
  mSignInProgress->setVisible(underWay && signingIn);
  // A colour upload shows its own progress; any other request shows that it goes on, with no
  // measure until one comes (a library upload's).
  if (underWay && !signingIn && mProgressBar1->isHidden()) {
    mProgressKept = mProgressBar1->value();
    mProgressBar1->setRange(0, 0);
    mProgressBar1->show();
    mProgressShownForRequest = true;
  } else if (!underWay && std::exchange(mProgressShownForRequest, false)) {
    mProgressBar1->hide();
    // Unmeasured, the bar goes back to what the last measured transfer left on it.
    if (mProgressBar1->maximum() == 0) {
      mProgressBar1->setRange(0, 100);
      mProgressBar1->setValue(mProgressKept);
    }
  }
  const bool offersStop = !mLoginCaption.isEmpty();
  if (underWay && signingIn && !offersStop) {
    mLoginCaption = mLoginButton->caption();
    mLoginButton->setCaption(Translations::kCancel());
    mLoginButton->setEnabled(true);
  } else if (!underWay && offersStop) {
    mLoginButton->setCaption(std::exchange(mLoginCaption, QString()));
    theUserName_TextChanged();
  }
}
