#include "model/CHGraphRoutines.h"

#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <array>
#include <numeric>
#include <type_traits>
#include <unordered_map>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/JsonWriter.h"
#include "platform/T7NExtensions.h"

namespace CHGraphRoutines {

namespace {

constexpr double kContourStepDegrees = 5;
constexpr int kContourPoints = 73;  // 0 to 360 degrees inclusive
constexpr double kContourPrecision = 0.01;

const QString kPointSetType = QStringLiteral("pointset");
const QString kColorPrefix = QStringLiteral("&h");

// "&h" and the colour as RRGGBB; read back by colourFromText.
QString colourToText(const QColor& colour) { return kColorPrefix + T7NExtensions::HexColor(colour); }

// "&h" followed by up to eight hexadecimal digits; the low 24 bits are red, green and blue (an
// alpha byte in front is ignored). Anything else gives no colour.
std::optional<QColor> colourFromText(const QString& text) {
  if (!text.startsWith(kColorPrefix, Qt::CaseInsensitive)) return std::nullopt;
  const QString digits = text.mid(kColorPrefix.size());
  bool ok = false;
  const quint64 value = digits.toULongLong(&ok, 16);
  if (!ok || digits.isEmpty() || digits.size() > 8) return std::nullopt;
  return QColor(QRgb(value & 0xFFFFFF));
}

// The keys of a contour's points, made once: a job's record holds tens of thousands.
QString pointKey(qsizetype index) {
  static const QStringList keys = [] {
    QStringList made;
    for (int i = 0; i < kContourPoints; ++i) made << QStringLiteral("point_%1").arg(i);
    return made;
  }();
  return index < keys.size() ? keys.at(index) : QStringLiteral("point_%1").arg(index);
}

// Point indices in the order of their keys ("point_0", "point_1", "point_10", ...), which is
// the order Qt keeps: inserted so, neither kind of record has to sort them.
QList<qsizetype> inKeyOrder(qsizetype count) {
  const auto sorted = [](qsizetype size) {
    QList<qsizetype> order(size);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [](qsizetype a, qsizetype b) { return pointKey(a) < pointKey(b); });
    return order;
  };
  static const QList<qsizetype> contour = sorted(kContourPoints);
  return count == kContourPoints ? contour : sorted(count);
}

template <typename Record>
Record pointsRecord(const QList<QPointF>& points) {
  Record json;
  for (const qsizetype i : inKeyOrder(points.size())) {
    if constexpr (std::is_same_v<Record, QJsonObject>) {
      json.insert(pointKey(i), QJsonObject{{QStringLiteral("x"), points[i].x()}, {QStringLiteral("y"), points[i].y()}});
    } else {
      // {"x":..,"y":..} written at once: the points are the bulk of a job's record.
      QByteArray point = QByteArrayLiteral("{\"x\":");
      JsonWriter::QtObject::appendNumber(point, points[i].x());
      point += ",\"y\":";
      JsonWriter::QtObject::appendNumber(point, points[i].y());
      point += '}';
      json.insert(pointKey(i), JsonWriter::Value::raw(point));
    }
  }
  return json;
}

// Entries from "point_0" upwards until the first missing index; a missing (or non-numeric)
// coordinate, or an entry that is not an object, reads as 0.
QList<QPointF> pointsFromJson(const QJsonObject& json) {
  QList<QPointF> points;
  for (qsizetype i = 0;; ++i) {
    const auto found = json.constFind(pointKey(i));
    if (found == json.constEnd()) return points;
    const QJsonObject entry = found->toObject();
    points.append(QPointF(entry.value(QLatin1String("x")).toDouble(), entry.value(QLatin1String("y")).toDouble()));
  }
}

}  // namespace

// --- PointSet --------------------------------------------------------------------------------

PointSet::PointSet(const QJsonObject* record) {
  if (!record) return;
  if (QString::compare(record->value(QStringLiteral("type")).toString(), kPointSetType, Qt::CaseInsensitive) != 0) {
    return;
  }
  const QJsonValue result = record->value(QStringLiteral("result"));
  const double code = result.toDouble();
  // Range-checked before it becomes an integer; anything odd is "none".
  Results = std::isfinite(code) && std::abs(code) < 1e9 ? T7NCM::integerToDeResults(qint64(code))
                                                          : T7NCM::DEResults::None;
  if (const auto colour = colourFromText(record->value(QStringLiteral("color")).toString(QStringLiteral("&h000000")))) {
    Color = *colour;
  }
  Sample = CMLab::fromJSON(record, QStringLiteral("sample"));
  Target = CMLab::fromJSON(record, QStringLiteral("target"));
  const QJsonValue points = record->value(QStringLiteral("points"));
  if (points.isObject()) Points = pointsFromJson(points.toObject());
}

PointSet::PointSet(const QList<QPointF>& points, const ColorBarPatchDefinition* patch) : Points(points) {
  if (!patch) return;
  TintValue = patch->TintValue;
  if (const auto sample = patch->SampleValue()) Sample = sample->ToLab();
  Results = patch->Result;
  if (const auto reference = patch->ReferenceLab()) {
    Target = reference;
    Color = T7NCM::ScreenSimulation(reference);
  }
}

std::optional<QPointF> PointSet::ReferenceToPoint() const {
  if (!Target) return std::nullopt;
  return QPointF(Target->a(), Target->b());
}

std::optional<QPointF> PointSet::SampleToPoint() const {
  if (!Sample) return std::nullopt;
  return QPointF(Sample->a(), Sample->b());
}

QJsonObject PointSet::toJSON() const { return JsonWriter::nested<QJsonObject>(*this); }

template <typename Record>
void PointSet::writeJson(Record& json) const {
  json.insert(QStringLiteral("type"), kPointSetType);
  json.insert(QStringLiteral("result"), T7NCM::DEResultToInteger(Results));
  json.insert(QStringLiteral("color"), colourToText(Color));
  if (Sample) json.insert(QStringLiteral("sample"), JsonWriter::nested<Record>(*Sample));
  if (Target) json.insert(QStringLiteral("target"), JsonWriter::nested<Record>(*Target));
  if (!Points.isEmpty()) json.insert(QStringLiteral("points"), pointsRecord<Record>(Points));
}

template void PointSet::writeJson(QJsonObject&) const;
template void PointSet::writeJson(JsonWriter::QtObject&) const;

// --- Contour ---------------------------------------------------------------------------------

namespace {

// The walks of the hue angles are independent of one another, and the 73 of a CIEDE2000 contour
// take more than half a millisecond on one thread, which a new reading's comparison waited for.
// A few threads kept for contours help: each walker takes the next angle not yet taken, the
// asking thread too, which then waits only for the angles being walked. A helper that wakes
// late finds every angle taken and leaves, so waking threads never costs the asking thread more
// than the walks it spares.
class ContourSearch {
public:
  ContourSearch(const std::shared_ptr<CMLab>& reference, double tolerance,
                const std::shared_ptr<T7NCM::ToleranceSet>& set)
      : mReference(reference), mTolerance(tolerance), mSet(set) {}

  // Walks the angles not yet taken. A contour with a gap would misdraw the tolerance: without
  // every point it has none, so once one walk ends without a point the others are spared.
  void walk() {
    for (int i = mNext++; i < kContourPoints; i = mNext++) {
      if (!mGap) {
        mFound[size_t(i)] = FindCandidate(mReference, i * kContourStepDegrees, mTolerance, mSet);
        if (!mFound[size_t(i)]) mGap = true;
      }
      if (--mLeft == 0) mLeft.notify_all();
    }
  }

  // Once every angle is walked or spared: the points, none when one is missing.
  QList<QPointF> points() {
    for (int left = mLeft.load(); left > 0; left = mLeft.load()) mLeft.wait(left);
    if (mGap) return {};
    QList<QPointF> points;
    points.reserve(kContourPoints);
    for (const auto& candidate : mFound) points.append(QPointF(candidate->a(), candidate->b()));
    return points;
  }

private:
  const std::shared_ptr<CMLab> mReference;
  const double mTolerance;
  const std::shared_ptr<T7NCM::ToleranceSet> mSet;
  std::array<std::shared_ptr<CMLab>, kContourPoints> mFound;
  std::atomic<int> mNext = 0;
  std::atomic<int> mLeft = kContourPoints;  // the angles neither walked nor spared
  std::atomic<bool> mGap = false;
};

QList<QPointF> searchContour(const std::shared_ptr<CMLab>& reference, double tolerance,
                             const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  // More helpers gained nothing: the walks are short, and most of a helper's time goes to waking.
  struct Helpers : QThreadPool {
    Helpers() { setMaxThreadCount(3); }
  };
  static Helpers helpers;
  const auto search = std::make_shared<ContourSearch>(reference, tolerance, set);
  for (int helper = 0; helper < helpers.maxThreadCount(); ++helper) helpers.start([search] { search->walk(); });
  search->walk();
  return search->points();
}

// The contour's points depend only on the reference's Lab numbers, the tolerance and the
// formula the search compares with. The library lookup builds a new patch of the same library
// colour at every reading, and a contour costs thousands of colour differences, so the points are
// kept, for each thread that builds contours.
QList<QPointF> contour(const std::shared_ptr<CMLab>& reference, double tolerance,
                       const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  if (!set) return {};  // as the search finds no point without a set
  struct Asked {
    double L, a, b, tolerance;
    T7NCM::LabFormula formula;  // none: the set's formula gives no colour difference
    bool operator==(const Asked&) const = default;
  };
  struct Hash {
    size_t operator()(const Asked& asked) const {
      return qHashMulti(0, asked.L, asked.a, asked.b, asked.tolerance, quintptr(asked.formula));
    }
  };
  const Asked asked{reference->L(), reference->a(), reference->b(), tolerance,
                    set->TestsDE() ? T7NCM::labFormula(set->DeltaEType) : nullptr};
  // A number that is no number never equals itself, so it would only fill the keeping.
  if (!std::isfinite(asked.L) || !std::isfinite(asked.a) || !std::isfinite(asked.b))
    return searchContour(reference, tolerance, set);
  constexpr size_t kKept = 1024;
  thread_local std::unordered_map<Asked, QList<QPointF>, Hash> kept;
  if (const auto found = kept.find(asked); found != kept.end()) return found->second;
  if (kept.size() >= kKept) kept.clear();
  return kept.emplace(asked, searchContour(reference, tolerance, set)).first->second;
}

}  // namespace

std::shared_ptr<PointSet> BuildElipse(const ColorBarPatchDefinition* patch) {
  if (!patch || patch->isSimulated()) return nullptr;
  const auto reference = patch->ReferenceLab();
  if (!reference) return nullptr;
  const double tolerance = patch->getTolerance();
  if (!(tolerance > 0)) return std::make_shared<PointSet>(QList<QPointF>{}, patch);
  return std::make_shared<PointSet>(contour(reference, tolerance, patch->getTolerances()), patch);
}

// Walks outwards from the reference in steps of 0.2, turns back with half the step each time
// the error grows, until the difference is within 0.01 of the tolerance. The formulas without
// a colour difference, a difference that is not a number, and a tolerance no chroma can reach
// (CIEDE2000 levels off) would walk forever: the search is bounded in steps and radius.
std::shared_ptr<CMLab> FindCandidate(const std::shared_ptr<CMLab>& reference, double angle, double tolerance,
                                     const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  if (!reference || !set || !(tolerance > 0)) return nullptr;
  if (!set->TestsDE()) return nullptr;

  // The walk runs on plain numbers, a colour value made only for the point found: a contour
  // takes thousands of steps.
  const T7NCM::LabFormula formula = T7NCM::labFormula(set->DeltaEType);
  const double L = reference->L(), a = reference->a(), b = reference->b();
  const std::optional<T7NCM::DifferenceFrom> fromReference =
      formula ? std::optional<T7NCM::DifferenceFrom>(std::in_place, formula, L, a, b) : std::nullopt;
  const double radians = T7NCM::Radians(angle);
  const double cosine = std::cos(radians), sine = std::sin(radians);
  double chroma = 0.2;
  double step = 0.2;
  double previousError = 1000;
  for (int i = 0; i < kMaxSearchSteps && std::abs(chroma) <= kMaxSearchRadius; ++i) {
    const double candidateA = chroma * cosine + a, candidateB = chroma * sine + b;
    const double difference = fromReference ? (*fromReference)(L, candidateA, candidateB) : -1.0;
    const double error = std::abs(difference - tolerance);
    if (std::isnan(error)) return nullptr;
    if (error > previousError) step *= -0.5;
    previousError = error;
    if (error <= kContourPrecision)
      return std::make_shared<CMLab>(L, candidateA, candidateB, QStringLiteral("D50"), QStringLiteral("2"));
    chroma += step;
  }
  return nullptr;
}

}  // namespace CHGraphRoutines
