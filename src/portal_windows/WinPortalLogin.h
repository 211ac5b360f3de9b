#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "dialogs/DialogFrame.h"

class OrvelTextField;
class QComboBox;
class QLabel;
class QVDPortalWorker;
class QVDWorkspace;
namespace QVDPortal {
class PortalClient;
class PortalState;
}
class SimpleButton;

namespace WinPortalLogin {

// The portal sign-in window: e-mail and password, signed in on a portal worker, then the choice
// of the workspace when the account has several. It answers whether a workspace is ready.
class Window : public DialogFrame {
  Q_OBJECT
public:
  // The portal state is the one the portal client was handed; it outlives the window.
  explicit Window(QVDPortal::PortalClient& client, QWidget* parent = nullptr);

  // Makes this window the one the portal gate runs, for whichever client asks (start-up calls it
  // once).
  static void install();
  // Runs the window through ModalQuestions (kind "WinPortalLogin"), over the parent, else the
  // main window, else none; answers whether a workspace was made ready.
  static bool Run(QVDPortal::PortalClient& client, const QString& message, QWidget* parent);

  // Makes this the window of a run of the portal gate, which signs in and chooses a workspace,
  // opening over the caller's message (none when empty). Run does so before it shows the window.
  void beginRun(const QString& message);
  // Whether the run ended with a workspace ready.
  bool completed() const { return mComplete; }

  // Whether an error of the portal client means that the password must be entered again.
  static bool PortalErrorRequiresSignIn(const QString& message);

  // What ending the program from this window would leave behind, one sentence each (the sheets
  // kept for a later start, a sync that stops): a cancel asks before it ends the program while
  // there is any. The shell sets it while its main window is open; unset, a cancel goes at once.
  using LeftBehind = std::function<QStringList()>;
  static void setWhatACancelLeaves(LeftBehind leaves);

  void ShowPortalSignIn();
  void ShowWorkspaceChoice();
  void CompletePortalLogin();
  bool SelectPortalWorkspace(const QString& workspaceID, QString& message);
  std::shared_ptr<QVDWorkspace> ChosenWorkspace() const;
  void checkCanLoad();
  void ShowPortalError(const QString& message);
  void PortalSignInFinished(QVDPortalWorker* worker);

  bool choosingWorkspace = false;
  QStringList mWorkspaceIDs;  // the workspace of each row of WorkspaceMenu
  QPointer<QVDPortalWorker> mPortalSignInWorker;

  OrvelTextField* email = nullptr;
  OrvelTextField* pword = nullptr;
  SimpleButton* ForgotPasswordButton = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  SimpleButton* SimpleButton1 = nullptr;  // Cancel, or Use Other Account in the choice
  SimpleButton* loadButton = nullptr;     // Login, or Continue in the choice
  QComboBox* WorkspaceMenu = nullptr;
  QLabel* PortalStatus = nullptr;
  SimpleButton* CreateAccountButton = nullptr;

  // Escape, the Cancel button and the window's close all come here: asked first while leaving
  // would leave something behind, and then only on the user's word.
  void reject() override;

protected:
  void Opening() override;

private:
  void ForgotPasswordButton_Pressed();
  void SimpleButton1_Pressed();
  void loadButton_Pressed();
  void WorkspaceMenu_SelectionChanged();
  void CreateAccountButton_Pressed();
  void SignIn();
  void ContinueWithChosenWorkspace();
  void placeButtons(int top);
  void finish();
  void showStatus(const QString& text, const QColor& colour);
  void hideStatus();
  void makeStatusRoom();
  void clearStatusRoom();

  QVDPortal::PortalClient& mClient;
  QVDPortal::PortalState& mPortal;  // the client's
  int mStatusRoom = 0;  // how far the controls below the status moved down for its lines
  // The run of the portal gate this window serves: whether it is one, the caller's message, and
  // whether it ended with a workspace ready.
  bool mInRun = false;
  QString mOpeningMessage;
  bool mComplete = false;
};

}  // namespace WinPortalLogin
