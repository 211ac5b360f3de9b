// Substrate-corrected colorimetric aims: once the process patches are measured, their aims are
// moved to the substrate that was actually printed on, once per set and for good.

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"

namespace {

// The sample's Lab under the spectrum's own illuminant and observer.
std::shared_ptr<CMLab> sampleLab(const ColorBarPatchDefinition& patch, const char* what) {
  const auto sample = patch.SampleValue();
  if (!sample) throw NilObjectException(QStringLiteral("The %1 has not been measured.").arg(QLatin1String(what)));
  return sample->ToLab();
}

}  // namespace

PatchSet::SCCAOption PatchSet::canApplySCCA() {
  if (SCCAApplied) return SCCAOption::AlreadyAdapted;
  if (!substrate && !substrates.isEmpty()) substrate = substrates.first();
  if (!substrate) return SCCAOption::SubstrateRequired;
  if (!substrate->ReferenceLab()) return SCCAOption::SubstrateNotDefined;
  for (const Patch& patch : Strip) {
    if (!patch->ProcessValue) continue;  // spot colours are neither corrected nor in the way
    if (!patch->ProcessLab) return SCCAOption::ReferencesModified;
    if (!patch->SampleValue()) return SCCAOption::IncompleteMeasurements;
  }
  return SCCAOption::CanApply;
}

bool PatchSet::ApplySCCA() {
  // A recorded job keeps the aims it was judged against.
  if (fixed || canApplySCCA() != SCCAOption::CanApply) return false;

  const auto referenceSubstrate = substrate->ReferenceLab();
  const auto measuredSubstrate = sampleLab(*substrate, "substrate");

  // The darkest grey in effect anchors the correction: a 400 % grey wins, else the last 300 %.
  auto black = std::make_shared<CMLab>(0, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  for (const Patch& gray : Grays) {
    if (!gray->ProcessValue)
      throw NilObjectException(QStringLiteral("The grey patch \"%1\" has no CMYK values.").arg(gray->Title));
    const double coverage = gray->ProcessValue->TAC();
    if (coverage == 300 || coverage == 400) black = sampleLab(*gray, "grey patch");
    if (coverage == 400) break;
  }

  for (const Patch& patch : Strip) {
    if (!patch->ProcessValue) continue;
    patch->setOval(nullptr);  // the contour is drawn again around the new aim
    patch->ApplySCCA(referenceSubstrate, measuredSubstrate, black);
    addChanged(patch);
  }
  for (const Patch& patch : PatchList(Changed))
    if (patch->ProcessValue) patch->ping();

  SCCAApplied = true;
  incrementUpdate();
  return true;
}
