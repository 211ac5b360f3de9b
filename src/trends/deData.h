#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "trends/DeDataPoint.h"

// The colour differences of one colour between the jobs of a variability report, in two orders
// sharing their points: the consecutive pairs in job order, and every pair worst first.
class deData {
public:
  using Point = std::shared_ptr<DeDataPoint>;

  deData(const QString& key, const QString& name, const QList<Point>& points, qint64 jobCount);

  // The number of consecutive pairs, also when the worst-first order is walked with it.
  qint64 Count() const { return NaturalOrder.size(); }
  // Positions outside the order give none, or -1 as the difference.
  Point get(qint64 index) const;
  double getDE(qint64 index) const;
  Point getWorst(qint64 index) const;
  double getWorstDE(qint64 index) const;

  QList<Point> AllData;  // kept for the record's shape; WorstOrder holds every point
  QString colorName;
  QString gColor;
  QList<Point> NaturalOrder;
  qint64 theCount = 0;
  qint64 Total = 0;
  QList<Point> WorstOrder;
};
