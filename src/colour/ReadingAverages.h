#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CMLab;
class cmSpectral;
namespace T7NCM {
class ToleranceSet;
}

// Several readings of one patch taken together, under one tolerance set's illuminant, observer,
// colour-difference formula and measurement condition: each reading's Lab, the difference of
// every ordered pair, the mean spectrum and how far the first reading lies from the later ones.
struct ReadingAverages {
  // Raises std::runtime_error for a missing reading. A reading whose length differs from the
  // first's leaves no mean and is named in `mismatch`; everything else is still worked out, so
  // that the reading can be listed and removed.
  static ReadingAverages of(const QList<std::shared_ptr<cmSpectral>>& readings, const T7NCM::ToleranceSet& tolerance);

  QList<std::shared_ptr<CMLab>> labs;  // one per reading, in reading order
  // differences[k][j]: reading k, as the reference, against reading j; 0 on the diagonal. Each
  // ordered pair is its own, since formulas such as CMC are not symmetric.
  QList<QList<double>> differences;
  // The mean reflectance, wavelength by wavelength, and its Lab (not the mean of the Labs);
  // none without readings or with a mismatch.
  std::shared_ptr<cmSpectral> mean;
  std::shared_ptr<CMLab> meanLab;
  QString mismatch;
  // The mean and the largest difference of the first reading against each later one; none
  // with fewer than two readings.
  std::optional<double> averageDifference, highestDifference;
};
