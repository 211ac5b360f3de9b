#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <memory>
#include <optional>

#include "colour/T7NCMTypes.h"

class CMLab;
class ColorBarPatchDefinition;

namespace T7NCM {
class ToleranceSet;
}

// The tolerance contour of a judged patch in the a*b* plane: the colours of the reference's
// lightness that lie exactly at the patch's tolerance from the reference, under the colour-
// difference formula of its tolerance set. The model builds and keeps the contours; the graphs
// only draw them.
namespace CHGraphRoutines {

// The contour of one patch (a* in x, b* in y, absolute coordinates, in order of increasing hue
// angle) with its reference, sample, check result, screen colour and tint value. A point set
// without points is valid: it carries the patch's colours without a contour.
class PointSet {
public:
  // Reads the "pointset" record; no record, or another "type", leaves every default.
  explicit PointSet(const QJsonObject* record);
  // Copies the points and, when a patch is given, takes its tint value, sample, result,
  // reference Lab and that reference's screen colour.
  PointSet(const QList<QPointF>& points, const ColorBarPatchDefinition* patch);

  std::optional<QPointF> ReferenceToPoint() const;
  std::optional<QPointF> SampleToPoint() const;
  QJsonObject toJSON() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;

  QColor Color = QColor(0, 0, 0);
  QList<QPointF> Points;
  T7NCM::DEResults Results = T7NCM::DEResults::None;
  std::shared_ptr<CMLab> Sample;
  std::shared_ptr<CMLab> Target;
  double TintValue = 0;  // not stored in the record
};

// A patch's contour begun before its points are needed: the point set, as BuildElipse answers it,
// is there at once, and its points are searched meanwhile by the threads kept for contours. Copies
// share the one contour. Empty (false) where BuildElipse answers nullptr.
class PendingContour {
public:
  PendingContour() = default;
  // A contour that is already whole, such as one read from a record; nullptr leaves it empty.
  explicit PendingContour(std::shared_ptr<PointSet> whole);
  // Begins the patch's contour; raises what BuildElipse raises.
  static PendingContour begin(const ColorBarPatchDefinition* patch);

  explicit operator bool() const { return pointSet() != nullptr; }
  // The point set, whose Points are in only once finished() has answered.
  const std::shared_ptr<PointSet>& pointSet() const;
  // The point set with its points. The first to ask, from any thread, walks the angles that no
  // helper has taken yet and waits for those under way, so it never waits longer than a search
  // of its own would take.
  const std::shared_ptr<PointSet>& finished() const;

private:
  struct Shared;
  std::shared_ptr<Shared> mShared;
};

// The patch's contour: 73 points for the hue angles 0, 5, ... 360 degrees (the last repeats the
// first). nullptr without patch, with a simulated reference or without reference Lab; a point
// set without points when the tolerance is not positive or the set's formula cannot reach it
// (the weighted and evaluated-only formulas, a reference that is not a number). A missing
// tolerance set raises NilObjectException.
std::shared_ptr<PointSet> BuildElipse(const ColorBarPatchDefinition* patch);

// The colour of the reference's lightness at hue angle `angle` (degrees) from the reference
// whose difference from it is within 0.01 of `tolerance`, labelled D50/2. nullptr when the
// reference or set is missing, the tolerance is not positive, or the search finds no such
// colour within its bounds (kMaxSearchSteps, kMaxSearchRadius).
std::shared_ptr<CMLab> FindCandidate(const std::shared_ptr<CMLab>& reference, double angle, double tolerance,
                                     const std::shared_ptr<T7NCM::ToleranceSet>& set);

// Bounds of one radial search: every formula reaches any drawable tolerance well inside them.
inline constexpr int kMaxSearchSteps = 10000;
inline constexpr double kMaxSearchRadius = 400;

}  // namespace CHGraphRoutines
