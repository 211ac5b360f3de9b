// Measurement application and change propagation: a measured substrate reaches every other
// patch, a measured solid its tints, and a measured tint fetches its solid and the substrate.

#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"

void PatchSet::setMeasurement(const Patch& patch, const std::shared_ptr<cmSpectral>& spectrum) {
  if (fixed || !patch) return;
  if (!theTolerances) throw NilObjectException(QStringLiteral("The colour bar has no tolerance set yet."));
  const auto tolerances = theTolerances->GetTolerances();
  if (!tolerances) throw NilObjectException(QStringLiteral("The colour bar has no tolerance set yet."));
  if (!spectrum) throw NilObjectException(QStringLiteral("No measurement was given for the patch."));

  // The very spectrum object is labelled and kept: it may serve other patches as their
  // substrate or solid.
  spectrum->DefaultIll = tolerances->defaultIll;
  spectrum->DefaultObs = tolerances->DefaultObs;
  addChanged(patch);

  // A patch without any aim takes its first measurement as the aim.
  const bool becomesAim =
      !patch->hasReference() && patch->PatchType != PatchTypes::Substrate && !patch->isSimulated();
  if (becomesAim)
    patch->setReferenceValue(spectrum);
  else
    patch->setSampleValue(spectrum);

  PatchChanged(patch);
}

void PatchSet::PatchChanged(const Patch& patch) {
  if (fixed || !patch) return;
  incrementUpdate();
  addChanged(patch);

  const auto solidSample = [](const Patch& solid) { return solid ? solid->SampleValue() : nullptr; };
  switch (patch->PatchType) {
    case PatchTypes::Substrate:
      substrate = nullptr;
      UpdateSubtrates();
      return;
    case PatchTypes::Spot:
      if (patch->isTint()) {
        patch->UpdateSubstrateAndSolid(getSubstrateSpectral(), solidSample(FindSpotColorSolid(spotKey(*patch))));
        return;
      }
      break;
    case PatchTypes::Primary:
      if (patch->isTint()) {
        patch->UpdateSubstrateAndSolid(getSubstrateSpectral(),
                                       solidSample(FindProcessSolidPrimary(patch->ProcessChannel())));
        return;
      }
      break;
    case PatchTypes::Black:
      if (patch->isTint()) {
        patch->UpdateSubstrateAndSolid(getSubstrateSpectral(), solidSample(FindBlack()));
        return;
      }
      break;
    default:
      return;
  }
  // A solid takes the substrate first, then hands its sample on.
  patch->UpdateSubstrate(getSubstrateSpectral());
  handSampleToTints(*patch);
}

void PatchSet::handSampleToTints(const ColorBarPatchDefinition& solid) {
  const std::shared_ptr<cmSpectral> sample = solid.SampleValue();
  switch (solid.PatchType) {
    case PatchTypes::Spot: {
      const QString key = spotKey(solid);
      if (key.isEmpty()) return;
      for (const Patch& tint : SpotTints)
        if (spotKey(*tint) == key) tint->UpdateReferenceSolid(sample);
      return;
    }
    case PatchTypes::Primary:
      for (const Patch& tint : PrimaryTints)
        if (tint->ProcessChannel() == solid.ProcessChannel()) tint->UpdateReferenceSolid(sample);
      return;
    case PatchTypes::Black:
      for (const Patch& tint : blackTints) tint->UpdateReferenceSolid(sample);
      return;
    default:
      return;
  }
}

void PatchSet::SubstrateChanged() {
  if (fixed) return;
  const std::shared_ptr<cmSpectral> measured = getSubstrateSpectral();
  for (const Patch& patch : Strip) {
    if (patch->PatchType == PatchTypes::Substrate) continue;
    if (patch->UpdateSubstrate(measured)) addChanged(patch);
  }
}

void PatchSet::UpdateSubtrates() {
  if (fixed) return;
  // The last measured substrate patch of the bar is the one in effect.
  for (const Patch& patch : Strip)
    if (patch->PatchType == PatchTypes::Substrate && patch->SampleValue() && patch != substrate) substrate = patch;
  SubstrateChanged();
}

std::shared_ptr<cmSpectral> PatchSet::getSubstrateSpectral() const {
  return substrate ? substrate->SampleValue() : nullptr;
}
