// Colour-bar template and measured-job files, plain or enciphered, and the cipher routine on
// its own.
#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "model/ModelSettings.h"
#include "model/PatchSet.h"
#include "platform/T7NPrivacy.h"

ORVEL_FUZZ_TARGET(PatchSetFiles) {
  FuzzInput::startColourScience();
  PatchSet::LoadJobFile(FuzzInput::asFile(data, size, QStringLiteral("fuzz.vexom")));
  PatchSet::LoadColorBar(FuzzInput::asFile(data, size, QStringLiteral("fuzz.vexob")));
  T7NPrivacy::Decrypt(QString::fromUtf8(FuzzInput::bytes(data, size)), ModelSettings::jobFilePassword());
}
