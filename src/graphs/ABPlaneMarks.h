#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

#include "colour/T7NCMTypes.h"

// What the a*b* graphs of a patch share: the reference at the centre, the tolerance contour
// around it, a sample inside the contour's extent as a disc of its result and one beyond as a
// red line to the rim with a fail marker, over a background with rounded corners in a frame.
// Each graph keeps its own rules of scale and layout.
namespace ABPlaneMarks {

inline constexpr double kGradientBorder = 66;  // pixels of the graph pictures around their plotted area
inline constexpr double kCornerArc = 40;

// The contour's largest offsets from the centre along a* and along b*.
struct Extent {
  double a = 0;
  double b = 0;
};
Extent extentOf(const QList<QPointF>& points, const QPointF& centre);

// Units per a*b* unit that put the contour's largest offset at two thirds of the plot's usable
// half of `size`; nothing when that is not a finite positive number (a contour without extent).
std::optional<double> scale(double size, double margin, const Extent& extent);

// The background `draw` paints at `size` and resolution `ratio`, cut to the frame's rounded interior.
QImage roundedBackground(const QSizeF& size, double ratio, const std::function<void(QPainter&)>& draw);

// The contour through `plotted` points, closed, in the pass colour whatever the patch's result.
void drawContour(QPainter& painter, const QList<QPointF>& points, const std::function<QPointF(QPointF)>& plotted);

// A sample within the contour's extent: a disc `diameter` across at `at` in its result's colour,
// ringed in the result's contrast colour.
void drawDisc(QPainter& painter, const QPointF& at, double diameter, T7NCM::DEResults result);

// A sample offset by (da, db) from the reference beyond the contour's extent: a red line from
// `centre` to the rim at `radius` in the offset's hue, and the fail marker there, turned that
// way, its larger side `markerSide`.
void drawBeyond(QPainter& painter, const QPointF& centre, double radius, double da, double db, double markerSide);

// The frame drawn last over a graph of W by H.
void drawFrame(QPainter& painter, double W, double H);

}  // namespace ABPlaneMarks
