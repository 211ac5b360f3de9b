// The lookup's layout: every control at its designed place in the tool's coordinates, with its
// texts, fonts and handlers; the heading and two source buttons on top, the page of each source
// below them, the sample button along the bottom, the comparison view on the right.
#include "colour/T7NGUI.h"
#include "controls/CanvasButton.h"
#include "colour_views/LibraryColors.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "libraries/DesignPlacement.h"
#include "libraries/LibraryLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "platform/Fonts.h"
#include "library_server/T7NServerSocket.h"
#include "library_server/popupServerList.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
constexpr LockingLayout::Locks kLT = L::LockLeft | L::LockTop;
constexpr LockingLayout::Locks kLTB = L::LockLeft | L::LockTop | L::LockBottom;
constexpr LockingLayout::Locks kLTR = L::LockLeft | L::LockTop | L::LockRight;
constexpr LockingLayout::Locks kLRB = L::LockLeft | L::LockRight | L::LockBottom;
constexpr LockingLayout::Locks kTRB = L::LockTop | L::LockRight | L::LockBottom;
constexpr LockingLayout::Locks kAll = L::LockAll;
// Page numbers start at 0, so -1 cannot be mistaken for one; parentOn turns it into the tool
// itself.
constexpr int kOnTool = -1;

// A fixed colour that does not follow the theme, unlike SmartBlack and SmartWhite. Each call makes
// a new group, so no two buttons share one.
std::shared_ptr<const T7NGUI::ColorGroup> plain(const QColor& colour) {
  return std::make_shared<T7NGUI::ColorGroup>(colour);
}

}  // namespace

LibraryLookupControl::LibraryLookupControl(QVDPortal::PortalState& portal, QWidget* parent)
    : QWidget(parent), mPortal(portal) {
  // The colours are loaded before CreateControls, since label asks for the theme's text colour as
  // soon as it makes a heading.
  T7NGUI::ensureColorsLoaded();
  // The frames below are written for this size of 1500 by 736: the sample button ends at 680 + 56
  // = 736, and the comparison view at 774 + 706 = 1480, which leaves a margin of 20 on the right.
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);
  // Its paint fills every pixel with an opaque colour, so nothing beneath it need be drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  CreateControls();
}

// The controls are held as plain pointers and not deleted here: Qt deletes them along with their
// parent widgets.
LibraryLookupControl::~LibraryLookupControl() = default;

// The order matters at both ends. The panel comes first because parentOn asks it for the pages the
// other controls sit on, and the server handlers come last because connecting needs every sender
// to exist.
void LibraryLookupControl::CreateControls() {
  PagePanel1 = place(new PagePanel(this, 2, {20, 68, 738, 600}), QStringLiteral("PagePanel1"), {20, 68, 738, 600}, kAll);
  createServerLoginControls();
  createServerListControls();
  createLocalControls();
  createSourceControls();
  connectServerHandlers();
}

// --- Helpers that make one kind of control -------------------------------------------------------

template <class Control>
Control* LibraryLookupControl::place(Control* control, const QString& name, const QRect& frame, Locks locks) {
  // Frames are given in the tool's coordinates, also for a control whose parent is a page. The
  // server address heading at 20, 68 therefore lies in the panel's top left corner, not 20 to the
  // right and 68 below it. The control is returned with its own type, so that callers can go on
  // setting it up.
  control->setObjectName(name);
  return placeInDesign(this, control, frame, locks);
}

// The method is const, but a child needs a parent it may change, hence the cast. Any value other
// than kOnTool goes to PagePanel1, which must have been made by then.
QWidget* LibraryLookupControl::parentOn(int page) const { return page == kOnTool ? const_cast<LibraryLookupControl*>(this) : PagePanel1->page(page); }

// The layout's black is the theme's text colour, so that no heading is black on a dark tool.
ThemeLabel* LibraryLookupControl::label(const QString& name, int page, const QRect& frame, Locks locks,
                                        const QString& face, int size, const QString& text) {
  auto* title = new ThemeLabel(parentOn(page), text, Fonts::font(face, size), Qt::AlignLeft | Qt::AlignVCenter);
  title->setTextColor(T7NGUI::SmartBlack());
  return place(title, name, frame, locks);
}

OrvelTextField* LibraryLookupControl::textField(const QString& name, int page, const QRect& frame, Locks locks) {
  auto* field = place(new OrvelTextField(parentOn(page)), name, frame, locks);
  // These fields take addresses, user names, a password and search words, in which a spelling
  // check would only mark false errors.
  field->setAllowsSpellChecking(false);
  return field;
}

// Outlined, rounded, not bold, at the drawing's default size; its Opening gives the caption.
SimpleButton* LibraryLookupControl::button(const QString& name, QWidget* parent, const QRect& frame, Locks locks) {
  // Only starting values are set here. ReloadLibraries is centred when the tool opens, and
  // SampleButton gets its own size and alignment right after it is made.
  auto* pushButton = place(new SimpleButton(parent), name, frame, locks);
  pushButton->setBold(false);
  pushButton->setFontSize(0);
  pushButton->setAlignment(SimpleButton::Left);
  // Without focus, a click on the button leaves the keyboard with the field being typed in.
  pushButton->setFocusPolicy(Qt::NoFocus);
  return pushButton;
}

LibraryColors* LibraryLookupControl::colourList(const QString& name, const QRect& frame) {
  // The name decides the page: exactly "ColorList" goes on the local page, any other name on the
  // server page. Renaming the local list without changing this test would move it to the wrong
  // source.
  const int page = name == QLatin1String("ColorList") ? kLocalPage : kServerPage;
  auto* colours = place(new LibraryColors(parentOn(page)), name, frame, kAll);
  colours->setFont(Fonts::font(QStringLiteral("Arial Bold"), 18));
  colours->setFrameShape(QFrame::NoFrame);
  // A scroll bar that is always there keeps the width of the rows the same, whether the list holds
  // three colours or three thousand.
  colours->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  colours->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  colours->setSelectionRequired(true);
  return colours;
}

// Unlike colourList, this takes neither name nor page: both are fixed, so it serves the one list
// of server libraries.
ListBox* LibraryLookupControl::libraryNames(const QRect& frame) {
  auto* names = place(new ListBox(parentOn(kServerPage)), QStringLiteral("serverLibraryList"), frame, kLTB);
  names->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  names->setDefaultRowHeight(45);
  names->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  names->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names->setSelectionMode(QAbstractItemView::SingleSelection);
  names->setSelectionRequired(true);
  return names;
}

// --- The creation steps, in the designed order ---------------------------------------------------

void LibraryLookupControl::createServerLoginControls() {
  const QString bold = QStringLiteral("Arial Bold");
  ReloadServerLibraryButton = button(QStringLiteral("ReloadServerLibraryButton"), parentOn(kServerPage),
                                     {21, 169, 279, 40}, kLT);
  SelectedServerAddress = textField(QStringLiteral("SelectedServerAddress"), kServerPage, {21, 96, 256, 22}, kLT);
  ServerColorReferenceListLabel = label(QStringLiteral("ServerColorReferenceListLabel"), kServerPage,
                                        {312, 130, 292, 30}, kLT, bold, 18, Translations::kColorReferences());
  // This list and the server colour list share the top 221 and the height 447, so both end at 668,
  // the panel's lower edge (68 + 600).
  serverLibraryList = libraryNames({20, 221, 280, 447});
  ServerLibraryListLabel = label(QStringLiteral("ServerLibraryListLabel"), kServerPage, {21, 127, 219, 30}, kLT, bold,
                                 18, Translations::kColorLibraries());
  ServerLibraryListLabel2 = label(QStringLiteral("ServerLibraryListLabel2"), kServerPage, {315, 68, 199, 16}, kLT,
                                  bold, 12, Translations::KUSERNAME());
  // Sits directly beside the address field, which ends at 21 + 256 = 277, and itself ends at 303,
  // before the user name at 312.
  Servers = place(new popupServerList(parentOn(kServerPage)), QStringLiteral("Servers"), {280, 96, 23, 20}, kLT);
  Servers->setFont(Fonts::font(QStringLiteral("Arial"), 16));
}

void LibraryLookupControl::createServerListControls() {
  const QString bold = QStringLiteral("Arial Bold");
  // The width follows from the panel: 312 + 446 = 758, its right edge at 20 + 738.
  serverSearchcolor = textField(QStringLiteral("serverSearchcolor"), kServerPage, {312, 169, 446, 40}, kLTR);
  serverSearchcolor->setHintText(Translations::kSearch());
  serverUserName = textField(QStringLiteral("serverUserName"), kServerPage, {312, 96, 153, 22}, kLT);
  ServerLibraryListLabel1 = label(QStringLiteral("ServerLibraryListLabel1"), kServerPage, {20, 68, 219, 16}, kLT,
                                  bold, 12, Translations::kServerAddress());
  ServerColorLIst = colourList(QStringLiteral("ServerColorLIst"), {312, 221, 446, 447});
}

void LibraryLookupControl::createLocalControls() {
  const QString bold = QStringLiteral("Arial Bold");
  searchColor = textField(QStringLiteral("searchColor"), kLocalPage, {312, 110, 446, 40}, kLTR);
  // Each change of the text lists the colours anew through showLibraryColors, which uses
  // libraryList and ColorList without a check. Both are made further down, so the field's text
  // must not be set before this method is done.
  connect(searchColor, &OrvelTextField::TextChanged, this, &LibraryLookupControl::searchColor_TextChanged);
  LibraryListTitle1 = label(QStringLiteral("LibraryListTitle1"), kLocalPage, {319, 68, 439, 30}, kLTR, bold, 18,
                            Translations::kColorReferences());
  LibraryListTitle = label(QStringLiteral("LibraryListTitle"), kLocalPage, {20, 68, 280, 30}, kLT, bold, 18,
                           Translations::kColorLibraries());
  ReloadLibraries = button(QStringLiteral("ReloadLibraries"), parentOn(kLocalPage), {20, 110, 280, 40}, kLT);
  connect(ReloadLibraries, &SimpleButton::Pressed, this, &LibraryLookupControl::ReloadLibraries_Pressed);
  ColorList = colourList(QStringLiteral("ColorList"), {312, 162, 446, 506});
  // A colour announced here ends in ShowComparison, which needs MeasurementCompare1. That view is
  // made only in createSourceControls, so the list must not be filled before then.
  connect(ColorList, &LibraryColors::ShowColor, this, &LibraryLookupControl::ColorList_ShowColor);
  // This heading and the password field belong to the server page, although they are made among
  // the local controls. Qt's default tab order follows the order of creation, so moving them can
  // change where the Tab key leads.
  ServerLibraryListLabel3 = label(QStringLiteral("ServerLibraryListLabel3"), kServerPage, {472, 68, 284, 16}, kLT,
                                  bold, 12, Translations::kPassword());
  ServerPassword = textField(QStringLiteral("ServerPassword"), kServerPage, {472, 96, 278, 22}, kLTR);
  libraryList = place(new SpotLibraryListBox(mPortal, parentOn(kLocalPage)), QStringLiteral("libraryList"), {20, 162, 280, 506},
                      kLTB);
  libraryList->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  libraryList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  libraryList->identifier = QStringLiteral("LibraryLookup");
  libraryList->UserCanEdit = true;
  libraryList->SelectionRequired = true;
  libraryList->setRenameWaitPage(this);
  // Connected after the settings above, so a signal raised while they are made does not reach the
  // handler.
  connect(libraryList, &SpotLibraryListBox::ShowColors, this, &LibraryLookupControl::libraryList_ShowColors);
}

// The socket, the sample button, the two source buttons, the heading and the comparison view.
void LibraryLookupControl::createSourceControls() {
  // The socket gets no frame, only a name and the tool as its parent, which ends its life with the
  // tool's.
  LiveSocket = new T7NServerSocket(this);
  LiveSocket->setObjectName(QStringLiteral("LiveSocket"));
  SampleButton = button(QStringLiteral("SampleButton"), this, {20, 680, 738, 56}, kLRB);
  SampleButton->setCaption(Translations::kNoSample());
  // The size for the caption without a sample. showSample changes it to 18 for its two lines, and
  // SampleButton_Pressed goes back to 28, so the two places must agree.
  SampleButton->setFontSize(28);
  SampleButton->setAlignment(SimpleButton::Center);
  SampleButton->setSquare(true);
  connect(SampleButton, &SimpleButton::Pressed, this, &LibraryLookupControl::SampleButton_Pressed);
  // The index is also the page number: 0 is kLocalPage and 1 is kServerPage. The buttons start at
  // 254 and 254 + 192 = 446; with a width of 180 that leaves 12 between them.
  for (int index : {0, 1}) {
    auto* source = place(new CanvasButton(this), QStringLiteral("LibrarySource"), {254 + 192 * index, 0, 180, 40}, kLT);
    // Font, size and text colour last only until the button opens: LibrarySource_Opening then sets
    // Arial Narrow at 18 and the theme's text colour. The two selection colours are not replaced
    // there.
    source->FontName = QStringLiteral("Arial");
    source->FontSize = 26;
    source->Alignment = CanvasButton::Left;
    source->selectedBackgroundColor = plain(Qt::black);
    source->SelectedColor = plain(Qt::black);
    source->TextColor = plain(Qt::black);
    source->setFocusPolicy(Qt::NoFocus);
    // Both buttons run this, and each sets the panel to the stored page and marks itself if it is
    // that page. With 1 stored, button 0 stays unmarked, button 1 is marked, and the panel shows
    // page 1 whichever opens first. The index is captured by value because the handler outlives
    // the loop.
    connect(source, &CanvasButton::Opening, this, [this, index] { LibrarySource_Opening(index); });
    connect(source, &CanvasButton::Tapped, this, [this, index] { LibrarySource_Tapped(index); });
    // LibrarySource_Opening and markSource use this entry without a check, so it has to be filled
    // before either button opens or is tapped.
    LibrarySource[size_t(index)] = source;
  }
  LibraryListTitle2 = label(QStringLiteral("LibraryListTitle2"), kOnTool, {13, 10, 219, 30}, kLT,
                            QStringLiteral("Arial Bold"), 18, Translations::kLibrarySource());
  // Taller than its own design; its top frames and graphs take the difference.
  MeasurementCompare1 = place(new MeasurementCompare(this), QStringLiteral("MeasurementCompare1"), {774, 20, 706, 716},
                              kTRB);
  MeasurementCompare1->setFocusPolicy(Qt::NoFocus);
}

void LibraryLookupControl::connectServerHandlers() {
  connect(ReloadServerLibraryButton, &SimpleButton::Pressed, this,
          &LibraryLookupControl::ReloadServerLibraryButton_Pressed);
  connect(SelectedServerAddress, &OrvelTextField::TextChanged, this,
          &LibraryLookupControl::SelectedServerAddress_TextChanged);
  connect(serverUserName, &OrvelTextField::TextChanged, this, &LibraryLookupControl::serverUserName_TextChanged);
  connect(ServerPassword, &OrvelTextField::TextChanged, this, &LibraryLookupControl::ServerPassword_TextChanged);
  // Return in the password lists the server's libraries, as the reload button does, once an
  // address and a user name are there to sign in with.
  connect(ServerPassword, &OrvelTextField::enterPressed, this, [this] {
    // Only the address and the user name are tested, so an empty password does not hold the
    // request back. Going through the button keeps a single path for both ways of asking.
    if (!SelectedServerAddress->getText().isEmpty() && !serverUserName->getText().isEmpty())
      ReloadServerLibraryButton->Press();
  });
  connect(serverSearchcolor, &OrvelTextField::TextChanged, this, &LibraryLookupControl::serverSearchcolor_TextChanged);
  // This signal carries no row and is also sent when a selection is cleared, so the handler has to
  // read the list itself and allow for no choice.
  connect(serverLibraryList, &QListWidget::itemSelectionChanged, this,
          &LibraryLookupControl::serverLibraryList_SelectionChanged);
  connect(Servers, &popupServerList::ServerSelected, this, &LibraryLookupControl::Servers_ServerSelected);
  // Unlike a change of selection, a press is also reported on the row already selected, so the
  // same colour can be asked for again. Only the row is passed on, and the handler's result is not
  // used.
  connect(ServerColorLIst, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& index) { ServerColorLIst_CellPressed(index.row()); });
  // The socket's answers arrive as signals, apart from the call that asked for them. The tool is
  // the receiver, so Qt drops these connections when it is destroyed.
  connect(LiveSocket, &T7NServerSocket::GotLibraries, this, &LibraryLookupControl::LiveSocket_GotLibraries);
  connect(LiveSocket, &T7NServerSocket::GotColors, this, &LibraryLookupControl::LiveSocket_GotColors);
  connect(LiveSocket, &T7NServerSocket::CannotReachServer, this, &LibraryLookupControl::LiveSocket_CannotReachServer);
  connect(LiveSocket, &T7NServerSocket::GotReference, this, &LibraryLookupControl::LiveSocket_GotReference);
  connect(LiveSocket, &T7NServerSocket::LoginResult, this, &LibraryLookupControl::LiveSocket_LoginResult);
  connect(LiveSocket, &T7NServerSocket::Denied, this, &LibraryLookupControl::LiveSocket_Denied);
  connect(LiveSocket, &T7NServerSocket::PermissionError, this, &LibraryLookupControl::LiveSocket_PermissionError);
}
