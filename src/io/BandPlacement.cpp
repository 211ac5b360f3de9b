/*
 * Works out, for each of the 36 program bands, which two measured values it comes from and how
 * they are weighted. fromGrid spells out its wavelengths and hands them to fromWavelengths, whose
 * checks run in order: enough bands, finite ends, no duplicates, even steps, sufficient range. The
 * first check that fails sets mProblem and returns, so the sources are filled only for a usable
 * grid. place then applies those sources to a list of values.
 */
#include "io/BandPlacement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kFirstBand = 380;
constexpr double kBandStep = 10;
constexpr double kNeededFrom = 400;
constexpr double kNeededTo = 700;
// Wavelengths written in files are whole or half nanometres; anything closer is the same one.
constexpr double kSameWavelength = 1e-6;

QString nm(double wavelength) { return QString::number(wavelength, 'g', 8); }

}  // namespace

BandPlacement BandPlacement::fromWavelengths(const QList<double>& wavelengths) {
  BandPlacement bands;
  // Sorts indexes, not the wavelengths themselves, so the sources can point into value lists kept
  // in the caller's order.
  QList<qsizetype> order(wavelengths.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) { return wavelengths[l] < wavelengths[r]; });

  if (order.size() < 2) {
    bands.mProblem = QStringLiteral("A spectrum needs bands from 400 to 700 nm; the file has %1.")
                         .arg(order.isEmpty() ? QStringLiteral("none") : nm(wavelengths[order[0]]) + QStringLiteral(" nm only"));
    return bands;
  }
  const double first = wavelengths[order.first()];
  const double last = wavelengths[order.last()];
  const QString range = QStringLiteral("%1 to %2 nm").arg(nm(first), nm(last));
  if (!std::isfinite(first) || !std::isfinite(last)) {
    bands.mProblem = QStringLiteral("The spectral bands are not wavelengths.");
    return bands;
  }

  // The grid's step is the smallest; a larger gap is a missing band or an irregular grid.
  double step = INFINITY;
  for (qsizetype i = 1; i < order.size(); ++i) step = std::min(step, wavelengths[order[i]] - wavelengths[order[i - 1]]);
  if (step < kSameWavelength) {
    bands.mProblem = QStringLiteral("The spectrum (%1) names a band twice.").arg(range);
    return bands;
  }
  for (qsizetype i = 1; i < order.size(); ++i) {
    const double gap = wavelengths[order[i]] - wavelengths[order[i - 1]];
    if (std::fabs(gap - step) <= kSameWavelength) continue;
    const double missing = wavelengths[order[i - 1]] + step;
    // Multiplying by step turns the error of the ratio back into nanometres. Bands 400, 410, 430
    // have step 10 and a gap of 20, a whole two steps, so 420 is reported missing; with 425 last,
    // the ratio 1.5 makes the steps irregular.
    const bool whole = std::fabs(gap / step - std::round(gap / step)) * step <= kSameWavelength;
    bands.mProblem = whole ? QStringLiteral("The spectrum (%1 in %2 nm steps) has no band at %3 nm.")
                                 .arg(range, nm(step), nm(missing))
                           : QStringLiteral("The spectrum (%1) has irregular steps.").arg(range);
    return bands;
  }
  if (first > kNeededFrom + kSameWavelength || last < kNeededTo - kSameWavelength) {
    bands.mProblem = QStringLiteral("The spectrum covers %1; 400 to 700 nm are needed.").arg(range);
    return bands;
  }

  for (int b = 0; b < kBandCount; ++b) {
    const double wavelength = kFirstBand + b * kBandStep;
    Source& source = bands.mSources[b];
    if (wavelength <= first) {
      source = {order.first(), order.first(), 0};
    } else if (wavelength >= last) {
      source = {order.last(), order.last(), 0};
    } else {
      // The added tolerance keeps a band that lies on the grid from being rounded down to its
      // neighbour. On a 20 nm grid from 400, band 410 gives 0.5, so below is 0 and the weight 0.5.
      const auto below = qsizetype(std::floor((wavelength - first) / step + kSameWavelength));
      const double low = wavelengths[order[below]];
      const double weight = (wavelength - low) / step;
      source = weight <= kSameWavelength ? Source{order[below], order[below], 0}
                                         : Source{order[below], order[below + 1], weight};
    }
  }
  return bands;
}

BandPlacement BandPlacement::fromGrid(double start, double increment, qsizetype count) {
  BandPlacement bands;
  if (!std::isfinite(start) || !std::isfinite(increment) || increment <= 0) {
    bands.mProblem = QStringLiteral("The spectrum's start wavelength %1 and increment %2 are not a grid.")
                         .arg(nm(start), nm(increment));
    return bands;
  }
  QList<double> wavelengths;
  wavelengths.reserve(count);
  // Multiplying, not adding up, keeps rounding errors from growing along the grid.
  for (qsizetype i = 0; i < count; ++i) wavelengths.append(start + double(i) * increment);
  return fromWavelengths(wavelengths);
}

// Call this only if usable() holds: a refused grid leaves each source at index 0 with weight 0.
QList<double> BandPlacement::place(const QList<double>& values) const {
  QList<double> placed;
  placed.reserve(kBandCount);
  for (const Source& source : mSources)
    placed.append(source.weight == 0 ? values[source.low]
                                     : values[source.low] * (1 - source.weight) + values[source.high] * source.weight);
  return placed;
}
