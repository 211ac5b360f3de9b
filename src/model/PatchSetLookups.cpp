// Read-only questions about the patches of a bar: by matching key, by overprint, channel, name
// or CMYK value, the tints of a solid, and whether another bar or a colour fits this one.

#include <QHash>
#include <algorithm>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/VEXO.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"

// --- Matching keys -----------------------------------------------------------------------------

PatchSet::Patch PatchSet::getGeneralized(const QString& key) const {
  // When several patches share a key, the first in Strip order is returned.
  for (const Patch& patch : Strip)
    if (patch->generalized().compare(key, Qt::CaseInsensitive) == 0) return patch;
  return nullptr;
}

QStringList PatchSet::getGeneralizedPatches() const {
  // One key for each patch, repeats included; compatible relies on the repeats when it counts
  // partners.
  QStringList keys;
  keys.reserve(Strip.size());
  for (const Patch& patch : Strip) keys.append(patch->generalized());
  return keys;
}

// --- Compatibility -----------------------------------------------------------------------------

bool PatchSet::compatible(const std::shared_ptr<PatchSet>& other, bool withTolerances) {
  if (!other) return false;
  if (withTolerances) {
    const auto mine = getTolerances();
    // A bar without a tolerance set of its own is compatible with none when tolerances are asked
    // for.
    if (!mine || !mine->isSame(other->getTolerances())) return false;
  }

  const PatchList& mine = Strip;
  const PatchList& theirs = other->Strip;
  // With equal sizes the count below needs to run one way only: if each of our keys finds its own
  // partner, none of theirs can be left over.
  if (mine.size() != theirs.size()) return false;
  // Jobs of one bar mostly list their keys in the same order, each key then its own partner;
  // told without copying or folding a key, as the QC panel asks this of every saved job.
  const auto match = [](const QString& a, const QString& b) { return a == b || a.compare(b, Qt::CaseInsensitive) == 0; };
  // The first pair that differs ends this quick pass, and the full count then starts again from
  // the first patch.
  qsizetype same = 0;
  while (same < mine.size() && match(mine[same]->generalizedKey(), theirs[same]->generalizedKey())) ++same;
  if (same == mine.size()) return true;

  const QStringList mineKeys = getGeneralizedPatches();
  const QStringList theirKeys = other->getGeneralizedPatches();
  // Each key needs a partner of its own: a key that occurs twice needs two matching patches.
  QHash<QString, qint64> unmatched;
  // Keys A, A, B on the other side give a = 2 and b = 1. Our A, B, B then uses up b with the first
  // B and fails at the second.
  for (const QString& key : theirKeys) ++unmatched[key.toCaseFolded()];
  for (const QString& key : mineKeys) {
    // The lookup inserts 0 for an unknown key, so a key the other bar lacks and one already used
    // up fail the same test.
    qint64& left = unmatched[key.toCaseFolded()];
    if (left == 0) return false;
    --left;
  }
  return true;
}

bool PatchSet::isCompatible(const std::shared_ptr<CMColor>& colour) {
  if (!colour) return false;
  const auto tolerances = getTolerances();
  if (!tolerances) throw NilObjectException(QStringLiteral("The colour bar has no tolerance set to compare with."));

  // A spectrum can be converted for any illuminant and observer, so only its measurement condition
  // must agree. A Lab value is tied to both, so all three are compared; any other kind of colour
  // does not fit.
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour))
    return VEXO::StringToVexoScanMode(spectral->MeasurementMode) == tolerances->defaultMCondition;
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour))
    return lab->Illuminant().compare(tolerances->defaultIll, Qt::CaseInsensitive) == 0 &&
           lab->Observer().compare(tolerances->DefaultObs, Qt::CaseInsensitive) == 0 &&
           VEXO::StringToVexoScanMode(lab->MeasurementMode) == tolerances->defaultMCondition;
  return false;
}

// --- Overprint, channel and presence lookups ---------------------------------------------------

namespace {

// The member pointer selects which CMYK test to run, so the three overprint lookups share one
// loop. Patches without a process value are passed over, and nullptr means none matched.
PatchSet::Patch firstOverprint(const PatchSet::PatchList& overprints, bool (CMCMYK::*is)() const) {
  for (const PatchSet::Patch& patch : overprints)
    if (patch->ProcessValue && ((*patch->ProcessValue).*is)()) return patch;
  return nullptr;
}

}  // namespace

PatchSet::Patch PatchSet::Red() const { return firstOverprint(overprints, &CMCMYK::isRed); }
PatchSet::Patch PatchSet::Green() const { return firstOverprint(overprints, &CMCMYK::isGreen); }
PatchSet::Patch PatchSet::Blue() const { return firstOverprint(overprints, &CMCMYK::isBlue); }

PatchSet::PatchList PatchSet::PrimaryForChannel(qint64 channel, bool tints) const {
  // Channel 3 has lists of its own, while the other channels share theirs, which is why the loop
  // below still filters by channel.
  const PatchList& role = channel == 3 ? (tints ? blackTints : Blacks) : (tints ? PrimaryTints : primaries);
  PatchList found;
  for (const Patch& patch : role)
    if (patch->ProcessChannel() == channel) found.append(patch);
  return found;
}

bool PatchSet::hasPatchWithName(const QString& name) const {
  const QString key = nameKey(name);
  return std::any_of(Strip.cbegin(), Strip.cend(), [&](const Patch& patch) { return nameKey(patch->Title) == key; });
}

bool PatchSet::hasProcessPatch(const Patch& patch) const {
  if (!patch || !patch->ProcessValue) return false;
  // The patch itself is not left out of the search, so one that is already in Strip is compared
  // with itself too.
  return std::any_of(Strip.cbegin(), Strip.cend(), [&](const Patch& other) {
    return other->ProcessValue && other->ProcessValue->Matches(patch->ProcessValue);
  });
}

bool PatchSet::hasSpotColor(const QString& name, double tint) const {
  const QString key = nameKey(name);
  // Exactly 100 asks for the solid and compares titles; any other value looks among the tints, by
  // colour key and exact tint value, so 50 does not find a tint of 50.5.
  if (tint == 100)
    return std::any_of(spots.cbegin(), spots.cend(), [&](const Patch& spot) { return nameKey(spot->Title) == key; });
  return std::any_of(SpotTints.cbegin(), SpotTints.cend(), [&](const Patch& spot) {
    return spotKey(*spot) == key && spot->TintValue == tint;
  });
}

// --- Tint association --------------------------------------------------------------------------

PatchSet::PatchList PatchSet::getAssociatedTints(const Patch& solid) const {
  if (!solid) return {};
  PatchList tints;
  switch (solid->PatchType) {
    case PatchTypes::Black:
      // Black tints are taken without comparing channels, unlike the primaries below.
      tints = blackTints;
      break;
    case PatchTypes::Primary:
      for (const Patch& tint : PrimaryTints)
        if (tint->ProcessChannel() == solid->ProcessChannel()) tints.append(tint);
      break;
    case PatchTypes::Spot: {
      const QString key = spotKey(*solid);
      // Without this exit, a solid with an empty key would collect every tint whose key is empty
      // as well.
      if (key.isEmpty()) return {};
      for (const Patch& tint : SpotTints)
        if (spotKey(*tint) == key) tints.append(tint);
      break;
    }
    default:
      return {};
  }
  // Tints of 75, 25 and 50 come out as 25, 50, 75; the stable sort keeps tints of equal value in
  // their list order.
  std::stable_sort(tints.begin(), tints.end(),
                   [](const Patch& left, const Patch& right) { return left->TintValue < right->TintValue; });
  return tints;
}

PatchSet::PatchList PatchSet::GetPatchesWithTints() const {
  // One slot for each process channel, 0 to 3; a slot left null adds nothing to the result.
  Patch processSolids[4];
  for (const Patch& tint : PrimaryTints) {
    const qint64 channel = tint->ProcessChannel();
    // A tint without a single process channel belongs to no solid.
    if (channel < 0 || channel > 3) continue;
    // Once a channel has its solid, further tints of that channel skip the search.
    if (!processSolids[channel]) processSolids[channel] = FindProcessSolidPrimary(channel);
  }
  // Replaces whatever the loop above may have put into slot 3.
  if (!blackTints.isEmpty() && !Blacks.isEmpty()) processSolids[3] = Blacks.first();

  PatchList found;
  // Counts down, so channel 3 leads: solids on channels 0 and 3 are listed as 3, then 0.
  for (int channel = 3; channel >= 0; --channel)
    if (processSolids[channel]) found.append(processSolids[channel]);

  PatchList spotSolids;
  for (const Patch& tint : SpotTints) {
    // A spot tint brings in its solid only once it holds a measurement of that solid.
    if (!tint->referenceSolidMeasurement) continue;
    const Patch solid = FindSpotColorSolid(spotKey(*tint));
    // Several tints can lead to the same solid, which must be listed once.
    if (solid && !spotSolids.contains(solid)) spotSolids.append(solid);
  }
  // Process solids come first, then the spot solids in the order in which their tints first led to
  // them.
  return found + spotSolids;
}
