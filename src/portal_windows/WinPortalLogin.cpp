/*
 * Runs the sign-in dialog for a portal client and reports whether it was completed. Run() prepares
 * and executes the window, Opening() lays it out, and SignIn() hands the typed account to a worker
 * whose result comes back to PortalSignInFinished(). From there CompletePortalLogin() either
 * finishes or turns the same window into a workspace choice. The flag choosingWorkspace tells
 * which of the two faces is up and so what the shared fields and buttons mean. A long status text
 * pushes the controls down, and that shift must be undone before they are placed anew.
 */
#include "portal_windows/WinPortalLogin.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "colour/T7NGUI.h"
#include "controls/LockingLayout.h"
#include "controls/MainGUIHook.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorker.h"
#include "portal_state/QVDPortal.h"
#include "texts/Translations.h"

namespace WinPortalLogin {

namespace {
// The heights follow from the button positions. In the sign-in, Create Account starts at 135 + 48
// = 183 and ends at 215, leaving 16 pixels; in the choice, the buttons end at 111 + 40 = 151,
// leaving 20.
constexpr int kSignInHeight = 231;
constexpr int kChoiceHeight = 171;
// The status starts at 8, so it ends at 36, above the first field at 43.
constexpr int kStatusHeight = 28;  // the room above the first field, for one line

void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// Makes a button look like a web link and returns it hidden; Opening() and ShowPortalSignIn()
// decide when it is seen.
SimpleButton* linkButton(SimpleButton* button, const QString& tooltip) {
  button->setToolTip(tooltip);
  button->hasOutline = false;
  button->isReversed = true;
  button->textUnderlined = true;
  button->overrideColor = true;
  button->overrideTextColor = QColor(0, 102, 204);
  // A link lies on the window's background, whatever the button's own opening chooses.
  QObject::connect(button, &SimpleButton::Opening, button, [button] { button->reversedColor = T7NGUI::SmartWhite(); });
  button->hide();
  return button;
}

// Parses a reply the worker kept as JSON text; nothing when it is no JSON object.
std::optional<QJsonObject> parsedReply(const QString& text, bool& failed) {
  // An empty reply is no failure: the flag stays as it was, so the caller can tell a reply that is
  // absent from one that cannot be read.
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    // The flag is set but never cleared here, so one variable can collect the outcome of several
    // calls.
    failed = true;
    return std::nullopt;
  }
  return document.object();
}
}  // namespace


Window::Window(QVDPortal::PortalClient& client, QWidget* parent)
    : DialogFrame(419, 207, parent), mClient(client), mPortal(client.portal()) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  // Wide limits leave room for the later resizes, as the height changes with the face shown and
  // with the length of the status.
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  resize(419, 207);

  const auto field = [this](const QRect& where, const QString& hint) {
    auto* created = new OrvelTextField(this);
    created->setGeometry(where);
    created->setHintText(hint);
    created->setFont(QStringLiteral("System"), 14);
    created->setAllowsSpellChecking(false);
    return created;
  };
  const auto caption = [this](const QRect& where, const QString& text) {
    return addLabel(where, QStringLiteral("System"), 14, text, false, Qt::AlignLeft | Qt::AlignVCenter);
  };
  email = field(QRect(156, 43, 243, 22), QStringLiteral("Account Email"));
  pword = field(QRect(156, 77, 243, 22), QStringLiteral("Account Password"));
  pword->SetPassword(true);
  ForgotPasswordButton = linkButton(addButton(QRect(259, 103, 140, 24), QStringLiteral("Forgot password?"), true),
                                    QStringLiteral("Open password recovery in the Vexo Orvel Portal"));
  Label1 = caption(QRect(20, 43, 124, 20), QStringLiteral("Email Address"));
  Label2 = caption(QRect(20, 77, 124, 20), QStringLiteral("Password"));
  SimpleButton1 = addButton(QRect(156, 111, 91, 40), Translations::kCancel(), false);
  loadButton = addButton(QRect(259, 111, 140, 40), Translations::kLogin(), true);
  loadButton->setBold(true);
  WorkspaceMenu = new QComboBox(this);
  WorkspaceMenu->setGeometry(156, 50, 243, 28);
  WorkspaceMenu->setFont(Fonts::font(QStringLiteral("System"), 14));
  WorkspaceMenu->hide();
  PortalStatus = addLabel(QRect(20, 8, 379, kStatusHeight), QStringLiteral("System"), 11, QString(), true,
                          Qt::AlignLeft | Qt::AlignTop);
  setTextColour(PortalStatus, QColor(176, 0, 32));
  PortalStatus->hide();
  CreateAccountButton = addButton(QRect(156, 159, 243, 32), QStringLiteral("Create Account"), false);
  CreateAccountButton->setToolTip(QStringLiteral("Open the Vexo Orvel Portal to create an account"));
  CreateAccountButton->hide();

  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    LockingLayout::lock(control, LockingLayout::LockLeft | LockingLayout::LockTop);
  // Must follow the loop above, which locks the status like the other controls; this adds the
  // right edge so that its width follows the window.
  LockingLayout::lock(PortalStatus, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight);
  // Keeps the keyboard focus in the fields when a button is clicked, and leaves buttons out of the
  // Tab order.
  for (SimpleButton* button : findChildren<SimpleButton*>()) button->setFocusPolicy(Qt::NoFocus);
  setTabOrder(email->theText, pword->theText);
  setTabOrder(pword->theText, WorkspaceMenu);

  connect(email, &OrvelTextField::TextChanged, this, &Window::checkCanLoad);
  connect(pword, &OrvelTextField::TextChanged, this, &Window::checkCanLoad);
  connect(ForgotPasswordButton, &SimpleButton::Pressed, this, &Window::ForgotPasswordButton_Pressed);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &Window::SimpleButton1_Pressed);
  connect(loadButton, &SimpleButton::Pressed, this, &Window::loadButton_Pressed);
  connect(WorkspaceMenu, &QComboBox::currentIndexChanged, this, &Window::WorkspaceMenu_SelectionChanged);
  connect(CreateAccountButton, &SimpleButton::Pressed, this, &Window::CreateAccountButton_Pressed);
  // Return in either field, or in the workspace choice, signs in as Login would.
  setDefaultButton(loadButton);
}

void Window::install() { setSignInWindow(&Window::Run); }

bool Window::Run(QVDPortal::PortalClient& client, const QString& message, QWidget* parent) {
  // The callback holds references to the arguments, so it may run only while this call lasts.
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("WinPortalLogin"), QStringLiteral("Vexo Orvel Sign In"), message,
       {Translations::kCancel(), Translations::kLogin()}, [&client, &message, parent] {
         Window window(client, parent ? parent : MainGUI::current());
         // Must come before exec(): Opening() shows the message stored here, and
         // loadButton_Pressed() ignores presses outside a run.
         window.beginRun(message);
         window.exec();
         return QVariant(window.completed());
       }});
  return answer.toBool();
}

void Window::beginRun(const QString& message) {
  mInRun = true;
  mOpeningMessage = message;
  mComplete = false;
}

void Window::Opening() {
  T7NExtensions::CenterMeOver(this, parentWidget());
  // A client that is still signed in needs neither link, as it goes straight on to the workspace
  // step below.
  const bool needsSignIn = QVDPortal::NeedsSignIn(mClient);
  CreateAccountButton->setVisible(needsSignIn);
  ForgotPasswordButton->setVisible(needsSignIn);
  resize(width(), kSignInHeight);
  // Moves the buttons down from the 111 they were created at, since the password link fills the
  // space from 103 to 127.
  placeButtons(135);
  setWindowTitle(QStringLiteral("Vexo Orvel Sign In"));
  mComplete = false;
  choosingWorkspace = false;
  hideStatus();
  email->setText(mPortal.RememberedEmail());
  pword->setText(QString());
  // Setting a field to the text it holds raises no change: Login is checked here, so that two
  // empty fields never offer it.
  checkCanLoad();
  if (!needsSignIn) {
    // Once the modal run has started, so that a window closed at once ends it.
    QTimer::singleShot(0, this, &Window::CompletePortalLogin);
    return;
  }
  // Shown after hideStatus() above, which would otherwise wipe it. A message of blanks alone
  // counts as none.
  if (!mOpeningMessage.trimmed().isEmpty()) ShowPortalError(mOpeningMessage);
  // The run-only sign-in of a stand-in portal goes as if typed, pressed once the modal run has
  // started.
  if (const auto signIn = QVDPortal::TakeRunSignIn()) {
    // Filling the fields raises TextChanged, so checkCanLoad() has enabled Login by the time the
    // queued press arrives.
    email->setText(signIn->first);
    pword->setText(signIn->second);
    QTimer::singleShot(0, loadButton, &SimpleButton::Press);
  }
}

// Changes heights only; the horizontal places are set by whoever lays out the face.
void Window::placeButtons(int top) {
  SimpleButton1->move(SimpleButton1->x(), top);
  loadButton->move(loadButton->x(), top);
  CreateAccountButton->move(CreateAccountButton->x(), top + 48);
}

void Window::finish() {
  // Set before accept() ends the modal loop, because Run() asks for the outcome right after it.
  mComplete = true;
  accept();
}

// Reached both when the client was already signed in at opening and after a successful sign-in.
void Window::CompletePortalLogin() {
  if (QVDPortal::WorkspaceSelectionRequired(mClient)) {
    ShowWorkspaceChoice();
  } else {
    finish();
  }
}

void Window::ShowWorkspaceChoice() {
  const QList<std::shared_ptr<QVDWorkspace>> list = mPortal.Workspaces();
  if (list.isEmpty()) {
    ShowPortalError(QStringLiteral("No available Vexo Orvel workspace was found."));
    return;
  }
  // A single workspace is taken without asking. Preparation is begun before the selection and must
  // be cancelled if that fails, or it would be left open with no workspace chosen.
  if (list.size() == 1) {
    QString message;
    QVDPortal::BeginWorkspacePreparation(mClient, list.first()->ID);
    if (SelectPortalWorkspace(list.first()->ID, message)) {
      finish();
    } else {
      QVDPortal::CancelWorkspacePreparation(mClient);
      ShowPortalError(message);
    }
    return;
  }
  // Set before the fields change, because their signals reach checkCanLoad(), which picks its rule
  // by this flag.
  choosingWorkspace = true;
  clearStatusRoom();  // the choice is laid out from the window's own places
  resize(width(), kChoiceHeight);
  CreateAccountButton->hide();
  ForgotPasswordButton->hide();
  // Runs parallel to the menu: entry n holds the ID of menu row n, so the two are cleared and
  // filled together.
  mWorkspaceIDs.clear();
  // Filling the menu would otherwise signal a changed choice while it is half built.
  // checkCanLoad() is called once at the end instead.
  const QSignalBlocker quiet(WorkspaceMenu);
  WorkspaceMenu->clear();
  const std::shared_ptr<QVDWorkspace> selected = mPortal.SelectedWorkspace();
  // The first row is preselected unless the portal already has a selected workspace in the list;
  // IDs are compared without regard to case.
  int preselect = 0;
  for (const std::shared_ptr<QVDWorkspace>& workspace : list) {
    mWorkspaceIDs.append(workspace->ID);
    WorkspaceMenu->addItem(workspace->SelectionLabel());
    if (selected && selected->ID.compare(workspace->ID, Qt::CaseInsensitive) == 0)
      preselect = WorkspaceMenu->count() - 1;
  }
  WorkspaceMenu->setCurrentIndex(preselect);
  Label1->setText(QStringLiteral("Signed in as"));
  Label1->move(Label1->x(), 43);
  // The email field is reused to display the account, so it is locked here and must be unlocked
  // again by ShowPortalSignIn().
  email->readOnly(true);
  email->setText(mPortal.RememberedEmail());
  email->show();
  Label2->setText(QStringLiteral("Workspace"));
  Label2->move(Label2->x(), 77);
  pword->hide();
  // Four pixels above its caption because it is taller: 73 + 28 / 2 and 77 + 20 / 2 both give a
  // middle line of 87.
  WorkspaceMenu->move(WorkspaceMenu->x(), 73);
  WorkspaceMenu->show();
  SimpleButton1->setCaption(QStringLiteral("Use Other Account"));
  // The longer caption needs more width, and the button grows to the left: 76 + 171 = 247 is the
  // same right edge as 156 + 91, so the gap to the next button at 259 stays 12.
  SimpleButton1->setGeometry(76, 111, 171, SimpleButton1->height());
  loadButton->setCaption(QStringLiteral("Continue"));
  placeButtons(111);
  hideStatus();
  checkCanLoad();
}

// Undoes what ShowWorkspaceChoice() changed, so a control altered there must be restored here. It
// serves both the button that switches accounts and a workspace selection that failed for want of
// a sign-in.
void Window::ShowPortalSignIn() {
  QVDPortal::SignOut(mClient);
  choosingWorkspace = false;
  clearStatusRoom();  // the sign-in is laid out from the window's own places
  resize(width(), kSignInHeight);
  for (SimpleButton* link : {CreateAccountButton, ForgotPasswordButton}) {
    link->show();
    link->setEnabled(true);
  }
  mWorkspaceIDs.clear();
  {
    const QSignalBlocker quiet(WorkspaceMenu);
    WorkspaceMenu->clear();
  }
  WorkspaceMenu->hide();
  email->readOnly(false);
  email->setText(mPortal.RememberedEmail());
  email->show();
  pword->SetPassword(true);
  pword->readOnly(false);
  // The password is not kept for another try, so Login stays disabled until one is typed.
  pword->setText(QString());
  pword->show();
  Label1->setText(QStringLiteral("Email Address"));
  Label1->move(Label1->x(), 43);
  Label2->setText(QStringLiteral("Password"));
  Label2->move(Label2->x(), 77);
  SimpleButton1->setCaption(Translations::kCancel());
  SimpleButton1->setGeometry(156, 135, 91, SimpleButton1->height());
  loadButton->setCaption(Translations::kLogin());
  placeButtons(135);
  hideStatus();
  checkCanLoad();
  email->theText->setFocus();
}

void Window::checkCanLoad() {
  if (mInRun && choosingWorkspace) {
    loadButton->setEnabled(ChosenWorkspace() != nullptr);
    loadButton->setCaption(QStringLiteral("Continue"));
    // A status about an earlier choice no longer applies. An error must therefore be shown after
    // any call that leads here, or it vanishes at once.
    hideStatus();
    return;
  }
  // Blanks alone count as empty in both fields.
  loadButton->setEnabled(!email->getText().trimmed().isEmpty() && !pword->getText().trimmed().isEmpty());
}

// Takes the ID from the menu row and looks it up in the portal's present list, so the result is
// null when that workspace has gone since the menu was filled, or when no row is current.
std::shared_ptr<QVDWorkspace> Window::ChosenWorkspace() const {
  const int row = WorkspaceMenu->currentIndex();
  if (row < 0 || row >= mWorkspaceIDs.size()) return nullptr;
  for (const std::shared_ptr<QVDWorkspace>& workspace : mPortal.Workspaces()) {
    if (workspace->ID.compare(mWorkspaceIDs.at(row), Qt::CaseInsensitive) == 0) return workspace;
  }
  return nullptr;
}

bool Window::SelectPortalWorkspace(const QString& workspaceID, QString& message) {
  return QVDPortal::SelectWorkspace(mClient, workspaceID, message);
}

void Window::ShowPortalError(const QString& message) {
  // A lighter red is used on a dark background, chosen anew for each error.
  showStatus(message, Appearance::isDarkMode() ? QColor(0xFF, 0x80, 0x80) : QColor(0xB0, 0x00, 0x20));
}

void Window::showStatus(const QString& text, const QColor& colour) {
  // The old text's shift is taken back first, because makeStatusRoom() assumes the controls are in
  // their own places; otherwise the shifts of successive messages would add up.
  clearStatusRoom();
  setTextColour(PortalStatus, colour);
  PortalStatus->setText(text);
  PortalStatus->show();
  makeStatusRoom();
}

void Window::hideStatus() {
  PortalStatus->hide();
  clearStatusRoom();
}

// The status is read whole: where its lines need more than the room above the fields, everything
// below it moves down and the window grows by as much, until the status goes or changes.
void Window::makeStatusRoom() {
  // The height the wrapped text needs at the present width. A text needing 58 pixels gives 58 - 28
  // = 30 of extra room, so the first field moves from 43 to 73; one needing 28 or less moves
  // nothing.
  const int needed = PortalStatus->heightForWidth(PortalStatus->width());
  mStatusRoom = std::max(0, needed - kStatusHeight);
  if (mStatusRoom == 0) return;
  PortalStatus->resize(PortalStatus->width(), needed);
  // Hidden controls are moved too, so they are in the right place if they are shown while the
  // status is up.
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != PortalStatus) control->move(control->x(), control->y() + mStatusRoom);
  resize(width(), height() + mStatusRoom);
}

// The exact reverse of makeStatusRoom(). The amount is reset last because the moves use it, and
// once it is zero a further call does nothing.
void Window::clearStatusRoom() {
  if (mStatusRoom == 0) return;
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != PortalStatus) control->move(control->x(), control->y() - mStatusRoom);
  resize(width(), height() - mStatusRoom);
  PortalStatus->resize(PortalStatus->width(), kStatusHeight);
  mStatusRoom = 0;
}

// Recognises the messages by their wording, so a change to those texts must be repeated here. The
// literals have to be in lower case because the message is lowered before the comparison.
bool Window::PortalErrorRequiresSignIn(const QString& message) {
  const QString text = message.trimmed().toLower();
  return text == QStringLiteral("sign-in is required.") || text.startsWith(QStringLiteral("your saved sign-in")) ||
         text == QStringLiteral("the saved sign-in is no longer valid.");
}

void Window::ForgotPasswordButton_Pressed() {
  openWebAddress(QVDPortal::Settings().webAddress + QStringLiteral("/#forgot-password"),
                 QStringLiteral("The password recovery page"));
}

void Window::CreateAccountButton_Pressed() {
  openWebAddress(QVDPortal::Settings().webAddress + QStringLiteral("/"), QStringLiteral("The portal's home page"));
}

namespace {

// One function for all windows, created at first use.
Window::LeftBehind& whatACancelLeaves() {
  static Window::LeftBehind leaves;
  return leaves;
}

}  // namespace

// An empty function is allowed: reject() then closes without asking.
void Window::setWhatACancelLeaves(LeftBehind leaves) { whatACancelLeaves() = std::move(leaves); }

void Window::reject() {
  // Only the sign-in itself ends the program when cancelled; the workspace choice goes back.
  const QStringList left = whatACancelLeaves() && !choosingWorkspace ? whatACancelLeaves()() : QStringList();
  // With something to lose, the user is asked first. Declining returns before the base call, so
  // the window stays open with its fields as they were.
  if (!left.isEmpty() &&
      !T7NMessageBoxConfirm::AskTitled(Translations::kQuitWithoutSignIn(),
                                       Translations::fill(Translations::kQuitWithoutSignInLeaves(),
                                                          left.join(QStringLiteral("\n\n"))),
                                       Translations::kQuit(), Translations::kBackToSignIn()))
    return;
  DialogFrame::reject();
}

void Window::SimpleButton1_Pressed() {
  // In the workspace choice this button leads back to the sign-in and the run goes on; in the
  // sign-in it cancels.
  if (choosingWorkspace) {
    ShowPortalSignIn();
    return;
  }
  mComplete = false;
  reject();
}

void Window::WorkspaceMenu_SelectionChanged() {
  if (choosingWorkspace) checkCanLoad();
}

void Window::loadButton_Pressed() {
  if (!mInRun) return;
  if (choosingWorkspace) {
    ContinueWithChosenWorkspace();
  } else {
    SignIn();
  }
}

void Window::SignIn() {
  showStatus(QStringLiteral("Signing in..."), T7NGUI::themeColor(T7NGUI::SmartBlack()));
  // Locked while the worker runs, so that a second sign-in cannot be started and the fields keep
  // what was sent.
  for (QWidget* control : std::initializer_list<QWidget*>{loadButton, email, pword, SimpleButton1,
                                                          CreateAccountButton, ForgotPasswordButton})
    control->setEnabled(false);
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::PortalSignIn, mClient);
  // Remembered so that PortalSignInFinished() can tell this worker's answer from another's.
  mPortalSignInWorker = worker;
  worker->PortalEmail = email->getText().trimmed();
  // Sent as typed, unlike the email, since blanks at either end may belong to a password.
  worker->PortalPassword = pword->getText();
  // Connected before the start, so that a quick answer is not missed.
  connect(worker, &QVDPortalWorker::PortalSignInFinished, this, &Window::PortalSignInFinished);
  worker->start();
}

void Window::PortalSignInFinished(QVDPortalWorker* worker) {
  // Ignores an answer that is not from the current worker. Clearing the pointer next makes a
  // repeated signal from the same one fall out here as well.
  if (!worker || worker != mPortalSignInWorker) return;
  mPortalSignInWorker = nullptr;
  // Login is not in this list; the error path at the end enables it.
  for (QWidget* control :
       std::initializer_list<QWidget*>{email, pword, SimpleButton1, CreateAccountButton, ForgotPasswordButton})
    control->setEnabled(true);
  QString message = worker->ErrorMessage;
  if (worker->Succeeded) {
    // Shared by both replies: if either has text that is not a JSON object, the sign-in is not
    // applied.
    bool unreadable = false;
    const std::optional<QJsonObject> signInReply = parsedReply(worker->SignInResponse, unreadable);
    const std::optional<QJsonObject> workspacesReply = parsedReply(worker->WorkspacesResponse, unreadable);
    if (unreadable) message = QStringLiteral("The sign-in response could not be applied.");
    // An earlier message, from the worker or from the parsing, skips the call and goes to the
    // error below; otherwise CompleteSignIn() can supply one.
    if (message.isEmpty() && QVDPortal::CompleteSignIn(mClient, worker->PortalEmail, signInReply, workspacesReply, message)) {
      // Removes "Signing in..." before the next step, which may show an error of its own that has
      // to stay.
      hideStatus();
      CompletePortalLogin();
      return;
    }
  }
  ShowPortalError(message);
  loadButton->setEnabled(true);
}

void Window::ContinueWithChosenWorkspace() {
  const int row = WorkspaceMenu->currentIndex();
  if (row < 0 || row >= mWorkspaceIDs.size()) return;
  QString message;
  // The same pairing as for a single workspace: begun before the selection, and cancelled below if
  // it fails.
  QVDPortal::BeginWorkspacePreparation(mClient, mWorkspaceIDs.at(row));
  if (SelectPortalWorkspace(mWorkspaceIDs.at(row), message)) {
    finish();
    return;
  }
  QVDPortal::CancelWorkspacePreparation(mClient);
  // The way back comes first because ShowPortalSignIn() hides the status, and the error would go
  // with it. After other failures the choice stays up, so another workspace can be tried.
  if (QVDPortal::NeedsSignIn(mClient) || PortalErrorRequiresSignIn(message)) ShowPortalSignIn();
  ShowPortalError(message);
}

}  // namespace WinPortalLogin
