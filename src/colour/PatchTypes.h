#pragma once

#include <QtGlobal>

// The role of a patch in a colour bar. The colour-bar model's patch definition names it
// `ColorBarPatchDefinition::PatchTypes` (an alias of this type); colour science needs it lower
// down to pick the tolerance of a patch.
enum class PatchTypes : qint64 {
  Unspecified = -1,
  Substrate = 0,
  Spot = 1,
  Primary = 2,
  Black = 3,
  Overprint = 4,
  Gray = 5,
  CMYK = 6,
};
