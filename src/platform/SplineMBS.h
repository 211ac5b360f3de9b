#pragma once

#include <QList>

// A natural cubic spline through a set of points, the curve facility used by density
// optimisation and tone curves. Points are sorted by X; points with the same X are merged
// into one with the mean of their Y values. Outside the first and last point the curve
// continues linearly along the end slope.
class SplineMBS {
public:
  SplineMBS() = default;
  // Arrays of different length are an OutOfBoundsException; a NaN or infinite coordinate is a
  // RuntimeException (such a point has no place on the curve).
  SplineMBS(const QList<double>& x, const QList<double>& y);

  double calc(double x) const;  // 0 for a spline without points

  int Count() const { return int(mX.size()); }
  double X(int index) const;  // OutOfBoundsException outside 0 .. Count() - 1
  double Y(int index) const;

private:
  QList<double> mX, mY, mSecond;  // points and second derivatives at each point
};
