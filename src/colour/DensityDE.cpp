#include "colour/DensityDE.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ColourJson.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMPrediction.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "platform/JsonWriter.h"
#include "platform/SplineMBS.h"
#include "platform/T7NExtensions.h"

namespace {

// A full solid: the weighting of a 100 % tint.
constexpr double kSolidTint = 100;

double densityOf(const cmSpectral& spectral, const QString& status, const QString& channel) {
  const auto density = spectral.getDensity(status);
  if (!density) throw NilObjectException(QStringLiteral("The spectrum has no densities."));
  return density->Density(channel);
}

}  // namespace

std::shared_ptr<DensityDE> DensityDE::Optimize(const std::shared_ptr<CMLab>& standard,
                                               const std::shared_ptr<cmSpectral>& solid,
                                               const std::shared_ptr<cmSpectral>& substrate, T7NCM::DeltaETypes type,
                                               double tolerance, const QString& channel,
                                               const QString& densityStatus, double measuredDE, double measuredWDL,
                                               double wdlTolerance) {
  using namespace T7NCM;
  if (!standard || !solid || !substrate) return nullptr;
  try {
    const auto predicted = SpectralPrediction(standard, substrate, solid, type);
    if (!predicted) return nullptr;
    predicted->DefaultIll = standard->Illuminant();
    predicted->DefaultObs = standard->Observer();
    predicted->MeasurementMode = standard->MeasurementMode;

    auto result = std::make_shared<DensityDE>();
    result->measuredDE = measuredDE;
    result->MeasuredDEResult = calculatePassFail(measuredDE, tolerance);
    const bool hasWeighted = measuredWDL > T7NCM::kUncomputable;
    if (hasWeighted) result->MeasuredwDLResult = calculatePassFail(std::fabs(measuredWDL), wdlTolerance);
    result->measuredDensity = densityOf(*solid, densityStatus, channel);
    result->dem = type;
    result->smp = solid;
    result->Std = standard;
    result->subs = substrate;
    result->DenStatus = densityStatus;
    result->Channel = channel;
    result->optimalSpectrum = predicted;
    result->measuredwDL = measuredWDL;
    result->OptimalDensity = densityOf(*predicted, densityStatus, channel);

    const auto predictedLab = predicted->ToLab(standard->Illuminant(), standard->Observer());
    result->OptimalDE = calculateDeltaE(type, predictedLab, standard);
    result->optimalDEResult = calculatePassFail(result->OptimalDE, tolerance);
    if (hasWeighted) {
      result->OptimalWDL = DeltaLWeighted(predictedLab->L(), standard->L(), kSolidTint);
      result->optimalwDLResult = calculatePassFail(std::fabs(result->OptimalWDL), wdlTolerance);
    }
    result->optimalResult = worstCaseResult({result->optimalDEResult, result->optimalwDLResult});
    return result;
  } catch (const RuntimeException&) {
    return nullptr;
  }
}

bool DensityDE::canImprove() const {
  if (OptimalDE > measuredDE) return false;
  if (std::fabs(OptimalDE - measuredDE) < 0.15) return false;
  return optimalResult != T7NCM::DEResults::Fail;
}

DensityDE::Directions DensityDE::direction() const {
  if (optimalResult == T7NCM::DEResults::Fail) return Directions::CannotCorrect;
  if (std::fabs(OptimalDE - measuredDE) < 0.1) return Directions::NoChange;
  return OptimalDensity > measuredDensity ? Directions::Increase : Directions::Reduce;
}

namespace {

// Both curves of one result, worked out once, by whichever thread claims them first: one kept for
// curves, or the one that asks for them before such a thread came to them. Claimed and not worked
// out, they are dropped.
class CurveWork {
public:
  CurveWork(T7NCM::PredictionCurveInputs inputs, bool withLightness)
      : mInputs(std::move(inputs)), mWithLightness(withLightness) {}

  // False when another thread has claimed the work.
  bool claim() { return !mClaimed.exchange(true); }
  // Works the curves out, once claimed. A failure leaves them to be worked out where they are
  // asked for, which raises it there as it always did.
  void workOut() {
    try {
      if (mWithLightness) {
        auto curves = mInputs.bothCurves();
        mCurve = std::move(curves.curve);
        mLightness = std::move(curves.blackCurve);
      } else {
        mCurve = mInputs.curve();
      }
      mWorkedOut = true;
    } catch (...) {
    }
    mDone = true;
    mDone.notify_all();
  }
  // Waits for the claimed work to end.
  void waitUntilDone() const { mDone.wait(false); }
  // The curves are read only after claim() or waitUntilDone() saw the work end.
  bool workedOut() const { return mWorkedOut; }
  const std::shared_ptr<SplineMBS>& curve() const { return mCurve; }
  const std::shared_ptr<SplineMBS>& lightness() const { return mLightness; }

private:
  const T7NCM::PredictionCurveInputs mInputs;
  const bool mWithLightness;
  std::atomic<bool> mClaimed = false;
  std::atomic<bool> mDone = false;
  bool mWorkedOut = false;
  std::shared_ptr<SplineMBS> mCurve, mLightness;
};

// A few threads kept for curves, at low priority: the operator measures a patch every second or
// two, and its curves take milliseconds, so they are worked out long before a save asks for them,
// without taking the user interface's thread. The pool waits for its threads when the program ends.
QThreadPool& curveThreads() {
  struct Threads : QThreadPool {
    Threads() {
      setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
      setThreadPriority(QThread::LowPriority);
    }
  };
  static Threads threads;
  return threads;
}

}  // namespace

// The curves of one result under way, shared by its copies; the last to go drops the work not yet
// begun and waits for work under way, so none outlives the job of the result.
class DensityDE::CurvesUnderWay {
public:
  explicit CurvesUnderWay(std::shared_ptr<CurveWork> work) : mWork(std::move(work)) {}
  ~CurvesUnderWay() {
    if (!mWork->claim()) mWork->waitUntilDone();
  }
  CurvesUnderWay(const CurvesUnderWay&) = delete;
  CurvesUnderWay& operator=(const CurvesUnderWay&) = delete;

  // The work once ended, worked out here if no thread has claimed it.
  const CurveWork& finished() {
    if (mWork->claim()) mWork->workOut();
    else mWork->waitUntilDone();
    return *mWork;
  }

private:
  const std::shared_ptr<CurveWork> mWork;
};

void DensityDE::beginCurves() {
  if (!Std || !subs || !smp || OptimalCurve) return;
  auto work = std::make_shared<CurveWork>(T7NCM::PredictionCurveInputs(Std, subs, smp, dem, Channel, DenStatus),
                                          measuredwDL > T7NCM::kUncomputable);
  curveThreads().start([work] {
    if (work->claim()) work->workOut();
  });
  mUnderWay = std::make_shared<CurvesUnderWay>(std::move(work));
}

bool DensityDE::curvesWorkedOut() const {
  if (!Std || !subs || !smp) return true;  // nothing to work them out from
  return OptimalCurve && (measuredwDL <= T7NCM::kUncomputable || OptimalBlackCurve);
}

void DensityDE::takeCurvesUnderWay() {
  if (!mUnderWay) return;
  const auto underWay = std::move(mUnderWay);
  const CurveWork& work = underWay->finished();
  if (!work.workedOut()) return;
  if (!OptimalCurve) OptimalCurve = work.curve();
  if (!OptimalBlackCurve) OptimalBlackCurve = work.lightness();
}

std::shared_ptr<SplineMBS> DensityDE::getCurve() {
  if (OptimalCurve) return OptimalCurve;
  if (!Std || !subs || !smp) return nullptr;
  takeCurvesUnderWay();
  if (OptimalCurve) return OptimalCurve;
  try {
    OptimalCurve = T7NCM::SpectralPredictionCurve(Std, subs, smp, dem, Channel, DenStatus);
  } catch (const RuntimeException&) {
    return nullptr;
  }
  return OptimalCurve;
}

std::shared_ptr<SplineMBS> DensityDE::getDLCurve() {
  if (measuredwDL <= T7NCM::kUncomputable) return nullptr;
  if (OptimalBlackCurve) return OptimalBlackCurve;
  if (!Std || !subs || !smp) return nullptr;
  takeCurvesUnderWay();
  if (OptimalBlackCurve) return OptimalBlackCurve;
  try {
    OptimalBlackCurve = T7NCM::SpectralPredictionCurveBlack(Std, subs, smp, Channel, DenStatus);
  } catch (const RuntimeException&) {
    return nullptr;
  }
  return OptimalBlackCurve;
}

QJsonObject DensityDE::toJSON() const { return JsonWriter::nested<QJsonObject>(*this); }

template <typename Record>
void DensityDE::writeJson(Record& json) const {
  using T7NCM::DEResultToInteger;
  using T7NExtensions::splineRecord;
  json.insert(QStringLiteral("type"), QStringLiteral("optimization"));
  json.insert(QStringLiteral("channel"), Channel);
  json.insert(QStringLiteral("method"), T7NCM::DeltaETypeToInteger(dem));
  json.insert(QStringLiteral("measuredde"), measuredDE);
  json.insert(QStringLiteral("measureddensity"), measuredDensity);
  json.insert(QStringLiteral("optimalde"), OptimalDE);
  json.insert(QStringLiteral("optimaldensity"), OptimalDensity);
  json.insert(QStringLiteral("optimalresult"), DEResultToInteger(optimalResult));
  json.insert(QStringLiteral("measuredderesult"), DEResultToInteger(MeasuredDEResult));
  json.insert(QStringLiteral("measuredwdlresult"), DEResultToInteger(MeasuredwDLResult));
  json.insert(QStringLiteral("optimalderesult"), DEResultToInteger(optimalDEResult));
  json.insert(QStringLiteral("optimalwdlresult"), DEResultToInteger(optimalwDLResult));
  json.insert(QStringLiteral("measuredwdl"), measuredwDL);
  json.insert(QStringLiteral("optimalwdl"), OptimalWDL);
  // Kept so that a Status E job read back draws its curves with Status E densities.
  json.insert(QStringLiteral("densitystatus"), DenStatus);
  if (OptimalCurve) json.insert(QStringLiteral("optimalcurve"), splineRecord<Record>(OptimalCurve));
  if (optimalSpectrum) json.insert(QStringLiteral("optimalspectrum"), JsonWriter::nested<Record>(*optimalSpectrum));
  if (smp) json.insert(QStringLiteral("sample"), JsonWriter::nested<Record>(*smp));
  if (Std) json.insert(QStringLiteral("reference"), JsonWriter::nested<Record>(*Std));
  if (subs) json.insert(QStringLiteral("substrate"), JsonWriter::nested<Record>(*subs));
  if (OptimalBlackCurve) json.insert(QStringLiteral("optimalcurveblack"), splineRecord<Record>(OptimalBlackCurve));
}

template void DensityDE::writeJson(QJsonObject&) const;
template void DensityDE::writeJson(JsonWriter::QtObject&) const;

DensityDE::DensityDE(const QJsonObject* json) {
  using namespace ColourJson;
  using T7NCM::integerToDeResults;
  if (!json) return;
  Channel = text(*json, QStringLiteral("channel"));
  dem = T7NCM::integerToDeltaEType(integer(*json, QStringLiteral("method"), 0));
  measuredDE = number(*json, QStringLiteral("measuredde"), 0);
  measuredDensity = number(*json, QStringLiteral("measureddensity"), 0);
  OptimalDE = number(*json, QStringLiteral("optimalde"), 0);
  OptimalDensity = number(*json, QStringLiteral("optimaldensity"), 0);
  measuredwDL = numberOrNone(*json, QStringLiteral("measuredwdl"), NoWeightedDifference);
  OptimalWDL = numberOrNone(*json, QStringLiteral("optimalwdl"), NoWeightedDifference);
  optimalResult = integerToDeResults(integer(*json, QStringLiteral("optimalresult"), 0));
  MeasuredDEResult = integerToDeResults(integer(*json, QStringLiteral("measuredderesult"), 0));
  MeasuredwDLResult = integerToDeResults(integer(*json, QStringLiteral("measuredwdlresult"), 0));
  optimalDEResult = integerToDeResults(integer(*json, QStringLiteral("optimalderesult"), 0));
  optimalwDLResult = integerToDeResults(integer(*json, QStringLiteral("optimalwdlresult"), 0));
  DenStatus = text(*json, QStringLiteral("densitystatus"));

  if (const auto curve = object(*json, QStringLiteral("optimalcurve"))) OptimalCurve = T7NExtensions::jsonToSpline(&*curve);
  if (const auto curve = object(*json, QStringLiteral("optimalcurveblack")))
    OptimalBlackCurve = T7NExtensions::jsonToSpline(&*curve);
  if (const auto spectrum = object(*json, QStringLiteral("optimalspectrum")))
    optimalSpectrum = std::make_shared<cmSpectral>(&*spectrum);
  if (const auto sample = object(*json, QStringLiteral("sample"))) smp = std::make_shared<cmSpectral>(&*sample);
  if (const auto substrate = object(*json, QStringLiteral("substrate"))) subs = std::make_shared<cmSpectral>(&*substrate);
  if (const auto reference = object(*json, QStringLiteral("reference"))) {
    // A reference that reads as no Lab value has no numbers to write back: saving the job
    // again would fail on it, so it is left out like an absent one.
    auto lab = std::make_shared<CMLab>(&*reference);
    if (lab->ChannelCount() == 3) Std = lab;
  }
}

std::shared_ptr<DensityDE> DensityDE::fromJSON(const QJsonObject* parent, const QString& key) {
  return ColourJson::readChild<DensityDE>(parent, key, QStringLiteral("optimization"));
}
