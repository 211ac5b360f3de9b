/*
 * Runs the frame of the builder: its translated descriptions, its first opening, the switch from
 * patch type to page and the add button. The constructor makes the controls, and the first show
 * runs the openings that need the builder itself. From then on checkSelection turns the tag of the
 * selected row into a page with its title and description, and PagePanel1_PanelChanged sets the
 * add button for that page. A press goes by the row instead of the tag and ends in the add method
 * of one source page.
 */
#include "colour_bar_builder/ColorBarBuilder.h"

#include <QDebug>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalBlocker>
#include <exception>
#include <utility>

#include "colour/T7NGUI.h"
#include "controls/CheckboxLists.h"
#include "controls/SimpleButton.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "library_store/SpotColorLibrary.h"
#include "texts/Translations.h"

namespace {

// A QPointer turns null when its builder is destroyed, so Current() then returns none, even if an
// older builder is still open.
QPointer<ColorBarBuilder> gCurrent;

// Puts the class name before the key, so kBuildDescription is looked up as
// "ColorBarBuilder.kBuildDescription". Renaming a key cuts the text off from the translations
// stored under it.
QString described(const char* key, const QString& english, const QString& language) {
  return Translations::lookup(QStringLiteral("ColorBarBuilder.") + QLatin1String(key), english, language);
}

}  // namespace

ColorBarBuilder::ColorBarBuilder(T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue, QWidget* parent)
    : QWidget(parent), mColorBars(colorBars), mCatalogue(catalogue) {
  // The colours are loaded before any control is made, because openings such as TitleLabel_Opening
  // and SearchField_Opening read them.
  T7NGUI::ensureColorsLoaded();
  _Layout();
  CreateControls();
}

// A focused ink field loses the focus as the window goes, which ends its typing: by then there is
// no builder left to take the value.
ColorBarBuilder::~ColorBarBuilder() {
  // Child widgets are deleted in QWidget's destructor, after this body and after the builder's own
  // members are gone. The connections are therefore cut here, while the accessors can still look
  // the fields up; a field that was never registered comes back null and is skipped.
  for (CMYKField* field : {CyanValue(), MagentaValue(), YellowValue(), BlackValue()})
    if (field) disconnect(field, nullptr, this, nullptr);
}

ColorBarBuilder* ColorBarBuilder::Current() { return gCurrent; }

QString ColorBarBuilder::kRelativeSubstrateNote(const QString& language) {
  return Translations::lookup(
      QStringLiteral("ColorBarBuilder.kRelativeSubstrateNote"),
      QStringLiteral("The substrate patch measurement is also required to compute density-based correction "
                     "recommendations.\n\nIf there is more than one substrate in the color bar, only the first will "
                     "be used for computations on each measured sheet.\n\nSpecify if the substrate is defined or "
                     "undefined:\n• Defined substrate values use the reference CMYK profile to determine L*a*b* "
                     "values\n•\u00A0Unspecified substrate are not tested for pass/fail"),
      language);
}

QString ColorBarBuilder::kSubstrateDescription(const QString& language) {
  return described("kSubstrateDescription",
                   QStringLiteral("Use this patch to measure the color of the substrate on which your current sample "
                                  "is printed.\nThis value can serve to compare consistency during a press run."),
                   language);
}

QString ColorBarBuilder::kProcessPrimaryDescription(const QString& language) {
  return described("kProcessPrimaryDescription",
                   QStringLiteral("Add Cyan, Magenta, Yellow, and Black patches to the color bar.\n\nReference ICC "
                                  "Profile is used to define L*a*b* target values."),
                   language);
}

QString ColorBarBuilder::kProcessOverprintDescription(const QString& language) {
  return described("kProcessOverprintDescription",
                   QStringLiteral("Add Process Overprints (Red, Green, and Blue) to the color bar. \n\nReference ICC "
                                  "Profile is used to define L*a*b* target values."),
                   language);
}

QString ColorBarBuilder::kProcessGrayDescription(const QString& language) {
  return described("kProcessGrayDescription",
                   QStringLiteral("Add Process gray patches to the color bar. \n\nReference ICC Profile is used to "
                                  "define L*a*b* target values."),
                   language);
}

QString ColorBarBuilder::kBuildDescription(const QString& language) {
  return described("kBuildDescription",
                   QStringLiteral("Add a named process color build of a CMYK definition.\n\nReference ICC Profile "
                                  "is used to define L*a*b* target values."),
                   language);
}

QString ColorBarBuilder::kAdHocSpotDescription(const QString& language) {
  return described("kAdHocSpotDescription",
                   QStringLiteral("Use this patch type to add an undefined color to your color bar.\nThe first "
                                  "measurement taken is used to define a reference value. Subsequent measurements "
                                  "are applied as samples for comparison."),
                   language);
}

QString ColorBarBuilder::kLibraryColorDescription(const QString& language) {
  return described("kLibraryColorDescription",
                   QStringLiteral("Select colors from your saved spot and named color libraries."), language);
}

QString ColorBarBuilder::kColorBarDescription(const QString& language) {
  return described("kColorBarDescription",
                   QStringLiteral("Add a complete set of patches to the color bar. \n\nMetadata saved with the "
                                  "color bar will be included and ready to use."),
                   language);
}

// Goes by the page shown, not by the selected row. The build page can always use a measurement,
// while the library and server pages need at least one colour to work with.
bool ColorBarBuilder::WantsMeasurement() const {
  switch (PagePanel1()->currentIndex()) {
  case kLibraryPage: {
    const auto library = currentLibrary();
    // The whole library counts here, not just the colours the search text leaves in the list.
    return library && !library->Colors.isEmpty();
  }
  case kBuildPage: return true;
  case kServerPage: return !ServerListedColors.isEmpty();
  default: return false;
  }
}

// The two events that return a value are std::function members and count once they are set; the
// others are signals and count once something is connected. Names are compared with their case,
// and an unknown name gives false.
bool ColorBarBuilder::IsEventImplemented(const QString& event) const {
  if (event == QLatin1String("GetPatchSet")) return bool(GetPatchSet);
  if (event == QLatin1String("getTolerances")) return bool(getTolerances);
  const auto connected = [this](auto signal) { return isSignalConnected(QMetaMethod::fromSignal(signal)); };
  if (event == QLatin1String("AddPatches")) return connected(&ColorBarBuilder::AddPatches);
  if (event == QLatin1String("AddPatchSet")) return connected(&ColorBarBuilder::AddPatchSet);
  if (event == QLatin1String("ClosePressed")) return connected(&ColorBarBuilder::ClosePressed);
  if (event == QLatin1String("dismissMe")) return connected(&ColorBarBuilder::dismissMe);
  return false;
}

// --- Opening -----------------------------------------------------------------------------------

// The host shows the builder without handing it the focus: showing it counts as receiving it.
void ColorBarBuilder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // std::exchange sets the flag and returns its old value, so the openings run on the first show
  // only. The flag is already true while they run, so a show event raised in between cannot start
  // them again.
  if (!std::exchange(mOpened, true)) Event_Opening();
  checkSelection();
}

void ColorBarBuilder::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  checkSelection();
}

// The controls that raise an Opening of their own open as they are first shown, each with its
// page; these have none, and open with the builder.
void ColorBarBuilder::Event_Opening() {
  // Set on the first show only. If builder A opens, then B, and A is hidden and shown again,
  // Current() still returns B.
  gCurrent = this;
  BuildSimulation_Opening();
  TitleLabel_Opening(LibraryListTitle1());
  TitleLabel_Opening(LibraryListTitle());
  Cyan_Opening();
  Magenta_Opening();
  Yellow_Opening();
  Black_Opening();
  TitleLabel_Opening(LibraryListTitle2());
  TitleLabel_Opening(ServerLibraryListLabel1());
  SelectedServerAddress_Opening();
  SearchField_Opening(serverSearchcolor());
  TitleLabel_Opening(LibraryListTitle5());
  TitleLabel_Opening(ServerLibraryListLabel2());
  serverUserName_Opening();
  ServerPassword_Opening();
  TitleLabel_Opening(ServerLibraryListLabel3());
  colorBarList_Opening();
  TextTintoryEmail_Opening();
  TextTintoryPassword_Opening();
  TitleLabel_Opening(ServerColorReferenceListLabel());
  TitleLabel_Opening(ServerLibraryListLabel());
  TitleLabel_Opening(ServerColorReferenceListLabel1());
  TitleLabel_Opening(ServerLibraryListLabel4());
  TitleLabel_Opening(LibraryListTitle6());
  SearchField_Opening(serverSearchcolor1());
}

// The label must be registered under its name and with this type: the accessor gives null
// otherwise, and the pointer is used here without a test.
void ColorBarBuilder::TitleLabel_Opening(ThemeLabel* label) { label->setTextColor(T7NGUI::SmartBlack()); }

// The theme's field colours; the hint in a grey that stays apart from typed text and reads.
void ColorBarBuilder::SearchField_Opening(QLineEdit* field) {
  // Kept in a variable because the hint's grey is chosen for legibility against this same
  // background.
  const QColor base = T7NGUI::themeColor(T7NGUI::SmartWhite());
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
  palette.setColor(QPalette::PlaceholderText,
                   TextContrast::readable(T7NGUI::SmartDarkGray(), base, true, field->font().pixelSize()));
  field->setPalette(palette);
}

// A password is masked from the field's opening on, before its page can first be seen.
void ColorBarBuilder::LoginField_Opening(OrvelTextField* field, bool password) {
  field->setFont(QStringLiteral("Arial"), 14);
  // False leaves the masking as it is; it does not switch it off.
  if (password) field->SetPassword(true);
}

void ColorBarBuilder::centerCaption(SimpleButton* button, const QString& caption) {
  button->setCaption(caption);
  button->setAlignment(SimpleButton::Center);
}

// --- Patch types, pages and the buttons along the bottom ---------------------------------------

// Each row's tag names the page of its patch source (the tag plus one, or 10).
void ColorBarBuilder::AdditionType_Opening() {
  // The order of the rows must match the Row enum, since addCase switches on the position, while
  // the tag alone decides the page. The library colour, for example, is row 6 with tag 2, which
  // leads to page 3, kLibraryPage. Moving a row means changing the enum as well.
  CheckboxList* types = AdditionType();
  types->addItem(Translations::kSubstrate(), 0);
  types->addItem(Translations::kProcessPrimary(), 3);
  types->addItem(Translations::kProcessOverprint(), 4);
  types->addItem(Translations::kProcessGray(), 5);
  types->addItem(Translations::kProcessBuild(), 6);
  types->addItem(Translations::kAdhocSpot(), 1);
  types->addItem(Translations::kLibraryColor(), 2);
  types->addItem(Translations::kColorbar(), 7);
  types->addItem(Translations::kSharedColor(), 8);
  types->addItem(QStringLiteral("Vexo Tintory"), 10);
}

void ColorBarBuilder::addToColorBarButton_Opening() {
  SimpleButton* add = addToColorBarButton();
  centerCaption(add, Translations::kAddToColorBar());
  add->setFontSize(32);
}

// The save button stays as it was made: greyed, with no action.
void ColorBarBuilder::PrimarySaveButton_Opening() {}

void ColorBarBuilder::AdditionType_SelectionChanged() { checkSelection(); }

namespace {

// What checkSelection shows for one row. It is built anew on every call, so the texts are looked
// up in the translations each time.
struct PatchType {
  int page;
  QString title;
  QString description;
};

// By the row's tag: the tag plus one is the page, but for the cloud service's 10.
PatchType patchTypeOfTag(int tag) {
  using B = ColorBarBuilder;
  switch (tag) {
  case 0: return {B::kSubstratePage, Translations::kSubstratePatch(), B::kSubstrateDescription()};
  case 1: return {B::kAdHocPage, Translations::kAdHocSpotPatch(), B::kAdHocSpotDescription()};
  case 2: return {B::kLibraryPage, Translations::kLibraryColorStandard(), B::kLibraryColorDescription()};
  case 3: return {B::kPrimaryPage, Translations::kProcessPrimaryPatches(), B::kProcessPrimaryDescription()};
  case 4: return {B::kOverprintPage, Translations::kProcessoverprintpatches(), B::kProcessOverprintDescription()};
  case 5: return {B::kGrayPage, Translations::kProcessgraypatches(), B::kProcessGrayDescription()};
  case 6: return {B::kBuildPage, Translations::kProcessbuildpatch(), B::kBuildDescription()};
  case 7: return {B::kColorBarPage, Translations::kJobTemplateColorBarDef(), B::kColorBarDescription()};
  case 8: return {B::kServerPage, Translations::kSharedColor(), Translations::kPrintServerDescription()};
  case 10:
    return {B::kTintoryPage, QStringLiteral("Vexo Tintory"),
            QStringLiteral("Access custom libraries from your Tintory account")};
  // A tag that no row carries, such as 9, leads to the empty page with blank texts, where the add
  // button is off.
  default: return {B::kNoTypePage, {}, {}};
  }
}

}  // namespace

void ColorBarBuilder::checkSelection() {
  CheckboxList* types = AdditionType();
  // Until AdditionType_Opening has added the rows there is nothing to select or show.
  if (types->count() == 0) return;
  if (selectedRow(types) < 0) {
    // Keeps the list's selection signal from calling back into this method; the page for the new
    // row is set further down in the same call. The blocker ends with this block, so later choices
    // by the user are signalled again.
    const QSignalBlocker quiet(types);
    types->setCurrentRow(0);
  }
  const PatchType chosen = patchTypeOfTag(types->RowTagAt(selectedRow(types)).toInt());
  PagePanel* pages = PagePanel1();
  // This method runs on every show and every focus, so a page that already fits is left alone,
  // along with its title, description and loaded content. The test is enough because each tag has
  // a page of its own.
  if (pages->currentIndex() == chosen.page) return;
  // The list is refilled before the page is switched, so that checkCanAddColorBar finds the
  // current bars when the page change sets the add button.
  if (chosen.page == kColorBarPage) LoadColorBars();
  pages->setCurrentIndex(chosen.page);
  SelectionTypeLabel()->setText(chosen.title);
  Description()->setText(chosen.description);
}

// Substrate, ad hoc and build patches can be added as soon as their page shows; the other sources
// leave the decision to their own check. An index outside the enum leaves the button as it was.
void ColorBarBuilder::PagePanel1_PanelChanged(int page) {
  switch (page) {
  case kNoTypePage: setAddEnabled(false); break;
  case kSubstratePage:
  case kAdHocPage:
  case kBuildPage: setAddEnabled(true); break;
  case kLibraryPage: checkAddSpotButton(); break;
  case kPrimaryPage: checkCanAddProcessTints(); break;
  case kOverprintPage: checkCanAddOverprints(); break;
  case kGrayPage: checkCanAddNeutralPatches(); break;
  case kColorBarPage: checkCanAddColorBar(); break;
  case kServerPage: CheckAddSpotServerButton(); break;
  case kTintoryPage: checkCanAddTintory(); break;
  default: break;
  }
}

void ColorBarBuilder::setAddEnabled(bool enabled) { addToColorBarButton()->setEnabled(enabled); }

// A press ends at its first failure; what the host took before stays. Nothing is shown for it:
// the cases tell the user of every refusal they foresee, and the log keeps the rest.
void ColorBarBuilder::addToColorBarButton_Pressed() {
  const int row = selectedRow(AdditionType());
  if (row < 0) return;
  // Qt does not support exceptions that pass through its event handling, so everything thrown by
  // an add method ends here. The second handler takes whatever is not derived from std::exception.
  try {
    addCase(row);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "Adding to the color bar failed:" << failure.what();
  } catch (...) {
    qWarning().noquote() << "Adding to the color bar failed.";
  }
}

// A new patch type needs a case here by row, one in patchTypeOfTag by tag and one in
// PagePanel1_PanelChanged by page. A row without a case adds nothing.
void ColorBarBuilder::addCase(int row) {
  switch (row) {
  case kSubstrateRow: addSubstrate(); break;
  case kPrimaryRow: addPrimaries(); break;
  case kOverprintRow: addOverprints(); break;
  case kGrayRow: addGrays(); break;
  case kBuildRow: addBuild(); break;
  case kAdHocRow: addAdHocSpot(); break;
  case kLibraryRow: addLibraryColors(); break;
  case kColorBarRow: addColorBar(); break;
  case kServerRow: addServerColor(); break;
  case kTintoryRow: addTintoryColors(); break;
  default: break;
  }
}

int ColorBarBuilder::selectedRow(const QListWidget* list) {
  // Asks for the selection rather than currentRow(), because a Qt list can have a current item
  // that is not selected. Only the first selected item is used, which is why this suits one-choice
  // lists only.
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}
