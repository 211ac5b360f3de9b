// The substrate page: the note on substrate patches and the choice of a defined or undefined
// substrate.
#include <algorithm>

#include "controls/CheckboxLists.h"
#include "qc/ColorBarBuilder.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kSubstrateChoiceKey = QStringLiteral("substratereferenceselection");

}  // namespace

// The remembered choice, held to the two rows whatever the preferences hold.
void ColorBarBuilder::SubstrateType_Opening() {
  CheckboxList* choice = SubstrateType();
  choice->addItem(Translations::kDefinedSubstrate(), 0);
  choice->addItem(Translations::kUndefinedSubstrate(), 1);
  const T7NDictionary* preferences = T7NApp::Preferences();
  const qint64 remembered = preferences ? preferences->integerValue(kSubstrateChoiceKey) : 0;
  choice->setCurrentRow(int(std::clamp<qint64>(remembered, 0, 1)));
  choice->scrollToTop();
}

// The page's reaction to the user: bound, and deciding nothing yet.
void ColorBarBuilder::SubstrateType_SelectionChanged() {}

// The page's case: not built yet.
void ColorBarBuilder::addSubstrate() {}
