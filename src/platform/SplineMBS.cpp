#include "platform/SplineMBS.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/Errors.h"

SplineMBS::SplineMBS(const QList<double>& x, const QList<double>& y) {
  if (x.size() != y.size())
    throw OutOfBoundsException(QStringLiteral("A spline needs as many Y values as X values (%1 X, %2 Y).")
                                   .arg(x.size())
                                   .arg(y.size()));

  // Sorted by X; repeated X values merge into one point at the mean of their Y values.
  for (qsizetype i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
      throw RuntimeException(QStringLiteral("Spline point %1 is not a finite number.").arg(i));
  }
  if (std::adjacent_find(x.begin(), x.end(), std::greater_equal<double>()) == x.end()) {
    // Already in order without repeats, as a density curve and every spline read back come: each
    // point is its own mean, a sum of one value (so -0 is 0 here too).
    mX = x;
    mY.reserve(y.size());
    for (double value : y) mY.append(0.0 + value);
  } else {
    std::map<double, std::pair<double, int>> points;
    for (qsizetype i = 0; i < x.size(); ++i) {
      auto& [sum, count] = points[x[i]];
      sum += y[i];
      ++count;
    }
    for (const auto& [px, sumAndCount] : points) {
      mX.append(px);
      mY.append(sumAndCount.first / sumAndCount.second);
    }
  }

  // Natural end conditions (zero curvature at both ends): solve the tridiagonal system for the
  // second derivatives with the Thomas algorithm.
  const qsizetype n = mX.size();
  mSecond = QList<double>(n, 0.0);
  if (n < 3) return;
  QList<double> diagonal(n, 0.0), rhs(n, 0.0);
  for (qsizetype i = 1; i < n - 1; ++i) {
    const double hLeft = mX[i] - mX[i - 1], hRight = mX[i + 1] - mX[i];
    diagonal[i] = 2 * (hLeft + hRight);
    rhs[i] = 6 * ((mY[i + 1] - mY[i]) / hRight - (mY[i] - mY[i - 1]) / hLeft);
    if (i > 1) {
      const double factor = hLeft / diagonal[i - 1];
      diagonal[i] -= factor * hLeft;
      rhs[i] -= factor * rhs[i - 1];
    }
  }
  for (qsizetype i = n - 2; i >= 1; --i) {
    const double hRight = mX[i + 1] - mX[i];
    mSecond[i] = (rhs[i] - hRight * mSecond[i + 1]) / diagonal[i];
  }
}

double SplineMBS::calc(double x) const {
  const qsizetype n = mX.size();
  if (n == 0) return 0;
  if (n == 1) return mY[0];
  if (std::isnan(x)) return x;

  if (x <= mX[0]) {
    const double h = mX[1] - mX[0];
    const double slope = (mY[1] - mY[0]) / h - h * mSecond[1] / 6;
    return mY[0] + slope * (x - mX[0]);
  }
  if (x >= mX[n - 1]) {
    const double h = mX[n - 1] - mX[n - 2];
    const double slope = (mY[n - 1] - mY[n - 2]) / h + h * mSecond[n - 2] / 6;
    return mY[n - 1] + slope * (x - mX[n - 1]);
  }

  const qsizetype right = std::upper_bound(mX.begin(), mX.end(), x) - mX.begin();
  const qsizetype left = right - 1;
  const double h = mX[right] - mX[left];
  const double a = (mX[right] - x) / h, b = (x - mX[left]) / h;
  return a * mY[left] + b * mY[right] +
         ((a * a * a - a) * mSecond[left] + (b * b * b - b) * mSecond[right]) * h * h / 6;
}

namespace {
double pointAt(const QList<double>& values, int index) {
  if (index < 0 || index >= values.size())
    throw OutOfBoundsException(
        QStringLiteral("Spline point %1 does not exist (%2 points).").arg(index).arg(values.size()));
  return values[index];
}
}  // namespace

double SplineMBS::X(int index) const { return pointAt(mX, index); }
double SplineMBS::Y(int index) const { return pointAt(mY, index); }
