// Turning measured samples into the bar's references.
#include "colour/CMCMYK.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorBar.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "qc/ColorTool.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

bool ColorTool::_EditUpdatereferences_Action() {
  if (!isShowing) return false;
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!set) return true;
  const QList<Patch> all = set->getAllPatches();

  // Process references come from one CMYK profile; replacing only some of them would mix aims
  // of the profile with measured ones.
  qsizetype processPatches = 0, measuredProcessPatches = 0;
  for (const Patch& patch : all) {
    if (!patch->ProcessValue) continue;
    ++processPatches;
    if (patch->measured()) ++measuredProcessPatches;
  }
  if (measuredProcessPatches > 0 && measuredProcessPatches != processPatches) {
    T7NApp::T7NMessageBox(Translations::kMeasureAllProcess(), Translations::kUpdateProcessColorMessage() +
                                                                  QStringLiteral("\n\n") +
                                                                  Translations::kUpdateProcessColorExplanation());
    return true;
  }

  // Only a sample spectrum can become a reference; a patch measured as Lab only keeps its aim.
  QList<Patch> sampled;
  for (const Patch& patch : all)
    if (patch->measured() && patch->SampleValue()) sampled.append(patch);
  if (sampled.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kNoSamples(), Translations::kNoSamplesToApply());
    return true;
  }
  if (!T7NExtensions::Confirm(Translations::kUpdateReferencePrompt() + QStringLiteral("\n\n") +
                                  Translations::kUpdateSamplesClearPatchExplanation(),
                              false))
    return true;

  for (const Patch& patch : sampled) {
    patch->setReferenceValue(patch->SampleValue()->Copy());
    patch->setOval(nullptr);
    if (patch->ProcessValue) {
      // The measured aim no longer depends on the profile that computed the old one.
      patch->ProcessLab = nullptr;
      patch->ProcessValue->iccProfileName.clear();
    }
    patch->ping();
  }
  for (const Patch& patch : sampled) set->updatePatch(patch);

  // A tolerance set of the bar's own, so the application's current set keeps its profile.
  const auto tolerances = set->getTolerances()->Copy();
  tolerances->ClearProfile();
  set->updateTolerances(tolerances);

  mTheColorBar->DisplayUpdates(false);
  doShowPatch(mTheColorBar->getSelectedPatch(-1));
  return true;
}
