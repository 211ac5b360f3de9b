// The substrate page: the note on substrate patches and the choice of a defined or undefined
// substrate.
#include <QSignalBlocker>
#include <algorithm>

#include "controls/CheckboxLists.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kSubstrateChoiceKey = QStringLiteral("substratereferenceselection");

}  // namespace

// The remembered choice, held to the two rows whatever the preferences hold. Restoring it is no
// choice of the user's, so it leaves the preference as it found it.
void ColorBarBuilder::SubstrateType_Opening() {
  CheckboxList* choice = SubstrateType();
  choice->addItem(Translations::kDefinedSubstrate(), 0);
  choice->addItem(Translations::kUndefinedSubstrate(), 1);
  const T7NDictionary* preferences = T7NApp::Preferences();
  const qint64 remembered = preferences ? preferences->integerValue(kSubstrateChoiceKey) : 0;
  {
    const QSignalBlocker quiet(choice);
    choice->setCurrentRow(int(std::clamp<qint64>(remembered, 0, 1)));
  }
  choice->scrollToTop();
}

// Kept in memory; the preferences reach their file when the application closes.
void ColorBarBuilder::SubstrateType_SelectionChanged() {
  const int row = selectedRow(SubstrateType());
  if (T7NDictionary* preferences = T7NApp::Preferences(); preferences && row >= 0)
    preferences->IntegerValue(kSubstrateChoiceKey, row);
}

// A defined substrate takes its aim from the bar's CMYK profile; an undefined one is only
// measured. Either way a bar holds one substrate from the builder.
void ColorBarBuilder::addSubstrate() {
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  const bool defined = selectedRow(SubstrateType()) == 0;
  const auto tolerances = bar->getTolerances();
  if (defined && !profileReady(tolerances)) return;
  if (substrateTaken(bar)) return;
  handOver({ColorBarPatchDefinition::CreateSubstrate(defined, tolerances)});
}
