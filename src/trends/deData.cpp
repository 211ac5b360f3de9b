/*
 * Sorts one colour's differences into two lists that share the same points, and answers lookups by
 * position in either. The lists are filled once, in the constructor.
 */
#include "trends/deData.h"

#include <algorithm>

namespace {

// Both orders look up through this check, so a negative or too large index gives a null point,
// which the getters of differences turn into -1.
deData::Point at(const QList<deData::Point>& points, qint64 index) {
  return index >= 0 && index < points.size() ? points[index] : nullptr;
}

}  // namespace

deData::deData(const QString& key, const QString& name, const QList<Point>& points, qint64 jobCount)
    : colorName(name), gColor(key), theCount(jobCount), Total(points.size()) {
  WorstOrder = points;
  // Stable, so that equal differences keep the order of their pairs.
  std::stable_sort(WorstOrder.begin(), WorstOrder.end(), [](const Point& a, const Point& b) { return a->de > b->de; });
  for (const Point& point : points)
    if (point->idx2 == point->idx1 + 1) NaturalOrder.append(point);
  // A plain sort is enough if no two pairs share idx1.
  std::sort(NaturalOrder.begin(), NaturalOrder.end(), [](const Point& a, const Point& b) { return a->idx1 < b->idx1; });
}

deData::Point deData::get(qint64 index) const { return at(NaturalOrder, index); }
deData::Point deData::getWorst(qint64 index) const { return at(WorstOrder, index); }

double deData::getDE(qint64 index) const {
  const Point point = get(index);
  return point ? point->de : -1;
}

double deData::getWorstDE(qint64 index) const {
  const Point point = getWorst(index);
  return point ? point->de : -1;
}
