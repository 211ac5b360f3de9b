#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

#include "colour/T7NCMTypes.h"

class CMLab;
class SplineMBS;
class cmSpectral;

// For one solid patch: the ink film that best matches the standard, its density and colour
// difference against those of the measured solid, and whether and which way a density change
// helps. The spectra and the standard are shared with the patch that made the result.
class DensityDE {
public:
  enum class Directions : qint64 { NoChange = 1, CannotCorrect = 2, Increase = 3, Reduce = 4 };

  DensityDE() = default;
  // Reads the "optimization" JSON form ("type" is not examined). No object reads nothing; a
  // member that cannot be converted is a JSONException.
  explicit DensityDE(const QJsonObject* json);

  // The optimum for a measured solid against its standard, or none when an input is missing or
  // anything on the way fails. A weighted lightness difference at or below T7NCM::kUncomputable means none.
  static std::shared_ptr<DensityDE> Optimize(const std::shared_ptr<CMLab>& standard,
                                             const std::shared_ptr<cmSpectral>& solid,
                                             const std::shared_ptr<cmSpectral>& substrate,
                                             T7NCM::DeltaETypes type, double tolerance,
                                             const QString& channel, const QString& densityStatus,
                                             double measuredDE, double measuredWDL,
                                             double wdlTolerance);

  // Worth showing: the optimum is no worse, gains at least 0.15 and does not fail.
  bool canImprove() const;
  Directions direction() const;

  // Colour difference and weighted lightness difference against density, computed at the first
  // successful call and kept; none on failure (the next call tries again). Curves under way
  // (beginCurves) are taken, or waited for, or worked out here if no thread has begun them.
  std::shared_ptr<SplineMBS> getCurve();
  std::shared_ptr<SplineMBS> getDLCurve();
  // Begins working out both curves on a thread kept for them, from copies of what they are worked
  // out from, so that drawing or saving the result later need not. The last copy of the result to
  // go drops curves not yet begun and waits for those under way.
  void beginCurves();
  // True when getCurve and getDLCurve answer what is kept, with nothing left to work out or try
  // again, so that writing the result only reads it.
  bool curvesWorkedOut() const;
  std::shared_ptr<cmSpectral> getSubstrate() const { return subs; }

  QJsonObject toJSON() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;
  // The "optimization" record under `key`; none for anything else. Never raises.
  static std::shared_ptr<DensityDE> fromJSON(const QJsonObject* parent, const QString& key);

  static constexpr double NoWeightedDifference = T7NCM::kNotComputed;

  QString Channel;
  T7NCM::DeltaETypes dem = T7NCM::DeltaETypes::CIE2000;
  QString DenStatus;  // "E" for Status E, any other text Status T
  double measuredDE = 0;
  double measuredDensity = 0;
  T7NCM::DEResults MeasuredDEResult = T7NCM::DEResults::None;
  double measuredwDL = NoWeightedDifference;
  T7NCM::DEResults MeasuredwDLResult = T7NCM::DEResults::None;
  std::shared_ptr<SplineMBS> OptimalBlackCurve;
  std::shared_ptr<SplineMBS> OptimalCurve;
  double OptimalDE = 0;
  double OptimalDensity = 0;
  T7NCM::DEResults optimalDEResult = T7NCM::DEResults::None;
  T7NCM::DEResults optimalResult = T7NCM::DEResults::None;
  std::shared_ptr<cmSpectral> optimalSpectrum;
  double OptimalWDL = NoWeightedDifference;
  T7NCM::DEResults optimalwDLResult = T7NCM::DEResults::None;
  std::shared_ptr<cmSpectral> smp;
  std::shared_ptr<CMLab> Std;
  std::shared_ptr<cmSpectral> subs;

private:
  class CurvesUnderWay;
  // The curves under way, taken into OptimalCurve and OptimalBlackCurve.
  void takeCurvesUnderWay();

  std::shared_ptr<CurvesUnderWay> mUnderWay;
};
