// The rules every process page shares (substrate, primaries, overprints, greys and builds): the
// bar's CMYK profile must be ready, one press adds no process value the bar already holds, and a
// bar holds one substrate, whichever page made it.
#include "colour/CMCMYK.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

QString twoLineEnds() { return QStringLiteral("\n\n"); }

}  // namespace

// A true result also guarantees that the tolerances are not null, which is why addProcessPatches
// dereferences them straight after this call. On false the user has already been told, so the
// caller just stops.
bool ColorBarBuilder::profileReady(const std::shared_ptr<T7NCM::ToleranceSet>& tolerances) {
  if (tolerances && tolerances->CMYKReady()) return true;
  // Null tolerances and an empty profile name get the same message; a profile that is named but
  // not ready gets the other.
  if (!tolerances || tolerances->CMYKProfileName.isEmpty())
    messageProfileNotAvailable();
  else
    messageProfileNotReady();
  return false;
}

// Walks the patches in the order they were made and stops at the first one the bar holds: if the
// second and third of three are taken, the second is returned and the message names that one
// alone. The bar must not be null.
std::optional<ColorBarBuilder::Patch> ColorBarBuilder::firstProcessDuplicate(const std::shared_ptr<PatchSet>& bar,
                                                                            const QList<Patch>& patches) {
  for (const Patch& patch : patches)
    if (bar->hasProcessPatch(patch)) return patch;
  return std::nullopt;
}

void ColorBarBuilder::messageProfileNotAvailable() {
  T7NApp::T7NMessageBox(Translations::kNoProfile(),
                        Translations::kColorBarNOCMYKProfile() + twoLineEnds() + Translations::kConvertCMYKTogether());
}

void ColorBarBuilder::messageProfileNotReady() {
  T7NApp::T7NMessageBox(Translations::kProcessProfileMissing(),
                        Translations::kCMYKProfileMissingMessage() + twoLineEnds() + Translations::kPleaseCorrect());
}

void ColorBarBuilder::messageDuplicateCMYKValue(const std::shared_ptr<CMCMYK>& cmyk) {
  // A patch without a process value leaves nothing to print, so no message appears;
  // addProcessPatches still adds nothing.
  if (!cmyk) return;
  T7NApp::T7NMessageBox(Translations::kDuplicatePatch(),
                        Translations::kDupliateProcessPatch() + QStringLiteral(", ") + cmyk->PrintString() +
                            QLatin1Char('.') + twoLineEnds() + Translations::kMakeUniqueSelection());
}

// Asks and tells in one call: true means the message has already been shown. The bar must not be
// null.
bool ColorBarBuilder::substrateTaken(const std::shared_ptr<PatchSet>& bar) {
  if (bar->substrates.isEmpty()) return false;
  T7NApp::T7NMessageBox(Translations::kDuplicatePatch(), Translations::KDuplicateSubstrate());
  return true;
}
