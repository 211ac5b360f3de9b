// The library colour page: the local colour libraries, the colours of the chosen one with their
// search field, and the tints of the colours to add.
#include <QDebug>
#include <exception>

#include "colour/T7NCMToleranceSet.h"
#include "controls/CheckboxLists.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "texts/Translations.h"

void ColorBarBuilder::SelectedSpotTints_Opening() { spotTintList_Opening(SelectedSpotTints()); }

void ColorBarBuilder::ReloadLibraries_Opening() { centerCaption(ReloadLibraries(), Translations::kReloadLibraries()); }

// The list picks the library it showed before again a moment later, which shows its colours anew.
void ColorBarBuilder::ReloadLibraries_Pressed() { libraryList()->listLIbraries({}); }

void ColorBarBuilder::libraryList_ShowColors() {
  ColorList()->Delete(-1);
  showLibraryColors();
}

void ColorBarBuilder::searchColor_TextChanged() { showLibraryColors(); }

void ColorBarBuilder::ColorList_ShowColor(const std::shared_ptr<CMColor>&) { checkAddSpotButton(); }

void ColorBarBuilder::SelectedSpotTints_SelectionCountChanged() { checkAddSpotButton(); }

std::shared_ptr<SpotColorLibrary> ColorBarBuilder::currentLibrary() const { return libraryList()->CurrentLibrary; }

// The list is refilled in one pass and announces its selection once at the end, also after a
// refill that failed, so that the add button always follows what the list shows.
void ColorBarBuilder::showLibraryColors() {
  LibraryColors* colours = ColorList();
  try {
    const QString search = searchColor()->getText();
    // The formula matters only to a list ordered against a reference, which this page never is.
    const std::shared_ptr<PatchSet> bar = patchSet();
    const auto tolerances = bar ? bar->getTolerances() : nullptr;
    const T7NCM::DeltaETypes formula = tolerances ? tolerances->DeltaEType : T7NCM::DeltaETypes::CIE2000;
    const std::shared_ptr<SpotColorLibrary> library = currentLibrary();
    colours->pauseUpdates = true;
    colours->AddWIthFilters(search, nullptr, library ? library->Colors : QList<std::shared_ptr<CMColor>>(), formula);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The library's colours could not be listed:" << failure.what();
  }
  colours->ping();
}

// Another page's add button is not this page's to set: the list may announce a colour while the
// library list refills behind another page.
void ColorBarBuilder::checkAddSpotButton() {
  if (PagePanel1()->currentIndex() != kLibraryPage) return;
  setAddEnabled(!ColorList()->getSelectedColors().isEmpty() && !tickedTints(SelectedSpotTints()).isEmpty());
}

void ColorBarBuilder::addLibraryColors() { addSpotColors(ColorList()->getSelectedColors(), SelectedSpotTints()); }
