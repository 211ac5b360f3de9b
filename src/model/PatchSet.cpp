/*
 * Files patches in bar order and again by role, and answers the lookups that depend on those
 * lists. Filing goes through addPatch, which settles the tolerance holder first, then fills Strip
 * and one role list, and may end by propagating the change. Patches point at the same holder as
 * the set, so exchanging the holder's content reaches them, while exchanging the holder itself
 * does not. Marks go through addChanged, which feeds both the change list and the version counter.
 * The finders at the end choose the solid that tints are tied to, by channel or by a normalised
 * name.
 */
#include "model/PatchSet.h"

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"

namespace {

std::shared_ptr<T7NCM::ToleranceSet> copyOfCurrentTolerances() {
  const auto current = T7NCM::defaultTolerance();
  if (!current) throw NilObjectException(QStringLiteral("There is no current tolerance set to give the colour bar."));
  return current->Copy();
}

}  // namespace

PatchSet::PatchSet() = default;
PatchSet::~PatchSet() = default;

// --- Content -----------------------------------------------------------------------------------

void PatchSet::addPatch(const Patch& patch, bool notify) {
  if (!patch) return;
  if (!theTolerances) theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  // A copy, so that later changes of the current set do not silently regrade this bar.
  if (!theTolerances->IsDefined()) theTolerances->SetTolerances(copyOfCurrentTolerances());

  // Filing starts once the tolerances are settled: if no current set exists, the copy above throws
  // and neither Strip nor a role list has taken the patch.
  Strip.append(patch);
  patch->LocalTolerances = theTolerances;
  if (PatchList* role = roleListFor(*patch)) role->append(patch);

  if (notify) PatchChanged(patch);
}

PatchSet::PatchList* PatchSet::roleListFor(const ColorBarPatchDefinition& patch) {
  switch (patch.PatchType) {
    case PatchTypes::Substrate: return &substrates;
    // Solids and tints are kept apart here, so a search for a solid in spots, primaries or Blacks
    // does not have to test isTint again. Overprints, greys and builds have no such split.
    case PatchTypes::Spot: return patch.isTint() ? &SpotTints : &spots;
    case PatchTypes::Primary: return patch.isTint() ? &PrimaryTints : &primaries;
    case PatchTypes::Black: return patch.isTint() ? &blackTints : &Blacks;
    case PatchTypes::Overprint: return &overprints;
    case PatchTypes::Gray: return &Grays;
    case PatchTypes::CMYK: return &Builds;
    case PatchTypes::Unspecified: return &others;
  }
  return nullptr;
}

const PatchSet::PatchList* PatchSet::solidsOfType(PatchTypes type) const {
  switch (type) {
    case PatchTypes::Substrate: return &substrates;
    case PatchTypes::Spot: return &spots;
    case PatchTypes::Primary: return &primaries;
    case PatchTypes::Black: return &Blacks;
    case PatchTypes::Overprint: return &overprints;
    default: return nullptr;
  }
}

void PatchSet::updatePatch(const Patch& patch) { addChanged(patch); }

PatchSet::Patch PatchSet::getPatchAtIdx(qint64 index) const {
  // The test for -1 must come before the negative check, because getPatchPosition answers -1 for
  // an absent patch. With three patches, 2 gives the last one, 3 and -1 give none, and -2 throws.
  if (index == -1 || index >= Strip.size()) return nullptr;
  if (index < 0) throw OutOfBoundsException(QStringLiteral("There is no patch at position %1.").arg(index));
  return Strip.at(index);
}

PatchSet::PatchList PatchSet::getPatchesByType(PatchTypes type) const {
  const PatchList* solids = solidsOfType(type);
  return solids ? *solids : PatchList();
}

// Compares pointers, not content: an equal patch held in another object is not found.
qint64 PatchSet::getPatchPosition(const Patch& patch) const { return patch ? Strip.indexOf(patch) : -1; }

bool PatchSet::complete() const {
  if (Strip.isEmpty()) return false;
  for (const Patch& patch : Strip)
    if (!patch->SampleValue()) return false;
  return true;
}

// --- Change tracking ---------------------------------------------------------------------------

void PatchSet::addChanged(const Patch& patch) {
  // The counter rises even when the patch is already listed: marking one patch twice adds 2 to
  // UpdateVersion but leaves one entry in Changed.
  incrementUpdate();
  if (!Changed.contains(patch)) Changed.append(patch);
}

bool PatchSet::GetDidChange(const Patch& patch) const { return patch && Changed.contains(patch); }

// --- Metadata ----------------------------------------------------------------------------------

void PatchSet::setMetadata(const QList<MetadataPair>& pairs) {
  if (!fixed) metadata = pairs;
}

void PatchSet::clearMetadata() {
  if (!fixed) metadata.clear();
}

// --- Tolerances --------------------------------------------------------------------------------

std::shared_ptr<T7NCM::ToleranceSet> PatchSet::getTolerances() {
  if (!theTolerances) theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  return theTolerances->GetTolerances();
}

// Being const, it cannot create a holder as getTolerances does. The returned reference owns
// nothing, so use it before the holder's set or the default is replaced.
const T7NCM::ToleranceSet& PatchSet::gradingTolerances() const {
  const auto set = theTolerances ? theTolerances->GetTolerances() : T7NCM::defaultTolerance();
  if (!set) throw NilObjectException(QStringLiteral("The colour bar has no tolerance set to grade against."));
  return *set;
}

void PatchSet::setTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  if (!theTolerances) theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  theTolerances->SetTolerances(set);
  for (const Patch& patch : getAllPatches()) patch->updateTolerances(set);
}

void PatchSet::updateTolerances(const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  // Patches sharing an existing holder see the new set through it, so handing out pointers is
  // needed only when the holder is new.
  if (!theTolerances) {
    theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
    for (const Patch& patch : Strip) {
      patch->LocalTolerances = theTolerances;
      addChanged(patch);
    }
  }
  theTolerances->SetTolerances(set);
}

// The new holder is undefined, so the next addPatch fills it with a copy of the current
// tolerances.
void PatchSet::ClearTolerances() { theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>(); }

// --- Clearing ----------------------------------------------------------------------------------

void PatchSet::clearAllMeasurements() {
  for (const Patch& patch : Strip) {
    patch->clear(false, true);
    // Also on a fixed patch: the measurements of other patches are no longer in effect.
    patch->referenceSolidMeasurement = nullptr;
    patch->MeasuredSubstrate = nullptr;
    addChanged(patch);
  }
}

// Set and patches carry separate flags; a patch left fixed would still keep its sample in
// clearAllMeasurements.
void PatchSet::clearFixed() {
  fixed = false;
  for (const Patch& patch : Strip) patch->fixed = false;
}

// --- Solids in effect --------------------------------------------------------------------------

PatchSet::Patch PatchSet::FindBlack() const {
  if (fixed) return nullptr;
  for (const Patch& black : Blacks)
    if (black->hasResult()) return black;
  return nullptr;
}

// RemovePatch takes a solid out of primaries before this search runs, so another graded solid of
// the channel can take over its tints.
PatchSet::Patch PatchSet::FindProcessSolidPrimary(qint64 channel) const {
  if (channel < 0 || channel > 3) return nullptr;
  for (const Patch& primary : primaries)
    if (primary->ProcessChannel() == channel && primary->hasResult()) return primary;
  return nullptr;
}

PatchSet::Patch PatchSet::FindSpotColorSolid(const QString& name) const {
  const QString key = nameKey(name);
  // Without this, a blank name would match a spot whose own key is empty.
  if (key.isEmpty()) return nullptr;
  for (const Patch& spot : spots)
    if (spotKey(*spot) == key) return spot;
  return nullptr;
}

// For example, " Warm Red " and "warm RED" both become "warm red".
QString PatchSet::nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

QString PatchSet::spotKey(const ColorBarPatchDefinition& patch) {
  // A library colour keeps its name in the reference, while titles of tints carry their
  // percentage; a reference spectrum's Lab is unnamed, so the spectrum is asked as well.
  QString name;
  if (const auto lab = patch.ReferenceLab()) name = lab->name;
  if (name.trimmed().isEmpty() && patch.ReferenceValue()) name = patch.ReferenceValue()->name;
  // Last resort: with a blank Lab name and a spectrum named "Reflex", the key is "reflex" and a
  // title of "Reflex 50%" is not used.
  if (name.trimmed().isEmpty()) name = patch.Title;
  return nameKey(name);
}
