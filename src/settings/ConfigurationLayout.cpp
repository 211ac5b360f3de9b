// The settings window's controls, built in the layout's order at their design places (the window
// is designed at 1326 by 794), with their locked edges, styles and events.

#include <QLineEdit>

#include "controls/CanvasButton.h"
#include "controls/LockingLayout.h"
#include "controls/OrvelTextField.h"
#include "controls/OutlinedLineEdit.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "controls/ValidatedField.h"
#include "platform/Fonts.h"
#include "settings/Configuration.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout;
// The masks are plain ints because Configuration.h declares its helpers with an int `locks` and
// doesn't include LockingLayout.h; place() turns them back into the flag type.
constexpr int LT = L::LockLeft | L::LockTop;
constexpr int RT = L::LockRight | L::LockTop;
constexpr int RB = L::LockRight | L::LockBottom;
constexpr int LTR = L::LockLeft | L::LockTop | L::LockRight;

// The platform's default text size, where the layout gives a size of 0.
constexpr double kDefaultTextSize = 13;

const QString kHeading = QStringLiteral("Arial Bold");
const QString kFieldFace = QStringLiteral("Rototo");
const QString kArial = QStringLiteral("Arial");

// Each call makes a new group, so controls coloured through it don't share one object. It is a
// fixed black, independent of the appearance.
std::shared_ptr<const T7NGUI::ColorGroup> black() { return std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0)); }

// The last step of each helper here. `where` is in design coordinates relative to the parent page,
// and the geometry is set before the lock is registered. The object name is read as Latin-1.
void place(QWidget* control, const char* name, const QRect& where, int locks) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(where);
  L::lock(control, L::Locks(QFlag(locks)));
}

}  // namespace

// Valid only once _CreateControls0 has made PagePanel1; before that the pointer is null.
QWidget* Configuration::settingsPage() const { return PagePanel1->page(0); }

// `multiLine` decides two things together: the text wraps, and it starts at the top of its
// rectangle instead of being centred vertically. The size goes to the font as given, so a caller
// whose layout size is 0 must pass kDefaultTextSize itself. PagePanel1 must exist.
ThemeLabel* Configuration::addLabel(const char* name, const QString& text, const QRect& where, const QString& face,
                                    double size, int locks, bool multiLine, int page) {
  const Qt::Alignment alignment = Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter);
  auto* label = new ThemeLabel(PagePanel1->page(page), text, Fonts::font(face, size), alignment);
  label->setTextColor(black());
  label->setWordWrap(multiLine);
  place(label, name, where, locks);
  return label;
}

// Takes `top` before `left`, the reverse of QRect's order. Each option is 180 by 40, so rows
// placed 40 apart touch without a gap. The button is recorded in mGroups under its index, which is
// where member() and the marking code have to find it, since all buttons of a group share one
// object name.
CanvasButton* Configuration::addOption(Group group, int index, int top, int left) {
  auto* button = new CanvasButton(settingsPage());
  button->setProperty("index", index);
  button->selectedBackgroundColor = black();
  button->SelectedColor = black();
  button->TextColor = black();
  // An option doesn't take the keyboard focus itself when it is clicked, and Tab passes it by.
  button->setFocusPolicy(Qt::NoFocus);
  // Indexed by the enum's value, so the names must stay in the order of Configuration::Group.
  static const char* const kNames[] = {"DotArea", "Difference", "DensityStatus", "Mcondition", "Illuminant", "Observer"};
  place(button, kNames[int(group)], QRect(left, top, 180, 40), LT);
  // Groups are filled from the highest index down, so the list is first padded with nulls. For
  // DotArea, index 1 grows the empty list to two entries and takes slot 1, and the later call for
  // index 0 fills slot 0. Until a group is complete, its lower slots hold nullptr.
  QList<CanvasButton*>& members = mGroups[size_t(group)];
  while (members.size() <= index) members.append(nullptr);
  members[index] = button;
  // The lambda keeps the group and the button, so one handler serves all six groups. With `this`
  // as context, the connection ends with either object.
  connect(button, &CanvasButton::Tapped, this, [this, group, button] { Option_Tapped(group, button); });
  return button;
}

// Captions start left-aligned; callers that want them centred say so afterwards. An empty caption
// is allowed: CustomTemplateButton gets its text later, from CustomTemplateButton_Opening,
// according to whether a template is installed.
SimpleButton* Configuration::addPushButton(const char* name, const QString& caption, const QRect& where, int locks,
                                           int page) {
  auto* button = new SimpleButton(PagePanel1->page(page));
  button->setCaption(caption);
  button->setFontSize(kDefaultTextSize);
  button->setBold(false);
  button->setAlignment(SimpleButton::Left);
  button->setFocusPolicy(Qt::NoFocus);
  place(button, name, where, locks);
  return button;
}

namespace {

// A tolerance field takes what is typed as it stands and hands it over when the typing ends
// (Return, or leaving the field): a value rewritten at each key would turn "2." into "2.0" and
// leave no room for the tenth.
class ToleranceEdit : public ValidatedField {
public:
  using ValidatedField::ValidatedField;

protected:
  // Replaces the base class's validation with a bare notification; the text is then judged in
  // ToleranceField_TypingEnded. The signal is inherited, so this class needs no Q_OBJECT.
  void doValidate() override { emit ValueChanged(); }
};

}  // namespace

// Returns a QLineEdit, but the object is a ToleranceEdit. createToleranceFields relies on that
// when it casts the field back to ValidatedField, so a field listed in kToleranceFields has to be
// made here.
QLineEdit* Configuration::addToleranceField(const char* name, const QRect& where) {
  auto* field = new ToleranceEdit(settingsPage());
  field->setFont(Fonts::font(kArial, 18));
  // A hint shown while the field is empty, not a value: text() still returns an empty string.
  field->setPlaceholderText(QStringLiteral("0.0"));
  // Every key is taken as it is typed: a sign, a letter or a value of more than "#.#" is told when
  // the typing ends, where a key refused unseen would leave "-1" as 1 and "abc" as nothing.
  // White with black text in both appearances, as the layout gives them; a field the operator
  // may not change (a member's shared tolerance) is greyed as the other rows are, so that it does
  // not look as if typing would change it.
  QPalette palette = field->palette();
  // setColor without a colour group writes the active, inactive and disabled groups alike. The two
  // Disabled entries below must therefore come after these three lines, or the grey would be
  // overwritten with white and black.
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x59, 0x59, 0x59));
  field->setPalette(palette);
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  place(field, name, where, LT);
  return field;
}

// The order matters: _CreateControls0 makes the page panel on which the other two build, and
// setTabOrder needs all the controls it chains to exist. Creation order is also stacking order in
// Qt: a later sibling is drawn above an earlier one where they overlap.
void Configuration::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  setTabOrder();
}

// Positions 1 to 30: the page panel, the report column's first half, the dot-area group, the
// profile list with its buttons and the tolerance fields.
void Configuration::_CreateControls0() {
  PagePanel1 = new PagePanel(this, 2, QRect(0, 0, 1326, 794));
  PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
  L::lock(PagePanel1, L::LockAll);
  // Connected after the panel is built, so a page change signalled during its construction doesn't
  // reach the slot.
  connect(PagePanel1, &QStackedWidget::currentChanged, this, &Configuration::PagePanel1_PanelChanged);

  Label13 = addLabel("Label13", Translations::kAutoPrintNote(), {1001, 621, 286, 55}, kArial, 14, RT, true);
  // Built by hand rather than through addOption because it belongs to no option group. The radio
  // ring, title and stored state are set in autoPrintReportButton_Opening.
  autoPrintReportButton = new CanvasButton(settingsPage());
  autoPrintReportButton->selectedBackgroundColor = black();
  autoPrintReportButton->SelectedColor = black();
  autoPrintReportButton->TextColor = black();
  place(autoPrintReportButton, "autoPrintReportButton", {1001, 574, 287, 40}, RT);
  connect(autoPrintReportButton, &CanvasButton::Tapped, this, &Configuration::autoPrintReportButton_Tapped);
  Label34 = addLabel("Label34", Translations::kAutoPrintLabel(), {1001, 545, 305, 32}, kHeading, 18, RT);
  Label33 = addLabel("Label33", Translations::kDotArea(), {265, 443, 180, 32}, kHeading, 18, LT);
  // Index 0 is the top row although it is created last: 478 + 40 * 0 = 478, and index 1 stands at
  // 518.
  for (int index = 1; index >= 0; --index) addOption(Group::DotArea, index, 478 + 40 * index, 265);
  CheckForUpdates = addPushButton("CheckForUpdates", Translations::kDownloadVexoOrvelSoftware(), {1001, 734, 287, 40}, RB);
  CheckForUpdates->setAlignment(SimpleButton::Center);
  CheckForUpdates->reversedColor = black();
  connect(CheckForUpdates, &SimpleButton::Pressed, this, &Configuration::CheckForUpdates_Pressed);
  Label32 = addLabel("Label32", Translations::kICCProfileUsage(), {21, 734, 624, 47}, QStringLiteral("Arial Narrow"),
                     kDefaultTextSize, L::LockLeft | L::LockBottom, true);
  // Must follow Label32, which this call turns into a link together with Label30 and Label31.
  createColumn5Controls();
  DefaultButton = addPushButton("DefaultButton", Translations::kDefaults(), {461, 668, 179, 40}, LT);
  DefaultButton->reversedColor = black();
  connect(DefaultButton, &SimpleButton::Pressed, this, &Configuration::DefaultButton_Pressed);
  RemoveProfileButton = addPushButton("RemoveProfileButton", QString(), {945, 188, 30, 30}, RT);
  // Starts disabled: the profile list isn't built yet, so there is no chosen row to remove.
  RemoveProfileButton->setEnabled(false);
  connect(RemoveProfileButton, &SimpleButton::Pressed, this, &Configuration::RemoveProfileButton_Pressed);
  AddProfileButton = addPushButton("AddProfileButton", QString(), {912, 188, 30, 30}, RT);
  connect(AddProfileButton, &SimpleButton::Pressed, this, &Configuration::AddProfileButton_Pressed);
  // Made directly because addLabel aligns to the left and this text is right-aligned. The dots
  // stand in until Label28_Opening writes the application version.
  Label28 = new ThemeLabel(settingsPage(), QStringLiteral("..."), Fonts::font(kArial, 11), Qt::AlignRight | Qt::AlignVCenter);
  Label28->setTextColor(black());
  place(Label28, "Label28", {1001, 711, 286, 20}, RB);
  ShortCut = new OrvelTextField(settingsPage());
  ShortCut->setHintText(Translations::kUndefined());
  place(ShortCut, "ShortCut", {1075, 72, 106, 28}, RT);
  // The signal also arrives when ShortCut_Opening writes the stored key into the field; the
  // handler drops it then because settingUP is raised.
  connect(ShortCut, &OrvelTextField::TextChanged, this, &Configuration::ShortCut_TextChanged);
  Profiles = new ProfilesListBox(settingsPage());
  // Locked at every edge, as the panel itself is, while its two small buttons above are locked
  // right and top. The design rectangle ends at 222 + 552 = 774, level with the bottom of
  // CheckForUpdates.
  place(Profiles, "Profiles", {657, 222, 318, 552}, L::LockAll);
  connect(Profiles, &QListWidget::itemSelectionChanged, this, &Configuration::Profiles_SelectionChanged);
  createToleranceFields();
  // The fourth Difference option comes before the other three, at the place their formula would
  // give: 68 + 40 * 3 = 188. This call pads the group to four entries, and _CreateControls1 fills
  // slots 2 to 0.
  addOption(Group::Difference, 3, 188, 461);
}

// The report column's labels and buttons that stand between the dot-area group and the profile
// buttons in the layout's order.
void Configuration::createColumn5Controls() {
  Label31 = addLabel("Label31", Translations::kMeasurementTemplateInstructions(), {1001, 273, 287, 177}, kArial, 14, RT, true);
  Label19 = addLabel("Label19", Translations::kSubstrate(), {461, 320, 105, 22}, kFieldFace, 18, LT);
  Label30 = addLabel("Label30", Translations::kClickForTemplateGuidelines(), {1001, 477, 287, 28}, kArial, 14, RT);
  // A copy of the label's font, so the face and size given to addLabel stay and just the italic
  // and underline are added.
  QFont linkFont = Label30->font();
  linkFont.setItalic(true);
  linkFont.setUnderline(true);
  Label30->setFont(linkFont);
  Label29 = addLabel("Label29", Translations::kMeasurementreporttemplate(), {1001, 175, 307, 32}, kHeading, 18, RT);
  CustomTemplateButton = addPushButton("CustomTemplateButton", QString(), {1001, 211, 287, 40}, RT);
  connect(CustomTemplateButton, &SimpleButton::Pressed, this, &Configuration::CustomTemplateButton_Pressed);
  // The three notes that act as links take the mouse; every other label lets it through.
  for (ThemeLabel* link : {Label30, Label31, Label32}) {
    // Without this the label would get no mouse events, and the event filter would have nothing to
    // act on.
    link->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    link->setCursor(Qt::PointingHandCursor);
    // Configuration::eventFilter compares the watched object with these three members: Label32
    // opens the profile registry, the other two the guidelines. A further link needs an entry both
    // here and there.
    link->installEventFilter(this);
  }
}

// The fields are made from the bottom row up, the same sequence setTabOrder follows. Their
// captions are separate labels with their own coordinates, so moving a row means changing both.
void Configuration::createToleranceFields() {
  TheToleranceAverageGray = addToleranceField("TheToleranceAverageGray", {574, 620, 69, 28});
  TheToleranceMaxGray = addToleranceField("TheToleranceMaxGray", {573, 586, 69, 28});
  TheToleranceAverageCMYK = addToleranceField("TheToleranceAverageCMYK", {573, 512, 69, 28});
  TheToleranceMaxCMYK = addToleranceField("TheToleranceMaxCMYK", {573, 476, 69, 28});
  theToleranceBlack = addToleranceField("theToleranceBlack", {573, 439, 69, 28});
  theToleranceRGB = addToleranceField("theToleranceRGB", {573, 399, 69, 28});
  theToleranceCMY = addToleranceField("theToleranceCMY", {573, 359, 69, 28});
  TheToleranceSubstrate = addToleranceField("TheToleranceSubstrate", {572, 319, 69, 28});
  TheToleranceSpot = addToleranceField("TheToleranceSpot", {572, 277, 69, 28});
  // Runs after all nine members are assigned, because each entry reaches its field through a
  // pointer to member that would still read null earlier. The lambdas refer to the table entry
  // itself, which is sound because kToleranceFields is static and outlives the window.
  for (const ToleranceField& entry : kToleranceFields) {
    // textChanged fires at each key and also when code sets the text, unlike textEdited. Code that
    // fills a field must therefore raise settingUP first, or the shown value would be handled as
    // an operator's change.
    connect(this->*entry.field, &QLineEdit::textChanged, this, [this, &entry] { ToleranceField_TextChanged(entry); });
    // The table holds QLineEdit pointers, and ValueChanged belongs to ValidatedField, hence the
    // cast. It is unchecked and depends on addToleranceField having made the object.
    connect(static_cast<ValidatedField*>(this->*entry.field), &ValidatedField::ValueChanged, this,
            [this, &entry] { ToleranceField_TypingEnded(entry); });
  }
}

// Positions 31 to 60: the other option groups and most labels.
void Configuration::_CreateControls1() {
  for (int index = 2; index >= 0; --index) addOption(Group::Difference, index, 68 + 40 * index, 461);
  for (int index = 1; index >= 0; --index) addOption(Group::DensityStatus, index, 268 + 40 * index, 265);
  static constexpr int kMconditionTops[] = {68, 112, 148};
  // The tops are unevenly spaced, so they come from a table instead of a formula. Option 1 covers
  // 112 up to 152 and option 2 begins at 148; as the loop counts down, option 1 is created later
  // and lies on top in those four pixels.
  for (int index = 2; index >= 0; --index) addOption(Group::Mcondition, index, kMconditionTops[index], 265);
  // Nine rows from 68 to 388; the last ends at 428, just above the observer heading at 440.
  for (int index = 8; index >= 0; --index) addOption(Group::Illuminant, index, 68 + 40 * index, 69);
  Label27 = addLabel("Label27", Translations::kAVG(), {461, 621, 105, 22}, kFieldFace, 18, LT);
  Label26 = addLabel("Label26", Translations::kAverageCMYK(), {461, 513, 105, 22}, kFieldFace, 18, LT);
  Label25 = addLabel("Label25", Translations::kMaxCMYK(), {460, 477, 105, 22}, kFieldFace, 18, LT);
  Label24 = addLabel("Label24", Translations::kBlack(), {461, 440, 105, 22}, kFieldFace, 18, LT);
  Label23 = addLabel("Label23", Translations::kRGB(), {461, 400, 105, 22}, kFieldFace, 18, LT);
  Label22 = addLabel("Label22", Translations::kMax(), {460, 587, 105, 22}, kFieldFace, 18, LT);
  Label21 = addLabel("Label21", Translations::kGrayTolerances(), {458, 545, 180, 32}, kHeading, 18, LT);
  Label18 = addLabel("Label18", Translations::kCMY(), {461, 359, 105, 22}, kFieldFace, 18, LT);
  Label12 = addLabel("Label12", Translations::kForUseWithFootPedal(), {1001, 109, 180, 55}, kArial, 14, RT, true);
  Label11 = addLabel("Label11", Translations::kKey(), {1001, 75, 70, 22}, kFieldFace, 18, RT);
  Label10 = addLabel("Label10", Translations::kMeasurementKey(), {1001, 35, 215, 32}, kHeading, 18, RT);
  Label8 = addLabel("Label8", Translations::kMeasurementMode(), {265, 35, 188, 32}, kHeading, 18, LT);
  Label7 = addLabel("Label7", Translations::kReferenceCMYK(), {657, 188, 241, 32}, kHeading, 18, LT);
}

// Positions 61 to 73: the remaining labels, the observer group, the lock page and the logos.
void Configuration::_CreateControls2() {
  Label6 = addLabel("Label6", Translations::kDensityStatus(), {265, 235, 180, 32}, kHeading, 18, LT);
  Label5 = addLabel("Label5", Translations::kSpot(), {461, 280, 105, 22}, kFieldFace, 18, LT);
  Label4 = addLabel("Label4", Translations::kSettingToleranceLabel(), {461, 235, 180, 32}, kHeading, 18, LT);
  Label3 = addLabel("Label3", Translations::kIlluminant(), {69, 35, 100, 32}, kHeading, 18, LT);
  Label2 = addLabel("Label2", Translations::kObserver(), {69, 440, 180, 32}, kHeading, 18, LT);
  for (int index = 1; index >= 0; --index) addOption(Group::Observer, index, 477 + 40 * index, 69);
  Label1 = addLabel("Label1", QStringLiteral("Delta E"), {461, 35, 174, 32}, kHeading, 18, LT);
  // Goes on page 1, the lock page, through the last argument; with the default of 0 it would land
  // among the settings.
  buttonLock = addPushButton("buttonLock", Translations::kUnlock(), {589, 358, 180, 60}, LT, 1);
  buttonLock->isReversed = true;
  buttonLock->setSquare(true);
  buttonLock->setAlignment(SimpleButton::Center);
  connect(buttonLock, &SimpleButton::Pressed, this, &Configuration::buttonLock_Pressed);
  // Built directly, like Label28, because addLabel has no centred alignment.
  adminLockText = new ThemeLabel(PagePanel1->page(1), AdminLock::kadminLockFeatureLocked(), Fonts::font(kArial, 18),
                                 Qt::AlignCenter);
  adminLockText->setTextColor(black());
  place(adminLockText, "adminLockText", {348, 304, 672, 42}, LT);
  // This heading and the two logo buttons are locked left, top and right, at the same left edge
  // and width as the profile list below them.
  Label35 = addLabel("Label35", Translations::kCustomLogo(), {657, 35, 319, 32}, kHeading, 18, LTR);
  customLogoButtonLight = addPushButton("customLogoButtonLight", Translations::kSelectcustomfile(), {657, 72, 319, 40}, LTR);
  customLogoButtonDark = addPushButton("customLogoButtonDark", Translations::kSelectcustomfile(), {657, 115, 319, 40}, LTR);
  for (SimpleButton* logo : {customLogoButtonLight, customLogoButtonDark}) {
    logo->setAlignment(SimpleButton::Center);
    logo->reversedColor = black();
  }
  // One handler serves both logos; the flag tells it which picture, file and caption to use: false
  // for light, true for dark.
  connect(customLogoButtonLight, &SimpleButton::Pressed, this, [this] { customLogoButton_Pressed(false); });
  connect(customLogoButtonDark, &SimpleButton::Pressed, this, [this] { customLogoButton_Pressed(true); });
}

// Only the measurement key, the profile list and the nine fields take the keyboard, in this
// order: the fields from the bottom one up.
void Configuration::setTabOrder() {
  // The chain starts at the line edit inside ShortCut, not at the OrvelTextField around it. A
  // control missing from this list keeps whatever place Qt gave it when it was created.
  const QList<QWidget*> order = {ShortCut->theText,      Profiles,          TheToleranceAverageGray,
                                 TheToleranceMaxGray,    TheToleranceAverageCMYK, TheToleranceMaxCMYK,
                                 theToleranceBlack,      theToleranceRGB,   theToleranceCMY,
                                 TheToleranceSubstrate,  TheToleranceSpot};
  // Links neighbours in sequence, as Qt requires for a chain: eleven widgets give ten calls. The
  // QWidget:: qualifier is needed because this class's own setTabOrder() hides the inherited
  // static function.
  for (int i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}
