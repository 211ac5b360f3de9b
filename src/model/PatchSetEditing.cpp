// Structural edits: removing patches, emptying the set and replacing the order of the bar, with
// the tints of a channel kept in step with their solid. A recorded job refuses all of them but
// updatePatchOrder.

#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

// Same length, and every patch of the new order belongs to the bar. Duplicates are not looked for.
bool isReorderingOf(const PatchSet::PatchList& newOrder, const PatchSet::PatchList& strip) {
  if (newOrder.size() != strip.size()) return false;
  for (const PatchSet::Patch& patch : newOrder)
    if (!strip.contains(patch)) return false;
  return true;
}

}  // namespace

void PatchSet::RemovePatchFromArray(const Patch& patch, PatchList& list) {
  if (fixed || !patch) return;
  const qsizetype position = list.indexOf(patch);
  if (position < 0) return;
  list.removeAt(position);
  incrementUpdate();
}

void PatchSet::RemovePatch(const Patch& patch) {
  if (fixed || !patch) return;
  const qsizetype position = Strip.indexOf(patch);
  if (position < 0) return;
  Strip.removeAt(position);

  switch (patch->PatchType) {
    case PatchTypes::Substrate:
      RemovePatchFromArray(patch, substrates);
      if (patch == substrate) {
        substrate = nullptr;
        UpdateSubtrates();
      }
      break;
    case PatchTypes::Primary:
      RemovePatchFromArray(patch, primaries);
      ClearPrimary(patch);  // a tint leaves PrimaryTints here
      break;
    case PatchTypes::Black:
      RemovePatchFromArray(patch, Blacks);
      ClearBlack(patch);
      break;
    case PatchTypes::Spot: RemovePatchFromArray(patch, patch->isTint() ? SpotTints : spots); break;
    case PatchTypes::Gray: RemovePatchFromArray(patch, Grays); break;
    case PatchTypes::Overprint: RemovePatchFromArray(patch, overprints); break;
    case PatchTypes::CMYK: RemovePatchFromArray(patch, Builds); break;
    case PatchTypes::Unspecified: RemovePatchFromArray(patch, others); break;
    default: return;
  }

  if (Strip.isEmpty()) {
    theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
    SCCAApplied = false;
  }
  incrementUpdate();
}

void PatchSet::RemoveAll() {
  if (fixed) return;
  for (PatchList* list : {&Changed, &Builds, &Grays, &others, &overprints, &primaries, &PrimaryTints, &spots,
                          &SpotTints, &Strip, &Blacks, &blackTints, &substrates})
    list->clear();
  substrate = nullptr;
  SCCAApplied = false;
  theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  incrementUpdate();
}

void PatchSet::ClearPrimary(const Patch& patch) { clearTints(patch, PatchTypes::Primary); }

void PatchSet::ClearBlack(const Patch& patch) { clearTints(patch, PatchTypes::Black); }

void PatchSet::clearTints(const Patch& patch, PatchTypes role) {
  if (fixed || !patch || patch->PatchType != role) return;
  const bool primary = role == PatchTypes::Primary;
  PatchList& tints = primary ? PrimaryTints : blackTints;
  if (patch->isTint()) {
    RemovePatchFromArray(patch, tints);
    return;
  }

  // The tints now belong to whichever solid is in effect, or to none.
  const Patch solid = primary ? FindProcessSolidPrimary(patch->ProcessChannel()) : FindBlack();
  const auto sample = solid ? solid->SampleValue() : nullptr;
  for (const Patch& tint : tints) {
    if (primary && tint->ProcessChannel() != patch->ProcessChannel()) continue;
    if (tint->UpdateReferenceSolid(sample)) addChanged(tint);
  }
}

bool PatchSet::UpdateOrder(const PatchList& newOrder) {
  if (fixed || !isReorderingOf(newOrder, Strip)) return false;
  Strip = newOrder;
  PatchList primariesInOrder;
  for (const Patch& patch : Strip)
    if (patch->PatchType == PatchTypes::Primary) primariesInOrder.append(patch);

  UpdateSubtrates();
  for (const Patch& patch : primariesInOrder) PatchChanged(patch);
  return false;
}

void PatchSet::updatePatchOrder(const PatchList& newOrder) {
  if (isReorderingOf(newOrder, Strip)) Strip = newOrder;
}
