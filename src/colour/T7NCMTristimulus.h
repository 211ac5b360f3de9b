#pragma once

#include <QList>
#include <QString>
#include <span>

namespace T7NCM {

// Sum of first[i] * second[i] over i from 0 to the end of the longer list, leaving out every index
// where first[i] and then second[i] is the no-value marker 1.7e308 or not a number; the second
// list is read only where the first has a value. 0 when nothing is summed. Raises
// OutOfBoundsException when an index that must be read lies beyond the end of a list.
double SumProduct(std::span<const double> first, std::span<const double> second);

// CIE X, Y and Z of a 36-value reflectance spectrum (380 to 730 nm, 1.0 a perfect white, which
// gives Y close to 100) under the illuminant ("A", "C", "D50", "D55", "D65", "D75", "F1" to "F12")
// and observer ("2" or "10"), names compared without letter case. Bands holding 1.7e308 or NaN
// are left out. A spectrum without exactly 36 values or without a non-zero value gives 1.7e308
// in X, Y and Z. A pair without a weighting table raises OutOfBoundsException and leaves X, Y and
// Z as they were, unless no band has a value to weigh: then X, Y and Z are 0.
void Spectral_ISO_Tristimulus_XYZ(const QList<double>& spectrum, double& X, double& Y, double& Z,
                                  const QString& illuminant, const QString& observer);

}  // namespace T7NCM
