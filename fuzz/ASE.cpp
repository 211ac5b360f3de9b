// Adobe swatch exchange files (.ase); what is read is written again.
#include "fuzz/FuzzTarget.h"
#include "io/AdobeColor.h"

ORVEL_FUZZ_TARGET(ASE) {
  const AdobeColor swatches(FuzzInput::bytes(data, size), QStringLiteral("fuzz.ase"));
  swatches.bytes(AdobeFormats::ASE);
}
