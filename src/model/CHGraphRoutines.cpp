#include "model/CHGraphRoutines.h"

#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <mutex>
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

// `"point_N":`, made once for the points of a contour.
QByteArray quotedPointKey(qsizetype index) {
  static const QList<QByteArray> keys = [] {
    QList<QByteArray> made;
    for (int i = 0; i < kContourPoints; ++i) made << '"' + pointKey(i).toLatin1() + "\":";
    return made;
  }();
  return index < keys.size() ? keys.at(index) : '"' + pointKey(index).toLatin1() + "\":";
}

// The points record as a QJsonObject, or as the text Qt writes of it. The text is written at once,
// {"point_0":{"x":..,"y":..},"point_10":...} in key order: the points are the bulk of a job's
// record, and writing each point as a member of its own took most of a save's time on the text.
template <typename Record>
auto pointsRecord(const QList<QPointF>& points) {
  if constexpr (std::is_same_v<Record, QJsonObject>) {
    QJsonObject json;
    for (const qsizetype i : inKeyOrder(points.size()))
      json.insert(pointKey(i), QJsonObject{{QStringLiteral("x"), points[i].x()}, {QStringLiteral("y"), points[i].y()}});
    return json;
  } else {
    QByteArray text;
    text.reserve(points.size() * 56 + 2);
    text += '{';
    for (const qsizetype i : inKeyOrder(points.size())) {
      if (text.size() > 1) text += ',';
      text += quotedPointKey(i);
      text += "{\"x\":";
      JsonWriter::QtObject::appendNumber(text, points[i].x());
      text += ",\"y\":";
      JsonWriter::QtObject::appendNumber(text, points[i].y());
      text += '}';
    }
    text += '}';
    return JsonWriter::Value::raw(text);
  }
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

// Walks outwards from the reference in steps of 0.2, turns back with half the step each time
// the error grows, until the difference is within 0.01 of the tolerance. The formulas without
// a colour difference, a difference that is not a number, and a tolerance no chroma can reach
// (CIEDE2000 levels off) would walk forever: the search is bounded in steps and radius. It runs
// on plain numbers, which is all a walk on a helper thread reads: a contour takes thousands of
// steps, and the colour values and the tolerance set stay with the thread that owns them.
std::optional<QPointF> walkTowards(double L, double a, double b, T7NCM::LabFormula formula, double angle,
                                   double tolerance) {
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
    if (std::isnan(error)) return std::nullopt;
    if (error > previousError) step *= -0.5;
    previousError = error;
    if (error <= kContourPrecision) return QPointF(candidateA, candidateB);
    chroma += step;
  }
  return std::nullopt;
}

// What a contour's points depend on: the reference's Lab numbers, the tolerance and the formula
// the search compares with (none: the set's formula gives no colour difference).
struct Asked {
  double L, a, b, tolerance;
  T7NCM::LabFormula formula;
  bool operator==(const Asked&) const = default;
};

struct AskedHash {
  size_t operator()(const Asked& asked) const {
    return qHashMulti(0, asked.L, asked.a, asked.b, asked.tolerance, quintptr(asked.formula));
  }
};

// The walks of the hue angles are independent of one another, and the 73 of a CIEDE2000 contour
// take more than half a millisecond on one thread. A few threads kept for contours walk them as
// soon as a patch knows its reference and tolerance, while the thread that made the patch goes on;
// whoever then needs the points walks the angles not yet taken and waits only for those under way.
// A helper that wakes late finds every angle taken and leaves. A search that nobody waits for any
// more (its patches are gone) is left to whoever asks for it again from the kept contours: the
// helpers stop taking its angles, so that a burst of patches made and dropped never keeps them busy.
class ContourSearch {
public:
  ContourSearch(const Asked& asked, bool testsDE) : mAsked(asked), mTestsDE(testsDE) {}

  // Walks the angles not yet taken. A contour with a gap would misdraw the tolerance: without
  // every point it has none, so once one walk ends without a point the others are spared.
  void walk() { walkWhile([] { return true; }); }
  void walkWhileWanted() { walkWhile([this] { return mWanted.load() > 0; }); }

  // Once every angle is walked or spared: the points, none when one is missing.
  QList<QPointF> points() {
    walk();
    for (int left = mLeft.load(); left > 0; left = mLeft.load()) mLeft.wait(left);
    return mGap ? QList<QPointF>() : mPoints;
  }

  // Counts the contours waiting for these points; wanted() answers how many now do.
  int wanted() { return ++mWanted; }
  void unwanted() { --mWanted; }
  bool anglesUntaken() const { return mNext.load() < kContourPoints; }

private:
  template <typename Condition>
  void walkWhile(Condition&& go) {
    while (go()) {
      const int i = mNext++;
      if (i >= kContourPoints) return;
      if (!mGap) {
        const auto point = mTestsDE ? walkTowards(mAsked.L, mAsked.a, mAsked.b, mAsked.formula,
                                                  i * kContourStepDegrees, mAsked.tolerance)
                                    : std::nullopt;
        if (point) mSlots[i] = *point;
        else mGap = true;
      }
      if (--mLeft == 0) mLeft.notify_all();
    }
  }

  const Asked mAsked;
  const bool mTestsDE;
  QList<QPointF> mPoints = QList<QPointF>(kContourPoints);
  QPointF* const mSlots = mPoints.data();  // each angle's place, written by its walker alone
  std::atomic<int> mNext = 0;
  std::atomic<int> mLeft = kContourPoints;  // the angles neither walked nor spared
  std::atomic<bool> mGap = false;
  std::atomic<int> mWanted = 0;
};

void startHelpers(const std::shared_ptr<ContourSearch>& search) {
  // More helpers gained nothing: the walks are short, and most of a helper's time goes to waking.
  // The pool waits for its helpers when the program ends.
  struct Helpers : QThreadPool {
    Helpers() { setMaxThreadCount(3); }
  };
  static Helpers helpers;
  for (int helper = 0; helper < helpers.maxThreadCount(); ++helper)
    helpers.start([search] { search->walkWhileWanted(); });
}

// The library lookup builds a new patch of the same library colour at every reading, and a
// contour costs thousands of colour differences, so the searches are kept, up to 1024, for all the
// threads that build contours; one asked again while under way is joined, not repeated.
std::shared_ptr<ContourSearch> searchFor(const CMLab& reference, double tolerance, const T7NCM::ToleranceSet& set) {
  const Asked asked{reference.L(), reference.a(), reference.b(), tolerance,
                    set.TestsDE() ? T7NCM::labFormula(set.DeltaEType) : nullptr};
  const auto started = [&] {
    auto search = std::make_shared<ContourSearch>(asked, set.TestsDE());
    search->wanted();  // by the asking contour, before the helpers look
    startHelpers(search);
    return search;
  };
  // A number that is no number never equals itself, so it would only fill the keeping.
  if (!std::isfinite(asked.L) || !std::isfinite(asked.a) || !std::isfinite(asked.b)) return started();
  constexpr size_t kKept = 1024;
  static std::mutex keeping;
  static std::unordered_map<Asked, std::shared_ptr<ContourSearch>, AskedHash> kept;
  std::unique_lock lock(keeping);
  if (const auto found = kept.find(asked); found != kept.end()) {
    // The helpers left a search that was wanted no more; it is wanted again.
    if (found->second->wanted() == 1 && found->second->anglesUntaken()) startHelpers(found->second);
    return found->second;
  }
  if (kept.size() >= kKept) kept.clear();
  const auto search = started();
  kept.emplace(asked, search);
  return search;
}

}  // namespace

struct PendingContour::Shared {
  // Takes over the search wanted for it.
  Shared(std::shared_ptr<PointSet> points, std::shared_ptr<ContourSearch> under)
      : set(std::move(points)), search(std::move(under)) {}
  ~Shared() {
    if (search) search->unwanted();
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  const std::shared_ptr<PointSet> set;
  const std::shared_ptr<ContourSearch> search;  // none: no points to search, or already in
  std::once_flag filled;
};

PendingContour::PendingContour(std::shared_ptr<PointSet> whole)
    : mShared(whole ? std::make_shared<Shared>(std::move(whole), nullptr) : nullptr) {}

PendingContour PendingContour::begin(const ColorBarPatchDefinition* patch) {
  if (!patch || patch->isSimulated()) return {};
  const auto reference = patch->ReferenceLab();
  if (!reference) return {};
  const double tolerance = patch->getTolerance();
  auto points = std::make_shared<PointSet>(QList<QPointF>{}, patch);
  const auto set = tolerance > 0 ? patch->getTolerances() : nullptr;
  // Without a set the search finds no point.
  PendingContour contour;
  contour.mShared = std::make_shared<Shared>(std::move(points), set ? searchFor(*reference, tolerance, *set) : nullptr);
  return contour;
}

const std::shared_ptr<PointSet>& PendingContour::pointSet() const {
  static const std::shared_ptr<PointSet> none;
  return mShared ? mShared->set : none;
}

const std::shared_ptr<PointSet>& PendingContour::finished() const {
  if (!mShared) return pointSet();
  std::call_once(mShared->filled, [&shared = *mShared] {
    if (shared.search) shared.set->Points = shared.search->points();
  });
  return mShared->set;
}

std::shared_ptr<PointSet> BuildElipse(const ColorBarPatchDefinition* patch) {
  return PendingContour::begin(patch).finished();
}

std::shared_ptr<CMLab> FindCandidate(const std::shared_ptr<CMLab>& reference, double angle, double tolerance,
                                     const std::shared_ptr<T7NCM::ToleranceSet>& set) {
  if (!reference || !set || !(tolerance > 0)) return nullptr;
  if (!set->TestsDE()) return nullptr;
  const auto point = walkTowards(reference->L(), reference->a(), reference->b(),
                                 T7NCM::labFormula(set->DeltaEType), angle, tolerance);
  if (!point) return nullptr;
  return std::make_shared<CMLab>(reference->L(), point->x(), point->y(), QStringLiteral("D50"), QStringLiteral("2"));
}

}  // namespace CHGraphRoutines
