#include "colour/T7NCMTristimulus.h"

#include <algorithm>

#include "colour/T7NCMColorimetry.h"
#include "colour/WeightingTables.h"
#include "platform/Errors.h"

namespace T7NCM {

namespace {

// Ordered comparisons on purpose: a NaN is neither a value nor non-zero.
bool hasValue(double v) { return v < kNoValue || v > kNoValue; }
bool isNonZero(double v) { return v < 0 || v > 0; }

void setEach(double& X, double& Y, double& Z, double value) {
  X = value;
  Y = value;
  Z = value;
}

// SumProduct of the reflectance with each of the three weight lists, bit for bit (the same
// additions in the same order), but as three independent chains of additions instead of one long
// one, which is what bounds the speed. The table's weights are all numbers, never the marker.
struct Sums {
  double X = 0, Y = 0, Z = 0;
};
Sums sumProducts(std::span<const double> reflectance, const WeightingTable& weights) {
  double X = 0, Y = 0, Z = 0;  // locals, which stay in registers
  for (std::size_t i = 0; i < kWeightingBands; ++i) {
    const double r = reflectance[i];
    if (!hasValue(r)) continue;
    X = r * weights.X[i] + X;
    Y = r * weights.Y[i] + Y;
    Z = r * weights.Z[i] + Z;
  }
  return {X, Y, Z};
}

}  // namespace

double SumProduct(std::span<const double> first, std::span<const double> second) {
  // Every index up to the longer list's end reads the first list, and those where it has a value
  // read the second; check the indices past the shorter end before summing the common part.
  if (first.size() < second.size())
    throw OutOfBoundsException(QStringLiteral("SumProduct: the first list has %1 values, the second %2; "
                                              "the first must be at least as long.")
                                   .arg(first.size())
                                   .arg(second.size()));
  for (std::size_t i = second.size(); i < first.size(); ++i)
    if (hasValue(first[i]))
      throw OutOfBoundsException(QStringLiteral("SumProduct: the second list ends at %1 values, but the "
                                                "first has a value at index %2.")
                                     .arg(second.size())
                                     .arg(i));
  double sum = 0;
  for (std::size_t i = 0; i < second.size(); ++i)
    if (hasValue(first[i]) && hasValue(second[i])) sum = first[i] * second[i] + sum;
  return sum;
}

void Spectral_ISO_Tristimulus_XYZ(const QList<double>& spectrum, double& X, double& Y, double& Z,
                                  const QString& illuminant, const QString& observer) {
  if (std::size_t(spectrum.size()) != kWeightingBands ||
      std::none_of(spectrum.cbegin(), spectrum.cend(), isNonZero)) {
    setEach(X, Y, Z, kNoValue);
    return;
  }
  const WeightingTable* weights = FindWeightingTable(illuminant, observer);
  if (weights == nullptr) {
    // Nothing to weigh needs no weights; anything else needs the missing table.
    if (std::none_of(spectrum.cbegin(), spectrum.cend(), hasValue)) {
      setEach(X, Y, Z, 0);
      return;
    }
    throw OutOfBoundsException(QStringLiteral("There is no weighting table for illuminant \"%1\" with observer "
                                              "\"%2\". Choose illuminant A, C, D50, D55, D65, D75 or F1 to "
                                              "F12 and observer 2 or 10.")
                                   .arg(illuminant, observer));
  }
  // Every sum is formed before any output is written, so outputs that alias the spectrum cannot
  // change the sums.
  const Sums sums = sumProducts(spectrum, *weights);
  X = sums.X;
  Y = sums.Y;
  Z = sums.Z;
}

}  // namespace T7NCM
