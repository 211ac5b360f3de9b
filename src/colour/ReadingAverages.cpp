/*
 * Gathers repeated readings of one patch into a single result. The readings become Lab values
 * first, then their spectra are summed and divided into a mean, and last the Lab values are
 * compared pair by pair. The differences rest on the Labs alone, so they are filled in even when
 * spectra of unequal length leave no mean.
 */
#include "colour/ReadingAverages.h"

#include <algorithm>
#include <stdexcept>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMDensity.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"

namespace {

// The per-wavelength sums of the readings, or why there are none: a reading without values or
// of another length than the first.
struct Sums {
  QList<double> values;
  QString mismatch;
};

Sums sumOf(const QList<std::shared_ptr<cmSpectral>>& readings) {
  Sums sums;
  for (qsizetype k = 0; k < readings.size(); ++k) {
    const QList<double> values = readings[k]->GetCoordinates();
    if (k == 0) sums.values = values;
    // An empty first reading fails this test too, so it is reported rather than taken as a
    // spectrum of no bands. Only the first mismatch is worded; later ones are skipped without
    // being added.
    if (values.isEmpty() || values.size() != sums.values.size()) {
      if (sums.mismatch.isEmpty())
        sums.mismatch = QString("Reading %1 has %2 values where the first has %3.")
                            .arg(k + 1)
                            .arg(values.size())
                            .arg(sums.values.size());
    } else if (k > 0) {
      for (qsizetype i = 0; i < sums.values.size(); ++i) sums.values[i] += values[i];
    }
  }
  return sums;
}

}  // namespace

ReadingAverages ReadingAverages::of(const QList<std::shared_ptr<cmSpectral>>& readings,
                                    const T7NCM::ToleranceSet& tolerance) {
  ReadingAverages averages;
  for (const std::shared_ptr<cmSpectral>& reading : readings) {
    // Tested before sumOf runs, which calls each reading without a check of its own.
    if (!reading) throw std::runtime_error("A reading is missing.");
    averages.labs << reading->ToLab(tolerance.defaultIll, tolerance.DefaultObs);
  }

  Sums sums = sumOf(readings);
  averages.mismatch = sums.mismatch;
  if (!sums.values.isEmpty() && sums.mismatch.isEmpty()) {
    for (double& sum : sums.values) sum /= double(readings.size());
    averages.mean =
        std::make_shared<cmSpectral>(sums.values, T7NCM::MeasurementModeToString(tolerance.defaultMCondition));
    averages.meanLab = averages.mean->ToLab(tolerance.defaultIll, tolerance.DefaultObs);
  }

  const qsizetype n = averages.labs.size();
  for (qsizetype k = 0; k < n; ++k) {
    QList<double> row;
    // The diagonal is set without calling the formula, so it stays 0 even for a type for which
    // calculateDeltaE answers -1.
    for (qsizetype j = 0; j < n; ++j)
      row << (j == k ? 0 : T7NCM::calculateDeltaE(tolerance.DeltaEType, averages.labs[k], averages.labs[j]));
    averages.differences << row;
  }

  if (n >= 2) {
    // Row 0 without its diagonal: a first row of 0, 1.2, 0.8 leaves 1.2 and 0.8. Sorting puts the
    // largest, 1.2, last.
    QList<double> fromFirst = averages.differences.first().mid(1);
    std::sort(fromFirst.begin(), fromFirst.end());
    averages.averageDifference = T7NCM::Average(fromFirst);
    averages.highestDifference = fromFirst.last();
  }
  return averages;
}
