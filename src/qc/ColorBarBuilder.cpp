#include "qc/ColorBarBuilder.h"

#include <QLineEdit>
#include <utility>

#include "colour/T7NGUI.h"
#include "controls/CheckboxLists.h"
#include "controls/SimpleButton.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "texts/Translations.h"

ColorBarBuilder::ColorBarBuilder(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  _Layout();
  CreateControls();
}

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

// The builder has no list of stored bars yet.
void ColorBarBuilder::LoadColorBars() {}

// The builder takes no measurements of its own yet.
bool ColorBarBuilder::WantsMeasurement() const { return false; }

// --- Opening -----------------------------------------------------------------------------------

void ColorBarBuilder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!std::exchange(mOpened, true)) Event_Opening();
}

// The controls that raise an Opening of their own open as they are first shown, each with its
// page; these have none, and open with the builder.
void ColorBarBuilder::Event_Opening() {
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

void ColorBarBuilder::TitleLabel_Opening(ThemeLabel* label) { label->setTextColor(T7NGUI::SmartBlack()); }

// The theme's field colours; the hint in a grey that stays apart from typed text and reads.
void ColorBarBuilder::SearchField_Opening(QLineEdit* field) {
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
  if (password) field->SetPassword(true);
}

void ColorBarBuilder::centerCaption(SimpleButton* button, const QString& caption) {
  button->setCaption(caption);
  button->setAlignment(SimpleButton::Center);
}

// --- Patch types, pages and the buttons along the bottom ---------------------------------------

// Each row's tag names the page of its patch source (the tag plus one, or 10).
void ColorBarBuilder::AdditionType_Opening() {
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

// The builder's reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::AdditionType_SelectionChanged() {}
void ColorBarBuilder::PagePanel1_PanelChanged(int) {}
void ColorBarBuilder::addToColorBarButton_Pressed() {}
