// The library colour page: the local colour libraries, the colours of the chosen one with their
// search field, and the tints of the colours to add.
#include "controls/SimpleButton.h"
#include "qc/ColorBarBuilder.h"
#include "texts/Translations.h"

void ColorBarBuilder::SelectedSpotTints_Opening() { spotTintList_Opening(SelectedSpotTints()); }

void ColorBarBuilder::ReloadLibraries_Opening() { centerCaption(ReloadLibraries(), Translations::kReloadLibraries()); }

// The page's reactions to the user: bound, and deciding nothing yet.
void ColorBarBuilder::ColorList_ShowColor(const std::shared_ptr<CMColor>&) {}
void ColorBarBuilder::searchColor_TextChanged() {}
void ColorBarBuilder::ReloadLibraries_Pressed() {}
void ColorBarBuilder::SelectedSpotTints_SelectionCountChanged() {}
void ColorBarBuilder::libraryList_ShowColors() {}

// The page's cases: not built yet.
std::shared_ptr<SpotColorLibrary> ColorBarBuilder::currentLibrary() const { return nullptr; }
void ColorBarBuilder::checkAddSpotButton() {}
void ColorBarBuilder::addLibraryColors() {}
