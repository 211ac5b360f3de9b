#pragma once

#include <QList>
#include <QString>
#include <array>

// Places reflectances measured on some regular wavelength grid onto the program's 36 bands,
// 380 to 730 nm in 10 nm steps. Bands on that grid are taken as they are, other grids are
// interpolated linearly, and bands beyond the measured range repeat the nearest measured one
// (as a 400-700 nm spectrum is extended). A grid that does not cover 400 to 700 nm, that has
// irregular steps or a band missing inside its range is refused: values are never shifted.
class BandPlacement {
public:
  static constexpr int kBandCount = 36;

  // The placement for values at these wavelengths, in the caller's order (not necessarily
  // rising). On a grid it cannot take, `problem` says why and nothing is placed.
  static BandPlacement fromWavelengths(const QList<double>& wavelengths);
  // The same for values at start, start + increment, ... (a CxF3 StartWL and Increment).
  static BandPlacement fromGrid(double start, double increment, qsizetype count);

  bool usable() const { return mProblem.isEmpty(); }
  QString problem() const { return mProblem; }
  // The 36 bands from values given in the order of the wavelengths. The caller passes as many
  // values as there were wavelengths.
  QList<double> place(const QList<double>& values) const;

private:
  // Band b is values[low] * (1 - weight) + values[high] * weight.
  struct Source {
    qsizetype low = 0;
    qsizetype high = 0;
    double weight = 0;
  };
  std::array<Source, kBandCount> mSources{};
  QString mProblem;
};
