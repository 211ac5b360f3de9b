// The tolerance file, "tolerance.json".
#include "colour/T7NCMToleranceSet.h"
#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"

ORVEL_FUZZ_TARGET(ToleranceSet) {
  FuzzInput::startColourScience();
  // A file refused with a standard exception ends the run quietly; an exception of another type
  // still escapes and shows.
  try {
    T7NCM::ToleranceSet set(FuzzInput::asFile(data, size, QString::fromLatin1(T7NCM::kToleranceFileName)), nullptr);
    set.ToJSONText();
    set.Copy();
  } catch (const std::exception&) {
  }
}
