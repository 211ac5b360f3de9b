// The builder's layout: its own properties and the four steps that make its controls, each at
// its designed place, with its texts and its handlers; then the keyboard order.
#include <QLineEdit>
#include <QSlider>

#include "colour/T7NGUI.h"
#include "controls/CMYKField.h"
#include "controls/CanvasButton.h"
#include "controls/CheckboxLists.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/OutlinedLineEdit.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "platform/Fonts.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "library_server/T7NServerSocket.h"
#include "cloud_libraries/TintoryLibraryList.h"
#include "library_server/popupServerList.h"
#include "colour_bar_store/ColorBarStore.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
// These are the edge sets that place hands on unchanged to LockingLayout::lock. The letters name
// the edges, so kTRB is top, right and bottom. A lock belongs with the frame beside it: the lists
// that run down to the foot of a page carry a bottom lock, the one-line titles do not.
constexpr ColorBarBuilder::Locks kLT = L::LockLeft | L::LockTop;
constexpr ColorBarBuilder::Locks kLTB = L::LockLeft | L::LockTop | L::LockBottom;
constexpr ColorBarBuilder::Locks kLTR = L::LockLeft | L::LockTop | L::LockRight;
constexpr ColorBarBuilder::Locks kTR = L::LockTop | L::LockRight;
constexpr ColorBarBuilder::Locks kTRB = L::LockTop | L::LockRight | L::LockBottom;
constexpr ColorBarBuilder::Locks kLB = L::LockLeft | L::LockBottom;
constexpr ColorBarBuilder::Locks kAll = L::LockAll;
// Not a page index: parentOn tests for it before it asks the page panel, so a control given -1
// becomes a child of the builder itself and stays in view whichever page is shown.
constexpr int kOnBuilder = -1;

// The layouts give colours as plain RGB; the controls' openings put theme colours in their place.
std::shared_ptr<const T7NGUI::ColorGroup> plain(const QColor& colour) {
  // Each call makes a new group, so giving one control another colour leaves the others alone. The
  // group is const to whoever holds it, so a theme colour has to come in by replacing the pointer,
  // not by changing the group it points to.
  return std::make_shared<T7NGUI::ColorGroup>(colour);
}

// Field colours the layout gives, held in either appearance until something replaces them.
void colourField(QWidget* field, const QColor& background, const QColor& text) {
  // The palette is changed in a copy of the field's own, so its other roles stay as they were, and
  // nothing shows until setPalette hands the copy back.
  QPalette palette = field->palette();
  // The two roles go together: with the base alone fixed to white, the light text of a dark
  // appearance would be lost on it. Without a colour group named, setColor covers the active,
  // inactive and disabled states alike, so the field keeps these colours when its window is in the
  // background.
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Text, text);
  field->setPalette(palette);
}

// Puts `second` right after `first` in the keyboard order. Qt orders only widgets that take the
// focus themselves, but a text field's container hands it to its inner field and must move with
// it: left behind, the keyboard would reach the field a second time through the container. Such
// a container is lent a focus policy for the move; setting one passes it on to the inner field,
// so each policy is put back, container first.
void placeInTabOrder(QWidget* first, QWidget* second) {
  // Holds every policy as it was before the first change. It has to be filled before a container
  // is lent a policy, because the lending alters the inner field's policy as well.
  QList<std::pair<QWidget*, Qt::FocusPolicy>> policies;
  for (QWidget* widget : {first, second}) {
    // Follows the focus proxies to the end, so a text field gives two entries, the container and
    // then its inner field, while a plain slider gives one. The order of the entries matters when
    // they are put back.
    for (QWidget* taker = widget; taker; taker = taker->focusProxy()) policies.append({taker, taker->focusPolicy()});
    // Only a container qualifies: a widget that takes no focus but names a proxy that may. A
    // widget with neither a policy nor a proxy is left alone, since it has no place in the
    // keyboard order.
    if (widget->focusPolicy() == Qt::NoFocus && widget->focusProxy()) widget->setFocusPolicy(Qt::StrongFocus);
  }
  // Has to stand between the lending and the putting back. Before the one, Qt would pass over the
  // container; after the other, it would do so again.
  QWidget::setTabOrder(first, second);
  // Runs in the order recorded. Take a container with NoFocus around a field with StrongFocus:
  // restoring the container sets the field to NoFocus too, and the field's own entry then returns
  // it to StrongFocus. The other way round, the field would end on NoFocus and the keyboard could
  // not reach it.
  for (const auto& [widget, policy] : policies) widget->setFocusPolicy(policy);
}

}  // namespace

void ColorBarBuilder::_Layout() {
  // The frames in the creation steps are coordinates on a builder of this size. They reach as far
  // as x 1100 and y 662, both at the save button: 946 + 154 and 602 + 60.
  resize(kDesignSize);
  // White is given, but the builder paints no background: the host's shows through.
  setAutoFillBackground(false);
  // The builder is no stop for the keyboard itself; the focus goes to its controls, in the order
  // that orderKeyboardFocus sets.
  setFocusPolicy(Qt::NoFocus);
}

// The steps build on each other. The first makes the page panel, and a control for a page can only
// be made once parentOn can ask that panel for its page. Within a step the order of creation is
// also the stacking order of sibling widgets, so moving a control may change which one lies on top
// where two frames overlap.
void ColorBarBuilder::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  _CreateControls3();
  // Comes last because it names controls from every step before it, and Qt can order only widgets
  // that exist.
  orderKeyboardFocus();
}

// --- Helpers that make one kind of control ---------------------------------------------------

template <class Object>
Object* ColorBarBuilder::registered(Object* object, const QString& name, int index) {
  // The object name alone does not identify a member of a control set: the four PrimarySelection
  // buttons all carry the same one. The registry key adds the index, so the third of them is filed
  // under PrimarySelection and 2. The key uses the exact text given, capitals included.
  object->setObjectName(name);
  mRegistry.insert({name, index}, object);
  return object;
}

// Does the work common to every placed widget. The control must already have its parent, and that
// parent must be the builder or lie inside it, because the frame is converted through the parent's
// position on the builder.
template <class Control>
Control* ColorBarBuilder::place(Control* control, const QString& name, const QRect& frame, Locks locks, int index) {
  registered(control, name, index);
  // Frames are given on the builder but a child's geometry counts from its parent, so the parent's
  // offset is taken off. For a page whose corner lies at (257, 111), a frame at (454, 138) becomes
  // (197, 27). For a child of the builder the offset is (0, 0) and the frame stays as it is. The
  // size never changes.
  control->setGeometry(frame.translated(-control->parentWidget()->mapTo(this, QPoint(0, 0))));
  LockingLayout::lock(control, locks);
  return control;
}

// A page index needs PagePanel1 to exist already, so in the first creation step no page control
// may be made ahead of the panel. Only kOnBuilder works without it.
QWidget* ColorBarBuilder::parentOn(int page) { return page == kOnBuilder ? this : PagePanel1()->page(page); }

// One line, left-aligned. The layouts' black is the framework's default text colour, which
// follows the appearance, so that no title is black on the dark panel.
ThemeLabel* ColorBarBuilder::label(const QString& name, int page, const QRect& frame, Locks locks, const QString& face,
                                   int size, const QString& text) {
  // The parent goes in with the constructor because place reads it to convert the frame; a label
  // made without one would leave place nothing to measure from.
  auto* title = new ThemeLabel(parentOn(page), text, Fonts::font(face, size), Qt::AlignLeft | Qt::AlignVCenter);
  title->setTextColor(T7NGUI::SmartBlack());
  return place(title, name, frame, locks);
}

// Outlined, rounded and not bold, at the button's own font size; its Opening gives the caption.
SimpleButton* ColorBarBuilder::button(const QString& name, int page, const QRect& frame, Locks locks) {
  auto* pushButton = place(new SimpleButton(parentOn(page)), name, frame, locks);
  pushButton->setBold(false);
  pushButton->setFontSize(0);
  // A default that callers may replace once they have the button: the two on the cloud-service
  // page turn it to Center after this returns.
  pushButton->setAlignment(SimpleButton::Left);
  return pushButton;
}

// Several tints may be ticked; rows are added when the list opens.
CheckBoxListMultiple* ColorBarBuilder::tintList(const QString& name, int page, const QRect& frame, Locks locks) {
  auto* tints = place(new CheckBoxListMultiple(parentOn(page)), name, frame, locks);
  tints->setFont(Fonts::font(QStringLiteral("Arial"), 18));
  // At 40 a row, the 446 high SelectedTints list has room for eleven whole rows; beyond that the
  // vertical scroll bar appears. The horizontal bar is off for good, so a caption has to fit the
  // list's width.
  tints->setDefaultRowHeight(40);
  // No frame is the default for these lists. The grey page's list gets a styled one back after
  // this method returns.
  tints->setFrameShape(QFrame::NoFrame);
  tints->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return tints;
}

OrvelTextField* ColorBarBuilder::textField(const QString& name, int page, const QRect& frame, Locks locks) {
  auto* field = place(new OrvelTextField(parentOn(page)), name, frame, locks);
  // Most of these fields take addresses, user names, passwords or search text, where marking a
  // word as misspelt helps nobody. The ad hoc patch name switches the checking on again for
  // itself.
  field->setAllowsSpellChecking(false);
  return field;
}

// The framework's own bordered field in white with black text, hinting "Search" while empty.
QLineEdit* ColorBarBuilder::searchField(const QString& name, int page, const QRect& frame, Locks locks) {
  auto* field = place(new OutlinedLineEdit(parentOn(page)), name, frame, locks);
  // This field is an OutlinedLineEdit, not the OrvelTextField that textField makes, so its callers
  // listen to QLineEdit::textChanged instead of TextChanged.
  colourField(field, Qt::white, Qt::black);
  field->setPlaceholderText(Translations::kSearch());
  field->setFont(Fonts::font(QStringLiteral("Arial"), 20));
  return field;
}

// A round ink swatch of the build page.
RoundRectangle* ColorBarBuilder::swatch(const QString& name, const QRect& frame) {
  auto* oval = place(new RoundRectangle(parentOn(kBuildPage)), name, frame, kLT);
  oval->BorderColor = plain(Qt::black);
  // White stands for no ink, in keeping with the sliders and value fields, which all start at 0.
  oval->FillColor = plain(Qt::white);
  oval->BorderThickness = 1;
  // Taken from the frame instead of written as a number, so the corner keeps to the width: 22 for
  // the four swatches, which are 22 by 22.
  oval->CornerSize = frame.width();
  return oval;
}

QSlider* ColorBarBuilder::inkSlider(const QString& name, const QRect& frame) {
  auto* slider = place(new QSlider(Qt::Horizontal, parentOn(kBuildPage)), name, frame, kLT);
  // Whole percentages of ink, both ends included. QSlider by itself stops at 99, so without this
  // line full ink could not be chosen.
  slider->setRange(0, 100);
  // The callers connect valueChanged only after this method has returned, so setting the start
  // value runs no handler while other controls of the page are still to be made.
  slider->setValue(0);
  slider->setSingleStep(1);
  // Five page steps cross the whole range, from 0 to 100; the arrow keys move by 1.
  slider->setPageStep(20);
  // With tracking on, valueChanged comes throughout a drag and not just at its end, so the
  // handlers run many times for one movement and should stay quick.
  slider->setTracking(true);
  slider->setTickPosition(QSlider::NoTicks);
  return slider;
}

CMYKField* ColorBarBuilder::inkValue(const QString& name, const QString& ink, const QRect& frame) {
  auto* field = place(new CMYKField(parentOn(kBuildPage)), name, frame, kLT);
  // One handler serves all four inks, so the lambda adds which field refused the text and the
  // ink's translated name. Both are captured by value, because the parameter is gone by the time
  // the signal comes; the field is the sender itself and so exists whenever this runs.
  connect(field, &CMYKField::Refused, this, [this, field, ink](const QString& typed) { inkValue_Refused(field, ink, typed); });
  colourField(field, Qt::white, Qt::black);
  field->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  // Matches the slider's start at 0. ValueChanged is connected by the caller after this method
  // returns, so the first text does not set off the value handler.
  field->setText(QStringLiteral("0"));
  return field;
}

// A member of a control set of toggle buttons; its title and style come when it opens.
CanvasButton* ColorBarBuilder::inkButton(const QString& name, int index, int page, const QRect& frame) {
  auto* toggle = new CanvasButton(parentOn(page));
  // The index goes into the registry key with the name. Without it the members of one set would
  // all be filed under the same key.
  place(toggle, name, frame, kLT, index);
  toggle->selectedBackgroundColor = plain(Qt::black);
  toggle->SelectedColor = plain(Qt::black);
  toggle->TextColor = plain(Qt::black);
  // These toggles stay out of the keyboard order, which is why orderKeyboardFocus does not list
  // them. A click on one leaves the focus where it was, for example in a text field.
  toggle->setFocusPolicy(Qt::NoFocus);
  return toggle;
}

// --- The four creation steps -----------------------------------------------------------------

// The patch-type column, the page panel, and the first controls of the ad hoc spot, primary,
// overprint and build pages.
void ColorBarBuilder::_CreateControls0() {
  // Its lower edge, 128 + 462 = 590, is also that of the page panel, 111 + 479. The buttons along
  // the bottom start at 602, which leaves a gap of 12 below both.
  auto* types = place(new CheckboxList(this), QStringLiteral("AdditionType"), {20, 128, 232, 462}, kLTB);
  types->setFont(Fonts::font(QStringLiteral("Arial"), 18));
  types->setDefaultRowHeight(40);
  types->setFrameShape(QFrame::NoFrame);
  types->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  types->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(types, &CheckboxList::Opening, this, &ColorBarBuilder::AdditionType_Opening);
  connect(types, &QListWidget::itemSelectionChanged, this, &ColorBarBuilder::AdditionType_SelectionChanged);
  label(QStringLiteral("patchTypeLabel"), kOnBuilder, {20, 0, 200, 28}, kLT, QStringLiteral("Arial Bold"), 18,
        Translations::kPatchType());
  // The panel's constructor and place both need this rectangle, so it is named once: they must not
  // drift apart. It is on the builder's coordinates, like every frame here.
  const QRect pages(257, 111, 843, 479);
  auto* panel = place(new PagePanel(this, kPageCount, pages), QStringLiteral("PagePanel1"), pages, kAll);
  // Connected after the constructor has finished, so whatever page the panel makes current while
  // it is being built does not reach PagePanel1_PanelChanged, which might look for controls that
  // do not exist yet.
  connect(panel, &QStackedWidget::currentChanged, this, &ColorBarBuilder::PagePanel1_PanelChanged);

  label(QStringLiteral("AdHocLabel1"), kAdHocPage, {257, 111, 369, 22}, kLT, QStringLiteral("Arial Bold"), 16,
        Translations::kOptionalPatchName());
  auto* adHoc = textField(QStringLiteral("adHocName"), kAdHocPage, {257, 145, 349, 30}, kLT);
  adHoc->setHintText(Translations::kReference());
  // Undoes the default of textField, for this name is free text.
  adHoc->setAllowsSpellChecking(true);

  // The index sets both the button's identity and its row: 0 lies at y 138, 1 at 178, 2 at 218 and
  // 3 at 258, each directly below the one before.
  for (int index = 0; index < 4; ++index) {
    CanvasButton* ink =
        inkButton(QStringLiteral("PrimarySelection"), index, kPrimaryPage, {257, 138 + 40 * index, 172, 40});
    // The index is captured by value because the handler runs long after the loop has ended; a
    // reference would point at a variable that is gone.
    connect(ink, &CanvasButton::Opening, this, [this, index] { PrimarySelection_Opening(index); });
    connect(ink, &CanvasButton::Tapped, this, [this, index] { PrimarySelection_Tapped(index); });
  }
  label(QStringLiteral("PrntingInkLabel1"), kPrimaryPage, {454, 111, 252, 22}, kLT, QStringLiteral("Arial Bold"), 16,
        Translations::kTints());
  label(QStringLiteral("PrntingInkLabel2"), kPrimaryPage, {257, 349, 172, 22}, kLT, QStringLiteral("Arial Bold"), 16,
        Translations::kQuickSelection());
  // Made from last to first, yet the place follows the index and not the turn: 0 is still the top
  // button at y 138 and 2 the lowest at 218. Only the order among the page's child widgets is
  // reversed.
  for (int index = 2; index >= 0; --index) {
    CanvasButton* overprint =
        inkButton(QStringLiteral("Overprint"), index, kOverprintPage, {257, 138 + 40 * index, 172, 40});
    connect(overprint, &CanvasButton::Opening, this, [this, index] { Overprint_Opening(index); });
    connect(overprint, &CanvasButton::Tapped, this, [this, index] { Overprint_Tapped(index); });
  }
  label(QStringLiteral("PrntingInkLabel3"), kOverprintPage, {257, 111, 459, 28}, kLT, QStringLiteral("Arial Bold"), 16,
        Translations::kOverprint());
  // Can be called here because the panel and its build page were made above.
  createBuildEditor();
}

// The preview, the name and, per ink, a label, a slider and a value field, made in the
// designed order (the value fields of magenta and yellow before their sliders).
void ColorBarBuilder::createBuildEditor() {
  auto* preview =
      place(new RoundRectangle(parentOn(kBuildPage)), QStringLiteral("BuildSimulation"), {257, 111, 411, 58}, kLT);
  preview->BorderColor = plain(Qt::black);
  preview->BorderThickness = 2;
  preview->FillColor = plain(Qt::white);
  preview->CornerSize = 40;
  auto* name = textField(QStringLiteral("BuildName"), kBuildPage, {257, 226, 411, 30}, kLT);
  name->setHintText(Translations::kReference());
  const QString bold = QStringLiteral("Arial Bold");
  label(QStringLiteral("AdHocLabel2"), kBuildPage, {257, 196, 411, 22}, kLT, bold, 16,
        Translations::kOptionalPatchName());

  // The labels and sliders of the four inks stand in rows 42 apart: cyan at 283, magenta at 325,
  // yellow at 367 and black at 409. A row that moves has to take its label, slider, value field
  // and swatch along, and the swatches are made in createSecondGroupLists.
  label(QStringLiteral("CyanLabel"), kBuildPage, {307, 283, 80, 30}, kLT, bold, 16, Translations::kCyan());
  // The handler also runs when code moves the slider to another value, not just when the user
  // drags it. Setting the value it already has raises nothing, which lets a slider and a field
  // that update each other come to rest.
  connect(inkSlider(QStringLiteral("CyanSlider"), {399, 283, 155, 30}), &QSlider::valueChanged, this,
          &ColorBarBuilder::CyanSlider_ValueChanged);
  connect(inkValue(QStringLiteral("CyanValue"), Translations::kCyan(), {588, 283, 80, 30}), &CMYKField::ValueChanged, this,
          &ColorBarBuilder::CyanValue_ValueChanged);
  connect(inkValue(QStringLiteral("MagentaValue"), Translations::kMagenta(), {588, 325, 80, 30}), &CMYKField::ValueChanged, this,
          &ColorBarBuilder::MagentaValue_ValueChanged);
  connect(inkValue(QStringLiteral("YellowValue"), Translations::kYellow(), {588, 369, 80, 30}), &CMYKField::ValueChanged, this,
          &ColorBarBuilder::YellowValue_ValueChanged);
  connect(inkSlider(QStringLiteral("MagentaSlider"), {399, 325, 155, 30}), &QSlider::valueChanged, this,
          &ColorBarBuilder::MagentaSlider_ValueChanged);
  label(QStringLiteral("MagentaLabel"), kBuildPage, {307, 325, 80, 30}, kLT, bold, 16, Translations::kMagenta());
  label(QStringLiteral("YellowLabel"), kBuildPage, {307, 367, 80, 30}, kLT, bold, 16, Translations::kYellow());
  connect(inkSlider(QStringLiteral("YellowSlider"), {399, 367, 155, 30}), &QSlider::valueChanged, this,
          &ColorBarBuilder::YellowSlider_ValueChanged);
  connect(inkValue(QStringLiteral("BlackValue"), Translations::kBlack(), {588, 409, 80, 30}), &CMYKField::ValueChanged, this,
          &ColorBarBuilder::BlackValue_ValueChanged);
  connect(inkSlider(QStringLiteral("BlackSlider"), {399, 409, 155, 30}), &QSlider::valueChanged, this,
          &ColorBarBuilder::BlackSlider_ValueChanged);
  label(QStringLiteral("BlackLabel"), kBuildPage, {307, 409, 80, 30}, kLT, bold, 16, Translations::kBlack());
}

// The rest of the substrate, library colour, primary, grey, build, saved colour bar and server
// pages.
void ColorBarBuilder::_CreateControls1() {
  createSecondGroupLists();
  createSecondGroupButtons();
}

// The lists, headings and swatches, in the designed order.
void ColorBarBuilder::createSecondGroupLists() {
  const QString bold = QStringLiteral("Arial Bold");
  auto* colours =
      place(new LibraryColors(parentOn(kLibraryPage)), QStringLiteral("ColorList"), {576, 205, 317, 385}, kAll);
  colours->setFont(Fonts::font(bold, 18));
  colours->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Ctrl and Shift can add further colours to the selection. Of the three colour lists, this is
  // the one for which the layout sets a mode; those of the server and cloud-service pages keep
  // what their class gives them.
  colours->setSelectionMode(QAbstractItemView::ExtendedSelection);
  colours->setSelectionRequired(true);
  connect(colours, &LibraryColors::ShowColor, this, &ColorBarBuilder::ColorList_ShowColor);
  auto* search = textField(QStringLiteral("searchColor"), kLibraryPage, {576, 153, 317, 40}, kLTR);
  search->setHintText(Translations::kSearch());
  connect(search, &OrvelTextField::TextChanged, this, &ColorBarBuilder::searchColor_TextChanged);
  label(QStringLiteral("LibraryListTitle1"), kLibraryPage, {576, 111, 317, 30}, kLTR, bold, 18,
        Translations::kColorReferences());
  label(QStringLiteral("LibraryListTitle"), kLibraryPage, {257, 111, 307, 30}, kLT, bold, 18,
        Translations::kColorLibraries());
  ThemeLabel* note = label(QStringLiteral("Description1"), kSubstratePage, {257, 111, 660, 212}, kLT,
                           QStringLiteral("Arial"), 14, kRelativeSubstrateNote());
  // A label is made for a single line, but this note is a paragraph in a frame 660 wide and 212
  // high, so wrapping has to be turned on afterwards.
  note->setWordWrap(true);
  label(QStringLiteral("PrntingInkLabel"), kPrimaryPage, {257, 111, 172, 29}, kLT, bold, 16,
        Translations::kPrintingink());
  CheckBoxListMultiple* grays = tintList(QStringLiteral("GrayPatches"), kGrayPage, {481, 141, 378, 449}, kLTB);
  // Replaces the frameless look that tintList has just set; the visible border sets the long list
  // of greys apart from the buttons beside it.
  grays->setFrameShape(QFrame::StyledPanel);
  connect(grays, &CheckBoxListMultiple::Opening, this, &ColorBarBuilder::GrayPatches_Opening);
  connect(grays, &CheckBoxListMultiple::SelectionCountChanged, this,
          &ColorBarBuilder::GrayPatches_SelectionCountChanged);
  label(QStringLiteral("PrntingInkLabel6"), kGrayPage, {257, 183, 172, 22}, kLT, bold, 16,
        Translations::kQuickSelection());
  auto* substrate =
      place(new CheckboxList(parentOn(kSubstratePage)), QStringLiteral("SubstrateType"), {257, 335, 349, 137}, kLT);
  substrate->setFont(Fonts::font(QStringLiteral("Arial"), 18));
  // At 40 a row, the 137 high list shows three whole rows with 17 left over. Both scroll bars are
  // off, so a fourth row would be cut short with no bar to show that there is more; adding one
  // means a taller frame.
  substrate->setDefaultRowHeight(40);
  substrate->setFrameShape(QFrame::NoFrame);
  substrate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  substrate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(substrate, &CheckboxList::Opening, this, &ColorBarBuilder::SubstrateType_Opening);
  connect(substrate, &QListWidget::itemSelectionChanged, this, &ColorBarBuilder::SubstrateType_SelectionChanged);
  // The swatches belong to the ink rows that createBuildEditor makes. They end at x 295, just left
  // of the labels at 307.
  swatch(QStringLiteral("Cyan"), {273, 291, 22, 22});
  swatch(QStringLiteral("Magenta"), {273, 333, 22, 22});
  swatch(QStringLiteral("Yellow"), {273, 375, 22, 22});
  swatch(QStringLiteral("Black"), {273, 414, 22, 22});
  label(QStringLiteral("PrntingInkLabel5"), kGrayPage, {481, 111, 252, 28}, kLT, bold, 16,
        Translations::kCMYGrayPatches());
  CheckBoxListMultiple* tints = tintList(QStringLiteral("SelectedTints"), kPrimaryPage, {454, 138, 252, 446}, kLTB);
  connect(tints, &CheckBoxListMultiple::Opening, this, &ColorBarBuilder::SelectedTints_Opening);
  connect(tints, &CheckBoxListMultiple::SelectionCountChanged, this,
          &ColorBarBuilder::SelectedTints_SelectionCountChanged);
}

// The quick-selection buttons and the rest of the library colour, saved colour bar and server
// pages, in the designed order.
void ColorBarBuilder::createSecondGroupButtons() {
  label(QStringLiteral("LibraryListTitle2"), kLibraryPage, {906, 111, 168, 30}, kTR, QStringLiteral("Arial Bold"), 18,
        Translations::kTints());
  // Takes the two handlers as member pointers, so each call below names a button's place and its
  // behaviour together. It fits only buttons whose handlers belong to the builder and take no
  // arguments; others are made with button and connected by hand. The name must be plain Latin-1,
  // as QLatin1String reads it byte by byte.
  const auto pushButton = [this](const char* name, int page, const QRect& frame, Locks locks,
                                 void (ColorBarBuilder::*opening)(), void (ColorBarBuilder::*pressed)()) {
    SimpleButton* made = button(QLatin1String(name), page, frame, locks);
    connect(made, &SimpleButton::Opening, this, opening);
    connect(made, &SimpleButton::Pressed, this, pressed);
    return made;
  };
  pushButton("TenStep", kPrimaryPage, {257, 383, 172, 40}, kLT, &ColorBarBuilder::TenStep_Opening,
             &ColorBarBuilder::TenStep_Pressed);
  pushButton("ClearPrimarySelection", kPrimaryPage, {257, 435, 172, 40}, kLT,
             &ColorBarBuilder::ClearPrimarySelection_Opening, &ColorBarBuilder::ClearPrimarySelection_Pressed);
  pushButton("ReloadLibraries", kLibraryPage, {257, 153, 307, 40}, kLT, &ColorBarBuilder::ReloadLibraries_Opening,
             &ColorBarBuilder::ReloadLibraries_Pressed);
  pushButton("selectGray10Pct", kGrayPage, {257, 217, 212, 40}, kLT, &ColorBarBuilder::selectGray10Pct_Opening,
             &ColorBarBuilder::selectGray10Pct_Pressed);
  pushButton("SelectGrayClear", kGrayPage, {257, 321, 212, 40}, kLT, &ColorBarBuilder::SelectGrayClear_Opening,
             &ColorBarBuilder::SelectGrayClear_Pressed);
  pushButton("selectGrayQuarter", kGrayPage, {257, 269, 212, 40}, kLT, &ColorBarBuilder::selectGrayQuarter_Opening,
             &ColorBarBuilder::selectGrayQuarter_Pressed);
  pushButton("clearCMYKTints", kPrimaryPage, {257, 487, 172, 40}, kLT, &ColorBarBuilder::clearCMYKTints_Opening,
             &ColorBarBuilder::clearCMYKTints_Pressed);
  // The one call here that uses the returned button: it starts disabled, while the others can be
  // pressed from the start.
  pushButton("DeleteColorBarButton", kColorBarPage, {414, 550, 91, 40}, kLB,
             &ColorBarBuilder::DeleteColorBarButton_Opening, &ColorBarBuilder::DeleteColorBarButton_Pressed)
      ->setEnabled(false);
  pushButton("importColorBar", kColorBarPage, {277, 550, 125, 40}, kLB, &ColorBarBuilder::importColorBar_Opening,
             &ColorBarBuilder::importColorBar_Pressed);
  createServerAddressControls();
}

// The address of the colour-library server, its saved-server chooser and its library list.
void ColorBarBuilder::createServerAddressControls() {
  label(QStringLiteral("ServerLibraryListLabel1"), kServerPage, {257, 111, 219, 16}, kLT, QStringLiteral("Arial Bold"),
        12, Translations::kServerAddress());
  auto* address = textField(QStringLiteral("SelectedServerAddress"), kServerPage, {257, 139, 271, 28}, kLT);
  connect(address, &OrvelTextField::TextChanged, this, &ColorBarBuilder::SelectedServerAddress_TextChanged);
  auto* servers = place(new popupServerList(parentOn(kServerPage)), QStringLiteral("Servers"), {541, 143, 23, 20}, kLT);
  servers->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  connect(servers, &popupServerList::ServerSelected, this, &ColorBarBuilder::Servers_ServerSelected);
  // Its caption comes from the Opening handler, so unlike the matching button of the cloud-service
  // page it is given none here.
  SimpleButton* list = button(QStringLiteral("ReloadServerLibraryButton"), kServerPage, {258, 212, 306, 40}, kLT);
  connect(list, &SimpleButton::Opening, this, &ColorBarBuilder::ReloadServerLibraryButton_Opening);
  connect(list, &SimpleButton::Pressed, this, &ColorBarBuilder::ReloadServerLibraryButton_Pressed);
  auto* libraries =
      place(new ListBox(parentOn(kServerPage)), QStringLiteral("serverLibraryList"), {257, 264, 307, 326}, kLTB);
  libraries->setFont(Fonts::font(QStringLiteral("Arial "), 12));
  libraries->setDefaultRowHeight(45);
  libraries->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  libraries->setSelectionRequired(true);
  // The selection signal comes for every change, including one made by code and one that leaves
  // nothing selected, so the handler cannot count on a chosen row.
  connect(libraries, &QListWidget::itemSelectionChanged, this, &ColorBarBuilder::serverLibraryList_SelectionChanged);
}

// The rest of the server page, the saved colour bar page and the cloud-service page, the
// library list and tints of the library colour page, and the title and description above the
// pages.
void ColorBarBuilder::_CreateControls2() {
  createThirdGroupServerAndColorBars();
  createThirdGroupCloudService();
  // The bars' portal state is the one whose workspace libraries the builder offers.
  auto* libraries = place(new SpotLibraryListBox(mColorBars.portal(), parentOn(kLibraryPage)),
                          QStringLiteral("libraryList"), {257, 204, 307, 385}, kLTB);
  libraries->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  libraries->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  libraries->UserCanEdit = false;
  libraries->SelectionRequired = true;
  libraries->setHorizontalGridLines(true);
  connect(libraries, &SpotLibraryListBox::ShowColors, this, &ColorBarBuilder::libraryList_ShowColors);
  // This title and the description below it are children of the builder, not of a page, so they
  // stay in view as the pages change. They lie at y 0 to 105, clear of the panel that starts at
  // 111.
  label(QStringLiteral("SelectionTypeLabel"), kOnBuilder, {257, 0, 662, 28}, kLT, QStringLiteral("Arial Bold"), 18,
        Translations::kNoSelection());
  ThemeLabel* description = label(QStringLiteral("Description"), kOnBuilder, {257, 40, 823, 65}, kLTR,
                                  QStringLiteral("Arial"), 14, Translations::kSelectPatchType());
  // The frame is 65 high to hold several lines, which the label shows only when it may wrap.
  description->setWordWrap(true);
}

// From the server's search field to the library colour page's tint list, in the designed order.
void ColorBarBuilder::createThirdGroupServerAndColorBars() {
  const QString bold = QStringLiteral("Arial Bold");
  QLineEdit* search = searchField(QStringLiteral("serverSearchcolor"), kServerPage, {576, 212, 319, 40}, kLTR);
  // textChanged comes for text set by code as well as for typing, so clearing the field from code
  // runs the search handler too. textEdited would report typing alone.
  connect(search, &QLineEdit::textChanged, this, &ColorBarBuilder::serverSearchcolor_TextChanged);
  auto* colours =
      place(new LibraryColors(parentOn(kServerPage)), QStringLiteral("ServerColorLIst"), {576, 264, 318, 326}, kAll);
  colours->setFont(Fonts::font(bold, 18));
  colours->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(colours, &LibraryColors::ShowColor, this, &ColorBarBuilder::ServerColorLIst_ShowColor);
  label(QStringLiteral("LibraryListTitle5"), kServerPage, {909, 170, 168, 30}, kTR, bold, 18, Translations::kTints());
  CheckBoxListMultiple* tints =
      tintList(QStringLiteral("ServerSelectedSpotTints"), kServerPage, {909, 212, 168, 377}, kTRB);
  connect(tints, &CheckBoxListMultiple::Opening, this, &ColorBarBuilder::ServerSelectedSpotTints_Opening);
  connect(tints, &CheckBoxListMultiple::SelectionCountChanged, this,
          &ColorBarBuilder::ServerSelectedSpotTints_SelectionCountChanged);
  label(QStringLiteral("ServerLibraryListLabel2"), kServerPage, {576, 115, 322, 16}, kLTR, bold, 12,
        Translations::KUSERNAME());
  OrvelTextField* user = textField(QStringLiteral("serverUserName"), kServerPage, {576, 139, 319, 28}, kLTR);
  connect(user, &OrvelTextField::TextChanged, this, &ColorBarBuilder::serverUserName_TextChanged);
  OrvelTextField* password = textField(QStringLiteral("ServerPassword"), kServerPage, {906, 139, 171, 28}, kTR);
  connect(password, &OrvelTextField::TextChanged, this, &ColorBarBuilder::ServerPassword_TextChanged);
  // Return is the one key the handler takes, and the field raises enterPressed for it alone.
  connect(password, &OrvelTextField::enterPressed, this, [this] { ServerPassword_KeyDown(QStringLiteral("\r")); });
  OrvelTextField* filter = textField(QStringLiteral("ColorBarFilter"), kColorBarPage, {277, 131, 459, 30}, kLTR);
  filter->setHintText(Translations::kSearch());
  connect(filter, &OrvelTextField::TextChanged, this, &ColorBarBuilder::ColorBarFilter_TextChanged);
  auto* preview =
      place(new ColorBar(parentOn(kColorBarPage)), QStringLiteral("TheColorBar"), {748, 131, 332, 459}, kTRB);
  preview->setTinyRows(false);
  preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A function member instead of a signal, because the preview needs an answer back. The lambda
  // holds the bare builder pointer, which suits a preview that lives inside the builder and is not
  // handed to another owner.
  preview->GetMode = [this] { return TheColorBar_GetMode(); };
  label(QStringLiteral("ServerLibraryListLabel3"), kServerPage, {906, 111, 174, 16}, kTR, bold, 12,
        Translations::kPassword());
  auto* bars = place(new ListBox(parentOn(kColorBarPage)), QStringLiteral("colorBarList"), {277, 171, 459, 367}, kAll);
  bars->setFont(Fonts::font(QStringLiteral("Arial"), 16));
  bars->setDefaultRowHeight(45);
  bars->setHorizontalGridLines(true);
  bars->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(bars, &QListWidget::itemSelectionChanged, this, &ColorBarBuilder::colorBarList_SelectionChanged);
  // Goes on the library colour page although its neighbours here belong to others: the page
  // argument decides where a control lands, not the method that makes it.
  CheckBoxListMultiple* spotTints =
      tintList(QStringLiteral("SelectedSpotTints"), kLibraryPage, {906, 153, 168, 436}, kTRB);
  connect(spotTints, &CheckBoxListMultiple::Opening, this, &ColorBarBuilder::SelectedSpotTints_Opening);
  connect(spotTints, &CheckBoxListMultiple::SelectionCountChanged, this,
          &ColorBarBuilder::SelectedSpotTints_SelectionCountChanged);
}

// The cloud-service page, with the two list headings of the server page among its controls in
// the designed order.
void ColorBarBuilder::createThirdGroupCloudService() {
  const QString bold = QStringLiteral("Arial Bold");
  label(QStringLiteral("Label1"), kTintoryPage, {257, 111, 124, 20}, kLT, bold, 12, Translations::kEmailAddress());
  // The same word in every language.
  label(QStringLiteral("Label2"), kTintoryPage, {577, 111, 341, 20}, kLT, bold, 12, QStringLiteral("Password"));
  OrvelTextField* email = textField(QStringLiteral("TextTintoryEmail"), kTintoryPage, {257, 139, 308, 28}, kLT);
  connect(email, &OrvelTextField::TextChanged, this, &ColorBarBuilder::TextTintoryEmail_TextChanged);
  OrvelTextField* password =
      textField(QStringLiteral("TextTintoryPassword"), kTintoryPage, {577, 139, 318, 28}, kLTR);
  connect(password, &OrvelTextField::TextChanged, this, &ColorBarBuilder::TextTintoryPassword_TextChanged);
  SimpleButton* reload =
      button(QStringLiteral("ButtonReloadTintoryLibrary"), kTintoryPage, {257, 212, 308, 40}, kLT);
  // The caption is set here because no Opening handler is connected for this button to supply one
  // later. The same holds for buttonClearTintoryCache.
  reload->setCaption(Translations::kListLibraries());
  reload->setAlignment(SimpleButton::Center);
  connect(reload, &SimpleButton::Pressed, this, &ColorBarBuilder::ButtonReloadTintoryLibrary_Pressed);
  auto* colours = place(new LibraryColors(parentOn(kTintoryPage)), QStringLiteral("TintoryColors"),
                        {577, 264, 318, 326}, kAll);
  colours->setFrameShape(QFrame::StyledPanel);
  colours->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(colours, &LibraryColors::ShowColor, this, &ColorBarBuilder::TintoryColors_ShowColor);
  // These two headings stand on the server page, above the lists made in
  // createServerAddressControls and createThirdGroupServerAndColorBars. A change to those lists'
  // frames should be matched here.
  label(QStringLiteral("ServerColorReferenceListLabel"), kServerPage, {576, 170, 320, 30}, kLTR, bold, 18,
        Translations::kColorReferences());
  label(QStringLiteral("ServerLibraryListLabel"), kServerPage, {257, 170, 303, 30}, kLT, bold, 18,
        Translations::kColorLibraries());
  label(QStringLiteral("ServerColorReferenceListLabel1"), kTintoryPage, {577, 170, 316, 30}, kLTR, bold, 18,
        Translations::kColorReferences());
  label(QStringLiteral("ServerLibraryListLabel4"), kTintoryPage, {258, 170, 219, 30}, kLT, bold, 18,
        Translations::kColorLibraries());
  label(QStringLiteral("LibraryListTitle6"), kTintoryPage, {909, 170, 168, 30}, kTR, bold, 18,
        Translations::kTints());
  createCloudServiceLists();
}

// The tints, search field, cache button and library list of the cloud-service page.
void ColorBarBuilder::createCloudServiceLists() {
  CheckBoxListMultiple* tints = tintList(QStringLiteral("TintoryTInts"), kTintoryPage, {907, 212, 168, 377}, kTRB);
  connect(tints, &CheckBoxListMultiple::Opening, this, &ColorBarBuilder::TintoryTInts_Opening);
  connect(tints, &CheckBoxListMultiple::SelectionCountChanged, this,
          &ColorBarBuilder::TintoryTInts_SelectionCountChanged);
  QLineEdit* search = searchField(QStringLiteral("serverSearchcolor1"), kTintoryPage, {577, 212, 318, 40}, kLTR);
  connect(search, &QLineEdit::textChanged, this, &ColorBarBuilder::serverSearchcolor1_TextChanged);
  SimpleButton* clear = button(QStringLiteral("buttonClearTintoryCache"), kTintoryPage, {907, 139, 168, 26}, kTR);
  clear->setCaption(Translations::kClearCache());
  clear->setAlignment(SimpleButton::Center);
  connect(clear, &SimpleButton::Pressed, this, &ColorBarBuilder::buttonClearTintoryCache_Pressed);
  // The list gets the catalogue through its constructor, so mCatalogue has to be in place before
  // CreateControls runs.
  auto* libraries = place(new TintoryLibraryList(mCatalogue, parentOn(kTintoryPage)), QStringLiteral("TintoryLibraryList1"),
                          {257, 264, 307, 326}, kLTB);
  libraries->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  libraries->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(libraries, &TintoryLibraryList::ColorsCleared, this, &ColorBarBuilder::TintoryLibraryList1_ColorsCleared);
  // Failing to connect and being unauthorized arrive as separate signals, and each has a handler
  // of its own, so the two cases can be answered differently.
  connect(libraries, &TintoryLibraryList::FailedToConnect, this, &ColorBarBuilder::TintoryLibraryList1_FailedToConnect);
  connect(libraries, &TintoryLibraryList::ShowColors, this, &ColorBarBuilder::TintoryLibraryList1_ShowColors);
  connect(libraries, &TintoryLibraryList::Unauthorized, this, &ColorBarBuilder::TintoryLibraryList1_Unauthorized);
  connect(libraries, &TintoryLibraryList::Opening, this, &ColorBarBuilder::TintoryLibraryList1_Opening);
}

// The server client, then the add and save buttons along the bottom edge.
void ColorBarBuilder::_CreateControls3() {
  // The client is no widget and has neither a frame nor locks, so it goes through registered alone
  // and not through place. As a child of the builder it is deleted with it.
  T7NServerSocket* socket = registered(new T7NServerSocket(this), QStringLiteral("LiveSocket"));
  // All of the client's signals are connected in the same step that makes it, before any handler
  // can send a request, so no answer can arrive unheard.
  connect(socket, &T7NServerSocket::GotLibraries, this, &ColorBarBuilder::LiveSocket_GotLibraries);
  connect(socket, &T7NServerSocket::GotColors, this, &ColorBarBuilder::LiveSocket_GotColors);
  connect(socket, &T7NServerSocket::CannotReachServer, this, &ColorBarBuilder::LiveSocket_CannotReachServer);
  connect(socket, &T7NServerSocket::GotReference, this, &ColorBarBuilder::LiveSocket_GotReference);
  connect(socket, &T7NServerSocket::LoginResult, this, &ColorBarBuilder::LiveSocket_LoginResult);
  connect(socket, &T7NServerSocket::Denied, this, &ColorBarBuilder::LiveSocket_Denied);
  connect(socket, &T7NServerSocket::PermissionError, this, &ColorBarBuilder::LiveSocket_PermissionError);

  // Placed on the builder so that one add button serves every page. It ends at 933 and the save
  // button starts at 946; this one is locked to both sides, that one to the right alone.
  SimpleButton* add = button(QStringLiteral("addToColorBarButton"), kOnBuilder, {0, 602, 933, 60},
                             L::LockLeft | L::LockRight | L::LockBottom);
  add->isReversed = true;
  add->overrideTextColor = Qt::black;
  // Nothing can be added until something is chosen. The pages decide this through setAddEnabled:
  // the grey page, for one, passes whether at least one grey is ticked, so ticking 3 enables it
  // and clearing them disables it.
  add->setEnabled(false);
  connect(add, &SimpleButton::Opening, this, &ColorBarBuilder::addToColorBarButton_Opening);
  connect(add, &SimpleButton::Pressed, this, &ColorBarBuilder::addToColorBarButton_Pressed);

  // Caption and grey face come first; the button takes the theme's face when it opens.
  auto* save = new SimpleButton(this);
  save->setCaption(Translations::kSave());
  save->reversedColor = plain(QColor(128, 128, 128));
  // This button does not come from the helper named button, so alignment, weight and font size
  // have to be set here one by one. A change to that helper's defaults does not reach it.
  place(save, QStringLiteral("PrimarySaveButton"), {946, 602, 154, 60}, L::LockRight | L::LockBottom);
  save->setAlignment(SimpleButton::Center);
  save->setBold(true);
  save->setFontSize(0);
  save->isReversed = true;
  save->overrideTextColor = Qt::black;
  // Starts disabled like the add button beside it, so a new builder offers neither action until
  // code enables it.
  save->setEnabled(false);
  connect(save, &SimpleButton::Opening, this, &ColorBarBuilder::PrimarySaveButton_Opening);
}

// --- Keyboard order ----------------------------------------------------------------------------

// The patch-type list first, then each page's controls that take the focus in their designed
// order; the keyboard passes over the pages not shown.
void ColorBarBuilder::orderKeyboardFocus() {
  // clang-format off
  const QList<QWidget*> chain = {
      AdditionType(),
      SubstrateType(),
      adHocName(),
      libraryList(), ColorList(), searchColor(), SelectedSpotTints(),
      SelectedTints(),
      GrayPatches(),
      CyanSlider(), MagentaSlider(), YellowSlider(), BlackSlider(),
      CyanValue(), MagentaValue(), YellowValue(), BlackValue(), BuildName(),
      TheColorBar(), colorBarList(), ColorBarFilter(),
      ServerSelectedSpotTints(), serverSearchcolor(), ServerColorLIst(), serverLibraryList(), Servers(),
      SelectedServerAddress(), serverUserName(), ServerPassword(),
      TextTintoryEmail(), TextTintoryPassword(), TintoryColors(), TintoryLibraryList1(), TintoryTInts(),
      serverSearchcolor1(),
  };
  // clang-format on
  for (qsizetype i = 1; i < chain.size(); ++i) placeInTabOrder(chain.at(i - 1), chain.at(i));
}
