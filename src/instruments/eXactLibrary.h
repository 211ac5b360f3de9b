#pragma once

#include <cstdint>

// The calling interface of X-Rite's eXact and eXact 2 libraries as the drivers use it. Both
// libraries export the same functions. Texts are NUL-terminated 8-bit strings: the library keeps
// the ones it returns, the caller the ones it passes for the length of one call.
namespace eXactLibrary {

using Bool = std::uint8_t;  // one byte, non-zero for true
using Int = std::int32_t;   // every whole-number argument and result
using Text = const char*;

using BoolFunction = Bool (*)();
using BoolOfIntFunction = Bool (*)(Int);
using BoolOfTextsFunction = Bool (*)(Text, Text);
using BoolOfScanFunction = Bool (*)(Int patchCount, float patchWidth);
using IntFunction = Int (*)();
using IntOfIntFunction = Int (*)(Int);
using TextFunction = Text (*)();
using TextOfIntFunction = Text (*)(Int);
using TextOfTextFunction = Text (*)(Text);
using SpectralDataFunction = float (*)(Int set, Int band);
using SampleDataFunction = double (*)(Int, Int);

}  // namespace eXactLibrary
