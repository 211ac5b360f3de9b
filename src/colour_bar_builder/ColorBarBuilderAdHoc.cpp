// The ad hoc spot page: a named spot patch without reference, whose first measurement becomes it.
#include "controls/OrvelTextField.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "texts/Translations.h"

void ColorBarBuilder::addAdHocSpot() {
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  QString name = adHocName()->getText().trimmed();
  if (name.isEmpty()) name = Translations::kReference();
  if (bar->hasPatchWithName(name)) {
    messageDuplicateName();
    return;
  }
  const Patch patch = ColorBarPatchDefinition::CreateGenericReference(nullptr, 100);
  patch->Title = name;
  handOver({patch});
}
