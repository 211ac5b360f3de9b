#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "colour/T7NCMTypes.h"

class CMLab;
class cmSpectral;
class SplineMBS;

// One-ink spectral prediction: the ink film modelled by the Beer-Lambert law on the ratio of
// solid to substrate reflectance, a search for the film closest to a target Lab, and curves
// of the difference against the predicted solid's density.
namespace T7NCM {

// substrate × (solid / substrate)^factor per wavelength; kNoValue where either is missing or
// the substrate is 0. Factor 0 is the substrate, 1 the measured solid.
QList<double> Spectral_Beers_Prediction_1_Ink(const QList<double>& substrate, const QList<double>& solid,
                                              double factor);

// Reflectances of the film closest to target (L*, a*, b*) by the named formula (Delta_E),
// found by a walk on a 0.001 grid from the measured solid. Empty when a target value is
// kNoValue; a target without exactly three values: RuntimeException.
QList<double> Optimize1Ink_ORIG(const QString& formulaName, const QList<double>& target, const QString& illuminant,
                                const QString& observer, const QList<double>& substrate, const QList<double>& solid);

// The best film for a target as a spectral value in the target's measurement condition,
// judged by the same formula as calculateDeltaE(type); nothing on any error.
std::shared_ptr<cmSpectral> SpectralPrediction(const std::shared_ptr<CMLab>& target,
                                               const std::shared_ptr<cmSpectral>& substrate,
                                               const std::shared_ptr<cmSpectral>& solid, DeltaETypes type);

// Difference to the target against the predicted solid's density (status "E" or Status T,
// channel "C", "M", "Y", "V" or "" for the value's own) over films 0 ... 4 in steps of 0.005;
// the curve spans densities 0 to at least 4. Nothing when a target value is kNoValue.
std::shared_ptr<SplineMBS> BuildOptimizationCurve(const QString& formulaName, const QList<double>& target,
                                                  const QString& illuminant, const QString& observer,
                                                  const QList<double>& substrate, const QList<double>& solid,
                                                  const QString& channel, const QString& densityStatus);
// The same with the weighted lightness difference of a full solid (signed), for black.
std::shared_ptr<SplineMBS> BuildOptimizationCurveBlack(const QList<double>& target, const QString& illuminant,
                                                       const QString& observer, const QList<double>& substrate,
                                                       const QList<double>& solid, const QString& channel,
                                                       const QString& densityStatus);

// What the two curves of a solid are worked out from, copied out of its colours: the curves can
// then be worked out on another thread while the colours go on being used and changed.
struct PredictionCurveInputs {
  // Raises NilObjectException without target, substrate or solid, as the curves do.
  PredictionCurveInputs(const std::shared_ptr<CMLab>& target, const std::shared_ptr<cmSpectral>& substrate,
                        const std::shared_ptr<cmSpectral>& solid, DeltaETypes type, const QString& channel,
                        const QString& densityStatus);
  std::shared_ptr<SplineMBS> curve() const;       // SpectralPredictionCurve's
  std::shared_ptr<SplineMBS> blackCurve() const;  // SpectralPredictionCurveBlack's
  // Both, the same curves as the two above, from one pass over the ink films, which both are
  // drawn through and which take most of their work; none where both would answer none.
  struct Curves {
    std::shared_ptr<SplineMBS> curve, blackCurve;
  };
  Curves bothCurves() const;

  QString formulaName, illuminant, observer, channel, densityStatus;
  QList<double> target, substrate, solid;
};

// The two curves for colour values; the difference is the formula of calculateDeltaE(type).
std::shared_ptr<SplineMBS> SpectralPredictionCurve(const std::shared_ptr<CMLab>& target,
                                                   const std::shared_ptr<cmSpectral>& substrate,
                                                   const std::shared_ptr<cmSpectral>& solid, DeltaETypes type,
                                                   const QString& channel, const QString& densityStatus);
std::shared_ptr<SplineMBS> SpectralPredictionCurveBlack(const std::shared_ptr<CMLab>& target,
                                                        const std::shared_ptr<cmSpectral>& substrate,
                                                        const std::shared_ptr<cmSpectral>& solid,
                                                        const QString& channel, const QString& densityStatus);

}  // namespace T7NCM
