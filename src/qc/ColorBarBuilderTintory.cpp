// The cloud colour-library service page: the account's e-mail and password, the service's
// libraries and collections, their colours with a search field, the tints of the colours to add,
// and emptying the service's local cache.
#include "qc/ColorBarBuilder.h"

void ColorBarBuilder::TextTintoryEmail_Opening() { LoginField_Opening(TextTintoryEmail(), false); }
void ColorBarBuilder::TextTintoryPassword_Opening() { LoginField_Opening(TextTintoryPassword(), true); }

void ColorBarBuilder::TintoryTInts_Opening() { spotTintList_Opening(TintoryTInts()); }

// No colour list reads the search field's text.
void ColorBarBuilder::serverSearchcolor1_TextChanged() {}

// The page's reactions to the user and to the service: bound, and deciding nothing yet.
void ColorBarBuilder::TextTintoryEmail_TextChanged() {}
void ColorBarBuilder::TextTintoryPassword_TextChanged() {}
void ColorBarBuilder::ButtonReloadTintoryLibrary_Pressed() {}
void ColorBarBuilder::buttonClearTintoryCache_Pressed() {}
void ColorBarBuilder::TintoryColors_ShowColor(const std::shared_ptr<CMColor>&) {}
void ColorBarBuilder::TintoryTInts_SelectionCountChanged() {}
void ColorBarBuilder::TintoryLibraryList1_Opening() {}
void ColorBarBuilder::TintoryLibraryList1_ColorsCleared() {}
void ColorBarBuilder::TintoryLibraryList1_FailedToConnect() {}
void ColorBarBuilder::TintoryLibraryList1_ShowColors(const QList<Tintory::ColorPtr>&) {}
void ColorBarBuilder::TintoryLibraryList1_Unauthorized() {}

// The page's cases: not built yet.
void ColorBarBuilder::checkCanAddTintory() {}
void ColorBarBuilder::addTintoryColors() {}
