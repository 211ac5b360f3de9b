#pragma once

#include <QStringView>
#include <array>
#include <cstddef>

// Tristimulus weighting tables (ASTM E308 Table 5 form, 10 nm interval): for each illuminant and
// standard observer, the weights that turn a reflectance spectrum into X, Y and Z. The weights
// already hold the illuminant's power, the colour-matching function and the interval, scaled so
// that a perfect white gives Y close to 100.
namespace T7NCM {

// Bands of a reflectance spectrum and of every weight list: element i belongs to 380 + 10 i nm.
inline constexpr std::size_t kWeightingBands = 36;
// 18 illuminants (A, C, D50, D55, D65, D75, F1 to F12) times the observers "2" and "10".
inline constexpr std::size_t kWeightingTableCount = 36;

struct WeightingTable {
  std::array<double, kWeightingBands> X;
  std::array<double, kWeightingBands> Y;
  std::array<double, kWeightingBands> Z;
};

struct NamedWeightingTable {
  const char* illuminant;  // upper case, as the settings offer it: "D50"
  const char* observer;    // "2" or "10"
  WeightingTable weights;
};

// Every table, generated from tools/data/weighting-tables.csv.
extern const std::array<NamedWeightingTable, kWeightingTableCount> kWeightingTables;

// The table of the illuminant and observer, compared without letter case, or nullptr when the
// pair has none. There is no fallback to another pair.
const WeightingTable* FindWeightingTable(QStringView illuminant, QStringView observer);

}  // namespace T7NCM
