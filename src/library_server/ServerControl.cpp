// The server administration panel's frame, controls and handler wiring, and its opening.

#include "library_server/ServerControl.h"

#include <QEvent>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <utility>

#include "colour/T7NGUI.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "platform/Fonts.h"
#include "library_server/popupServerList.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
// The frames handed to place() are measured on a panel of this size; the locks and handleResize
// adapt them to other sizes.
constexpr QSize kDesignSize(1440, 642);
// Indexes of the two pages that CreateControls asks of mPagePanel1.
constexpr int kSignInPage = 0;
constexpr int kLibraryPage = 1;
constexpr int kRowHeight = 45;

// Holds the panel that current() returns. Event_Opening sets it, and being a QPointer it turns
// null by itself when that panel is deleted, so callers of current() have to expect null.
QPointer<ServerControl>& openPanel() {
  static QPointer<ServerControl> panel;
  return panel;
}

// Rows of the server's libraries as the local library list draws its rows: the theme's field
// colour under them, a rule under each and the text kept readable on it.
class RemoteLibraryRowDelegate : public ReadableItemDelegate {
public:
  using ReadableItemDelegate::ReadableItemDelegate;

  // Only the height is fixed; every row gets the same one, which the list's setUniformItemSizes
  // relies on.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ReadableItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(T7NGUI::themeColor(T7NGUI::BorderColor()));
    // Drawn after the base has painted, so that the row's background does not cover it. The bottom
    // edge of a QRect lies inside it: a row from 0 to 44 gets its rule at 44.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

protected:
  // Starts from QStyledItemDelegate's option, not from that of ReadableItemDelegate, so that the
  // theme's colours are in the palette before finishOption works on it. Calling finishOption
  // earlier would have it work on the colours being replaced.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Both groups get the same colours, so the rows look alike whether or not the window is
    // active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      option->palette.setColor(group, QPalette::Base, T7NGUI::themeColor(T7NGUI::SmartWhite()));
      option->palette.setColor(group, QPalette::Text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
    }
    finishOption(*option);
  }
};

// A button takes the theme's colour for its reversed face when it first shows; this one keeps
// its own.
void keepReversedColour(SimpleButton* button, const QColor& colour) {
  const auto group = std::make_shared<const T7NGUI::ColorGroup>(colour);
  button->reversedColor = group;
  QObject::connect(button, &SimpleButton::Opening, button, [button, group] { button->reversedColor = group; });
}

// The list on the server's side of the library page. It allows one selected row at a time, as
// CurrentLibrary names a single library, and its rows cannot be edited in place.
class RemoteLibraryRows : public QListWidget {
public:
  explicit RemoteLibraryRows(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setFont(Fonts::font(QStringLiteral("Arial"), 12));
    setItemDelegate(new RemoteLibraryRowDelegate(this));
  }

protected:
  // The space below the last row shows the same field colour as the rows.
  void paintEvent(QPaintEvent* event) override {
    // This painter has to end before the base paints, as only one painter may be active on the
    // viewport at a time. The fill comes first so that the rows are drawn over it.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
    painter.end();
    QListWidget::paintEvent(event);
  }
};

}  // namespace

// _Layout comes first, so that the panel already has its design size when the controls are placed
// in frames measured on it.
ServerControl::ServerControl(QVDPortal::PortalState& portal, QWidget* parent)
    : AwareContainer(parent), mPortal(portal) {
  _Layout();
  CreateControls();
}

// QWidget's destructor deletes the children after this one has run, when the panel's own members
// are already gone. The connections from each descendant to the panel are therefore cut here,
// while the panel is still whole.
ServerControl::~ServerControl() {
  // Neither a request in flight nor a control emptied on its way out may reach a panel that is
  // going away.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

ServerControl* ServerControl::current() { return openPanel(); }

// --- Layout --------------------------------------------------------------------------------------

void ServerControl::_Layout() {
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);
  // Transparent: the panel paints no background of its own.
  setAutoFillBackground(false);
}

// Puts a control at its design frame, in the coordinates of its parent, and then registers the
// edges it follows. It hands the control back in its own type, so that creating, placing and
// storing it fit in one statement.
template <typename Control>
Control* ServerControl::place(Control* control, const QRect& frame, Locks locks) {
  control->setGeometry(frame);
  LockingLayout::lock(control, locks);
  return control;
}

// Labels start in plain black and take the theme's text colour when the panel opens.
ThemeLabel* ServerControl::label(QWidget* page, const QString& text, const QString& face, const QRect& frame,
                                 Locks locks) {
  auto* label = new ThemeLabel(page, text, Fonts::font(face, 18), Qt::AlignLeft | Qt::AlignVCenter);
  label->setTextColor(std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0)));
  return place(label, frame, locks);
}

// Buttons start without bold; the Login and exit buttons turn it on after this returns.
SimpleButton* ServerControl::button(QWidget* page, const QString& caption, double fontSize, const QRect& frame,
                                    Locks locks) {
  auto* button = new SimpleButton(page);
  button->setCaption(caption);
  button->setBold(false);
  button->setFontSize(fontSize);
  return place(button, frame, locks);
}

// Locked to the left and top only, so a field keeps its size when the page grows. The two search
// fields get their width from handleResize instead.
OrvelTextField* ServerControl::field(QWidget* page, const QString& hint, const QRect& frame) {
  auto* field = new OrvelTextField(page);
  field->setHintText(hint);
  field->setAllowsSpellChecking(false);
  return place(field, frame, L::LockLeft | L::LockTop);
}

// Serves both the local and the server's colours. The locks let a list grow in height with the
// page, while handleResize sets its left edge and width.
LibraryColors* ServerControl::colourList(QWidget* page, const QRect& frame) {
  auto* list = new LibraryColors(page);
  list->setFont(Fonts::font(QStringLiteral("Arial Bold"), 18));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionRequired(true);
  list->setFrameShape(QFrame::NoFrame);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return place(list, frame, L::LockLeft | L::LockTop | L::LockBottom);
}

void ServerControl::CreateControls() {
  const QRect whole(QPoint(0, 0), kDesignSize);
  mPagePanel1 = place(new PagePanel(this, 2, whole), whole, L::LockAll);
  // The library page is arranged once its controls have followed their locks, whenever it
  // takes a new size: at once while it is on show, else as it comes on show. So the filter goes
  // on before the page's locking layout, whose filter then runs first.
  mPagePanel1->page(kLibraryPage)->installEventFilter(this);
  // Both pages and the socket have to exist before the handlers are connected, as connect needs
  // the objects the member pointers refer to.
  _CreateSignInPage();
  _CreateLibraryPage();
  _CreateLibraryPageLists();
  // The socket is a child of the panel, so it is deleted with it, and the destructor's loop cuts
  // its signals along with those of the controls.
  mLiveSocket = new T7NServerSocket(this);
  // Handlers come last, so that nothing a control raises while it is set up reaches the panel.
  ConnectHandlers();
  ConnectSocketHandlers();
}

// Builds the sign-in form: the server choice on the left, the credentials to its right. The
// address, user name and password stay empty here and are filled from Event_Opening.
void ServerControl::_CreateSignInPage() {
  QWidget* page = mPagePanel1->page(kSignInPage);
  const QString bold = QStringLiteral("Arial Bold");
  mVexoPrintServerAdminLbl = label(page, Translations::kPrintServerAdministration(), bold, {29, 20, 1400, 30},
                                   L::LockLeft | L::LockTop | L::LockRight);
  mServerAddressLabel = label(page, Translations::kServerAddress(), bold, {20, 101, 320, 30}, L::LockLeft | L::LockTop);
  mServers = place(new popupServerList(page), {20, 147, 112, 20}, L::LockLeft | L::LockTop);
  mServers->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  mSelectedServerAddress = field(page, {}, {144, 143, 349, 30});
  mLoginCredentialLabel = label(page, Translations::kLoginCredentials(), bold, {505, 109, 320, 30},
                                L::LockLeft | L::LockTop);
  const QString rototo = QStringLiteral("Rototo");
  mUserNamelabel = label(page, Translations::KUSERNAME(), rototo, {505, 151, 177, 22}, L::LockLeft | L::LockTop);
  mTheUserName = field(page, {}, {694, 147, 267, 30});
  mPasswordLabel = label(page, Translations::kPassword(), rototo, {505, 192, 105, 22}, L::LockLeft | L::LockTop);
  mThePassword = field(page, {}, {694, 192, 267, 30});
  mThePassword->SetPassword(true);
  mLoginButton = button(page, Translations::kLogin(), 0, {694, 234, 267, 40}, L::LockLeft | L::LockTop);
  mLoginButton->setBold(true);
  mLoginButton->isReversed = true;
  // Sits 10 below the Login button, which ends at 234 + 40 = 274, with the same left edge and
  // width.
  mSignInProgress = place(new QProgressBar(page), {694, 284, 267, 12}, L::LockLeft | L::LockTop);
  mSignInProgress->setRange(0, 0);  // no measure of the wait: a sign that it goes on
  mSignInProgress->setTextVisible(false);
  mSignInProgress->hide();
}

// Builds the headings and the top row of four columns: local libraries, their colours, the
// server's libraries and their colours. The frames of all but the first column are a starting
// point, which handleResize replaces.
void ServerControl::_CreateLibraryPage() {
  QWidget* page = mPagePanel1->page(kLibraryPage);
  const QString bold = QStringLiteral("Arial Bold");
  const Locks topLeft = L::LockLeft | L::LockTop;
  mLocalLibraryLabel = label(page, Translations::kLocalLibraries(), bold, {29, 20, 306, 30}, topLeft);
  mColorReferencesLabel = label(page, Translations::kColorReferences(), bold, {347, 20, 292, 30}, topLeft);
  mRemoteLibraryLabel = label(page, Translations::kRemoteLibraries(), bold, {659, 20, 329, 30}, topLeft);
  // This heading is the same in every language.
  mRemoveColorReferenceLabel = label(page, QStringLiteral("Remote color references"), bold, {1009, 20, 292, 30}, topLeft);
  // Despite its name this is the exit button, not a second Login. Its lock to the right edge
  // matters beyond itself: handleResize reads its x as the right limit of the columns.
  mLoginButton1 = button(page, Translations::kExit(), 0, {1314, 10, 109, 40}, L::LockTop | L::LockRight);
  mLoginButton1->setBold(true);
  mLoginButton1->isReversed = true;
  keepReversedColour(mLoginButton1, QColor(0xFF, 0x26, 0x00));
  // The two reload buttons get their caption when the panel opens.
  mReloadLibraries = button(page, {}, 0, {20, 62, 315, 40}, topLeft);
  // Holds only until the panel opens, when ReloadLibraries_Opening centres the caption.
  mReloadLibraries->setAlignment(SimpleButton::Left);
  mSearchColor = field(page, Translations::kSearch(), {346, 62, 292, 40});
  mReloadRemoteLibraries = button(page, {}, 0, {659, 62, 330, 40}, topLeft);
  mReloadRemoteLibraries->setAlignment(SimpleButton::Left);
  mServerSearchcolor = field(page, Translations::kSearch(), {1008, 62, 296, 40});
  // The lock to the right is overruled by handleResize, which gives the bar the left edge and
  // width of the server's colour column.
  mProgressBar1 = place(new QProgressBar(page), {1001, 45, 300, 20}, L::LockTop | L::LockRight);
  mProgressBar1->setRange(0, 100);
  mProgressBar1->setValue(0);
  mProgressBar1->hide();
}

// The lists run from 114 to 114 + 456 = 570 and the buttons below them start at 582. Lists locked
// to top and bottom and buttons locked to the bottom keep that gap of 12 at any height.
void ServerControl::_CreateLibraryPageLists() {
  QWidget* page = mPagePanel1->page(kLibraryPage);
  const Locks column = L::LockLeft | L::LockTop | L::LockBottom;
  mLibraryList = place(new SpotLibraryListBox(mPortal, page), {20, 114, 315, 456}, column);
  mLibraryList->identifier = QStringLiteral("Server");
  // The local libraries are here to be chosen from, not changed.
  mLibraryList->UserCanEdit = false;
  mColorList = colourList(page, {346, 114, 293, 456});
  mRemoteLibraryList = place(new RemoteLibraryRows(page), {659, 114, 330, 456}, column);
  mServerColorLIst = colourList(page, {1009, 114, 316, 456});

  const Locks bottomLeft = L::LockLeft | L::LockBottom;
  mUploadLibraryButton = button(page, Translations::KUploadLibrary(), 18, {20, 582, 315, 40}, bottomLeft);
  mUploadSelectionButton = button(page, Translations::kUploadSelection(), 0, {346, 582, 293, 40}, bottomLeft);
  mNewLibraryButton = button(page, Translations::kNew(), 0, {659, 582, 100, 40}, bottomLeft);
  mRenameLibraryButton = button(page, Translations::kRename(), 0, {774, 582, 100, 40}, bottomLeft);
  mDeleteLibraryButton = button(page, Translations::kDelete(), 0, {889, 582, 100, 40}, bottomLeft);
  mDeleteSelectionButton = button(page, Translations::kDeleteSelected(), 0, {1009, 582, 175, 40}, bottomLeft);
  mVisualizeButton = button(page, Translations::kGraph3D(), 18, {1314, 62, 109, 40}, L::LockTop | L::LockRight);
  keepReversedColour(mVisualizeButton, QColor(0, 0, 0));
  // Stays disabled until the server's colour list reports rows; visualizeButton_Opening makes that
  // connection.
  mVisualizeButton->setEnabled(false);
  // Ends at 1196 + 129 = 1325, level with the colour list above it at 1009 + 316; handleResize
  // keeps the two edges together.
  mDownloadLibraryButton = button(page, Translations::kDownload(), 0, {1196, 582, 129, 40}, bottomLeft);
}

// Each control's signal leads to the handler named after that control. The handlers' bodies read
// the controls through the members, so all of these have to be set by now.
void ServerControl::ConnectHandlers() {
  connect(mPagePanel1, &QStackedWidget::currentChanged, this, &ServerControl::PagePanel1_PanelChanged);
  connect(mServers, &popupServerList::ServerSelected, this, &ServerControl::Servers_ServerSelected);
  // One handler serves both credential fields.
  connect(mTheUserName, &OrvelTextField::TextChanged, this, &ServerControl::theUserName_TextChanged);
  connect(mThePassword, &OrvelTextField::TextChanged, this, &ServerControl::theUserName_TextChanged);
  connect(mLoginButton, &SimpleButton::Pressed, this, &ServerControl::LoginButton_Pressed);
  // Return in either credential field signs in, as Login would while it is enabled.
  for (OrvelTextField* field : {mTheUserName, mThePassword})
    connect(field, &OrvelTextField::enterPressed, mLoginButton, &SimpleButton::Press);
  // The exit button of the library page; the Login button is the one connected above.
  connect(mLoginButton1, &SimpleButton::Pressed, this, &ServerControl::LoginButton1_Pressed);
  connect(mReloadLibraries, &SimpleButton::Pressed, this, &ServerControl::ReloadLibraries_Pressed);
  connect(mUploadLibraryButton, &SimpleButton::Pressed, this, &ServerControl::UploadLibraryButton_Pressed);
  connect(mSearchColor, &OrvelTextField::TextChanged, this, &ServerControl::searchColor_TextChanged);
  connect(mColorList, &LibraryColors::ShowColor, this, &ServerControl::ColorList_ShowColor);
  connect(mUploadSelectionButton, &SimpleButton::Pressed, this, &ServerControl::UploadSelectionButton_Pressed);
  connect(mReloadRemoteLibraries, &SimpleButton::Pressed, this, &ServerControl::ReloadRemoteLibraries_Pressed);
  connect(mRemoteLibraryList, &QListWidget::itemSelectionChanged, this,
          &ServerControl::RemoteLibraryList_SelectionChanged);
  connect(mNewLibraryButton, &SimpleButton::Pressed, this, &ServerControl::NewLibraryButton_Pressed);
  connect(mRenameLibraryButton, &SimpleButton::Pressed, this, &ServerControl::RenameLibraryButton_Pressed);
  connect(mDeleteLibraryButton, &SimpleButton::Pressed, this, &ServerControl::DeleteLibraryButton_Pressed);
  connect(mServerSearchcolor, &OrvelTextField::TextChanged, this, &ServerControl::serverSearchcolor_TextChanged);
  connect(mServerColorLIst, &LibraryColors::ShowColor, this, &ServerControl::ServerColorLIst_ShowColor);
  connect(mDeleteSelectionButton, &SimpleButton::Pressed, this, &ServerControl::DeleteSelectionButton_Pressed);
  connect(mVisualizeButton, &SimpleButton::Pressed, this, &ServerControl::visualizeButton_Pressed);
  connect(mDownloadLibraryButton, &SimpleButton::Pressed, this, &ServerControl::DownloadLibraryButton_Pressed);
  connect(mLibraryList, &SpotLibraryListBox::ShowColors, this, &ServerControl::libraryList_ShowColors);
}

// Each answer of the socket goes to the handler of the same name with LiveSocket_ before it. A
// request only starts the exchange; its outcome arrives through these signals, so a new kind of
// answer needs a connection as well as a handler.
void ServerControl::ConnectSocketHandlers() {
  using S = T7NServerSocket;
  S* socket = mLiveSocket;
  connect(socket, &S::AboutToGetBusy, this, &ServerControl::LiveSocket_AboutToGetBusy);
  connect(socket, &S::AddColorResult, this, &ServerControl::LiveSocket_AddColorResult);
  connect(socket, &S::CannotReachServer, this, &ServerControl::LiveSocket_CannotReachServer);
  connect(socket, &S::DeleteColorsResult, this, &ServerControl::LiveSocket_DeleteColorsResult);
  connect(socket, &S::DeleteLibraryResult, this, &ServerControl::LiveSocket_DeleteLibraryResult);
  connect(socket, &S::Denied, this, &ServerControl::LiveSocket_Denied);
  connect(socket, &S::GotColors, this, &ServerControl::LiveSocket_GotColors);
  connect(socket, &S::GotLibraries, this, &ServerControl::LiveSocket_GotLibraries);
  connect(socket, &S::GotLibrary, this, &ServerControl::LiveSocket_GotLibrary);
  connect(socket, &S::GotReference, this, &ServerControl::LiveSocket_GotReference);
  connect(socket, &S::LoginResult, this, &ServerControl::LiveSocket_LoginResult);
  connect(socket, &S::NewLibraryResult, this, &ServerControl::LiveSocket_NewLibraryResult);
  connect(socket, &S::PermissionError, this, &ServerControl::LiveSocket_PermissionError);
  connect(socket, &S::ProhibitedContent, this, &ServerControl::LiveSocket_ProhibitedContent);
  connect(socket, &S::RenameLibraryResult, this, &ServerControl::LiveSocket_RenameLibraryResult);
  connect(socket, &S::SendingProgressed, this, &ServerControl::LiveSocket_SendingProgressed);
}

// --- Opening and resizing ------------------------------------------------------------------------

void ServerControl::showEvent(QShowEvent* event) {
  AwareContainer::showEvent(event);
  // std::exchange returns the old value while setting the new one: the first show finds false and
  // opens the panel, later shows find true and do nothing.
  if (!std::exchange(mOpened, true)) Event_Opening();
}

void ServerControl::Event_Opening() {
  // The sign-in form is filled when the panel first shows, not at start-up: reading the password
  // may wake the system's credential store, which only this panel needs.
  SelectedServerAddress_Opening();
  theUserName_Opening();
  thePassword_Opening();
  // Every label, the credential captions too, takes the theme's text colour, so that each reads
  // in the dark appearance as well.
  for (ThemeLabel* label : {mVexoPrintServerAdminLbl, mServerAddressLabel, mLoginCredentialLabel, mUserNamelabel,
                            mPasswordLabel, mLocalLibraryLabel, mColorReferencesLabel, mRemoteLibraryLabel,
                            mRemoveColorReferenceLabel})
    label->setTextColor(T7NGUI::SmartBlack());
  ReloadLibraries_Opening();
  ReloadRemoteLibraries_Opening();
  visualizeButton_Opening();
  // Recorded last, so that current() does not name this panel before its opening work is done.
  openPanel() = this;
}

void ServerControl::ReloadLibraries_Opening() {
  mReloadLibraries->setCaption(Translations::kReloadLibraries());
  mReloadLibraries->setAlignment(SimpleButton::Center);
}

// The caption is the same as on the local side; the column the button stands in tells the two
// apart.
void ServerControl::ReloadRemoteLibraries_Opening() {
  mReloadRemoteLibraries->setCaption(Translations::kReloadLibraries());
  mReloadRemoteLibraries->setAlignment(SimpleButton::Center);
}

// Runs once, through Event_Opening. A second call would add a second connection, and each update
// of the list would then set the button twice.
void ServerControl::visualizeButton_Opening() {
  // Offered while the server list holds colours to show.
  connect(mServerColorLIst, &LibraryColors::Updated, mVisualizeButton,
          [this](qint64 rows) { mVisualizeButton->setEnabled(rows > 0); });
}

// Only the library page's resize is acted on. The event is not consumed here but goes on to the
// base, so the page still receives it unless the base stops it.
bool ServerControl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == mPagePanel1->page(kLibraryPage)) handleResize();
  return AwareContainer::eventFilter(watched, event);
}

// The two colour columns share the width between the two library columns and the exit button;
// the columns right of the local libraries move with them. Positions run in floating point and
// are cut to whole points only where they are given to a control.
void ServerControl::handleResize() {
  // Only the horizontal frame is worked out here. The locks have already set y and, where a column
  // stretches, the height, so both are read back and kept.
  const auto setLeft = [](QWidget* control, double left) { control->move(int(left), control->y()); };
  const auto setLeftAndWidth = [](QWidget* control, double left, double width) {
    control->setGeometry(int(left), control->y(), int(width), control->height());
  };
  // The exit button has already followed the right edge by now, which is why this must run after
  // the locks. Read any earlier, R would belong to the page's former width.
  const double R = mLoginButton1->x();
  // The two 40s stand for four gaps of 20: the left margin and the three between the columns. At
  // the design size w = (1314 - 40 - 315 - 330 - 40) / 2 = 294.5.
  const double w = (R - 40 - mLibraryList->width() - mRemoteLibraryList->width() - 40) / 2;
  // Taken from the first column's reload button, which has the same left edge and width as the
  // list below it: 20 + 315 + 20 = 355 at the design size.
  const double x2 = mReloadLibraries->x() + mReloadLibraries->width() + 20;
  for (QWidget* control : {static_cast<QWidget*>(mColorReferencesLabel), static_cast<QWidget*>(mSearchColor),
                           static_cast<QWidget*>(mColorList), static_cast<QWidget*>(mUploadSelectionButton)})
    setLeftAndWidth(control, x2, w);

  // The server's library column moves but keeps its widths. At the design size x3 = 355 + 294.5 +
  // 20 = 669.5, cut to 669 only as it is handed to a control.
  const double x3 = x2 + w + 20;
  for (QWidget* control : {static_cast<QWidget*>(mRemoteLibraryLabel), static_cast<QWidget*>(mReloadRemoteLibraries),
                           static_cast<QWidget*>(mRemoteLibraryList), static_cast<QWidget*>(mNewLibraryButton)})
    setLeft(control, x3);
  setLeft(mRenameLibraryButton, x3 + mNewLibraryButton->width() + 20);
  // Right-aligned with the column's heading: 669.5 + 329 - 100 = 898.5, so the button lands at
  // 898.
  setLeft(mDeleteLibraryButton, x3 + mRemoteLibraryLabel->width() - mDeleteLibraryButton->width());

  // Measured from the heading's width of 329, not the list's 330, so x4 = 1018.5 and the last
  // column ends at 1313, just short of the exit button at 1314.
  const double x4 = x3 + mRemoteLibraryLabel->width() + 20;
  for (QWidget* control : {static_cast<QWidget*>(mRemoveColorReferenceLabel), static_cast<QWidget*>(mProgressBar1),
                           static_cast<QWidget*>(mServerSearchcolor), static_cast<QWidget*>(mServerColorLIst)})
    setLeftAndWidth(control, x4, w);
  setLeft(mDeleteSelectionButton, x4);

  setLeft(mVisualizeButton, R);
  // Reads the colour list's frame as the loop above has just set it, so it has to stay below that
  // loop: 1018 + 294 - 129 = 1183.
  setLeft(mDownloadLibraryButton, mServerColorLIst->x() + mServerColorLIst->width() - mDownloadLibraryButton->width());
  // Fills the space left of the download button, less a gap of 10: 1183 - 10 - 1018 = 155. It
  // needs the new x of both buttons, so it comes last.
  mDeleteSelectionButton->resize(mDownloadLibraryButton->x() - 10 - mDeleteSelectionButton->x(),
                                 mDeleteSelectionButton->height());
}
