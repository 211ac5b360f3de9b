// The cloud colour-library service page: the account's e-mail and password, the service's
// libraries and collections, their colours with a search field, the tints of the colours to add,
// and emptying the service's local cache.
#include <QDebug>
#include <exception>

#include "colour/CMLab.h"
#include "controls/CheckboxLists.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "preferences/RememberedPasswords.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kEmailKey = QStringLiteral("tkemail");
// The credential store's entry, and the preferences key under which older versions kept it.
const QString kPasswordEntry = QStringLiteral("tkpwd");

// The service colour as a row of the colour list; none for one that is no usable Lab value.
std::shared_ptr<CMLab> listedLab(const Tintory::ColorPtr& colour) {
  if (!colour) return nullptr;
  try {
    std::shared_ptr<CMLab> lab = colour->CMLabalue();
    if (ColorBarBuilder::plausibleLab(lab)) return lab;
    qWarning().noquote() << "The cloud library colour" << colour->name << "was left out: its Lab value is no colour.";
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The cloud library colour" << colour->name << "was left out:" << failure.what();
  }
  return nullptr;
}

}  // namespace

void ColorBarBuilder::TextTintoryEmail_Opening() {
  LoginField_Opening(TextTintoryEmail(), false);
  const T7NDictionary* preferences = T7NApp::Preferences();
  const QString remembered = preferences ? preferences->StringValue(kEmailKey) : QString();
  if (!remembered.isEmpty()) TextTintoryEmail()->setText(remembered);
}

void ColorBarBuilder::TextTintoryPassword_Opening() {
  LoginField_Opening(TextTintoryPassword(), true);
  const QString remembered = RememberedPasswords::read(kPasswordEntry, kPasswordEntry);
  if (!remembered.isEmpty()) TextTintoryPassword()->setText(remembered);
}

void ColorBarBuilder::TintoryTInts_Opening() { spotTintList_Opening(TintoryTInts()); }

// No colour list reads the search field's text.
void ColorBarBuilder::serverSearchcolor1_TextChanged() {}

void ColorBarBuilder::TextTintoryEmail_TextChanged() { checkTintoryCanLoad(); }
void ColorBarBuilder::TextTintoryPassword_TextChanged() { checkTintoryCanLoad(); }

void ColorBarBuilder::checkTintoryCanLoad() {
  ButtonReloadTintoryLibrary()->setEnabled(!TextTintoryEmail()->getText().trimmed().isEmpty() &&
                                           !TextTintoryPassword()->getText().trimmed().isEmpty());
}

// Signs in by setting the account that every later request for the builder's catalogue sends
// (its address is the application's setting), opens that account's cache and lists the
// libraries anew on the client's worker; the list reports back through its events.
void ColorBarBuilder::ButtonReloadTintoryLibrary_Pressed() {
  const QString email = TextTintoryEmail()->getText().trimmed();
  const QString password = TextTintoryPassword()->getText().trimmed();
  mCatalogue.setAccount(email, password);
  rememberTintoryLogin(email, password);
  Tintory::Initialize(mCatalogue, email);
  TintoryLibraryList1()->Reload();
}

void ColorBarBuilder::rememberTintoryLogin(const QString& email, const QString& password) {
  RememberedPasswords::write(kPasswordEntry, password);
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->StringValue(kEmailKey, email);
  if (!preferences->save()) qWarning().noquote() << "The preferences could not be saved after signing in to Tintory.";
}

// Nothing is loaded again until the user lists the libraries once more.
void ColorBarBuilder::buttonClearTintoryCache_Pressed() {
  Tintory::EmptyCache(mCatalogue);
  currentTintoryLibrary.reset();
  CurrentCollection.reset();
  TintoryLibraryList1()->Empty();
}

void ColorBarBuilder::TintoryLibraryList1_Opening() {
  TintoryLibraryList1()->CategoriesOfInterest << Tintory::Library::Categories::Custom
                                              << Tintory::Library::Categories::Shared;
}

// Emptying the list announces nothing, so the add button is set again once the rows are in: the
// selection may have gone with the old rows, and no new row may come to announce it.
void ColorBarBuilder::TintoryLibraryList1_ShowColors(const QList<Tintory::ColorPtr>& colors) {
  LibraryColors* list = TintoryColors();
  list->Delete(-1);
  for (const Tintory::ColorPtr& colour : colors)
    if (const std::shared_ptr<CMLab> lab = listedLab(colour)) list->addColor(lab, false);
  checkCanAddTintory();
}

void ColorBarBuilder::TintoryLibraryList1_ColorsCleared() {
  TintoryColors()->Delete(-1);
  checkCanAddTintory();
}

void ColorBarBuilder::TintoryLibraryList1_FailedToConnect() {
  T7NApp::T7NMessageBox({}, Translations::kProblemConnectingToTintoryServer() + QStringLiteral("\n\n") +
                                Translations::kPleaseTryAgainLater());
}

void ColorBarBuilder::TintoryLibraryList1_Unauthorized() {
  T7NApp::T7NMessageBox({}, Translations::kPleaseVerifyYourEmailAddressAndPasswordTryAgain());
}

void ColorBarBuilder::TintoryColors_ShowColor(const std::shared_ptr<CMColor>&) { checkCanAddTintory(); }

void ColorBarBuilder::TintoryTInts_SelectionCountChanged() { checkCanAddTintory(); }

// Another page's add button is not this page's to set: colours of a library asked for before
// the user turned to another page may still arrive.
void ColorBarBuilder::checkCanAddTintory() {
  if (PagePanel1()->currentIndex() != kTintoryPage) return;
  setAddEnabled(!TintoryColors()->getSelectedColors().isEmpty() && !tickedTints(TintoryTInts()).isEmpty());
}

void ColorBarBuilder::addTintoryColors() { addSpotColors(TintoryColors()->getSelectedColors(), TintoryTInts()); }
