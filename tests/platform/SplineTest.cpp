#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Errors.h"
#include "platform/SplineMBS.h"

namespace {

TEST(Spline, PassesThroughItsPointsAndFollowsASmoothCurve) {
  QList<double> x, y;
  for (int i = 0; i <= 10; ++i) {
    x.append(i * 0.3 + (i % 3) * 0.07);  // uneven spacing
    y.append(std::sin(x.last()));
  }
  const SplineMBS spline(x, y);
  for (int i = 0; i < x.size(); ++i) EXPECT_NEAR(spline.calc(x[i]), y[i], 1e-12) << i;
  // Between the points a natural spline of a smooth curve stays close to it.
  for (double t = 0.6; t < 2.4; t += 0.05) EXPECT_NEAR(spline.calc(t), std::sin(t), 2e-3) << t;
}

TEST(Spline, ReproducesAStraightLineInsideAndOutside) {
  const SplineMBS spline({0, 1, 2.5, 4, 7}, {1, 3, 6, 9, 15});  // y = 2x + 1
  for (double t : {-3.0, 0.0, 0.5, 2.0, 3.3, 6.9, 7.0, 10.0}) EXPECT_NEAR(spline.calc(t), 2 * t + 1, 1e-12) << t;
}

TEST(Spline, QuadraticCurveIsCloseInsideAndContinuesLinearlyOutside) {
  QList<double> x, y;
  for (int i = 0; i <= 10; ++i) {
    x.append(i);
    y.append(i * i);
  }
  const SplineMBS spline(x, y);
  // Natural end conditions bend the ends a little; the middle follows x² closely.
  for (double t = 3; t <= 7; t += 0.25) EXPECT_NEAR(spline.calc(t), t * t, 0.02) << t;

  // Outside: a straight continuation with the end slope (no jump, no curvature).
  const double h = 1e-6;
  const double slopeInside = (spline.calc(10) - spline.calc(10 - h)) / h;
  EXPECT_NEAR(spline.calc(12) - spline.calc(11), spline.calc(11) - spline.calc(10), 1e-9);
  EXPECT_NEAR(spline.calc(11) - spline.calc(10), slopeInside, 1e-3);
  const double slopeStart = (spline.calc(h) - spline.calc(0)) / h;
  EXPECT_NEAR(spline.calc(-1), spline.calc(0) - slopeStart, 1e-3);
}

TEST(Spline, SortsMergesRepeatedXAndHandlesSmallCounts) {
  const SplineMBS merged({2, 1, 2, 3}, {4, 1, 6, 9});
  ASSERT_EQ(merged.Count(), 3);
  EXPECT_EQ(merged.X(0), 1);
  EXPECT_EQ(merged.X(1), 2);
  EXPECT_EQ(merged.Y(1), 5);
  EXPECT_NEAR(merged.calc(2), 5, 1e-12);

  EXPECT_EQ(SplineMBS().calc(3), 0);
  EXPECT_EQ(SplineMBS({4}, {7}).calc(-100), 7);
  const SplineMBS line({1, 3}, {1, 5});
  EXPECT_DOUBLE_EQ(line.calc(2), 3);
  EXPECT_DOUBLE_EQ(line.calc(5), 9);
  EXPECT_DOUBLE_EQ(line.calc(0), -1);
}

// Points that come in order, as a density curve's do, are taken as they stand: the spline must be
// the one the same points give in any other order, down to the sign of a zero.
TEST(Spline, PointsInOrderGiveTheSplineOfTheSamePointsInAnyOrder) {
  const QList<double> x{-0.0, 0.5, 1.25, 2, 4}, y{-0.0, 3, -1, 2.5, 7};
  const SplineMBS ordered(x, y);
  const SplineMBS reversed(QList<double>(x.rbegin(), x.rend()), QList<double>(y.rbegin(), y.rend()));
  ASSERT_EQ(ordered.Count(), reversed.Count());
  for (int i = 0; i < ordered.Count(); ++i) {
    EXPECT_EQ(ordered.X(i), reversed.X(i)) << i;
    EXPECT_EQ(ordered.Y(i), reversed.Y(i)) << i;
    EXPECT_EQ(std::signbit(ordered.Y(i)), std::signbit(reversed.Y(i))) << i;
  }
  for (const double at : {-1.0, 0.3, 1.9, 3.5, 5.0}) EXPECT_EQ(ordered.calc(at), reversed.calc(at)) << at;
}

TEST(Spline, RejectsBadInputAndIndexesOutsideItsPoints) {
  EXPECT_THROW(SplineMBS({1, 2}, {1}), OutOfBoundsException);
  EXPECT_THROW(SplineMBS({1, std::numeric_limits<double>::quiet_NaN()}, {1, 2}), RuntimeException);
  EXPECT_THROW(SplineMBS({1, 2}, {1, std::numeric_limits<double>::infinity()}), RuntimeException);

  const SplineMBS spline({1, 2}, {3, 4});
  EXPECT_THROW(spline.X(2), OutOfBoundsException);
  EXPECT_THROW(spline.Y(-1), OutOfBoundsException);
  EXPECT_THROW(SplineMBS().X(0), OutOfBoundsException);
}

}  // namespace
