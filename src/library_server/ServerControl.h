#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

#include "controls/AwareContainer.h"
#include "controls/LockingLayout.h"
#include "library_server/T7NServerSocket.h"

class CMColor;
class CMLab;
class LibraryColors;
class OrvelTextField;
class PagePanel;
class QListWidget;
class QProgressBar;
class ServerBookmark;
class SimpleButton;
class SpotColorLibrary;
class SpotLibraryListBox;
class ThemeLabel;
class popupServerList;
namespace QVDPortal {
class PortalState;
}

// The colour-library server administration panel, the fifth panel of the main window. On its
// sign-in page the user picks a server on the local network and signs in as an administrator;
// its library page then shows, side by side, the local libraries and their colours and the
// server's libraries and their colours, and moves libraries and colours between the two.
//
// Everything the panel asks of the server goes through its one client, LiveSocket, which carries
// one request at a time and answers through events; while a request is in flight the controls
// that would start another are disabled (UpdateControls, which alone decides what is enabled).
// The session's token lives only as long as the session: it is dropped when the user signs out
// and before every sign-in, and no credential is ever written to the log or the preferences.
//
// The panel's work is spread over several files: the layout here, the sign-in and control state
// in ServerControlSession.cpp, whole libraries in ServerControlLibraries.cpp and colours in
// ServerControlColors.cpp.
class ServerControl : public AwareContainer {
  Q_OBJECT
public:
  // The portal state is the one whose workspace libraries the local list shows; it outlives the panel.
  explicit ServerControl(QVDPortal::PortalState& portal, QWidget* parent = nullptr);
  ~ServerControl() override;

  // The panel that has opened last and still exists; none before any has opened.
  static ServerControl* current();

  // The credential-store entry of the password last used to sign in here.
  static QString PasswordEntry();

  // --- State ------------------------------------------------------------------------------------

  QString CurrentLibrary;                          // the remote library chosen; empty for none
  QString currentServer;                           // the address of the session; empty signed out
  QList<std::shared_ptr<CMLab>> serverListedColors;  // the colours received for CurrentLibrary

  // --- Operations (ServerControlSession.cpp, ServerControlLibraries.cpp) ------------------------

  // The local library chosen in libraryList, open; none without a choice.
  std::shared_ptr<SpotColorLibrary> CurrentSpotColorLibrary() const;
  // Ends the session and shows the sign-in page; the lists stay as they are.
  void doLogout();
  void getLibraryLIst();
  // Lays out the library page's columns for the page's width; runs after every resize of it.
  void handleResize();
  // Lists the local libraries again and chooses the one of that name, or the one chosen before
  // for an empty name.
  void listLIbraries(const QString& name);
  void UpdateControls();
  void showRequestUnderWay(bool underWay);

  // --- Controls, page by page in keyboard order --------------------------------------------------

  PagePanel* PagePanel1() const { return mPagePanel1; }
  // The sign-in page.
  ThemeLabel* VexoPrintServerAdminLbl() const { return mVexoPrintServerAdminLbl; }
  ThemeLabel* serverAddressLabel() const { return mServerAddressLabel; }
  popupServerList* Servers() const { return mServers; }
  OrvelTextField* SelectedServerAddress() const { return mSelectedServerAddress; }
  ThemeLabel* LoginCredentialLabel() const { return mLoginCredentialLabel; }
  ThemeLabel* UserNamelabel() const { return mUserNamelabel; }
  OrvelTextField* theUserName() const { return mTheUserName; }
  ThemeLabel* passwordLabel() const { return mPasswordLabel; }
  OrvelTextField* thePassword() const { return mThePassword; }
  SimpleButton* LoginButton() const { return mLoginButton; }
  // The library page.
  ThemeLabel* LocalLibraryLabel() const { return mLocalLibraryLabel; }
  ThemeLabel* ColorReferencesLabel() const { return mColorReferencesLabel; }
  ThemeLabel* RemoteLibraryLabel() const { return mRemoteLibraryLabel; }
  ThemeLabel* RemoveColorReferenceLabel() const { return mRemoveColorReferenceLabel; }
  SimpleButton* LoginButton1() const { return mLoginButton1; }
  SimpleButton* ReloadLibraries() const { return mReloadLibraries; }
  OrvelTextField* searchColor() const { return mSearchColor; }
  SimpleButton* ReloadRemoteLibraries() const { return mReloadRemoteLibraries; }
  OrvelTextField* serverSearchcolor() const { return mServerSearchcolor; }
  QProgressBar* ProgressBar1() const { return mProgressBar1; }
  QProgressBar* SignInProgress() const { return mSignInProgress; }
  SpotLibraryListBox* libraryList() const { return mLibraryList; }
  LibraryColors* ColorList() const { return mColorList; }
  QListWidget* RemoteLibraryList() const { return mRemoteLibraryList; }
  LibraryColors* ServerColorLIst() const { return mServerColorLIst; }
  SimpleButton* UploadLibraryButton() const { return mUploadLibraryButton; }
  SimpleButton* UploadSelectionButton() const { return mUploadSelectionButton; }
  SimpleButton* NewLibraryButton() const { return mNewLibraryButton; }
  SimpleButton* RenameLibraryButton() const { return mRenameLibraryButton; }
  SimpleButton* DeleteLibraryButton() const { return mDeleteLibraryButton; }
  SimpleButton* DeleteSelectionButton() const { return mDeleteSelectionButton; }
  SimpleButton* visualizeButton() const { return mVisualizeButton; }
  SimpleButton* DownloadLibraryButton() const { return mDownloadLibraryButton; }
  T7NServerSocket* LiveSocket() const { return mLiveSocket; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  using Locks = LockingLayout::Locks;
  using Results = T7NServerSocket::Results;

  QVDPortal::PortalState& mPortal;

  // --- Layout (ServerControl.cpp) -----------------------------------------------------------------

  void _Layout();
  void CreateControls();
  void _CreateSignInPage();
  void _CreateLibraryPage();
  void _CreateLibraryPageLists();
  void ConnectHandlers();
  void ConnectSocketHandlers();
  template <typename Control>
  Control* place(Control* control, const QRect& frame, Locks locks);
  ThemeLabel* label(QWidget* page, const QString& text, const QString& face, const QRect& frame, Locks locks);
  SimpleButton* button(QWidget* page, const QString& caption, double fontSize, const QRect& frame, Locks locks);
  OrvelTextField* field(QWidget* page, const QString& hint, const QRect& frame);
  LibraryColors* colourList(QWidget* page, const QRect& frame);
  void Event_Opening();
  void ReloadLibraries_Opening();
  void ReloadRemoteLibraries_Opening();
  void visualizeButton_Opening();

  // --- Sign-in, sign-out and control state (ServerControlSession.cpp) ---------------------------

  void SelectedServerAddress_Opening();
  void theUserName_Opening();
  void thePassword_Opening();
  // The stored password, moved once from the preferences where earlier versions kept it.
  static QString storedPassword();
  void theUserName_TextChanged();
  void PagePanel1_PanelChanged(int page);
  void Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark);
  void LoginButton_Pressed();
  void doTryConnect();
  void LoginButton1_Pressed();
  void LiveSocket_LoginResult(bool accepted, bool admin);
  void LiveSocket_CannotReachServer();
  void LiveSocket_AboutToGetBusy();
  void LiveSocket_PermissionError();
  void LiveSocket_Denied();

  // --- Whole libraries (ServerControlLibraries.cpp) ----------------------------------------------

  void ReloadLibraries_Pressed();
  void UploadLibraryButton_Pressed();
  void ReloadRemoteLibraries_Pressed();
  void RemoteLibraryList_SelectionChanged();
  void NewLibraryButton_Pressed();
  void RenameLibraryButton_Pressed();
  void DeleteLibraryButton_Pressed();
  void DownloadLibraryButton_Pressed();
  void LiveSocket_GotLibraries();
  void LiveSocket_SendingProgressed(qint64 bytesSent, qint64 bytesLeft);
  void LiveSocket_NewLibraryResult(Results result);
  void LiveSocket_RenameLibraryResult(Results result);
  void LiveSocket_DeleteLibraryResult(Results result);
  void LiveSocket_GotLibrary(const QString& name);
  void LiveSocket_ProhibitedContent();
  // The text of the selected remote library's row; empty with none selected.
  QString selectedRemoteLibrary() const;
  // Asks the server for its libraries again after an answer that changed them.
  void relistRemoteLibraries();

  // --- Colours (ServerControlColors.cpp) ----------------------------------------------------------

  void searchColor_TextChanged();
  void libraryList_ShowColors();
  void ColorList_ShowColor();
  void ServerColorLIst_ShowColor();
  void serverSearchcolor_TextChanged();
  void UploadSelectionButton_Pressed();
  void DeleteSelectionButton_Pressed();
  void visualizeButton_Pressed();
  void LiveSocket_GotColors();
  void LiveSocket_GotReference();
  void LiveSocket_AddColorResult(Results result);
  void LiveSocket_DeleteColorsResult(Results result);
  void showLibraryColors();
  void showServerColors();
  // Asks for the colours of CurrentLibrary again after a change to them.
  void refreshServerColors();
  void answerColourChange(Results result, const QString& doneTitle, const QString& someErrorsText,
                          const QString& failedTitle, const QString& otherTitle);

  // --- Controls ------------------------------------------------------------------------------------

  PagePanel* mPagePanel1 = nullptr;
  ThemeLabel* mVexoPrintServerAdminLbl = nullptr;
  ThemeLabel* mServerAddressLabel = nullptr;
  popupServerList* mServers = nullptr;
  OrvelTextField* mSelectedServerAddress = nullptr;
  ThemeLabel* mLoginCredentialLabel = nullptr;
  ThemeLabel* mUserNamelabel = nullptr;
  OrvelTextField* mTheUserName = nullptr;
  ThemeLabel* mPasswordLabel = nullptr;
  OrvelTextField* mThePassword = nullptr;
  SimpleButton* mLoginButton = nullptr;
  ThemeLabel* mLocalLibraryLabel = nullptr;
  ThemeLabel* mColorReferencesLabel = nullptr;
  ThemeLabel* mRemoteLibraryLabel = nullptr;
  ThemeLabel* mRemoveColorReferenceLabel = nullptr;
  SimpleButton* mLoginButton1 = nullptr;
  SimpleButton* mReloadLibraries = nullptr;
  OrvelTextField* mSearchColor = nullptr;
  SimpleButton* mReloadRemoteLibraries = nullptr;
  OrvelTextField* mServerSearchcolor = nullptr;
  QProgressBar* mProgressBar1 = nullptr;
  // A request under way on the sign-in page: its busy sign, and the button's own caption while
  // it offers to stop the request.
  QProgressBar* mSignInProgress = nullptr;
  QString mLoginCaption;
  bool mProgressShownForRequest = false;  // the library page's bar shows a request under way
  int mProgressKept = 0;                  // its value from before
  SpotLibraryListBox* mLibraryList = nullptr;
  LibraryColors* mColorList = nullptr;
  QListWidget* mRemoteLibraryList = nullptr;
  LibraryColors* mServerColorLIst = nullptr;
  SimpleButton* mUploadLibraryButton = nullptr;
  SimpleButton* mUploadSelectionButton = nullptr;
  SimpleButton* mNewLibraryButton = nullptr;
  SimpleButton* mRenameLibraryButton = nullptr;
  SimpleButton* mDeleteLibraryButton = nullptr;
  SimpleButton* mDeleteSelectionButton = nullptr;
  SimpleButton* mVisualizeButton = nullptr;
  SimpleButton* mDownloadLibraryButton = nullptr;
  T7NServerSocket* mLiveSocket = nullptr;

  bool mOpened = false;
};
