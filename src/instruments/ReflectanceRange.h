#pragma once

#include <cmath>

// What a reflectance factor from an instrument can be. A little below 0 is the noise of a
// reading near black; above 1 only paper brighteners and fluorescent inks glow, and they stay
// well under 2. A value outside, or one that is no finite number, comes from a broken reading or
// a broken library and must never reach a job as a measurement.
namespace ReflectanceRange {

inline constexpr double kNoiseFloor = -0.05;
inline constexpr double kCeiling = 2.0;

inline bool contains(double factor) { return std::isfinite(factor) && factor >= kNoiseFloor && factor <= kCeiling; }

}  // namespace ReflectanceRange
