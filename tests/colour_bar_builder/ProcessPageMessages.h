#pragma once

#include <QString>

// The messages of the builder's process pages as the tests' recording host takes them down,
// "title: text".
namespace ProcessPageMessages {

inline const QString kNoProfile =
    "No profile: This color bar does not use a CMYK profile.\n\nWhen creating a color bar with measured process "
    "colors, all patches must be converted together.";
inline const QString kProfileMissing =
    "Process profile missing: The CMYK profile specified in the current tolerances is missing.\n\nPlease correct "
    "before proceeding.";

// The refusal naming the CMYK value, as "C:50 M:0 Y:0 K:0.0".
inline QString duplicateValue(const QString& cmyk) {
  return "Duplicate patch: The color bar already has a matching process color patch., " + cmyk +
         ".\n\nPlease make sure all selected patches are unique.";
}

}  // namespace ProcessPageMessages
