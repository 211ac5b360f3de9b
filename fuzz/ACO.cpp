// Adobe swatch files (.aco); what is read is written again.
#include "fuzz/FuzzTarget.h"
#include "io/AdobeColor.h"

ORVEL_FUZZ_TARGET(ACO) {
  const AdobeColor swatches(FuzzInput::bytes(data, size), QStringLiteral("fuzz.aco"));
  swatches.bytes(AdobeFormats::ASE);
}
