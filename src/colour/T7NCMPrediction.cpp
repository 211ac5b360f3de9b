#include "colour/T7NCMPrediction.h"

#include <algorithm>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMDensity.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "platform/Errors.h"
#include "platform/SplineMBS.h"

namespace T7NCM {

namespace {

struct Lab {
  double L = 0, a = 0, b = 0;
};

Lab labOf(const QList<double>& reflectances, const QString& illuminant, const QString& observer) {
  double X = 0, Y = 0, Z = 0;
  Spectral_ISO_Tristimulus_XYZ(reflectances, X, Y, Z, illuminant, observer);
  Lab lab;
  XYZ2Lab(X, Y, Z, lab.L, lab.a, lab.b, illuminant, observer);
  return lab;
}

// Beer-Lambert: the ink's transmittance (solid / substrate) raised to the relative film thickness,
// substrate × (solid / substrate)^factor per band. The ratios are divided once for all the films
// of a curve, and a band that repeats the one before it (a 31-band reading widened to 36 repeats
// its ends) takes that band's power, so every film is the same number as a band-by-band product.
class InkFilms {
public:
  InkFilms(const QList<double>& substrate, const QList<double>& solid) {
    if (substrate.isEmpty() || solid.isEmpty()) return;
    if (solid.size() < substrate.size())
      throw OutOfBoundsException(QStringLiteral("The solid spectrum is shorter than the substrate's."));
    mBands.reserve(substrate.size());
    for (qsizetype i = 0; i < substrate.size(); ++i) {
      const double p = substrate[i], s = solid[i];
      const bool known = p != kNoValue && s != kNoValue && p != 0.0;
      mBands.append({p, known ? s / p : 0.0, known, i > 0 && p == substrate[i - 1] && s == solid[i - 1]});
    }
  }

  QList<double> at(double factor) const {
    QList<double> predicted(mBands.size());
    for (qsizetype i = 0; i < mBands.size(); ++i) {
      const Band& band = mBands[i];
      if (band.repeatsPrevious) predicted[i] = predicted[i - 1];
      else predicted[i] = band.known ? band.substrate * std::pow(band.ratio, factor) : kNoValue;
    }
    return predicted;
  }

private:
  struct Band {
    double substrate, ratio;
    bool known, repeatsPrevious;
  };
  QList<Band> mBands;
};

// False for a target with a missing value; a target that is not L*, a*, b* cannot be searched.
bool usableTarget(const QList<double>& target) {
  if (target.size() != 3) throw RuntimeException();
  return target[0] != kNoValue && target[1] != kNoValue && target[2] != kNoValue;
}

// The name under which Delta_E computes what calculateDeltaE computes for the type, so that a
// patch is predicted by the formula that grades it ("CMC" alone names CMC 1:1 there).
QString formulaNameFor(DeltaETypes type) {
  const QString name = DeltaETypeToString(type);
  return name == QLatin1String("CMC") ? QStringLiteral("dECMC21") : name;
}

template <class T>
const T& required(const std::shared_ptr<T>& object, const char* what) {
  if (!object) throw NilObjectException(QStringLiteral("No %1 was given for the prediction.").arg(QLatin1String(what)));
  return *object;
}

// Samples films 0, 0.005, ... up to 4 and pairs the predicted solid's density with y(Lab),
// then pins the curve's ends to densities 0 and 4.
// What cmSpectral(reflectances).getDensity(status)->Density(channel) gives. A curve asks it of 800
// films, and a film's spectrum works out both statuses, the visual density and the channel of
// its own, so for a channel letter and a usable spectrum only the one density asked for is worked
// out, by the same arithmetic.
double filmDensity(const QList<double>& reflectances, const QString& status, const QString& channel) {
  constexpr qsizetype kBands = 36;
  const bool usable = reflectances.size() == kBands &&
                      std::all_of(reflectances.begin(), reflectances.end(), [](double r) { return std::isfinite(r); });
  const QString letter = channel.toUpper();
  const bool statusE = status.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
  if (usable && letter == QLatin1String("C")) return Spectral_Status_Density(reflectances, statusE, DensityFilter::Red);
  if (usable && letter == QLatin1String("M")) return Spectral_Status_Density(reflectances, statusE, DensityFilter::Green);
  if (usable && letter == QLatin1String("Y")) return Spectral_Status_Density(reflectances, statusE, DensityFilter::Blue);
  if (usable && letter == QLatin1String("V")) {
    double visual = kNoValue;
    Spectral_ISO_Visual_Density(reflectances, visual);
    return visual;
  }
  const cmSpectral film(reflectances, QStringLiteral("M?"));
  return required(film.getDensity(status), "density").Density(channel);
}

// The predicted solid's density and Lab for the films 0, 0.005, ... up to 4: what both curves of
// a solid are drawn through, worked out once for the two of them.
struct FilmSamples {
  QList<double> densities;
  QList<Lab> labs;
};

FilmSamples sampleFilms(const QString& illuminant, const QString& observer, const QList<double>& substrate,
                        const QList<double>& solid, const QString& channel, const QString& densityStatus) {
  constexpr qsizetype kFilms = 801;
  const InkFilms films(substrate, solid);
  FilmSamples samples;
  samples.densities.reserve(kFilms);
  samples.labs.reserve(kFilms);
  for (double factor = 0.0; factor <= 4.0; factor += 0.005) {
    const QList<double> predicted = films.at(factor);
    samples.densities.append(filmDensity(predicted, densityStatus, channel));
    samples.labs.append(labOf(predicted, illuminant, observer));
  }
  return samples;
}

// Pairs each film's density with y(Lab), then pins the curve's ends to densities 0 and 4.
template <class Difference>
std::shared_ptr<SplineMBS> densityCurve(const FilmSamples& samples, Difference y) {
  QList<double> X = samples.densities, Y;
  Y.reserve(X.size() + 2);
  for (const Lab& lab : samples.labs) Y.append(y(lab));
  if (X.first() != 0.0) {
    X.prepend(0.0);
    Y.prepend(Y.first());
  }
  if (X.last() < 4.0) {
    X.append(4.0);
    Y.append(Y.last());
  }
  return std::make_shared<SplineMBS>(X, Y);
}

// The colour difference from the target, and the weighted lightness difference.
auto differenceFrom(const QString& formulaName, const QList<double>& target) {
  return [&formulaName, &target](const Lab& lab) {
    return Delta_E(formulaName, target[0], target[1], target[2], lab.L, lab.a, lab.b);
  };
}
auto weightedLightnessFrom(const QList<double>& target) {
  return [&target](const Lab& lab) { return DeltaLWeighted(lab.L, target[0], 100.0); };
}

}  // namespace

QList<double> Spectral_Beers_Prediction_1_Ink(const QList<double>& substrate, const QList<double>& solid,
                                              double factor) {
  return InkFilms(substrate, solid).at(factor);
}

QList<double> Optimize1Ink_ORIG(const QString& formulaName, const QList<double>& target, const QString& illuminant,
                                const QString& observer, const QList<double>& substrate, const QList<double>& solid) {
  if (!usableTarget(target)) return {};
  const InkFilms films(substrate, solid);
  double best = 10000, step = 0.001, factor = 1, bestFactor = 0;
  int count = 0;
  // Walk from the measured solid while the difference falls, turn at the first rise, and stop
  // after ten evaluations in a row without a strict improvement.
  do {
    const Lab lab = labOf(films.at(factor), illuminant, observer);
    const double d = RoundSpec(Delta_E(formulaName, target[0], target[1], target[2], lab.L, lab.a, lab.b), 3);
    ++count;
    if (d == best) {
      factor += step;
    } else if (d < best) {
      best = d;
      bestFactor = factor;
      factor += step;
      count = 0;
    } else if (d > best) {
      step = -step;
      factor = bestFactor;
    }
  } while (count < 10);
  return films.at(bestFactor);
}

std::shared_ptr<cmSpectral> SpectralPrediction(const std::shared_ptr<CMLab>& target,
                                               const std::shared_ptr<cmSpectral>& substrate,
                                               const std::shared_ptr<cmSpectral>& solid, DeltaETypes type) {
  try {
    const CMLab& standard = required(target, "target");
    const QList<double> best =
        Optimize1Ink_ORIG(formulaNameFor(type), standard.GetCoordinates(), standard.Illuminant(), standard.Observer(),
                          required(substrate, "substrate").GetCoordinates(), required(solid, "solid").GetCoordinates());
    return std::make_shared<cmSpectral>(best, standard.MeasurementMode);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<SplineMBS> BuildOptimizationCurve(const QString& formulaName, const QList<double>& target,
                                                  const QString& illuminant, const QString& observer,
                                                  const QList<double>& substrate, const QList<double>& solid,
                                                  const QString& channel, const QString& densityStatus) {
  if (!usableTarget(target)) return nullptr;
  return densityCurve(sampleFilms(illuminant, observer, substrate, solid, channel, densityStatus),
                      differenceFrom(formulaName, target));
}

std::shared_ptr<SplineMBS> BuildOptimizationCurveBlack(const QList<double>& target, const QString& illuminant,
                                                       const QString& observer, const QList<double>& substrate,
                                                       const QList<double>& solid, const QString& channel,
                                                       const QString& densityStatus) {
  if (!usableTarget(target)) return nullptr;
  return densityCurve(sampleFilms(illuminant, observer, substrate, solid, channel, densityStatus),
                      weightedLightnessFrom(target));
}

PredictionCurveInputs::PredictionCurveInputs(const std::shared_ptr<CMLab>& target,
                                             const std::shared_ptr<cmSpectral>& substrate,
                                             const std::shared_ptr<cmSpectral>& solid, DeltaETypes type,
                                             const QString& channel, const QString& densityStatus)
    : formulaName(formulaNameFor(type)),
      illuminant(required(target, "target").Illuminant()),
      observer(target->Observer()),
      channel(channel),
      densityStatus(densityStatus),
      target(target->GetCoordinates()),
      substrate(required(substrate, "substrate").GetCoordinates()),
      solid(required(solid, "solid").GetCoordinates()) {}

std::shared_ptr<SplineMBS> PredictionCurveInputs::curve() const {
  return BuildOptimizationCurve(formulaName, target, illuminant, observer, substrate, solid, channel, densityStatus);
}

std::shared_ptr<SplineMBS> PredictionCurveInputs::blackCurve() const {
  return BuildOptimizationCurveBlack(target, illuminant, observer, substrate, solid, channel, densityStatus);
}

PredictionCurveInputs::Curves PredictionCurveInputs::bothCurves() const {
  if (!usableTarget(target)) return {};
  const FilmSamples samples = sampleFilms(illuminant, observer, substrate, solid, channel, densityStatus);
  return {densityCurve(samples, differenceFrom(formulaName, target)), densityCurve(samples, weightedLightnessFrom(target))};
}

std::shared_ptr<SplineMBS> SpectralPredictionCurve(const std::shared_ptr<CMLab>& target,
                                                   const std::shared_ptr<cmSpectral>& substrate,
                                                   const std::shared_ptr<cmSpectral>& solid, DeltaETypes type,
                                                   const QString& channel, const QString& densityStatus) {
  return PredictionCurveInputs(target, substrate, solid, type, channel, densityStatus).curve();
}

std::shared_ptr<SplineMBS> SpectralPredictionCurveBlack(const std::shared_ptr<CMLab>& target,
                                                        const std::shared_ptr<cmSpectral>& substrate,
                                                        const std::shared_ptr<cmSpectral>& solid,
                                                        const QString& channel, const QString& densityStatus) {
  return PredictionCurveInputs(target, substrate, solid, DeltaETypes::CIE2000, channel, densityStatus).blackCurve();
}

}  // namespace T7NCM
